// The pause panel's scene drawn at phone frame sizes: its buttons show inside the visible area
// with something drawn on them, and a finger on each reaches it through the view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "fixtures/screens/ScreenFixture.h"
#include "online/DataManager.h"
#include "scenes/PauseLayer.h"

namespace fortara_test {
namespace {

using fortara::PauseLayer;

// One frame size to run the tests at. The name goes into the screenshot's name and the test's own
// name.
struct FrameCase {
    const char* name;
    float width;
    float height;
};

// WithParamInterface is what gives the fixture GetParam, which TEST_P needs beside the ordinary
// fixture base.
class PauseLayerScreenTest : public DrawnScreenTest, public ::testing::WithParamInterface<FrameCase> {
protected:
    engine::Size frameSize() const override { return {GetParam().width, GetParam().height}; }

    // The mode lives in a shared object, so it is set for each test and not inherited from one
    // that ran before.
    void SetUp() override {
        DrawnScreenTest::SetUp();
        fortara::DataManager::getInstance().getGameInfo()->mode = fortara::GameMode::Campaign;
    }

    // The scene the battle pushes, running, and its panel.
    PauseLayer* runScene() {
        // Returns null when the scene cannot be made, or when its child tagged 255 is missing or
        // of another type. A frame runs before the panel is handed out, so callers work with a
        // scene that is already running.
        engine::Scene* scene = PauseLayer::scene();
        if (!scene) {
            return nullptr;
        }
        director_->runWithScene(scene);
        frame();
        return dynamic_cast<PauseLayer*>(scene->getChildByTag(255));
    }

    // The play button is bound by its selector only: the side's one button no member names.
    static engine::ui::Button* playButton(PauseLayer* panel) {
        // Starts from the back-to-menu button, whose parent also holds the play button, and takes
        // the first button there that is none of the four known ones. Another button added to that
        // parent without its own getter could be returned instead, so it would have to be excluded
        // here as well.
        engine::Node* row = panel->getBackMenuButton() ? panel->getBackMenuButton()->getParent() : nullptr;
        if (!row) {
            return nullptr;
        }
        for (engine::Node* child : row->getChildren()) {
            auto* button = dynamic_cast<engine::ui::Button*>(child);
            if (button && button != panel->getBackMenuButton() && button != panel->getSoundButton() &&
                button != panel->getMusicButton() && button != panel->getAutoButton()) {
                return button;
            }
        }
        return nullptr;
    }

    // Checks that the node's box lies in the visible area and that the pixels under it differ. A
    // failed ASSERT leaves only this helper, not the calling test, so callers that go on to use
    // the node must check it again.
    void expectDrawnInside(engine::Node* node, const char* what) {
        SCOPED_TRACE(what);
        ASSERT_NE(node, nullptr);
        const engine::Rect box = worldRect(node);
        EXPECT_TRUE(insideVisibleArea(box)) << "box " << box.getMinX() << "," << box.getMinY() << " "
                                            << box.size.width << " x " << box.size.height << " in "
                                            << view_->getVisibleSize().width << " x "
                                            << view_->getVisibleSize().height;
        const auto pixels = pixelsUnder(box);
        ASSERT_FALSE(pixels.empty());
        // A box with a single colour means neither an image nor a caption was drawn there, which
        // visibility flags alone would not reveal.
        EXPECT_FALSE(allOneColour(pixels)) << "nothing drawn on it";
    }

    std::vector<std::string> installRequests() const { return javaSide().sent("Utils_showInstallPrompt"); }
};

// The panel is drawn once and each button is checked before the first tap, since the taps change
// the switches' images.
TEST_P(PauseLayerScreenTest, ThePanelAndItsButtonsShowInsideTheFrameAndAnswerAFinger) {
    useInstantApp(false);
    PauseLayer* panel = runScene();
    ASSERT_NE(panel, nullptr);
    drawFrame();
    saveShot(std::string("pause-panel-") + GetParam().name);

    expectDrawnInside(panel->getLeftPanelWidget(), "panel");
    // The switches expect their OFF events because the settings start on and each is tapped once.
    const struct {
        const char* what;
        engine::Node* node;
        const char* event;
    } buttons[] = {
        {"play", playButton(panel), "scene_pause / Player button"},
        {"back to the menu", panel->getBackMenuButton(), "scene_pause / Menu button"},
        {"sound", panel->getSoundButton(), "scene_pause / Sound OFF button"},
        {"music", panel->getMusicButton(), "scene_pause / Music OFF button"},
    };
    for (const auto& b : buttons) {
        expectDrawnInside(b.node, b.what);
    }
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.what);
        ASSERT_NE(b.node, nullptr);
        audio_.clear();
        clicks_.clear();
        tapNode(b.node);
        ASSERT_FALSE(audio_.empty()) << "no click sound";
        // Only the first call is compared: the sound and music switches add a call of their own
        // after the click.
        EXPECT_EQ(audio_.front(), "effect 8");
        EXPECT_EQ(clicks_, Calls{b.event});
        // Lets work put off to the next frame finish before the next button is tapped.
        frame();
    }
}

// The toolkit's buttons keep their title in a container of their own, out of the engine
// button's reach: a caption left there is drawn on the button's lower-left corner.
TEST_P(PauseLayerScreenTest, CaptionsDrawOnTheirButtons) {
    useInstantApp(false);
    PauseLayer* panel = runScene();
    ASSERT_NE(panel, nullptr);
    // Only these two carry a caption; the switches are images.
    for (engine::ui::Button* captioned : {playButton(panel), panel->getBackMenuButton()}) {
        ASSERT_NE(captioned, nullptr);
        ASSERT_NE(captioned->getTitleRenderer(), nullptr);
        SCOPED_TRACE(captioned->getTitleText());
        const engine::Rect button = worldRect(captioned);
        const engine::Rect ink = inkBox(captioned->getTitleRenderer());
        // An empty ink box could lie within the button and pass the test below, so it is ruled out
        // first.
        ASSERT_GT(ink.size.width, 0.f) << "the caption draws nothing";
        constexpr float kSlack = 1.f;  // a pixel of rounding at the largest scale
        // With the slack, a button from x 100 to 160 accepts ink from 99 to 161.
        EXPECT_TRUE(ink.getMinX() >= button.getMinX() - kSlack && ink.getMaxX() <= button.getMaxX() + kSlack &&
                    ink.getMinY() >= button.getMinY() - kSlack && ink.getMaxY() <= button.getMaxY() + kSlack)
            << "ink " << ink.getMinX() << "," << ink.getMinY() << " " << ink.size.width << " x " << ink.size.height
            << " off its button " << button.getMinX() << "," << button.getMinY() << " " << button.size.width << " x "
            << button.size.height;
    }
}

// The edition is set before the scene is made. Then 45 frames give 0.75 s, just past the delay,
// and the button is checked and tapped like the others.
TEST_P(PauseLayerScreenTest, TheInstantAppsDownloadButtonShowsAfterTheDelayAndAnswersAFinger) {
    useInstantApp(true);
    PauseLayer* panel = runScene();
    ASSERT_NE(panel, nullptr);
    frames(45);  // past 0.7 s at 60 frames a second
    drawFrame();
    engine::ui::Button* download = panel->getDownloadButton();
    ASSERT_NE(download, nullptr);
    ASSERT_TRUE(download->isVisible());
    expectDrawnInside(download, "download");

    audio_.clear();
    const std::size_t before = installRequests().size();
    tapNode(download);
    // The request is not sent within the tap but on a later frame, so the count is read after two.
    frames(2);
    EXPECT_EQ(audio_, Calls{"effect 8"});
    EXPECT_EQ(installRequests().size(), before + 1);
}

// Runs each TEST_P once per size. The generated names may hold only letters, digits and
// underscores, and the lambda puts an f before the size, as in f480x320.
INSTANTIATE_TEST_SUITE_P(Frames, PauseLayerScreenTest,
                         ::testing::Values(FrameCase{"480x320", 480.f, 320.f}, FrameCase{"320x240", 320.f, 240.f},
                                           FrameCase{"2400x1080", 2400.f, 1080.f}),
                         [](const ::testing::TestParamInfo<FrameCase>& frame) { return std::string("f") + frame.param.name; });

}  // namespace
}  // namespace fortara_test
