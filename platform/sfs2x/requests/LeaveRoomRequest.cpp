/*
 * Builds the leave message from the id the room has at conversion, not at construction; without a
 * room it refuses and leaves message untouched.
 */
#include "sfs2x/requests/LeaveRoomRequest.h"

namespace Sfs2X {
namespace Requests {

bool LeaveRoomRequest::ToMessage(Protocol::Message& message, std::string& reason) const {
    if (!room_) {
        reason = "a leave-room request without a room";
        return false;
    }
    message = Protocol::LeaveRoomMessage{room_->Id()};
    return true;
}

}  // namespace Requests
}  // namespace Sfs2X
