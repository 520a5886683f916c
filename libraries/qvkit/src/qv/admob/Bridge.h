// The AdMob plug-in: the entry to the AdMob SDK in the app's Java part, over the message
// bridge. It creates the network's ads, each mirroring one Java-side ad object named by its
// ad unit id; a creation the Java side refuses (any answer but "true") gives the null ad of
// the kind. The ads keep a pointer to the plug-in, which must outlive them. Every operation
// runs on the Android UI thread and blocks it until the Java side answers.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "qv/admob/BannerAdSize.h"
#include "qv/admob/NativeAdLayout.h"
#include "qv/ads/IAdView.h"
#include "qv/ads/IInterstitialAd.h"
#include "qv/ads/IRewardedVideo.h"
#include "qv/core/IMessageBridge.h"
#include "qv/core/Logger.h"

namespace qv {
namespace admob {

class Bridge {
public:
    // The platform bridge (the process-wide message bridge outside tests) and the system logger.
    Bridge();
    explicit Bridge(core::Logger& logger);
    Bridge(core::IMessageBridge& bridge, core::Logger& logger);
    ~Bridge();

    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    void initialize(const std::string& applicationId);
    // This device's test hash when it is an emulator, as the Java side answers it.
    std::string getEmulatorTestDeviceHash();
    void addTestDevice(const std::string& hash);

    std::shared_ptr<ads::IAdView> createBannerAd(const std::string& adId, BannerAdSize size);
    bool destroyBannerAd(const std::string& adId);
    std::shared_ptr<ads::IAdView> createNativeAd(const std::string& adId, const std::string& layoutName,
                                                 const NativeAdLayout& layout);
    bool destroyNativeAd(const std::string& adId);
    std::shared_ptr<ads::IInterstitialAd> createInterstitialAd(const std::string& adId);
    // Called by the ads' destructors.
    bool destroyInterstitialAd(const std::string& adId);
    std::shared_ptr<ads::IRewardedVideo> createRewardedVideo(const std::string& adId);
    bool destroyRewardedVideo(const std::string& adId);

private:
    // True when the Java side answered exactly "true".
    bool ask(const char* tag, const std::string& message, const char* operation);
    // As ask, with the payload as compact JSON; false, sending nothing, when it cannot be written.
    bool askWith(const char* tag, const nlohmann::json& payload, const char* operation);

    core::IMessageBridge& bridge_;
    core::Logger& logger_;
};

}  // namespace admob
}  // namespace qv
