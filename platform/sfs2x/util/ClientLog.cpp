/*
 * Passes each line to the Android log at its own priority. Lines go as C strings, so text after an
 * embedded NUL is not written.
 */
#include "sfs2x/util/ClientLog.h"

#include "android/log.h"

namespace Sfs2X {
namespace Util {

void ClientLog::debug(const std::string& line) const {
    if (debug_) {
        __android_log_write(ANDROID_LOG_DEBUG, kTag, line.c_str());
    }
}

void ClientLog::warn(const std::string& line) const { __android_log_write(ANDROID_LOG_WARN, kTag, line.c_str()); }

void ClientLog::error(const std::string& line) const { __android_log_write(ANDROID_LOG_ERROR, kTag, line.c_str()); }

}  // namespace Util
}  // namespace Sfs2X
