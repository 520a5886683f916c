// The skins: arrow placement by the saved controller, the sizes a stick and a button take from
// their pictures, the arrow the stick's refresh shows, and the button's pictures by its state.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "fixtures/controls/ControlsFixture.h"
#include "sprites/softjoystick/SneakyButtonSkinnedBase.h"
#include "sprites/softjoystick/SneakyJoystickSkinnedBase.h"

namespace fortara_test {
namespace {

using engine::Vec2;
using softjoystick::JoyStickDirection;
using softjoystick::SneakyButton;
using softjoystick::SneakyButtonSkinnedBase;
using softjoystick::SneakyJoystick;
using softjoystick::SneakyJoystickSkinnedBase;

// Drives the joystick and button skins from outside: a test hands a skin its pictures and its
// control, moves the control by code or by finger, runs a frame and reads which pictures show.
// stickSkin() builds the full joystick setup, while visibleOf() turns the visibility of a list of
// pictures into a short string, so a whole skin state compares as one value. Visibility follows
// the control in the frame refresh, so frames() must come between a change of state and its check.
// Radii and arrow places are checked with no frame in between, since the setters already work them
// out.
class SkinsTest : public ControlsTest {
protected:
    // A d-pad skin with its stick, in the scene.
    SneakyJoystickSkinnedBase* stickSkin() {
        auto* skin = onStage(SneakyJoystickSkinnedBase::create());
        skin->setBackgroundSprite(sprite("dpad-bg.png"));
        skin->setThumbSprite(sprite("dpad-circle.png"));
        skin->setDirectionSprite(sprite("dpad-up-hl.png"), JoyStickDirection::Up);
        skin->setDirectionSprite(sprite("dpad-down-hl.png"), JoyStickDirection::Down);
        skin->setDirectionSprite(sprite("dpad-left-hl.png"), JoyStickDirection::Left);
        skin->setDirectionSprite(sprite("dpad-right-hl.png"), JoyStickDirection::Right);
        // The stick goes in after the background and the thumb, from whose sizes it gets its radii
        // of 64 and 32 points.
        skin->setJoystick(SneakyJoystick::createWithRect(engine::Rect(0.f, 0.f, 128.f, 128.f)));
        skin->setPosition(200.f, 160.f);
        return skin;
    }
    // Which arrows show, as "udlr" letters.
    static std::string shownArrows(const SneakyJoystickSkinnedBase& skin) {
        return visibleOf({{'u', skin.getDirUpSprite()},
                          {'d', skin.getDirDownSprite()},
                          {'l', skin.getDirLeftSprite()},
                          {'r', skin.getDirRightSprite()}});
    }
    // Letters come out in the order of the list, so expected strings must follow it: idle and
    // disabled together read "id", not "di". A null picture counts as not showing.
    static std::string visibleOf(std::initializer_list<std::pair<char, const engine::Node*>> pictures) {
        std::string letters;
        for (const auto& [letter, picture] : pictures) {
            if (picture && picture->isVisible()) {
                letters += letter;
            }
        }
        return letters;
    }
};

TEST_F(SkinsTest, ArrowsSitInsideTheBackgroundByTheSavedControllersInsetAndStartHidden) {
    const struct {
        fortara::Controller controller;
        float inset;
    } cases[] = {{fortara::Controller::DPad, 27.f}, {fortara::Controller::Joystick, 17.f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inset);
        // Saved before the skin is made and its arrows are placed, because the inset depends on
        // it.
        useController(c.controller);
        auto* skin = SneakyJoystickSkinnedBase::create();
        skin->setBackgroundSprite(sprite("dpad-bg.png"));
        const Vec2 asMade(3.f, -4.f);  // the coordinate along the edge stays as the sprite has it
        engine::Sprite* arrows[4];
        for (int d = 0; d < 4; ++d) {
            arrows[d] = sprite("dpad-up-hl.png");
            arrows[d]->setPosition(asMade);
            // The numbers 0 to 3 mean up, down, left and right, as the places expected below show.
            // The four arrows share one picture and one starting position, so their different
            // places come from the direction alone.
            skin->setDirectionSprite(arrows[d], static_cast<JoyStickDirection>(d));
            EXPECT_FALSE(arrows[d]->isVisible());
        }
        // Half the 128-point background less the inset: 64 - 27 = 37 for the D-pad and 64 - 17 =
        // 47 for the joystick. With the D-pad the up arrow goes from (3, -4) to (3, 37) and the
        // left one to (-37, -4).
        const float edge = 64.f - c.inset;
        EXPECT_EQ(arrows[0]->getPosition(), Vec2(asMade.x, edge));
        EXPECT_EQ(arrows[1]->getPosition(), Vec2(asMade.x, -edge));
        EXPECT_EQ(arrows[2]->getPosition(), Vec2(-edge, asMade.y));
        EXPECT_EQ(arrows[3]->getPosition(), Vec2(edge, asMade.y));
        EXPECT_EQ(skin->getDirUpSprite(), arrows[0]);
        EXPECT_EQ(skin->getDirRightSprite(), arrows[3]);

        auto* stray = sprite("dpad-up-hl.png");
        // 4 is one past the last direction. The skin must ignore it, so the sprite stays without a
        // parent.
        skin->setDirectionSprite(stray, static_cast<JoyStickDirection>(4));
        EXPECT_EQ(stray->getParent(), nullptr) << "no fifth arrow";
    }
}

TEST_F(SkinsTest, TheStickTakesItsRadiiFromTheBackgroundAndTheThumb) {
    auto* skin = stickSkin();
    EXPECT_EQ(skin->getContentSize(), engine::Size(128.f, 128.f));
    EXPECT_FLOAT_EQ(skin->getJoystick()->getJoystickRadius(), 64.f);
    EXPECT_FLOAT_EQ(skin->getJoystick()->getThumbRadius(), 32.f);

    auto* bare = SneakyJoystickSkinnedBase::create();
    auto* stick = SneakyJoystick::createWithRect(engine::Rect(0.f, 0.f, 100.f, 100.f));
    bare->setJoystick(stick);
    EXPECT_FLOAT_EQ(stick->getThumbRadius(), 0.f) << "no thumb";
    EXPECT_FLOAT_EQ(stick->getJoystickRadius(), 50.f) << "no background: the rect's";
}

TEST_F(SkinsTest, TheRefreshMovesTheThumbAndShowsTheArrowOfTheDominantDirection) {
    auto* skin = stickSkin();
    SneakyJoystick* stick = skin->getJoystick();
    const struct {
        // In units of the stick's radius. When both parts are equally large the vertical one wins,
        // so (0.5, 0.5) shows up and not right. The cases run in turn on one stick, so they also
        // check that the previous arrow is hidden again; the closing (0, 0) does this for up.
        Vec2 velocity;
        const char* shown;
    } cases[] = {
        {{0, 0}, ""},         {{0.5f, 0.5f}, "u"},  {{-0.5f, -0.5f}, "d"}, {{0.9f, 0.1f}, "r"},
        {{-0.9f, 0.2f}, "l"}, {{0.1f, -0.9f}, "d"}, {{-0.2f, 0.9f}, "u"},  {{0, 0}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // Scaled by the 64-point radius to a point relative to the centre: (0.9, 0.1) becomes
        // (57.6, 6.4), about 58 points out, so nothing is clamped at the rim.
        stick->updateVelocity(c.velocity * 64.f);
        frames(1);
        EXPECT_EQ(shownArrows(*skin), c.shown);
        EXPECT_EQ(skin->getThumbSprite()->getPosition(), stick->getStickPosition());
    }
}

TEST_F(SkinsTest, TheButtonShowsItsPicturesByStatusActiveAndValue) {
    auto* skin = onStage(SneakyButtonSkinnedBase::create());
    skin->setDefaultSprite(sprite("action1Up.png"));
    skin->setActivatedSprite(sprite("action1Down.png"));
    skin->setDisabledSprite(sprite("action1Down.png"));
    skin->setPressSprite(sprite("action1Down.png"));
    // Hidden by hand before the first frame, so the "d" in the last check has to come from the
    // refresh.
    skin->getDisabledSprite()->setVisible(false);
    auto* button = SneakyButton::createWithRect(engine::Rect(0.f, 0.f, 55.f, 55.f));
    // With toggling on, the value outlives the lift, which gives the state of a button let go but
    // still on.
    button->setIsToggleable(true);
    skin->setButton(button);
    skin->setPosition(300.f, 100.f);
    EXPECT_FLOAT_EQ(button->getRadius(), 41.25f) << "0.75 of the idle picture's 55 points";

    // Which pictures show, as "i"dle, "a"ctivated, "p"ressed and "d"isabled.
    const auto shown = [skin] {
        return visibleOf({{'i', skin->getDefaultSprite()},
                          {'a', skin->getActivatedSprite()},
                          {'p', skin->getPressSprite()},
                          {'d', skin->getDisabledSprite()}});
    };
    const Vec2 centre(300.f, 100.f);
    frames(1);
    EXPECT_EQ(shown(), "i") << "idle";
    press(centre);
    frames(1);
    EXPECT_EQ(shown(), "p") << "held (the activated picture was hidden before)";
    lift(centre);
    frames(1);
    EXPECT_EQ(shown(), "a") << "let go with the value on";
    // The value flips at the press and no frame runs before the lift, so the refresh sees just the
    // outcome: not held, value off.
    press(centre);
    lift(centre);
    frames(1);
    EXPECT_EQ(shown(), "i") << "value off again";
    button->setStatus(false);
    frames(1);
    EXPECT_EQ(shown(), "id") << "disabled: the disabled picture over the rest";
}

}  // namespace
}  // namespace fortara_test
