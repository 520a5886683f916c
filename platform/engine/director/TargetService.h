// A per-target engine service (the scheduler, the action manager, the event dispatcher):
// a node pauses, resumes and clears its entries in every such service at once.
#pragma once

namespace engine {

class TargetService {
public:
    virtual ~TargetService() = default;

    virtual void pauseTarget(void* target) = 0;
    virtual void resumeTarget(void* target) = 0;
    // Drops everything the service holds for the target (a node's clean-up or destruction).
    virtual void removeAllForTarget(void* target) = 0;
};

}  // namespace engine
