// The parameters of one event, by name, each keeping the type it was stored with. A getter
// answers only for a value of its own type: a missing name or another type reads as false, 0,
// empty text or null, so no listener ever casts a value blindly.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "sfs2x/data/ISFSObject.h"
#include "sfs2x/entities/Room.h"
#include "sfs2x/entities/User.h"

namespace Sfs2X {
namespace Core {

class EventParams {
public:
    // Alternatives in the order of Kind.
    using Value = std::variant<bool, std::int32_t, std::string, boost::shared_ptr<ISFSObject>,
                               boost::shared_ptr<Entities::User>, boost::shared_ptr<Entities::Room>>;
    enum class Kind { Bool, Int, Text, Object, User, Room };

    void Put(const std::string& name, Value value) { values_[name] = std::move(value); }

    bool Contains(const std::string& name) const { return values_.count(name) != 0; }
    // Whether the name holds a value of that kind.
    bool Holds(const std::string& name, Kind kind) const;
    std::vector<std::string> Names() const;

    bool GetBool(const std::string& name) const;
    std::int32_t GetInt(const std::string& name) const;
    std::string GetString(const std::string& name) const;
    boost::shared_ptr<ISFSObject> GetSFSObject(const std::string& name) const;
    boost::shared_ptr<Entities::User> GetUser(const std::string& name) const;
    boost::shared_ptr<Entities::Room> GetRoom(const std::string& name) const;

private:
    template <typename T>
    T get(const std::string& name) const {
        const auto found = values_.find(name);
        if (found == values_.end()) {
            return T{};
        }
        const T* value = std::get_if<T>(&found->second);
        return value ? *value : T{};
    }

    std::map<std::string, Value> values_;
};

}  // namespace Core
}  // namespace Sfs2X
