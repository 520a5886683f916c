// The build's screen settings: the design resolution, the screen-size setting and the
// resources package (which resolution folders and content scale the launch picks), and the
// application's package id.
#pragma once

#include <string>

#include "engine/base/Geometry.h"

namespace fortara {
namespace config {

class Configuration {
public:
    // The resources packages, smallest art first.
    static constexpr int kSmallPackage = 0;
    static constexpr int kMediumPackage = 1;
    static constexpr int kLargePackage = 2;
    // The screen-size setting that picks the package from the surface.
    static constexpr int kAutomaticScreenSize = 0;

    static Configuration& getInstance();

    // 480 x 320 points.
    engine::Size getDesignResolution() const;
    int getScreenSize() const;
    // The package for the screen-size setting and the surface of the director's view
    // (a zero surface without a view).
    int getResourcesPackage() const;
    // Made once, on first use.
    const std::string& getPackageName() const;

    // The package rule: a fixed setting names its package (3 large, 2 medium, others small);
    // the automatic setting takes the smaller ratio of the frame, in pixels, to the design
    // resolution (3 and above large, 1.5 and above medium).
    static int resourcesPackageFor(int screenSize, const engine::Size& frameSizeInPixels);

private:
    Configuration() = default;
};

}  // namespace config
}  // namespace fortara
