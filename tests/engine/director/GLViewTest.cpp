// Design-resolution policies: what the game sees of the frame.
#include "engine/director/GLView.h"
#include "fixtures/engine/EngineFixture.h"

namespace engine::testing {
namespace {

// Checks how a view fits a design space of 480 x 320 points into a frame of pixels. One test runs
// a table of frame sizes and policies through a new view each and compares visible size, origin
// and scale; the other converts single points, before and after the frame changes size. Both work
// without the engine fixture and so clear the autorelease pool themselves.
TEST(GLViewTest, DesignResolutionPolicies) {
    struct Case {
        const char* name;
        Size frame;
        ResolutionPolicy policy;
        Size visibleSize;
        Vec2 visibleOrigin;
        float scaleX, scaleY;
    };
    // The game's design size is 480 x 320.
    const Case cases[] = {
        {"exact fit 960x640", {960, 640}, ResolutionPolicy::EXACT_FIT, {480, 320}, {0, 0}, 2, 2},
        {"exact fit 1280x720", {1280, 720}, ResolutionPolicy::EXACT_FIT, {480, 320}, {0, 0}, 2.6666667f, 2.25f},
        {"show all 1280x720", {1280, 720}, ResolutionPolicy::SHOW_ALL, {480, 320}, {0, 0}, 2.25f, 2.25f},
        {"no border 1280x720", {1280, 720}, ResolutionPolicy::NO_BORDER, {480, 270}, {0, 25},
         2.6666667f, 2.6666667f},
        {"fixed height 1280x720", {1280, 720}, ResolutionPolicy::FIXED_HEIGHT, {569, 320}, {0, 0}, 2.25f, 2.25f},
        {"fixed height 2048x1536", {2048, 1536}, ResolutionPolicy::FIXED_HEIGHT, {427, 320}, {0, 0}, 4.8f, 4.8f},
        {"fixed height 320x240", {320, 240}, ResolutionPolicy::FIXED_HEIGHT, {427, 320}, {0, 0}, 0.75f, 0.75f},
        {"fixed width 1280x720", {1280, 720}, ResolutionPolicy::FIXED_WIDTH, {480, 270}, {0, 0}, 2.6666667f,
         2.6666667f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<GLView> view = GLView::createWithFrameSize("test", c.frame);
        view->setDesignResolutionSize(480, 320, c.policy);
        // For no border at 1280x720 the larger of 1280/480 = 2.667 and 720/320 = 2.25 is the
        // scale; 720/2.667 leaves 270 points of height, and the cut 50 are split, hence y 25.
        // Fixed height gives 1280/2.25 = 568.9, expected as a whole 569.
        EXPECT_NEAR(view->getVisibleSize().width, c.visibleSize.width, 1e-3f);
        EXPECT_NEAR(view->getVisibleSize().height, c.visibleSize.height, 1e-3f);
        EXPECT_NEAR(view->getVisibleOrigin().x, c.visibleOrigin.x, 1e-3f);
        EXPECT_NEAR(view->getVisibleOrigin().y, c.visibleOrigin.y, 1e-3f);
        EXPECT_NEAR(view->getScaleX(), c.scaleX, 1e-4f);
        EXPECT_NEAR(view->getScaleY(), c.scaleY, 1e-4f);
    }
    AutoreleasePool::current().clear();
}

TEST(GLViewTest, FramePixelsMapToDesignPointsYUp) {
    RefPtr<GLView> view = GLView::createWithFrameSize("test", Size(960, 640));
    view->setDesignResolutionSize(480, 320, ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(view->frameToDesign(Vec2(0, 640)), Vec2(0, 0));
    EXPECT_EQ(view->frameToDesign(Vec2(960, 0)), Vec2(480, 320));
    // Letterboxed: a 1280x640 frame shows the 960-pixel-wide view in its middle.
    view->setFrameSize(1280, 640);
    // The scale stays 640/320 = 2, so the view is 960 pixels wide and leaves (1280 - 960) / 2 =
    // 160 on either side.
    EXPECT_EQ(view->frameToDesign(Vec2(160, 640)), Vec2(0, 0));
    AutoreleasePool::current().clear();
}

}  // namespace
}  // namespace engine::testing
