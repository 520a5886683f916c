/*
 * Maps server ids to shared users under one mutex; Obtain is the only way in, which keeps one
 * object per id.
 */
#include "sfs2x/entities/managers/SFSUserManager.h"

#include <boost/make_shared.hpp>

namespace Sfs2X {
namespace Entities {
namespace Managers {

boost::shared_ptr<User> SFSUserManager::GetUserById(std::int32_t id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = users_.find(id);
    return found == users_.end() ? nullptr : found->second;
}

std::size_t SFSUserManager::GetUserCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return users_.size();
}

boost::shared_ptr<User> SFSUserManager::Obtain(std::int32_t id, const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An unknown id gets a null entry here, filled below under the same lock. A known user is
    // returned as it is and the name argument is ignored.
    auto& user = users_[id];
    if (!user) {
        user = boost::make_shared<User>(id, name);
    }
    return user;
}

void SFSUserManager::Remove(std::int32_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Drops only the manager's reference; a room still listing the user keeps the object alive.
    users_.erase(id);
}

void SFSUserManager::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    users_.clear();
}

}  // namespace Managers
}  // namespace Entities
}  // namespace Sfs2X
