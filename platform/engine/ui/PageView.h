// A horizontal scroll view of pages, each as large as the view. A drag of more than a
// fraction of the page width turns to the next or previous page when released; a shorter
// one returns to the current page. Widget children added to a page view become pages. An
// optional indicator shows one dot per page, the current one highlighted.
#pragma once

#include <functional>
#include <vector>

#include "engine/ui/ScrollView.h"

namespace engine::ui {

class PageView : public ScrollView {
public:
    enum class EventType { TURNING };
    using ccPageViewCallback = std::function<void(Ref* sender, EventType type)>;

    static PageView* create();
    bool init() override;

    // pages

    void addPage(Widget* page);
    // An index past the end appends.
    void insertPage(Widget* page, int index);
    void removePage(Widget* page);
    void removePageAtIndex(std::size_t index);
    void removeAllPages();
    std::vector<Widget*> getPages() const;
    std::size_t getPageCount() const { return pages_.size(); }
    Widget* getItem(std::size_t index) const { return index < pages_.size() ? pages_[index].get() : nullptr; }

    // current page

    // Out-of-range indexes are brought to the first or last page.
    void setCurrentPageIndex(int index);
    // Scrolls to the page over `seconds`.
    void scrollToPage(int index, float seconds = kPageTurnSeconds);
    int getCurrentPageIndex() const { return currentPageIndex_; }

    // indicator

    void setIndicatorEnabled(bool enabled);
    bool getIndicatorEnabled() const { return indicator_ != nullptr; }
    // Where the dots are centred, in fractions of the view's size; (0.5, 0.1) by default.
    void setIndicatorPositionAsAnchorPoint(const Vec2& anchor);
    const Vec2& getIndicatorPositionAsAnchorPoint() const { return indicatorAnchor_; }
    void setIndicatorSpaceBetweenIndexNodes(float points);
    void setIndicatorSelectedIndexColor(const Color3B& color);
    void setIndicatorIndexNodesColor(const Color3B& color);
    // The dots' node (none while off).
    Node* getIndicator() const { return indicator_; }

    using ScrollView::addEventListener;
    void addEventListener(ccPageViewCallback callback) { pageCallback_ = std::move(callback); }

    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void setDirection(Direction direction) override;
    std::string getDescription() const override { return "PageView"; }

    // Seconds a page turn takes.
    static constexpr float kPageTurnSeconds = 0.3f;

protected:
    PageView();

    void onSizeChanged() override;
    void handleReleaseLogic(Touch* touch) override;
    Widget* createCloneInstance() override;
    void copyClonedWidgetChildren(Widget* model) override;
    void layoutPages();
    void updateIndicator();
    int clampIndex(int index) const;

    // Held, so a page taken out of the tree by other means stays valid here.
    std::vector<RefPtr<Widget>> pages_;
    int currentPageIndex_ = 0;
    Node* indicator_ = nullptr;
    Vec2 indicatorAnchor_{0.5f, 0.1f};
    float indicatorSpace_ = 23.f;
    Color3B indicatorSelectedColor_{100, 100, 255};
    Color3B indicatorColor_{255, 255, 255};
    ccPageViewCallback pageCallback_;
};

}  // namespace engine::ui
