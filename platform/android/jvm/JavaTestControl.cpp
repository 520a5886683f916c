#include "android/jvm/JavaTestControl.h"

#include <stdexcept>

#include "android/jvm/JvmHost.h"
#include "android/jvm/LocalFrame.h"

namespace android {

namespace {

constexpr const char* kControlClass = "com/qv/testing/TestControl";

struct Control {
    JNIEnv* env;
    jclass cls;  // global reference, kept for the process
};

void throwIfPending(JNIEnv* env, const char* method) {
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
        throw std::runtime_error(std::string("TestControl.") + method + " threw");
    }
}

Control control() {
    JvmHost* host = JvmHost::get();
    if (host == nullptr) {
        throw std::runtime_error("JavaTestControl: the JVM has not been started");
    }
    JNIEnv* env = host->env();
    static jclass cls = [&] {
        jclass local = host->findClass(kControlClass);
        if (local == nullptr) {
            throw std::runtime_error("JavaTestControl: the Java part has no TestControl");
        }
        auto global = static_cast<jclass>(env->NewGlobalRef(local));
        env->DeleteLocalRef(local);
        return global;
    }();
    return Control{env, cls};
}

jmethodID method(const Control& c, const char* name, const char* signature) {
    jmethodID id = c.env->GetStaticMethodID(c.cls, name, signature);
    throwIfPending(c.env, name);
    return id;
}

jstring toJava(const Control& c, const std::string& text) {
    jbyteArray bytes = c.env->NewByteArray(static_cast<jsize>(text.size()));
    c.env->SetByteArrayRegion(bytes, 0, static_cast<jsize>(text.size()),
                              reinterpret_cast<const jbyte*>(text.data()));
    auto result = static_cast<jstring>(
        c.env->CallStaticObjectMethod(c.cls, method(c, "text", "([B)Ljava/lang/String;"), bytes));
    c.env->DeleteLocalRef(bytes);
    throwIfPending(c.env, "text");
    return result;
}

std::optional<std::string> fromJava(const Control& c, jstring text) {
    if (text == nullptr) {
        return std::nullopt;
    }
    auto bytes = static_cast<jbyteArray>(
        c.env->CallStaticObjectMethod(c.cls, method(c, "utf8", "(Ljava/lang/String;)[B"), text));
    throwIfPending(c.env, "utf8");
    std::string result(static_cast<size_t>(c.env->GetArrayLength(bytes)), '\0');
    c.env->GetByteArrayRegion(bytes, 0, static_cast<jsize>(result.size()),
                              reinterpret_cast<jbyte*>(&result[0]));
    c.env->DeleteLocalRef(bytes);
    return result;
}

// Calls a static void method of the control with text arguments.
void callVoid(const char* name, const char* signature, std::initializer_list<const std::string*> texts) {
    Control c = control();
    LocalFrame frame(c.env, 8);
    jvalue args[2] = {};
    int i = 0;
    for (const std::string* text : texts) {
        args[i++].l = toJava(c, *text);
    }
    c.env->CallStaticVoidMethodA(c.cls, method(c, name, signature), args);
    throwIfPending(c.env, name);
}

// A static method of the control without arguments that returns an array of texts.
std::vector<std::string> callTexts(const char* name) {
    Control c = control();
    std::vector<std::string> result;
    LocalFrame frame(c.env, 8);
    auto list = static_cast<jobjectArray>(
        c.env->CallStaticObjectMethod(c.cls, method(c, name, "()[Ljava/lang/String;")));
    throwIfPending(c.env, name);
    const jsize count = c.env->GetArrayLength(list);
    for (jsize i = 0; i < count; ++i) {
        auto text = static_cast<jstring>(c.env->GetObjectArrayElement(list, i));
        result.push_back(fromJava(c, text).value_or(std::string()));
        c.env->DeleteLocalRef(text);
    }
    return result;
}

constexpr const char* kTagSignature = "(Ljava/lang/String;)V";
constexpr const char* kTagTextSignature = "(Ljava/lang/String;Ljava/lang/String;)V";

}  // namespace

void JavaTestControl::reset() {
    callVoid("reset", "()V", {});
}

void JavaTestControl::answer(const std::string& tag, const std::string& reply) {
    callVoid("answer", kTagTextSignature, {&tag, &reply});
}

void JavaTestControl::answerNull(const std::string& tag) {
    callVoid("answerNull", kTagSignature, {&tag});
}

void JavaTestControl::echo(const std::string& tag) {
    callVoid("echo", kTagSignature, {&tag});
}

void JavaTestControl::fail(const std::string& tag) {
    callVoid("fail", kTagSignature, {&tag});
}

void JavaTestControl::throwException(const std::string& tag, const std::string& text) {
    callVoid("throwException", kTagTextSignature, {&tag, &text});
}

void JavaTestControl::relay(const std::string& tag, const std::string& nativeTag) {
    callVoid("relay", kTagTextSignature, {&tag, &nativeTag});
}

void JavaTestControl::watch(const std::string& tag) {
    callVoid("watch", kTagSignature, {&tag});
}

void JavaTestControl::deviceProfile(const std::string& json) {
    callVoid("deviceProfile", kTagSignature, {&json});
}

void JavaTestControl::deviceProfileFile(const std::string& path) {
    callVoid("deviceProfileFile", kTagSignature, {&path});
}

void JavaTestControl::social(const std::string& json) {
    callVoid("social", kTagSignature, {&json});
}

std::vector<std::string> JavaTestControl::socialRequests() {
    Control c = control();
    std::vector<std::string> result;
    LocalFrame frame(c.env, 8);
    auto list = static_cast<jobjectArray>(
        c.env->CallStaticObjectMethod(c.cls, method(c, "socialRequests", "()[Ljava/lang/String;")));
    throwIfPending(c.env, "socialRequests");
    const jsize count = c.env->GetArrayLength(list);
    for (jsize i = 0; i < count; ++i) {
        auto request = static_cast<jstring>(c.env->GetObjectArrayElement(list, i));
        result.push_back(fromJava(c, request).value_or(std::string()));
        c.env->DeleteLocalRef(request);
    }
    return result;
}

void JavaTestControl::awaitUiThread() {
    callVoid("awaitUiThread", "()V", {});
}

std::vector<std::string> JavaTestControl::actions() {
    Control c = control();
    std::vector<std::string> result;
    LocalFrame frame(c.env, 8);
    auto list = static_cast<jobjectArray>(
        c.env->CallStaticObjectMethod(c.cls, method(c, "actions", "()[Ljava/lang/String;")));
    throwIfPending(c.env, "actions");
    const jsize count = c.env->GetArrayLength(list);
    for (jsize i = 0; i < count; ++i) {
        auto action = static_cast<jstring>(c.env->GetObjectArrayElement(list, i));
        result.push_back(fromJava(c, action).value_or(std::string()));
        c.env->DeleteLocalRef(action);
    }
    return result;
}

std::vector<std::optional<std::string>> JavaTestControl::received(const std::string& tag) {
    Control c = control();
    std::vector<std::optional<std::string>> result;
    LocalFrame frame(c.env, 8);
    jmethodID id = method(c, "received", "(Ljava/lang/String;)[Ljava/lang/String;");
    auto messages = static_cast<jobjectArray>(c.env->CallStaticObjectMethod(c.cls, id, toJava(c, tag)));
    throwIfPending(c.env, "received");
    const jsize count = c.env->GetArrayLength(messages);
    for (jsize i = 0; i < count; ++i) {
        auto message = static_cast<jstring>(c.env->GetObjectArrayElement(messages, i));
        result.push_back(fromJava(c, message));
        c.env->DeleteLocalRef(message);
    }
    return result;
}

std::optional<std::string> JavaTestControl::callNative(const std::string& tag, const std::string& message) {
    Control c = control();
    LocalFrame frame(c.env, 8);
    jmethodID id = method(c, "callNative", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;");
    jstring javaTag = toJava(c, tag);
    jstring javaMessage = toJava(c, message);
    auto reply = static_cast<jstring>(c.env->CallStaticObjectMethod(c.cls, id, javaTag, javaMessage));
    throwIfPending(c.env, "callNative");
    return fromJava(c, reply);
}

std::vector<std::string> JavaTestControl::crashLogLines() {
    Control c = control();
    std::vector<std::string> result;
    LocalFrame frame(c.env, 8);
    auto lines = static_cast<jobjectArray>(
        c.env->CallStaticObjectMethod(c.cls, method(c, "crashLogLines", "()[Ljava/lang/String;")));
    throwIfPending(c.env, "crashLogLines");
    for (jsize i = 0; i < c.env->GetArrayLength(lines); ++i) {
        auto line = static_cast<jstring>(c.env->GetObjectArrayElement(lines, i));
        result.push_back(fromJava(c, line).value_or(std::string()));
        c.env->DeleteLocalRef(line);
    }
    return result;
}

std::vector<std::string> JavaTestControl::pendingNotifications() {
    return callTexts("pendingNotifications");
}

std::vector<std::string> JavaTestControl::shownNotifications() {
    return callTexts("shownNotifications");
}

std::int64_t JavaTestControl::notificationClock() {
    Control c = control();
    const jlong seconds = c.env->CallStaticLongMethod(c.cls, method(c, "notificationClock", "()J"));
    throwIfPending(c.env, "notificationClock");
    return static_cast<std::int64_t>(seconds);
}

void JavaTestControl::advanceNotificationClock(std::int64_t seconds) {
    Control c = control();
    c.env->CallStaticVoidMethod(c.cls, method(c, "advanceNotificationClock", "(J)V"), static_cast<jlong>(seconds));
    throwIfPending(c.env, "advanceNotificationClock");
}

}  // namespace android
