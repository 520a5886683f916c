// The developer console's word commands, in two pools: one of commands without an argument and
// one of commands with one number. Every number is checked before it is used; a refused one
// does nothing but one warning line. The commands run on the engine thread, from the console's
// text box, and never throw.
#pragma once

#include <cstdint>
#include <memory>

#include "qv/stagekit/CommandPool.h"

namespace fortara {

class ConsoleCommands {
public:
    using PlainPool = qv::CommandPool<>;
    using NumberPool = qv::CommandPool<int>;

    struct Pools {
        std::unique_ptr<PlainPool> plain;
        std::unique_ptr<NumberPool> numbered;
    };

    // The campaign's stages are numbered 1 to this.
    static constexpr std::int64_t kLastStage = 250;

    // Both pools with their commands in table order; the console takes the plain pool first.
    static Pools build();
};

}  // namespace fortara
