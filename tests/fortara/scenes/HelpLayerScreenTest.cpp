// The help screen drawn headless at phone frame sizes once its gate has opened: each tab picked
// by a finger through the view shows its content inside the panel and on screen, a drag
// scrolls it, and back leaves. FORTARA_SCREENSHOT_DIR keeps a picture of each tab.
#include "engine/scene/Scale9Sprite.h"
#include "fortara/scenes/HelpFixture.h"

namespace fortara_test {
namespace {

using fortara::HelpLayer;

// Opens the help screen at several frame sizes, touches it as a finger would and judges the result
// by the pixels drawn. The frame size is the test parameter, handed to the fixture through
// frameSize(). The gate and the slide have to finish before anything is measured or tapped, and a
// frame is drawn after a tab pick before its content is examined. Node boxes serve both for the
// placement checks and for choosing the pixels to look at.
class HelpDrawnTest : public HelpTest, public ::testing::WithParamInterface<engine::Size> {
protected:
    engine::Size frameSize() const override { return GetParam(); }

    std::string sizeName() const {
        return std::to_string(static_cast<int>(GetParam().width)) + "x" +
               std::to_string(static_cast<int>(GetParam().height));
    }
    // The ASSERT lines leave this helper alone, so the calling test carries on after a failure
    // here. It does not call drawFrame() itself; callers see to that.
    void expectShown(engine::Node* node, const std::string& what) {
        ASSERT_NE(node, nullptr) << what;
        const engine::Rect box = worldRect(node);
        EXPECT_TRUE(insideVisibleArea(box)) << what << " off screen";
        const auto pixels = pixelsUnder(box);
        ASSERT_FALSE(pixels.empty()) << what;
        EXPECT_FALSE(allOneColour(pixels)) << what << " is blank";
    }
    // Allows half a point of rounding on all four sides: against an outer left edge of 10, an
    // inner edge of 9.6 passes and 9.4 fails.
    static bool inside(const engine::Rect& inner, const engine::Rect& outer) {
        constexpr float kSlack = 0.5f;
        return inner.getMinX() >= outer.getMinX() - kSlack && inner.getMaxX() <= outer.getMaxX() + kSlack &&
               inner.getMinY() >= outer.getMinY() - kSlack && inner.getMaxY() <= outer.getMaxY() + kSlack;
    }
    // A finger pressed at the view's centre and moved up by `dy` design points, then lifted.
    void dragUp(engine::Node* node, float dy) {
        const engine::Rect box = worldRect(node);
        // Starts half the distance below the middle so that the stroke is centred on the node: for
        // 60 points it runs from 30 below to 30 above.
        const engine::Vec2 from{box.getMidX(), box.getMidY() - dy * 0.5f};
        view_->handleTouchBegan(1, toFramePixel(from));
        // Eight equal moves with a frame after each, 7.5 points apiece for a stroke of 60, so the
        // view sees a gradual drag and not one jump.
        for (int step = 1; step <= 8; ++step) {
            view_->handleTouchMoved(1, toFramePixel(from + engine::Vec2(0.f, dy * static_cast<float>(step) / 8.f)));
            frames(1);
        }
        view_->handleTouchEnded(1, toFramePixel(from + engine::Vec2(0.f, dy)));
        frames(1);
    }
};

TEST_P(HelpDrawnTest, EveryTabShowsItsContentInsideThePanelScrollsAndBackLeaves) {
    engine::RefPtr<HelpLayer> help(pushHelp());
    ASSERT_NE(help.get(), nullptr);
    // Waits out the gate and then the slide, with 0.2 seconds to spare, so the parts are at rest.
    run(kOpenSeconds + kSlideSeconds + 0.2f);
    drawFrame();
    expectShown(help->getBackground(), "the panel");
    const char* names[] = {"enemies", "bosses", "bonuses", "environment"};
    for (std::size_t t = 0; t < 4; ++t) {
        SCOPED_TRACE(names[t]);
        fortara::MultilingualButton* button = help->getTabButton(kTabs[t]);
        expectShown(button, "the tab button");
        tapNode(button);
        frames(2);
        engine::ui::ScrollView* view = scrollOf(help.get());
        ASSERT_NE(view, nullptr) << "the tap picked the tab";
        drawFrame();
        saveShot(std::string("help-") + names[t] + "-" + sizeName());
        EXPECT_TRUE(inside(worldRect(view), worldRect(help->getBackground()))) << "the scroll view inside the panel";
        expectShown(view, "the tab's content");

        const float before = view->getInnerContainerPosition().y;
        dragUp(view, 60.f);
        // The container's y rises as the content moves up. The 60-point stroke has to yield more
        // than 10, which leaves room for the part of the drag that does not scroll.
        EXPECT_GT(view->getInnerContainerPosition().y, before + 10.f) << "a drag scrolls the content";
    }
    // The back button is recognised by elimination, as the first button under the screen that is
    // none of the four tab buttons.
    const auto back = buttonsUnder(help.get());
    auto found = std::find_if(back.begin(), back.end(), [&](engine::ui::Button* b) {
        for (Tab tab : kTabs) {
            if (b == help->getTabButton(tab)) {
                return false;
            }
        }
        return true;
    });
    ASSERT_NE(found, back.end());
    drawFrame();
    expectShown(*found, "back");
    tapNode(*found);
    // Leaving runs the entry backwards, the slide first and then the gate, before the base scene
    // returns.
    run(kSlideSeconds + kOpenSeconds + 0.2f);
    EXPECT_EQ(director_->getRunningScene(), base_.get());
}

// Three shapes, 3:2, 4:3 and a wide 20:9, so the layout is tried both narrower and wider than the
// first.
INSTANTIATE_TEST_SUITE_P(FrameSizes, HelpDrawnTest,
                         ::testing::Values(engine::Size(480.f, 320.f), engine::Size(320.f, 240.f),
                                           engine::Size(2400.f, 1080.f)));

}  // namespace
}  // namespace fortara_test
