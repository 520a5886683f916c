// Steps every running action once a frame, target by target in order of their first action
// and each target's actions in the order they were run. Paused targets are skipped; actions
// run during a frame take their first step in the next one. A node removed during the pass
// is neither freed nor stepped again before the pass ends; an action that throws is logged
// and stopped, and the pass goes on.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/director/TargetService.h"

namespace engine {

class Action;
class Node;

class ActionManager final : public TargetService {
public:
    ActionManager();
    ~ActionManager() override;

    // Starts `action` on `target` (paused when the target is).
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    // Stops the target's first action with the tag.
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    std::size_t getNumberOfRunningActions() const;

    void pauseTarget(void* target) override;
    void resumeTarget(void* target) override;
    void removeAllForTarget(void* target) override;
    bool isTargetPaused(const Node* target) const;

    // One pass over all actions; scheduled on the scheduler at the system priority.
    void update(float dt);

private:
    struct Entry;
    struct TargetActions;

    TargetActions* find(const void* target) const;
    TargetActions& findOrAdd(Node* target);
    void stopEntry(Entry& entry);
    void purge();
    // Drops one target's stopped actions, and the target when nothing is left.
    void purgeTarget(const void* target);

    std::vector<std::unique_ptr<TargetActions>> targets_;
    std::unordered_map<const void*, TargetActions*> index_;
    // The targets of the running pass, held until it ends (kept for its capacity).
    std::vector<RefPtr<Node>> held_;
    bool updating_ = false;
};

}  // namespace engine
