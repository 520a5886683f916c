/*
 * Changes a node's position, scale, rotation, opacity, visibility or colour over time, or hands a
 * changing number to a callback. The create functions store the end or the delta; startWithTarget
 * then reads what the node has at that moment, and update mostly sets start plus change times t,
 * with t running from 0 to 1. So startWithTarget has to run before update. As the start is read
 * anew on every start, one action can run again from a different state. clone and reverse build
 * new actions from the stored settings, and reverse gives null where no way back is known.
 */
#include "engine/actions/IntervalActions.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace engine {

namespace {
template <class T>
T* timed(T* action, float seconds) {
    // The qualified name calls the base version directly, with no virtual dispatch and no clash
    // with an overload that a derived class declares.
    action->ActionInterval::initWithDuration(seconds);
    return autoreleased(action);
}

// Takes ints so that an end may lie outside a byte: the mix is rounded first and clamped after.
// From 200 to 300, t 0.5 gives 250 and t 1 gives 300, cut to 255. Without the clamp the cast would
// wrap 300 round to 44.
std::uint8_t lerpByte(int from, int to, float t) {
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(from + (to - from) * t)), 0, 255));
}
}  // namespace

// DelayTime

DelayTime* DelayTime::create(float seconds) { return timed(new DelayTime(), seconds); }
DelayTime* DelayTime::clone() const { return create(duration_); }
DelayTime* DelayTime::reverse() const { return create(duration_); }

// MoveBy and MoveTo

MoveBy* MoveBy::create(float seconds, const Vec2& delta) {
    auto* action = new MoveBy();
    return autoreleased(action, action->initWithDuration(seconds, delta));
}

bool MoveBy::initWithDuration(float seconds, const Vec2& delta) {
    delta_ = delta;
    return ActionInterval::initWithDuration(seconds);
}

MoveBy* MoveBy::clone() const { return create(duration_, delta_); }
MoveBy* MoveBy::reverse() const { return create(duration_, -delta_); }

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Both begin at the same point, so the first update sees no movement by others unless the node
    // really moved in between.
    start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) {
        return;
    }
    const Vec2 current = target_->getPosition();
    // Whatever moved the node since the last step is added to the start, so it is kept. With start
    // 0, delta 100 and the node left at 50, a push to 60 makes the start 10, and t 0.6 then gives
    // 70 instead of 60.
    start_ += current - previous_;
    const Vec2 next = start_ + delta_ * t;
    target_->setPosition(next);
    // Must be the position just set, or the next step would take this action's own movement for
    // someone else's.
    previous_ = next;
}

MoveTo* MoveTo::create(float seconds, const Vec2& position) {
    auto* action = new MoveTo();
    action->end_ = position;
    // The zero delta only fills the place; the real one depends on where the target stands and is
    // worked out in startWithTarget.
    return autoreleased(action, action->initWithDuration(seconds, Vec2()));
}

MoveTo* MoveTo::clone() const { return create(duration_, end_); }
MoveTo* MoveTo::reverse() const { return nullptr; }

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Has to follow the base call, which sets the start. The steps themselves come from
    // MoveBy::update, so a move by others during the run shifts the point of arrival by the same
    // amount.
    delta_ = end_ - target->getPosition();
}

// ScaleTo and ScaleBy

ScaleTo* ScaleTo::create(float seconds, float scale) { return create(seconds, scale, scale); }

ScaleTo* ScaleTo::create(float seconds, float scaleX, float scaleY) {
    auto* action = timed(new ScaleTo(), seconds);
    action->endX_ = scaleX;
    action->endY_ = scaleY;
    return action;
}

ScaleTo* ScaleTo::clone() const { return create(duration_, endX_, endY_); }

void ScaleTo::setEndScale(float scaleX, float scaleY) {
    // While a target is set the call is dropped and the values are not stored for later, so endX_
    // and endY_ keep matching the deltas of the current run.
    if (getTarget() != nullptr) {
        return;
    }
    endX_ = scaleX;
    endY_ = scaleY;
}
ScaleTo* ScaleTo::reverse() const { return nullptr; }

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    // From scale 2 to 0.5 the delta is -1.5, so t 0.5 gives 1.25.
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

void ScaleTo::update(float t) {
    if (target_) {
        target_->setScale(startX_ + deltaX_ * t, startY_ + deltaY_ * t);
    }
}

ScaleBy* ScaleBy::create(float seconds, float scale) { return create(seconds, scale, scale); }

ScaleBy* ScaleBy::create(float seconds, float scaleX, float scaleY) {
    auto* action = timed(new ScaleBy(), seconds);
    // In this class endX_ and endY_ hold factors, not final scales; startWithTarget turns them
    // into deltas.
    action->endX_ = scaleX;
    action->endY_ = scaleY;
    return action;
}

ScaleBy* ScaleBy::clone() const { return create(duration_, endX_, endY_); }
// The reciprocal undoes the factor: 4 is reversed by 0.25. Both factors must be other than 0 for
// this to work.
ScaleBy* ScaleBy::reverse() const { return create(duration_, 1.f / endX_, 1.f / endY_); }

void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    // With a start of 2 and a factor of 3 the delta is 4, so the inherited update ends at 6.
    deltaX_ = startX_ * endX_ - startX_;
    deltaY_ = startY_ * endY_ - startY_;
}

// RotateTo and RotateBy

RotateTo* RotateTo::create(float seconds, float degrees) {
    auto* action = timed(new RotateTo(), seconds);
    action->end_ = degrees;
    return action;
}

RotateTo* RotateTo::clone() const { return create(duration_, end_); }
RotateTo* RotateTo::reverse() const { return nullptr; }

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Drops full turns but keeps the sign: 730 becomes 10 and -450 becomes -90.
    start_ = std::fmod(target->getRotation(), 360.f);
    delta_ = end_ - start_;
    // The short way round.
    if (delta_ > 180.f) {
        delta_ -= 360.f;
    } else if (delta_ < -180.f) {
        // From 350 to 10 the delta of -340 becomes 20, and the rotation runs on to 370, which
        // looks the same as 10. The other way, 10 to 350 turns 340 into -20 and ends at -10.
        delta_ += 360.f;
    }
}

void RotateTo::update(float t) {
    if (target_) {
        target_->setRotation(start_ + delta_ * t);
    }
}

RotateBy* RotateBy::create(float seconds, float degrees) {
    auto* action = timed(new RotateBy(), seconds);
    action->delta_ = degrees;
    return action;
}

RotateBy* RotateBy::clone() const { return create(duration_, delta_); }
RotateBy* RotateBy::reverse() const { return create(duration_, -delta_); }

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Neither the start nor the delta is reduced to one turn, so a delta of 720 makes two full
    // turns.
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_) {
        target_->setRotation(start_ + delta_ * t);
    }
}

// Fades

FadeTo* FadeTo::create(float seconds, std::uint8_t opacity) {
    auto* action = timed(new FadeTo(), seconds);
    action->to_ = opacity;
    return action;
}

FadeTo* FadeTo::clone() const { return create(duration_, to_); }
// Goes back to the opacity read in startWithTarget, so the result depends on whether this action
// has started; before that from_ is its default, 255.
FadeTo* FadeTo::reverse() const { return create(duration_, from_); }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (target_) {
        target_->setOpacity(lerpByte(from_, to_, t));
    }
}

FadeIn* FadeIn::create(float seconds) {
    auto* action = timed(new FadeIn(), seconds);
    // Sets only the end. The start is the opacity the target has when the action starts, not 0, so
    // a node that is already opaque shows no change.
    action->to_ = 255;
    return action;
}

FadeIn* FadeIn::clone() const { return create(duration_); }
// The reverse is of the sibling class, which is why the return type is their common base FadeTo.
FadeTo* FadeIn::reverse() const { return FadeOut::create(duration_); }

FadeOut* FadeOut::create(float seconds) {
    auto* action = timed(new FadeOut(), seconds);
    action->to_ = 0;
    return action;
}

FadeOut* FadeOut::clone() const { return create(duration_); }
FadeTo* FadeOut::reverse() const { return FadeIn::create(duration_); }

// Blink

Blink* Blink::create(float seconds, int blinks) {
    auto* action = timed(new Blink(), seconds);
    // At least 1, because update divides by this number.
    action->blinks_ = std::max(1, blinks);
    return action;
}

Blink* Blink::clone() const { return create(duration_, blinks_); }
Blink* Blink::reverse() const { return create(duration_, blinks_); }

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}

void Blink::update(float t) {
    if (!target_) {
        return;
    }
    // At t 1 the remainder below would be about 0 and leave the node hidden, so the end is handled
    // apart.
    if (t >= 1.f) {
        target_->setVisible(originalVisible_);
        return;
    }
    const float slice = 1.f / static_cast<float>(blinks_);
    // Each blink takes one slice, hidden in the first half and visible in the second. With 2
    // blinks a slice is 0.5: t 0.6 lies 0.1 into its slice and hides the node, t 0.8 lies 0.3 into
    // it, past 0.25, and shows it.
    const float within = std::fmod(t, slice);
    target_->setVisible(within > slice / 2.f);
}

void Blink::stop() {
    // An action cut short in a hidden half would leave the node invisible. This comes before the
    // base class's stop, while target_ can still be used.
    if (target_) {
        target_->setVisible(originalVisible_);
    }
    ActionInterval::stop();
}

// Tints

TintTo* TintTo::create(float seconds, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    auto* action = timed(new TintTo(), seconds);
    action->to_ = Color3B(red, green, blue);
    return action;
}

TintTo* TintTo::clone() const { return create(duration_, to_.r, to_.g, to_.b); }
TintTo* TintTo::reverse() const { return nullptr; }

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintTo::update(float t) {
    if (target_) {
        target_->setColor(
            Color3B(lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t), lerpByte(from_.b, to_.b, t)));
    }
}

TintBy* TintBy::create(float seconds, std::int16_t deltaRed, std::int16_t deltaGreen, std::int16_t deltaBlue) {
    auto* action = timed(new TintBy(), seconds);
    action->deltaR_ = deltaRed;
    action->deltaG_ = deltaGreen;
    action->deltaB_ = deltaBlue;
    return action;
}

TintBy* TintBy::clone() const { return create(duration_, deltaR_, deltaG_, deltaB_); }

TintBy* TintBy::reverse() const {
    // Negating an int16 gives an int, hence the casts. The reverse starts from the colour then
    // present, so it does not win back what clamping cut: 200 plus 100 stops at 255, and the way
    // back ends at 155.
    return create(duration_, static_cast<std::int16_t>(-deltaR_), static_cast<std::int16_t>(-deltaG_),
                  static_cast<std::int16_t>(-deltaB_));
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    const Color3B c = target->getColor();
    // Kept as signed 16-bit values, so that start plus delta can be worked out beyond the range of
    // a byte.
    fromR_ = c.r;
    fromG_ = c.g;
    fromB_ = c.b;
}

void TintBy::update(float t) {
    if (target_) {
        // The sums may fall below 0 or above 255; lerpByte clamps each channel at each step. A
        // channel at 200 with delta 100 reaches 255 at t 0.55 and stays there.
        target_->setColor(Color3B(lerpByte(fromR_, fromR_ + deltaR_, t), lerpByte(fromG_, fromG_ + deltaG_, t),
                                  lerpByte(fromB_, fromB_ + deltaB_, t)));
    }
}

// ActionFloat

ActionFloat* ActionFloat::create(float seconds, float from, float to, Callback callback) {
    auto* action = timed(new ActionFloat(), seconds);
    action->from_ = from;
    action->to_ = to;
    action->callback_ = std::move(callback);
    return action;
}

ActionFloat* ActionFloat::clone() const { return create(duration_, from_, to_, callback_); }
// Swaps the two ends and keeps the same callback, so the values run backwards.
ActionFloat* ActionFloat::reverse() const { return create(duration_, to_, from_, callback_); }

void ActionFloat::update(float t) {
    // Calling an empty std::function throws, so an action without a callback just lets the time
    // pass. The target plays no part here.
    if (callback_) {
        callback_(from_ + (to_ - from_) * t);
    }
}

}  // namespace engine
