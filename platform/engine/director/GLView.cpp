/*
 * Fits a design resolution to the frame and turns window input into events for the director's
 * dispatcher. Changing the frame, the design size or the policy recomputes the scales and the
 * viewport, which the visible-area and coordinate methods then read. Fingers that are down are
 * kept by id, so one Touch object serves a touch from its beginning to its end.
 */
#include "engine/director/GLView.h"

#include <algorithm>
#include <cmath>

#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"

namespace engine {

GLView* GLView::createWithFrameSize(const std::string& name, const Size& frameSize) {
    auto* view = new GLView();
    view->viewName_ = name;
    view->setFrameSize(frameSize.width, frameSize.height);
    view->autorelease();
    return view;
}

void GLView::setFrameSize(float width, float height) {
    frameSize_ = Size(width, height);
    // The first frame size stands in for a design size until one is set. Later frames keep it:
    // 800x600 followed by 1600x600 leaves the design at 800x600 with scaleX_ 2.
    if (requestedDesignSize_.width <= 0.f || requestedDesignSize_.height <= 0.f) {
        requestedDesignSize_ = frameSize_;
        designResolutionSize_ = frameSize_;
    }
    updateDesignResolutionSize();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0.f || height <= 0.f) {
        return;
    }
    requestedDesignSize_ = Size(width, height);
    policy_ = policy;
    updateDesignResolutionSize();
}

void GLView::updateDesignResolutionSize() {
    // Starts from the requested size, so an axis adjusted by a policy for an earlier frame does
    // not carry over.
    designResolutionSize_ = requestedDesignSize_;
    if (frameSize_.width <= 0.f || frameSize_.height <= 0.f || requestedDesignSize_.width <= 0.f ||
        requestedDesignSize_.height <= 0.f) {
        // A scale of 1 keeps the divisions in the other methods away from zero.
        scaleX_ = scaleY_ = 1.f;
        viewPortRect_ = Rect(Vec2::ZERO, frameSize_);
        return;
    }
    scaleX_ = frameSize_.width / requestedDesignSize_.width;
    scaleY_ = frameSize_.height / requestedDesignSize_.height;
    switch (policy_) {
        case ResolutionPolicy::NO_BORDER:
            // Design 960x640 on frame 1920x1080 gives scales 2 and 1.6875. The larger one makes
            // the view 1920x1280, so the viewport starts at y -100 and 100 pixels are cropped at
            // top and bottom.
            scaleX_ = scaleY_ = std::max(scaleX_, scaleY_);
            break;
        case ResolutionPolicy::SHOW_ALL:
            // With the same sizes the smaller scale, 1.6875, gives a view 1620 wide and borders of
            // 150 pixels left and right.
            scaleX_ = scaleY_ = std::min(scaleX_, scaleY_);
            break;
        case ResolutionPolicy::FIXED_HEIGHT:
            scaleX_ = scaleY_;
            // Rounded up so the design space covers the frame: 1920 / 1.6875 is about 1137.8 and
            // becomes 1138.
            designResolutionSize_.width = std::ceil(frameSize_.width / scaleX_);
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            scaleY_ = scaleX_;
            designResolutionSize_.height = std::ceil(frameSize_.height / scaleY_);
            break;
        case ResolutionPolicy::EXACT_FIT:
        case ResolutionPolicy::UNKNOWN:
            break;
    }
    const float viewW = designResolutionSize_.width * scaleX_;
    const float viewH = designResolutionSize_.height * scaleY_;
    viewPortRect_ = Rect((frameSize_.width - viewW) / 2.f, (frameSize_.height - viewH) / 2.f, viewW, viewH);
}

Size GLView::getVisibleSize() const {
    if (policy_ == ResolutionPolicy::NO_BORDER) {
        return {frameSize_.width / scaleX_, frameSize_.height / scaleY_};
    }
    return designResolutionSize_;
}

Vec2 GLView::getVisibleOrigin() const {
    if (policy_ == ResolutionPolicy::NO_BORDER) {
        const Size visible = getVisibleSize();
        // In the cropped example the visible size is 960x540, so the origin is (0, 50).
        return {(designResolutionSize_.width - visible.width) / 2.f,
                (designResolutionSize_.height - visible.height) / 2.f};
    }
    return Vec2::ZERO;
}

Vec2 GLView::frameToDesign(const Vec2& framePixel) const {
    const float x = (framePixel.x - viewPortRect_.origin.x) / scaleX_;
    // Flips y before removing the viewport offset. In the cropped example the top pixel row, y 0,
    // gives (1080 + 100) / 2 = 590, the top of the visible area.
    const float y = (frameSize_.height - framePixel.y - viewPortRect_.origin.y) / scaleY_;
    return {x, y};
}

void GLView::dispatchTouch(EventTouch::EventCode code, int id, const Vec2& point) {
    // Holds the touch through the dispatch, since an ending touch leaves the map before its event
    // is sent.
    RefPtr<Touch> touch;
    auto it = touches_.find(id);
    if (code == EventTouch::EventCode::BEGAN) {
        if (it != touches_.end()) {
            return;  // a finger that is down already cannot come down again
        }
        touch = Touch::create(id, point);
        touches_[id] = touch;
    } else {
        if (it == touches_.end()) {
            return;  // moves and ends of a finger never seen down are ignored
        }
        touch = it->second;
        touch->moveTo(point);
        if (code != EventTouch::EventCode::MOVED) {
            touches_.erase(it);
        }
    }
    EventTouch event(code, {touch.get()});
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void GLView::injectTouchBegan(int id, const Vec2& point) { dispatchTouch(EventTouch::EventCode::BEGAN, id, point); }
void GLView::injectTouchMoved(int id, const Vec2& point) { dispatchTouch(EventTouch::EventCode::MOVED, id, point); }
void GLView::injectTouchEnded(int id, const Vec2& point) { dispatchTouch(EventTouch::EventCode::ENDED, id, point); }

void GLView::injectTouchCancelled(int id, const Vec2& point) {
    dispatchTouch(EventTouch::EventCode::CANCELLED, id, point);
}

void GLView::injectKey(KeyCode code, bool pressed) {
    EventKeyboard event(code, pressed);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

}  // namespace engine
