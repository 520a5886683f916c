/*
 * Wraps the stored room id in a join message; it checks nothing, so it never refuses.
 */
#include "sfs2x/requests/JoinRoomRequest.h"

namespace Sfs2X {
namespace Requests {

bool JoinRoomRequest::ToMessage(Protocol::Message& message, std::string& reason) const {
    message = Protocol::JoinRoomMessage{roomId_};
    return true;
}

}  // namespace Requests
}  // namespace Sfs2X
