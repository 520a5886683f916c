// Builds an ads back-end of a type. The ids are kept for a back-end that would use them;
// none does, and the service locator asks for the null type without setting any.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "services/AdsInterface.h"

namespace fortara {

class AdsBuilder {
public:
    enum class Type : std::int32_t {
        Null = 0,
        Placeholder = 1,
        None = 2,
    };

    explicit AdsBuilder(Type type);

    // Each setter returns the builder for chaining; the list setters keep a copy.
    AdsBuilder& setBannerAdId(const std::string& id);
    AdsBuilder& setNativeExpressAdId(const std::string& id);
    AdsBuilder& setInterstitialAdId(const std::vector<std::string>& ids);
    AdsBuilder& setRewardedVideoId(const std::vector<std::string>& ids);

    // A new back-end owned by the caller: a NullAds for every type but None, which builds none.
    std::unique_ptr<AdsInterface> build() const;

private:
    Type type_;
    std::string bannerAdId_;
    std::string nativeAdId_;
    std::vector<std::string> interstitialAdIds_;
    std::vector<std::string> rewardedVideoIds_;
};

}  // namespace fortara
