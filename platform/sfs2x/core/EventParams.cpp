/*
 * Reads one event's parameters: the getters pass their type to the shared get, which finds the
 * entry and checks its type, while Holds tells a stored false, 0 or null from a missing value.
 */
#include "sfs2x/core/EventParams.h"

namespace Sfs2X {
namespace Core {

bool EventParams::Holds(const std::string& name, Kind kind) const {
    const auto found = values_.find(name);
    // Works only while Kind and the variant keep the same order: Kind::Text is 2, and std::string
    // is alternative 2 counting from 0.
    return found != values_.end() && found->second.index() == static_cast<std::size_t>(kind);
}

std::vector<std::string> EventParams::Names() const {
    std::vector<std::string> names;
    names.reserve(values_.size());
    for (const auto& entry : values_) {
        names.push_back(entry.first);
    }
    return names;
}

bool EventParams::GetBool(const std::string& name) const { return get<bool>(name); }
std::int32_t EventParams::GetInt(const std::string& name) const { return get<std::int32_t>(name); }
std::string EventParams::GetString(const std::string& name) const { return get<std::string>(name); }
boost::shared_ptr<ISFSObject> EventParams::GetSFSObject(const std::string& name) const {
    return get<boost::shared_ptr<ISFSObject>>(name);
}
boost::shared_ptr<Entities::User> EventParams::GetUser(const std::string& name) const {
    return get<boost::shared_ptr<Entities::User>>(name);
}
boost::shared_ptr<Entities::Room> EventParams::GetRoom(const std::string& name) const {
    return get<boost::shared_ptr<Entities::Room>>(name);
}

}  // namespace Core
}  // namespace Sfs2X
