/*
 * Answers questions about the screen and the package id from build constants, and picks the art
 * package. getResourcesPackage passes the screen-size setting and the view's frame size to the
 * static resourcesPackageFor, which reads no object state and so can be tried with any pair of
 * values. With the setting fixed at 3, the frame size does not change the answer.
 */
#include "managers/Configuration.h"

#include <fortara/BuildSettings.h>

#include <algorithm>

#include "constants/DesignSize.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"

namespace fortara {
namespace config {

namespace {

// The game ships with the large art on every device.
constexpr int kScreenSize = 3;
// Surfaces this many times the design resolution (or more) get the large and the medium art.
constexpr float kLargeRatio = 3.0f;
constexpr float kMediumRatio = 1.5f;

}  // namespace

Configuration& Configuration::getInstance() {
    static Configuration configuration;
    return configuration;
}

engine::Size Configuration::getDesignResolution() const {
    return DesignSize;
}

int Configuration::getScreenSize() const {
    return kScreenSize;
}

int Configuration::getResourcesPackage() const {
    const engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    return resourcesPackageFor(getScreenSize(), view != nullptr ? view->getFrameSize() : engine::Size());
}

const std::string& Configuration::getPackageName() const {
    static const std::string packageName(settings::FORTARA_PACKAGE_NAME);
    return packageName;
}

int Configuration::resourcesPackageFor(int screenSize, const engine::Size& frameSizeInPixels) {
    switch (screenSize) {
        case kAutomaticScreenSize: {
            // The smaller ratio belongs to the side that limits the scale. A 1920 x 1080 frame
            // gives min(4.0, 3.375) = 3.375, so large; 1280 x 720 gives min(2.67, 2.25) = 2.25, so
            // medium.
            const float ratio = std::min(frameSizeInPixels.width / DesignSize.width,
                                         frameSizeInPixels.height / DesignSize.height);
            if (ratio >= kLargeRatio) {
                return kLargePackage;
            }
            return ratio >= kMediumRatio ? kMediumPackage : kSmallPackage;
        }
        case 3:
            return kLargePackage;
        case 2:
            return kMediumPackage;
        default:
            return kSmallPackage;
    }
}

}  // namespace config
}  // namespace fortara
