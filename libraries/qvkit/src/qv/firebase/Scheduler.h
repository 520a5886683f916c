// Keeps the futures of the Firebase calls in flight and the function to run when each
// completes. The SDK reports a completion through onCompletion, on its own thread or at once
// on the calling thread; a walk then runs every completed entry of that scheduler.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "firebase/Future.h"

namespace qv {
namespace firebase {

template <typename ResultType>
class Scheduler;

template <>
class Scheduler<void> {
public:
    using Completion = std::function<void(const ::firebase::Future<void>& future)>;

    // Enters the registry of live schedulers.
    Scheduler();
    // Leaves the registry, then drops the pending entries (their functions' captures go
    // outside the lock).
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Stores the entry under the next id (0, 1, ...) and asks the future to report its
    // completion. The request is made after the lock is released: a future that has already
    // completed reports at once, on this thread, and its walk takes the lock.
    std::uint64_t add(const ::firebase::Future<void>& future, Completion completion);

    // The SDK's completion entry; userData is the scheduler. Does nothing when that scheduler
    // has been destroyed. Runs, in ascending id, every complete entry's function and drops
    // it; drops invalid entries without running them; leaves pending ones.
    static void onCompletion(const ::firebase::Future<void>& future, void* userData);

private:
    using Entry = std::pair<::firebase::Future<void>, Completion>;

    // The live schedulers; with registryMutex it also guards every pending table.
    static std::set<Scheduler<void>*>& getSchedulers();
    static std::mutex& registryMutex();

    std::uint64_t nextId_ = 0;
    std::map<std::uint64_t, Entry> pending_;
};

}  // namespace firebase
}  // namespace qv
