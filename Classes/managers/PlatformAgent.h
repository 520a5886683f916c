// The game's one place for questions to the platform and its few requests of it. Most
// operations forward to the toolkit's platform utilities, one synchronous call into the app's
// Java part each, on the calling thread. Nothing here throws: when the Java part cannot be
// reached (no Java part, a text it refuses) the operation writes one error line and answers
// false or the empty text.
#pragma once

#include <optional>
#include <string>

namespace fortara {

class PlatformAgent {
public:
    // build

    // The build's release setting (a release build unless a developer build says otherwise).
    static bool isRelease();
    // Test control: isRelease() answers `release` until called again with nullopt, which gives
    // the build's setting back, so one test build covers both release and developer behaviour.
    static void overrideReleaseForTesting(std::optional<bool> release);

    // device and app

    // Asked of the Java part each time: the edition may not be cached by callers either.
    static bool isInstantApp();
    static std::string getVersionName();
    // The version code in decimal.
    static std::string getVersionCode();
    static bool isTablet();
    static bool isConnected();
    static bool isAppInstalled(const std::string& applicationId);

    // requests

    // Opens the mail composer to the feedback address with the body "Hello Velmora, " and the
    // message; does not wait for the mail.
    static void sendFeedback(const std::string& subject, const std::string& message);
    // The instant-app edition's prompt to install the full game.
    static void showInstallPrompt();
    // Ends the engine's director at the start of the next frame, which closes the application.
    static void exitApplication();
};

}  // namespace fortara
