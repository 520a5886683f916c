#include "qv/stagekit/Spawn.h"

#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/RefPtr.h"
#include "qv/core/Assert.h"
#include "qv/stagekit/ExtraAction.h"

namespace qv {

Spawn* Spawn::create() {
    auto* spawn = new Spawn();
    spawn->autorelease();
    spawn->initWithTwoActions(ExtraAction::create(), ExtraAction::create());
    return spawn;
}

Spawn::~Spawn() = default;

Spawn* Spawn::with(engine::FiniteTimeAction* action) {
    QV_ASSERT(action);
    if (!action) {
        return this;
    }
    // Held here while the slots are given new actions: the new pair may contain the old ones.
    const engine::RefPtr<engine::FiniteTimeAction> first(getFirstAction());
    const engine::RefPtr<engine::FiniteTimeAction> second(getSecondAction());
    if (count_ == 0) {
        initWithTwoActions(action, second.get());
    } else if (count_ == 1) {
        initWithTwoActions(first.get(), action);
    } else {
        Spawn* earlier = create()->with(first.get())->with(second.get());
        initWithTwoActions(earlier, action);
    }
    ++count_;
    return this;
}

Spawn* Spawn::with(std::function<void()> function) {
    return with(engine::CallFunc::create(std::move(function)));
}

Spawn* Spawn::delay(float seconds) {
    return with(engine::DelayTime::create(seconds));
}

}  // namespace qv
