// The view the director draws into: the frame (the surface in pixels) and the design
// resolution the game lays itself out in. This base draws nothing; the headless and the
// windowed views add a GL context.
#pragma once

#include <map>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/director/Event.h"

namespace engine {

enum class ResolutionPolicy {
    EXACT_FIT,     // stretch each axis to the frame
    NO_BORDER,     // fill the frame, cropping one axis
    SHOW_ALL,      // fit inside the frame, with borders on one axis
    FIXED_HEIGHT,  // keep the design height, widen or narrow the design width to the frame
    FIXED_WIDTH,   // keep the design width, adjust the design height
    UNKNOWN,
};

class GLView : public Ref {
public:
    // A view with no drawing surface: frame size only.
    static GLView* createWithFrameSize(const std::string& name, const Size& frameSize);

    const std::string& getViewName() const { return viewName_; }
    virtual void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return frameSize_; }

    // Sets the size the game lays itself out in, and how it maps onto the frame.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The design size after the policy (fixed height and width adjust one axis).
    const Size& getDesignResolutionSize() const { return designResolutionSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }

    // The part of the design space that shows on the frame, in points.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Rect getVisibleRect() const { return {getVisibleOrigin(), getVisibleSize()}; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // The frame rectangle the design space is drawn into, in pixels.
    const Rect& getViewPortRect() const { return viewPortRect_; }

    // Frame pixels (y down, origin top-left) to design points (y up).
    Vec2 frameToDesign(const Vec2& framePixel) const;

    // input: the window feeds frame pixels (y down); tests inject design points (y up)

    void handleTouchBegan(int id, const Vec2& framePixel) { injectTouchBegan(id, frameToDesign(framePixel)); }
    void handleTouchMoved(int id, const Vec2& framePixel) { injectTouchMoved(id, frameToDesign(framePixel)); }
    void handleTouchEnded(int id, const Vec2& framePixel) { injectTouchEnded(id, frameToDesign(framePixel)); }
    void handleTouchCancelled(int id, const Vec2& framePixel) { injectTouchCancelled(id, frameToDesign(framePixel)); }
    void injectTouchBegan(int id, const Vec2& point);
    void injectTouchMoved(int id, const Vec2& point);
    void injectTouchEnded(int id, const Vec2& point);
    void injectTouchCancelled(int id, const Vec2& point);
    void injectKey(KeyCode code, bool pressed);

    // drawing surface

    virtual bool isOpenGLReady() const { return false; }
    virtual void swapBuffers() {}
    // Feeds queued window input to the engine; false once the window was closed.
    virtual bool pollEvents() { return true; }
    virtual void end() {}

protected:
    GLView() = default;
    void updateDesignResolutionSize();

    std::string viewName_;
    Size frameSize_;
    Size requestedDesignSize_;
    Size designResolutionSize_;
    ResolutionPolicy policy_ = ResolutionPolicy::UNKNOWN;
    float scaleX_ = 1.f;
    float scaleY_ = 1.f;
    Rect viewPortRect_;

private:
    void dispatchTouch(EventTouch::EventCode code, int id, const Vec2& point);
    std::map<int, RefPtr<Touch>> touches_;
};

}  // namespace engine
