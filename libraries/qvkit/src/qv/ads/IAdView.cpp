#include "qv/ads/IAdView.h"

namespace qv {
namespace ads {

void IAdView::setOnClickedCallback(const ClickedCallback& callback) {
    clickedCallback_ = callback;
}

void IAdView::setLoadCallback(const LoadCallback& callback) {
    loadCallback_ = callback;
}

// Each callback runs from a copy: it may replace itself while it runs.
void IAdView::setLoadResult(bool loaded) {
    const LoadCallback callback = loadCallback_;
    if (callback) {
        callback(loaded);
    }
}

void IAdView::performClick() {
    const ClickedCallback callback = clickedCallback_;
    if (callback) {
        callback();
    }
}

}  // namespace ads
}  // namespace qv
