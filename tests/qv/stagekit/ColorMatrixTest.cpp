// Colour matrices and the HSV settings of a node: the matrix tables, the hue rotation's
// luminance, the order of the combined matrix and the dirty flags.
#include <gtest/gtest.h>

#include <cmath>

#include "qv/stagekit/ColorMatrix.h"
#include "qv/stagekit/HsvProtocol.h"

namespace qv {
namespace {

using engine::Mat4;

// Absolute tolerance for channels and matrix entries. It covers float rounding from the
// trigonometry and matrix products, and is as fine as the four-decimal weights written in the
// expected values.
constexpr float kTolerance = 1e-4f;

struct Rgb {
    float r;
    float g;
    float b;
};

// transformRGB returns its result through the last three arguments. Nothing here clamps, so
// results outside 0..1 reach the checks as they are, such as 1.05 or -0.3086 in the table below.
Rgb apply(const Mat4& m, Rgb in) {
    Rgb out{};
    transformRGB(m, in.r, in.g, in.b, out.r, out.g, out.b);
    return out;
}

// The weights add up to 1, so a grey of value v has luminance v. They must match the ones behind
// createSaturationMatrix: red at saturation 0 is expected to come out as 0.3086 in each channel.
float luminance(Rgb c) {
    return 0.3086f * c.r + 0.6094f * c.g + 0.0820f * c.b;
}

void expectRgb(Rgb actual, Rgb expected, const char* what) {
    EXPECT_NEAR(actual.r, expected.r, kTolerance) << what;
    EXPECT_NEAR(actual.g, expected.g, kTolerance) << what;
    EXPECT_NEAR(actual.b, expected.b, kTolerance) << what;
}

// Yes-or-no form of expectIdentity, for places where the test wraps the answer in its own
// expectation. It stops at the first entry that is off and does not report which one.
bool nearIdentity(const Mat4& m) {
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(m.m[i] - Mat4::IDENTITY.m[i]) > kTolerance) {
            return false;
        }
    }
    return true;
}

void expectIdentity(const Mat4& m, const char* what) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(m.m[i], Mat4::IDENTITY.m[i], kTolerance) << what << " index " << i;
    }
}

TEST(ColorMatrixTest, TablesMapColoursAsExpected) {
    // Contrast c maps x to (x - 0.5) * c + 0.5, so 0.25 at contrast 2 gives 0. Saturation s maps x
    // to y + s * (x - y), with y the luminance: red at 2 gives 0.3086 + 2 * 0.6914 = 1.6914 in R
    // and -0.3086 in the others. Hue 180 takes red to 2y - 1 = -0.3828 in R and 2y = 0.6172 in G
    // and B.
    const struct {
        const char* what;
        Mat4 matrix;
        Rgb in;
        Rgb out;
    } cases[] = {
        {"contrast 0 gives mid-grey", createContrastMatrix(0.f), {0.1f, 0.9f, 0.3f}, {0.5f, 0.5f, 0.5f}},
        {"contrast 2 stretches about 0.5", createContrastMatrix(2.f), {0.25f, 0.75f, 0.5f}, {0.f, 1.f, 0.5f}},
        {"contrast per channel", createContrastMatrix(0.f, 1.f, 2.f), {0.2f, 0.2f, 0.75f}, {0.5f, 0.2f, 1.f}},
        {"brightness adds", createBrightnessMatrix(0.1f), {0.2f, 0.5f, 0.95f}, {0.3f, 0.6f, 1.05f}},
        {"brightness per channel",
         createBrightnessMatrix(0.1f, -0.2f, 0.f),
         {0.5f, 0.5f, 0.5f},
         {0.6f, 0.3f, 0.5f}},
        {"saturation 1 keeps colours", createSaturationMatrix(1.f), {0.2f, 0.4f, 0.9f}, {0.2f, 0.4f, 0.9f}},
        {"saturation 0 gives luminance",
         createSaturationMatrix(0.f),
         {1.f, 0.f, 0.f},
         {0.3086f, 0.3086f, 0.3086f}},
        {"saturation 2 pushes away from grey",
         createSaturationMatrix(2.f),
         {1.f, 0.f, 0.f},
         {2.f - 0.3086f, -0.3086f, -0.3086f}},
        {"hue 180 turns red, unclamped",
         createHueMatrix(180.f),
         {1.f, 0.f, 0.f},
         {-0.3828f, 0.6172f, 0.6172f}},
        {"hue keeps grey", createHueMatrix(73.f), {0.4f, 0.4f, 0.4f}, {0.4f, 0.4f, 0.4f}},
    };
    for (const auto& c : cases) {
        expectRgb(apply(c.matrix, c.in), c.out, c.what);
    }
}

TEST(ColorMatrixTest, SaturationZeroMakesEveryChannelTheLuminance) {
    const Mat4 grey = createSaturationMatrix(0.f);
    // Yellow, for instance, must give 0.3086 + 0.6094 = 0.918 in all three channels.
    for (Rgb colour : {Rgb{0.2f, 0.7f, 0.1f}, Rgb{1.f, 1.f, 0.f}, Rgb{0.f, 0.f, 1.f}}) {
        const float y = luminance(colour);
        expectRgb(apply(grey, colour), {y, y, y}, "grey");
    }
}

TEST(ColorMatrixTest, HueRotationKeepsLuminanceAndComesFullCircle) {
    expectIdentity(createHueMatrix(0.f), "hue 0");
    expectIdentity(createHueMatrix(360.f), "hue 360");
    for (float degrees : {30.f, 90.f, 180.f, 270.f}) {
        for (Rgb colour : {Rgb{1.f, 0.f, 0.f}, Rgb{0.1f, 0.8f, 0.3f}}) {
            // This holds because the rotated colour is not clamped. Red turned by 180 has R =
            // -0.3828, and -0.3828 * 0.3086 + 0.6172 * 0.6914 is again 0.3086; cutting R off at 0
            // would raise the sum.
            EXPECT_NEAR(luminance(apply(createHueMatrix(degrees), colour)), luminance(colour), kTolerance)
                << degrees;
        }
    }
    // Two half turns make a whole one.
    expectIdentity(createHueMatrix(180.f) * createHueMatrix(180.f), "180 + 180");
}

TEST(ColorMatrixTest, ShearAndTransformUseTheColumnMajorLayout) {
    // In column-major order index 2 is column 0, row 2, the share of R in B', and index 6 is the
    // share of G. White therefore gets B' = 0.5 + 2 + 1 = 3.5.
    const Mat4 shear = createShearZMatrix(0.5f, 2.f);
    EXPECT_FLOAT_EQ(shear.m[2], 0.5f);
    EXPECT_FLOAT_EQ(shear.m[6], 2.f);
    expectRgb(apply(shear, {1.f, 1.f, 1.f}), {1.f, 1.f, 3.5f}, "shear");

    // The expected values need a new Mat4 to start as the identity: R' = 1 * 1 + 10 = 11. Dividing
    // by the fourth component would turn that into 2.75.
    Mat4 m;
    m.m[12] = 10.f;  // fourth column: added to R
    m.m[15] = 4.f;   // the fourth component is never divided by
    m.m[1] = 2.f;    // G' takes 2 R
    expectRgb(apply(m, {1.f, 0.f, 0.f}), {11.f, 2.f, 0.f}, "transformRGB");
}

TEST(HsvProtocolTest, DefaultsGiveTheIdentityAfterTheFirstUpdate) {
    HsvProtocol hsv;
    EXPECT_TRUE(hsv.updateMatrix()) << "every flag starts set";
    expectIdentity(hsv.getHsvMatrix(), "defaults");
    EXPECT_FALSE(hsv.updateMatrix());
}

TEST(HsvProtocolTest, BrightnessAppliesBeforeContrast) {
    HsvProtocol hsv;
    hsv.setBrightness(0.1f);
    hsv.setContrast(2.f);
    // The setters do not rebuild anything, so the update has to come before getHsvMatrix is read.
    ASSERT_TRUE(hsv.updateMatrix());
    // (0.5 + 0.1) stretched about 0.5 is 0.7; the other order would give 0.6.
    expectRgb(apply(hsv.getHsvMatrix(), {0.5f, 0.5f, 0.5f}), {0.7f, 0.7f, 0.7f}, "brightness then contrast");

    HsvProtocol hueFirst;
    hueFirst.setHue(180.f);
    hueFirst.setSaturation(0.f);
    ASSERT_TRUE(hueFirst.updateMatrix());
    const Mat4 expected = createSaturationMatrix(0.f) * createHueMatrix(180.f);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(hueFirst.getHsvMatrix().m[i], expected.m[i], kTolerance) << i;
    }
}

TEST(HsvProtocolTest, OnlyADifferentValueDirtiesTheMatrix) {
    HsvProtocol hsv;
    // Clears the flags that are set from construction; otherwise the first check below would see
    // those and not the effect of the setters.
    hsv.updateMatrix();

    hsv.setSaturation(1.f);
    hsv.setHue(0.f);
    hsv.setBrightness(0.f);
    hsv.setContrast(1.f);
    EXPECT_FALSE(hsv.updateMatrix()) << "equal values change nothing";

    hsv.setSaturation(0.f);
    EXPECT_TRUE(nearIdentity(hsv.getHsvMatrix())) << "the matrix is read as last built, not rebuilt";
    EXPECT_TRUE(hsv.updateMatrix());
    expectRgb(apply(hsv.getHsvMatrix(), {1.f, 0.f, 0.f}), {0.3086f, 0.3086f, 0.3086f}, "grey");
    EXPECT_FALSE(hsv.updateMatrix());

    // Back to the old value is a change too.
    hsv.setSaturation(1.f);
    EXPECT_TRUE(hsv.updateMatrix());
    expectIdentity(hsv.getHsvMatrix(), "restored");
}

TEST(HsvProtocolTest, ASettingUpdateLeavesTheCombinedMatrixDirty) {
    HsvProtocol hsv;
    hsv.updateMatrix();
    hsv.setContrast(0.f);
    // Refreshes the contrast matrix alone. The combined matrix keeps its old content and its own
    // dirty state, which the next two checks tell apart.
    hsv.updateContrastMatrix();
    EXPECT_TRUE(nearIdentity(hsv.getHsvMatrix()));
    // If the partial update had cleared the combined flag as well, this would return false and
    // contrast 0 would not reach the matrix that callers read.
    EXPECT_TRUE(hsv.updateMatrix()) << "the combined matrix is still to be built";
    expectRgb(apply(hsv.getHsvMatrix(), {0.9f, 0.1f, 0.f}), {0.5f, 0.5f, 0.5f}, "contrast 0");
}

}  // namespace
}  // namespace qv
