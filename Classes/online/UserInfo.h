// One online player, a display name and a user id, as the lobby, its dialogs and the online
// screens pass it around; convertible to and from a game-server parameter object, the form in
// which the partner's client sends it.
#pragma once

#include <boost/shared_ptr.hpp>
#include <memory>
#include <string>

#include "sfs2x/data/ISFSObject.h"

namespace fortara {

struct UserInfo {
    UserInfo(std::string name, std::string id);

    // parameter-object form: "key_user_id" then "key_user_name", both UtfString

    boost::shared_ptr<Sfs2X::ISFSObject> toSFSObject() const;
    // A new record, or an empty pointer for a null or empty object and for one whose two keys
    // are not both present as UtfString (a warning line names the key).
    static std::shared_ptr<UserInfo> fromSFSObject(const boost::shared_ptr<Sfs2X::ISFSObject>& object);
    // Takes both fields from the object, or neither when fromSFSObject would refuse it.
    void update(const boost::shared_ptr<Sfs2X::ISFSObject>& object);

    // Copies both fields; an empty pointer changes nothing.
    void clone(const std::shared_ptr<UserInfo>& other);

    // The square profile picture of `id` at the social network; empty unless `id` is one the
    // social log-in accepts as a user id (it may be a peer's text).
    std::string getAvatarUrl() const;

    std::string name;
    // For a player logged in with the social network, that network's user id.
    std::string id;
};

}  // namespace fortara
