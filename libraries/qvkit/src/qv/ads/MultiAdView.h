// Several network views in priority order, shown as one: each showing puts the first loaded
// child on screen, and the geometry set on the form goes to every child. A shown ad counts as
// used, so the next load asks that child to load again once it is off screen.
#pragma once

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "qv/ads/IAdView.h"

namespace qv {
namespace ads {

class MultiAdView : public IAdView {
public:
    MultiAdView();
    // Takes the load callbacks it set off the children, who outlive it.
    ~MultiAdView() override;

    // Appends a child and sets its load callback: a true result marks it loaded. A child reports
    // its loads to the multi view it was last added to.
    void addItem(const std::shared_ptr<IAdView>& item);

    // Some child is loaded.
    bool isLoaded() const override;
    // Asks every child to load, except those loaded and, while the view is visible, the one on
    // screen.
    void load() override;

    // The stored value; set ones go to every child too.
    std::pair<float, float> getAnchor() const override { return anchor_; }
    void setAnchor(float x, float y) override;
    std::pair<int, int> getPosition() const override { return position_; }
    void setPosition(int x, int y) override;
    // The size set on the form; until one is set, the largest width and the largest height over
    // the children.
    std::pair<int, int> getSize() const override;
    void setSize(int width, int height) override;

    // Hides every child; showing puts the first loaded child on screen (it is used up), or
    // again the one shown last when none is loaded.
    void setVisible(bool visible) override;
    // Hands the callback to the current children; children added later do not get it.
    void setOnClickedCallback(const ClickedCallback& callback) override;

    // The form never runs its own load callback.

private:
    using LoadedSet = std::set<std::shared_ptr<IAdView>>;

    // A child's load callback. It holds the loaded set and the child weakly: the child outlives
    // the form, and holding itself would keep it alive for good.
    struct LoadRelay {
        std::weak_ptr<LoadedSet> loaded;
        std::weak_ptr<IAdView> child;

        void operator()(bool loadedNow) const;
    };

    bool isOwn(const LoadCallback& callback) const;
    // Walks a copy: a child's answer may add a child.
    template <typename Function>
    void forEachChild(Function function) const {
        const auto children = children_;
        for (const auto& child : children) {
            function(*child);
        }
    }

    std::vector<std::shared_ptr<IAdView>> children_;
    std::shared_ptr<LoadedSet> loaded_;
    std::shared_ptr<IAdView> active_;
    std::pair<float, float> anchor_{0.0F, 0.0F};
    std::pair<int, int> position_{0, 0};
    std::pair<int, int> size_{0, 0};
    bool customSize_ = false;
    bool visible_ = false;
};

}  // namespace ads
}  // namespace qv
