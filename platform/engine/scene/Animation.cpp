/*
 * Builds frame animations and copies them. The factories return autoreleased objects, so a caller
 * that keeps one must hold a reference. Sprite frames, image files and textures all end in
 * addSpriteFrame, which wraps the picture in an AnimationFrame, while ready-made frames come in
 * through setFrames; both drop null entries, so readers of the frame list need no null check.
 */
#include "engine/scene/Animation.h"

#include "engine/director/Director.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

AnimationFrame* AnimationFrame::create(SpriteFrame* frame, float delayUnits, const ValueMap& userInfo) {
    auto* animationFrame = new AnimationFrame();
    animationFrame->frame_ = frame;
    animationFrame->delayUnits_ = delayUnits;
    animationFrame->userInfo_ = userInfo;
    animationFrame->autorelease();
    return animationFrame;
}

// The sprite frame is cloned too, so changing the copy's picture leaves this one alone; a frame
// without a picture is copied as such.
AnimationFrame* AnimationFrame::clone() const { return create(frame_ ? frame_->clone() : nullptr, delayUnits_, userInfo_); }

Animation* Animation::create() {
    auto* animation = new Animation();
    animation->autorelease();
    return animation;
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delay,
                                             unsigned int loops) {
    Animation* animation = create();
    for (SpriteFrame* frame : frames) {
        animation->addSpriteFrame(frame);
    }
    animation->delayPerUnit_ = delay;
    animation->loops_ = loops;
    return animation;
}

Animation* Animation::create(const std::vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops) {
    Animation* animation = create();
    animation->setFrames(frames);
    animation->delayPerUnit_ = delayPerUnit;
    animation->loops_ = loops;
    return animation;
}

// Each frame is cloned rather than shared, and restoreOriginalFrame_ is carried over, which the
// create overloads leave at its default.
Animation* Animation::clone() const {
    Animation* animation = create();
    for (const auto& frame : frames_) {
        animation->frames_.emplace_back(frame->clone());
    }
    animation->delayPerUnit_ = delayPerUnit_;
    animation->loops_ = loops_;
    animation->restoreOriginalFrame_ = restoreOriginalFrame_;
    return animation;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (frame) {
        frames_.emplace_back(AnimationFrame::create(frame, 1.f));
    }
}

void Animation::addSpriteFrameWithFile(const std::string& filename) {
    if (Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename)) {
        addSpriteFrameWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
    }
}

void Animation::addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect) {
    addSpriteFrame(SpriteFrame::createWithTexture(texture, rect));
}

void Animation::setFrames(const std::vector<AnimationFrame*>& frames) {
    frames_.clear();
    for (AnimationFrame* frame : frames) {
        if (frame) {
            frames_.emplace_back(frame);
        }
    }
}

// Units are not seconds: frames of 1, 2 and 0.5 units give 3.5, which at 0.1 seconds per unit
// makes a loop of 0.35 seconds.
float Animation::getTotalDelayUnits() const {
    float units = 0.f;
    for (const auto& frame : frames_) {
        units += frame->getDelayUnits();
    }
    return units;
}

}  // namespace engine
