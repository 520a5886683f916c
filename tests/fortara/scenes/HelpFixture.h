// The help screen over the front screens' fixture: its sheets, pushing it over the base scene,
// and the way into a picked tab (preview node, scroll view, content).
#pragma once

#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/ScrollView.h"
#include "fortara/scenes/FrontScreensFixture.h"
#include "scenes/HelpLayer.h"
#include "qv/stagekit/Scale9SpriteWithHsv.h"
#include "sprites/MultilingualButton.h"

namespace fortara_test {

class HelpTest : public FrontScreenTest {
protected:
    using Tab = fortara::HelpLayer::Tab;
    static constexpr Tab kTabs[] = {Tab::Enemy, Tab::Boss, Tab::Bonus, Tab::Environment};
    static constexpr float kOpenSeconds = fortara::HelpLayer::kGateSeconds;
    static constexpr float kSlideSeconds = fortara::HelpLayer::kSlideSeconds;

    std::vector<std::string> sheets() const override {
        std::vector<std::string> all = FrontScreenTest::sheets();
        all.insert(all.end(), {"help-sheet", "boss-sheet"});
        return all;
    }

    fortara::HelpLayer* pushHelp() { return push<fortara::HelpLayer>(fortara::HelpLayer::scene()); }

    static void pick(fortara::HelpLayer* help, Tab tab) {
        switch (tab) {
            case Tab::Enemy:
                help->onEnemyClicked();
                break;
            case Tab::Boss:
                help->onBossClicked();
                break;
            case Tab::Bonus:
                help->onBonusClicked();
                break;
            case Tab::Environment:
                help->onEnvironmentClicked();
                break;
        }
    }

    // The scroll view the last pick left under the preview node; null unless it is the only child.
    static engine::ui::ScrollView* scrollOf(fortara::HelpLayer* help) {
        engine::Node* preview = help->getPreviewNode();
        if (!preview || preview->getChildrenCount() != 1) {
            return nullptr;
        }
        return dynamic_cast<engine::ui::ScrollView*>(preview->getChildren().front());
    }
    static engine::Node* contentOf(fortara::HelpLayer* help) {
        engine::ui::ScrollView* view = scrollOf(help);
        if (!view || view->getInnerContainer()->getChildrenCount() != 1) {
            return nullptr;
        }
        return view->getInnerContainer()->getChildren().front();
    }

    static bool shows(engine::Scale9Sprite* sprite, const std::string& frame) {
        engine::SpriteFrame* wanted = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
        return sprite && wanted && sprite->isFrameDisplayed(wanted);
    }
};

}  // namespace fortara_test
