// The Facebook Audience Network plug-in: the entry to the network's SDK in the app's Java part,
// over the message bridge. It creates the network's full-screen ads and its banner and native
// views, each mirroring one Java-side object named by its placement id; a creation the Java
// side refuses (any answer but "true") gives the null ad of the kind. The ads keep a pointer to the plug-in, which
// must outlive them; it keeps no list of them.
//
// Threads: built on the engine thread; everything else, the ads' events included, on the
// Android UI thread, so the plug-in takes no lock. Every call blocks until the Java side answers.
#pragma once

#include <memory>
#include <string>

#include "qv/ads/IAdView.h"
#include "qv/ads/IInterstitialAd.h"
#include "qv/ads/IRewardedVideo.h"
#include "qv/core/IMessageBridge.h"
#include "qv/core/Logger.h"
#include "qv/facebook_ads/BannerAdSize.h"
#include "qv/facebook_ads/NativeAdLayout.h"

namespace qv {
namespace facebook_ads {

class Bridge {
public:
    // The platform bridge (the process-wide message bridge outside tests) and the system logger.
    Bridge();
    explicit Bridge(core::Logger& logger);
    Bridge(core::IMessageBridge& bridge, core::Logger& logger);

    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    // test devices
    // This device's test hash, as the Java side answers it.
    std::string getTestDeviceHash() const;
    void addTestDevice(const std::string& hash);
    void clearTestDevices();

    // ads
    std::shared_ptr<ads::IInterstitialAd> createInterstitialAd(const std::string& placementId);
    // Called by the interstitials' destructors.
    bool destroyInterstitialAd(const std::string& placementId);
    std::shared_ptr<ads::IRewardedVideo> createRewardedVideo(const std::string& placementId);
    bool destroyRewardVideoAd(const std::string& placementId);

    // views
    std::shared_ptr<ads::IAdView> createBannerAd(const std::string& placementId, BannerAdSize size);
    // Called by the banners' destructors.
    bool destroyBannerAd(const std::string& placementId);
    std::shared_ptr<ads::IAdView> createNativeAd(const std::string& placementId, const std::string& layoutName,
                                                 const NativeAdLayout& layout);
    bool destroyNativeAd(const std::string& placementId);

private:
    // True when the Java side answered exactly "true".
    bool ask(const char* tag, const std::string& message, const char* operation) const;

    core::IMessageBridge& bridge_;
    core::Logger& logger_;
};

}  // namespace facebook_ads
}  // namespace qv
