/*
 * Keeps the registered listeners in one flat list and hands an event to a sorted copy of the
 * entries that match its type. The copy is built anew for an event that goes out, because the
 * drawing order may have changed since the last one. Removal has two steps: the removal methods
 * mark a listener, and purge() takes marked ones out of the list once no dispatch is running,
 * which dispatchDepth_ tells. Touches carry state between events: a listener records the touches
 * it claimed when they began, and later events of a touch go to its claimants.
 */
#include "engine/director/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {
// Numbers every node of the tree in drawing order: children below z 0, the node, the rest
// (a node's own parts mixed in by z, ahead of its children of the same side).
void numberInDrawingOrder(Node* node, std::unordered_map<const Node*, int>& order, int& next) {
    // The counter is shared through the recursion, so numbers rise as nodes are drawn and the
    // front-most node gets the highest. A node with children at z -1 and z 2 gives 0 to the first
    // child, 1 to itself and 2 to the second. Within one side of zero the stored order of the
    // lists is kept; only the sign of z is tested here.
    const auto& parts = node->getProtectedChildren();
    const auto& children = node->Node::getChildren();  // the node's own, as drawn
    auto below = [](Node* n) { return n->getLocalZOrder() < 0; };
    for (Node* n : parts) {
        if (below(n)) numberInDrawingOrder(n, order, next);
    }
    for (Node* n : children) {
        if (below(n)) numberInDrawingOrder(n, order, next);
    }
    order[node] = next++;
    for (Node* n : parts) {
        if (!below(n)) numberInDrawingOrder(n, order, next);
    }
    for (Node* n : children) {
        if (!below(n)) numberInDrawingOrder(n, order, next);
    }
}
}  // namespace

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new EventListenerTouchOneByOne();
    listener->autorelease();
    return listener;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* listener = new EventListenerKeyboard();
    listener->autorelease();
    return listener;
}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 std::function<void(EventCustom*)> callback) {
    auto* listener = new EventListenerCustom();
    listener->eventName_ = eventName;
    listener->callback_ = std::move(callback);
    listener->autorelease();
    return listener;
}

Touch* Touch::create(int id, const Vec2& location) {
    auto* touch = new Touch();
    touch->id_ = id;
    // All three start equal, so getDelta() is zero until the first move.
    touch->location_ = touch->previous_ = touch->start_ = location;
    touch->autorelease();
    return touch;
}

void Touch::moveTo(const Vec2& location) {
    // The order matters: copying after the assignment would make the delta zero. start_ stays
    // where the finger came down.
    previous_ = location_;
    location_ = location;
}

EventDispatcher::EventDispatcher() = default;
EventDispatcher::~EventDispatcher() = default;

void EventDispatcher::register_(EventListener* listener) {
    // purge() leaves removed_ set on a listener it drops, so it is cleared here for one that is
    // added a second time; otherwise the next purge would drop it again.
    listener->registered_ = true;
    listener->removed_ = false;
    listeners_.emplace_back(listener);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    // registered_ stays true until purge() has dropped the listener, so one removed inside a
    // callback cannot be added again before the outermost dispatch ends.
    if (!listener || !node || listener->registered_) {
        logError("EventDispatcher: a listener needs a node and can be added once");
        return;
    }
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    register_(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener || listener->registered_ || priority == 0) {
        logError("EventDispatcher: a fixed priority must not be 0, and a listener can be added once");
        return;
    }
    // A null node is what marks a listener as fixed-priority for sorting and for isLive().
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
    register_(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             std::function<void(EventCustom*)> callback) {
    auto* listener = EventListenerCustom::create(eventName, std::move(callback));
    // Priority 1 puts it after the node listeners; several added this way run in the order they
    // were added.
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->registered_) {
        return;
    }
    listener->removed_ = true;
    purge();
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    for (auto& listener : listeners_) {
        if (listener->node_ == node) {
            listener->removed_ = true;
        }
    }
    if (recursive && node) {
        for (Node* child : node->getChildren()) {
            removeEventListenersForTarget(child, true);
        }
    }
    // Runs after the loop over listeners_, since erasing inside it would invalidate the loop's
    // iterators.
    purge();
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    for (auto& listener : listeners_) {
        // The type test comes first because only a CUSTOM listener may be cast to read eventName_.
        if (listener->type_ == EventListener::Type::CUSTOM &&
            static_cast<EventListenerCustom*>(listener.get())->eventName_ == eventName) {
            listener->removed_ = true;
        }
    }
    purge();
}

void EventDispatcher::addProcessWideEventListener(EventListener* listener, int priority) {
    addEventListenerWithFixedPriority(listener, priority);
    if (listener && listener->registered_ && !listener->removed_) {
        listener->processWide_ = true;
    }
}

void EventDispatcher::removeAllEventListeners() {
    for (auto& listener : listeners_) {
        if (!listener->processWide_) {
            listener->removed_ = true;
        }
    }
    purge();
}

std::size_t EventDispatcher::getListenerCount() const {
    // Listeners marked during a dispatch are still in the list, so they are left out of the count
    // here.
    return static_cast<std::size_t>(
        std::count_if(listeners_.begin(), listeners_.end(), [](const auto& l) { return !l->removed_; }));
}

// Pausing goes by address and needs no listener: one added later for a paused node is skipped as
// well, until resumeTarget() or removeAllForTarget() erases the entry.
void EventDispatcher::pauseTarget(void* target) { pausedNodes_.insert(target); }

void EventDispatcher::resumeTarget(void* target) { pausedNodes_.erase(target); }

void EventDispatcher::removeAllForTarget(void* target) {
    // Every node that leaves or goes comes here; most never had a listener.
    if (!pausedNodes_.empty()) {
        // The entry must go with the node, or a new node allocated at the same address would start
        // out paused.
        pausedNodes_.erase(target);
    }
    bool marked = false;
    for (auto& listener : listeners_) {
        if (listener->node_ == target) {
            listener->removed_ = true;
            marked = true;
        }
    }
    if (marked) {
        purge();
    }
}

bool EventDispatcher::isLive(const EventListener* listener) const {
    // Tested before node_ is used, because the listener does not own its node. Dispatch asks this
    // again right before a call, since an earlier callback may have removed, disabled or paused a
    // listener that is already in the sorted copy.
    if (listener->removed_ || !listener->enabled_) {
        return false;
    }
    if (!listener->node_) {
        return true;
    }
    return listener->node_->isRunning() && pausedNodes_.count(listener->node_) == 0;
}

std::vector<RefPtr<EventListener>> EventDispatcher::sortedListeners(EventListener::Type type,
                                                                    const std::string* name) {
    // Holds references, so a listener removed by a callback stays alive while the copy is walked,
    // and additions to listeners_ do not disturb the walk.
    std::vector<RefPtr<EventListener>> chosen;
    bool anyNode = false;
    for (auto& listener : listeners_) {
        if (listener->removed_ || listener->type_ != type) {
            continue;
        }
        if (name && static_cast<EventListenerCustom*>(listener.get())->eventName_ != *name) {
            continue;
        }
        anyNode = anyNode || listener->node_ != nullptr;
        chosen.push_back(listener);
    }
    std::unordered_map<const Node*, int> order;
    // Numbering walks the whole scene tree, so it is skipped when only fixed priorities take part.
    // With no running scene the map stays empty and nodes tie at -1.
    if (anyNode) {
        int next = 0;
        if (Scene* scene = Director::getInstance()->getRunningScene()) {
            numberInDrawingOrder(scene, order, next);
        }
    }
    auto drawIndex = [&order](const Node* node) {
        auto it = order.find(node);
        return it == order.end() ? -1 : it->second;
    };
    // Groups: 0 negative fixed, 1 scene graph, 2 positive fixed.
    auto group = [](const EventListener* l) { return l->node_ ? 1 : (l->fixedPriority_ < 0 ? 0 : 2); };
    // For fixed priorities -5 and 1 and two nodes of equal global z with draw indexes 3 and 7, the
    // order is -5, index 7, index 3, then 1. The sort is stable, so full ties keep the order of
    // registration.
    std::stable_sort(chosen.begin(), chosen.end(), [&](const RefPtr<EventListener>& a, const RefPtr<EventListener>& b) {
        const int ga = group(a.get()), gb = group(b.get());
        if (ga != gb) {
            return ga < gb;
        }
        if (ga != 1) {
            return a->fixedPriority_ < b->fixedPriority_;
        }
        // A node at global z 1 with index 3 goes ahead of one at global z 0 with index 9; the
        // index settles only equal z.
        const float za = a->node_->getGlobalZOrder(), zb = b->node_->getGlobalZOrder();
        if (za != zb) {
            return za > zb;
        }
        return drawIndex(a->node_) > drawIndex(b->node_);
    });
    return chosen;
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!event) {
        return;
    }
    if (!inputEnabled_ && event->getType() != Event::Type::CUSTOM) {
        return;
    }
    // A count rather than a flag, because a callback may dispatch another event. The inner call
    // brings it from 2 back to 1, so its purge() does nothing and the outer walk stays intact.
    ++dispatchDepth_;
    switch (event->getType()) {
        case Event::Type::TOUCH:
            dispatchTouch(static_cast<EventTouch*>(event),
                          sortedListeners(EventListener::Type::TOUCH_ONE_BY_ONE, nullptr));
            break;
        case Event::Type::KEYBOARD: {
            auto* key = static_cast<EventKeyboard*>(event);
            for (auto& listener : sortedListeners(EventListener::Type::KEYBOARD, nullptr)) {
                if (!isLive(listener.get())) {
                    continue;
                }
                auto* keyboard = static_cast<EventListenerKeyboard*>(listener.get());
                event->setCurrentTarget(listener->node_);
                auto& handler = key->isPressed() ? keyboard->onKeyPressed : keyboard->onKeyReleased;
                if (handler) {
                    // Called through a copy, so a callback that replaces this handler does not
                    // destroy the function it is running in.
                    auto call = handler;
                    callGuarded("a key listener", [&] { call(key->getKeyCode(), event); });
                }
                if (event->isStopped()) {
                    break;
                }
            }
            break;
        }
        case Event::Type::CUSTOM: {
            auto* custom = static_cast<EventCustom*>(event);
            for (auto& listener : sortedListeners(EventListener::Type::CUSTOM, &custom->getEventName())) {
                if (!isLive(listener.get())) {
                    continue;
                }
                event->setCurrentTarget(listener->node_);
                auto call = static_cast<EventListenerCustom*>(listener.get())->callback_;
                if (call) {
                    callGuarded("a custom event listener", [&] { call(custom); });
                }
                if (event->isStopped()) {
                    break;
                }
            }
            break;
        }
    }
    // Must be reached on every path after the increment; a count left above zero would stop
    // purge() from dropping anything.
    --dispatchDepth_;
    purge();
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    EventCustom event(eventName, userData);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchTouch(EventTouch* event, const std::vector<RefPtr<EventListener>>& listeners) {
    const auto code = event->getEventCode();
    // Each touch walks the listeners from the front, so a touch swallowed by one listener does not
    // affect the other touches of the event.
    for (Touch* touch : event->getTouches()) {
        for (const auto& entry : listeners) {
            auto* listener = static_cast<EventListenerTouchOneByOne*>(entry.get());
            auto& claimed = listener->claimed_;
            event->setCurrentTarget(listener->node_);
            if (code == EventTouch::EventCode::BEGAN) {
                if (!isLive(listener) || !listener->onTouchBegan) {
                    continue;
                }
                auto began = listener->onTouchBegan;
                bool claims = false;
                // A listener that throws does not claim the touch.
                callGuarded("a touch listener", [&] { claims = began(touch, event); });
                if (claims) {
                    // A listener that removed itself in its own callback records no claim, yet its
                    // swallow setting still applies to this touch.
                    if (!listener->removed_) {
                        claimed.emplace_back(touch);
                    }
                    if (listener->swallow_) {
                        break;
                    }
                }
            } else {
                // Claims are matched by Touch pointer, so the sender must pass the same object
                // from BEGAN to the end of the touch.
                auto it = std::find(claimed.begin(), claimed.end(), touch);
                if (it == claimed.end()) {
                    continue;
                }
                const bool ending = code != EventTouch::EventCode::MOVED;
                if (ending) {
                    claimed.erase(it);  // the claim ends even for a listener that is paused now
                }
                if (isLive(listener)) {
                    auto& handler = code == EventTouch::EventCode::MOVED   ? listener->onTouchMoved
                                    : code == EventTouch::EventCode::ENDED ? listener->onTouchEnded
                                                                           : listener->onTouchCancelled;
                    if (handler) {
                        auto call = handler;
                        callGuarded("a touch listener", [&] { call(touch, event); });
                    }
                }
                // Applies even when the listener was not live and got no call: the touch it
                // claimed still does not reach the listeners after it.
                if (listener->swallow_) {
                    break;
                }
            }
            if (event->isStopped()) {
                return;
            }
        }
    }
}

void EventDispatcher::purge() {
    if (dispatchDepth_ > 0) {
        return;
    }
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [](const RefPtr<EventListener>& l) {
                                        // Clearing registered_ lets the listener be added again
                                        // later. It is done before the erase, which gives up the
                                        // dispatcher's reference and may free the listener.
                                        if (l->removed_) {
                                            l->registered_ = false;
                                            l->processWide_ = false;
                                            return true;
                                        }
                                        return false;
                                    }),
                     listeners_.end());
}

}  // namespace engine
