// The zone log-in. Its parameters carry the player's social token: nothing logs them.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>

#include "sfs2x/data/ISFSObject.h"
#include "sfs2x/requests/IRequest.h"

namespace Sfs2X {
namespace Requests {

class LoginRequest : public IRequest {
public:
    // Null params travel as an empty object.
    LoginRequest(std::string userName, std::string password, std::string zoneName,
                 boost::shared_ptr<ISFSObject> params = nullptr);

    bool ToMessage(Protocol::Message& message, std::string& reason) const override;
    const char* Name() const override { return "log-in"; }

private:
    std::string userName_;
    std::string password_;
    std::string zoneName_;
    boost::shared_ptr<ISFSObject> params_;
};

}  // namespace Requests
}  // namespace Sfs2X
