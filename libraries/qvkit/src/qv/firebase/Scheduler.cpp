#include "qv/firebase/Scheduler.h"

#include <exception>
#include <vector>

#include "qv/core/Logger.h"

namespace qv {
namespace firebase {

// Never destroyed: a configuration owned by a static object destroys its scheduler during
// static destruction, and late SDK completions still ask the registry.
std::set<Scheduler<void>*>& Scheduler<void>::getSchedulers() {
    static auto* schedulers = new std::set<Scheduler<void>*>;
    return *schedulers;
}

std::mutex& Scheduler<void>::registryMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

Scheduler<void>::Scheduler() {
    std::lock_guard<std::mutex> lock(registryMutex());
    getSchedulers().insert(this);
}

Scheduler<void>::~Scheduler() {
    std::map<std::uint64_t, Entry> dropped;
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        getSchedulers().erase(this);
        dropped.swap(pending_);
    }
}

std::uint64_t Scheduler<void>::add(const ::firebase::Future<void>& future, Completion completion) {
    std::uint64_t id = 0;
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        id = nextId_++;
        pending_.emplace(id, Entry(future, std::move(completion)));
    }
    future.OnCompletion(&Scheduler<void>::onCompletion, this);
    // A future without backing state never reports; walk now so that its entry goes at once.
    if (future.status() == ::firebase::kFutureStatusInvalid) {
        onCompletion(future, this);
    }
    return id;
}

void Scheduler<void>::onCompletion(const ::firebase::Future<void>& future, void* userData) {
    struct Taken {
        Entry entry;
        bool complete;
    };
    std::vector<Taken> taken;
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        auto* scheduler = static_cast<Scheduler<void>*>(userData);
        if (getSchedulers().count(scheduler) == 0) {
            return;
        }
        auto& pending = scheduler->pending_;
        for (auto it = pending.begin(); it != pending.end();) {
            const ::firebase::FutureStatus status = it->second.first.status();
            if (status == ::firebase::kFutureStatusPending) {
                ++it;
                continue;
            }
            taken.push_back(Taken{std::move(it->second), status == ::firebase::kFutureStatusComplete});
            it = pending.erase(it);
        }
    }
    // Outside the lock, in id order: a function may start another fetch or destroy the
    // scheduler, and dropping one may run a fetch guard.
    for (Taken& item : taken) {
        if (item.complete && item.entry.second) {
            try {
                item.entry.second(item.entry.first);
            } catch (const std::exception& e) {
                core::Logger::getSystemLogger().error("%s: a completion threw: %s", __PRETTY_FUNCTION__,
                                                      e.what());
            } catch (...) {
                core::Logger::getSystemLogger().error("%s: a completion threw", __PRETTY_FUNCTION__);
            }
        }
        item.entry.second = nullptr;
    }
}

}  // namespace firebase
}  // namespace qv
