// The battle scene drawn at phone frame sizes once its gate has opened: the battlefield shows
// its tiles, the buttons and controls sit inside the visible area with something drawn on them,
// and fingers through the view pause, ask for a booster, steer the tank and fire.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "fortara/scenes/BattleSceneFixture.h"
#include "managers/PopupManager.h"
#include "sprites/MultilingualText.h"
#include "sprites/tanks/Player.h"

namespace fortara_test {
namespace {

using fortara::GameLayer;

struct FrameCase {
    const char* name;
    float width;
    float height;
};

class GameLayerScreenTest : public BattleSceneTest, public ::testing::WithParamInterface<FrameCase> {
protected:
    engine::Size frameSize() const override { return {GetParam().width, GetParam().height}; }
};

TEST_P(GameLayerScreenTest, TheOpenBattleShowsItsFieldAndAnswersFingers) {
    GameLayer* layer = pushRunning();
    ASSERT_NE(layer, nullptr);
    fortara::Level* level = layer->getGameWidget()->getLevel();
    ASSERT_NE(level, nullptr);
    const float sceneWidth = director_->getWinSize().width;
    EXPECT_FLOAT_EQ(layer->getSideWidth(), (sceneWidth - 384.f) * 0.5f);

    drawFrame();
    saveShot(std::string("battle_scene_") + GetParam().name);
    EXPECT_FALSE(allOneColour(pixelsUnder(worldRect(level)))) << "the field shows its tiles";
    fortara::HUDLayer* hud = layer->getHud();
    const struct {
        const char* name;
        engine::Node* node;
    } shown[] = {
        {"pause", layer->getPauseButton()},
        {"booster", layer->getItemButton()},
        {"stick", hud->getJoystickSkin()->getBackgroundSprite()},
        {"fire", hud->getButtonSkin()->getDefaultSprite()},
    };
    for (const auto& item : shown) {
        SCOPED_TRACE(item.name);
        ASSERT_NE(item.node, nullptr);
        EXPECT_TRUE(item.node->isVisible());
        const engine::Rect box = worldRect(item.node);
        EXPECT_TRUE(insideVisibleArea(box)) << box.origin.x << ", " << box.origin.y << " " << box.size.width
                                            << " x " << box.size.height;
        EXPECT_FALSE(allOneColour(pixelsUnder(box)));
    }

    // The booster button: the toast.
    tapNode(layer->getItemButton());
    frames(1);
    EXPECT_NE(fortara::PopupManager::getInstance().getPopupText(GameLayer::kBonusToastTag), nullptr);

    // The stick steers the tank up.
    fortara::Player* player = level->getPlayers().front();
    const engine::Vec2 start = player->getPosition();
    const engine::Rect stick = worldRect(hud->getJoystickSkin()->getBackgroundSprite());
    const engine::Vec2 centre(stick.getMidX(), stick.getMidY());
    view_->handleTouchBegan(2, toFramePixel(centre));
    view_->handleTouchMoved(2, toFramePixel(centre + engine::Vec2(0.f, 40.f)));
    run(0.5f);
    view_->handleTouchEnded(2, toFramePixel(centre + engine::Vec2(0.f, 40.f)));
    EXPECT_NE(player->getPosition(), start) << "the tank drove";

    // Fire makes a bullet.
    const engine::Rect fire = worldRect(hud->getButtonSkin()->getDefaultSprite());
    const engine::Vec2 firePixel = toFramePixel({fire.getMidX(), fire.getMidY()});
    bool fired = false;
    view_->handleTouchBegan(3, firePixel);
    for (int frame = 0; frame < 30 && !fired; ++frame) {
        frames(1);
        fired = !level->getBullets().empty();
    }
    view_->handleTouchEnded(3, firePixel);
    EXPECT_TRUE(fired);

    // The pause button: the panel.
    tapNode(layer->getPauseButton());
    EXPECT_TRUE(paused(layer));
    run(1.f);
    EXPECT_TRUE(panelShown(layer));
    drawFrame();
    saveShot(std::string("battle_scene_paused_") + GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Frames, GameLayerScreenTest,
                         ::testing::Values(FrameCase{"480x320", 480.f, 320.f}, FrameCase{"320x240", 320.f, 240.f},
                                           FrameCase{"2400x1080", 2400.f, 1080.f}),
                         [](const ::testing::TestParamInfo<FrameCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 if (c == 'x') {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

}  // namespace
}  // namespace fortara_test
