/*
 * Ties a banner to the life of the node it is added to. If the place has an ad when the component
 * is added, it is shown at once; otherwise a timer on the owner asks again until one is there,
 * then removes itself. Pausing and removal hide the banner, and resuming asks for it again.
 */
#include "services/BannerAdComponent.h"

#include <cstdint>

#include "engine/director/Scheduler.h"
#include "engine/scene/Node.h"
#include "iap/IAPManager.h"
#include "managers/Breadcrumb.h"
#include "qv/core/StringUtils.h"
#include "services/ServiceLocator.h"

namespace fortara {

BannerAdComponent* BannerAdComponent::create(AdsInterface::AdSpaceId place, const engine::Vec2& position) {
    FORTARA_BREADCRUMB();
    auto* component = new BannerAdComponent();
    if (!component->initWithParams(place, position)) {
        delete component;
        return nullptr;
    }
    component->autorelease();
    return component;
}

bool BannerAdComponent::initWithParams(AdsInterface::AdSpaceId place, const engine::Vec2& position) {
    FORTARA_BREADCRUMB();
    place_ = place;
    position_ = position;
    setName(qv::toString(kNamePrefix, static_cast<std::int32_t>(place)));
    return true;
}

void BannerAdComponent::onAdd() {
    FORTARA_BREADCRUMB();
    engine::Component::onAdd();
    if (ServiceLocator::getAds()->hasBannerAd(place_)) {
        showAd(true);
        return;
    }
    getOwner()->schedule([this](float dt) { pollAd(dt); }, kPollSeconds, engine::kRepeatForever, kPollSeconds,
                         pollingKey());
}

void BannerAdComponent::onRemove() {
    FORTARA_BREADCRUMB();
    engine::Component::onRemove();
    showAd(false);
    if (getOwner() != nullptr) {
        // The timer belongs to the owner and its callback holds this component, so left running it
        // could call a component already destroyed.
        getOwner()->unschedule(pollingKey());
    }
}

void BannerAdComponent::showAd(bool show) {
    FORTARA_BREADCRUMB();
    if (!show) {
        // Hiding skips the ad-free test, so a banner shown before the game became ad-free can
        // still be taken down.
        ServiceLocator::getAds()->hideBannerAd(place_);
    } else if (!IAPManager::getInstance().isAdFree()) {
        ServiceLocator::getAds()->showBannerAd(place_, position_);
    }
}

void BannerAdComponent::pollAd(float) {
    FORTARA_BREADCRUMB();
    // While the game is ad-free the timer keeps running, so a later poll can still show the banner
    // if that state ends.
    if (IAPManager::getInstance().isAdFree() || !ServiceLocator::getAds()->hasBannerAd(place_)) {
        return;
    }
    getOwner()->unschedule(pollingKey());
    showAd(true);
}

void BannerAdComponent::resume() {
    FORTARA_BREADCRUMB();
    showAd(true);
}

void BannerAdComponent::pause() {
    FORTARA_BREADCRUMB();
    showAd(false);
}

}  // namespace fortara
