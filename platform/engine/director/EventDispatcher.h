// Hands events to listeners in priority order.
//
// Order: fixed priorities below 0 (ascending), then listeners tied to nodes, front-most in
// drawing order first (higher global z first, then later in the visit), then fixed
// priorities above 0 (ascending). Listeners of nodes that are not running or are paused are
// skipped. Listeners removed during a dispatch are skipped at once and dropped when the
// dispatch ends; listeners added during one wait for the next event. A listener that throws
// is logged (one error line) and the dispatch goes on with the next one.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/director/Event.h"
#include "engine/director/EventListener.h"
#include "engine/director/TargetService.h"

namespace engine {

class EventDispatcher final : public TargetService {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    // registration (the dispatcher holds the listener)

    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // `priority` must not be 0, which belongs to the scene graph.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                std::function<void(EventCustom*)> callback);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeCustomEventListeners(const std::string& eventName);
    // A fixed-priority listener of the process rather than of a scene or a test (programs
    // rebuilt after a renderer loss): removeAllEventListeners() leaves it, removeEventListener
    // drops it.
    void addProcessWideEventListener(EventListener* listener, int priority);
    // Every listener but the process-wide ones.
    void removeAllEventListeners();
    std::size_t getListenerCount() const;

    // dispatch

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);
    // Touch and key input can be switched off (scene transitions do); custom events always go.
    void setInputEnabled(bool enabled) { inputEnabled_ = enabled; }
    bool isInputEnabled() const { return inputEnabled_; }

    void pauseTarget(void* target) override;
    void resumeTarget(void* target) override;
    void removeAllForTarget(void* target) override;

private:
    bool isLive(const EventListener* listener) const;
    std::vector<RefPtr<EventListener>> sortedListeners(EventListener::Type type, const std::string* name);
    void dispatchTouch(EventTouch* event, const std::vector<RefPtr<EventListener>>& listeners);
    void register_(EventListener* listener);
    void purge();

    std::vector<RefPtr<EventListener>> listeners_;
    std::unordered_set<const void*> pausedNodes_;
    int dispatchDepth_ = 0;
    bool inputEnabled_ = true;
};

}  // namespace engine
