// Steps every running action once a frame, target by target in order of their first action
// and each target's actions in the order they were run. Paused targets are skipped; actions
// run during a frame take their first step in the next one. A node removed during the pass
// is neither freed nor stepped again before the pass ends; an action that throws is logged
// and stopped, and the pass goes on.
//
// Every walk over the lists (the frame pass, and each removal, since a stop runs action code
// that may stop or run more actions, or take nodes out of the tree) only marks stopped entries;
// the outermost walk drops them when it ends, and lets go of the dropped actions only once the
// lists are whole again: freeing an action may free a node, whose destructor comes back here.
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
    class Walk;

    TargetActions* find(const void* target) const;
    TargetActions& findOrAdd(Node* target);
    // Marks the entry stopped and stops its action; only inside a walk.
    void stopEntry(TargetActions& actions, std::size_t index);
    void stopAll(TargetActions& actions);
    // Remembers a target whose list the end of the outermost walk must tidy.
    void markDirty(TargetActions& actions);
    // Drops the marked targets' stopped actions, and each such target left with nothing.
    void purge();

    std::vector<std::unique_ptr<TargetActions>> targets_;
    std::unordered_map<const void*, TargetActions*> index_;
    std::vector<TargetActions*> dirty_;
    // The targets of the running pass, held until it ends (kept for its capacity).
    std::vector<RefPtr<Node>> held_;
    // Walks in progress; while there is one, the lists only grow and entries are only marked.
    int walks_ = 0;
    // Dropped targets still in targets_.
    std::size_t gone_ = 0;
    // The outermost purge's buffers, kept between purges.
    bool purging_ = false;
    std::vector<TargetActions*> spareDirty_;
    std::vector<RefPtr<Action>> spareDropped_;
    std::vector<std::unique_ptr<TargetActions>> spareTargets_;
    std::vector<decltype(index_)::node_type> spareIndexNodes_;
};

}  // namespace engine
