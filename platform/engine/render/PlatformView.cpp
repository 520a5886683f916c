#include "engine/render/PlatformView.h"

#include <atomic>

#include "engine/render/EGLView.h"
#include "engine/render/SDLView.h"

namespace engine {

namespace {
// Headless unless the host asks for a window: tests and CI have no display.
std::atomic<PlatformView::Kind> chosenKind{PlatformView::Kind::Headless};
}  // namespace

void PlatformView::setKind(Kind kind) { chosenKind = kind; }

PlatformView::Kind PlatformView::getKind() { return chosenKind; }

GLView* PlatformView::create(const std::string& name) {
    if (chosenKind == Kind::Window) {
        return SDLView::create(name);
    }
    return EGLView::create(name);
}

GLView* PlatformView::createWithFrameSize(const std::string& name, const Size& frameSize) {
    if (chosenKind == Kind::Window) {
        return SDLView::createWithFrameSize(name, frameSize);
    }
    return EGLView::createWithFrameSize(name, frameSize);
}

}  // namespace engine
