/*
 * Hands events from one thread to another under one mutex, with bytes_ summing the frame sizes of
 * the queued events until TakeAll resets it.
 */
#include "sfs2x/core/EventQueue.h"

#include <utility>

namespace Sfs2X {
namespace Core {

bool EventQueue::Push(boost::shared_ptr<BaseEvent> event, std::size_t frameBytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Reaching kMaxBytes exactly still fits, one byte more does not; the client's own events count
    // towards kMaxEvents but add no bytes.
    if (events_.size() >= kMaxEvents || bytes_ + frameBytes > kMaxBytes) {
        return false;
    }
    bytes_ += frameBytes;
    events_.push_back(std::move(event));
    return true;
}

void EventQueue::Push(boost::shared_ptr<BaseEvent> event) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(std::move(event));
}

std::deque<boost::shared_ptr<BaseEvent>> EventQueue::TakeAll() {
    std::deque<boost::shared_ptr<BaseEvent>> taken;
    std::lock_guard<std::mutex> lock(mutex_);
    taken.swap(events_);
    bytes_ = 0;
    return taken;
}

std::size_t EventQueue::Size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_.size();
}

}  // namespace Core
}  // namespace Sfs2X
