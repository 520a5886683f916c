// The settings of one online game (mode, room, stage, difficulty), shared by the lobby, the
// pre-match rooms and the battle screen; convertible to and from a game-server parameter
// object, the form in which the partner's client sends it.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <memory>

#include "constants/Difficulty.h"
#include "constants/GameMode.h"
#include "sfs2x/data/ISFSObject.h"

namespace fortara {

struct GameInfo {
    GameInfo() = default;

    // Sets all four; the room comes first, then the mode.
    void update(std::int32_t room, GameMode gameMode, std::int32_t stage, Difficulty stageDifficulty);

    // Copies all four fields; an empty pointer changes nothing.
    void clone(const std::shared_ptr<GameInfo>& other);
    void clone(const boost::shared_ptr<GameInfo>& other);
    // Takes all four fields from the object, or none when newFromSFSObject would refuse it.
    void clone(const boost::shared_ptr<Sfs2X::ISFSObject>& object);

    // parameter-object form, all Int, in this order: "key_room_id", "k_mode", "k_m_i", "k_m_d"

    boost::shared_ptr<Sfs2X::ISFSObject> toSFSObject() const;
    // A new record, or an empty pointer for a null or empty object and for one whose four keys
    // are not all present as Int (a warning line names the key).
    static std::shared_ptr<GameInfo> newFromSFSObject(const boost::shared_ptr<Sfs2X::ISFSObject>& object);

    GameMode mode = GameMode::Campaign;
    // The game-server room of the match.
    std::int32_t roomId = 1;
    // The stage number.
    std::int32_t level = 1;
    Difficulty difficulty = Difficulty::Easy;
};

}  // namespace fortara
