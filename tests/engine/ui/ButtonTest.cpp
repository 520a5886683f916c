// Buttons: touches and clicks, the picture shown per press state, sizes and clones.
#include <functional>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"

namespace engine::testing {
namespace {

using ui::Button;
using ui::Widget;
using Journal = std::vector<std::string>;

// The tests share one way of working: button() makes a button whose listeners write to journal_,
// the touch helpers of UiTest play a finger, and the test compares the journal or the visible
// picture with what it expects.
class ButtonTest : public UiTest {
public:
    void SetUp() override {
        UiTest::SetUp();
        // These are the names that button() asks for. All three pictures have the same size, so a
        // change of state never changes the button's size or the area that can be touched.
        frame("btn-normal.png", 100, 50);
        frame("btn-pressed.png", 100, 50);
        frame("btn-disabled.png", 100, 50);
    }

    // A 100 x 50 button with its lower-left corner at (0, 0) that notes what it hears.
    Button* button(Node* parent, const std::string& name, int z) {
        // PLIST makes the button look the names up among the frames registered in SetUp, not as
        // files.
        Button* b = Button::create("btn-normal.png", "btn-pressed.png", "btn-disabled.png",
                                   Widget::TextureResType::PLIST);
        b->setName(name);
        b->setAnchorPoint(Vec2(0, 0));
        b->setPosition(0, 0);
        // The name is captured by value because the listener lives on after this call returns. The
        // fixture is captured by pointer and has to outlive the button.
        b->addTouchEventListener([this, name](Ref*, Widget::TouchEventType type) {
            // Indexed by the enum's value, so the order of the words must match the order of
            // TouchEventType: 0 is began, 2 is ended.
            static const char* kinds[] = {"began", "moved", "ended", "canceled"};
            journal_.push_back(name + "." + kinds[static_cast<int>(type)]);
        });
        b->addClickEventListener([this, name](Ref*) { journal_.push_back(name + ".click"); });
        parent->addChild(b, z);
        return b;
    }

    // Which picture shows: "normal", "pressed", "disabled" or "none".
    static std::string shown(Button* b) {
        // The order matters if more than one picture is visible: pressed is reported before
        // disabled, and disabled before normal.
        if (b->getRendererClicked()->isVisible())
            return "pressed";
        if (b->getRendererDisabled()->isVisible())
            return "disabled";
        if (b->getRendererNormal()->isVisible())
            return "normal";
        return "none";
    }

    // Entries stand in the order in which they were heard, across all buttons of a test. Tests
    // that run several cases clear it between them.
    Journal journal_;
};

TEST_F(ButtonTest, TouchAndClickTable) {
    // The whole journal is compared, so an extra or misplaced entry fails as well as a missing
    // one. A drag to another place gives four "moved" entries, and one that ends where it began
    // gives none. A release at (300, 200) is off the 100 x 50 button, so it ends in "canceled"
    // without a click. A disabled front button lets the touch through although it is set to
    // swallow.
    struct Case {
        const char* name;
        Vec2 down, up;
        bool frontEnabled, frontSwallows, frontPropagates;
        Journal expected;
    };
    // "front" lies over "back" inside a parent layout that notes what is propagated to it.
    const Case cases[] = {
        {"inside", {50, 25}, {50, 25}, true, true, false, {"front.began", "front.ended", "front.click"}},
        {"outside", {150, 25}, {150, 25}, true, true, false, {}},
        {"released outside",
         {50, 25},
         {300, 200},
         true,
         true,
         false,
         {"front.began", "front.moved", "front.moved", "front.moved", "front.moved", "front.canceled"}},
        {"not swallowed: back too",
         {50, 25},
         {50, 25},
         true,
         false,
         false,
         {"front.began", "back.began", "front.ended", "front.click", "back.ended", "back.click"}},
        {"propagated to the parent",
         {50, 25},
         {50, 25},
         true,
         true,
         true,
         {"parent.0", "front.began", "parent.2", "front.ended", "front.click"}},
        {"disabled front: the back one",
         {50, 25},
         {50, 25},
         false,
         true,
         false,
         {"back.began", "back.ended", "back.click"}},
    };
    // Notes the number of each event type that a child passes up. It does not call the base
    // method, so the event goes no further. The journal pointer must be set before the first
    // touch, since it is used without a check.
    struct Parent : ui::Layout {
        Journal* journal = nullptr;
        void interceptTouchEvent(TouchEventType type, Widget*, Touch*) override {
            journal->push_back("parent." + std::to_string(static_cast<int>(type)));
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh scene. The test framework's own SetUp and TearDown around
        // the test body keep these calls paired. The journal is a plain member that neither of
        // them clears, hence the line after them.
        TearDown();
        SetUp();
        journal_.clear();
        auto* parent = new Parent();
        parent->init();
        parent->autorelease();
        parent->journal = &journal_;
        parent->setAnchorPoint(Vec2(0, 0));
        parent->setContentSize(Size(480, 320));
        scene_->addChild(parent);
        Button* back = button(parent, "back", 0);
        // Keeps the back button from adding "parent" entries, so that each one in the journal
        // comes from the front button.
        back->setPropagateTouchEvents(false);
        Button* front = button(parent, "front", 1);
        front->setEnabled(c.frontEnabled);
        front->setSwallowTouches(c.frontSwallows);
        front->setPropagateTouchEvents(c.frontPropagates);
        drag(c.down, c.up);
        EXPECT_EQ(journal_, c.expected);
    }
}

TEST_F(ButtonTest, NoClickWhenDisabledHiddenOrRemovedWhilePressed) {
    struct Case {
        const char* name;
        // Called while the finger is down, after touchDown and before touchUp.
        std::function<void(Node* parent, Button* b)> between;
        Journal expected;
    };
    // The first row changes nothing and proves that the click would otherwise come. A button that
    // is disabled or hidden, itself or through its parent, hears "canceled"; one taken out of the
    // scene hears nothing more.
    const Case cases[] = {
        {"left alone", [](Node*, Button*) {}, {"b.began", "b.ended", "b.click"}},
        {"disabled", [](Node*, Button* b) { b->setEnabled(false); }, {"b.began", "b.canceled"}},
        {"hidden", [](Node*, Button* b) { b->setVisible(false); }, {"b.began", "b.canceled"}},
        {"parent hidden", [](Node* parent, Button*) { parent->setVisible(false); }, {"b.began", "b.canceled"}},
        {"removed", [](Node*, Button* b) { b->removeFromParent(); }, {"b.began"}},
        {"removed, kept for later", [](Node*, Button* b) { b->removeFromParentAndCleanup(false); }, {"b.began"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        journal_.clear();
        Node* parent = Node::create();
        scene_->addChild(parent);
        // Holds a reference of its own: after removeFromParent the parent's is gone, and the
        // button is still used below.
        RefPtr<Button> b(button(parent, "b", 0));
        touchDown({50, 25});
        c.between(parent, b.get());
        touchUp({50, 25});
        EXPECT_EQ(journal_, c.expected);
        // The press must be dropped in every case, also in those where no "canceled" was sent.
        EXPECT_FALSE(b->isHighlighted());
    }
}

TEST_F(ButtonTest, ShowsThePictureOfEachState) {
    Button* b = button(scene_.get(), "b", 0);
    EXPECT_EQ(shown(b), "normal");
    touchDown({50, 25});
    EXPECT_EQ(shown(b), "pressed");
    // Moves off the button with the finger still down; the picture must change back without
    // waiting for the release.
    touchMove({300, 300});
    EXPECT_EQ(shown(b), "normal") << "dragged off";
    touchUp({300, 300});
    b->setEnabled(false);
    EXPECT_EQ(shown(b), "disabled");
    b->setEnabled(true);
    EXPECT_EQ(shown(b), "normal");
}

TEST_F(ButtonTest, WithoutPressedOrDisabledPicturesTheNormalOneStands) {
    Button* b = Button::create("btn-normal.png", "", "", Widget::TextureResType::PLIST);
    b->setAnchorPoint(Vec2(0, 0));
    scene_->addChild(b);
    // With no pressed picture to show, the zoom goes to the normal one: 1 + 0.2 = 1.2. It applies
    // at once, with no frame run in between, because the pressed action is not switched on here.
    b->setZoomScale(0.2f);
    EXPECT_FALSE(b->isPressedTextureLoaded());
    touchDown({50, 25});
    EXPECT_EQ(shown(b), "normal");
    EXPECT_FLOAT_EQ(b->getRendererNormal()->getScale(), 1.2f) << "zoomed as press feedback";
    touchUp({50, 25});
    EXPECT_FLOAT_EQ(b->getRendererNormal()->getScale(), 1.f);
    b->setEnabled(false);
    EXPECT_EQ(shown(b), "normal");
}

TEST_F(ButtonTest, PressedActionAnimatesTheZoom) {
    Button* b = button(scene_.get(), "b", 0);
    // With the action on, the zoom is run over several frames instead of being set in one go, so
    // frames have to pass before the scale changes.
    b->setPressedActionEnabled(true);
    b->setZoomScale(0.1f);
    touchDown({50, 25});
    EXPECT_FLOAT_EQ(b->getRendererClicked()->getScale(), 1.f) << "not before the action steps";
    frames(10);
    EXPECT_FLOAT_EQ(b->getRendererClicked()->getScale(), 1.1f);
    // Disabling stops a running zoom at once.
    b->setEnabled(false);
    // Frames are run again after disabling to show that no leftover action pulls the scale away
    // from 1.
    frames(10);
    EXPECT_FLOAT_EQ(b->getRendererClicked()->getScale(), 1.f);
}

TEST_F(ButtonTest, SizeFollowsThePictureUntilNineSliceOrIgnoreOff) {
    Button* b = button(scene_.get(), "b", 0);
    EXPECT_EQ(b->getContentSize(), Size(100, 50));
    b->setContentSize(Size(30, 30));
    EXPECT_EQ(b->getContentSize(), Size(100, 50)) << "adapts to its picture";
    // The 30 x 30 asked for earlier was remembered while the picture's size was in force, so it
    // takes effect now without being set again.
    b->ignoreContentAdaptWithSize(false);
    EXPECT_EQ(b->getContentSize(), Size(30, 30));
    EXPECT_EQ(b->getRendererNormal()->getContentSize(), Size(30, 30));
    Button* sliced = button(scene_.get(), "s", 0);
    // Nine-slice must come before the new size: it lets the button take a size other than its
    // picture's without the ignore switch being touched.
    sliced->setScale9Enabled(true);
    sliced->setContentSize(Size(200, 80));
    EXPECT_EQ(sliced->getContentSize(), Size(200, 80));
    EXPECT_EQ(sliced->getRendererNormal()->getRenderingType(), Scale9Sprite::RenderingType::SLICE);
    EXPECT_EQ(sliced->getRendererNormal()->getContentSize(), Size(200, 80));
}

TEST_F(ButtonTest, MissingPictureLeavesItUnloadedWithoutCrashing) {
    // A missing picture does not make create() fail. The caller gets a usable button of size 0 x 0
    // and has to ask isNormalTextureLoaded() to find out.
    Button* b = Button::create("no-such.png", "", "", Widget::TextureResType::PLIST);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->isNormalTextureLoaded());
    EXPECT_EQ(b->getContentSize(), Size(0, 0));
}

TEST_F(ButtonTest, TitleAndClone) {
    Button* b = button(scene_.get(), "b", 0);
    b->setTitleText("Play");
    b->setTitleFontSize(18);
    b->setTitleColor(Color3B(1, 2, 3));
    b->setPressedActionEnabled(true);
    b->setZoomScale(0.3f);
    EXPECT_EQ(b->getTitleRenderer()->getString(), "Play");
    // The title sits in the middle of the 100 x 50 button, whatever the button's own anchor is.
    EXPECT_EQ(b->getTitleRenderer()->getPosition(), Vec2(50, 25));
    RefPtr<Widget> copy = b->clone();
    // clone() returns a plain Widget, so the cast also proves that the copy is a real Button. The
    // pointer is borrowed from copy, which keeps the clone alive to the end of the test.
    auto* c = dynamic_cast<Button*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getTitleText(), "Play");
    EXPECT_EQ(c->getTitleColor(), Color3B(1, 2, 3));
    EXPECT_FLOAT_EQ(c->getTitleFontSize(), 18.f);
    EXPECT_TRUE(c->isPressedActionEnabled());
    EXPECT_FLOAT_EQ(c->getZoomScale(), 0.3f);
    EXPECT_TRUE(c->isPressedTextureLoaded());
    EXPECT_EQ(c->getContentSize(), Size(100, 50));
}

}  // namespace
}  // namespace engine::testing
