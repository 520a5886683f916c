// Native tests' handle on the Java part's test control (com.qv.testing.TestControl): scripted
// answers per tag, the messages the scripted tags received, and calls from Java into the
// library. Texts cross as UTF-8 bytes, decoded by Java itself. Needs a started JvmHost;
// Java exceptions of the control itself become std::runtime_error.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace android {

class JavaTestControl {
public:
    // Drops every script and every record.
    static void reset();

    static void answer(const std::string& tag, const std::string& reply);
    static void answerNull(const std::string& tag);
    static void echo(const std::string& tag);
    // Answers "false", the bridge's failure reply.
    static void fail(const std::string& tag);
    // The tag's handler throws a Java exception carrying the text.
    static void throwException(const std::string& tag, const std::string& text);
    // Answers with the library's reply under nativeTag to the same message (not recorded).
    static void relay(const std::string& tag, const std::string& nativeTag);

    // Messages a scripted tag received, oldest first; a null message is nullopt.
    static std::vector<std::optional<std::string>> received(const std::string& tag);
    // Java calls the library's handler of the tag; a null reply is nullopt.
    static std::optional<std::string> callNative(const std::string& tag, const std::string& message);
};

}  // namespace android
