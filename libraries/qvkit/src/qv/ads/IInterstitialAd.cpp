#include "qv/ads/IInterstitialAd.h"

#include "qv/ads/MediationManager.h"

namespace qv {
namespace ads {

IInterstitialAd::~IInterstitialAd() {
    MediationManager::getInstance().destroyInterstitialAd();
}

void IInterstitialAd::setOnClickedCallback(const ClickedCallback& callback) {
    clickedCallback_ = callback;
}

void IInterstitialAd::setResultCallback(const ResultCallback& callback) {
    resultCallback_ = callback;
}

// Each callback runs from a copy: a relay empties the callback that is running.
void IInterstitialAd::setDone() {
    const ResultCallback callback = resultCallback_;
    if (callback) {
        callback();
    }
}

void IInterstitialAd::performClick() {
    doOnClicked();
}

void IInterstitialAd::doOnClicked() {
    const ClickedCallback callback = clickedCallback_;
    if (callback) {
        callback();
    }
}

}  // namespace ads
}  // namespace qv
