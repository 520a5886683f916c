// The layout of a native ad: for each part of the ad (a key of the Java side's layout), the
// identifier of the view that shows it. Sent as a JSON object; the keys belong to the Java side.
#pragma once

#include <map>
#include <string>

namespace qv {
namespace facebook_ads {

using NativeAdLayout = std::map<std::string, std::string>;

}  // namespace facebook_ads
}  // namespace qv
