// The instant-app edition's stage flow as a device runs it: the result scene's fixture (the
// build's sheets, stage maps, layout files and strings, frames on the manual clock, a seam Java
// side answering that this is the edition) with the stage map's sheets, a scripted ads back-end
// that counts requests, the in-memory configuration, and the open events noted "from -> to".
// Helpers start the edition's first battle over the base scene, end a stage, and find the
// scene on top and the revive offer shown.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/InfoDialog.h"
#include "fixtures/ads/ScriptedAds.h"
#include "fortara/scenes/MapFixture.h"
#include "fortara/scenes/ResultSceneFixture.h"
#include "scenes/InstantGameLayer.h"
#include "scenes/MapLayer.h"
#include "services/NullConfig.h"

namespace fortara_test {

class InstantBattleTest : public ResultSceneTest {
protected:
    static constexpr float kFrame = 1.f / 60.f;
    // A battle scene's entry: its panels slide in, then its gate opens.
    static constexpr float kBattleEntry = fortara::GameLayer::kSlideSeconds + fortara::GameLayer::kGateSeconds + 0.2f;
    // From a won stage's report until the result scene is up: the wait, the gate, the slide.
    static constexpr float kToResult = fortara::GameLayer::kResultWaitSeconds + fortara::GameLayer::kGateSeconds +
                                       fortara::GameLayer::kSlideSeconds + 2 * kFrame;
    static constexpr float kMapEntry = fortara::MapLayer::kSlideSeconds + fortara::MapLayer::kGateSeconds + 0.2f;

    std::vector<std::string> sheets() const override {
        std::vector<std::string> all = ResultSceneTest::sheets();
        all.insert(all.end(), {"map-sheet", "loading-sheet"});
        return all;
    }

    void SetUp() override {
        ResultSceneTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        auto ads = std::make_unique<ScriptedAds>();
        ads_ = ads.get();
        fortara::ServiceLocator::registerAds(std::move(ads));
        auto config = std::make_unique<fortara::NullConfig>();
        config_ = config.get();
        fortara::ServiceLocator::registerConfig(std::move(config));
        fortara::ServiceLocator::registerAnalytics(std::make_unique<OpenEvents>(opens_));
        qv::set<fortara::saved::LastInterstitialTime>(std::int64_t{0});
        useInstantApp(true);
        promptsBefore_ = javaSide().sent("Utils_showInstallPrompt").size();
    }

    void TearDown() override {
        useInstantApp(false);
        fortara::ServiceLocator::deregisterConfig();
        ResultSceneTest::TearDown();
    }

    // The edition's first battle pushed over the base scene and run through its entry.
    fortara::InstantGameLayer* startEdition(int stage = 1) {
        engine::Scene* scene = fortara::InstantGameLayer::scene(stage);
        EXPECT_NE(scene, nullptr);
        if (!scene) {
            return nullptr;
        }
        director_->pushScene(scene);
        frames(1);
        run(kBattleEntry);
        return dynamic_cast<fortara::InstantGameLayer*>(scene->getChildByTag(fortara::GameLayer::kRootTag));
    }

    template <class T>
    T* onTop() const {
        engine::Scene* running = director_->getRunningScene();
        return running ? dynamic_cast<T*>(running->getChildByTag(fortara::GameLayer::kRootTag)) : nullptr;
    }

    // Every node of the kind under the running scene.
    template <class T>
    std::vector<T*> shown() const {
        std::vector<T*> found;
        std::vector<engine::Node*> open{director_->getRunningScene()};
        while (!open.empty()) {
            engine::Node* node = open.back();
            open.pop_back();
            if (auto* match = dynamic_cast<T*>(node)) {
                found.push_back(match);
            }
            for (engine::Node* child : node->getChildren()) {
                open.push_back(child);
            }
        }
        return found;
    }
    // The one message dialog up in the running scene; null for none or several.
    fortara::InfoDialog* offer() const {
        const auto dialogs = shown<fortara::InfoDialog>();
        return dialogs.size() == 1 ? dialogs.front() : nullptr;
    }

    // The stage won in the battle through the developer button, run until the result is up (a
    // boss stage waits longer); null when none came.
    fortara::ResultLayer* win(fortara::GameLayer* battle) {
        battle->onPassClicked(nullptr, 0);
        constexpr int kFrameCap = 5 * 60;
        for (int frame = 0; frame < kFrameCap && !onTop<fortara::ResultLayer>(); ++frame) {
            frames(1);
        }
        return onTop<fortara::ResultLayer>();
    }
    // The tally skipped, the result scene's gate open.
    void skipAndOpen(fortara::ResultLayer* result) {
        tapNode(result->getSkipButton());
        run(fortara::ResultLayer::kSlideSeconds + fortara::ResultLayer::kGateSeconds + 0.3f);
        ASSERT_TRUE(result->hasEnded());
        ASSERT_EQ(result->getGateLayer()->getGateState(), fortara::GateLayer::Open);
    }

    // The install prompts asked for since the test began.
    std::size_t installRequests() const { return javaSide().sent("Utils_showInstallPrompt").size() - promptsBefore_; }
    std::size_t depth() const { return director_->getSceneStackSize(); }

    ScriptedAds* ads_ = nullptr;
    fortara::NullConfig* config_ = nullptr;
    Calls opens_;
    std::size_t promptsBefore_ = 0;
};

}  // namespace fortara_test
