/*
 * Holds the shared state behind a future and moves it once from pending to a final status. Each
 * reader locks the state for a single value, so two reads in a row may fall on either side of a
 * settle. settle takes the callback out under the lock and hands it back as a Completion. run then
 * calls it with no lock held, so a callback can query the same future without deadlocking on its
 * mutex.
 */
#include "firebase/Future.h"

#include <utility>

namespace firebase {

struct Future<void>::State {
    std::mutex mutex;
    FutureStatus status = kFutureStatusPending;
    int error = 0;
    std::string message;
    CompletionCallback callback = nullptr;
    void* userData = nullptr;
};

FutureStatus Future<void>::status() const {
    if (!state_) {
        return kFutureStatusInvalid;
    }
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->status;
}

int Future<void>::error() const {
    if (!state_) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->error;
}

std::string Future<void>::errorMessage() const {
    if (!state_) {
        return std::string();
    }
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->message;
}

void Future<void>::OnCompletion(CompletionCallback callback, void* userData) const {
    if (!state_ || callback == nullptr) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (state_->status == kFutureStatusPending) {
            state_->callback = callback;
            state_->userData = userData;
            return;
        }
    }
    // Already over: the callback runs here, after the lock is released.
    callback(*this, userData);
}

namespace detail {

void FutureControl::Completion::run() const {
    if (callback != nullptr) {
        callback(future, userData);
    }
}

Future<void> FutureControl::makePending() {
    return Future<void>(std::make_shared<Future<void>::State>());
}

FutureControl::Completion FutureControl::settle(const Future<void>& future, FutureStatus status, int error,
                                                const std::string& message) {
    Completion completion;
    if (!future.state_ || status == kFutureStatusPending) {
        return completion;
    }
    Future<void>::State& state = *future.state_;
    std::lock_guard<std::mutex> lock(state.mutex);
    // The first settle wins: after one with error 0, a second with error 5 changes nothing and
    // returns an empty completion, whose run does nothing.
    if (state.status != kFutureStatusPending) {
        return completion;
    }
    state.status = status;
    state.error = error;
    state.message = message;
    completion.future = future;
    // Swapping with the empty completion leaves null in the state, so the callback cannot be
    // handed out twice.
    std::swap(completion.callback, state.callback);
    std::swap(completion.userData, state.userData);
    return completion;
}

void FutureControl::finish(const Future<void>& future, FutureStatus status, int error,
                           const std::string& message) {
    settle(future, status, error, message).run();
}

}  // namespace detail

}  // namespace firebase
