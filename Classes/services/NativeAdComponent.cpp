/*
 * Drives one place's native ad from two repeating timers on the owner node. onAdd either shows the
 * ad at once or starts the polling timer; the poll that finds an ad loaded cancels that timer,
 * shows the ad and starts the refreshing timer. Showing and hiding both pass through showNativeAd.
 * onRemove undoes it all.
 */
#include "services/NativeAdComponent.h"

#include <climits>
#include <cstdint>
#include <memory>

#include "engine/director/Scheduler.h"
#include "iap/IAPManager.h"
#include "managers/Breadcrumb.h"
#include "qv/core/StringUtils.h"
#include "qv/stagekit/Dialog.h"
#include "qv/stagekit/DialogManager.h"
#include "qv/stagekit/QVDialogUtils.h"
#include "services/ServiceLocator.h"

namespace fortara {

namespace {

// The box of the node and all its descendants, in its parent's space.
engine::Size cascadedSize(const engine::Node* node) {
    const engine::Rect own = qv::getCascadeContentSize(node, UINT_MAX);
    // The transform brings in the node's own scale, but not that of nodes further up: a 100 x 50
    // box on a node scaled by 2 gives 200 x 100.
    return node->getNodeToParentTransform().applyToRect(own).size;
}

}  // namespace

NativeAdComponent* NativeAdComponent::create(AdsInterface::AdSpaceId place, engine::Node* target,
                                             const engine::Vec2& position) {
    FORTARA_BREADCRUMB();
    auto* component = new NativeAdComponent();
    if (!component->initWithParams(place, target, position)) {
        delete component;
        return nullptr;
    }
    component->autorelease();
    return component;
}

bool NativeAdComponent::initWithParams(AdsInterface::AdSpaceId place, engine::Node* target,
                                       const engine::Vec2& position) {
    FORTARA_BREADCRUMB();
    place_ = place;
    target_ = target;
    position_ = position;
    // The timer keys are built from this name, so it must not change while a timer runs. Place 6
    // polls under "native_ad_component_6_polling".
    setName(qv::toString(kNamePrefix, static_cast<std::int32_t>(place)));
    return true;
}

void NativeAdComponent::onAdd() {
    FORTARA_BREADCRUMB();
    engine::Component::onAdd();
    if (ServiceLocator::getAds()->hasNativeAd(place_)) {
        showNativeAdWithAutoRefreshing();
        return;
    }
    getOwner()->schedule([this](float dt) { pollNativeAd(dt); }, kPollSeconds, engine::kRepeatForever, kPollSeconds,
                         pollingKey());
}

void NativeAdComponent::onRemove() {
    FORTARA_BREADCRUMB();
    engine::Component::onRemove();
    showNativeAd(false);
    // Either timer may be the one running, so both are cancelled; their lambdas hold a bare
    // pointer to this component, which may be gone by the next tick.
    if (getOwner() != nullptr) {
        getOwner()->unschedule(pollingKey());
        getOwner()->unschedule(refreshingKey());
    }
}

void NativeAdComponent::showNativeAdWithAutoRefreshing() {
    showNativeAd(true);
    getOwner()->schedule([this](float dt) { refreshNativeAd(dt); }, kRefreshSeconds, engine::kRepeatForever,
                         kRefreshSeconds, refreshingKey());
}

void NativeAdComponent::showNativeAd(bool show) {
    FORTARA_BREADCRUMB();
    if (!target_) {
        return;
    }
    // Hiding comes before the ad-free check, so an ad put up earlier can still be taken down once
    // ads are switched off.
    if (!show) {
        ServiceLocator::getAds()->hideNativeAd(place_);
    } else if (!IAPManager::getInstance().isAdFree()) {
        // The box is measured at each show, so a refresh follows a target that has changed size.
        ServiceLocator::getAds()->showNativeAd(place_, position_, cascadedSize(target_.get()));
    }
}

void NativeAdComponent::pollNativeAd(float) {
    FORTARA_BREADCRUMB();
    // The timer keeps ticking here but asks for no load.
    if (!target_ || IAPManager::getInstance().isAdFree()) {
        return;
    }
    AdsInterface* ads = ServiceLocator::getAds();
    if (!ads->hasNativeAd(place_)) {
        ads->loadNativeAd(place_);
        return;
    }
    // Polling ends before refreshing starts, so the two timers do not overlap.
    getOwner()->unschedule(pollingKey());
    showNativeAdWithAutoRefreshing();
}

void NativeAdComponent::refreshNativeAd(float) {
    FORTARA_BREADCRUMB();
    if (!target_) {
        return;
    }
    const std::shared_ptr<qv::stagekit::IDialogManager> dialogs = qv::stagekit::LegacyDialogManager::getInstance();
    const qv::stagekit::Dialog* top = dialogs ? dialogs->getTopDialog() : nullptr;
    // With another dialog on top this tick is skipped: an ad already up stays as it is, and the
    // next try comes 30 s later.
    if (top == nullptr || top == getOwner()) {
        showNativeAd(false);
        showNativeAd(true);
    }
}

void NativeAdComponent::resume() {
    FORTARA_BREADCRUMB();
    showNativeAd(true);
}

void NativeAdComponent::pause() {
    FORTARA_BREADCRUMB();
    showNativeAd(false);
}

}  // namespace fortara
