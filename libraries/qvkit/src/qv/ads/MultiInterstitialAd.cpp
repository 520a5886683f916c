#include "qv/ads/MultiInterstitialAd.h"

#include "qv/ads/FullScreenFallback.h"
#include "qv/ads/MediationManager.h"

namespace qv {
namespace ads {

MultiInterstitialAd::MultiInterstitialAd()
    : fallback_(std::make_shared<detail::FullScreenFallback<IInterstitialAd>>([this] { setDone(); })) {}

// The delivered completion of a child on screen would otherwise reach this form through its
// relay while the base destructor runs, after this part is gone.
MultiInterstitialAd::~MultiInterstitialAd() {
    fallback_->detach();
    MediationManager::getInstance().destroyInterstitialAd();
}

void MultiInterstitialAd::addItem(const std::shared_ptr<IInterstitialAd>& item) {
    fallback_->addItem(item);
}

bool MultiInterstitialAd::isLoaded() const {
    return fallback_->isLoaded();
}

void MultiInterstitialAd::load() {
    fallback_->load();
}

bool MultiInterstitialAd::show() {
    return fallback_->show(MediationManager::getInstance().isShowingInterstitialAd());
}

void MultiInterstitialAd::setOnClickedCallback(const ClickedCallback& callback) {
    fallback_->setOnClickedCallback(callback);
}

}  // namespace ads
}  // namespace qv
