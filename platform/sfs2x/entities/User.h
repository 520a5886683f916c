// A user of the game server as the client knows it: the local user from log-in on and the
// users of the rooms it joined. One object per server id, kept by the user manager; its id and
// name never change.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace Sfs2X {
namespace Entities {

class User {
public:
    User(std::int32_t id, std::string name) : id_(id), name_(std::move(name)) {}

    // The server user id.
    std::int32_t Id() const { return id_; }
    const std::string& Name() const { return name_; }

private:
    const std::int32_t id_;
    const std::string name_;
};

}  // namespace Entities
}  // namespace Sfs2X
