/*
 * Keeps delegates by type text and calls them for an event. Add, Remove, RemoveAll and
 * ListenerCount work on the table under the mutex; Dispatch holds it only while copying a list,
 * then runs the copy unlocked. A type stays in the table only while it has a listener.
 */
#include "sfs2x/core/EventDispatcher.h"

#include <algorithm>
#include <exception>

namespace Sfs2X {
namespace Core {

void EventDispatcher::Add(const std::string& type, boost::shared_ptr<Delegate> listener) {
    if (!listener) {
        log_.warn("a null listener of \"" + type + "\" is ignored");
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    auto& list = listeners_[type];
    // Compares the delegates' values, not the pointers, so two separately made but equal delegates
    // count as one.
    const bool known = std::any_of(list.begin(), list.end(),
                                   [&listener](const boost::shared_ptr<Delegate>& other) { return *other == *listener; });
    if (!known) {
        list.push_back(std::move(listener));
    }
}

void EventDispatcher::Remove(const std::string& type, const Delegate& listener) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = listeners_.find(type);
    if (found == listeners_.end()) {
        return;
    }
    auto& list = found->second;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&listener](const boost::shared_ptr<Delegate>& other) { return *other == listener; }),
               list.end());
    // Dropping the emptied entry keeps the table from growing with types nobody listens to.
    if (list.empty()) {
        listeners_.erase(found);
    }
}

void EventDispatcher::RemoveAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    listeners_.clear();
}

std::size_t EventDispatcher::ListenerCount(const std::string& type) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = listeners_.find(type);
    return found == listeners_.end() ? 0 : found->second.size();
}

void EventDispatcher::Dispatch(const boost::shared_ptr<BaseEvent>& event) const {
    // The event must not be null; it holds the text itself, so the reference outlives the
    // temporary pointer Type() returns.
    const std::string& type = *event->Type();
    // A copy: listeners may change the table, and the copy keeps each delegate alive while it runs.
    std::vector<boost::shared_ptr<Delegate>> listeners;
    {
        // The block ends the lock before the calls: std::mutex is not recursive, and a listener
        // may call Add or Remove itself.
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = listeners_.find(type);
        if (found == listeners_.end()) {
            return;
        }
        listeners = found->second;
    }
    for (const auto& listener : listeners) {
        try {
            listener->Invoke(event);
        } catch (const std::exception& error) {
            log_.error("a listener of \"" + type + "\" threw: " + error.what());
        } catch (...) {
            log_.error("a listener of \"" + type + "\" threw a non-standard exception");
        }
    }
}

}  // namespace Core
}  // namespace Sfs2X
