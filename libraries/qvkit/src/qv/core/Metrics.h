// One length in screen pixels, with the density (pixels per density-independent pixel) and
// the point ratio (pixels per design point) current when it was made. The ratio is
// process-wide and set at start-up; the density is asked of the Java side on every use.
#pragma once

#include <utility>

namespace qv {
namespace core {

class Metrics {
public:
    // Width, then height.
    using Size = std::pair<float, float>;

    // The axis whose frame / window quotient becomes the ratio.
    enum class ResolutionPolicy { Width = 0, Height = 1 };

    // Stores both sizes; a policy other than Width or Height keeps the previous ratio.
    static void initialize(const Size& frameSize, const Size& windowSize, ResolutionPolicy policy);
    static void initialize(float ratio);

    static const Size& getWinSize();
    static const Size& getFrameSize();

    // "Metrics_getDensity", read like std::stof (text after the number is ignored). A reply
    // that does not begin with a positive finite number gives 1 and an error line.
    static float getDensity();

    static Metrics fromPoint(float points);
    static Metrics fromPixel(float pixels);
    static Metrics fromDip(float dips);

    Metrics(float pixels, float density, float ratio);

    float toPoint() const { return pixels_ / ratio_; }
    float toPixel() const { return pixels_; }
    float toDip() const { return pixels_ / density_; }

private:
    float pixels_;
    float density_;
    float ratio_;

    static Size frameSize_;
    static Size winSize_;
    // 0 until initialised: points then convert to 0 pixels.
    static float pointRatio_;
};

}  // namespace core
}  // namespace qv
