// Control buttons and their events; layouts, texts, image views and loading bars.
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"

namespace engine::testing {
namespace {

using ui::Control;
using ui::ControlButton;

// Exercises control buttons, layouts, texts, image views and loading bars, either by simulated
// touches or by reading a property straight after a setter. Target appends each event code it
// receives to a vector. The button test clears that vector before a touch and compares it whole,
// so a missing, extra or misplaced event fails. No test here runs frames of its own, so the
// checked values must already hold when the setter or the touch call returns.
class Target : public Ref {
public:
    void onEvent(Ref*, int event) { events.push_back(event); }
    std::vector<int> events;
};

using ControlTest = UiTest;

TEST_F(ControlTest, ControlButtonSendsTheEventsOfATouch) {
    ControlButton* button = ControlButton::create("Go", "Arial", 12);
    button->setPreferredSize(Size(100, 50));
    button->setPosition(Vec2(50, 25));
    scene_->addChild(button);
    Target target;
    // A pointer to a member of Target becomes the general handler type only because Target derives
    // from Ref. The same value is kept for the removal further down, which names target, handler
    // and event.
    const auto handler = static_cast<SEL_CCControlHandler>(&Target::onEvent);
    // The flags are or-ed into one mask, so a single registration covers four events. Events
    // outside the mask are not expected in the vector.
    button->addTargetWithActionForControlEvents(
        &target, handler,
        Control::TOUCH_DOWN | Control::TOUCH_UP_INSIDE | Control::TOUCH_UP_OUTSIDE | Control::DRAG_EXIT);
    struct Case {
        const char* name;
        Vec2 down, up;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"tap", {50, 25}, {50, 25}, {Control::TOUCH_DOWN, Control::TOUCH_UP_INSIDE}},
        {"dragged out",
         {50, 25},
         {300, 300},
         {Control::TOUCH_DOWN, Control::DRAG_EXIT, Control::TOUCH_UP_OUTSIDE}},
        {"outside", {150, 100}, {150, 100}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The target is shared by the cases, so events of the previous one would otherwise count
        // against this one.
        target.events.clear();
        // With one step the dragged case moves straight from (50, 25) to (300, 300), with no point
        // between. The other cases start and end at the same point, so they send no move at all.
        drag(c.down, c.up, 1);
        EXPECT_EQ(target.events, c.expected);
    }
    button->setEnabled(false);
    target.events.clear();
    drag({50, 25}, {50, 25});
    EXPECT_TRUE(target.events.empty()) << "disabled";
    button->setEnabled(true);
    // Takes only TOUCH_DOWN out of the registration. The rest stays, so the next tap reports
    // TOUCH_UP_INSIDE alone.
    button->removeTargetWithActionForControlEvents(&target, handler, Control::TOUCH_DOWN);
    drag({50, 25}, {50, 25});
    EXPECT_EQ(target.events, std::vector<int>{Control::TOUCH_UP_INSIDE});
}

TEST_F(ControlTest, ControlButtonTitleFollowsTheState) {
    ControlButton* button = ControlButton::create("Go", "Arial", 12);
    // Only the highlighted state gets its own title and only the disabled state its own colour, so
    // the disabled button has to combine the title "Go" with the colour (9, 9, 9).
    button->setTitleForState("Stop", Control::State::HIGH_LIGHTED);
    button->setTitleColorForState(Color3B(9, 9, 9), Control::State::DISABLED);
    scene_->addChild(button);
    button->setHighlighted(true);
    EXPECT_EQ(button->getTitleLabel()->getString(), "Stop");
    button->setHighlighted(false);
    button->setEnabled(false);
    EXPECT_EQ(button->getTitleLabel()->getString(), "Go") << "no own title: the normal one";
    // The colour was given without alpha; the label reports it with full alpha, 255.
    EXPECT_EQ(button->getTitleLabel()->getTextColor(), Color4B(9, 9, 9, 255));
}

TEST_F(ControlTest, LayoutBackgroundAndClipping) {
    ui::Layout* layout = ui::Layout::create();
    layout->setContentSize(Size(100, 100));
    layout->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
    layout->setBackGroundColor(Color3B(10, 20, 30));
    // Fill and layout get different opacities, 128 and 200, so one overwriting the other would
    // show.
    layout->setBackGroundColorOpacity(128);
    layout->setOpacity(200);
    // The colour fill is a protected child, not an ordinary one. The assert ends the test here if
    // it is absent, before index 0 is read.
    ASSERT_EQ(layout->getProtectedChildren().size(), 1u);
    Node* background = layout->getProtectedChildren()[0];
    EXPECT_EQ(background->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(background->getOpacity(), 128);
    EXPECT_EQ(layout->getOpacity(), 200) << "the layout's own opacity is apart";
    layout->setContentSize(Size(40, 60));
    EXPECT_EQ(background->getContentSize(), Size(40, 60));
    // This takes the fill node out of the protected children, so `background` is not used past
    // this line.
    layout->setBackGroundColorType(ui::Layout::BackGroundColorType::NONE);
    EXPECT_TRUE(layout->getProtectedChildren().empty());

    // A widget sticking out of a clipping layout is not hit outside it.
    layout->setAnchorPoint(Vec2(0, 0));
    layout->setClippingEnabled(true);
    scene_->addChild(layout);
    ui::Widget* inner = ui::Widget::create();
    inner->setAnchorPoint(Vec2(0, 0));
    inner->setContentSize(Size(200, 200));
    inner->setTouchEnabled(true);
    int began = 0;
    inner->addTouchEventListener([&](Ref*, ui::Widget::TouchEventType type) {
        if (type == ui::Widget::TouchEventType::BEGAN)
            ++began;
    });
    layout->addChild(inner);
    drag({20, 20}, {20, 20});
    // The layout is 40 x 60 by now. The point (150, 150) lies inside the 200 x 200 inner widget
    // but outside the layout, so only the tap at (20, 20) counts.
    drag({150, 150}, {150, 150});
    EXPECT_EQ(began, 1);
}

TEST_F(ControlTest, TextSizeFollowsItsLabelUnlessGivenAnArea) {
    ui::Text* text = ui::Text::create("Hello", "Arial", 20);
    // The size is kept as a copy and later compared with a longer string, so the test needs no
    // exact glyph widths.
    const Size natural = text->getContentSize();
    EXPECT_GT(natural.width, 0.f);
    text->setString("Hello, world");
    EXPECT_GT(text->getContentSize().width, natural.width);
    // From here the given area sets the content size and the label's measured size no longer does.
    text->setTextAreaSize(Size(300, 40));
    EXPECT_EQ(text->getContentSize(), Size(300, 40));
    text->enableShadow(Color4B(1, 2, 3, 4), Size(1, -1), 2);
    EXPECT_TRUE(text->isShadowEnabled());
    EXPECT_EQ(text->getShadowBlurRadius(), 2);
    text->setTouchScaleChangeEnabled(true);
    text->setHighlighted(true);
    // The highlight zoom is read from the inner renderer, not from the text widget itself.
    EXPECT_FLOAT_EQ(text->getVirtualRenderer()->getScale(), 1.5f);
    text->setHighlighted(false);
    EXPECT_FLOAT_EQ(text->getVirtualRenderer()->getScale(), 1.f);
}

TEST_F(ControlTest, ImageViewAndLoadingBar) {
    // The frame has to be registered first, because both widgets below find "bar.png" by name.
    frame("bar.png", 80, 10);
    ui::ImageView* image = ui::ImageView::create("bar.png", ui::Widget::TextureResType::PLIST);
    EXPECT_EQ(image->getContentSize(), Size(80, 10));
    ui::LoadingBar* bar = ui::LoadingBar::create("bar.png", ui::Widget::TextureResType::PLIST, 25);
    EXPECT_EQ(bar->getContentSize(), Size(80, 10));
    // A quarter of 80 is 20: the renderer is cut to the percent while the bar keeps its full 80 x
    // 10.
    EXPECT_EQ(bar->getVirtualRenderer()->getContentSize(), Size(20, 10));
    bar->setPercent(140);
    EXPECT_FLOAT_EQ(bar->getPercent(), 100.f);
    // A percent below zero hides the renderer, whereas one above 100 is cut to 100.
    bar->setPercent(-5);
    EXPECT_FALSE(bar->getVirtualRenderer()->isVisible());
    bar->setDirection(ui::LoadingBar::Direction::RIGHT);
    bar->setPercent(50);
    EXPECT_EQ(bar->getVirtualRenderer()->getPosition(), Vec2(80, 5)) << "grows from the right edge";
}

}  // namespace
}  // namespace engine::testing
