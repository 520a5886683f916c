/*
 * Computes timing curves and applies them to an inner interval action. ActionEase runs on its own
 * clock with the inner action's duration, bends its progress through easeValue and passes the
 * result to the inner update. The helpers supply the bounce and elastic shapes, build in-out forms
 * from in curves, and choose the curve for a reversed ease. Results may leave the range 0 to 1 for
 * back and elastic curves, so inner actions have to cope with such progress.
 */
#include "engine/actions/EaseActions.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979f;
// The usual overshoot of the back curves (about 10 %).
constexpr float kBackOvershoot = 1.70158f;

// Four arcs of one parabola, each shifted to its own low point. Since 7.5625 is 2.75 squared, the
// first arc reaches 1 at t = 1 / 2.75; the later ones dip to 0.75, 0.9375 and 0.984375 and return
// to 1, so the pieces join without a jump.
float bounceOut(float t) {
    if (t < 1.f / 2.75f) {
        return 7.5625f * t * t;
    }
    if (t < 2.f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

float elasticOut(float t, float period) {
    // The ends are pinned because at t = 1 the decaying swing still has a size of about 0.001 and
    // need not land on 1. Progress outside the range is clamped too.
    if (t <= 0.f || t >= 1.f) {
        return t <= 0.f ? 0.f : 1.f;
    }
    // A quarter period of shift makes the sine start at -1, so the curve leaves from 0.
    const float s = period / 4.f;
    return std::pow(2.f, -10.f * t) * std::sin((t - s) * 2.f * kPi / period) + 1.f;
}

float elasticIn(float t, float period) {
    if (t <= 0.f || t >= 1.f) {
        return t <= 0.f ? 0.f : 1.f;
    }
    const float s = period / 4.f;
    // Moving t to the range -1 to 0 makes the swing grow towards the end, the mirror of
    // elasticOut.
    t -= 1.f;
    return -std::pow(2.f, 10.f * t) * std::sin((t - s) * 2.f * kPi / period);
}

// The in-out form of an in curve: the in curve on the first half, its mirror on the second.
template <class F>
float inOut(float t, F in) {
    // For a square curve, 0.25 gives 0.5 squared over 2, or 0.125, and 0.75 gives 1 - 0.125, or
    // 0.875. The halves meet at 0.5 as long as the in curve reaches 1 at its end.
    return t < 0.5f ? in(t * 2.f) / 2.f : 1.f - in((1.f - t) * 2.f) / 2.f;
}

// Used when an ease is reversed: played backwards, a slow start becomes a slow end. A new in or
// out curve needs its pair here, or the default returns it unchanged.
EaseCurve mirrored(EaseCurve curve) {
    switch (curve) {
        case EaseCurve::In: return EaseCurve::Out;
        case EaseCurve::Out: return EaseCurve::In;
        case EaseCurve::SineIn: return EaseCurve::SineOut;
        case EaseCurve::SineOut: return EaseCurve::SineIn;
        case EaseCurve::ElasticIn: return EaseCurve::ElasticOut;
        case EaseCurve::ElasticOut: return EaseCurve::ElasticIn;
        case EaseCurve::BackIn: return EaseCurve::BackOut;
        case EaseCurve::BackOut: return EaseCurve::BackIn;
        case EaseCurve::BounceIn: return EaseCurve::BounceOut;
        case EaseCurve::BounceOut: return EaseCurve::BounceIn;
        case EaseCurve::ExponentialIn: return EaseCurve::ExponentialOut;
        case EaseCurve::ExponentialOut: return EaseCurve::ExponentialIn;
        case EaseCurve::QuadraticIn: return EaseCurve::QuadraticOut;
        case EaseCurve::QuadraticOut: return EaseCurve::QuadraticIn;
        case EaseCurve::CubicIn: return EaseCurve::CubicOut;
        case EaseCurve::CubicOut: return EaseCurve::CubicIn;
        case EaseCurve::CircleIn: return EaseCurve::CircleOut;
        case EaseCurve::CircleOut: return EaseCurve::CircleIn;
        default: return curve;  // in-out curves are their own mirror
    }
}
}  // namespace

float easeValue(EaseCurve curve, float t, float parameter) {
    // A parameter of zero or less selects the defaults, rate 2 or the standard period. Both are
    // worked out for any curve, and only the power and elastic cases read them.
    const float rate = parameter > 0.f ? parameter : 2.f;
    const float period = parameter > 0.f ? parameter : kDefaultElasticPeriod;
    switch (curve) {
        case EaseCurve::In: return std::pow(t, rate);
        // The inverse function of the In curve: at rate 2 it takes 0.25 to 0.5, which In takes
        // back to 0.25.
        case EaseCurve::Out: return std::pow(t, 1.f / rate);
        case EaseCurve::InOut: return inOut(t, [rate](float x) { return std::pow(x, rate); });
        case EaseCurve::SineIn: return 1.f - std::cos(t * kPi / 2.f);
        case EaseCurve::SineOut: return std::sin(t * kPi / 2.f);
        case EaseCurve::SineInOut: return -0.5f * (std::cos(kPi * t) - 1.f);
        case EaseCurve::ElasticIn: return elasticIn(t, period);
        case EaseCurve::ElasticOut: return elasticOut(t, period);
        case EaseCurve::ElasticInOut: return inOut(t, [period](float x) { return elasticIn(x, period); });
        // Falls below 0 before it rises: at t = 0.5 the value is about -0.09.
        case EaseCurve::BackIn: return t * t * ((kBackOvershoot + 1.f) * t - kBackOvershoot);
        case EaseCurve::BackOut: {
            const float u = t - 1.f;
            return u * u * ((kBackOvershoot + 1.f) * u + kBackOvershoot) + 1.f;
        }
        case EaseCurve::BackInOut:
            return inOut(t, [](float x) { return x * x * ((kBackOvershoot + 1.f) * x - kBackOvershoot); });
        // The bounce turned around in both time and value, so the small bounces come first.
        case EaseCurve::BounceIn: return 1.f - bounceOut(1.f - t);
        case EaseCurve::BounceOut: return bounceOut(t);
        case EaseCurve::BounceInOut: return inOut(t, [](float x) { return 1.f - bounceOut(1.f - x); });
        // The power alone would give about 0.001 at t = 0, so the start is pinned to exactly 0.
        case EaseCurve::ExponentialIn: return t <= 0.f ? 0.f : std::pow(2.f, 10.f * (t - 1.f));
        case EaseCurve::ExponentialOut: return t >= 1.f ? 1.f : 1.f - std::pow(2.f, -10.f * t);
        case EaseCurve::ExponentialInOut:
            return inOut(t, [](float x) { return x <= 0.f ? 0.f : std::pow(2.f, 10.f * (x - 1.f)); });
        case EaseCurve::QuadraticIn: return t * t;
        case EaseCurve::QuadraticOut: return t * (2.f - t);
        case EaseCurve::QuadraticInOut: return inOut(t, [](float x) { return x * x; });
        case EaseCurve::CubicIn: return t * t * t;
        case EaseCurve::CubicOut: return 1.f - std::pow(1.f - t, 3.f);
        case EaseCurve::CubicInOut: return inOut(t, [](float x) { return x * x * x; });
        // The clamp keeps the square root from getting a negative number, and so from returning
        // NaN, if t goes past 1.
        case EaseCurve::CircleIn: return 1.f - std::sqrt(std::max(0.f, 1.f - t * t));
        case EaseCurve::CircleOut: return std::sqrt(std::max(0.f, 1.f - (t - 1.f) * (t - 1.f)));
        case EaseCurve::CircleInOut:
            return inOut(t, [](float x) { return 1.f - std::sqrt(std::max(0.f, 1.f - x * x)); });
    }
    // Reached only for a value that is none of the enumerators; progress then passes through
    // unbent.
    return t;
}

ActionEase* ActionEase::create(ActionInterval* inner, EaseCurve curve, float parameter) {
    if (!inner) {
        logError("ActionEase::create: no action to ease");
        return nullptr;
    }
    auto* ease = new ActionEase();
    ease->inner_ = inner;
    ease->curve_ = curve;
    ease->parameter_ = parameter;
    ease->ActionInterval::initWithDuration(inner->getDuration());
    return autoreleased(ease);
}

ActionEase* ActionEase::clone() const { return create(inner_->clone(), curve_, parameter_); }

// Gives null when the inner action has no reverse. The parameter is kept, so the rate or period
// stays the same.
ActionEase* ActionEase::reverse() const {
    ActionInterval* inner = inner_->reverse();
    return inner ? create(inner, mirrored(curve_), parameter_) : nullptr;
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

// The inner action receives only update and never step, so its progress depends on this action's
// clock alone.
void ActionEase::update(float t) { inner_->update(easeValue(curve_, t, parameter_)); }

}  // namespace engine
