#include "managers/PlatformAgent.h"

#include <fortara/BuildSettings.h>

#include <exception>

#include "engine/director/Director.h"
#include "qv/core/Logger.h"
#include "qv/core/PlatformUtils.h"

namespace fortara {

namespace {

// Put before the player's message in the feedback mail; the maker reads it as a greeting.
constexpr const char* kFeedbackGreeting = "Hello Velmora, ";
// The activity the install prompt names as the one that sent the player to the store.
constexpr const char* kInstallReferrer = "TankActivity";

// Runs one platform call; an exception becomes one error line and the fallback answer.
template <typename Result, typename Call>
Result askPlatform(const char* operation, Result fallback, Call&& call) {
    try {
        return call();
    } catch (const std::exception& e) {
        qv::core::Logger::getSystemLogger().error("%s: the platform did not answer: %s", operation, e.what());
    } catch (...) {
        qv::core::Logger::getSystemLogger().error("%s: the platform did not answer", operation);
    }
    return fallback;
}

// Set by tests only; engine thread.
std::optional<bool>& releaseOverride() {
    static std::optional<bool> value;
    return value;
}

}  // namespace

bool PlatformAgent::isRelease() {
    if (releaseOverride()) {
        return *releaseOverride();
    }
    return settings::FORTARA_RELEASE != 0;
}

void PlatformAgent::overrideReleaseForTesting(std::optional<bool> release) {
    releaseOverride() = release;
}

bool PlatformAgent::isInstantApp() {
    return askPlatform(__PRETTY_FUNCTION__, false, [] { return qv::core::isInstantApp(); });
}

std::string PlatformAgent::getVersionName() {
    return askPlatform(__PRETTY_FUNCTION__, std::string(), [] { return qv::core::getVersionName(); });
}

std::string PlatformAgent::getVersionCode() {
    return askPlatform(__PRETTY_FUNCTION__, std::string(), [] { return qv::core::getVersionCode(); });
}

bool PlatformAgent::isTablet() {
    return askPlatform(__PRETTY_FUNCTION__, false, [] { return qv::core::isTablet(); });
}

bool PlatformAgent::isConnected() {
    return askPlatform(__PRETTY_FUNCTION__, false, [] { return qv::core::testConnection(); });
}

bool PlatformAgent::isAppInstalled(const std::string& applicationId) {
    return askPlatform(__PRETTY_FUNCTION__, false,
                       [&] { return qv::core::isApplicationInstalled(applicationId); });
}

void PlatformAgent::sendFeedback(const std::string& subject, const std::string& message) {
    const std::string body = kFeedbackGreeting + message;
    // The composer's answer says only whether a mail app opened; the player sees that there.
    askPlatform(__PRETTY_FUNCTION__, false,
                [&] { return qv::core::sendMail(settings::FORTARA_FEEDBACK_ADDRESS, subject, body); });
}

void PlatformAgent::showInstallPrompt() {
    askPlatform(__PRETTY_FUNCTION__, false, [] {
        qv::core::showInstallPrompt(settings::FORTARA_INSTALL_LINK, kInstallReferrer);
        return true;
    });
}

void PlatformAgent::exitApplication() {
    engine::Director::getInstance()->end();
}

}  // namespace fortara
