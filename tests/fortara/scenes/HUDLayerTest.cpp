// The on-screen controls with fingers through the view, laid out in a visible area whose origin
// is not the window's: the pictures and places by the saved controller, the floating joystick,
// the lower-left corner the controls steer from, and letting go when the battle pauses.
#include <gtest/gtest.h>

#include <string>

#include "constants/Controller.h"
#include "fixtures/controls/ControlsFixture.h"
#include "scenes/HUDLayer.h"
#include "sprites/input/InputHandler.h"

namespace fortara_test {
namespace {

using engine::Vec2;
using fortara::Controller;
using fortara::HUDLayer;

// Drives the on-screen controls through real touches and checks where the pad sits, what velocity
// it reports and which commands come out. A test saves a controller, puts a fresh layer on stage,
// then presses, drags, lifts or cancels, and reads the result back from the skins, the joystick,
// the fire button or an input handler. The visible area is shifted up by 20 points, so a place
// measured from the wrong corner shows up as a 20-point error in y. The controller has to be saved
// before the layer is created.
class HUDLayerTest : public ControlsTest {
protected:
    // The base set-up runs first because the design size is changed on the director's view. The
    // width needs scale 1 and the height 320/360, and NO_BORDER takes the larger, so 40 of the 360
    // rows are cropped, 20 at each end.
    void SetUp() override {
        ControlsTest::SetUp();
        // A 480 x 360 design cropped to the 480 x 320 frame: the visible area starts at (0, 20).
        director_->getOpenGLView()->setDesignResolutionSize(480, 360, engine::ResolutionPolicy::NO_BORDER);
        ASSERT_EQ(director_->getVisibleOrigin(), origin_);
    }
    // Saves the controller before creating the layer, as the pictures are expected to match the
    // setting in force at creation.
    HUDLayer* hud(Controller controller) {
        useController(controller);
        return onStage(HUDLayer::create());
    }
    static const Vec2& padAt(const HUDLayer& hud) { return hud.getJoystickSkin()->getPosition(); }

    const Vec2 origin_{0.f, 20.f};
};

TEST_F(HUDLayerTest, ThePicturesFollowTheSavedController) {
    // The third case builds its controller from a raw number and expects the d-pad set, so the
    // joystick pictures need an exact match.
    const struct {
        Controller controller;
        const char* set;
    } cases[] = {{Controller::Joystick, "joystick"}, {Controller::DPad, "dpad"}, {Controller(2), "dpad"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        HUDLayer* controls = hud(c.controller);
        const auto* skin = controls->getJoystickSkin();
        const std::string set = c.set;
        EXPECT_TRUE(shows(skin->getBackgroundSprite(), set + "-bg.png"));
        EXPECT_TRUE(shows(skin->getThumbSprite(), set + "-circle.png"));
        EXPECT_TRUE(shows(skin->getDirUpSprite(), set + "-up-hl.png"));
        EXPECT_TRUE(shows(skin->getDirDownSprite(), set + "-down-hl.png"));
        EXPECT_TRUE(shows(skin->getDirLeftSprite(), set + "-left-hl.png"));
        EXPECT_TRUE(shows(skin->getDirRightSprite(), set + "-right-hl.png"));
        const auto* fire = controls->getButtonSkin();
        EXPECT_TRUE(shows(fire->getDefaultSprite(), "action1Up.png"));
        EXPECT_TRUE(shows(fire->getActivatedSprite(), "action1Down.png"));
        EXPECT_TRUE(shows(fire->getPressSprite(), "action1Down.png"));

        // From the origin (0, 20) this is (74, 89), the same for both controllers until a touch
        // moves the floating one.
        EXPECT_EQ(padAt(*controls), origin_ + Vec2(74, 69));
        // Measured from the lower-right corner of the visible area, which gives (412.5, 57.5).
        EXPECT_EQ(fire->getPosition(), Vec2(480.f - 67.5f, 20.f + 37.5f));
        EXPECT_FLOAT_EQ(controls->getJoystick()->getJoystickRadius(), 64.f);
        EXPECT_FALSE(controls->getJoystick()->getIsDPad());
        EXPECT_TRUE(controls->getButtonFire()->getIsHoldable());
        EXPECT_FLOAT_EQ(controls->getButtonFire()->getRadius(), 41.25f);
        // Takes the layer off before the next case so that one set of controls is on stage at a
        // time.
        controls->removeFromParent();
    }
}

TEST_F(HUDLayerTest, TheFloatingJoystickJumpsUnderTheThumbAndRestsElsewhereAfterwards) {
    HUDLayer* controls = hud(Controller::Joystick);
    press({150, 120});
    EXPECT_EQ(padAt(*controls), Vec2(150, 120));
    drag({180, 160});
    // The pad's centre is now the press point, so the finger is (30, 40) away, and dividing by the
    // radius of 64 gives (0.46875, 0.625).
    EXPECT_TRUE(controls->getJoystick()->getVelocity().fuzzyEquals({0.46875f, 0.625f}, 1e-5f));
    lift({180, 160});
    // The place after a lift, (64, 84), differs from the starting place, (74, 89).
    EXPECT_EQ(padAt(*controls), origin_ + Vec2(64, 64)) << "not back at (74, 69) from the visible origin";
    EXPECT_EQ(controls->getJoystick()->getVelocity(), Vec2::ZERO);
}

TEST_F(HUDLayerTest, TheDPadStaysAndSteersByTheFingerRelativeToItsCentre) {
    HUDLayer* controls = hud(Controller::DPad);
    const Vec2 centre = origin_ + Vec2(74, 69);
    // This is (96, 61) from the centre, well beyond the radius of 64, yet inside the corner that
    // accepts touches, so the touch is held without steering yet.
    press({170, 150});  // in the corner, off the pad
    EXPECT_EQ(padAt(*controls), centre);
    EXPECT_EQ(controls->getJoystick()->getVelocity(), Vec2::ZERO);
    // The same finger now comes onto the pad. Its offset is taken from the fixed centre and not
    // from where it went down: (-30, 40) / 64 gives (-0.46875, 0.625).
    drag(centre + Vec2(-30, 40));
    EXPECT_TRUE(controls->getJoystick()->getVelocity().fuzzyEquals({-0.46875f, 0.625f}, 1e-5f));
    lift(centre + Vec2(-30, 40));
    EXPECT_EQ(padAt(*controls), centre);
    EXPECT_EQ(controls->getJoystick()->getVelocity(), Vec2::ZERO);
}

TEST_F(HUDLayerTest, OnlyTouchesStartingInTheLowerLeftCornerSteer) {
    // The limit is 200 on both axes, inclusive, and counts from the window's origin: a height of
    // 200.5 is refused although it is just 180.5 above the visible area's lower edge.
    const struct {
        Vec2 down;
        bool taken;
    } cases[] = {{{200.5f, 150}, false}, {{150, 200.5f}, false}, {{200, 200}, true}, {{10, 190}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.down.x << ", " << c.down.y);
        HUDLayer* controls = hud(Controller::Joystick);
        // Copied by value so that it still holds the resting place after the press has moved the
        // pad.
        const Vec2 rest = padAt(*controls);
        press(c.down);
        EXPECT_EQ(padAt(*controls), c.taken ? c.down : rest);
        // The refused touch at (150, 200.5) ends at (150, 170.5), inside the corner, and still
        // must not steer: where a touch starts decides.
        drag(c.down + Vec2(0, -30));
        EXPECT_EQ(controls->getJoystick()->getVelocity() != Vec2::ZERO, c.taken);
        lift(c.down + Vec2(0, -30));
        controls->removeFromParent();
    }
}

TEST_F(HUDLayerTest, UnfocusWhileBothAreHeldLeavesNothingApplied) {
    HUDLayer* controls = hud(Controller::DPad);
    engine::RefPtr<fortara::InputHandler> handler(fortara::InputHandler::create(nullptr, controls));
    const Vec2 centre = padAt(*controls);
    press(centre + Vec2(30, 0), 1);  // the pad's own touch
    press(controls->getButtonSkin()->getPosition(), 2);
    // Both touches were taken by the controls. Without this, a touch that missed its target would
    // make the checks after the unfocus pass for nothing.
    ASSERT_TRUE(unclaimed_.empty());
    ASSERT_EQ(handler->handleInput().size(), 2u) << "a move and a fire";

    // Neither finger has been lifted, so the release has to come from this call alone.
    controls->unfocus();
    EXPECT_EQ(controls->getJoystick()->getVelocity(), Vec2::ZERO);
    EXPECT_FALSE(controls->getButtonFire()->getIsActive());
    EXPECT_FALSE(controls->getButtonFire()->getValue());
    // The first read after letting go yields the idle command once, which ends the movement; the
    // read after that, below, is empty.
    const auto afterUnfocus = handler->handleInput();
    ASSERT_EQ(afterUnfocus.size(), 1u);
    EXPECT_EQ(afterUnfocus[0], handler->getIdleCommand());
    // The highlight is checked after a frame has run, while the velocity and the button state
    // above must be clear at once.
    frames(1);
    EXPECT_FALSE(controls->getJoystickSkin()->getDirRightSprite()->isVisible());
    EXPECT_TRUE(handler->handleInput().empty());
}

TEST_F(HUDLayerTest, ACancelledTouchLetsGoAsALiftedOneDoes) {
    // The offsets keep the press within the 200-point corner. The second case goes down at (164,
    // 159), about 114 from the centre and so off the pad, and is dragged to (164, 209), past the
    // corner's limit, while still steering.
    const struct {
        const char* what;
        Controller controller;
        Vec2 down;  // from the pad's resting centre
    } cases[] = {
        {"floating joystick, corner off the pad", Controller::Joystick, {70, 60}},
        {"d-pad, corner off the pad", Controller::DPad, {90, 70}},
        {"d-pad, on the pad", Controller::DPad, {10, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HUDLayer* controls = hud(c.controller);
        engine::RefPtr<fortara::InputHandler> handler(fortara::InputHandler::create(nullptr, controls));
        const Vec2 rest = padAt(*controls);
        press(rest + c.down);
        drag(rest + c.down + Vec2(0, 50));
        // The touch must be steering before the cancel, or the zero velocity afterwards would
        // prove nothing.
        ASSERT_NE(controls->getJoystick()->getVelocity(), Vec2::ZERO);
        ASSERT_EQ(handler->handleInput().size(), 1u) << "a move";

        cancel(rest + c.down + Vec2(0, 50));
        EXPECT_EQ(controls->getJoystick()->getVelocity(), Vec2::ZERO);
        // The floating joystick goes where a lift sends it, the d-pad never moved.
        EXPECT_EQ(padAt(*controls), c.controller == Controller::Joystick ? origin_ + Vec2(64, 64) : rest);
        const auto afterCancel = handler->handleInput();
        ASSERT_EQ(afterCancel.size(), 1u);
        EXPECT_EQ(afterCancel[0], handler->getIdleCommand()) << "the tank stops";
        controls->removeFromParent();
    }
}

}  // namespace
}  // namespace fortara_test
