// A room the local user is in, with the users the server said are in it. The network thread
// changes the user list while the engine thread reads it, so every access takes the room's
// lock; the lists handed out are copies.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "sfs2x/entities/User.h"

namespace Sfs2X {
namespace Entities {

class Room {
public:
    Room(std::int32_t id, std::string name, std::int32_t capacity);

    std::int32_t Id() const { return id_; }
    const std::string& Name() const { return name_; }
    // Places in the room.
    std::int32_t Capacity() const { return capacity_; }

    // Whether a user of that id is in the room; false for null.
    bool ContainsUser(const boost::shared_ptr<User>& user) const;
    bool ContainsUserId(std::int32_t userId) const;
    // The users in the order they came in.
    std::vector<boost::shared_ptr<User>> UserList() const;
    std::size_t UserCount() const;

    // The client's own bookkeeping, on the network thread.
    void SetUsers(std::vector<boost::shared_ptr<User>> users);
    // Adds the user unless one of its id is in already.
    void AddUser(const boost::shared_ptr<User>& user);
    void RemoveUser(std::int32_t userId);

private:
    const std::int32_t id_;
    const std::string name_;
    const std::int32_t capacity_;
    mutable std::mutex mutex_;
    std::vector<boost::shared_ptr<User>> users_;
};

}  // namespace Entities
}  // namespace Sfs2X
