/*
 * Turns an exception caught in an answer handler into one error line naming the handler's tag.
 */
#include "qv/facebook/Delegate.h"

namespace qv {
namespace facebook {
namespace detail {

void logFailedFunction(const char* function, const std::string& tag, const std::exception_ptr& error) {
    try {
        // Thrown again because an exception_ptr gives no access to its text; both branches below
        // catch it, so it goes no further.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        core::Logger::getSystemLogger().error("%s: the function of %s threw: %s", function, tag.c_str(),
                                              e.what());
    } catch (...) {
        core::Logger::getSystemLogger().error("%s: the function of %s threw an unknown exception", function,
                                              tag.c_str());
    }
}

}  // namespace detail
}  // namespace facebook
}  // namespace qv
