// Banner sizes as the Java side numbers them; the plug-in passes the number through unchanged.
#pragma once

namespace qv {
namespace facebook_ads {

enum class BannerAdSize : int {
    Height50 = 0,  // the phone banner
    Height90 = 1,
    Rectangle250 = 2,
};

}  // namespace facebook_ads
}  // namespace qv
