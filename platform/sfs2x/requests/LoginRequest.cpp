/*
 * Carries the log-in fields from the constructor into one log-in message, without checking them.
 */
#include "sfs2x/requests/LoginRequest.h"

#include <utility>

#include "sfs2x/data/SFSObject.h"

namespace Sfs2X {
namespace Requests {

LoginRequest::LoginRequest(std::string userName, std::string password, std::string zoneName,
                           boost::shared_ptr<ISFSObject> params)
    : userName_(std::move(userName)),
      password_(std::move(password)),
      zoneName_(std::move(zoneName)),
      params_(std::move(params)) {}

bool LoginRequest::ToMessage(Protocol::Message& message, std::string& reason) const {
    // The zone goes first here but third in the constructor; zone, user name and password are all
    // strings, so the compiler would not catch a swap.
    message = Protocol::LoginMessage{zoneName_, userName_, password_,
                                     params_ ? params_ : boost::shared_ptr<ISFSObject>(SFSObject::NewInstance())};
    return true;
}

}  // namespace Requests
}  // namespace Sfs2X
