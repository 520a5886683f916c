// The button with fingers through the view: holdable, plain (rate-limited) and toggleable
// presses, a second finger on a held button, and a button without a touch circle.
#include <gtest/gtest.h>

#include "fixtures/controls/ControlsFixture.h"
#include "sprites/softjoystick/SneakyButton.h"

namespace fortara_test {
namespace {

using engine::Vec2;
using softjoystick::SneakyButton;

const Vec2 kCentre(400.f, 60.f);
// The radius the fire button's 55-point picture gives it.
constexpr float kRadius = 41.25f;

class SneakyButtonTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        button_ = onStage(SneakyButton::createWithRect(engine::Rect(0.f, 0.f, 55.f, 55.f)));
        button_->setPosition(kCentre);
    }
    void pressAt(const Vec2& local, int finger = 1) { press(kCentre + local, finger); }
    void dragTo(const Vec2& local) { drag(kCentre + local); }
    void liftAt(const Vec2& local, int finger = 1) { lift(kCentre + local, finger); }
    void expectState(bool active, bool value) const {
        EXPECT_EQ(button_->getIsActive(), active);
        EXPECT_EQ(button_->getValue(), value);
    }

    SneakyButton* button_ = nullptr;
};

TEST_F(SneakyButtonTest, TakesNoTouchBeforeItHasARadius) {
    EXPECT_FLOAT_EQ(button_->getRadius(), 1280.f);
    pressAt({0, 0});
    EXPECT_EQ(unclaimed_.size(), 1u);
    expectState(false, false);
}

TEST_F(SneakyButtonTest, AHoldableButtonIsActiveFromThePressUntilTheFingerLiftsOrLeavesTheCircle) {
    button_->setRadius(kRadius);
    button_->setIsHoldable(true);

    pressAt({10, 10});
    expectState(true, true);
    dragTo({50, 0});  // outside the square: nothing changes
    expectState(true, true);
    dragTo({30, 0});
    frames(3);
    expectState(true, true);
    liftAt({30, 0});
    expectState(false, false);

    pressAt({0, -20});
    dragTo({35, 35});  // in the square, off the circle (2450 > 1701.6)
    expectState(false, false);
    dragTo({0, 0});  // coming back does not press again
    expectState(false, false);
    liftAt({0, 0});
    EXPECT_TRUE(unclaimed_.empty());
}

TEST_F(SneakyButtonTest, APlainPressKeepsItsValueForTheRateLimitOnly) {
    button_->setRadius(kRadius);
    EXPECT_FLOAT_EQ(button_->getRateLimit(), 1.f / 120.f);

    pressAt({0, 0});
    liftAt({0, 0});
    expectState(true, true);  // the lift leaves it to the limiter
    frames(1, 0.005f);
    expectState(true, true);
    frames(1, 0.005f);  // 1/120 s has passed
    expectState(false, false);
    frames(2);
    expectState(false, false);

    pressAt({0, 0});  // and it presses again afterwards
    expectState(true, true);
    liftAt({0, 0});
    frames(1);
    expectState(false, false);
}

TEST_F(SneakyButtonTest, EachPressOfAToggleableButtonFlipsItsValue) {
    button_->setRadius(kRadius);
    button_->setIsToggleable(true);
    const struct { bool active, value; } afterPress[] = {{true, true}, {true, false}, {true, true}};
    for (const auto& expected : afterPress) {
        pressAt({5, 5});
        expectState(expected.active, expected.value);
        liftAt({5, 5});
        expectState(false, expected.value);
        frames(1);
        expectState(false, expected.value);
    }
}

TEST_F(SneakyButtonTest, ASecondFingerOnAHeldButtonIsNotClaimed) {
    button_->setRadius(kRadius);
    button_->setIsHoldable(true);
    pressAt({0, 0}, 1);
    pressAt({5, 5}, 2);
    ASSERT_EQ(unclaimed_.size(), 1u);
    EXPECT_EQ(unclaimed_[0], kCentre + Vec2(5, 5));
    liftAt({5, 5}, 2);  // that finger's lift is not the button's
    expectState(true, true);
    liftAt({0, 0}, 1);
    expectState(false, false);
}

}  // namespace
}  // namespace fortara_test
