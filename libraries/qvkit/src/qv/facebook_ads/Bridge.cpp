/*
 * Sends each operation to the Java side as one tagged message and reads the answer. Creation goes
 * in two steps: the Java side is asked first, and only after a "true" is the C++ ad built around
 * the same placement id. A refusal still gives the caller a usable object, the null ad, so the
 * create methods do not return null. Interstitials, banners and native ads receive this plug-in's
 * pointer and call the matching destroy method from their destructors.
 */
#include "qv/facebook_ads/Bridge.h"

#include <nlohmann/json.hpp>

#include "qv/ads/NetworkMessages.h"
#include "qv/ads/NullAdView.h"
#include "qv/ads/NullInterstitialAd.h"
#include "qv/ads/NullRewardedVideo.h"
#include "qv/core/PlatformBridge.h"
#include "qv/core/StringUtils.h"
#include "qv/facebook_ads/BannerAd.h"
#include "qv/facebook_ads/InterstitialAd.h"
#include "qv/facebook_ads/NativeAd.h"
#include "qv/facebook_ads/RewardedVideo.h"

namespace qv {
namespace facebook_ads {

// The constructors chain, each filling in one default: the logger here, the message bridge in the
// next.
Bridge::Bridge() : Bridge(core::Logger::getSystemLogger()) {}

Bridge::Bridge(core::Logger& logger) : Bridge(core::getPlatformBridge(), logger) {}

Bridge::Bridge(core::IMessageBridge& bridge, core::Logger& logger) : bridge_(bridge), logger_(logger) {}

// operation is the caller's __PRETTY_FUNCTION__, passed along so that the call is made under the
// public method's name and not under this helper's.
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
    // The constructor only registers handlers, so the Java-side object must already exist by this
    // point.
    return std::make_shared<InterstitialAd>(bridge_, logger_, this, placementId);
}

bool Bridge::destroyInterstitialAd(const std::string& placementId) {
    return ask("FacebookAds_destroyInterstitialAd", placementId, __PRETTY_FUNCTION__);
}

std::shared_ptr<ads::IRewardedVideo> Bridge::createRewardedVideo(const std::string& placementId) {
    if (!ask("FacebookAds_createRewardVideoAd", placementId, __PRETTY_FUNCTION__)) {
        return std::make_shared<ads::NullRewardedVideo>(logger_);
    }
    // Unlike the other ads, this one is not given the plug-in's pointer.
    return std::make_shared<RewardedVideo>(bridge_, logger_, placementId);
}

bool Bridge::destroyRewardVideoAd(const std::string& placementId) {
    return ask("FacebookAds_destroyRewardVideoAd", placementId, __PRETTY_FUNCTION__);
}

std::shared_ptr<ads::IAdView> Bridge::createBannerAd(const std::string& placementId, BannerAdSize size) {
    // Two values have to travel in one message, so it is a JSON object and not the bare placement
    // id: placement "p1" with Rectangle250 gives {"ad_id":"p1","ad_size":2}.
    const nlohmann::json payload = {{"ad_id", placementId}, {"ad_size", static_cast<int>(size)}};
    if (!core::toBool(ads::callNetwork(bridge_, "FacebookAds_createBannerAd", payload, __PRETTY_FUNCTION__))) {
        return std::make_shared<ads::NullAdView>();
    }
    return std::make_shared<BannerAd>(bridge_, this, placementId);
}

bool Bridge::destroyBannerAd(const std::string& placementId) {
    return ask("FacebookAds_destroyBannerAd", placementId, __PRETTY_FUNCTION__);
}

std::shared_ptr<ads::IAdView> Bridge::createNativeAd(const std::string& placementId, const std::string& layoutName,
                                                     const NativeAdLayout& layout) {
    // The outer braces hold key and value pairs, which nlohmann reads as an object. The layout is
    // converted to JSON on its own and nested under "identifiers", so its keys cannot clash with
    // "ad_id" or "layout_name".
    const nlohmann::json payload = {
        {"ad_id", placementId}, {"identifiers", nlohmann::json(layout)}, {"layout_name", layoutName}};
    if (!core::toBool(ads::callNetwork(bridge_, "FacebookAds_createNativeAd", payload, __PRETTY_FUNCTION__))) {
        return std::make_shared<ads::NullAdView>();
    }
    return std::make_shared<NativeAd>(bridge_, logger_, this, placementId);
}

bool Bridge::destroyNativeAd(const std::string& placementId) {
    return ask("FacebookAds_destroyNativeAd", placementId, __PRETTY_FUNCTION__);
}

}  // namespace facebook_ads
}  // namespace qv
