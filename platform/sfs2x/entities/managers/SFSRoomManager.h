// The rooms the local user is in, by id. Filled on the network thread from the server's room
// messages before their events are queued; read on the engine thread. Every call takes the
// manager's lock; the lists handed out are copies.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <mutex>
#include <vector>

#include "sfs2x/entities/Room.h"
#include "sfs2x/entities/User.h"

namespace Sfs2X {
namespace Entities {
namespace Managers {

class SFSRoomManager {
public:
    // The joined room of that id, or null.
    boost::shared_ptr<Room> GetRoomById(std::int32_t id) const;
    // The joined rooms that hold the user, in the order they were joined; none for null.
    std::vector<boost::shared_ptr<Room>> GetUserRooms(const boost::shared_ptr<User>& user) const;
    // Every joined room, in the order they were joined.
    std::vector<boost::shared_ptr<Room>> GetJoinedRooms() const;

    // The client's own bookkeeping, on the network thread.
    // Adds the room, or puts it in place of the joined room of its id.
    void Add(const boost::shared_ptr<Room>& room);
    void Remove(std::int32_t id);
    void Clear();
    bool IsUserInAnyRoom(std::int32_t userId) const;

private:
    mutable std::mutex mutex_;
    std::vector<boost::shared_ptr<Room>> rooms_;  // few: a player is in one room at a time
};

}  // namespace Managers
}  // namespace Entities
}  // namespace Sfs2X
