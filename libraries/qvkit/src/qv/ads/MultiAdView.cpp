/*
 * Drives several child views as one, keeping a set of those that have reported a load and not been
 * shown since. Relays on the children fill the set, load skips its members, and showing takes one
 * out. Geometry and click callbacks are passed straight on to the children present at the time.
 */
#include "qv/ads/MultiAdView.h"

#include <algorithm>

namespace qv {
namespace ads {

void MultiAdView::LoadRelay::operator()(bool loadedNow) const {
    // A failed load leaves an earlier success in the set.
    if (!loadedNow) {
        return;
    }
    const auto set = loaded.lock();
    const auto view = child.lock();
    if (set && view) {
        set->insert(view);
    }
}

MultiAdView::MultiAdView() : loaded_(std::make_shared<LoadedSet>()) {}

MultiAdView::~MultiAdView() {
    for (const auto& child : children_) {
        if (isOwn(child->getLoadCallback())) {
            child->setLoadCallback(nullptr);
        }
    }
}

bool MultiAdView::isOwn(const LoadCallback& callback) const {
    const LoadRelay* relay = callback.target<LoadRelay>();
    // Compares the set itself, not its contents: a child since added to another multi view carries
    // that view's relay, which the destructor must leave in place. An expired relay locks to null
    // and never matches, as loaded_ is set at construction.
    return relay != nullptr && relay->loaded.lock() == loaded_;
}

void MultiAdView::addItem(const std::shared_ptr<IAdView>& item) {
    children_.push_back(item);
    item->setLoadCallback(LoadRelay{loaded_, item});
}

bool MultiAdView::isLoaded() const {
    return !loaded_->empty();
}

void MultiAdView::load() {
    // A child may report its load inside load, or a callback add a child.
    const auto children = children_;
    for (const auto& child : children) {
        if ((visible_ && child == active_) || loaded_->count(child) != 0) {
            continue;
        }
        child->load();
    }
}

void MultiAdView::setAnchor(float x, float y) {
    anchor_ = {x, y};
    forEachChild([&](IAdView& child) { child.setAnchor(x, y); });
}

void MultiAdView::setPosition(int x, int y) {
    position_ = {x, y};
    forEachChild([&](IAdView& child) { child.setPosition(x, y); });
}

std::pair<int, int> MultiAdView::getSize() const {
    if (customSize_) {
        return size_;
    }
    // Each axis is taken separately, so children of 320x50 and 300x250 give 320x250, a size
    // neither of them has.
    std::pair<int, int> largest{0, 0};
    for (const auto& child : children_) {
        const auto size = child->getSize();
        largest.first = std::max(largest.first, size.first);
        largest.second = std::max(largest.second, size.second);
    }
    return largest;
}

void MultiAdView::setSize(int width, int height) {
    size_ = {width, height};
    customSize_ = true;
    forEachChild([&](IAdView& child) { child.setSize(width, height); });
}

void MultiAdView::setVisible(bool visible) {
    visible_ = visible;
    // Hiding all of them first keeps the previously shown child from staying up beside the new
    // one.
    forEachChild([](IAdView& child) { child.setVisible(false); });
    if (!visible) {
        return;
    }
    const auto firstLoaded = std::find_if(children_.begin(), children_.end(),
                                          [this](const auto& child) { return loaded_->count(child) != 0; });
    if (firstLoaded != children_.end()) {
        active_ = *firstLoaded;
        // With A and B loaded, the first showing takes A and the second B; a third, with no load
        // in between, finds the set empty and shows B again.
        loaded_->erase(active_);
    }
    // The local copy keeps the child alive during the call even if a callback changes active_. It
    // is null while no child has ever been picked.
    const auto active = active_;
    if (active) {
        active->setVisible(true);
    }
}

void MultiAdView::setOnClickedCallback(const ClickedCallback& callback) {
    forEachChild([&](IAdView& child) { child.setOnClickedCallback(callback); });
}

}  // namespace ads
}  // namespace qv
