// The main menu as a device runs it: the drawn-screen fixture with the build's sheets, layout
// files and string tables, frames on the manual clock, analytics events noted as
// "action / category / label", saved data in a folder of the test's own, and a seam Java side
// whose social session is logged out unless a test says otherwise. Helpers build the menu as
// the root scene, run it through its entry and find the dialog on top.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/InfoDialog.h"
#include "engine/base/Clock.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"
#include "fixtures/screens/ScreenFixture.h"
#include "managers/FacebookManager.h"
#include "managers/Preferences.h"
#include "online/DataManager.h"
#include "online/GameInfo.h"
#include "online/SmartfoxLayer.h"
#include "qv/stagekit/DialogManager.h"
#include "scenes/MenuLayer.h"
#include "services/AnalyticsKeys.h"
#include "services/Bundle.h"

namespace fortara_test {

// Notes each event as "action / category / label".
class OpenEvents : public fortara::AnalyticsInterface {
public:
    explicit OpenEvents(Calls& events) : events_(events) {}
    void trackScreen(const std::string&) const override {}
    void trackEvent(const std::string&, const std::string&, const std::string&, float) const override {}
    void trackEvent(const fortara::Bundle& bundle) override {
        using Key = fortara::config::analytics::defaultvalue::KEYS;
        const std::string label = bundle.getDataByKey(Key::Label) + bundle.getDataByKey(Key::ButtonName);
        events_.push_back(bundle.getDataByKey(Key::Action) + " / " + bundle.getDataByKey(Key::Category) + " / " +
                          label);
    }
    void trackGameStart(const std::string&, const std::string&) const override {}
    void trackGameEnd(const std::string&, const std::string&, std::int32_t) const override {}
    void trackConversion(const std::string&) const override {}
    void setUserProperty(const std::string&, const std::string&) const override {}

private:
    Calls& events_;
};

class MenuTest : public DrawnScreenTest {
protected:
    static constexpr float kSlideSeconds = fortara::MenuLayer::kSlideSeconds;
    static constexpr float kGiftDelaySeconds = fortara::MenuLayer::kGiftCheckDelaySeconds;
    static constexpr std::int64_t kMicrosPerMinute = 60'000'000;

    std::vector<std::string> sheets() const override {
        return {"button-sheet", "dialog-sheet", "common-sheet", "ui-sheet", "terrain-sheet", "tank-0-sheet",
                "tank-1-sheet", "tank-2-sheet", "bullet-sheet", "bonus-sheet", "joystick-sheet", "rank-sheet"};
    }

    void SetUp() override {
        DrawnScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        auto* files = engine::FileUtils::getInstance();
        files->setSearchPaths({"fonts", "configs", "map", "interfaces"});
        files->purgeCachedEntries();
        fortara::ServiceLocator::registerAnalytics(std::make_unique<OpenEvents>(events_));
        loggedIn(false);
        fortara::FacebookManager::getInstance().initialize();
        // Consent given and the game just opened: no prompt unless a test asks for one.
        qv::set<fortara::saved::PrivacyAccepted>(true);
        qv::set<fortara::saved::Rated>(false);
        openedMinutesAgo(0);
        fortara::DataManager& store = fortara::DataManager::getInstance();
        store.hasDailyGiftInfo = false;
        store.lastGiftTime = 0;
        store.master = false;
        store.getGameInfo()->mode = fortara::GameMode::Campaign;
        store.clearData();
    }

    void TearDown() override {
        menuScene_ = nullptr;
        fortara::DataManager& store = fortara::DataManager::getInstance();
        store.hasDailyGiftInfo = false;
        store.master = false;
        store.getGameInfo()->mode = fortara::GameMode::Campaign;
        store.clearData();
        if (fortara::SmartfoxLayer* lobby = fortara::SmartfoxLayer::getInstance()) {
            lobby->setLoginZoneCallback({});
            lobby->setDailyGiftGetRewardCallback({});
        }
        DrawnScreenTest::TearDown();
    }

    static void loggedIn(bool in) { javaSide().answer("Facebook_isLoggedIn", in ? "true" : "false"); }

    static void openedMinutesAgo(std::int64_t minutes) {
        const std::int64_t now = engine::Clock::get().wallClockMicros() / kMicrosPerMinute;
        fortara::DataManager::getInstance().setTimeOpenGame(now - minutes);
    }

    // The server's answer after the zone log-in: the last gift `elapsed` seconds ago.
    static void giftInfo(std::int64_t elapsed) {
        fortara::DataManager& store = fortara::DataManager::getInstance();
        constexpr std::int64_t kServerNow = 1'700'000'000;
        store.setServerTime(kServerNow);
        store.lastGiftTime = kServerNow - elapsed;
        store.hasDailyGiftInfo = true;
    }

    // The menu's scene run as the root, its first frame done (the entry starts there).
    fortara::MenuLayer* openMenu() {
        menuScene_ = fortara::MenuLayer::scene();
        if (director_->getRunningScene()) {
            director_->replaceScene(menuScene_.get());
        } else {
            director_->runWithScene(menuScene_.get());
        }
        frames(1);
        return menu();
    }

    // Replaces the running scene with a fresh menu, as the developer screens do.
    fortara::MenuLayer* replaceMenu() {
        menuScene_ = fortara::MenuLayer::scene();
        director_->replaceScene(menuScene_.get());
        frames(2);
        return menu();
    }

    fortara::MenuLayer* menu() const {
        return menuScene_ ? dynamic_cast<fortara::MenuLayer*>(menuScene_->getChildByTag(fortara::MenuLayer::kRootTag))
                          : nullptr;
    }

    // Runs the clock for about that long.
    void run(float seconds) { frames(static_cast<int>(seconds * 60.f + 0.5f)); }

    // The slide in and the gift check after it.
    void runEntry() { run(kSlideSeconds + kGiftDelaySeconds + 0.1f); }

    static qv::stagekit::Dialog* topDialog() {
        const auto manager = qv::stagekit::LegacyDialogManager::getInstance();
        return manager ? manager->getTopDialog() : nullptr;
    }

    // The top dialog when it is of that kind.
    template <class T>
    static T* top() {
        return dynamic_cast<T*>(topDialog());
    }

    std::size_t count(const std::string& entry, const Calls& calls) const {
        return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), entry));
    }
    std::size_t clicks() const { return count("effect 8", audio_); }
    std::size_t opened(const std::string& screen) const {
        return count("track_open / scene_menu / " + screen, events_);
    }

    engine::RefPtr<engine::Scene> menuScene_;
    Calls events_;
};

}  // namespace fortara_test
