/*
 * Builds a growable sequence on a pair of placeholder actions. The function and delay overloads
 * wrap their argument in an engine action and pass it to the action overload, the one place where
 * the pair and the count are handed on for growth.
 */
#include "qv/stagekit/Sequence.h"

#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "qv/stagekit/ExtraAction.h"
#include "qv/stagekit/GrowableActionPair.h"

namespace qv {

Sequence* Sequence::create() {
    auto* sequence = new Sequence();
    sequence->autorelease();
    sequence->initWithTwoActions(ExtraAction::create(), ExtraAction::create());
    return sequence;
}

Sequence::~Sequence() = default;

Sequence* Sequence::then(engine::FiniteTimeAction* action) {
    return detail::appendToActionPair<Sequence>(this, action, count_, &Sequence::then);
}

Sequence* Sequence::then(std::function<void()> function) {
    return then(engine::CallFunc::create(std::move(function)));
}

Sequence* Sequence::delay(float seconds) {
    return then(engine::DelayTime::create(seconds));
}

}  // namespace qv
