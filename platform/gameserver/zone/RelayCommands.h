// The in-match commands the server passes on unchanged to every user of the sender's room,
// the sender included: the clients apply several of them only when their own copy comes back.
#pragma once

#include <array>
#include <string>

namespace gameserver {

class RelayCommands {
public:
    static constexpr std::array<const char*, 19> kNames = {
        "cmd_player_update_position",
        "cmd_enemy_update_position",
        "cmd_boss_update_position",
        "cmd_boomtank_update_position",
        "cmd_spawn_enemy",
        "cmd_player_spawn",
        "cmd_player_fire",
        "cmd_enemy_fire",
        "cmd_boss_fire",
        "cmd_boss_rt",
        "cmd_bullet_tile",
        "cmd_bullet_player",
        "cmd_bullet_enemy",
        "cmd_bullet_bullet",
        "cmd_u_apply_bonus",
        "c_e_spawn_bonus",
        "c_p_u",
        "cmd_end_game",
        "cmd_not_revive",
    };

    static bool contains(const std::string& command);
};

}  // namespace gameserver
