/*
 * Setters only store a value and mark it, and the matrices are built later, when updateMatrix is
 * called. There are two levels of marks: one per setting for its own matrix, and a common one for
 * the product. A single update such as updateHueMatrix clears only its own mark, so the next
 * updateMatrix still rebuilds the product.
 */
#include "qv/stagekit/HsvProtocol.h"

#include "qv/stagekit/ColorMatrix.h"

namespace qv {

namespace {
// Exact comparison on purpose: any different value, however close, is a change.
bool change(float& stored, float value, bool& settingDirty, bool& matrixDirty) {
    // NaN equals nothing, itself included, so setting it counts as a change every time.
    if (stored == value) {
        return false;
    }
    stored = value;
    settingDirty = true;
    matrixDirty = true;
    return true;
}
}  // namespace

void HsvProtocol::setHue(float degrees) {
    change(hue_, degrees, hueDirty_, matrixDirty_);
}
void HsvProtocol::setSaturation(float saturation) {
    change(saturation_, saturation, saturationDirty_, matrixDirty_);
}
void HsvProtocol::setBrightness(float brightness) {
    change(brightness_, brightness, brightnessDirty_, matrixDirty_);
}
void HsvProtocol::setContrast(float contrast) {
    change(contrast_, contrast, contrastDirty_, matrixDirty_);
}

void HsvProtocol::updateHueMatrix() {
    if (hueDirty_) {
        hueDirty_ = false;
        hueMatrix_ = createHueMatrix(hue_);
    }
}

void HsvProtocol::updateSaturationMatrix() {
    if (saturationDirty_) {
        saturationDirty_ = false;
        saturationMatrix_ = createSaturationMatrix(saturation_);
    }
}

void HsvProtocol::updateBrightnessMatrix() {
    if (brightnessDirty_) {
        brightnessDirty_ = false;
        brightnessMatrix_ = createBrightnessMatrix(brightness_);
    }
}

void HsvProtocol::updateContrastMatrix() {
    if (contrastDirty_) {
        contrastDirty_ = false;
        contrastMatrix_ = createContrastMatrix(contrast_);
    }
}

bool HsvProtocol::updateMatrix() {
    updateHueMatrix();
    updateSaturationMatrix();
    updateBrightnessMatrix();
    updateContrastMatrix();
    if (!matrixDirty_) {
        return false;
    }
    matrixDirty_ = false;
    engine::Mat4 combined;
    // Each later step multiplies from the left, and the order matters. With brightness 0.1 and
    // contrast 2, a grey of 0.5 becomes 0.6 and then 0.7; with contrast first it would end at 0.6.
    combined = hueMatrix_ * combined;
    combined = saturationMatrix_ * combined;
    combined = brightnessMatrix_ * combined;
    combined = contrastMatrix_ * combined;
    matrix_ = combined;
    return true;
}

}  // namespace qv
