/*
 * Builds a growable parallel action on a pair of placeholders. The function and delay overloads
 * wrap their argument in an engine action and go through the action overload, which hands over the
 * count along with the pair.
 */
#include "qv/stagekit/Spawn.h"

#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "qv/stagekit/ExtraAction.h"
#include "qv/stagekit/GrowableActionPair.h"

namespace qv {

Spawn* Spawn::create() {
    auto* spawn = new Spawn();
    spawn->autorelease();
    spawn->initWithTwoActions(ExtraAction::create(), ExtraAction::create());
    return spawn;
}

Spawn::~Spawn() = default;

Spawn* Spawn::with(engine::FiniteTimeAction* action) {
    return detail::appendToActionPair<Spawn>(this, action, count_, &Spawn::with);
}

Spawn* Spawn::with(std::function<void()> function) {
    return with(engine::CallFunc::create(std::move(function)));
}

Spawn* Spawn::delay(float seconds) {
    return with(engine::DelayTime::create(seconds));
}

}  // namespace qv
