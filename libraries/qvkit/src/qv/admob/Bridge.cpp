/*
 * Turns AdMob operations into named messages to the Java side and hands out the objects that stand
 * for its ads. A create method first asks the Java side to make the ad and builds the matching
 * object only on a yes; on a no it returns a null object, so callers get a usable pointer either
 * way. A banner keeps a plain pointer to this bridge and calls back through it when destroyed, so
 * the bridge must outlive the banners it made.
 */
#include "qv/admob/Bridge.h"

#include <nlohmann/json.hpp>

#include "qv/admob/BannerAd.h"
#include "qv/admob/InterstitialAd.h"
#include "qv/admob/NativeAd.h"
#include "qv/admob/RewardedVideo.h"
#include "qv/ads/NetworkMessages.h"
#include "qv/ads/NullAdView.h"
#include "qv/ads/NullInterstitialAd.h"
#include "qv/ads/NullRewardedVideo.h"
#include "qv/core/PlatformBridge.h"
#include "qv/core/StringUtils.h"

namespace qv {
namespace admob {

Bridge::Bridge() : Bridge(core::Logger::getSystemLogger()) {}

Bridge::Bridge(core::Logger& logger) : Bridge(core::getPlatformBridge(), logger) {}

// The other constructors end up here, after filling in the system logger and the platform's
// message bridge.
Bridge::Bridge(core::IMessageBridge& bridge, core::Logger& logger) : bridge_(bridge), logger_(logger) {
    logger_.debug("%s", __PRETTY_FUNCTION__);
}

Bridge::~Bridge() {
    logger_.debug("%s", __PRETTY_FUNCTION__);
}

// Sends one plain string and reads the text reply as yes or no; this is enough where the ad id is
// the whole message.
bool Bridge::ask(const char* tag, const std::string& message, const char* operation) {
    return core::toBool(ads::callNetwork(bridge_, tag, message, operation));
}

// The same for messages that carry several named values, sent as JSON.
bool Bridge::askWith(const char* tag, const nlohmann::json& payload, const char* operation) {
    return core::toBool(ads::callNetwork(bridge_, tag, payload, operation));
}

// The reply is dropped, so a caller does not learn here whether the Java side succeeded.
void Bridge::initialize(const std::string& applicationId) {
    ads::callNetwork(bridge_, "AdMob_initialize", applicationId, __PRETTY_FUNCTION__);
}

std::string Bridge::getEmulatorTestDeviceHash() {
    return ads::callNetwork(bridge_, "AdMob_getEmulatorTestDeviceHash", std::string(), __PRETTY_FUNCTION__);
}

void Bridge::addTestDevice(const std::string& hash) {
    ads::callNetwork(bridge_, "AdMob_addTestDevice", hash, __PRETTY_FUNCTION__);
}

std::shared_ptr<ads::IAdView> Bridge::createBannerAd(const std::string& adId, BannerAdSize size) {
    logger_.debug("%s: id = %s", __PRETTY_FUNCTION__, adId.c_str());
    // The size travels as its number: SmartBanner is sent as "ad_size" 2, so the enum's values
    // must stay in step with the Java side.
    if (!askWith("AdMob_createBannerAd", {{"ad_id", adId}, {"ad_size", static_cast<int>(size)}},
                 __PRETTY_FUNCTION__)) {
        return std::make_shared<ads::NullAdView>();
    }
    return std::make_shared<BannerAd>(bridge_, this, adId);
}

// Called by BannerAd's destructor while its handlers are still in place. The ad id alone tells the
// Java side which banner is meant.
bool Bridge::destroyBannerAd(const std::string& adId) {
    logger_.debug("%s: id = %s", __PRETTY_FUNCTION__, adId.c_str());
    return ask("AdMob_destroyBannerAd", adId, __PRETTY_FUNCTION__);
}

std::shared_ptr<ads::IAdView> Bridge::createNativeAd(const std::string& adId, const std::string& layoutName,
                                                     const NativeAdLayout& layout) {
    logger_.debug("%s: id = %s", __PRETTY_FUNCTION__, adId.c_str());
    // The layout is converted to JSON and nested under "identifiers", beside the name of the
    // layout it belongs to.
    if (!askWith("AdMob_createNativeAd",
                 {{"ad_id", adId}, {"identifiers", nlohmann::json(layout)}, {"layout_name", layoutName}},
                 __PRETTY_FUNCTION__)) {
        return std::make_shared<ads::NullAdView>();
    }
    return std::make_shared<NativeAd>(bridge_, logger_, this, adId);
}

bool Bridge::destroyNativeAd(const std::string& adId) {
    logger_.debug("%s: id = %s", __PRETTY_FUNCTION__, adId.c_str());
    return ask("AdMob_destroyNativeAd", adId, __PRETTY_FUNCTION__);
}

std::shared_ptr<ads::IInterstitialAd> Bridge::createInterstitialAd(const std::string& adId) {
    logger_.debug("%s: id = %s", __PRETTY_FUNCTION__, adId.c_str());
    if (!ask("AdMob_createInterstitialAd", adId, __PRETTY_FUNCTION__)) {
        return std::make_shared<ads::NullInterstitialAd>();
    }
    return std::make_shared<InterstitialAd>(bridge_, logger_, this, adId);
}

bool Bridge::destroyInterstitialAd(const std::string& adId) {
    logger_.debug("%s: id = %s", __PRETTY_FUNCTION__, adId.c_str());
    return ask("AdMob_destroyInterstitialAd", adId, __PRETTY_FUNCTION__);
}

std::shared_ptr<ads::IRewardedVideo> Bridge::createRewardedVideo(const std::string& adId) {
    logger_.debug("%s: id = %s", __PRETTY_FUNCTION__, adId.c_str());
    // The tags for this kind say "RewardVideo", not "RewardedVideo". They are plain strings the
    // compiler cannot check, so renaming one here means renaming it on the Java side too.
    if (!ask("AdMob_createRewardVideoAd", adId, __PRETTY_FUNCTION__)) {
        return std::make_shared<ads::NullRewardedVideo>(logger_);
    }
    return std::make_shared<RewardedVideo>(bridge_, logger_, this, adId);
}

bool Bridge::destroyRewardedVideo(const std::string& adId) {
    logger_.debug("%s: id = %s", __PRETTY_FUNCTION__, adId.c_str());
    return ask("AdMob_destroyRewardVideoAd", adId, __PRETTY_FUNCTION__);
}

}  // namespace admob
}  // namespace qv
