/*
 * Lays out widgets side by side as pages in the scroll view's inner container and turns between
 * them. pages_ fixes their order, and layoutPages() derives sizes, positions and the container's
 * width from it after each change of pages or view size. The container's x is minus the page index
 * times the view width. A released touch becomes a page index and goes to scrollToPage(), which
 * uses the base class's automatic scroll. Indicator dots are rebuilt from the page count and the
 * current index.
 */
#include "engine/ui/PageView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene/LayerColor.h"

namespace engine::ui {

namespace {
// The part of a page width a drag must cover to turn the page.
constexpr float kPageTurnFraction = 0.15f;
// Side of an indicator dot, in points.
constexpr float kDotSize = 8.f;
// Above the pages.
constexpr int kIndicatorZOrder = std::numeric_limits<int>::max() - 1;
}  // namespace

PageView::PageView() {
    direction_ = Direction::HORIZONTAL;
}

PageView* PageView::create() {
    auto* view = new PageView();
    if (!view->init()) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool PageView::init() {
    if (!ScrollView::init()) {
        return false;
    }
    // Bars follow their own flag, so it is cleared after the base is set up, and
    // updateScrollBars() then drops any bar already made.
    scrollBarEnabled_ = false;
    updateScrollBars();
    return true;
}

// Pages only ever scroll sideways.
void PageView::setDirection(Direction) {
    ScrollView::setDirection(Direction::HORIZONTAL);
}

// pages

std::vector<Widget*> PageView::getPages() const {
    std::vector<Widget*> pages;
    for (const auto& page : pages_) pages.push_back(page.get());
    return pages;
}

void PageView::addPage(Widget* page) {
    insertPage(page, static_cast<int>(pages_.size()));
}

void PageView::insertPage(Widget* page, int index) {
    // Null and pages already held are ignored, so a widget appears in pages_ at most once.
    if (!page || std::find_if(pages_.begin(), pages_.end(),
                              [page](const RefPtr<Widget>& p) { return p.get() == page; }) != pages_.end()) {
        return;
    }
    // With three pages, -1 inserts at the front and 10 is brought down to 3, the end.
    const auto at = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(pages_.size())));
    pages_.insert(pages_.begin() + static_cast<std::ptrdiff_t>(at), RefPtr<Widget>(page));
    // Goes straight to the container, because this class's own addChild() would lead back to
    // addPage().
    innerContainer_->addChild(page);
    layoutPages();
}

void PageView::removePage(Widget* page) {
    auto it = std::find_if(pages_.begin(), pages_.end(),
                           [page](const RefPtr<Widget>& p) { return p.get() == page; });
    if (it == pages_.end()) {
        return;
    }
    // Erasing the entry may drop the last reference, and page is still used below.
    RefPtr<Widget> keep = *it;
    pages_.erase(it);
    // The page may have been taken out of the tree, or moved to another parent, by other means.
    if (page->getParent() == innerContainer_)
        innerContainer_->removeChild(page, true);
    layoutPages();
}

void PageView::removePageAtIndex(std::size_t index) {
    if (index < pages_.size()) {
        removePage(pages_[index].get());
    }
}

void PageView::removeAllPages() {
    // The list is cleared after the loop, so its references hold while the children are removed,
    // and the layout runs once instead of once per page.
    for (const auto& page : pages_) {
        if (page->getParent() == innerContainer_)
            innerContainer_->removeChild(page.get(), true);
    }
    pages_.clear();
    layoutPages();
}

void PageView::addChild(Node* child) {
    addChild(child, child ? child->getLocalZOrder() : 0);
}

void PageView::addChild(Node* child, int localZOrder) {
    if (auto* page = dynamic_cast<Widget*>(child)) {
        // addPage() takes no order, so it is set on the widget itself beforehand. Nodes that are
        // not widgets go into the inner container without becoming pages.
        page->setLocalZOrder(localZOrder);
        addPage(page);
    } else {
        ScrollView::addChild(child, localZOrder);
    }
}

void PageView::addChild(Node* child, int localZOrder, int tag) {
    if (child)
        child->setTag(tag);
    addChild(child, localZOrder);
}

void PageView::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child)
        child->setName(name);
    addChild(child, localZOrder);
}

void PageView::layoutPages() {
    const Size view = getContentSize();
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        Widget* page = pages_[i].get();
        page->setContentSize(view);
        const Vec2 anchor = page->getAnchorPoint();
        // The anchor is added so that each page fills its slot whatever its anchor is. In a view
        // 300 wide, page 1 with anchor x 0.5 is placed at 300 * 1.5 = 450 and covers 300 to 600.
        page->setPosition(Vec2(view.width * (static_cast<float>(i) + anchor.x), view.height * anchor.y));
    }
    innerContainer_->setContentSize(Size(view.width * static_cast<float>(pages_.size()), view.height));
    // Removing pages can leave the index past the end, so it is clamped before it is used for the
    // position.
    currentPageIndex_ = clampIndex(currentPageIndex_);
    // Without pages the width set above is 0, and this call brings it up to the view's. It may
    // also move the container, so the move to the current page has to follow it.
    setInnerContainerSize(innerContainer_->getContentSize());
    moveInnerContainer(Vec2(-view.width * static_cast<float>(currentPageIndex_), 0.f));
    updateIndicator();
}

void PageView::onSizeChanged() {
    ScrollView::onSizeChanged();
    if (innerContainer_) {
        layoutPages();
    }
}

// current page

int PageView::clampIndex(int index) const {
    // Without this check the upper limit would be -1, below the lower one, which std::clamp does
    // not allow.
    if (pages_.empty())
        return 0;
    return std::clamp(index, 0, static_cast<int>(pages_.size()) - 1);
}

void PageView::setCurrentPageIndex(int index) {
    // A scroll still running would move the container away again on its next update.
    stopAutoScroll();
    currentPageIndex_ = clampIndex(index);
    moveInnerContainer(Vec2(-getContentSize().width * static_cast<float>(currentPageIndex_), 0.f));
    updateIndicator();
}

void PageView::scrollToPage(int index, float seconds) {
    // The index and the dots change at once, before the scroll arrives, so getCurrentPageIndex()
    // reports the target page while it is still moving.
    currentPageIndex_ = clampIndex(index);
    updateIndicator();
    startAutoScroll(Vec2(-getContentSize().width * static_cast<float>(currentPageIndex_), 0.f), seconds,
                    true);
}

// Replaces the base's spring back: even a short drag ends in a scroll, back to the current page.
// In a view 300 wide the limit is 45 points, so a drag of -50 turns to the next page and -40
// returns.
void PageView::handleReleaseLogic(Touch* touch) {
    const float width = getContentSize().width;
    if (pages_.empty() || width <= 0.f) {
        return;
    }
    // Dragging to the left (negative) shows the next page.
    const float dragged = touch ? touch->getLocation().x - pressPosition_.x : 0.f;
    int target = currentPageIndex_;
    if (dragged < -width * kPageTurnFraction) {
        ++target;
    } else if (dragged > width * kPageTurnFraction) {
        --target;
    }
    const int before = currentPageIndex_;
    scrollToPage(target);
    // At the first or last page the target may be clamped back to the same index, and then no
    // event is sent. Otherwise TURNING goes out as the scroll starts, not when it ends.
    if (currentPageIndex_ != before && pageCallback_) {
        // A copy is called, so the listener may replace pageCallback_ while it runs.
        auto callback = pageCallback_;
        callback(this, EventType::TURNING);
    }
}

// indicator

void PageView::setIndicatorEnabled(bool enabled) {
    if (enabled == (indicator_ != nullptr)) {
        return;
    }
    if (enabled) {
        indicator_ = Node::create();
        addProtectedChild(indicator_, kIndicatorZOrder);
    } else {
        removeProtectedChild(indicator_);
        indicator_ = nullptr;
    }
    updateIndicator();
}

void PageView::setIndicatorPositionAsAnchorPoint(const Vec2& anchor) {
    indicatorAnchor_ = anchor;
    updateIndicator();
}

void PageView::setIndicatorSpaceBetweenIndexNodes(float points) {
    indicatorSpace_ = points;
    updateIndicator();
}

void PageView::setIndicatorSelectedIndexColor(const Color3B& color) {
    indicatorSelectedColor_ = color;
    updateIndicator();
}

void PageView::setIndicatorIndexNodesColor(const Color3B& color) {
    indicatorColor_ = color;
    updateIndicator();
}

void PageView::updateIndicator() {
    if (!indicator_) {
        return;
    }
    indicator_->removeAllChildren();
    const Size view = getContentSize();
    indicator_->setPosition(Vec2(view.width * indicatorAnchor_.x, view.height * indicatorAnchor_.y));
    // The size is unsigned, so subtracting 1 from an empty list would wrap around. Spacing is
    // measured from dot centre to dot centre: three pages at 23 give a span of 46.
    const float span = indicatorSpace_ * static_cast<float>(pages_.empty() ? 0 : pages_.size() - 1);
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        auto* dot = LayerColor::create();
        dot->setContentSize(Size(kDotSize, kDotSize));
        dot->setColor(static_cast<int>(i) == currentPageIndex_ ? indicatorSelectedColor_ : indicatorColor_);
        // Positions are for a dot's lower left corner, hence the half dot taken off. With three
        // pages at 23 the dots start at -27, -4 and 19, centred on -23, 0 and 23.
        dot->setPosition(
            Vec2(-span / 2 + indicatorSpace_ * static_cast<float>(i) - kDotSize / 2, -kDotSize / 2));
        indicator_->addChild(dot);
    }
}

// copies

Widget* PageView::createCloneInstance() {
    return PageView::create();
}

void PageView::copyClonedWidgetChildren(Widget* model) {
    auto* view = dynamic_cast<PageView*>(model);
    if (!view)
        return;
    // Copies are added through addPage() so that they become pages in the same order.
    for (const auto& page : view->pages_) {
        if (Widget* copy = page->clone()) {
            addPage(copy);
        }
    }
    // Must follow the pages, since the index would be clamped to 0 while there are none.
    setCurrentPageIndex(view->currentPageIndex_);
    setIndicatorEnabled(view->getIndicatorEnabled());
}

}  // namespace engine::ui
