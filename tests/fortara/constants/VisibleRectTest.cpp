/*
 * Checks the visible rectangle and its named points against the view currently set on the
 * director. Each test sets its own view, or none, and then asks VisibleRect, which must answer
 * from that view and not from an earlier one.
 */
#include <gtest/gtest.h>

#include "constants/VisibleRect.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"

namespace {

// Puts a surface-less view of the given frame on the director, and takes it off again.
class VisibleRectTest : public ::testing::Test {
protected:
    // The director outlives the test, so the view is taken off before the pool is cleared. The
    // next test then starts without it.
    void TearDown() override {
        engine::Director::getInstance()->setOpenGLView(nullptr);
        engine::AutoreleasePool::current().clear();
    }

    static void useView(float frameWidth, float frameHeight, engine::ResolutionPolicy policy) {
        engine::GLView* view =
            engine::GLView::createWithFrameSize("test", engine::Size(frameWidth, frameHeight));
        // The design size stays 480 x 320, so frame and policy alone decide what is visible. For
        // 960 x 480 without borders the scale is the larger of 2 and 1.5: 480 / 2 = 240 units of
        // height remain, starting at (320 - 240) / 2 = 40.
        view->setDesignResolutionSize(480.0f, 320.0f, policy);
        engine::Director::getInstance()->setOpenGLView(view);
    }
};

TEST_F(VisibleRectTest, EmptyWithoutAView) {
    engine::Director::getInstance()->setOpenGLView(nullptr);
    EXPECT_EQ(VisibleRect::getVisibleRect(), engine::Rect(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(VisibleRect::center(), engine::Vec2(0.0f, 0.0f));
}

TEST_F(VisibleRectTest, EdgesAndCornersOfACroppedView) {
    // A wide frame under the no-border policy crops the design height: 480 x 240 visible from y = 40.
    useView(960.0f, 480.0f, engine::ResolutionPolicy::NO_BORDER);
    ASSERT_EQ(VisibleRect::getVisibleRect(), engine::Rect(0.0f, 40.0f, 480.0f, 240.0f));

    struct Case {
        const char* name;
        engine::Vec2 (*point)();
        engine::Vec2 expected;
    };
    const Case cases[] = {
        {"left", &VisibleRect::left, {0.0f, 160.0f}},
        {"right", &VisibleRect::right, {480.0f, 160.0f}},
        {"top", &VisibleRect::top, {240.0f, 280.0f}},
        {"bottom", &VisibleRect::bottom, {240.0f, 40.0f}},
        {"center", &VisibleRect::center, {240.0f, 160.0f}},
        {"leftTop", &VisibleRect::leftTop, {0.0f, 280.0f}},
        {"rightTop", &VisibleRect::rightTop, {480.0f, 280.0f}},
        {"leftBottom", &VisibleRect::leftBottom, {0.0f, 40.0f}},
        {"rightBottom", &VisibleRect::rightBottom, {480.0f, 40.0f}},
    };
    for (const Case& c : cases) {
        const engine::Vec2 point = c.point();
        EXPECT_EQ(point, c.expected) << c.name << " is (" << point.x << ", " << point.y << ")";
    }
}

// The first frame matches the design size, so its top is 320. After the second it is 40 + 240 =
// 280, and a remembered rectangle would fail.
TEST_F(VisibleRectTest, FollowsAChangeOfView) {
    useView(480.0f, 320.0f, engine::ResolutionPolicy::FIXED_HEIGHT);
    EXPECT_EQ(VisibleRect::rightTop(), engine::Vec2(480.0f, 320.0f));

    useView(960.0f, 480.0f, engine::ResolutionPolicy::NO_BORDER);
    EXPECT_EQ(VisibleRect::rightTop(), engine::Vec2(480.0f, 280.0f));
}

}  // namespace
