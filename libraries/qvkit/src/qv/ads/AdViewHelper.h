// The message tags of one view that the Java side keeps: prefix + operation + ad id, with no
// separator added (the operation texts carry their own underscores), so the AdMob banner of
// ad id U asks whether it is loaded under "AdMobBannerAd_isLoaded_U".
#pragma once

#include <string>

namespace qv {
namespace ads {

class AdViewHelper {
public:
    // The view prefix ("AdMobBannerAd", say) and the network's ad unit or placement id.
    AdViewHelper(std::string prefix, std::string adId);

    const std::string& getPrefix() const { return prefix_; }
    const std::string& getAdId() const { return adId_; }

    std::string k__isLoaded() const;
    std::string k__load() const;
    std::string k__getPosition() const;
    std::string k__setPosition() const;
    std::string k__getSize() const;
    std::string k__setSize() const;
    std::string k__setVisible() const;

private:
    std::string tag(const char* operation) const;

    std::string prefix_;
    std::string adId_;
};

}  // namespace ads
}  // namespace qv
