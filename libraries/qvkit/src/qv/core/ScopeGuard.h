// Runs one function when the guard goes, unless the guard was dismissed first.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

namespace qv {
namespace core {

class ScopeGuard {
public:
    ScopeGuard() = default;
    // Any callable without arguments, for example a callback bound to a fixed argument.
    template <typename Function,
              typename = std::enable_if_t<!std::is_same_v<std::decay_t<Function>, ScopeGuard>>>
    explicit ScopeGuard(Function&& function) : function_(std::forward<Function>(function)) {}

    ScopeGuard(ScopeGuard&& other) noexcept : function_(std::move(other.function_)) {
        other.function_ = nullptr;
    }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;
    ScopeGuard& operator=(ScopeGuard&&) = delete;

    // Runs the function. An exception it throws is logged, not let out of the destructor.
    ~ScopeGuard();

    // Drops the function; the guard will run nothing.
    void dismiss() { function_ = nullptr; }
    bool isDismissed() const { return !function_; }

private:
    std::function<void()> function_;
};

}  // namespace core
}  // namespace qv
