// One social-network user (id and display name), and the address of a user's profile
// picture, which is also the picture's key in the downloader and the texture cache.
#pragma once

#include <string>

namespace fortara {

class FacebookUser {
public:
    FacebookUser(std::string id, std::string name);

    std::string getId() const { return id_; }
    std::string getName() const { return name_; }

    // The picture endpoint's base address, then "/" + id + "/picture?type=square"; the same
    // id always gives the same text. Ids also come from the game server (a peer's text), so
    // only an id of 1 to 32 ASCII digits is put into the address; any other gives the empty
    // text and one warning line.
    static std::string getPictureUrl(const std::string& id);

private:
    std::string id_;
    std::string name_;
};

}  // namespace fortara
