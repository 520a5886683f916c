/*
 * Checks how the game picks one of its resource packages, numbered 0 to 2, from a screen-size
 * setting and the size of the drawing surface. The first test feeds the pure rule a table of
 * settings and sizes. The second asks the shared Configuration, whose answer may depend on the
 * director's current view, so it swaps views in and out and removes the last one before it ends.
 */
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "managers/Configuration.h"

namespace {

using fortara::config::Configuration;

TEST(ConfigurationTest, ResourcesPackageFromTheSettingAndTheSurface) {
    const struct {
        int screenSize;
        engine::Size frame;
        int expected;
    } cases[] = {
        // Automatic: the smaller of width / 480 and height / 320.
        {0, {960, 640}, 1},    // 2
        {0, {2048, 1536}, 2},  // 4.27 by the width
        {0, {480, 320}, 0},    // 1
        {0, {1440, 640}, 1},   // 3 by the width, 2 by the height
        {0, {719, 480}, 0},    // just under 1.5 by the width
        {0, {720, 480}, 1},    // 1.5
        {0, {1440, 960}, 2},   // 3
        {0, {0, 0}, 0},        // no surface
        // A fixed setting ignores the surface.
        {1, {2048, 1536}, 0},
        {2, {480, 320}, 1},
        {2, {2048, 1536}, 1},
        {3, {480, 320}, 2},
        {3, {0, 0}, 2},
        {7, {2048, 1536}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Configuration::resourcesPackageFor(c.screenSize, c.frame), c.expected)
            << "setting " << c.screenSize << ", " << c.frame.width << " x " << c.frame.height;
    }
}

TEST(ConfigurationTest, TheBuildsScreenSettings) {
    Configuration& configuration = Configuration::getInstance();
    EXPECT_EQ(configuration.getDesignResolution(), engine::Size(480, 320));
    EXPECT_EQ(configuration.getScreenSize(), 3);
    // The automatic rule would give these two sizes different packages, so equal answers show that
    // the fixed setting decides.
    for (const engine::Size frame : {engine::Size(480, 320), engine::Size(2048, 1536)}) {
        engine::Director::getInstance()->setOpenGLView(engine::GLView::createWithFrameSize("test", frame));
        EXPECT_EQ(configuration.getResourcesPackage(), Configuration::kLargePackage) << frame.width;
    }
    // The director is shared, so the view is detached and the pool emptied before the last check.
    engine::Director::getInstance()->setOpenGLView(nullptr);
    engine::AutoreleasePool::current().clear();
    EXPECT_EQ(configuration.getResourcesPackage(), Configuration::kLargePackage) << "without a view";
}

}  // namespace
