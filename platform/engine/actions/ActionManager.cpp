#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/base/SpareNodes.h"
#include "engine/director/Director.h"
#include "engine/scene/Node.h"

namespace engine {

struct ActionManager::Entry {
    RefPtr<Action> action;
    // The frame the action was run in; it first steps in a later one.
    std::uint64_t addedFrame = 0;
    bool removed = false;
};

struct ActionManager::TargetActions {
    Node* target = nullptr;
    bool paused = false;
    bool dirty = false;  // in dirty_
    // Dropped, out of the index, and left in the list until it is compacted; its target may
    // be gone.
    bool gone = false;
    std::vector<Entry> actions;
};

namespace {
// Dropped targets wait in the list until they are this many and half of it: a node leaving
// the tree drops its entry, and erasing from the middle of a long list each time costs more.
constexpr std::size_t kFewestGoneToCompact = 32;
// Dropped target entries and index nodes kept for new targets: nodes come and go by the dozen a
// frame on a busy field, a hundred and more between two compactions.
constexpr std::size_t kMostSpare = 256;
}  // namespace

// One walk over the lists; the outermost one purges when it ends.
class ActionManager::Walk {
public:
    explicit Walk(ActionManager& manager) : manager_(manager) { ++manager_.walks_; }
    ~Walk() {
        if (--manager_.walks_ == 0) {
            manager_.purge();
        }
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

private:
    ActionManager& manager_;
};

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() = default;

ActionManager::TargetActions* ActionManager::find(const void* target) const {
    auto it = index_.find(target);
    return it == index_.end() ? nullptr : it->second;
}

ActionManager::TargetActions& ActionManager::findOrAdd(Node* target) {
    if (TargetActions* found = find(target)) {
        return *found;
    }
    std::unique_ptr<TargetActions> entry;
    if (spareTargets_.empty()) {
        entry = std::make_unique<TargetActions>();
    } else {
        // A compacted one, its list's capacity kept.
        entry = std::move(spareTargets_.back());
        spareTargets_.pop_back();
        entry->paused = false;
        entry->dirty = false;
        entry->gone = false;
        entry->actions.clear();
    }
    entry->target = target;
    TargetActions* raw = entry.get();
    targets_.push_back(std::move(entry));
    insertWithSpare(index_, spareIndexNodes_, target, raw);
    return *raw;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        return;
    }
    const bool known = find(target) != nullptr;
    TargetActions& actions = findOrAdd(target);
    if (!known) {
        actions.paused = paused;
    }
    Entry entry;
    entry.action = action;
    entry.addedFrame = Director::getInstance()->getTotalFrames();
    actions.actions.push_back(std::move(entry));
    action->startWithTarget(target);
}

void ActionManager::markDirty(TargetActions& actions) {
    if (!actions.dirty) {
        actions.dirty = true;
        dirty_.push_back(&actions);
    }
}

void ActionManager::stopEntry(TargetActions& actions, std::size_t index) {
    Entry& entry = actions.actions[index];
    if (entry.removed) {
        return;
    }
    entry.removed = true;
    markDirty(actions);
    // The stop may run more actions on the target, which moves the entry.
    RefPtr<Action> action = entry.action;
    action->stop();
}

void ActionManager::stopAll(TargetActions& actions) {
    markDirty(actions);
    // By index: a stop may run more actions on the same target.
    for (std::size_t i = 0; i < actions.actions.size(); ++i) {
        stopEntry(actions, i);
    }
}

void ActionManager::removeAction(Action* action) {
    if (!action) {
        return;
    }
    if (TargetActions* actions = find(action->getOriginalTarget())) {
        Walk walk(*this);
        for (std::size_t i = 0; i < actions->actions.size(); ++i) {
            if (actions->actions[i].action == action) {
                stopEntry(*actions, i);
                break;
            }
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (TargetActions* actions = find(target)) {
        Walk walk(*this);
        for (std::size_t i = 0; i < actions->actions.size(); ++i) {
            const Entry& entry = actions->actions[i];
            if (!entry.removed && entry.action->getTag() == tag) {
                stopEntry(*actions, i);
                break;
            }
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    if (TargetActions* actions = find(target)) {
        Walk walk(*this);
        for (std::size_t i = 0; i < actions->actions.size(); ++i) {
            const Entry& entry = actions->actions[i];
            if (!entry.removed && entry.action->getTag() == tag) {
                stopEntry(*actions, i);
            }
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (TargetActions* actions = find(target)) {
        Walk walk(*this);
        stopAll(*actions);
    }
}

void ActionManager::removeAllActions() {
    Walk walk(*this);
    // By index: no target goes before the walk ends, and one added by a stop is walked too.
    for (std::size_t t = 0; t < targets_.size(); ++t) {
        if (!targets_[t]->gone) {
            stopAll(*targets_[t]);
        }
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (const TargetActions* actions = find(target)) {
        for (const Entry& entry : actions->actions) {
            if (!entry.removed && entry.action->getTag() == tag) {
                return entry.action.get();
            }
        }
    }
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const TargetActions* actions = find(target);
    if (!actions) {
        return 0;
    }
    return static_cast<std::size_t>(std::count_if(actions->actions.begin(), actions->actions.end(),
                                                  [](const Entry& e) { return !e.removed; }));
}

std::size_t ActionManager::getNumberOfRunningActions() const {
    std::size_t count = 0;
    for (const auto& actions : targets_) {
        if (!actions->gone) {
            count += getNumberOfRunningActionsInTarget(actions->target);
        }
    }
    return count;
}

void ActionManager::pauseTarget(void* target) {
    if (TargetActions* actions = find(target)) {
        actions->paused = true;
    } else {
        // Remembered, so actions run on a paused node wait too.
        findOrAdd(static_cast<Node*>(target)).paused = true;
    }
}

void ActionManager::resumeTarget(void* target) {
    if (TargetActions* actions = find(target)) {
        actions->paused = false;
        // A resumed target with nothing to run goes when no walk needs it; one with stopped
        // actions is marked for that already.
        if (actions->actions.empty()) {
            Walk walk(*this);
            markDirty(*actions);
        }
    }
}

void ActionManager::removeAllForTarget(void* target) {
    TargetActions* actions = find(target);
    if (!actions) {
        return;  // most nodes never ran an action: no sweep for them
    }
    actions->paused = false;
    removeAllActionsFromTarget(static_cast<Node*>(target));
}

bool ActionManager::isTargetPaused(const Node* target) const {
    const TargetActions* actions = find(target);
    return actions && actions->paused;
}

void ActionManager::update(float dt) {
    const std::uint64_t frame = Director::getInstance()->getTotalFrames();
    {
        Walk walk(*this);
        // Every target is held for the whole pass: a step may remove any node from the tree
        // (its own target or another), and a removed node must not be freed under the walk.
        held_.clear();
        held_.reserve(targets_.size());
        for (const auto& actions : targets_) {
            if (!actions->gone) {
                held_.emplace_back(actions->target);
            }
        }
        const std::size_t targetCount = targets_.size();
        for (std::size_t t = 0; t < targetCount; ++t) {
            TargetActions* actions = targets_[t].get();
            const std::size_t count = actions->actions.size();
            for (std::size_t i = 0; i < count && !actions->paused; ++i) {
                if (actions->actions[i].removed || actions->actions[i].addedFrame >= frame) {
                    continue;
                }
                RefPtr<Action> action = actions->actions[i].action;
                const bool stepped = callGuarded("an action", [&] { action->step(dt); });
                // The step may have run more actions (the vector may have moved) or stopped this one.
                // An action that threw is in an unknown state: it is stopped rather than stepped again.
                if (!actions->actions[i].removed && (!stepped || action->isDone())) {
                    stopEntry(*actions, i);
                }
            }
        }
    }  // the purge
    // Let go only now: a node freed here finds its entries gone already.
    std::vector<RefPtr<Node>> release;
    release.swap(held_);
    release.clear();
    held_.swap(release);
}

void ActionManager::purge() {
    if (dirty_.empty()) {
        return;
    }
    // The buffers are kept for their capacity; a purge that the freeing below brings back in
    // takes fresh ones.
    const bool outermost = !purging_;
    purging_ = true;
    std::vector<TargetActions*> dirty;
    std::vector<RefPtr<Action>> dropped;
    if (outermost) {
        dirty.swap(spareDirty_);
        dropped.swap(spareDropped_);
    }
    dirty.swap(dirty_);
    for (TargetActions* actions : dirty) {
        actions->dirty = false;
        auto& list = actions->actions;
        for (Entry& entry : list) {
            if (entry.removed) {
                dropped.push_back(std::move(entry.action));
            }
        }
        list.erase(std::remove_if(list.begin(), list.end(), [](const Entry& e) { return e.removed; }), list.end());
        if (list.empty() && !actions->paused && !actions->gone) {
            auto node = index_.extract(actions->target);
            if (!node.empty() && spareIndexNodes_.size() < kMostSpare) {
                spareIndexNodes_.push_back(std::move(node));
            }
            actions->gone = true;
            ++gone_;
        }
    }
    if (gone_ >= kFewestGoneToCompact && gone_ * 2 >= targets_.size()) {
        // In order, the dropped ones kept for later targets.
        std::size_t kept = 0;
        for (std::size_t t = 0; t < targets_.size(); ++t) {
            if (targets_[t]->gone) {
                if (spareTargets_.size() < kMostSpare) {
                    spareTargets_.push_back(std::move(targets_[t]));
                }
            } else {
                if (kept != t) {
                    targets_[kept] = std::move(targets_[t]);
                }
                ++kept;
            }
        }
        targets_.resize(kept);
        gone_ = 0;
    }
    // The lists are whole again: whatever freeing these frees may come back in.
    dirty.clear();
    dropped.clear();
    if (outermost) {
        dirty.swap(spareDirty_);
        dropped.swap(spareDropped_);
        purging_ = false;
    }
}

}  // namespace engine
