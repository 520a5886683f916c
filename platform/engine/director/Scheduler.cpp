/*
 * Per-frame updates and keyed timers are grouped by target: targets_ keeps the entries in order,
 * targetIndex_ finds them by pointer, and an entry points to its update, which one of the priority
 * lists owns. While update() walks these, nothing is erased from them. Removals only set a flag,
 * and new updates wait in pendingUpdates_ until adoptPending() and purge() run after the walk.
 * Outside a pass the same calls tidy up at once. Only the function queue is locked, so everything
 * else must stay on the thread that calls update().
 */
#include "engine/director/Scheduler.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/SpareNodes.h"

namespace engine {

namespace {
// Float frame times add up to a hair under the interval (30 x 1/60 s is not exactly 0.5 s);
// this much short still counts as due.
constexpr double kDueTolerance = 1e-6;
// Spares beyond this many are freed: a scene change drops hundreds at once.
constexpr std::size_t kMostSpares = 64;

// The last spare, or a new one when there is none.
template <class T>
std::unique_ptr<T> takeSpare(std::vector<std::unique_ptr<T>>& spares) {
    // A spare comes back in the state it was put away in: schedule() resets a timer on taking it,
    // retireTarget() resets a target before storing it.
    if (spares.empty()) {
        return std::make_unique<T>();
    }
    std::unique_ptr<T> taken = std::move(spares.back());
    spares.pop_back();
    return taken;
}
}  // namespace

// Owned by its target's entry. A removed timer keeps its slot until a purge, so a callback can
// unschedule its own timer while step() is still running on it.
struct Scheduler::Timer {
    SchedulerFunc callback;
    std::string key;
    double interval = 0.0;
    double delay = 0.0;
    // Runs after the first one: 0 means one run, 2 means three.
    unsigned int repeat = 0;
    unsigned int timesExecuted = 0;
    double elapsed = 0.0;
    // True until the first run: the delay then takes the place of the first interval. With delay 2
    // and interval 0.5 the timer runs at 2.0, 2.5 and 3.0 seconds.
    bool useDelay = false;
    bool removed = false;
    // The pass the timer was scheduled in (or the last one before): it first steps in a later one.
    std::uint64_t addedPass = 0;

    bool runsForever() const { return repeat == kRepeatForever; }
    // Advances by dt; returns true when the timer has run its last time.
    bool step(float dt);
};

// Owned by one of the priority lists, or by pendingUpdates_ when scheduled during a pass. It is
// held by pointer, so its address stays the same when a list grows or the entry moves from one
// list to another.
struct Scheduler::UpdateEntry {
    void* target = nullptr;
    TargetEntry* owner = nullptr;  // lives as long as the entry is not removed
    int priority = 0;
    std::function<void(float)> update;
    // A new function given during a pass; it takes over at the pass's end, so a running
    // update is never replaced under its own feet.
    std::function<void(float)> replacement;
    // Also tells adoptPending() that the replacement has not been taken over yet.
    bool hasReplacement = false;
    bool removed = false;
};

struct Scheduler::TargetEntry {
    void* target = nullptr;
    bool paused = false;
    std::vector<std::unique_ptr<Timer>> timers;
    // Not owned. It is cleared as soon as the update is flagged as removed, so a non-null pointer
    // is a live update.
    UpdateEntry* update = nullptr;

    // Timers flagged as removed still count here, so retireRemovedTimers() has to run before this
    // is asked.
    bool empty() const { return timers.empty() && update == nullptr; }
};

bool Scheduler::Timer::step(float dt) {
    elapsed += dt;
    const double due = useDelay ? delay : interval;
    // Nothing is due yet; the time stays in elapsed for the next pass.
    if (elapsed + kDueTolerance < due) {
        return false;
    }
    // Taken before the subtraction, because the callback gets the whole time since its last run,
    // not the remainder.
    const float sinceLast = static_cast<float>(elapsed);
    elapsed -= due;
    // A long frame runs a timer once, not once per missed interval.
    if (elapsed < 0.0 || elapsed + kDueTolerance >= interval) {
        // Otherwise the remainder carries over: with interval 0.5, a run at 0.6 keeps 0.1, while a
        // run at 1.2 would keep 0.7 and starts again from 0. An interval of 0 ends up here each
        // time.
        elapsed = 0.0;
    }
    useDelay = false;
    ++timesExecuted;
    callGuarded("a scheduler timer", [&] { callback(sinceLast); });
    // With repeat 2 the third run makes timesExecuted 3, which is over 2, and ends the timer.
    return !runsForever() && timesExecuted > repeat;
}

Scheduler::Scheduler() = default;
// Defined here because the vectors of unique_ptr need the complete Timer, UpdateEntry and
// TargetEntry to destroy them.
Scheduler::~Scheduler() = default;

Scheduler::TargetEntry* Scheduler::findEntry(const void* target) const {
    auto it = targetIndex_.find(target);
    return it == targetIndex_.end() ? nullptr : it->second;
}

// Finds the target's entry or appends a new one, which sets the target's place in the timer order.
// The reference stays good when targets_ grows, as the vector holds pointers.
Scheduler::TargetEntry& Scheduler::entryFor(void* target) {
    if (TargetEntry* entry = findEntry(target)) {
        return *entry;
    }
    std::unique_ptr<TargetEntry> entry = takeSpare(spareTargets_);
    entry->target = target;
    TargetEntry* raw = entry.get();
    targets_.push_back(std::move(entry));
    insertWithSpare(targetIndex_, spareIndexNodes_, target, raw);
    return *raw;
}

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, std::function<void(float)> update) {
    // Must be asked before entryFor(), which makes the target known.
    bool known = findEntry(target) != nullptr;
    TargetEntry& entry = entryFor(target);
    if (!known) {
        entry.paused = paused;
    }
    if (entry.update) {
        // With the same priority the entry keeps its place in the list and only its function
        // changes.
        if (entry.update->priority == priority) {
            if (updating_) {
                entry.update->replacement = std::move(update);
                entry.update->hasReplacement = true;
                replaced_.push_back(entry.update);
            } else {
                entry.update->update = std::move(update);
            }
            return;
        }
        // With another priority the old entry is flagged, so the current pass skips it, and a new
        // entry is made below.
        entry.update->removed = true;
        entry.update = nullptr;
        needsPurge_ = true;
    }
    auto updateEntry = std::make_unique<UpdateEntry>();
    updateEntry->target = target;
    updateEntry->owner = &entry;
    updateEntry->priority = priority;
    updateEntry->update = std::move(update);
    entry.update = updateEntry.get();
    if (updating_) {
        // Kept out of the lists being walked: it first runs in the next pass.
        pendingUpdates_.push_back(std::move(updateEntry));
        return;
    }
    insertUpdate(std::move(updateEntry));
    purge();
}

// Negative and positive priorities live in sorted lists; the other two lists hold a single
// priority each, so appending already keeps their order.
void Scheduler::insertUpdate(std::unique_ptr<UpdateEntry> entry) {
    const int priority = entry->priority;
    if (priority == kPrioritySystem) {
        systemUpdates_.push_back(std::move(entry));
        return;
    }
    if (priority == 0) {
        zeroUpdates_.push_back(std::move(entry));
        return;
    }
    auto& list = priority < 0 ? negativeUpdates_ : positiveUpdates_;
    // After every entry of the same priority, so equal priorities keep their order of scheduling.
    auto at = std::upper_bound(list.begin(), list.end(), priority,
                               [](int p, const std::unique_ptr<UpdateEntry>& e) { return p < e->priority; });
    // Adding -2 to a list of -5, -2, -1 puts it between the old -2 and the -1.
    list.insert(at, std::move(entry));
}

void Scheduler::unscheduleUpdate(void* target) {
    TargetEntry* entry = findEntry(target);
    if (!entry || !entry->update) {
        return;
    }
    entry->update->removed = true;
    entry->update = nullptr;
    needsPurge_ = true;
    // During a pass the flag is enough: runUpdates() skips the entry and the purge at the end of
    // the pass drops it.
    if (!updating_) {
        purgeTarget(entry);
    }
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    const TargetEntry* entry = findEntry(target);
    return entry && entry->update;
}

void Scheduler::schedule(SchedulerFunc callback, void* target, float interval, unsigned int repeat, float delay,
                         bool paused, const std::string& key) {
    if (key.empty() || !target) {
        logError("Scheduler::schedule: a timer needs a target and a key");
        return;
    }
    bool known = findEntry(target) != nullptr;
    TargetEntry& entry = entryFor(target);
    if (!known) {
        entry.paused = paused;
    }
    for (const auto& timer : entry.timers) {
        // A timer flagged as removed no longer holds its key, so a callback may unschedule a key
        // and schedule it again within one pass.
        if (!timer->removed && timer->key == key) {
            return;  // the running timer stays as it is
        }
    }
    std::unique_ptr<Timer> timer = takeSpare(spareTimers_);
    *timer = Timer();
    timer->callback = std::move(callback);
    timer->key = key;
    // Negative times count as 0, and an interval of 0 is due in every pass.
    timer->interval = std::max(0.f, interval);
    timer->delay = std::max(0.f, delay);
    timer->useDelay = delay > 0.f;
    timer->repeat = repeat;
    // During a pass this is the current number, so update() skips the timer until the next pass.
    // Between passes it is the last number, which update() raises before it looks, so the timer
    // steps in the very next pass.
    timer->addedPass = pass_;
    entry.timers.push_back(std::move(timer));
}

void Scheduler::schedule(SchedulerFunc callback, void* target, float interval, bool paused, const std::string& key) {
    schedule(std::move(callback), target, interval, kRepeatForever, 0.f, paused, key);
}

void Scheduler::unschedule(const std::string& key, void* target) {
    TargetEntry* entry = findEntry(target);
    if (!entry) {
        return;
    }
    for (auto& timer : entry->timers) {
        if (!timer->removed && timer->key == key) {
            timer->removed = true;
            needsPurge_ = true;
        }
    }
    if (!updating_) {
        purgeTarget(entry);
    }
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    const TargetEntry* entry = findEntry(target);
    if (!entry) {
        return false;
    }
    return std::any_of(entry->timers.begin(), entry->timers.end(),
                       [&](const std::unique_ptr<Timer>& t) { return !t->removed && t->key == key; });
}

void Scheduler::unscheduleAllForTarget(void* target) {
    TargetEntry* entry = findEntry(target);
    if (!entry) {
        return;
    }
    for (auto& timer : entry->timers) {
        timer->removed = true;
    }
    if (entry->update) {
        entry->update->removed = true;
        entry->update = nullptr;
    }
    // The target is forgotten, its pause state with it.
    entry->paused = false;
    needsPurge_ = true;
    if (!updating_) {
        purgeTarget(entry);
    }
}

void Scheduler::unscheduleAll() {
    for (auto& entry : targets_) {
        for (auto& timer : entry->timers) {
            timer->removed = true;
        }
        // Only the update of a system-priority target survives; its timers go like the others.
        if (entry->update && entry->update->priority != kPrioritySystem) {
            entry->update->removed = true;
            entry->update = nullptr;
        }
    }
    needsPurge_ = true;
    if (!updating_) {
        purge();
    }
}

// An unknown target gets an entry as well, so the pause holds for what is scheduled on it later. A
// purge keeps an empty entry as long as it is paused.
void Scheduler::pauseTarget(void* target) { entryFor(target).paused = true; }

void Scheduler::resumeTarget(void* target) {
    if (TargetEntry* entry = findEntry(target)) {
        entry->paused = false;
        if (!updating_) {
            // An entry that only its pause kept alive can go now.
            purgeTarget(entry);
        }
    }
}

bool Scheduler::isTargetPaused(const void* target) const {
    const TargetEntry* entry = findEntry(target);
    return entry && entry->paused;
}

void Scheduler::performFunctionInEngineThread(std::function<void()> function) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(function));
}

void Scheduler::removeAllFunctionsToBePerformedInEngineThread() {
    std::lock_guard<std::mutex> lock(queueMutex_);
    // Functions that update() has already taken out of the queue are not affected.
    queue_.clear();
}

void Scheduler::runUpdates(std::vector<std::unique_ptr<UpdateEntry>>& list, float dt) {
    // By index over the length at the start: updates scheduled now run next pass.
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count; ++i) {
        UpdateEntry* entry = list[i].get();
        // The removed flag must be tested first, because the owner is only sure to exist while the
        // entry is not removed.
        if (entry->removed || entry->owner->paused) {
            continue;
        }
        callGuarded("a per-frame update", [&] { entry->update(dt); });
    }
}

void Scheduler::adoptPending() {
    // Replacements come first: replaced_ may point at entries in pendingUpdates_, and those
    // flagged as removed are freed by the clear() below.
    for (UpdateEntry* entry : replaced_) {
        // An entry replaced twice in one pass is listed twice. Without this test the second visit
        // would overwrite its update with an empty function.
        if (entry->hasReplacement) {
            entry->update = std::move(entry->replacement);
            entry->replacement = nullptr;
            entry->hasReplacement = false;
        }
    }
    replaced_.clear();
    for (auto& entry : pendingUpdates_) {
        if (!entry->removed) {
            insertUpdate(std::move(entry));
        }
    }
    pendingUpdates_.clear();
}

void Scheduler::update(float dt) {
    // Raised before any callback runs, so that timers scheduled from now on carry this pass's
    // number.
    ++pass_;
    updating_ = true;
    runUpdates(systemUpdates_, dt);
    runUpdates(negativeUpdates_, dt);
    runUpdates(zeroUpdates_, dt);
    runUpdates(positiveUpdates_, dt);

    // Targets added by a callback land behind this count. Nothing is erased while updating_ is
    // set, so the indexes stay valid even when a callback makes the vectors grow.
    const std::size_t targetCount = targets_.size();
    for (std::size_t t = 0; t < targetCount; ++t) {
        TargetEntry* entry = targets_[t].get();
        const std::size_t timerCount = entry->timers.size();
        // The pause is checked before each timer, so a callback that pauses its own target also
        // stops the timers after it.
        for (std::size_t i = 0; i < timerCount && !entry->paused; ++i) {
            Timer* timer = entry->timers[i].get();
            // The count alone does not keep new timers out: one scheduled by a per-frame update
            // earlier in this pass already lies within it.
            if (timer->removed || timer->addedPass == pass_) {
                continue;
            }
            if (timer->step(dt)) {
                timer->removed = true;
                needsPurge_ = true;
            }
        }
    }
    // Cleared before the purge and the queue, so queued functions that schedule or unschedule take
    // effect at once.
    updating_ = false;
    adoptPending();
    if (needsPurge_) {
        purge();
    }

    std::vector<std::function<void()>> queued;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // The queue is swapped out so that the functions run without the lock; a function that
        // queues another one would otherwise lock the mutex twice.
        queued.swap(queue_);
    }
    for (auto& function : queued) {
        callGuarded("an engine-thread function", function);
    }
}

// Closes the gaps in place and keeps the order: from A, removed B, C, the timer C moves to slot 1
// and the size becomes 2.
void Scheduler::retireRemovedTimers(std::vector<std::unique_ptr<Timer>>& timers) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < timers.size(); ++i) {
        if (timers[i]->removed) {
            retiredTimers_.push_back(std::move(timers[i]));
        } else if (kept != i) {
            timers[kept++] = std::move(timers[i]);
        } else {
            ++kept;
        }
    }
    timers.resize(kept);
}

void Scheduler::retireTarget(std::unique_ptr<TargetEntry> entry) {
    // Needs entry->target, so it must come before the reset below.
    auto node = targetIndex_.extract(entry->target);
    if (spareTargets_.size() < kMostSpares) {
        entry->target = nullptr;
        entry->paused = false;
        entry->update = nullptr;
        spareTargets_.push_back(std::move(entry));
    }
    if (!node.empty() && spareIndexNodes_.size() < kMostSpares) {
        spareIndexNodes_.push_back(std::move(node));
    }
}

void Scheduler::releaseRetired() {
    while (!retiredTimers_.empty()) {
        // Taken off the list before its callback is cleared, since destroying the captures may
        // come back into the scheduler and change retiredTimers_. The timer joins the spares only
        // afterwards, so it cannot be handed out half cleared.
        std::unique_ptr<Timer> timer = std::move(retiredTimers_.back());
        retiredTimers_.pop_back();
        timer->callback = nullptr;
        if (spareTimers_.size() < kMostSpares) {
            spareTimers_.push_back(std::move(timer));
        }
    }
}

// Expects an entry that is in targets_ and no pass under way. The entry may be gone afterwards, so
// callers must not use it again.
void Scheduler::purgeTarget(TargetEntry* entry) {
    retireRemovedTimers(entry->timers);
    for (auto* list : {&systemUpdates_, &negativeUpdates_, &zeroUpdates_, &positiveUpdates_}) {
        // Compares with entry->target, which retireTarget() resets, so the updates have to go
        // first.
        list->erase(std::remove_if(list->begin(), list->end(),
                                   [entry](const auto& e) { return e->removed && e->target == entry->target; }),
                    list->end());
    }
    if (entry->empty() && !entry->paused) {
        auto at = std::find_if(targets_.begin(), targets_.end(),
                               [entry](const std::unique_ptr<TargetEntry>& t) { return t.get() == entry; });
        std::unique_ptr<TargetEntry> gone = std::move(*at);
        targets_.erase(at);
        retireTarget(std::move(gone));
    }
    releaseRetired();
}

// The full sweep over all lists and targets. Targets that stay keep their order, which is also the
// order their timers run in.
void Scheduler::purge() {
    needsPurge_ = false;
    auto dropRemoved = [](std::vector<std::unique_ptr<UpdateEntry>>& list) {
        list.erase(std::remove_if(list.begin(), list.end(), [](const auto& e) { return e->removed; }), list.end());
    };
    dropRemoved(systemUpdates_);
    dropRemoved(negativeUpdates_);
    dropRemoved(zeroUpdates_);
    dropRemoved(positiveUpdates_);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < targets_.size(); ++i) {
        retireRemovedTimers(targets_[i]->timers);
        if (targets_[i]->empty() && !targets_[i]->paused) {
            retireTarget(std::move(targets_[i]));
        } else if (kept != i) {
            targets_[kept++] = std::move(targets_[i]);
        } else {
            ++kept;
        }
    }
    targets_.resize(kept);
    releaseRetired();
}

std::size_t Scheduler::timerCount() const {
    std::size_t count = 0;
    for (const auto& entry : targets_) {
        // Flagged timers stay in the vectors until a purge, so they are left out of the count.
        for (const auto& timer : entry->timers) {
            count += timer->removed ? 0 : 1;
        }
    }
    return count;
}

std::size_t Scheduler::updateCount() const {
    std::size_t count = 0;
    // Updates still waiting for the end of the pass count as live too.
    for (const auto* list :
         {&systemUpdates_, &negativeUpdates_, &zeroUpdates_, &positiveUpdates_, &pendingUpdates_}) {
        for (const auto& e : *list) {
            count += e->removed ? 0 : 1;
        }
    }
    return count;
}

}  // namespace engine
