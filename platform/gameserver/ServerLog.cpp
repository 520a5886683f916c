/*
 * Hands each line to the Android log at info or warning priority, unless the log was made quiet.
 */
#include "gameserver/ServerLog.h"

#include "android/log.h"

namespace gameserver {

void ServerLog::info(const std::string& line) const {
    if (!quiet_) {
        __android_log_write(ANDROID_LOG_INFO, kTag, line.c_str());
    }
}

void ServerLog::warn(const std::string& line) const {
    if (!quiet_) {
        __android_log_write(ANDROID_LOG_WARN, kTag, line.c_str());
    }
}

}  // namespace gameserver
