// The base of the game's modal panels, shown and hidden through the running scene's dialog
// manager (which freezes the scene under the dialog from the start of its show to the end of
// its hide). It takes every touch while shown, lets a tap outside or the back key hide it when
// it is cancellable, and registers its show and hide effects from six presentation flags that a
// subclass overrides: a horizontal slide, a pop-out with a fading dark layer, a constant dark
// backdrop and a blurred capture of the screen. The flags are read once, at creation.
// Engine thread only.
#pragma once

#include <cstdint>

#include "qv/stagekit/Dialog.h"

namespace fortara {

class DialogBase : public qv::stagekit::Dialog {
public:
    // effect parameters

    // The slide takes this long, with this elastic period.
    static constexpr float kSlideSeconds = 0.8f;
    static constexpr float kSlidePeriod = 0.8f;
    // The pop-out: an elastic scale up on show and down on hide, with the same period; the
    // manager's show and hide last as long, through a delay transition.
    static constexpr float kPopOutShowSeconds = 0.3f;
    static constexpr float kPopOutHideSeconds = 0.2f;
    static constexpr float kPopOutPeriod = 0.6f;
    // The pop-out's dark layer fades in to this opacity (of 255) and out again over this long.
    static constexpr const char* kPopOutLayerName = "layer_color";
    static constexpr std::uint8_t kPopOutLayerOpacity = 150;
    static constexpr float kPopOutLayerFadeSeconds = 0.2f;
    // The constant backdrop's opacity (of 255): half dark.
    static constexpr std::uint8_t kBackdropOpacity = 128;
    // The blurred backdrop: captured at a quarter of the screen's scale and enlarged back, one
    // tent pass of radius 3, fading in and out over 0.8 s.
    static constexpr const char* kBlurSpriteName = "blurred-background-sprite";
    static constexpr float kBlurCaptureScale = 0.25f;
    static constexpr std::int32_t kBlurRadius = 3;
    static constexpr std::int32_t kBlurIterations = 1;
    static constexpr float kBlurFadeSeconds = 0.8f;
    // The backdrops lie under the dialog in its container.
    static constexpr int kBackdropZOrder = -1;

    bool init() override;

    // Hides the dialog (as the in-house base does) only when it is cancellable. The back key
    // calls this too.
    void onClickedOutside() override;

    // presentation flags, read once at creation

    virtual bool useTransition() const { return false; }
    virtual bool blurBackground() const { return false; }
    virtual bool usePopOutTransition() const { return false; }
    virtual bool fadeBlurBackground() const { return false; }
    virtual bool isFullscreen() const { return false; }
    virtual bool fadeBackground() const { return false; }

    // Whether a tap outside or the back key may hide the dialog; true from creation on.
    virtual bool getCancellable() const { return cancellable_; }
    virtual void setCancellable(bool cancellable) { cancellable_ = cancellable; }

    std::string getDescription() const override { return "fortara::DialogBase"; }

protected:
    DialogBase() = default;

private:
    void addPopOut();
    void addBackdrop();
    void addBlurredBackdrop();

    bool cancellable_ = true;
};

}  // namespace fortara
