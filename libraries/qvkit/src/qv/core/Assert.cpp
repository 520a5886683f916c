/*
 * Writes a failed check as one error line on the system logger and returns, so the caller carries
 * on after it.
 */
#include "qv/core/Assert.h"

#include <cstring>

#include "qv/core/Logger.h"

namespace qv {
namespace core {

void reportFailedAssertion(const char* condition, const char* file, const char* function, int line) {
    // The build's absolute paths say nothing the file name does not.
    const char* slash = file != nullptr ? std::strrchr(file, '/') : nullptr;
    // "/src/qv/a.cpp" gives "a.cpp"; a path without a slash is kept whole, and a null one becomes
    // empty text because %s needs a real string.
    const char* fileName = slash != nullptr ? slash + 1 : (file != nullptr ? file : "");
    if (condition != nullptr) {
        Logger::getSystemLogger().error("assertion failed: %s, file: %s function: %s line:%d", condition,
                                        fileName, function, line);
    } else {
        Logger::getSystemLogger().error("assertion failed, file: %s function: %s line:%d", fileName, function,
                                        line);
    }
}

}  // namespace core
}  // namespace qv
