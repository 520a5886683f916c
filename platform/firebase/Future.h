// The result of an asynchronous service call. Copies share one backing state; a default
// future has none and is invalid. The service completes the state, or makes it invalid,
// from its own thread; one completion callback can wait for either.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace firebase {

enum FutureStatus {
    kFutureStatusComplete = 0,
    kFutureStatusPending = 1,
    kFutureStatusInvalid = 2,
};

template <typename ResultType>
class Future;

namespace detail {
class FutureControl;
}

template <>
class Future<void> {
public:
    using CompletionCallback = void (*)(const Future<void>& result, void* userData);

    Future() = default;

    FutureStatus status() const;
    // 0 for success; meaningful once complete.
    int error() const;
    std::string errorMessage() const;

    // One shot: replaces an earlier callback that has not run yet. Runs once when the future
    // completes or becomes invalid, on the thread that completes it; when it already has, at
    // once on the calling thread. Without backing state the callback never runs.
    void OnCompletion(CompletionCallback callback, void* userData) const;

private:
    friend class detail::FutureControl;
    struct State;
    explicit Future(std::shared_ptr<State> state) : state_(std::move(state)) {}

    std::shared_ptr<State> state_;
};

namespace detail {

// The service side of a future: only the stand-in's services and its test control use it.
class FutureControl {
public:
    // A completion taken out of a settled future, to run later outside every lock.
    struct Completion {
        Future<void> future;
        Future<void>::CompletionCallback callback = nullptr;
        void* userData = nullptr;
        void run() const;
    };

    static Future<void> makePending();
    // Ends a pending future as complete (error 0 for success) or invalid and hands back its
    // callback without running it; an empty completion when it was no longer pending.
    static Completion settle(const Future<void>& future, FutureStatus status, int error = 0,
                             const std::string& message = std::string());
    // settle, then run the callback here.
    static void finish(const Future<void>& future, FutureStatus status, int error = 0,
                       const std::string& message = std::string());
};

}  // namespace detail

}  // namespace firebase
