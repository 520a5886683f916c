// The stick with fingers through the view: which touches it claims, velocity and degrees as the
// finger moves, the D-pad's snapping and dead zone, release with and without auto-centre, and a
// stick without a circle.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "fixtures/controls/ControlsFixture.h"
#include "sprites/softjoystick/SneakyJoystick.h"
#include "sprites/softjoystick/SneakyJoystickSkinnedBase.h"

namespace fortara_test {
namespace {

using engine::Vec2;
using softjoystick::SneakyJoystick;

// Where the stick's centre sits in the window.
const Vec2 kCentre(240.f, 160.f);
// For points and velocities; degrees, which run up to 360, get a wider 1e-3.
constexpr float kTolerance = 1e-4f;

// Puts a bare stick, with no skin, in the scene. Its radius then comes from the rect alone, 128 /
// 2 = 64, and the positions and velocities expected of it rest on that number. The helpers add
// kCentre, since the view's fingers work in window points.
class SneakyJoystickTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        stick_ = onStage(SneakyJoystick::createWithRect(engine::Rect(0.f, 0.f, 128.f, 128.f)));
        stick_->setPosition(kCentre);
    }
    // Fingers relative to the stick's centre.
    void pressAt(const Vec2& local) { press(kCentre + local); }
    void dragTo(const Vec2& local) { drag(kCentre + local); }
    void liftAt(const Vec2& local) { lift(kCentre + local); }

    SneakyJoystick* stick_ = nullptr;
};

TEST_F(SneakyJoystickTest, ClaimsTouchesInsideItsCircleAndFollowsTheFingerClampedToTheRim) {
    struct Case {
        const char* name;
        Vec2 down;
        // Empty when the finger lifts without moving.
        std::optional<Vec2> moved;
        bool claimed;
        Vec2 position;
        // The position divided by the radius: (30, 40) / 64 = (0.46875, 0.625). Clamping holds its
        // length to 1, so a finger at (128, 0) ends at (64, 0) and gives (1, 0).
        Vec2 velocity;
        float degrees;
    };
    const Case cases[] = {
        {"in the square, outside the circle (4500 >= 4096)",
         {60, 30},
         std::nullopt,
         false,
         {0, 0},
         {0, 0},
         0.f},
        {"on the rim is outside", {64, 0}, std::nullopt, false, {0, 0}, {0, 0}, 0.f},
        {"inside", {30, 40}, std::nullopt, true, {30, 40}, {0.46875f, 0.625f}, 53.130102f},
        {"dragged out clamps to the rim", {30, 40}, Vec2(128, 0), true, {64, 0}, {1, 0}, 0.f},
        {"straight down is 270, not -90", {30, 40}, Vec2(0, -64), true, {0, -64}, {0, -1}, 270.f},
        {"an unclaimed finger does not steer", {60, 30}, Vec2(10, 0), false, {0, 0}, {0, 0}, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture gathers refused touches over the whole test, so those of the previous case
        // must go before this press.
        unclaimed_.clear();
        pressAt(c.down);
        if (c.moved) {
            dragTo(*c.moved);
        }
        EXPECT_EQ(unclaimed_.empty(), c.claimed);
        EXPECT_TRUE(stick_->getStickPosition().fuzzyEquals(c.position, kTolerance));
        EXPECT_TRUE(stick_->getVelocity().fuzzyEquals(c.velocity, kTolerance))
            << stick_->getVelocity().x << ", " << stick_->getVelocity().y;
        EXPECT_NEAR(stick_->getDegrees(), c.degrees, 1e-3f);
        // Lifting where the finger last was frees the stick for the next press, and auto-centre
        // puts it back to zero. The last case relies on that: it expects (0, 0) although the one
        // before it ended on the rim.
        liftAt(c.moved.value_or(c.down));
    }
}

TEST_F(SneakyJoystickTest, ADPadSnapsToItsDirectionsOnTheRimAndCentresInsideItsDeadZone) {
    stick_->setIsDPad(true);
    // Turning the D-pad on brings a dead zone of 10 points with it; the test does not set one
    // itself.
    EXPECT_TRUE(stick_->getHasDeadzone());
    EXPECT_FLOAT_EQ(stick_->getDeadRadius(), 10.f);
    const float rad350 = 350.f * 3.1415927f / 180.f;
    struct Case {
        const char* name;
        Vec2 down;
        Vec2 velocity;
        float degrees;
    };
    // A snapped direction gives full velocity however far out the finger is: 50 points from the
    // centre still yields (1, 0). The snapped angle is not folded back, so 350 degrees becomes 360
    // and not 0. (6, 7) falls in the dead zone because 36 + 49 = 85 is less than 10 * 10.
    const Case cases[] = {
        {"350 degrees snaps to 360", {50.f * std::cos(rad350), 50.f * std::sin(rad350)}, {1, 0}, 360.f},
        {"100 degrees snaps to up", {-5, 40}, {0, 1}, 90.f},
        {"within 10 points of the centre", {6, 7}, {0, 0}, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pressAt(c.down);
        EXPECT_TRUE(stick_->getVelocity().fuzzyEquals(c.velocity, kTolerance))
            << stick_->getVelocity().x << ", " << stick_->getVelocity().y;
        EXPECT_NEAR(stick_->getDegrees(), c.degrees, 1e-3f);
        liftAt(c.down);
    }
    // Turning the D-pad off leaves the dead zone.
    stick_->setIsDPad(false);
    EXPECT_TRUE(stick_->getHasDeadzone());
    EXPECT_FLOAT_EQ(stick_->getDeadRadius(), 10.f);
}

TEST_F(SneakyJoystickTest, ReleaseRecentresWithAutoCentreOrWithoutATouchAndOtherwiseKeepsTheReleasePoint) {
    pressAt({30, 40});
    liftAt({20, -10});
    EXPECT_EQ(stick_->getVelocity(), Vec2::ZERO) << "auto-centre: at once, before any frame";
    EXPECT_EQ(stick_->getStickPosition(), Vec2::ZERO);
    EXPECT_EQ(stick_->getDegrees(), 0.f);

    stick_->setAutoCenter(false);
    pressAt({30, 40});
    // The lift point itself counts, with no drag before it: (16, -32) / 64 = (0.25, -0.5).
    liftAt({16, -32});
    EXPECT_TRUE(stick_->getVelocity().fuzzyEquals({0.25f, -0.5f}, kTolerance));
    EXPECT_TRUE(stick_->getStickPosition().fuzzyEquals({16, -32}, kTolerance));

    // Auto-centre is still off here, so it is the null touch that causes the recentring.
    stick_->onTouchEnded(nullptr, nullptr);
    EXPECT_EQ(stick_->getVelocity(), Vec2::ZERO) << "a release without a touch recentres";
    EXPECT_EQ(stick_->getStickPosition(), Vec2::ZERO);
}

TEST_F(SneakyJoystickTest, AStickWhoseBackgroundHasNoWidthReportsNoDirection) {
    auto* skin = onStage(softjoystick::SneakyJoystickSkinnedBase::create());
    skin->setBackgroundSprite(engine::Sprite::create());  // a picture that did not load
    auto* stick = SneakyJoystick::createWithRect(engine::Rect(0.f, 0.f, 128.f, 128.f));
    // Joining the skin replaces the radius of 64 that the rect gave with one taken from the
    // background, which is 0.
    skin->setJoystick(stick);
    ASSERT_EQ(stick->getJoystickRadius(), 0.f);

    // The controls hand it moves of touches it did not claim.
    for (const Vec2 point : {Vec2(30, 40), Vec2(0, 0), Vec2(-5, 0)}) {
        // Dividing by this radius would be a division by zero, and by direction alone (-5, 0)
        // would lie at 180 degrees. Plain zeros are expected for both results instead.
        stick->updateVelocity(point);
        EXPECT_EQ(stick->getVelocity(), Vec2::ZERO);
        EXPECT_EQ(stick->getDegrees(), 0.f);
    }
}

// The halves tell this rule from its neighbours: rounding to even would give 2 for 2.5, and
// floor(x + 0.5) would give 0 for -0.5, where 3 and -1 are expected.
TEST(SoftjoystickRound, RoundsHalvesAwayFromZero) {
    const struct {
        float x, rounded;
    } cases[] = {
        {0.5f, 1.f},  {1.5f, 2.f},    {2.5f, 3.f}, {-0.5f, -1.f}, {-2.5f, -3.f},
        {0.49f, 0.f}, {-1.49f, -1.f}, {3.9f, 4.f}, {0.f, 0.f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(softjoystick::round(c.x), c.rounded) << c.x;
    }
}

}  // namespace
}  // namespace fortara_test
