// The one channel between the library and the app's Java part: tagged string messages with
// synchronous replies, both ways. Native to Java: call() runs the Java side's
// "com/qv/core/MessageBridge.staticCall" on the calling thread. Java to native: the export
// Java_com_qv_core_MessageBridge_callCppInternal runs the handler registered under the tag on
// the calling Java thread. Handlers run on a copy outside the lock, so a handler may
// register and deregister handlers (its own tag included) and may call call().
#pragma once

#include <jni.h>

#include <map>
#include <string>

#include "qv/core/IMessageBridge.h"
#include "qv/core/SpinLock.h"

namespace qv {
namespace core {

class MessageBridge : public IMessageBridge {
public:
    // The process-wide bridge, created on first use (safe under concurrent first calls).
    static MessageBridge& getInstance();

    // Throw std::runtime_error "Method not found!" when the Java method is missing and
    // std::range_error for malformed UTF-8; a Java exception gives the empty reply.
    std::string call(const std::string& tag) override;
    std::string call(const std::string& tag, const std::string& message) override;
    std::string callCpp(const std::string& tag, const std::string& message) override;
    bool registerHandler(const MessageHandler& handler, const std::string& tag) override;
    bool deregisterHandler(const std::string& tag) override;

    // A copy of the tag's handler, or an empty function.
    MessageHandler findHandler(const std::string& tag);

private:
    MessageBridge() = default;

    SpinLock lock_;
    std::map<std::string, MessageHandler> handlers_;
};

}  // namespace core
}  // namespace qv

// Java to native. No exception crosses it: a failing handler is logged and answered with
// the empty text.
extern "C" JNIEXPORT jstring JNICALL Java_com_qv_core_MessageBridge_callCppInternal(JNIEnv* env,
                                                                                    jclass caller,
                                                                                    jstring tag,
                                                                                    jstring message);
