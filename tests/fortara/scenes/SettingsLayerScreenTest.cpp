// The settings screen drawn headless at phone frame sizes after its gate has opened: every row's
// picture and text and the home button on screen and drawn, and fingers through the view on
// each of the seven controls and on home. FORTARA_SCREENSHOT_DIR keeps a picture of each size.
#include "engine/ui/Button.h"
#include "engine/ui/Widget.h"
#include "fortara/scenes/SettingsFixture.h"

namespace fortara_test {
namespace {

using fortara::SettingsLayer;
namespace saved = fortara::saved;

// Opens the settings screen once for each frame size and checks it in two passes. The first draws
// one frame and looks at the box of each listed node: it must lie in the visible area and hold
// more than one colour. The second taps the controls in turn and reads the saved item or text key
// that results. All taps act on the same screen, so their order matters: the log-in cover must be
// gone again before home is tapped, and home comes last because it leaves the screen.
class SettingsScreenTest : public SettingsTest, public ::testing::WithParamInterface<engine::Size> {
protected:
    engine::Size frameSize() const override { return GetParam(); }

    // Looks through the direct children of the left widget and takes the first that is a Button.
    // Null means that the layout gave no left widget or that it holds no button.
    static engine::ui::Button* homeButton(SettingsLayer* layer) {
        if (!layer->getLeftWidget()) {
            return nullptr;
        }
        for (engine::Node* child : layer->getLeftWidget()->getChildren()) {
            if (auto* button = dynamic_cast<engine::ui::Button*>(child)) {
                return button;
            }
        }
        return nullptr;
    }
};

TEST_P(SettingsScreenTest, TheOpenScreenShowsEveryRowAndAnswersFingers) {
    const engine::Size frame = GetParam();
    SettingsLayer* layer = openSettings();
    ASSERT_NE(layer, nullptr);
    // The home tap at the end depends on this, since home does nothing while the gate is still
    // opening.
    ASSERT_EQ(layer->getGateLayer()->getGateState(), fortara::GateLayer::Open);
    engine::ui::Button* home = homeButton(layer);
    ASSERT_NE(home, nullptr);
    drawFrame();
    // The frame size goes into the name, as in settings-480x320, so the sizes do not overwrite
    // each other's picture.
    saveShot("settings-" + std::to_string(static_cast<int>(frame.width)) + "x" +
             std::to_string(static_cast<int>(frame.height)));

    const std::pair<const char*, engine::Node*> shown[] = {
        {"sound box", toggleIn(layer->getSoundMenu())},  {"sound word", layer->getSoundStatus()},
        {"music box", toggleIn(layer->getMusicMenu())},  {"music word", layer->getMusicStatus()},
        {"flag", layer->getLanguageSprite()},            {"language", layer->getLanguageText()},
        {"stars", layer->getDifficultySprite()},         {"difficulty", layer->getDifficultyText()},
        {"controller picture", layer->getControllerSprite()}, {"controller", layer->getControllerText()},
        {"tank", layer->getTankSprite()},                {"tank colour", layer->getTankColorText()},
        {"log-in", layer->getLoginText()},               {"home", home},
    };
    for (const auto& [name, node] : shown) {
        SCOPED_TRACE(name);
        ASSERT_NE(node, nullptr);
        const engine::Rect box = worldRect(node);
        EXPECT_TRUE(insideVisibleArea(box));
        const auto pixels = pixelsUnder(box);
        // An empty set of pixels would say nothing about what was drawn, so it stops the test
        // before the colour check.
        ASSERT_FALSE(pixels.empty());
        EXPECT_FALSE(allOneColour(pixels)) << "blank";
    }

    // Each control through the view; the toggles flip one action step later.
    tapNode(toggleIn(layer->getSoundMenu()));
    // A toggle writes its item one action step after the tap, so it gets two frames here where the
    // plain buttons below get one.
    frames(2);
    EXPECT_FALSE(qv::get<saved::SoundOn>());
    EXPECT_EQ(key(layer->getSoundStatus()), "setting_off_key");
    tapNode(toggleIn(layer->getMusicMenu()));
    frames(2);
    EXPECT_FALSE(qv::get<saved::MusicOn>());
    EXPECT_EQ(key(layer->getMusicStatus()), "setting_off_key");
    tapNode(layer->getLanguageSprite());
    frames(1);
    EXPECT_EQ(key(layer->getLanguageText()), "setting_portugal_key");
    tapNode(layer->getDifficultySprite());
    frames(1);
    EXPECT_EQ(key(layer->getDifficultyText()), "setting_medium_key");
    tapNode(layer->getControllerSprite());
    frames(1);
    EXPECT_EQ(key(layer->getControllerText()), "setting_control_joystick_key");
    tapNode(layer->getTankSprite());
    frames(1);
    EXPECT_EQ(key(layer->getTankColorText()), "setting_yellow_key");
    tapNode(layer->getLoginText());
    frames(1);
    EXPECT_TRUE(covered()) << "the log-in tap covers the screen";
    // The Java side's log-in state is set before the answer arrives, so that both agree when the
    // row changes to log-out.
    loggedIn(true);
    answerLogIn("onSuccess");
    frames(3);
    EXPECT_FALSE(covered());
    EXPECT_EQ(key(layer->getLoginText()), "button_logout_key");

    tapNode(home);
    run(kEntrySeconds + 0.2f);
    EXPECT_EQ(director_->getRunningScene(), menuScene_.get());
}

// The three sizes differ in shape as well as in pixels: 3:2, 4:3 and the much wider 20:9.
INSTANTIATE_TEST_SUITE_P(FrameSizes, SettingsScreenTest,
                         ::testing::Values(engine::Size(480.f, 320.f), engine::Size(320.f, 240.f),
                                           engine::Size(2400.f, 1080.f)));

}  // namespace
}  // namespace fortara_test
