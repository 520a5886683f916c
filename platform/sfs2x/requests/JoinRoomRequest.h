// Joining a room by its id. The answer is ROOM_JOIN or ROOM_JOIN_ERROR; a user in another room
// leaves it first (USER_EXIT_ROOM).
#pragma once

#include <cstdint>
#include <string>

#include "sfs2x/requests/IRequest.h"

namespace Sfs2X {
namespace Requests {

class JoinRoomRequest : public IRequest {
public:
    explicit JoinRoomRequest(std::int32_t roomId) : roomId_(roomId) {}

    bool ToMessage(Protocol::Message& message, std::string& reason) const override;
    const char* Name() const override { return "join room"; }

private:
    std::int32_t roomId_;
};

}  // namespace Requests
}  // namespace Sfs2X
