/*
 * Guards a room's user list with one mutex, while id, name and capacity are const and need no
 * lock. Users are matched by id, not by pointer.
 */
#include "sfs2x/entities/Room.h"

#include <algorithm>
#include <utility>

namespace Sfs2X {
namespace Entities {

namespace {
// Dereferences each listed pointer, so the list given to SetUsers must hold no null.
auto byId(std::int32_t userId) {
    return [userId](const boost::shared_ptr<User>& user) { return user->Id() == userId; };
}
}  // namespace

Room::Room(std::int32_t id, std::string name, std::int32_t capacity)
    : id_(id), name_(std::move(name)), capacity_(capacity) {}

// Takes no lock itself: ContainsUserId locks the same non-recursive mutex, and locking twice would
// deadlock.
bool Room::ContainsUser(const boost::shared_ptr<User>& user) const { return user && ContainsUserId(user->Id()); }

bool Room::ContainsUserId(std::int32_t userId) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(users_.begin(), users_.end(), byId(userId));
}

std::vector<boost::shared_ptr<User>> Room::UserList() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return users_;
}

std::size_t Room::UserCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return users_.size();
}

void Room::SetUsers(std::vector<boost::shared_ptr<User>> users) {
    std::lock_guard<std::mutex> lock(mutex_);
    users_ = std::move(users);
}

void Room::AddUser(const boost::shared_ptr<User>& user) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The search and the append share one lock, so no other change can slip a duplicate id in
    // between.
    if (user && std::none_of(users_.begin(), users_.end(), byId(user->Id()))) {
        users_.push_back(user);
    }
}

void Room::RemoveUser(std::int32_t userId) {
    std::lock_guard<std::mutex> lock(mutex_);
    users_.erase(std::remove_if(users_.begin(), users_.end(), byId(userId)), users_.end());
}

}  // namespace Entities
}  // namespace Sfs2X
