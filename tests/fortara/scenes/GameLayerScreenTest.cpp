// The battle scene drawn at phone frame sizes once its gate has opened: the battlefield shows
// its tiles, the buttons and controls sit inside the visible area with something drawn on them,
// and fingers through the view pause, ask for a booster, steer the tank and fire.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "iap/IAPManager.h"
#include "fortara/scenes/BattleSceneFixture.h"
#include "managers/PopupManager.h"
#include "sprites/MultilingualText.h"
#include "sprites/tanks/Player.h"

namespace fortara_test {
namespace {

using fortara::GameLayer;

// The name goes into both the picture names and the test names, so it must differ from case to
// case.
struct FrameCase {
    const char* name;
    float width;
    float height;
};

class GameLayerScreenTest : public BattleSceneTest, public ::testing::WithParamInterface<FrameCase> {
protected:
    engine::Size frameSize() const override { return {GetParam().width, GetParam().height}; }

    // Shown: the node and every ancestor visible.
    static bool visibleUpToTheScene(engine::Node* node) {
        // A node's own flag stays true when a parent is hidden, so the walk goes up until there is
        // no parent left. A null node counts as visible, so callers check for null first.
        for (; node; node = node->getParent()) {
            if (!node->isVisible()) {
                return false;
            }
        }
        return true;
    }
};

TEST_P(GameLayerScreenTest, TheOpenBattleShowsItsFieldAndAnswersFingers) {
    GameLayer* layer = pushRunning();
    ASSERT_NE(layer, nullptr);
    fortara::Level* level = layer->getGameWidget()->getLevel();
    ASSERT_NE(level, nullptr);
    const float sceneWidth = director_->getWinSize().width;
    // The field is 384 wide and the rest is split evenly between the two sides: a scene 480 wide
    // leaves (480 - 384) / 2 = 48 for each.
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
        // The flag and the box alone would pass for a control with nothing drawn on it; the pixels
        // show that something is there.
        EXPECT_FALSE(allOneColour(pixelsUnder(box)));
    }

    // The booster button: the toast.
    tapNode(layer->getItemButton());
    // One frame passes between the tap and the search for the toast by its tag.
    frames(1);
    EXPECT_NE(fortara::PopupManager::getInstance().getPopupText(GameLayer::kBonusToastTag), nullptr);

    // The stick steers the tank up.
    fortara::Player* player = level->getPlayers().front();
    // A copy of the position, so that it still holds the starting point after the tank has moved.
    const engine::Vec2 start = player->getPosition();
    const engine::Rect stick = worldRect(hud->getJoystickSkin()->getBackgroundSprite());
    const engine::Vec2 centre(stick.getMidX(), stick.getMidY());
    // The stick uses touch id 2 and the fire button id 3, which keeps the two fingers apart. The
    // view takes frame pixels, so each world point is converted first.
    view_->handleTouchBegan(2, toFramePixel(centre));
    view_->handleTouchMoved(2, toFramePixel(centre + engine::Vec2(0.f, 40.f)));
    // The finger stays 40 units above the centre for half a second, giving the tank frames to
    // drive in before the release. The check after it asks only that the position changed, not in
    // which direction.
    run(0.5f);
    view_->handleTouchEnded(2, toFramePixel(centre + engine::Vec2(0.f, 40.f)));
    EXPECT_NE(player->getPosition(), start) << "the tank drove";

    // Fire makes a bullet.
    const engine::Rect fire = worldRect(hud->getButtonSkin()->getDefaultSprite());
    const engine::Vec2 firePixel = toFramePixel({fire.getMidX(), fire.getMidY()});
    bool fired = false;
    view_->handleTouchBegan(3, firePixel);
    // The bullet list is read after every frame, for at most 30 frames, and the loop stops at the
    // first bullet. A single look at the end could miss one that had already gone.
    for (int frame = 0; frame < 30 && !fired; ++frame) {
        frames(1);
        fired = !level->getBullets().empty();
    }
    view_->handleTouchEnded(3, firePixel);
    EXPECT_TRUE(fired);

    // The pause button: the panel.
    tapNode(layer->getPauseButton());
    // The game must be paused right after the tap, while the panel is given a second to appear.
    EXPECT_TRUE(paused(layer));
    run(1.f);
    EXPECT_TRUE(panelShown(layer));
    drawFrame();
    saveShot(std::string("battle_scene_paused_") + GetParam().name);
}

// Every text of the two side panels, the longest numbers a stage shows included, lies inside the
// frame and its panel, and no button or banner of the scene lies over it; in both editions.
TEST_P(GameLayerScreenTest, EverySidePanelTextIsInsideTheFrameAndItsPanelAndUncovered) {
    for (const bool instant : {false, true}) {
        SCOPED_TRACE(instant ? "instant app" : "full game");
        useInstantApp(instant);
        // Done after the edition is switched and before the scene is pushed, so the scene is built
        // with the manager set up for this edition.
        fortara::IAPManager::getInstance().initialize();
        GameLayer* layer = pushRunning();
        ASSERT_NE(layer, nullptr);
        fortara::Game* game = layer->getGameWidget();
        fortara::IAPManager& wallet = fortara::IAPManager::getInstance();
        wallet.giveItemBalance("dollar_currency_item_id_key", 2000000000);
        game->getEnemiesText()->setString("20/20");
        game->getTimeText()->setString("59:59");
        // The strings above change the widths of the texts, so the panels are fitted again before
        // anything is measured.
        game->fitPanels();
        frames(1);

        // The scene's buttons; the touch controls lie over the field's corners by their own rule.
        std::vector<std::pair<const char*, engine::Node*>> covers = {
            {"pause", layer->getPauseButton()},
            {"back", layer->getBackButton()},
            {"booster", layer->getItemButton()},
            {"download", layer->getDownloadButton()},
            {"banner", layer->getTopBanner()},
        };
        // Counts the texts really measured; without it, a walk that found none would pass every
        // check in the loop.
        std::size_t texts = 0;
        for (engine::Node* panel : {static_cast<engine::Node*>(game->getLeftPanelWidget()),
                                    static_cast<engine::Node*>(game->getRightPanelWidget())}) {
            const engine::Rect panelBox = worldRect(panel);
            // A stack stands in for recursion: each visible node is taken off and its children are
            // put on, so texts at any depth are reached.
            std::vector<engine::Node*> open{panel};
            while (!open.empty()) {
                engine::Node* node = open.back();
                open.pop_back();
                // Skipping a hidden node before its children are pushed leaves out its whole
                // subtree, even children whose own flag is true.
                if (!node->isVisible()) {
                    continue;
                }
                for (engine::Node* child : node->getChildren()) {
                    open.push_back(child);
                }
                auto* text = dynamic_cast<engine::ui::Text*>(node);
                if (!text || text->getString().empty()) {
                    continue;
                }
                ++texts;
                SCOPED_TRACE(text->getString());
                const engine::Rect box = worldRect(text);
                EXPECT_TRUE(insideVisibleArea(box)) << box.origin.x << ", " << box.origin.y << " " << box.size.width
                                                    << " x " << box.size.height;
                // Against the panel only the left and right edges are compared, with half a unit
                // of slack; the height is bounded by the visible area alone.
                EXPECT_GE(box.getMinX(), panelBox.getMinX() - 0.5f);
                EXPECT_LE(box.getMaxX(), panelBox.getMaxX() + 0.5f);
                for (const auto& [name, cover] : covers) {
                    // A cover may be absent or hidden, itself or through a parent, and then it
                    // cannot lie over a text.
                    if (!cover || !cover->isVisible() || !visibleUpToTheScene(cover)) {
                        continue;
                    }
                    const engine::Rect over = worldRect(cover);
                    // The boxes overlap only if they do so on both axes, and the comparisons are
                    // strict, so touching edges are allowed: a text ending at x = 50 beside a
                    // button starting at 50 gives 50 < 50, which is false.
                    const bool overlaps = box.getMinX() < over.getMaxX() && over.getMinX() < box.getMaxX() &&
                                          box.getMinY() < over.getMaxY() && over.getMinY() < box.getMaxY();
                    EXPECT_FALSE(overlaps) << name << " lies over it";
                }
            }
        }
        EXPECT_GE(texts, 8u) << "stage, lives, enemies, time, dollars and auto, with their titles";
        drawFrame();
        saveShot(std::string("battle_panels_") + (instant ? "instant_" : "") + GetParam().name);
        // This edition's scene is popped, with two frames for the change, before the next pass
        // switches the edition and pushes its own.
        director_->popScene();
        frames(2);
    }
    // The loop ends on the instant app, so the full game is put back.
    useInstantApp(false);
}

INSTANTIATE_TEST_SUITE_P(Frames, GameLayerScreenTest,
                         ::testing::Values(FrameCase{"480x320", 480.f, 320.f}, FrameCase{"320x240", 320.f, 240.f},
                                           FrameCase{"1024x768", 1024.f, 768.f}, FrameCase{"1280x720", 1280.f, 720.f},
                                           FrameCase{"2400x1080", 2400.f, 1080.f}),
                         [](const ::testing::TestParamInfo<FrameCase>& info) {
                             // GoogleTest wants unique names of letters, digits and underscores.
                             // "480x320" becomes "480_320" here, while the pictures keep the name
                             // with the x.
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
