// Eased actions: an inner interval action driven through a timing curve.
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"

namespace engine {

// Each family has an In form, an Out form and an InOut form that joins the In curve to its mirror
// at the midpoint. A new curve needs a case in easeValue, and a new in or out pair also needs
// entries in the mirroring used by reverse, since both switches have a fallback that would hide
// the omission at run time.
enum class EaseCurve {
    In, Out, InOut,                    // power curves with a rate
    SineIn, SineOut, SineInOut,
    ElasticIn, ElasticOut, ElasticInOut,  // with a period
    BackIn, BackOut, BackInOut,
    BounceIn, BounceOut, BounceInOut,
    ExponentialIn, ExponentialOut, ExponentialInOut,
    QuadraticIn, QuadraticOut, QuadraticInOut,
    CubicIn, CubicOut, CubicInOut,
    CircleIn, CircleOut, CircleInOut,
};

// The curve's value at progress t (0 to 1). `parameter` is the rate of the power curves and
// the period of the elastic ones; the others ignore it.
float easeValue(EaseCurve curve, float t, float parameter);

// Being an interval action itself, an ease can be placed in sequences and spawns or wrapped in
// another ease.
class ActionEase : public ActionInterval {
public:
    // Returns null when there is no inner action. The default parameter of 0 stands for rate 2 in
    // the power curves and for the standard period in the elastic ones.
    static ActionEase* create(ActionInterval* inner, EaseCurve curve, float parameter = 0.f);
    ActionInterval* getInnerAction() const { return inner_.get(); }
    EaseCurve getCurve() const { return curve_; }

    // The inner action is cloned as well, so the copy and the original can run at the same time.
    ActionEase* clone() const override;
    // The reversed inner action under the mirrored curve (in becomes out).
    ActionEase* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    // Held by reference for as long as the ease lives; it must not be run separately meanwhile, as
    // the ease starts, updates and stops it.
    RefPtr<ActionInterval> inner_;
    EaseCurve curve_ = EaseCurve::In;
    // Stored as given; the fallback for zero or less is applied at each evaluation.
    float parameter_ = 0.f;
};

// The named eases the game uses, as creators.
struct EaseIn { static ActionEase* create(ActionInterval* a, float rate) { return ActionEase::create(a, EaseCurve::In, rate); } };
// A higher rate makes a faster start: at t = 0.25, rate 2 gives 0.5 and rate 4 gives about 0.71.
struct EaseOut { static ActionEase* create(ActionInterval* a, float rate) { return ActionEase::create(a, EaseCurve::Out, rate); } };
struct EaseInOut { static ActionEase* create(ActionInterval* a, float rate) { return ActionEase::create(a, EaseCurve::InOut, rate); } };
// The creators without a parameter pass on the default 0, which their curves ignore.
struct EaseSineIn { static ActionEase* create(ActionInterval* a) { return ActionEase::create(a, EaseCurve::SineIn); } };
struct EaseSineOut { static ActionEase* create(ActionInterval* a) { return ActionEase::create(a, EaseCurve::SineOut); } };
struct EaseSineInOut { static ActionEase* create(ActionInterval* a) { return ActionEase::create(a, EaseCurve::SineInOut); } };
// The standard elastic period.
constexpr float kDefaultElasticPeriod = 0.3f;
struct EaseElasticIn { static ActionEase* create(ActionInterval* a, float period = kDefaultElasticPeriod) { return ActionEase::create(a, EaseCurve::ElasticIn, period); } };
// A shorter period packs in more swings. With 0.3 the value at t = 0.15 is about 1.35, well past
// the end value before it settles.
struct EaseElasticOut { static ActionEase* create(ActionInterval* a, float period = kDefaultElasticPeriod) { return ActionEase::create(a, EaseCurve::ElasticOut, period); } };
struct EaseElasticInOut { static ActionEase* create(ActionInterval* a, float period = kDefaultElasticPeriod) { return ActionEase::create(a, EaseCurve::ElasticInOut, period); } };
struct EaseBackIn { static ActionEase* create(ActionInterval* a) { return ActionEase::create(a, EaseCurve::BackIn); } };
struct EaseBackOut { static ActionEase* create(ActionInterval* a) { return ActionEase::create(a, EaseCurve::BackOut); } };
struct EaseBackInOut { static ActionEase* create(ActionInterval* a) { return ActionEase::create(a, EaseCurve::BackInOut); } };
struct EaseBounceIn { static ActionEase* create(ActionInterval* a) { return ActionEase::create(a, EaseCurve::BounceIn); } };
struct EaseBounceOut { static ActionEase* create(ActionInterval* a) { return ActionEase::create(a, EaseCurve::BounceOut); } };
struct EaseBounceInOut { static ActionEase* create(ActionInterval* a) { return ActionEase::create(a, EaseCurve::BounceInOut); } };
struct EaseExponentialIn { static ActionEase* create(ActionInterval* a) { return ActionEase::create(a, EaseCurve::ExponentialIn); } };
struct EaseExponentialOut { static ActionEase* create(ActionInterval* a) { return ActionEase::create(a, EaseCurve::ExponentialOut); } };
struct EaseExponentialInOut { static ActionEase* create(ActionInterval* a) { return ActionEase::create(a, EaseCurve::ExponentialInOut); } };

}  // namespace engine
