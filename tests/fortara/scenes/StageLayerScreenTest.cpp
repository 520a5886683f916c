// The developer stage picker drawn headless at phone frame sizes: the title, the preview, the
// paging items, back and the thumbnails on screen and drawn, a finger on each paging item turning
// the stage, and back replacing the picker with the menu. FORTARA_SCREENSHOT_DIR keeps a picture.
#include <algorithm>
#include <vector>

#include "engine/scene/Menu.h"
#include "engine/ui/PageView.h"
#include "fortara/scenes/StageFixture.h"
#include "scenes/MenuLayer.h"
#include "sprites/PanelFitter.h"

namespace fortara_test {
namespace {

using fortara::StageLayer;

// Runs the picker once per frame size in the suite at the end. The fixture base opens the window
// at the size from frameSize, openPicker puts the picker on screen, drawFrame renders it, and
// expectShown judges the pixels under each node. A failure in one size leaves the other sizes to
// run on their own.
class StageDrawnTest : public StageTest, public ::testing::WithParamInterface<engine::Size> {
protected:
    engine::Size frameSize() const override { return GetParam(); }

    // The casts drop the decimals that to_string gives a float, so 480 by 320 reads "480x320" in
    // the picture's name. That name also keeps the sizes from writing over one another's pictures.
    std::string sizeName() const {
        return std::to_string(static_cast<int>(GetParam().width)) + "x" +
               std::to_string(static_cast<int>(GetParam().height));
    }
    // A failed ASSERT returns from this helper only, not from the test that called it. The null
    // check has to come before worldRect, and the empty check before the colour test, which needs
    // pixels to compare.
    void expectShown(engine::Node* node, const std::string& what) {
        ASSERT_NE(node, nullptr) << what;
        const engine::Rect box = worldRect(node);
        EXPECT_TRUE(insideVisibleArea(box)) << what << " off screen";
        const auto pixels = pixelsUnder(box);
        ASSERT_FALSE(pixels.empty()) << what;
        EXPECT_FALSE(allOneColour(pixels)) << what << " is blank";
    }
    // The menu items of the layout's paging menu, by selector name.
    static engine::MenuItem* pagingItem(StageLayer* picker, const std::string& name) {
        // Only direct children of the picker are searched, and the menu from getMenuStage is left
        // out. A name that is missing, or belongs to a node that is no menu item, gives null,
        // which expectShown reports under the item's name.
        for (engine::Node* child : picker->getChildren()) {
            if (dynamic_cast<engine::Menu*>(child) && child != picker->getMenuStage()) {
                if (auto* item = dynamic_cast<engine::MenuItem*>(child->getChildByName(name))) {
                    return item;
                }
            }
        }
        return nullptr;
    }
};

TEST_P(StageDrawnTest, ThePickerShowsItsPartsAndAnswersEveryItem) {
    // Stage 20 leaves room on both sides, so none of the four paging items tapped below reaches a
    // wrap.
    StageLayer* picker = openPicker(20);
    ASSERT_NE(picker, nullptr);
    drawFrame();
    saveShot("stage-picker-" + sizeName());
    expectShown(picker->getTitleItem(), "the title");
    expectShown(picker->getLevelNode(), "the preview");
    engine::ui::PageView* pages = picker->getPageView();
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->getPageCount(), 10u);
    // The thumbnails whose centre the page view shows, cut at its edges (on narrow windows the
    // outer columns lie past them).
    const engine::Rect view = worldRect(pages);
    // Counted so that the loop cannot pass by skipping every thumbnail.
    std::size_t shownCount = 0;
    for (engine::Node* thumbnail : pages->getItem(0)->getChildren()) {
        const engine::Rect box = worldRect(thumbnail);
        if (!view.containsPoint({box.getMidX(), box.getMidY()})) {
            continue;
        }
        ++shownCount;
        // Only the part inside the page view is tested, since a thumbnail may stick out at the
        // side. With a view starting at x 100, a box from 90 to 130 is checked from 100 to 130.
        // The width stays positive because the box's centre lies within the view.
        const float left = std::max(box.getMinX(), view.getMinX());
        const float right = std::min(box.getMaxX(), view.getMaxX());
        const engine::Rect shown(left, box.getMinY(), right - left, box.size.height);
        EXPECT_TRUE(insideVisibleArea(shown)) << "a thumbnail off screen";
        EXPECT_FALSE(allOneColour(pixelsUnder(shown))) << "a blank thumbnail";
    }
    EXPECT_GE(shownCount, 6u) << "at least two columns of the first page";
    struct Case {
        const char* item;
        int stage;
    };
    // The cases build on each other, each starting from the stage the one before left: 20 to 21,
    // back to 20, on to 30 and back to 20. Reordering them changes the expected stages.
    for (const Case& c : {Case{"onNextStageClicked", 21}, Case{"onBackStageClicked", 20},
                          Case{"onNextStage10Clicked", 30}, Case{"onBackStage10Clicked", 20}}) {
        SCOPED_TRACE(c.item);
        engine::MenuItem* item = pagingItem(picker, c.item);
        // Drawn again in each round, because the tap before it turned the stage and the pixels
        // should show the present one.
        drawFrame();
        expectShown(item, c.item);
        tapNode(item);
        frames(1);
        EXPECT_EQ(picker->getStage(), c.stage);
    }
    // The back button is found by elimination: it is the one button directly under the picker that
    // is not the try button. Another button added to the layout makes the count below fail.
    std::vector<engine::ui::Button*> buttons;
    for (engine::Node* child : picker->getChildren()) {
        if (auto* button = dynamic_cast<engine::ui::Button*>(child); button && button != picker->getTryButton()) {
            buttons.push_back(button);
        }
    }
    ASSERT_EQ(buttons.size(), 1u);
    drawFrame();
    expectShown(buttons.front(), "back");
    tapNode(buttons.front());
    // The extra 0.2 s carries the clock past the end of the transition, so that the running scene
    // is the menu's own.
    run(kTransitionSeconds + 0.2f);
    engine::Scene* running = director_->getRunningScene();
    ASSERT_NE(running, nullptr);
    EXPECT_NE(dynamic_cast<fortara::MenuLayer*>(running->getChildByTag(fortara::MenuLayer::kRootTag)), nullptr);
}

// Every thumbnail of a page, with all it draws, lies inside the page view and the frame, and
// none lies over another.
TEST_P(StageDrawnTest, EveryThumbnailOfAPageFitsThePageViewWithoutOverlapping) {
    StageLayer* picker = openPicker(20);
    ASSERT_NE(picker, nullptr);
    engine::ui::PageView* pages = picker->getPageView();
    ASSERT_NE(pages, nullptr);
    const engine::Rect view = worldRect(pages);
    engine::Node* scene = director_->getRunningScene();
    std::vector<engine::Rect> boxes;
    for (engine::Node* thumbnail : pages->getItem(0)->getChildren()) {
        const engine::Rect box = fortara::PanelFitter::boxIn(thumbnail, scene);
        SCOPED_TRACE(testing::Message() << box.origin.x << ", " << box.origin.y << " " << box.size.width << " x "
                                        << box.size.height);
        EXPECT_TRUE(insideVisibleArea(box));
        // Half a point of slack at either side absorbs rounding in the transforms.
        EXPECT_GE(box.getMinX(), view.getMinX() - 0.5f);
        EXPECT_LE(box.getMaxX(), view.getMaxX() + 0.5f);
        // Each box is compared with those stored before it, so every pair is tested once and no
        // box meets itself.
        for (const engine::Rect& other : boxes) {
            // Two boxes overlap only if they share more than half a point on both axes. Boxes
            // spanning 0 to 50 and 49.7 to 100 count as touching, since 49.7 is not below 49.5.
            const bool overlaps = box.getMinX() < other.getMaxX() - 0.5f && other.getMinX() < box.getMaxX() - 0.5f &&
                                  box.getMinY() < other.getMaxY() - 0.5f && other.getMinY() < box.getMaxY() - 0.5f;
            EXPECT_FALSE(overlaps) << "over the one at " << other.origin.x << ", " << other.origin.y;
        }
        boxes.push_back(box);
    }
    // The full count also keeps an empty page from passing the loop unchecked.
    EXPECT_EQ(boxes.size(), 15u);
}

// The sizes run from 4:3 through 3:2 and 16:9 to 20:9, with 4:3 both small and large. Each adds
// one run of both tests above.
INSTANTIATE_TEST_SUITE_P(FrameSizes, StageDrawnTest,
                         ::testing::Values(engine::Size(480.f, 320.f), engine::Size(320.f, 240.f),
                                           engine::Size(1024.f, 768.f), engine::Size(1280.f, 720.f),
                                           engine::Size(2400.f, 1080.f)));

}  // namespace
}  // namespace fortara_test
