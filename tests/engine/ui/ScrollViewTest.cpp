// Scroll and page views: bounds under drags, bounce, jumps, scroll bars and page turns.
#include "UiTestSupport.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/Button.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"

namespace engine::testing {
namespace {

using ui::PageView;
using ui::ScrollView;
using ui::Widget;

// Checks scroll and page views mainly by where their inner container stands after drags, jumps and
// timed moves. view() and pages() each build a 200 x 100 view at the origin and add it to the
// running scene. With y pointing up, a vertical view shows its content's bottom at y = 0 and its
// top at a negative y, while a page view moves 200 points left per page. Moves that take time need
// frames() before their end position can be read.
class ScrollViewTest : public UiTest {
public:
    // A 200 x 100 view at the origin over a 200 x 400 vertical content.
    ScrollView* view(bool bounce) {
        ScrollView* v = ScrollView::create();
        v->setAnchorPoint(Vec2(0, 0));
        v->setContentSize(Size(200, 100));
        // The content is 300 points taller than the view, so the container's y runs from 100 - 400
        // = -300 at the top to 0 at the bottom.
        v->setInnerContainerSize(Size(200, 400));
        v->setBounceEnabled(bounce);
        scene_->addChild(v);
        return v;
    }
};

TEST_F(ScrollViewTest, StartsAtTheTopAndStaysInBoundsWithoutBounce) {
    ScrollView* v = view(false);
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, -300)) << "top of the content shown";
    struct Case {
        const char* name;
        Vec2 from, to;
        Vec2 expected;
    };
    // From the top, a drag of 60 points up gives -300 + 60 = -240. A drag of 590 would give 290
    // and is cut to 0, and pulling down leaves -300 as it is.
    const Case cases[] = {
        {"drag up scrolls down the content", {100, 20}, {100, 80}, {0, -240}},
        {"drag far up stops at the bottom edge", {100, 10}, {100, 600}, {0, 0}},
        {"drag down past the top stops there", {100, 90}, {100, -900}, {0, -300}},
        {"sideways does nothing when vertical", {10, 50}, {190, 50}, {0, -300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last drag leaves the content moved, and the expected positions are counted from the
        // top.
        v->jumpToTop();
        drag(c.from, c.to);
        EXPECT_EQ(v->getInnerContainerPosition(), c.expected);
    }
}

TEST_F(ScrollViewTest, BounceOverpullsThenSpringsBack) {
    ScrollView* v = view(true);
    drag({100, 50}, {100, 20});  // pulls the top edge 30 points down past its bound
    // An undamped pull of 30 points would end at exactly -330, so the position must lie strictly
    // between that and the bound.
    EXPECT_LT(v->getInnerContainerPosition().y, -300.f);
    EXPECT_GT(v->getInnerContainerPosition().y, -330.f) << "damped";
    EXPECT_TRUE(v->isAutoScrolling());
    // Letting go has already started the way back; these frames let it finish.
    frames(30);
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, -300));
    EXPECT_FALSE(v->isAutoScrolling());
}

TEST_F(ScrollViewTest, JumpsAndTimedScrolls) {
    ScrollView* v = view(false);
    // Percent counts from the top: half of the 300-point range puts y at -150, and 100 percent is
    // the bottom at 0.
    v->jumpToPercentVertical(50);
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, -150));
    v->jumpToBottom();
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, 0));
    v->jumpToPercentVertical(250);
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, 0)) << "percent kept within 0..100";
    v->scrollToTop(0.5f, true);
    frames(10);
    // Only the bounds are checked on the way, so the test does not depend on the easing curve. Ten
    // frames must fall short of the half second and forty must cover it.
    const float midway = v->getInnerContainerPosition().y;
    EXPECT_LT(midway, 0.f);
    EXPECT_GT(midway, -300.f);
    frames(30);
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, -300));
}

TEST_F(ScrollViewTest, InnerSizeKeepsTheTopAndNeverShrinksBelowTheView) {
    ScrollView* v = view(false);
    // Both sides are raised to the view's size. Content as large as the view has no range to
    // scroll, so the container stands at (0, 0).
    v->setInnerContainerSize(Size(50, 50));
    EXPECT_EQ(v->getInnerContainerSize(), Size(200, 100));
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, 0));
    v->setInnerContainerSize(Size(200, 250));
    // The new top position is 100 - 250 = -150.
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, -150)) << "content top stays at the view's top";
}

TEST_F(ScrollViewTest, ChildrenGoToTheInnerContainer) {
    ScrollView* v = view(false);
    Node* child = Node::create();
    // The view hands the child on to its inner container, and lookup by tag and removal work on
    // that container too. The container itself stays when the children are removed.
    v->addChild(child, 0, 7);
    EXPECT_EQ(child->getParent(), v->getInnerContainer());
    EXPECT_EQ(v->getChildByTag(7), child);
    v->removeAllChildren();
    EXPECT_EQ(v->getInnerContainer()->getChildrenCount(), 0u);
}

TEST_F(ScrollViewTest, DraggingAButtonScrollsAndCancelsItsClick) {
    ScrollView* v = view(false);
    frame("b.png", 100, 50);
    ui::Button* b = ui::Button::create("b.png", "", "", Widget::TextureResType::PLIST);
    b->setAnchorPoint(Vec2(0, 0));
    // With the container at y = -300, the button covers y 0 to 50 of the view, which is where both
    // drags start.
    b->setPosition(Vec2(0, 300));  // in view at the top
    v->addChild(b);
    int clicks = 0;
    b->addClickEventListener([&](Ref*) { ++clicks; });
    // One point of movement still counts as a tap and must not scroll.
    drag({50, 25}, {50, 26});
    EXPECT_EQ(clicks, 1) << "a tap is a click";
    drag({50, 10}, {50, 45});
    EXPECT_EQ(clicks, 1) << "a drag is not";
    // The 35 points of the second drag alone give -300 + 35 = -265, so the tap before it left the
    // content in place.
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, -265));
}

TEST_F(ScrollViewTest, ScrollBarFollowsTheCornerOffset) {
    ScrollView* v = view(false);
    v->setScrollBarPositionFromCorner(Vec2(5, 10));
    LayerColor* bar = v->getVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    // Track 80 points (100 - 2 x 10); the bar is a quarter of it, at its top.
    EXPECT_EQ(bar->getContentSize(), Size(4, 20));
    // The bar is 4 wide and 5 from the right edge, which puts its left side at 191. Its lower edge
    // is at 10 + 80 - 20 = 70 when the top is shown, and at 10 when the bottom is.
    EXPECT_EQ(bar->getPosition(), Vec2(200 - 5 - 4, 70));
    v->jumpToBottom();
    EXPECT_EQ(bar->getPosition(), Vec2(191, 10));
    // Switching the bars off makes the getter return null, so `bar` is not read after this.
    v->setScrollBarEnabled(false);
    EXPECT_EQ(v->getVerticalScrollBar(), nullptr);
    EXPECT_EQ(v->getHorizontalScrollBar(), nullptr) << "no horizontal bar for vertical scrolling";
}

class PageViewTest : public UiTest {
public:
    PageView* pages(int count) {
        PageView* p = PageView::create();
        p->setAnchorPoint(Vec2(0, 0));
        p->setContentSize(Size(200, 100));
        for (int i = 0; i < count; ++i) {
            Widget* page = Widget::create();
            // The names carry the original index, so a test can tell which page is left after a
            // removal.
            page->setName("page" + std::to_string(i));
            p->addPage(page);
        }
        scene_->addChild(p);
        return p;
    }
};

TEST_F(PageViewTest, PagesSitSideBySideAtTheViewSize) {
    PageView* p = pages(3);
    EXPECT_EQ(p->getInnerContainerSize(), Size(600, 100));
    EXPECT_EQ(p->getItem(2)->getContentSize(), Size(200, 100));
    // Slot 2 spans x 400 to 600, and its middle is 500.
    EXPECT_EQ(p->getItem(2)->getPosition(), Vec2(500, 50)) << "centre anchor in its slot";
    EXPECT_EQ(p->getItem(3), nullptr);
}

TEST_F(PageViewTest, SwipesTurnOnePageWithinBounds) {
    PageView* p = pages(3);
    int turns = 0;
    p->addEventListener([&](Ref*, PageView::EventType) { ++turns; });
    struct Case {
        const char* name;
        Vec2 from, to;
        int expected;
    };
    // The cases build on each other: each starts on the page the last one left, so their order
    // matters and nothing is reset between them.
    const Case cases[] = {
        {"short drag stays", {100, 50}, {90, 50}, 0},
        {"swipe left: next", {150, 50}, {50, 50}, 1},
        {"again", {150, 50}, {50, 50}, 2},
        {"past the last page: stays last", {150, 50}, {20, 50}, 2},
        {"swipe right: back", {50, 50}, {150, 50}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drag(c.from, c.to);
        // The page turn needs time after the finger lifts; the position is exact only once it has
        // settled.
        frames(30);
        EXPECT_EQ(p->getCurrentPageIndex(), c.expected);
        EXPECT_EQ(p->getInnerContainerPosition(), Vec2(-200.f * static_cast<float>(c.expected), 0));
    }
    // The turns are 0 to 1, 1 to 2 and 2 back to 1. The short drag and the swipe past the last
    // page do not notify.
    EXPECT_EQ(turns, 3);
}

TEST_F(PageViewTest, CurrentPageIsKeptInRange) {
    PageView* p = pages(3);
    p->setCurrentPageIndex(9);
    EXPECT_EQ(p->getCurrentPageIndex(), 2);
    p->setCurrentPageIndex(-4);
    EXPECT_EQ(p->getCurrentPageIndex(), 0);
    p->removePageAtIndex(0);
    // Index 7 does not exist and is ignored, so only one of the three pages goes and the former
    // second page moves to index 0.
    p->removePageAtIndex(7);
    EXPECT_EQ(p->getPageCount(), 2u);
    EXPECT_EQ(p->getItem(0)->getName(), "page1");
    // Without pages there is no valid index; the view reports 0 after both a request for page 3
    // and a swipe.
    PageView* empty = pages(0);
    empty->setCurrentPageIndex(3);
    drag({150, 50}, {20, 50});
    EXPECT_EQ(empty->getCurrentPageIndex(), 0);
}

TEST_F(PageViewTest, IndicatorHasADotPerPage) {
    PageView* p = pages(4);
    p->setIndicatorEnabled(true);
    ASSERT_NE(p->getIndicator(), nullptr);
    EXPECT_EQ(p->getIndicator()->getChildrenCount(), 4u);
    // The indicator is centred across the 200-point width, 10 points above the lower edge.
    EXPECT_EQ(p->getIndicator()->getPosition(), Vec2(100, 10));
    p->setIndicatorEnabled(false);
    EXPECT_EQ(p->getIndicator(), nullptr);
}

}  // namespace
}  // namespace engine::testing
