// Hops to the Android UI thread. Off the UI thread, work is queued here and the Java side
// is asked to post one callback ("Utils_runOnUiThreadCallback") per queued function to its
// UI thread; on the UI thread it runs at once. Delayed work travels as a one-shot reply tag.
#pragma once

#include <exception>
#include <functional>
#include <future>
#include <memory>

namespace qv {
namespace core {

// Asks the Java side ("Utils_isMainThread"); nothing is cached.
bool isMainThread();

// Runs f at once on the UI thread, otherwise queues it; true when it ran or the Java side
// accepted the post. A refused post drops f again (one error line): no callback will come
// for it, and a function left behind would keep the queue one ahead of the callbacks.
bool runOnUiThread(const std::function<void()>& f);

// Runs f on the UI thread and returns when it has finished. Must not be called while the
// UI thread waits for the caller.
void runOnUiThreadAndWait(const std::function<void()>& f);

namespace detail {
// The error line of work that threw inside a waiting hop.
void logFailedWork(const char* function, const std::exception_ptr& error);

// runOnUiThread with a second function that runs on the caller instead of work when the
// post is refused, so that a waiting caller is released.
bool runOnUiThreadOrCancel(const std::function<void()>& work, const std::function<void()>& cancel);
}  // namespace detail

// Runs f on the UI thread and returns its result. Work that throws, or a post the Java side
// refuses, gives T{} and an error line instead of leaving the caller waiting for ever.
template <typename T>
T runOnUiThreadAndWaitResult(const std::function<T()>& f) {
    auto promise = std::make_shared<std::promise<T>>();
    std::future<T> result = promise->get_future();
    detail::runOnUiThreadOrCancel(
        [f, promise] {
            try {
                promise->set_value(f());
            } catch (...) {
                detail::logFailedWork(__PRETTY_FUNCTION__, std::current_exception());
                promise->set_value(T{});
            }
        },
        [promise] { promise->set_value(T{}); });
    return result.get();
}

// Runs f once on the UI thread, delay seconds later; never inside this call. A delay that
// is not a finite number is refused with an error line and nothing is registered.
void runOnUiThreadDelayed(const std::function<void()>& f, float delay);

}  // namespace core
}  // namespace qv
