// Hue, saturation, brightness and contrast of one node, and the colour matrix made from them
// (contrast * brightness * saturation * hue: hue turns first, contrast applies last). Each
// matrix is rebuilt only after its setting changed to a different value.
#pragma once

#include "engine/base/Geometry.h"

namespace qv {

class HsvProtocol {
public:
    HsvProtocol() = default;
    virtual ~HsvProtocol() = default;

    // settings (an equal value changes nothing)

    // Hue rotation in degrees.
    void setHue(float degrees);
    // 1 keeps colours, 0 gives grey.
    void setSaturation(float saturation);
    // Added to R, G and B.
    void setBrightness(float brightness);
    // Factor around mid-grey 0.5.
    void setContrast(float contrast);

    float getHue() const { return hue_; }
    float getSaturation() const { return saturation_; }
    float getBrightness() const { return brightness_; }
    float getContrast() const { return contrast_; }

    // The combined matrix as last built (does not rebuild).
    const engine::Mat4& getHsvMatrix() const { return matrix_; }

    // Rebuilds what changed; true when the combined matrix was rebuilt.
    virtual bool updateMatrix();

    // Each rebuilds its own matrix when its setting changed; the combined matrix is left alone.
    void updateHueMatrix();
    void updateSaturationMatrix();
    void updateBrightnessMatrix();
    void updateContrastMatrix();

private:
    float hue_ = 0.f;
    float saturation_ = 1.f;
    float brightness_ = 0.f;
    float contrast_ = 1.f;

    engine::Mat4 matrix_;
    engine::Mat4 hueMatrix_;
    engine::Mat4 saturationMatrix_;
    engine::Mat4 brightnessMatrix_;
    engine::Mat4 contrastMatrix_;

    // All set at first, so the first update builds everything.
    bool matrixDirty_ = true;
    bool hueDirty_ = true;
    bool saturationDirty_ = true;
    bool brightnessDirty_ = true;
    bool contrastDirty_ = true;
};

}  // namespace qv
