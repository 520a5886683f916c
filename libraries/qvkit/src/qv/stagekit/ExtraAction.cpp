/*
 * Makes the do-nothing action; clone and reverse come here too.
 */
#include "qv/stagekit/ExtraAction.h"

namespace qv {

ExtraAction* ExtraAction::create() {
    return engine::autoreleased(new ExtraAction());
}

}  // namespace qv
