// The users the client knows, one object per server id: the local user from log-in on and the
// users of the rooms it is in. Filled on the network thread from the server's messages before
// their events are queued; read on the engine thread. Every call takes the manager's lock.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "sfs2x/entities/User.h"

namespace Sfs2X {
namespace Entities {
namespace Managers {

class SFSUserManager {
public:
    // The user of that id, or null when the client knows none.
    boost::shared_ptr<User> GetUserById(std::int32_t id) const;
    std::size_t GetUserCount() const;

    // The client's own bookkeeping, on the network thread.
    // The known user of that id, else a new one with that name.
    boost::shared_ptr<User> Obtain(std::int32_t id, const std::string& name);
    void Remove(std::int32_t id);
    void Clear();

private:
    mutable std::mutex mutex_;
    std::map<std::int32_t, boost::shared_ptr<User>> users_;
};

}  // namespace Managers
}  // namespace Entities
}  // namespace Sfs2X
