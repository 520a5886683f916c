// Interim until the tank class lands: the commands have nothing to act on yet; said once in the log.
#pragma once

#include "qv/core/Logger.h"

namespace fortara {

inline void tellNoTankYet() {
    static bool told = false;
    if (!told) {
        told = true;
        qv::core::Logger::getSystemLogger().info("input commands: no tank class yet; commands do nothing");
    }
}

}  // namespace fortara
