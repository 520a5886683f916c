/*
 * Hooks a listener to the director's after-draw event, reads the pixels when it fires and saves
 * them; arming, capturing and destruction all go through disarm(), so at most one listener is
 * installed at a time.
 */
#include "FrameCapture.h"

#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "engine/director/GLView.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

namespace host {

FrameCapture::~FrameCapture() { disarm(); }

void FrameCapture::armForNextFrame(const std::string& path) {
    disarm();
    path_ = path;
    saved_ = false;
    engine::Director* director = engine::Director::getInstance();
    listener_ = director->getEventDispatcher()->addCustomEventListener(engine::Director::EVENT_AFTER_DRAW,
                                                                       [this](engine::EventCustom*) { capture(); });
}

bool FrameCapture::captureNow(const std::string& path) {
    armForNextFrame(path);
    engine::Director::getInstance()->drawScene();
    // Does nothing after a normal capture; if the draw raised no event, it keeps the listener from
    // saving some later frame.
    disarm();
    return saved_;
}

void FrameCapture::capture() {
    // Removed first, so one arming saves one frame.
    disarm();
    engine::Director* director = engine::Director::getInstance();
    const engine::Size frame = director->getOpenGLView()->getFrameSize();
    engine::Image* image = director->getRenderer()->readPixels(engine::Rect(0.f, 0.f, frame.width, frame.height));
    saved_ = image != nullptr && image->saveToFile(path_, false);
}

void FrameCapture::disarm() {
    if (listener_) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener_);
        listener_ = nullptr;
    }
}

}  // namespace host
