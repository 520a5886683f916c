// Events on their way from the network thread to ProcessEvents, in arrival order.
#pragma once

#include <boost/shared_ptr.hpp>
#include <deque>
#include <mutex>

#include "sfs2x/core/BaseEvent.h"

namespace Sfs2X {
namespace Core {

class EventQueue {
public:
    void Push(boost::shared_ptr<BaseEvent> event);
    // Everything queued so far, oldest first; the queue is left empty.
    std::deque<boost::shared_ptr<BaseEvent>> TakeAll();
    std::size_t Size() const;

private:
    mutable std::mutex mutex_;
    std::deque<boost::shared_ptr<BaseEvent>> events_;
};

}  // namespace Core
}  // namespace Sfs2X
