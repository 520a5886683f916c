/*
 * Hands out returned ids first, smallest first, then new ones from next_, and lowers next_ again
 * when the highest ids come back.
 */
#include "gameserver/zone/UserIdPool.h"

namespace gameserver {

std::int32_t UserIdPool::take() {
    if (!freed_.empty()) {
        const std::int32_t id = *freed_.begin();
        freed_.erase(freed_.begin());
        return id;
    }
    if (next_ > kMaxUserId) {
        return 0;
    }
    return next_++;
}

void UserIdPool::give(std::int32_t id) {
    if (id < 1 || id >= next_) {
        return;
    }
    // With next_ 6 and freed_ {3, 4}, giving back 5 takes next_ down to 3 and empties freed_.
    if (id == next_ - 1) {
        // Keeps freed_ small when the newest users leave first.
        --next_;
        while (!freed_.empty() && *freed_.rbegin() == next_ - 1) {
            freed_.erase(std::prev(freed_.end()));
            --next_;
        }
        return;
    }
    freed_.insert(id);
}

}  // namespace gameserver
