/*
 * Turns an action's progress into sprite frame changes. Initialisation works out once at what
 * fraction of a loop each frame begins, the start of a run caches the sprite and resets the
 * counters, and each update then walks forward from the next unshown frame. The split times and
 * the animation's frame list share indices, so they have to stay the same length.
 */
#include "engine/actions/Animate.h"

#include <cmath>

#include "engine/scene/Animation.h"
#include "engine/scene/Sprite.h"

namespace engine {

Animate* Animate::create(Animation* animation) {
    auto* action = new Animate();
    return autoreleased(action, action->initWithAnimation(animation));
}

bool Animate::initWithAnimation(Animation* animation) {
    if (!animation) {
        return false;
    }
    const float single = animation->getDuration();
    if (!initWithDuration(single * static_cast<float>(animation->getLoops()))) {
        return false;
    }
    animation_ = animation;
    splitTimes_.clear();
    splitTimes_.reserve(animation->getFrames().size());
    const float totalUnits = animation->getTotalDelayUnits();
    float units = 0.f;
    for (const auto& frame : animation->getFrames()) {
        // The sum is stored before this frame's units are added, so it marks the frame's
        // beginning: delays of 1, 2 and 1 units give 0, 0.25 and 0.75. With no units in total, all
        // frames begin at 0.
        splitTimes_.push_back(totalUnits > 0.f ? units / totalUnits : 0.f);
        units += frame->getDelayUnits();
    }
    return true;
}

Animate* Animate::clone() const { return create(animation_->clone()); }

Animate* Animate::reverse() const {
    std::vector<AnimationFrame*> frames;
    const auto& source = animation_->getFrames();
    for (auto it = source.rbegin(); it != source.rend(); ++it) {
        frames.push_back((*it)->clone());
    }
    Animation* reversed = Animation::create(frames, animation_->getDelayPerUnit(), animation_->getLoops());
    reversed->setRestoreOriginalFrame(animation_->getRestoreOriginalFrame());
    return create(reversed);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    sprite_ = dynamic_cast<Sprite*>(target);
    originalFrame_ = animation_->getRestoreOriginalFrame() && sprite_ ? sprite_->getSpriteFrame() : nullptr;
    nextFrame_ = 0;
    currentFrame_ = -1;
    executedLoops_ = 0;
}

void Animate::stop() {
    if (originalFrame_) {
        if (sprite_) {
            sprite_->setSpriteFrame(originalFrame_.get());
        }
        // Cleared so that a second stop does not set the old picture again.
        originalFrame_ = nullptr;
    }
    sprite_ = nullptr;
    ActionInterval::stop();
}

void Animate::update(float t) {
    Sprite* sprite = sprite_;
    if (!sprite) {
        return;
    }
    const unsigned int loops = animation_->getLoops();
    // With 3 loops, progress 0.5 becomes 1.5, which is loop 1 at 0.5. Progress 1 is left unscaled,
    // because the remainder would be 0 and the run would end on the first frame instead of the
    // last.
    if (t < 1.f && loops > 1) {
        t *= static_cast<float>(loops);
        const auto loop = static_cast<unsigned int>(t);
        if (loop > executedLoops_) {
            nextFrame_ = 0;
            executedLoops_ = loop;
        }
        t = std::fmod(t, 1.f);
    }
    const auto& frames = animation_->getFrames();
    const int count = static_cast<int>(frames.size());
    // One long step can pass several frames; they are set in order and the latest one due stays.
    for (int i = nextFrame_; i < count; ++i) {
        if (splitTimes_[static_cast<std::size_t>(i)] > t) {
            break;
        }
        sprite->setSpriteFrame(frames[static_cast<std::size_t>(i)]->getSpriteFrame());
        currentFrame_ = i;
        nextFrame_ = i + 1;
    }
}

}  // namespace engine
