// A command for the server's extension: a command name and one parameter object, for the
// zone's extension or, given a room, for that room.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>

#include "sfs2x/data/ISFSObject.h"
#include "sfs2x/entities/Room.h"
#include "sfs2x/requests/IRequest.h"

namespace Sfs2X {
namespace Requests {

class ExtensionRequest : public IRequest {
public:
    // Null params travel as an empty object. The stand-in speaks TCP only: useUdp changes nothing.
    explicit ExtensionRequest(std::string command, boost::shared_ptr<ISFSObject> params = nullptr,
                              boost::shared_ptr<Entities::Room> room = nullptr, bool useUdp = false);

    bool ToMessage(Protocol::Message& message, std::string& reason) const override;
    const char* Name() const override { return "extension"; }

private:
    std::string command_;
    boost::shared_ptr<ISFSObject> params_;
    boost::shared_ptr<Entities::Room> room_;
};

}  // namespace Requests
}  // namespace Sfs2X
