/*
 * Forwards each operation to the static Java method of the same name through one shared handle.
 * The wrapper used follows the Java return type: nothing, a text, an array of texts or a long.
 * Nothing is remembered on the C++ side, so what one test scripts stays in the Java class until
 * reset() is called.
 */
#include "android/jvm/JavaTestControl.h"

#include "android/jvm/StaticCalls.h"

namespace android {

namespace {

// JNI finds a method by its name and exact signature, so a changed Java parameter list needs a
// change here too. The signature gives types only, which is why the one-text form also serves
// methods that take JSON or a path.
constexpr const char* kTagSignature = "(Ljava/lang/String;)V";
constexpr const char* kTagTextSignature = "(Ljava/lang/String;Ljava/lang/String;)V";
constexpr const char* kTextsSignature = "()[Ljava/lang/String;";

// One handle serves every call; C++ guarantees that it is built once even when two threads come
// here first together.
const detail::StaticCalls& control() {
    static const detail::StaticCalls calls("com/qv/testing/TestControl");
    return calls;
}

}  // namespace

void JavaTestControl::reset() {
    control().callVoid("reset", "()V", {});
}

void JavaTestControl::answer(const std::string& tag, const std::string& reply) {
    control().callVoid("answer", kTagTextSignature, {&tag, &reply});
}

// Needs a method of its own because a std::string cannot be null: answer(tag, "") scripts an empty
// text, not a null reply.
void JavaTestControl::answerNull(const std::string& tag) {
    control().callVoid("answerNull", kTagSignature, {&tag});
}

void JavaTestControl::echo(const std::string& tag) {
    control().callVoid("echo", kTagSignature, {&tag});
}

void JavaTestControl::fail(const std::string& tag) {
    control().callVoid("fail", kTagSignature, {&tag});
}

void JavaTestControl::throwException(const std::string& tag, const std::string& text) {
    control().callVoid("throwException", kTagTextSignature, {&tag, &text});
}

void JavaTestControl::relay(const std::string& tag, const std::string& nativeTag) {
    control().callVoid("relay", kTagTextSignature, {&tag, &nativeTag});
}

void JavaTestControl::watch(const std::string& tag) {
    control().callVoid("watch", kTagSignature, {&tag});
}

void JavaTestControl::deviceProfile(const std::string& json) {
    control().callVoid("deviceProfile", kTagSignature, {&json});
}

void JavaTestControl::deviceProfileFile(const std::string& path) {
    control().callVoid("deviceProfileFile", kTagSignature, {&path});
}

void JavaTestControl::social(const std::string& json) {
    control().callVoid("social", kTagSignature, {&json});
}

std::vector<std::string> JavaTestControl::socialRequests() {
    return control().callTexts("socialRequests", kTextsSignature, {});
}

void JavaTestControl::awaitUiThread() {
    control().callVoid("awaitUiThread", "()V", {});
}

std::vector<std::string> JavaTestControl::actions() {
    return control().callTexts("actions", kTextsSignature, {});
}

// Uses callOptionalTexts, unlike the other lists, because a null message is a valid element here
// and must stay apart from an empty one: "a" followed by null gives two elements, the second
// nullopt.
std::vector<std::optional<std::string>> JavaTestControl::received(const std::string& tag) {
    return control().callOptionalTexts("received", "(Ljava/lang/String;)[Ljava/lang/String;", {&tag});
}

// The optional is passed on as it is, so a test can tell a null reply from an empty one.
std::optional<std::string> JavaTestControl::callNative(const std::string& tag, const std::string& message) {
    return control().callText("callNative", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;",
                              {&tag, &message});
}

std::vector<std::string> JavaTestControl::crashLogLines() {
    return control().callTexts("crashLogLines", kTextsSignature, {});
}

std::vector<std::string> JavaTestControl::pendingNotifications() {
    return control().callTexts("pendingNotifications", kTextsSignature, {});
}

std::vector<std::string> JavaTestControl::shownNotifications() {
    return control().callTexts("shownNotifications", kTextsSignature, {});
}

// The J in the signature is Java's 64-bit long, which matches std::int64_t, so no seconds are cut
// off.
std::int64_t JavaTestControl::notificationClock() {
    return control().callLong("notificationClock", "()J");
}

// The seconds cross as a Java long, not as text, hence the separate callVoidLong wrapper.
void JavaTestControl::advanceNotificationClock(std::int64_t seconds) {
    control().callVoidLong("advanceNotificationClock", "(J)V", seconds);
}

}  // namespace android
