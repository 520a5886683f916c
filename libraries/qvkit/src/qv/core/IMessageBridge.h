// The message bridge as plug-ins and tests see it; tests may put a seam behind it.
#pragma once

#include <functional>
#include <string>

namespace qv {
namespace core {

// Message text in, reply text out.
using MessageHandler = std::function<std::string(const std::string& message)>;

class IMessageBridge {
public:
    virtual ~IMessageBridge() = default;

    // Synchronous call of the Java side's "staticCall" on the calling thread.
    virtual std::string call(const std::string& tag) = 0;
    virtual std::string call(const std::string& tag, const std::string& message) = 0;
    // Runs the native handler of the tag; the empty text when none is registered.
    virtual std::string callCpp(const std::string& tag, const std::string& message) = 0;
    // False, with the first handler kept, when the tag is taken.
    virtual bool registerHandler(const MessageHandler& handler, const std::string& tag) = 0;
    // False when the tag has no handler.
    virtual bool deregisterHandler(const std::string& tag) = 0;
};

}  // namespace core
}  // namespace qv
