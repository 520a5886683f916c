// The battle scene as a device runs it: the drawn-screen fixture with the build's battlefield
// sheets, stage maps and layout files, frames on the manual clock, analytics events noted by
// name, and an audio service that also notes when the music is stopped. Helpers open the scene
// over a base scene, run it through its entry and read the battle's state.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"
#include "fixtures/screens/ScreenFixture.h"
#include "managers/Preferences.h"
#include "online/DataManager.h"
#include "online/GameInfo.h"
#include "scenes/GameLayer.h"
#include "scenes/GateLayer.h"
#include "scenes/HUDLayer.h"
#include "scenes/PauseLayer.h"
#include "services/AnalyticsKeys.h"
#include "services/Bundle.h"
#include "sprites/Game.h"
#include "sprites/level/Level.h"

namespace fortara_test {

// Notes "stop music" too, after the calls the shared recorder notes.
class StoppingAudio : public RecordingAudio {
public:
    explicit StoppingAudio(Calls& calls) : RecordingAudio(calls), calls_(calls) {}
    void stopBackgroundMusic() override { calls_.push_back("stop music"); }

private:
    Calls& calls_;
};

// Notes each event as "action / category / result / level".
class NamedEvents : public fortara::AnalyticsInterface {
public:
    explicit NamedEvents(Calls& events) : events_(events) {}
    void trackScreen(const std::string&) const override {}
    void trackEvent(const std::string&, const std::string&, const std::string&, float) const override {}
    void trackEvent(const fortara::Bundle& bundle) override {
        using Key = fortara::config::analytics::defaultvalue::KEYS;
        events_.push_back(bundle.getDataByKey(Key::Action) + " / " + bundle.getDataByKey(Key::Category) + " / " +
                          bundle.getDataByKey(Key::Result) + " / " + bundle.getDataByKey(Key::Level));
    }
    void trackGameStart(const std::string&, const std::string&) const override {}
    void trackGameEnd(const std::string&, const std::string&, std::int32_t) const override {}
    void trackConversion(const std::string&) const override {}
    void setUserProperty(const std::string&, const std::string&) const override {}

private:
    Calls& events_;
};

class BattleSceneTest : public DrawnScreenTest {
protected:
    // The entry: the side panels slide in, then the gate opens.
    static constexpr float kSlideSeconds = fortara::GameLayer::kSlideSeconds;
    static constexpr float kGateSeconds = fortara::GameLayer::kGateSeconds;

    std::vector<std::string> sheets() const override {
        return {"button-sheet", "dialog-sheet", "common-sheet", "ui-sheet",     "joystick-sheet",
                "terrain-sheet", "tank-0-sheet", "tank-1-sheet", "tank-2-sheet", "bullet-sheet",
                "bonus-sheet",   "explosion-sheet", "flash-sheet"};
    }

    void SetUp() override {
        DrawnScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        auto* files = engine::FileUtils::getInstance();
        files->setSearchPaths({"fonts", "configs", "map", "interfaces"});
        files->purgeCachedEntries();
        fortara::ServiceLocator::registerAudio(std::make_unique<StoppingAudio>(audio_));
        fortara::ServiceLocator::registerAnalytics(std::make_unique<NamedEvents>(events_));
        fortara::DataManager& store = fortara::DataManager::getInstance();
        store.getGameInfo()->mode = fortara::GameMode::Campaign;
        store.clearData();
        fortara::Preferences::getInstance().clearBoughtBonuses();
        qv::set<fortara::saved::ChosenDifficulty>(fortara::Difficulty::Easy);
        std::srand(71u);
        base_ = engine::Scene::create();
        director_->runWithScene(base_.get());
        frames(1);
    }

    void TearDown() override {
        base_ = nullptr;
        fortara::DataManager::getInstance().getGameInfo()->mode = fortara::GameMode::Campaign;
        fortara::DataManager::getInstance().clearData();
        DrawnScreenTest::TearDown();
    }

    // The battle scene for the mode and stage pushed over the base scene, its first frame run
    // (the entry starts there).
    fortara::GameLayer* push(fortara::GameMode mode = fortara::GameMode::Campaign, int stage = 1) {
        engine::Scene* scene = fortara::GameLayer::scene(mode, stage);
        EXPECT_NE(scene, nullptr);
        if (!scene) {
            return nullptr;
        }
        director_->pushScene(scene);
        frames(1);
        auto* layer = dynamic_cast<fortara::GameLayer*>(scene->getChildByTag(fortara::GameLayer::kRootTag));
        EXPECT_EQ(director_->getRunningScene(), scene);
        return layer;
    }

    // Puts a copy of the build's layout file without the child of that member name ahead of
    // the search paths, so the next read of the file finds it missing; false (with a failure)
    // when the file holds no such child.
    bool useLayoutWithout(const std::string& file, const std::string& member) {
        std::ifstream in(std::string(FORTARA_TEST_RESOURCES) + "/interfaces/" + file);
        nlohmann::json layout = nlohmann::json::parse(in, nullptr, false);
        if (!layout.is_object()) {
            ADD_FAILURE() << file << " is not a layout file";
            return false;
        }
        nlohmann::json& children = layout["root"]["children"];
        const auto before = children.size();
        children.erase(std::remove_if(children.begin(), children.end(),
                                      [&](const nlohmann::json& child) {
                                          return child.value("member", nlohmann::json::object()).value("name", "") ==
                                                 member;
                                      }),
                       children.end());
        if (children.size() != before - 1) {
            ADD_FAILURE() << file << " has no single child named " << member;
            return false;
        }
        const std::filesystem::path own = std::filesystem::path(::testing::TempDir()) / ("layout-without-" + member);
        std::filesystem::create_directories(own);
        std::ofstream(own / file) << layout.dump();
        auto* files = engine::FileUtils::getInstance();
        std::vector<std::string> paths = files->getSearchPaths();
        paths.insert(paths.begin(), own.string() + "/");
        files->setSearchPaths(paths);
        files->purgeCachedEntries();
        return true;
    }

    // Runs the scene's clock for about that long.
    void run(float seconds) { frames(static_cast<int>(seconds * 60.f + 0.5f)); }

    // Pushed and through its entry: the panels in, the gate open, the level playing.
    fortara::GameLayer* pushRunning(fortara::GameMode mode = fortara::GameMode::Campaign, int stage = 1) {
        fortara::GameLayer* layer = push(mode, stage);
        if (layer) {
            run(kSlideSeconds + kGateSeconds + 0.2f);
        }
        return layer;
    }

    static int gateState(fortara::GameLayer* layer) {
        return layer->getGameWidget()->getGateLayer()->getGateState();
    }
    static bool paused(fortara::GameLayer* layer) { return layer->getGameWidget()->isGamePaused(); }
    static bool panelShown(fortara::GameLayer* layer) { return layer->getPauseLayer()->isVisible(); }

    engine::RefPtr<engine::Scene> base_;
    Calls events_;
};

}  // namespace fortara_test
