#include "sprites/online/RefusalLog.h"

#include "Utils.h"
#include "qv/core/Logger.h"

namespace fortara {

void RefusalLog::refuse(const std::string& command, const std::string& key, const std::string& reason) {
    ++refused_;
    roll(Utils::getTickCount());
    if (written_ >= kLinesPerSecond) {
        ++suppressed_;
        return;
    }
    ++written_;
    qv::core::Logger::getSystemLogger().warn("online level: \"%s\" refused: \"%s\" %s", command.c_str(), key.c_str(),
                                             reason.c_str());
}

void RefusalLog::flush() {
    if (suppressed_ > 0) {
        roll(Utils::getTickCount());
    }
}

void RefusalLog::roll(std::uint64_t nowMs) {
    // A clock set back counts as a new second too.
    if (windowOpen_ && nowMs >= windowStartMs_ && nowMs - windowStartMs_ < kWindowMs) {
        return;
    }
    if (suppressed_ > 0) {
        qv::core::Logger::getSystemLogger().warn("online level: %llu more refused messages not logged",
                                                 static_cast<unsigned long long>(suppressed_));
    }
    windowOpen_ = true;
    windowStartMs_ = nowMs;
    written_ = 0;
    suppressed_ = 0;
}

}  // namespace fortara
