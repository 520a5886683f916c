// The instant-app edition's first battle drawn at phone frame sizes once its gate has opened:
// the banner on top with the battlefield below it, the download, pause and booster buttons and
// the controls inside the visible area with something drawn on them, and a finger on the
// download button reaching the install prompt.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene/Scale9Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ControlButton.h"
#include "fortara/scenes/InstantBattleFixture.h"

namespace fortara_test {
namespace {

struct FrameCase {
    const char* name;
    float width;
    float height;
};

class InstantBattleScreenTest : public InstantBattleTest, public ::testing::WithParamInterface<FrameCase> {
protected:
    engine::Size frameSize() const override { return {GetParam().width, GetParam().height}; }
};

TEST_P(InstantBattleScreenTest, TheOpenBattleShowsTheBannerTheFieldBelowItAndTheDownload) {
    fortara::InstantGameLayer* battle = startEdition();
    ASSERT_NE(battle, nullptr);
    ASSERT_EQ(battle->getGameWidget()->getGateLayer()->getGateState(), fortara::GateLayer::Open);
    fortara::Level* level = battle->getGameWidget()->getLevel();
    ASSERT_NE(level, nullptr);

    drawFrame();
    saveShot(std::string("instant_battle_") + GetParam().name);
    fortara::HUDLayer* hud = battle->getHud();
    const struct {
        const char* name;
        engine::Node* node;
    } drawn[] = {
        {"battlefield", level},
        {"download", battle->getDownloadButton()},
        {"pause", battle->getPauseButton()},
        {"booster", battle->getItemButton()},
        {"stick", hud->getJoystickSkin()->getBackgroundSprite()},
        {"fire", hud->getButtonSkin()->getDefaultSprite()},
    };
    for (const auto& item : drawn) {
        SCOPED_TRACE(item.name);
        ASSERT_NE(item.node, nullptr);
        EXPECT_TRUE(item.node->isVisible());
        const engine::Rect box = worldRect(item.node);
        EXPECT_TRUE(insideVisibleArea(box)) << box.origin.x << ", " << box.origin.y << " " << box.size.width << " x "
                                            << box.size.height;
        EXPECT_FALSE(allOneColour(pixelsUnder(box)));
    }
    // The banner keeps the layout's 480-point width, centred along the top: on a window
    // narrower than that it runs past both edges, and what shows of it is drawn.
    constexpr float kSlack = 0.5f;
    const engine::Rect visible = view_->getVisibleRect();
    const engine::Rect banner = worldRect(battle->getTopBanner());
    EXPECT_GT(banner.size.height, 0.f);
    EXPECT_NEAR(banner.getMidX(), visible.getMidX(), kSlack);
    EXPECT_NEAR(banner.getMaxY(), visible.getMaxY(), kSlack) << "along the top";
    const float left = std::max(banner.getMinX(), visible.getMinX());
    const float right = std::min(banner.getMaxX(), visible.getMaxX());
    const engine::Rect shownBanner(left, banner.getMinY(), right - left, banner.size.height);
    EXPECT_TRUE(insideVisibleArea(shownBanner));
    EXPECT_FALSE(allOneColour(pixelsUnder(shownBanner)));
    // The field gives the banner its room: its top stays below the banner's bottom.
    EXPECT_LE(worldRect(level).getMaxY(), banner.getMinY() + kSlack);

    // No other button of the scene, the developer ones of this build included, lies over the
    // download button: the finger reaches it.
    const engine::Rect download = worldRect(battle->getDownloadButton());
    const std::vector<engine::Node*> others = {battle->getPauseButton(), battle->getBackButton(),
                                               battle->getItemButton(),  battle->getPassButton(),
                                               battle->getFailButton(),  battle->getBonusButton(),
                                               battle->getAdButton()};
    for (engine::Node* other : others) {
        if (other && other->isVisible()) {
            const engine::Rect box = worldRect(other);
            EXPECT_FALSE(box.getMinX() < download.getMaxX() && download.getMinX() < box.getMaxX() &&
                         box.getMinY() < download.getMaxY() && download.getMinY() < box.getMaxY())
                << other->getName() << " lies over the download button";
        }
    }
    tapNode(battle->getDownloadButton());
    frames(1);
    EXPECT_EQ(installRequests(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Frames, InstantBattleScreenTest,
                         ::testing::Values(FrameCase{"480x320", 480.f, 320.f}, FrameCase{"320x240", 320.f, 240.f},
                                           FrameCase{"1024x768", 1024.f, 768.f}, FrameCase{"1280x720", 1280.f, 720.f},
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
