/*
 * Builds 4x4 colour matrices, with offsets in the fourth column, and applies them to RGB values.
 * Colours are column vectors, so in a * b the factor b acts first. The builders write only the
 * elements they change and rely on a default Mat4 being the identity.
 */
#include "qv/stagekit/ColorMatrix.h"

#include <cmath>

namespace qv {

namespace {

// Luminance weights of linear RGB used by every matrix here (Haeberli's, not Rec. 709).
constexpr float kLumR = 0.3086f;
constexpr float kLumG = 0.6094f;
constexpr float kLumB = 0.0820f;

// Angles that turn the grey axis (1, 1, 1) onto Z: 45 degrees about X, then
// atan(1 / sqrt(2)) about Y.
constexpr float kGreyAxisX = 0.7853982f;
constexpr float kGreyAxisY = 0.6154797f;
constexpr float kRadiansPerDegree = 0.017453292f;

// Element at row i, column j.
float& at(engine::Mat4& m, int row, int col) {
    // Storage is column by column: row 0, column 3 is m[12], the red offset.
    return m.m[4 * col + row];
}

engine::Mat4 rotationX(float radians) {
    engine::Mat4 r;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    at(r, 1, 1) = c;
    at(r, 1, 2) = -s;
    at(r, 2, 1) = s;
    at(r, 2, 2) = c;
    return r;
}

engine::Mat4 rotationY(float radians) {
    engine::Mat4 r;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    at(r, 0, 0) = c;
    at(r, 0, 2) = s;
    at(r, 2, 0) = -s;
    at(r, 2, 2) = c;
    return r;
}

engine::Mat4 rotationZ(float radians) {
    engine::Mat4 r;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    at(r, 0, 0) = c;
    at(r, 0, 1) = -s;
    at(r, 1, 0) = s;
    at(r, 1, 1) = c;
    return r;
}

}  // namespace

engine::Mat4 createContrastMatrix(float contrast) {
    return createContrastMatrix(contrast, contrast, contrast);
}

engine::Mat4 createContrastMatrix(float red, float green, float blue) {
    engine::Mat4 r;
    at(r, 0, 0) = red;
    at(r, 1, 1) = green;
    at(r, 2, 2) = blue;
    // The offset keeps 0.5 fixed. With contrast 2 it is -0.5, so 0.5 stays 0.5 and 0.75 becomes 1;
    // with contrast 0 every input becomes 0.5.
    at(r, 0, 3) = (1.f - red) * 0.5f;
    at(r, 1, 3) = (1.f - green) * 0.5f;
    at(r, 2, 3) = (1.f - blue) * 0.5f;
    return r;
}

engine::Mat4 createBrightnessMatrix(float brightness) {
    return createBrightnessMatrix(brightness, brightness, brightness);
}

engine::Mat4 createBrightnessMatrix(float red, float green, float blue) {
    engine::Mat4 r;
    at(r, 0, 3) = red;
    at(r, 1, 3) = green;
    at(r, 2, 3) = blue;
    return r;
}

engine::Mat4 createSaturationMatrix(float saturation) {
    const float rest = 1.f - saturation;
    const float weights[3] = {kLumR * rest, kLumG * rest, kLumB * rest};
    engine::Mat4 r;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // The weights add up to 1, so each row does too and greys keep their value. At
            // saturation 0.5, pure red (1, 0, 0) becomes about (0.654, 0.154, 0.154).
            at(r, row, col) = weights[col] + (row == col ? saturation : 0.f);
        }
    }
    return r;
}

engine::Mat4 createShearZMatrix(float dx, float dy) {
    engine::Mat4 r;
    at(r, 2, 0) = dx;
    at(r, 2, 1) = dy;
    return r;
}

engine::Mat4 createHueMatrix(float degrees) {
    engine::Mat4 m;
    m = rotationX(kGreyAxisX) * m;
    m = rotationY(-kGreyAxisY) * m;
    // Where the luminance point lands decides the shear that keeps luminance in the rotation.
    float lx = 0.f;
    float ly = 0.f;
    float lz = 0.f;
    transformRGB(m, kLumR, kLumG, kLumB, lx, ly, lz);
    // lz is the sum of the weights over sqrt(3), about 0.577, so it is not zero. After the shear,
    // equal luminance means equal z, which a turn about Z leaves alone.
    const float zsx = lx / lz;
    const float zsy = ly / lz;
    m = createShearZMatrix(zsx, zsy) * m;
    m = rotationZ(degrees * kRadiansPerDegree) * m;
    // The steps are undone in reverse order; at 0 degrees they cancel out, up to rounding.
    m = createShearZMatrix(-zsx, -zsy) * m;
    m = rotationY(kGreyAxisY) * m;
    m = rotationX(-kGreyAxisX) * m;
    return m;
}

void transformRGB(const engine::Mat4& matrix, float r, float g, float b, float& outR, float& outG,
                  float& outB) {
    const float* m = matrix.m;
    // The inputs are copies, so the outputs may be the caller's same variables. Results are not
    // clamped to 0..1.
    outR = m[0] * r + m[4] * g + m[8] * b + m[12];
    outG = m[1] * r + m[5] * g + m[9] * b + m[13];
    outB = m[2] * r + m[6] * g + m[10] * b + m[14];
}

}  // namespace qv
