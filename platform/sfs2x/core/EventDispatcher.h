// The client's listener table: delegates by event type text. A dispatch calls the listeners of
// the event's type as the table held them when that event began, so listeners added or removed
// by a listener count from the next event. A listener's exception is caught and logged with
// the event type; the other listeners still run.
#pragma once

#include <boost/shared_ptr.hpp>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "sfs2x/core/BaseEvent.h"
#include "sfs2x/util/ClientLog.h"
#include "sfs2x/util/DelegateOneArgument.h"

namespace Sfs2X {
namespace Core {

class EventDispatcher {
public:
    using Delegate = Util::EventListenerDelegate;

    explicit EventDispatcher(Util::ClientLog log) : log_(log) {}

    // A delegate equal to one already listening to the type (same function and context) is
    // not added twice; a null one is ignored.
    void Add(const std::string& type, boost::shared_ptr<Delegate> listener);
    // Removes the listener of the type equal to the given one.
    void Remove(const std::string& type, const Delegate& listener);
    void RemoveAll();
    std::size_t ListenerCount(const std::string& type) const;

    void Dispatch(const boost::shared_ptr<BaseEvent>& event) const;

private:
    Util::ClientLog log_;
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<boost::shared_ptr<Delegate>>> listeners_;
};

}  // namespace Core
}  // namespace Sfs2X
