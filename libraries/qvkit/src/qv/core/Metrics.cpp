/*
 * Converts lengths between design points, pixels and density-independent pixels by way of pixels.
 * The static ratio has to be set through one of the initialize forms before point conversions mean
 * anything, while the density is fetched over the platform bridge each time a length is made. The
 * static fields have no lock, so initialisation must not overlap with use on other threads.
 */
#include "qv/core/Metrics.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "qv/core/Logger.h"
#include "qv/core/PlatformBridge.h"

namespace qv {
namespace core {

namespace {
// The density of a screen that does not scale: pixels and density-independent pixels agree.
constexpr float kFallbackDensity = 1.0f;
}  // namespace

Metrics::Size Metrics::frameSize_{0.0f, 0.0f};
Metrics::Size Metrics::winSize_{0.0f, 0.0f};
float Metrics::pointRatio_ = 0.0f;

void Metrics::initialize(const Size& frameSize, const Size& windowSize, ResolutionPolicy policy) {
    frameSize_ = frameSize;
    winSize_ = windowSize;
    switch (policy) {
    case ResolutionPolicy::Width:
        // A frame 1080 wide over a window 720 wide gives 1.5 pixels per point.
        pointRatio_ = frameSize.first / windowSize.first;
        break;
    case ResolutionPolicy::Height:
        pointRatio_ = frameSize.second / windowSize.second;
        break;
    }
}

void Metrics::initialize(float ratio) {
    pointRatio_ = ratio;
}

const Metrics::Size& Metrics::getWinSize() {
    return winSize_;
}

const Metrics::Size& Metrics::getFrameSize() {
    return frameSize_;
}

float Metrics::getDensity() {
    const std::string reply = getPlatformBridge().call("Metrics_getDensity");
    // strtof reads the same prefix std::stof would, without throwing at outside input.
    const char* begin = reply.c_str();
    char* end = nullptr;
    // strtof sets errno only on failure, so a stale ERANGE from earlier code would reject a good
    // reply.
    errno = 0;
    const float density = std::strtof(begin, &end);
    // "abc" leaves end at begin, "1e99" overflows with ERANGE and "inf" is not finite; "2.5x"
    // passes as 2.5.
    if (end == begin || errno == ERANGE || !std::isfinite(density) || density <= 0.0f) {
        Logger::getSystemLogger().error("%s: malformed density reply \"%s\", using %g", __PRETTY_FUNCTION__,
                                        reply.c_str(), static_cast<double>(kFallbackDensity));
        return kFallbackDensity;
    }
    return density;
}

Metrics Metrics::fromPoint(float points) {
    return Metrics(points * pointRatio_, getDensity(), pointRatio_);
}

Metrics Metrics::fromPixel(float pixels) {
    return Metrics(pixels, getDensity(), pointRatio_);
}

Metrics Metrics::fromDip(float dips) {
    // Asked once, so the pixels and the stored density agree: 10 dips at 2.5 become 25 pixels, and
    // toDip gives 10 again.
    const float density = getDensity();
    return Metrics(dips * density, density, pointRatio_);
}

Metrics::Metrics(float pixels, float density, float ratio) : pixels_(pixels), density_(density), ratio_(ratio) {}

}  // namespace core
}  // namespace qv
