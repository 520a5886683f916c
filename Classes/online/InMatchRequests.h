// The in-match requests the battlefield and the online level send, packed from plain values:
// one packing function per command, each making a fresh parameter object with its keys in the
// order the partner's online level and the game server expect, and the one send path they
// share. The lobby object's builders read the actors and call these; nothing here decides,
// keeps or awaits anything.
//
// "delta_time", where a command carries it, goes first and is taken when the object is packed.
// Engine thread only, like all game-server traffic.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "constants/BonusType.h"
#include "sfs2x/data/ISFSObject.h"

namespace fortara {

class InMatchRequests {
public:
    using Params = boost::shared_ptr<Sfs2X::ISFSObject>;

    // command names
    static constexpr const char* kApplyBonus = "cmd_u_apply_bonus";
    static constexpr const char* kBulletHitPlayer = "cmd_bullet_player";
    static constexpr const char* kBulletHitWall = "cmd_bullet_tile";
    static constexpr const char* kBulletHitEnemy = "cmd_bullet_enemy";
    static constexpr const char* kBulletHitBullet = "cmd_bullet_bullet";
    static constexpr const char* kNotRevive = "cmd_not_revive";
    static constexpr const char* kEnemySpawnBonus = "c_e_spawn_bonus";
    static constexpr const char* kPointUpdate = "c_p_u";
    static constexpr const char* kSpawnEnemy = "cmd_spawn_enemy";
    static constexpr const char* kPlayerSpawn = "cmd_player_spawn";
    static constexpr const char* kEndGame = "cmd_end_game";

    // the stamp

    // Wall-clock milliseconds since the connector's match start: the whole epoch time before
    // the first match start (or with no connector). Follows the wall clock on purpose: no
    // receiver reads it, and the peers' clients stamp the same way.
    static std::int64_t deltaTime();

    // packing (the object only; nothing is sent)

    // "k_u_b_t" Int, "k_bgs" Bool, "key_user_id" Int; no stamp.
    static Params applyBonus(BonusType type, bool pickedUp, std::int32_t localUserId);
    // "delta_time", "bullet_id", "player_id", "side" Int, "damage" Float, "shield" Bool.
    static Params bulletHitPlayer(std::int32_t bulletId, std::int32_t playerId, std::int32_t side, float damage,
                                  bool shield);
    // "delta_time", "bullet_id", "owner_id" Int, "b_x", "b_y" Float, "side" Int, "changed_tile"
    // UtfString: the tile-change record as compact JSON (keys sorted, floats with a fraction).
    static Params bulletHitWall(std::int32_t bulletId, std::int32_t ownerId, float x, float y, std::int32_t side,
                                const nlohmann::json& changedTiles);
    // "delta_time", "bullet_id", "bullet_owner_id", "enemy_id", "side" Int, "damage" Float,
    // "dead" Bool (the caller's verdict, passed through).
    static Params bulletHitEnemy(std::int32_t bulletId, std::int32_t ownerId, std::int32_t enemyId,
                                 std::int32_t side, float damage, bool dead);
    // "delta_time", "bullet_id_1", "bullet_id_2" Int.
    static Params bulletHitBullet(std::int32_t ownBulletId, std::int32_t otherBulletId);
    // "delta_time", "key_user_id" Bool: whether the local user id is not 0. Only the server reads
    // this command, and it has always read a Bool here.
    static Params notRevive(std::int32_t localUserId);
    // "delta_time", "k_u_b_t" Int, "x", "y" Float.
    static Params enemySpawnBonus(BonusType type, float x, float y);
    // "k_v" Int, the player's point total; no stamp.
    static Params pointUpdate(std::int32_t points);
    // "delta_time", "index" (the enemy kind), "x", "y" (whole points), "dir", "id" Int.
    static Params spawnEnemy(std::int32_t kind, std::int32_t x, std::int32_t y, std::int32_t direction,
                             std::int32_t enemyId);
    // A player's tank as it (re)spawns.
    struct PlayerSpawn {
        std::int32_t tankId = 0;
        std::int32_t reviveLives = 0;
        std::int32_t health = 0;
        std::int32_t moveSpeed = 0;
        std::int32_t firePower = 0;
        std::int32_t shootRate = 0;
        bool amphibious = false;
    };
    // "delta_time", "key_user_id", "key_user_lives", "a2" health, "b3" move speed, "b0" fire
    // power, "c0" shoot rate, "b8" amphibious (1 or 0), all Int.
    static Params playerSpawn(const PlayerSpawn& spawn);
    // "delta_time", "pass" Bool.
    static Params endGame(bool pass);

    // The compact text of a tile-change record; text that is not UTF-8 is replaced, never thrown.
    static std::string changedTileText(const nlohmann::json& changedTiles);

    // sending

    // Hands the command and the object to the connector's current client as an extension
    // request to the zone's extension (no room), over TCP; a null object goes as an empty one.
    // With no connector or no client: one warning line naming the caller, nothing sent, false.
    static bool send(const char* caller, const std::string& command, Params params);

    // Pack and send, for the battlefield's builders.
    static bool sendBulletHitPlayer(std::int32_t bulletId, std::int32_t playerId, std::int32_t side, float damage,
                                    bool shield);
    static bool sendBulletHitWall(std::int32_t bulletId, std::int32_t ownerId, float x, float y, std::int32_t side,
                                  const nlohmann::json& changedTiles);
    static bool sendBulletHitEnemy(std::int32_t bulletId, std::int32_t ownerId, std::int32_t enemyId,
                                   std::int32_t side, float damage, bool dead);
    static bool sendBulletHitBullet(std::int32_t ownBulletId, std::int32_t otherBulletId);
    static bool sendEnemySpawnBonus(BonusType type, float x, float y);
};

}  // namespace fortara
