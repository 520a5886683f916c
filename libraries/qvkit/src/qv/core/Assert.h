// The toolkit's non-fatal assertion: a failed check writes one error line to the system log
// naming the source file, function and line, and execution goes on.
#pragma once

namespace qv {
namespace core {

// condition may be null (an unconditional report).
void reportFailedAssertion(const char* condition, const char* file, const char* function, int line);

}  // namespace core
}  // namespace qv

// Evaluates the condition once; reports when it is false.
#define QV_ASSERT(condition)      \
    (static_cast<bool>(condition) \
         ? static_cast<void>(0)   \
         : ::qv::core::reportFailedAssertion(#condition, __FILE__, __func__, __LINE__))

// Reports a failed assertion where the code already knows the check failed.
#define QV_ASSERT_FAILED() ::qv::core::reportFailedAssertion(nullptr, __FILE__, __func__, __LINE__)
