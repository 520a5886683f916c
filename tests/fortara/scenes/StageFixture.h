// The developer stage picker as a device runs it: the stage map's fixture (the build's sheets,
// stage maps, layouts and strings, frames on the manual clock) with a scripted ads back-end,
// helpers that open the picker in place of the base scene at a saved stage, read its title and
// preview, and feed fingers through the view.
#pragma once

#include <string>

#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "fixtures/ads/ScriptedAds.h"
#include "fortara/scenes/MapFixture.h"
#include "scenes/StageLayer.h"
#include "sprites/MultilingualButton.h"

namespace fortara_test {

class StageTest : public MapTest {
protected:
    static constexpr float kTransitionSeconds = fortara::StageLayer::kTransitionSeconds;

    void SetUp() override {
        MapTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        auto ads = std::make_unique<ScriptedAds>();
        ads_ = ads.get();
        fortara::ServiceLocator::registerAds(std::move(ads));
        fortara::PlatformAgent::overrideReleaseForTesting(false);
    }
    void TearDown() override {
        picker_ = nullptr;
        fortara::PlatformAgent::overrideReleaseForTesting(std::nullopt);
        MapTest::TearDown();
    }

    // The picker at the saved stage in place of the running scene, its first frames run.
    fortara::StageLayer* openPicker(int savedStage) {
        qv::set<fortara::saved::Stage>(static_cast<std::uint64_t>(savedStage));
        engine::Scene* scene = fortara::StageLayer::scene();
        EXPECT_NE(scene, nullptr);
        if (!scene) {
            return nullptr;
        }
        director_->replaceScene(scene);
        frames(2);
        picker_ = dynamic_cast<fortara::StageLayer*>(scene->getChildByTag(fortara::StageLayer::kRootTag));
        return picker_.get();
    }

    static std::string title(fortara::StageLayer* picker) {
        engine::MenuItemSprite* item = picker->getTitleItem();
        auto* label = item ? dynamic_cast<engine::Label*>(item->getNormalImage()) : nullptr;
        return label ? label->getString() : "<none>";
    }
    static std::string titleOf(int stage) {
        return fortara::LanguageSwitcher::getInstance().getText(fortara::StageLayer::kTitleKey, {std::to_string(stage)});
    }
    static std::size_t previews(fortara::StageLayer* picker) {
        std::size_t count = 0;
        for (engine::Node* child : picker->getLevelNode()->getChildren()) {
            count += child->getTag() == fortara::StageLayer::kPreviewTag ? 1 : 0;
        }
        return count;
    }

    // The layer's own scene's battle, once the transition has run.
    fortara::GameLayer* pushedBattle() const {
        engine::Scene* running = director_->getRunningScene();
        return running ? dynamic_cast<fortara::GameLayer*>(running->getChildByTag(fortara::GameLayer::kRootTag))
                       : nullptr;
    }

    // A finger down at `from` (design points), moved to `to` in steps with a frame after each, lifted there.
    void drag(const engine::Vec2& from, const engine::Vec2& to, int steps = 5) {
        view_->handleTouchBegan(1, toFramePixel(from));
        frames(1);
        for (int step = 1; step <= steps; ++step) {
            const float t = static_cast<float>(step) / static_cast<float>(steps);
            view_->handleTouchMoved(1, toFramePixel(from + (to - from) * t));
            frames(1);
        }
        view_->handleTouchEnded(1, toFramePixel(to));
        frames(1);
    }
    void tapAt(const engine::Vec2& at) { drag(at, at, 0); }

    ScriptedAds* ads_ = nullptr;
    engine::RefPtr<fortara::StageLayer> picker_;
};

}  // namespace fortara_test
