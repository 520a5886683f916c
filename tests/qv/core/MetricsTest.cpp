// Lengths between points, pixels and density-independent pixels, the density reply and the
// ratio's initialisation policies, against a seam Java side.
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <string>

#include "fixtures/qv/FakePlatformBridge.h"
#include "qv/core/Metrics.h"

namespace {

using qv::core::Metrics;
using qv_test::FakePlatformBridge;

class MetricsTest : public ::testing::Test {
protected:
    // The ratio is static state; resetting it to 0 keeps a test from inheriting the one before.
    // Frame and window sizes are not reset by this overload.
    void TearDown() override { Metrics::initialize(0.0f); }
    FakePlatformBridge bridge_;
};

TEST_F(MetricsTest, DensityReplies) {
    // Leading space and trailing text are tolerated, so "2.75abc" reads as 2.75. Text without a
    // number, zero, negative and non-finite values, and 1e50, which is beyond the float range, all
    // fall back to density 1 with one error line.
    const struct {
        const char* reply;
        float density;
        bool malformed;
    } cases[] = {
        {"3", 3.0f, false},
        {"2.5", 2.5f, false},
        {"2.75abc", 2.75f, false},
        {" 1.5", 1.5f, false},
        {"0.75", 0.75f, false},
        {"", 1.0f, true},
        {"abc", 1.0f, true},
        {"1e50", 1.0f, true},
        {"0", 1.0f, true},
        {"-2", 1.0f, true},
        {"nan", 1.0f, true},
        {"inf", 1.0f, true},
    };
    for (const auto& c : cases) {
        bridge_.answer("Metrics_getDensity", c.reply);
        // A new capture for each reply, so that the count below covers this reply alone.
        android::ScopedLogCapture capture(false);
        EXPECT_FLOAT_EQ(Metrics::getDensity(), c.density) << "\"" << c.reply << "\"";
        EXPECT_EQ(capture.entries(ANDROID_LOG_ERROR, "qvkit").size(), c.malformed ? 1u : 0u) << c.reply;
    }
    // Twelve replies must have caused twelve requests; a density kept from an earlier call would
    // leave fewer.
    EXPECT_EQ(bridge_.sent("Metrics_getDensity").size(), sizeof(cases) / sizeof(cases[0])) << "never cached";
}

TEST_F(MetricsTest, Conversions) {
    // Pixels are points x ratio, and dips are pixels / density. With ratio 2 and density 3, 30
    // pixels are 15 points and 10 dips; with density 2.5, 4 dips are 10 pixels and 5 points.
    const struct {
        const char* name;
        float ratio;
        const char* density;
        Metrics (*make)(float);
        float length;
        float pixels, points, dips;
    } cases[] = {
        {"fromPoint", 2.0f, "3", Metrics::fromPoint, 10.0f, 20.0f, 10.0f, 20.0f / 3.0f},
        {"fromPixel", 2.0f, "3", Metrics::fromPixel, 30.0f, 30.0f, 15.0f, 10.0f},
        {"fromDip", 2.0f, "2.5", Metrics::fromDip, 4.0f, 10.0f, 5.0f, 4.0f},
        {"fromPoint 3.375", 3.375f, "2", Metrics::fromPoint, 320.0f, 1080.0f, 320.0f, 540.0f},
        {"fromPoint unset ratio", 0.0f, "2", Metrics::fromPoint, 10.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        // Ratio and density have to be in place before the value is made, because it keeps the
        // ones it was made with.
        Metrics::initialize(c.ratio);
        bridge_.answer("Metrics_getDensity", c.density);
        const Metrics m = c.make(c.length);
        EXPECT_FLOAT_EQ(m.toPixel(), c.pixels) << c.name;
        // With a ratio of 0, pixels / ratio would be 0 / 0, so points are compared only when a
        // ratio is set.
        if (c.ratio != 0.0f) {
            EXPECT_FLOAT_EQ(m.toPoint(), c.points) << c.name;
        }
        EXPECT_FLOAT_EQ(m.toDip(), c.dips) << c.name;
    }
}

TEST_F(MetricsTest, ValueKeepsTheRatioAndDensityItWasMadeWith) {
    Metrics::initialize(2.0f);
    bridge_.answer("Metrics_getDensity", "2");
    const Metrics m = Metrics::fromPoint(10.0f);
    Metrics::initialize(4.0f);
    bridge_.answer("Metrics_getDensity", "5");
    // The value holds 20 pixels. Read with the new ratio 4 and density 5 it would give 5 points
    // and 4 dips, so getting 10 for both proves that the old ones are used.
    EXPECT_FLOAT_EQ(m.toPoint(), 10.0f);
    EXPECT_FLOAT_EQ(m.toDip(), 10.0f);
    EXPECT_FLOAT_EQ(Metrics::fromPoint(10.0f).toPixel(), 40.0f);
}

TEST_F(MetricsTest, MalformedDensityStillConverts) {
    Metrics::initialize(2.0f);
    bridge_.answer("Metrics_getDensity", "");
    android::ScopedLogCapture capture(false);
    const Metrics m = Metrics::fromDip(4.0f);
    // The density falls back to 1, so 4 dips are 4 pixels, and the ratio 2 makes them 2 points.
    EXPECT_FLOAT_EQ(m.toPixel(), 4.0f);
    EXPECT_FLOAT_EQ(m.toPoint(), 2.0f);
}

TEST_F(MetricsTest, InitialisationPolicies) {
    const Metrics::Size frame{1920.0f, 1080.0f};
    const Metrics::Size window{480.0f, 320.0f};
    bridge_.answer("Metrics_getDensity", "1");

    // The policy picks the axis for the ratio: Height gives 1080 / 320 = 3.375, and Width below
    // gives 1920 / 480 = 4.
    Metrics::initialize(frame, window, Metrics::ResolutionPolicy::Height);
    EXPECT_FLOAT_EQ(Metrics::fromPoint(1.0f).toPixel(), 3.375f);
    EXPECT_EQ(Metrics::getFrameSize(), frame);
    EXPECT_EQ(Metrics::getWinSize(), window);

    Metrics::initialize(frame, window, Metrics::ResolutionPolicy::Width);
    EXPECT_FLOAT_EQ(Metrics::fromPoint(1.0f).toPixel(), 4.0f);

    const Metrics::Size otherFrame{1280.0f, 720.0f};
    const Metrics::Size otherWindow{640.0f, 360.0f};
    // Both axes of the new sizes would give 2 (1280 / 640 and 720 / 360), so a ratio that is still
    // 4 was kept, not recalculated. The sizes are stored all the same.
    Metrics::initialize(otherFrame, otherWindow, static_cast<Metrics::ResolutionPolicy>(2));
    EXPECT_FLOAT_EQ(Metrics::fromPoint(1.0f).toPixel(), 4.0f) << "an unknown policy keeps the ratio";
    EXPECT_EQ(Metrics::getFrameSize(), otherFrame);
    EXPECT_EQ(Metrics::getWinSize(), otherWindow);

    Metrics::initialize(1.5f);
    EXPECT_FLOAT_EQ(Metrics::fromPoint(2.0f).toPixel(), 3.0f);
    EXPECT_EQ(Metrics::getFrameSize(), otherFrame) << "the ratio overload leaves the sizes";
}

}  // namespace
