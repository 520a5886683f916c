// Leaving a joined room. Every user of the room, the leaver too, gets USER_EXIT_ROOM.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>
#include <utility>

#include "sfs2x/entities/Room.h"
#include "sfs2x/requests/IRequest.h"

namespace Sfs2X {
namespace Requests {

class LeaveRoomRequest : public IRequest {
public:
    // A null room names no room: the request is not sent.
    explicit LeaveRoomRequest(boost::shared_ptr<Entities::Room> room) : room_(std::move(room)) {}

    bool ToMessage(Protocol::Message& message, std::string& reason) const override;
    const char* Name() const override { return "leave room"; }

private:
    boost::shared_ptr<Entities::Room> room_;
};

}  // namespace Requests
}  // namespace Sfs2X
