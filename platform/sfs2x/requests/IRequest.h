// A request the client sends with SmartFox::Send. Each one becomes one message of the wire
// form when it is sent.
#pragma once

#include <string>

#include "sfs2x/protocol/Message.h"

namespace Sfs2X {
namespace Requests {

class IRequest {
public:
    virtual ~IRequest() = default;

    // The message the request travels as; false with the reason when it cannot travel.
    virtual bool ToMessage(Protocol::Message& message, std::string& reason) const = 0;
    // A short name for log lines ("log-in", "extension", ...): never the request's contents.
    virtual const char* Name() const = 0;
};

}  // namespace Requests
}  // namespace Sfs2X
