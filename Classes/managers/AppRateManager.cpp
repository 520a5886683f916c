#include "managers/AppRateManager.h"

#include <fortara/BuildSettings.h>

#include <limits>
#include <string>
#include <utility>

#include "dialogs/AppRateDialog.h"
#include "engine/base/Clock.h"
#include "engine/platform/UrlOpener.h"
#include "managers/PlatformAgent.h"
#include "managers/Preferences.h"
#include "qv/core/Assert.h"
#include "qv/core/Logger.h"
#include "qv/stagekit/QVDataHandler.h"

namespace fortara {

namespace {

// The did-hide callback's priority: the only one the prompt's opener adds.
constexpr int kHideCallbackPriority = 0;

// How long a remind-later answer keeps the prompt away.
constexpr std::int64_t kRemindLaterSeconds = 86'400;  // one day
constexpr std::int64_t kMicrosPerSecond = 1'000'000;

// Whole seconds since the epoch on the engine's clock.
std::int64_t nowSeconds() {
    return engine::Clock::get().wallClockMicros() / kMicrosPerSecond;
}

// now - then, saturated: item 6 comes from a file a person can edit, and a difference that does
// not fit still says by its sign whether the decision lies far in the past or the future.
std::int64_t secondsSince(std::int64_t then, std::int64_t now) {
    std::int64_t elapsed = 0;
    if (__builtin_sub_overflow(now, then, &elapsed)) {
        return now >= then ? std::numeric_limits<std::int64_t>::max()
                           : std::numeric_limits<std::int64_t>::min();
    }
    return elapsed;
}

}  // namespace

AppRateManager& AppRateManager::getInstance() {
    static AppRateManager instance;
    return instance;
}

void AppRateManager::initialize() {
    if (initialized_) {
        QV_ASSERT_FAILED();
        return;
    }
    std::uint64_t count = qv::get<saved::LaunchesOfVersion>();
    const std::string seen = qv::get<saved::LastVersionCode>();
    const std::string current = PlatformAgent::getVersionCode();
    if (seen != current) {
        count = 0;
        qv::set<saved::RateState>(AppRate::Undecided);
        qv::set<saved::RateDecisionTime>(nowSeconds());
    }
    ++count;
    qv::set<saved::LastVersionCode>(current);
    qv::set<saved::LaunchesOfVersion>(count);
    initialized_ = true;
}

bool AppRateManager::canShow() const {
    QV_ASSERT(initialized_);
    const AppRate answer = qv::get<saved::RateState>();
    if (answer == AppRate::Rated || answer == AppRate::Declined) {
        return false;
    }
    const std::int64_t elapsed = secondsSince(qv::get<saved::RateDecisionTime>(), nowSeconds());
    switch (answer) {
        case AppRate::RemindLater:
            return elapsed >= kRemindLaterSeconds;
        case AppRate::Undecided:
            return elapsed >= 0;
        default:
            // A number no answer has, from an edited file.
            return false;
    }
}

void AppRateManager::setRate(AppRate rate) {
    QV_ASSERT(initialized_);
    qv::set<saved::RateState>(rate);
    switch (rate) {
        case AppRate::Rated:
            openUrl();
            break;
        case AppRate::RemindLater:
            qv::set<saved::RateDecisionTime>(nowSeconds());
            qv::set<saved::RateLaterCount>(qv::get<saved::RateLaterCount>() + 1);
            break;
        default:
            break;
    }
}

bool AppRateManager::tryShow(HideCallback callback) {
    if (!canShow()) {
        return false;
    }
    return openPrompt(std::move(callback));
}

void AppRateManager::show(HideCallback callback) { openPrompt(std::move(callback)); }

bool AppRateManager::openPrompt(HideCallback callback) {
    AppRateDialog* prompt = AppRateDialog::openNode();
    if (!prompt) {
        qv::core::Logger::getSystemLogger().error("AppRateManager: \"%s\" gives no %s; the prompt is not shown",
                                                  AppRateDialog::kLayoutFile, AppRateDialog::kClassName);
        return false;
    }
    if (callback) {
        prompt->addDialogDidHideCallback(std::move(callback), kHideCallbackPriority);
    }
    prompt->show(qv::stagekit::Dialog::TopLevel);
    return true;
}

void AppRateManager::openUrl() const {
    // The opener logs a link it refuses or cannot hand on; the player may simply tap again.
    engine::UrlOpener::open(settings::FORTARA_STORE_PAGE);
}

}  // namespace fortara
