#include "qv/stagekit/Sequence.h"

#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/RefPtr.h"
#include "qv/core/Assert.h"
#include "qv/stagekit/ExtraAction.h"

namespace qv {

Sequence* Sequence::create() {
    auto* sequence = new Sequence();
    sequence->autorelease();
    sequence->initWithTwoActions(ExtraAction::create(), ExtraAction::create());
    return sequence;
}

Sequence::~Sequence() = default;

Sequence* Sequence::then(engine::FiniteTimeAction* action) {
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
        Sequence* earlier = create()->then(first.get())->then(second.get());
        initWithTwoActions(earlier, action);
    }
    ++count_;
    return this;
}

Sequence* Sequence::then(std::function<void()> function) {
    return then(engine::CallFunc::create(std::move(function)));
}

Sequence* Sequence::delay(float seconds) {
    return then(engine::DelayTime::create(seconds));
}

}  // namespace qv
