/*
 * Runs queued jobs one at a time, in posting order, on a thread that can end and be started again.
 * One mutex guards the queue, the flags and the thread handle; it is released while a job runs, so
 * a job may post more work. stop raises a flag rather than cutting work short: run empties the
 * queue, then resets its state under the lock so that a later post starts a new thread.
 */
#include "firebase/SdkThread.h"

#include <android/log.h>

#include <exception>
#include <utility>

namespace firebase {
namespace detail {

SdkThread& SdkThread::get() {
    static SdkThread* thread = new SdkThread;
    return *thread;
}

void SdkThread::post(std::function<void()> job) {
    std::thread ended;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
        if (!running_) {
            // A thread stopped from its own job may still be joinable, and assigning over a
            // joinable std::thread ends the process.
            ended = std::move(thread_);  // left its loop already; joined below
            running_ = true;
            thread_ = std::thread(&SdkThread::run, this);
        }
        wake_.notify_one();
    }
    if (ended.joinable()) {
        ended.join();
    }
}

void SdkThread::awaitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (std::this_thread::get_id() == threadId_) {
        return;  // a job cannot wait for itself
    }
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void SdkThread::stop() {
    std::thread joined;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (running_) {
            stopping_ = true;
            wake_.notify_one();
            if (std::this_thread::get_id() == threadId_) {
                return;  // ends after this job; the next post or stop joins it
            }
        }
        joined = std::move(thread_);
    }
    if (joined.joinable()) {
        joined.join();
    }
}

bool SdkThread::isCurrent() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::this_thread::get_id() == threadId_;
}

void SdkThread::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    threadId_ = std::this_thread::get_id();
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) {
            break;  // stopping, and everything queued has run
        }
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        // The job has left the queue but is not done, so awaitIdle needs this flag beside the
        // empty queue.
        busy_ = true;
        lock.unlock();
        // Nothing may leave a thread's function.
        try {
            job();
        } catch (const std::exception& e) {
            __android_log_print(ANDROID_LOG_ERROR, "firebase", "a job of the SDK thread failed: %s",
                                e.what());
        } catch (...) {
            __android_log_print(ANDROID_LOG_ERROR, "firebase", "a job of the SDK thread failed");
        }
        // Destroys the job's captures before locking again: a destructor that posts would
        // otherwise deadlock on the mutex.
        job = nullptr;
        lock.lock();
        busy_ = false;
        if (jobs_.empty()) {
            idle_.notify_all();
        }
    }
    threadId_ = std::thread::id();
    running_ = false;
    stopping_ = false;
    idle_.notify_all();
}

}  // namespace detail
}  // namespace firebase
