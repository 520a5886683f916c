// Banner sizes as the Java side numbers them; the plug-in passes the number through unchanged.
#pragma once

namespace qv {
namespace admob {

enum class BannerAdSize : int {
    Banner = 0,
    LargeBanner = 1,
    SmartBanner = 2,  // the game's banner
    MediumRectangle = 3,
};

}  // namespace admob
}  // namespace qv
