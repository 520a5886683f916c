// Events on their way from the network thread to ProcessEvents, in arrival order, bounded in
// count and in the bytes of the frames they came from: while the engine thread stalls, a
// hostile partner's traffic must not pile up without end.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <deque>
#include <mutex>

#include "sfs2x/core/BaseEvent.h"

namespace Sfs2X {
namespace Core {

class EventQueue {
public:
    // Far above what a match sends while the engine thread lives (a few dozen events a second).
    static constexpr std::size_t kMaxEvents = 10000;
    // The same as the server's bound on a peer's unread output.
    static constexpr std::size_t kMaxBytes = 16 * 1024 * 1024;

    // Queues an event that came in a frame of that many bytes; false, leaving the queue as it
    // was, when the bounds would be passed.
    bool Push(boost::shared_ptr<BaseEvent> event, std::size_t frameBytes);
    // Queues an event of the client's own (connection, loss), whatever the bounds: each comes
    // once per attempt.
    void Push(boost::shared_ptr<BaseEvent> event);
    // Everything queued so far, oldest first; the queue is left empty.
    std::deque<boost::shared_ptr<BaseEvent>> TakeAll();
    std::size_t Size() const;

private:
    mutable std::mutex mutex_;
    std::deque<boost::shared_ptr<BaseEvent>> events_;
    std::size_t bytes_ = 0;
};

}  // namespace Core
}  // namespace Sfs2X
