// Widget touches and clicks, and percent layout.
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widget.h"
#include "fixtures/engine/EngineFixture.h"

namespace engine::testing {
namespace {

using ui::Widget;
using Journal = std::vector<std::string>;

// Checks how touches turn into widget events and clicks, then how percent layout and cloning
// behave. widget() attaches listeners that write "name.event" lines to one journal, and tap()
// sends touches through the view, so a test can compare the full order of calls across several
// widgets. The layout and clone tests send no touches and read the properties directly.
class WidgetTouchTest : public EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        scene_ = Scene::create();
        director_->runWithScene(scene_.get());
        frames(1);
        // SetUp() also runs in the middle of a test, where the journal still holds the previous
        // case.
        journal_.clear();
    }
    void TearDown() override {
        scene_ = nullptr;
        EngineTest::TearDown();
    }

    // A 100 x 50 touch-enabled widget with its lower-left corner at (x, y).
    Widget* widget(Node* parent, const std::string& name, float x, float y, int z = 0) {
        Widget* w = Widget::create();
        w->setName(name);
        w->setAnchorPoint(Vec2(0, 0));
        w->setContentSize(Size(100, 50));
        w->setPosition(x, y);
        w->setTouchEnabled(true);
        // The name is captured by value because the parameter may be gone when a touch arrives.
        // The fixture is captured by pointer and has to outlive the widget's touches.
        w->addTouchEventListener([this, name](Ref*, Widget::TouchEventType type) {
            static const char* kinds[] = {"began", "moved", "ended", "canceled"};
            // The event type is used as an index, so the array must list the kinds in the order of
            // the enum, starting at 0.
            journal_.push_back(name + "." + kinds[static_cast<int>(type)]);
        });
        w->addClickEventListener([this, name](Ref*) { journal_.push_back(name + ".click"); });
        parent->addChild(w, z);
        return w;
    }

    void tap(Vec2 down, Vec2 up) {
        GLView* view = director_->getOpenGLView();
        view->injectTouchBegan(1, down);
        // Equal points send no move, which is why plain taps have no "moved" line.
        if (!(down == up)) {
            view->injectTouchMoved(1, up);
        }
        view->injectTouchEnded(1, up);
    }

    RefPtr<Scene> scene_;
    Journal journal_;
};

TEST_F(WidgetTouchTest, TouchAndClickTable) {
    // Both switches apply to the front widget only; the back one stays enabled with its default
    // settings.
    struct Case {
        const char* name;
        Vec2 down, up;
        bool enabled, swallowFront;
        Journal expected;
    };
    // "front" covers (0,0)-(100,50) over "back" at the same place.
    const Case cases[] = {
        {"inside", {10, 10}, {10, 10}, true, true, {"front.began", "front.ended", "front.click"}},
        {"edge counts as inside", {100, 50}, {100, 50}, true, true, {"front.began", "front.ended", "front.click"}},
        {"outside", {150, 10}, {150, 10}, true, true, {}},
        {"dragged out: cancelled", {10, 10}, {300, 300}, true, true, {"front.began", "front.moved", "front.canceled"}},
        {"not swallowed: both", {10, 10}, {10, 10}, true, false,
         {"front.began", "back.began", "front.ended", "front.click", "back.ended", "back.click"}},
        {"disabled front: the back one", {10, 10}, {10, 10}, false, true, {"back.began", "back.ended", "back.click"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilds the scene for each case, so widgets of earlier cases cannot take the touch. The
        // pair runs in this order because the framework has already called SetUp() once and will
        // call TearDown() once more at the end.
        TearDown();
        SetUp();
        // Both widgets cover the same area, so the z order of 0 and 1 alone decides that "front"
        // is asked first.
        widget(scene_.get(), "back", 0, 0, 0);
        Widget* front = widget(scene_.get(), "front", 0, 0, 1);
        front->setEnabled(c.enabled);
        front->setSwallowTouches(c.swallowFront);
        tap(c.down, c.up);
        // When the touch is not swallowed, each phase passes through both widgets, front first,
        // and a widget's click follows directly on its own "ended".
        EXPECT_EQ(journal_, c.expected);
    }
}

TEST_F(WidgetTouchTest, PropagationReachesTheParentWidget) {
    // Notes each touch its child passes up, with the event type as a number: 0 is began and 2 is
    // ended.
    struct Parent : Widget {
        Journal* journal = nullptr;
        void interceptTouchEvent(TouchEventType type, Widget* sender, Touch*) override {
            journal->push_back("parent saw " + sender->getName() + " " + std::to_string(static_cast<int>(type)));
        }
    };
    // A local type has no create() of its own, so the steps are done by hand: construct, init,
    // then autorelease. Adding it to the scene is what keeps it alive afterwards.
    auto* parent = new Parent();
    parent->init();
    parent->autorelease();
    parent->journal = &journal_;
    parent->setAnchorPoint(Vec2(0, 0));
    parent->setContentSize(Size(480, 320));
    scene_->addChild(parent);
    Widget* child = widget(parent, "child", 0, 0);
    tap({10, 10}, {10, 10});
    // The parent hears of each touch event before the child's own listener does. The click is not
    // passed up.
    EXPECT_EQ(journal_, (Journal{"parent saw child 0", "child.began", "parent saw child 2", "child.ended", "child.click"}));
    journal_.clear();
    // Only the way to the parent is cut; the child's own events and click stay the same.
    child->setPropagateTouchEvents(false);
    tap({10, 10}, {10, 10});
    EXPECT_EQ(journal_, (Journal{"child.began", "child.ended", "child.click"}));
}

TEST_F(WidgetTouchTest, PercentLayoutFollowsTheParent) {
    Widget* parent = Widget::create();
    parent->setContentSize(Size(200, 100));
    scene_->addChild(parent);
    Widget* child = Widget::create();
    parent->addChild(child);
    child->setSizeType(Widget::SizeType::PERCENT);
    child->setSizePercent(Vec2(0.5f, 1.f));
    child->setPositionType(Widget::PositionType::PERCENT);
    child->setPositionPercent(Vec2(0.5f, 0.5f));
    // Half of 200 and all of 100 give 100 x 100, and half of each side gives the position (100,
    // 50). The values apply at once, with no frame run.
    EXPECT_EQ(child->getContentSize(), Size(100, 100));
    EXPECT_EQ(child->getPosition(), Vec2(100, 50));
    // Resizing the parent lays the child out again: 0.5 x 400 = 200 wide, 1 x 40 = 40 high, at
    // (200, 20).
    parent->setContentSize(Size(400, 40));
    EXPECT_EQ(child->getContentSize(), Size(200, 40));
    EXPECT_EQ(child->getPosition(), Vec2(200, 20));

    // Protected children follow too.
    Widget* part = Widget::create();
    part->setSizeType(Widget::SizeType::PERCENT);
    part->setSizePercent(Vec2(1.f, 1.f));
    parent->addProtectedChild(part);
    parent->setContentSize(Size(10, 20));
    EXPECT_EQ(part->getContentSize(), Size(10, 20));

    // An absolute size keeps its percent up to date for later.
    child->setSizeType(Widget::SizeType::ABSOLUTE);
    child->setContentSize(Size(5, 10));
    // The parent is 10 x 20 by now, so 5 / 10 and 10 / 20 both give 0.5, replacing the earlier
    // (0.5, 1).
    EXPECT_EQ(child->getSizePercent(), Vec2(0.5f, 0.5f));
}

TEST_F(WidgetTouchTest, ClonesCarryTheirPropertiesAndChildren) {
    Widget* model = widget(scene_.get(), "model", 5, 6);
    model->setTag(9);
    Widget* inner = Widget::create();
    inner->setName("inner");
    model->addChild(inner);
    // The copy has no parent, so this reference is what holds it while it is checked.
    RefPtr<Widget> copy = model->clone();
    EXPECT_EQ(copy->getName(), "model");
    EXPECT_EQ(copy->getTag(), 9);
    EXPECT_EQ(copy->getContentSize(), Size(100, 50));
    EXPECT_EQ(copy->getPosition(), Vec2(5, 6));
    EXPECT_TRUE(copy->isTouchEnabled());
    // Asserted rather than expected, because the next line reads the first child.
    ASSERT_EQ(copy->getChildrenCount(), 1u);
    EXPECT_EQ(copy->getChildren()[0]->getName(), "inner");
}

}  // namespace
}  // namespace engine::testing
