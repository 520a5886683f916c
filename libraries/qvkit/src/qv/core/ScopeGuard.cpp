/*
 * Runs the held function at destruction and logs what it throws, since an exception leaving a
 * destructor would terminate the process.
 */
#include "qv/core/ScopeGuard.h"

#include <exception>

#include "qv/core/Logger.h"

namespace qv {
namespace core {

ScopeGuard::~ScopeGuard() {
    // Empty after dismissal, a move or default construction.
    if (!function_) {
        return;
    }
    try {
        function_();
    } catch (const std::exception& e) {
        Logger::getSystemLogger().error("%s: the guarded function threw: %s", __PRETTY_FUNCTION__, e.what());
    } catch (...) {
        Logger::getSystemLogger().error("%s: the guarded function threw", __PRETTY_FUNCTION__);
    }
}

}  // namespace core
}  // namespace qv
