#include "qv/facebook_ads/Bridge.h"

#include "qv/ads/NetworkMessages.h"
#include "qv/ads/NullInterstitialAd.h"
#include "qv/ads/NullRewardedVideo.h"
#include "qv/core/PlatformBridge.h"
#include "qv/core/StringUtils.h"
#include "qv/facebook_ads/InterstitialAd.h"
#include "qv/facebook_ads/RewardedVideo.h"

namespace qv {
namespace facebook_ads {

Bridge::Bridge() : Bridge(core::Logger::getSystemLogger()) {}

Bridge::Bridge(core::Logger& logger) : Bridge(core::getPlatformBridge(), logger) {}

Bridge::Bridge(core::IMessageBridge& bridge, core::Logger& logger) : bridge_(bridge), logger_(logger) {}

bool Bridge::ask(const char* tag, const std::string& message, const char* operation) const {
    return core::toBool(ads::callNetwork(bridge_, tag, message, operation));
}

std::string Bridge::getTestDeviceHash() const {
    return ads::callNetwork(bridge_, "FacebookAds_getTestDeviceHash", std::string(), __PRETTY_FUNCTION__);
}

void Bridge::addTestDevice(const std::string& hash) {
    ads::callNetwork(bridge_, "FacebookAds_addTestDevice", hash, __PRETTY_FUNCTION__);
}

void Bridge::clearTestDevices() {
    ads::callNetwork(bridge_, "FacebookAds_clearTestDevices", std::string(), __PRETTY_FUNCTION__);
}

std::shared_ptr<ads::IInterstitialAd> Bridge::createInterstitialAd(const std::string& placementId) {
    if (!ask("FacebookAds_createInterstitialAd", placementId, __PRETTY_FUNCTION__)) {
        return std::make_shared<ads::NullInterstitialAd>();
    }
    return std::make_shared<InterstitialAd>(bridge_, logger_, this, placementId);
}

bool Bridge::destroyInterstitialAd(const std::string& placementId) {
    return ask("FacebookAds_destroyInterstitialAd", placementId, __PRETTY_FUNCTION__);
}

std::shared_ptr<ads::IRewardedVideo> Bridge::createRewardedVideo(const std::string& placementId) {
    if (!ask("FacebookAds_createRewardVideoAd", placementId, __PRETTY_FUNCTION__)) {
        return std::make_shared<ads::NullRewardedVideo>(logger_);
    }
    return std::make_shared<RewardedVideo>(bridge_, logger_, placementId);
}

bool Bridge::destroyRewardVideoAd(const std::string& placementId) {
    return ask("FacebookAds_destroyRewardVideoAd", placementId, __PRETTY_FUNCTION__);
}

}  // namespace facebook_ads
}  // namespace qv
