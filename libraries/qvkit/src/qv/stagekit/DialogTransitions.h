// Ready-made dialog transitions: a slide in from the left and out to the right, and a
// blurred picture of the screen behind the dialog.
#pragma once

#include <cstdint>

namespace qv {

namespace stagekit {
class Dialog;
}

// Slides the dialog from half a window left of the screen to the middle (elastic out) when
// shown, and on off to the right (elastic in) when hidden; every show starts from the left.
stagekit::Dialog* addHorizontalTransition(stagekit::Dialog* dialog, float duration, float period);

// At each show, a blurred capture of the screen (without the dialog) fades in under it; it
// fades out and goes when the dialog hides.
stagekit::Dialog* addBlurBackground(stagekit::Dialog* dialog, float fadeDuration, float captureScale,
                                    std::int32_t blurRadius);

}  // namespace qv
