/*
 * Keeps the joined rooms in a vector searched by id, under one mutex. Add keeps ids unique and
 * refuses null, so the other methods can dereference every entry untested.
 */
#include "sfs2x/entities/managers/SFSRoomManager.h"

#include <algorithm>

namespace Sfs2X {
namespace Entities {
namespace Managers {

boost::shared_ptr<Room> SFSRoomManager::GetRoomById(std::int32_t id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& room : rooms_) {
        if (room->Id() == id) {
            return room;
        }
    }
    return nullptr;
}

std::vector<boost::shared_ptr<Room>> SFSRoomManager::GetUserRooms(const boost::shared_ptr<User>& user) const {
    std::vector<boost::shared_ptr<Room>> found;
    if (!user) {
        return found;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& room : rooms_) {
        // Takes the room's lock while the manager's is held. Room never calls back into the
        // manager, so this order cannot turn into a deadlock; keep it that way.
        if (room->ContainsUser(user)) {
            found.push_back(room);
        }
    }
    return found;
}

std::vector<boost::shared_ptr<Room>> SFSRoomManager::GetJoinedRooms() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Copies the list but shares the rooms, so later changes to a room's users show through it.
    return rooms_;
}

void SFSRoomManager::Add(const boost::shared_ptr<Room>& room) {
    if (!room) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& joined : rooms_) {
        if (joined->Id() == room->Id()) {
            // The new room takes the old one's position, so the join order holds. Whoever still
            // has the old pointer keeps the old room and its user list.
            joined = room;
            return;
        }
    }
    rooms_.push_back(room);
}

void SFSRoomManager::Remove(std::int32_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    rooms_.erase(std::remove_if(rooms_.begin(), rooms_.end(),
                                [id](const boost::shared_ptr<Room>& room) { return room->Id() == id; }),
                 rooms_.end());
}

void SFSRoomManager::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    rooms_.clear();
}

// Asks each room in turn under the manager's lock and stops at the first that holds the id.
bool SFSRoomManager::IsUserInAnyRoom(std::int32_t userId) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(rooms_.begin(), rooms_.end(),
                       [userId](const boost::shared_ptr<Room>& room) { return room->ContainsUserId(userId); });
}

}  // namespace Managers
}  // namespace Entities
}  // namespace Sfs2X
