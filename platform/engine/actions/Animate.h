// Shows the frames of an animation on a sprite over the animation's duration times its loops.
// Each frame shows from the moment its delay units begin; with restore-original-frame the
// sprite gets back the picture it had when the action started once the action stops.
#pragma once

#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"

namespace engine {

class Animation;
class Sprite;
class SpriteFrame;

class Animate : public ActionInterval {
public:
    // None for no animation.
    static Animate* create(Animation* animation);
    Animation* getAnimation() const { return animation_.get(); }
    // The index of the frame shown last (-1 before the first).
    int getCurrentFrameIndex() const { return currentFrame_; }

    Animate* clone() const override;
    // The frames in reverse order.
    Animate* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    Animate() = default;
    bool initWithAnimation(Animation* animation);

    RefPtr<Animation> animation_;
    std::vector<float> splitTimes_;
    int nextFrame_ = 0;
    int currentFrame_ = -1;
    unsigned int executedLoops_ = 0;
    RefPtr<SpriteFrame> originalFrame_;
    // The target as a sprite, taken when the action starts (animations step every frame).
    Sprite* sprite_ = nullptr;
};

}  // namespace engine
