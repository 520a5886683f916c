/*
 * Carries text messages between native code and Java in both directions. An outgoing call looks up
 * the static Java method, converts tag and message, invokes it and converts the reply back. An
 * incoming one enters through the exported JNI function, which converts the texts, lets the bridge
 * look up and run the handler, and turns the reply into a Java string. The handler map is the
 * state both directions share, and the spin lock is held only while the map itself is touched.
 */
#include "qv/core/MessageBridge.h"

#include <mutex>
#include <stdexcept>

#include "qv/core/JniUtils.h"
#include "qv/core/Logger.h"
#include "qv/core/Unicode.h"

namespace qv {
namespace core {

namespace {
constexpr const char* kJavaClass = "com/qv/core/MessageBridge";
constexpr const char* kJavaMethod = "staticCall";
constexpr const char* kJavaSignature = "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;";
}  // namespace

MessageBridge& MessageBridge::getInstance() {
    // Never destroyed: Java threads may still call in while the process exits.
    static MessageBridge* bridge = new MessageBridge;
    return *bridge;
}

std::string MessageBridge::call(const std::string& tag) {
    return call(tag, std::string());
}

// Takes no lock, so Java code run by this call may itself call back into native handlers on the
// same thread.
std::string MessageBridge::call(const std::string& tag, const std::string& message) {
    std::unique_ptr<JniMethodInfo> method =
        JniUtils::getStaticMethodInfo(kJavaClass, kJavaMethod, kJavaSignature);
    if (!method) {
        throw std::runtime_error("Method not found!");
    }
    std::unique_ptr<JniString> javaTag = JniUtils::toJavaString(tag);
    std::unique_ptr<JniString> javaMessage = JniUtils::toJavaString(message);
    if (javaTag->get() == nullptr || javaMessage->get() == nullptr) {
        return std::string();  // the failed string has been logged; Java is not called with a null
    }
    JNIEnv* env = method->getEnv();
    jobject result = env->CallStaticObjectMethod(method->getClass(), method->getMethodId(), javaTag->get(),
                                                 javaMessage->get());
    // Checked before the reply is read, because JNI permits very few calls while a Java exception
    // is pending.
    if (env->ExceptionCheck()) {
        JniUtils::checkException();
        if (result != nullptr) {
            env->DeleteLocalRef(result);
        }
        return std::string();
    }
    std::string reply = JniUtils::toString(static_cast<jstring>(result));
    // A native thread attached to the JVM may not return to Java for a long time, and its local
    // references would pile up until then.
    if (result != nullptr) {
        env->DeleteLocalRef(result);
    }
    return reply;
}

std::string MessageBridge::callCpp(const std::string& tag, const std::string& message) {
    // The lock is already released when the handler runs. SpinLock is not recursive, so a handler
    // that registers or deregisters would otherwise spin forever on its own thread.
    MessageHandler handler = findHandler(tag);
    // An unknown tag and a handler that answers with an empty text look the same to the caller.
    // What a handler throws passes through to the caller.
    return handler ? handler(message) : std::string();
}

bool MessageBridge::registerHandler(const MessageHandler& handler, const std::string& tag) {
    std::lock_guard<SpinLock> guard(lock_);
    // emplace never replaces: registering the same tag twice returns true, then false, and the
    // first handler stays.
    return handlers_.emplace(tag, handler).second;
}

bool MessageBridge::deregisterHandler(const std::string& tag) {
    std::lock_guard<SpinLock> guard(lock_);
    // Removes the entry but does not wait: a copy already fetched by another thread may still run
    // after this returns.
    return handlers_.erase(tag) > 0;
}

MessageHandler MessageBridge::findHandler(const std::string& tag) {
    std::lock_guard<SpinLock> guard(lock_);
    auto it = handlers_.find(tag);
    return it != handlers_.end() ? it->second : MessageHandler();
}

}  // namespace core
}  // namespace qv

extern "C" JNIEXPORT jstring JNICALL Java_com_qv_core_MessageBridge_callCppInternal(JNIEnv* env,
                                                                                    jclass caller,
                                                                                    jstring tag,
                                                                                    jstring message) {
    using qv::core::JniUtils;
    // Texts are read and written as UTF-16 (not the JVM's modified UTF-8) so that characters
    // past U+FFFF reach handlers, and come back, as standard UTF-8.
    std::string tagText;
    try {
        tagText = JniUtils::toString(tag);
        const std::string reply =
            qv::core::MessageBridge::getInstance().callCpp(tagText, JniUtils::toString(message));
        // Counted in UTF-16 units, not characters: a reply of one character past U+FFFF has size
        // 2.
        const std::u16string units = qv::core::utf8ToUtf16(reply);
        jstring javaReply =
            env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
        if (javaReply != nullptr) {
            return javaReply;
        }
        // A null from NewString leaves a Java exception pending; it has to be cleared before the
        // fallback string is made below.
        env->ExceptionClear();
        qv::core::Logger::getSystemLogger().error("%s: tag %s: the JVM could not make the reply of %zu units",
                                                  __PRETTY_FUNCTION__, tagText.c_str(), units.size());
    } catch (const std::exception& e) {
        qv::core::Logger::getSystemLogger().error("%s: tag %s failed: %s", __PRETTY_FUNCTION__,
                                                  tagText.c_str(), e.what());
    } catch (...) {
        qv::core::Logger::getSystemLogger().error("%s: tag %s failed with an unknown exception",
                                                  __PRETTY_FUNCTION__, tagText.c_str());
    }
    static const jchar kNoUnits[1] = {0};
    return env->NewString(kNoUnits, 0);
}
