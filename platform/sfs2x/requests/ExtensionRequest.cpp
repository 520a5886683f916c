/*
 * Turns the stored command, parameters and optional room into one extension message; the
 * constructor only keeps its arguments, and the checks wait until ToMessage.
 */
#include "sfs2x/requests/ExtensionRequest.h"

#include <optional>
#include <utility>

#include "sfs2x/data/SFSObject.h"

namespace Sfs2X {
namespace Requests {

ExtensionRequest::ExtensionRequest(std::string command, boost::shared_ptr<ISFSObject> params,
                                   boost::shared_ptr<Entities::Room> room, bool useUdp)
    : command_(std::move(command)), params_(std::move(params)), room_(std::move(room)) {}

bool ExtensionRequest::ToMessage(Protocol::Message& message, std::string& reason) const {
    // Refused before message is assigned, so the caller's message stays as it was.
    if (command_.empty()) {
        reason = "an extension request without a command";
        return false;
    }
    message = Protocol::ExtensionRequestMessage{
        command_, params_ ? params_ : boost::shared_ptr<ISFSObject>(SFSObject::NewInstance()),
        room_ ? std::optional<std::int32_t>(room_->Id()) : std::nullopt};
    return true;
}

}  // namespace Requests
}  // namespace Sfs2X
