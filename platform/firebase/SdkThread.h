// The stand-in's "SDK thread": the services' asynchronous work runs on it in order, as the
// real services complete their futures on threads of their own. Started on first use.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace firebase {
namespace detail {

class SdkThread {
public:
    // The one SDK thread of the process; never destroyed (work may be posted up to the end).
    static SdkThread& get();

    // Queues the job; starts the thread when it is not running.
    void post(std::function<void()> job);
    // Returns when every job posted before the call has run.
    void awaitIdle();
    // Runs what is queued, then joins the thread. The lock is not held while joining (a job
    // may be calling into a service); called on the SDK thread itself, the thread ends after
    // the current job instead.
    void stop();
    bool isCurrent() const;

private:
    SdkThread() = default;
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    std::thread thread_;        // the latest thread, until joined
    std::thread::id threadId_;  // of the thread in its loop; empty when none runs
    bool running_ = false;      // a thread is in its loop
    bool stopping_ = false;     // it leaves once the queue is empty
    bool busy_ = false;         // it is running a job
};

}  // namespace detail
}  // namespace firebase
