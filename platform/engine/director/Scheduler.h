// The scheduler: per-frame updates with priorities, keyed timers and the
// perform-on-engine-thread queue.
//
// One update pass (`update(dt)`) runs, in this order:
//   1. per-frame updates of priority kPrioritySystem (the action manager),
//   2. the other per-frame updates: negative priorities ascending, then priority 0 in order
//      of scheduling, then positive priorities ascending,
//   3. keyed timers, target by target in order of first scheduling, timer by timer in order
//      of scheduling,
//   4. the perform-on-engine-thread queue, drained once.
// Paused targets are skipped. Entries added during a pass (from an update, an action, a
// timer or the queue) first run in the next pass, whatever their priority and whether their
// target is known; entries removed during a pass are skipped at once and dropped at its end.
// A callback that throws is logged (one error line) and the pass goes on.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/director/TargetService.h"

namespace engine {

using SchedulerFunc = std::function<void(float)>;

// A repeat count meaning "until unscheduled".
constexpr unsigned int kRepeatForever = UINT_MAX - 1;
// The priority of the engine's own per-frame work (actions), ahead of every game update.
constexpr int kPrioritySystem = INT_MIN;

class Scheduler final : public TargetService {
public:
    Scheduler();
    ~Scheduler() override;

    // per-frame updates

    // One update per target; scheduling again with another priority moves it.
    // `paused` applies only when the target is not known to the scheduler yet.
    void scheduleUpdate(void* target, int priority, bool paused, std::function<void(float)> update);
    void unscheduleUpdate(void* target);
    bool isUpdateScheduled(const void* target) const;

    // keyed timers

    // Calls `callback` every `interval` seconds (0: every frame) after an initial `delay`,
    // 1 + `repeat` times in all (kRepeatForever: until unscheduled). The callback gets the
    // time since it last ran. One timer per target and key: scheduling under a live key
    // leaves the running timer as it is.
    void schedule(SchedulerFunc callback, void* target, float interval, unsigned int repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(SchedulerFunc callback, void* target, float interval, bool paused, const std::string& key);
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, const void* target) const;

    // Removes the target's timers and its per-frame update.
    void unscheduleAllForTarget(void* target);
    // Removes every timer and update except the engine's own (kPrioritySystem).
    void unscheduleAll();

    // pausing

    void pauseTarget(void* target) override;
    void resumeTarget(void* target) override;
    void removeAllForTarget(void* target) override { unscheduleAllForTarget(target); }
    bool isTargetPaused(const void* target) const;

    // the perform-on-engine-thread queue

    // Thread-safe. The function runs on the engine thread at the end of the next update pass
    // (a function queued during the drain waits for the pass after).
    void performFunctionInEngineThread(std::function<void()> function);
    void removeAllFunctionsToBePerformedInEngineThread();

    // One pass; the director calls it once per frame.
    void update(float dt);

    // Live timers and updates, for tests and benchmarks.
    std::size_t timerCount() const;
    std::size_t updateCount() const;

private:
    struct Timer;
    struct UpdateEntry;
    struct TargetEntry;

    TargetEntry& entryFor(void* target);
    TargetEntry* findEntry(const void* target) const;
    void insertUpdate(std::unique_ptr<UpdateEntry> entry);
    void runUpdates(std::vector<std::unique_ptr<UpdateEntry>>& list, float dt);
    // Puts the updates scheduled during the pass into their lists.
    void adoptPending();
    void purge();
    // Drops one target's removed timers and update, and the target when nothing is left.
    void purgeTarget(TargetEntry* entry);
    // Moves a target's removed timers to the spares; their callbacks go in releaseRetired.
    void retireRemovedTimers(std::vector<std::unique_ptr<Timer>>& timers);
    void retireTarget(std::unique_ptr<TargetEntry> entry);
    // Lets go of what the retired timers' callbacks hold, then keeps the timers for reuse. Last
    // in a purge: a callback's captures may run code that schedules or unschedules.
    void releaseRetired();

    std::vector<std::unique_ptr<UpdateEntry>> systemUpdates_;
    std::vector<std::unique_ptr<UpdateEntry>> negativeUpdates_;
    std::vector<std::unique_ptr<UpdateEntry>> zeroUpdates_;
    std::vector<std::unique_ptr<UpdateEntry>> positiveUpdates_;
    std::vector<std::unique_ptr<UpdateEntry>> pendingUpdates_;
    std::vector<UpdateEntry*> replaced_;
    std::vector<std::unique_ptr<TargetEntry>> targets_;
    std::unordered_map<const void*, TargetEntry*> targetIndex_;
    bool updating_ = false;
    std::uint64_t pass_ = 0;
    bool needsPurge_ = false;
    // Timers and targets that were dropped, kept so that a timer set again and again (a slide's
    // end moved every step) costs no allocation.
    std::vector<std::unique_ptr<Timer>> retiredTimers_;
    std::vector<std::unique_ptr<Timer>> spareTimers_;
    std::vector<std::unique_ptr<TargetEntry>> spareTargets_;
    std::vector<decltype(targetIndex_)::node_type> spareIndexNodes_;

    std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
};

}  // namespace engine
