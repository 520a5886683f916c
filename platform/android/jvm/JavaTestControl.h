// Native tests' handle on the Java part's test control (com.qv.testing.TestControl): scripted
// answers per tag, the messages the scripted tags received, and calls from Java into the
// library. Texts cross as UTF-8 bytes, decoded by Java itself. Needs a started JvmHost;
// Java exceptions of the control itself become std::runtime_error.
#pragma once

#include <cstdint>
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

    // Records the tag's messages (see received) while its registered handler answers.
    static void watch(const std::string& tag);
    // Puts the JSON object's members over the desktop device profile until the next reset.
    static void deviceProfile(const std::string& json);
    // Loads the device profile from the file, as the host's profile setting would.
    static void deviceProfileFile(const std::string& path);
    // Mail, app openings and install prompts the Java part recorded instead of doing them.
    static std::vector<std::string> actions();
    // Puts the members (the device profile's "social" form) over the social-network stand-in's
    // account and outcomes until the next reset.
    static void social(const std::string& json);
    // The messages of the game requests the social-network stand-in received, oldest first.
    static std::vector<std::string> socialRequests();
    // The crash log's lines, oldest first ("FirebaseCrashlytics_log"); reset clears them.
    static std::vector<std::string> crashLogLines();
    // The reminders the notification stand-in holds, in scheduling order, each as the JSON object
    // {"body","delay","interval","tag","title"}; reset empties the list.
    static std::vector<std::string> pendingNotifications();
    // The reminders it has shown, oldest first, each as {"body","tag","time","title"} (time: its
    // clock's second); reset and "__notification_clear_all" empty the list.
    static std::vector<std::string> shownNotifications();
    // The notification stand-in's clock in whole seconds; it runs with the real clock.
    static std::int64_t notificationClock();
    // Moves that clock forward; what falls due is shown before this returns.
    static void advanceNotificationClock(std::int64_t seconds);
    // Returns when the simulated UI thread has run everything that was due.
    static void awaitUiThread();

    // Messages a scripted tag received, oldest first; a null message is nullopt.
    static std::vector<std::optional<std::string>> received(const std::string& tag);
    // Java calls the library's handler of the tag; a null reply is nullopt.
    static std::optional<std::string> callNative(const std::string& tag, const std::string& message);
};

}  // namespace android
