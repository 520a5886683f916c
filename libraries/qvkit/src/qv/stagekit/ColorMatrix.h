// Colour matrices: 4x4 matrices (column-major, the engine's Mat4) acting on the column vector
// (R, G, B, 1) of a colour with channels from 0 to 1. The fourth column adds a constant to R, G
// and B; A * B applies B first. Nothing clamps: values may leave 0..1.
#pragma once

#include "engine/base/Geometry.h"

namespace qv {

// Scales each channel about mid-grey 0.5.
engine::Mat4 createContrastMatrix(float contrast);
engine::Mat4 createContrastMatrix(float red, float green, float blue);
// Adds to each channel.
engine::Mat4 createBrightnessMatrix(float brightness);
engine::Mat4 createBrightnessMatrix(float red, float green, float blue);
// Blends each colour with its luminance (0.3086 R + 0.6094 G + 0.0820 B); 0 gives grey.
engine::Mat4 createSaturationMatrix(float saturation);
// Third output becomes z + dx * x + dy * y.
engine::Mat4 createShearZMatrix(float dx, float dy);
// Rotates colours about the grey axis by `degrees`, keeping their luminance.
engine::Mat4 createHueMatrix(float degrees);

// The first three components of matrix * (r, g, b, 1), without division by the fourth.
void transformRGB(const engine::Mat4& matrix, float r, float g, float b, float& outR, float& outG,
                  float& outB);

}  // namespace qv
