// The two records the lobby's commands carry, read from and written to parameter objects:
// a game (GameInfo: room, mode, stage, difficulty, all Int) and a player (UserInfo: uid and
// name, both UtfString). Reading checks every key and type, so a malformed record from a
// peer is refused, never half used.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <optional>
#include <string>

#include "sfs2x/data/ISFSObject.h"

namespace gameserver {

struct GameRecord {
    std::int32_t roomId = 0;
    std::int32_t mode = 0;
    std::int32_t level = 0;
    std::int32_t difficulty = 0;
};

struct PlayerRecord {
    std::string uid;
    std::string name;
};

class LobbyRecords {
public:
    // The game under the key; none when it is missing, not an object or lacks an Int.
    static std::optional<GameRecord> readGame(const Sfs2X::ISFSObject& params, const std::string& key);
    // The player under the key; none when it is missing, not an object, lacks a text or has
    // an empty uid.
    static std::optional<PlayerRecord> readPlayer(const Sfs2X::ISFSObject& params, const std::string& key);

    // In the clients' own key order: "key_room_id", "k_mode", "k_m_i", "k_m_d".
    static boost::shared_ptr<Sfs2X::ISFSObject> gameObject(const GameRecord& game);
    // "key_user_id" (the uid text), then "key_user_name".
    static boost::shared_ptr<Sfs2X::ISFSObject> playerObject(const PlayerRecord& player);

    // A shallow copy: same keys, order and values; nested objects and arrays are shared.
    static boost::shared_ptr<Sfs2X::ISFSObject> copyOf(const Sfs2X::ISFSObject& source);
};

}  // namespace gameserver
