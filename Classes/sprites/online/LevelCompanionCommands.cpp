// The online level's receiving end: one dispatcher for every in-match command, the sender and
// room checks, and the commands that make and end things (enemy spawns, player spawns, the
// end of the match).
#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>

#include "constants/TankCatalogue.h"
#include "engine/base/RefPtr.h"
#include "online/DataManager.h"
#include "online/InMatchRequests.h"
#include "online/ServerConnector.h"
#include "qv/core/Logger.h"
#include "services/ConfigDefaults.h"
#include "services/ConfigInterface.h"
#include "services/ServiceLocator.h"
#include "sfs2x/SmartFox.h"
#include "sfs2x/core/BaseEvent.h"
#include "sfs2x/data/ISFSObject.h"
#include "sprites/map/ClassicTMXMap.h"
#include "sprites/online/CommandFields.h"
#include "sprites/online/LevelCompanion.h"
#include "sprites/tanks/Player.h"

namespace fortara {

namespace {

using Kind = Sfs2X::Core::EventParams::Kind;

// The largest of a table.
template <typename Table>
std::int32_t largest(const Table& table) {
    // Dereferences the iterator without a check, so the table must hold at least one entry.
    return *std::max_element(table.begin(), table.end());
}

// A remote modifier as the player's tank reads it: a positive finite number, else 1.
double modifier(const char* key) {
    // Without a config service the modifier is 1, so the tables' figures stand unscaled.
    const ConfigInterface* config = ServiceLocator::getConfig();
    const double value = config != nullptr ? config->getDouble(key) : 1.0;
    // The finite test also turns away NaN and infinity. Zero must go too, because spawnBounds
    // divides by one of these modifiers.
    return std::isfinite(value) && value > 0.0 ? value : 1.0;
}

// Converting a double beyond the int32 range is undefined, so large values stop at 2147483647.
// Only the upper end is guarded: the caller must not pass NaN or a large negative value.
std::int32_t clampedInt(double value) {
    return value >= 2147483647.0 ? 2147483647 : static_cast<std::int32_t>(value);
}

// The largest stats a player's tank of the tank tables can spawn with, under this client's
// remote modifiers (never below the tables' own figures).
struct SpawnBounds {
    std::int32_t health;
    std::int32_t moveSpeed;
    std::int32_t firePower;
    std::int32_t shootRate;
};

// Limits for the stats in a partner's spawn message. Speed is multiplied by its modifier and shoot
// rate divided by its own, hence max for one and min for the other: a speed modifier of 1.5 raises
// that limit by half while 0.5 leaves it alone, and a rate modifier of 0.5 doubles that limit
// while 2 leaves it alone. Health and fire power have no modifier here.
SpawnBounds spawnBounds() {
    const double speed = Player::kSpeedPerLevel * largest(TankMaxSpeed) + Player::kBaseSpeed;
    const double rate = Player::kBaseShootRate;
    return SpawnBounds{
        largest(TankMaxHitPoint),
        clampedInt(speed * std::max(1.0, modifier(config::remote::kPlayerTankMoveSpeedModifier))),
        largest(TankMaxPower),
        clampedInt(rate / std::min(1.0, modifier(config::remote::kPlayerTankShootRateModifier))),
    };
}

}  // namespace

// Told apart in this order; a null handler is a command with nothing to do on this side yet.
const LevelCompanion::Command LevelCompanion::kCommands[] = {
    {"cmd_player_update_position", &LevelCompanion::handlePlayerUpdatePosition},
    {"cmd_enemy_update_position", &LevelCompanion::handleEnemyUpdatePosition},
    {"cmd_boss_update_position", &LevelCompanion::handleBossUpdatePosition},
    {"cmd_boomtank_update_position", &LevelCompanion::handleBoomTankUpdatePosition},
    {"cmd_spawn_enemy", &LevelCompanion::handleSpawnEnemy},
    {"cmd_player_fire", &LevelCompanion::handlePlayerFire},
    {"cmd_enemy_fire", &LevelCompanion::handleEnemyFire},
    {"cmd_boss_fire", &LevelCompanion::handleBossFire},
    {"cmd_boss_rt", &LevelCompanion::handleBossRotateTo},
    {"cmd_player_spawn", &LevelCompanion::handlePlayerSpawn},
    {"cmd_end_game", &LevelCompanion::handleEndGame},
    {"cmd_bullet_tile", &LevelCompanion::handleBulletHitWall},
    {"cmd_bullet_player", &LevelCompanion::handleBulletHitPlayer},
    {"cmd_bullet_enemy", &LevelCompanion::handleBulletHitEnemy},
    {"cmd_bullet_bullet", &LevelCompanion::handleBulletHitBullet},
    {"cmd_u_apply_bonus", &LevelCompanion::handlePlayerApplyBonus},
    {"c_e_spawn_bonus", &LevelCompanion::handleEnemySpawnBonus},
    {"cmd_game_state", nullptr},  // the battle screen's
    {"c_s_r", &LevelCompanion::handleResume},
    {"c_p_u", &LevelCompanion::handlePointUpdate},
};

// True also for a name whose handler is null, such as cmd_game_state: being listed is what counts,
// not being handled here.
bool LevelCompanion::isInMatchCommand(const std::string& name) {
    return std::any_of(std::begin(kCommands), std::end(kCommands),
                       [&name](const Command& command) { return name == command.name; });
}

// Unpacks the event in steps, each relying on the one before: the command's name, its row in
// kCommands, the parameter object, then the sender's stamp. The handler found runs on this level
// and does its own checks of sender and values. Whatever is thrown on the way is logged and goes
// no further, so the caller's event dispatch carries on.
void LevelCompanion::handleExtensionResponse(const Event& event) {
    // A handler may drop the last other reference to the level (the partner's leave pops it).
    engine::RefPtr<LevelCompanion> keep(this);
    try {
        if (!event) {
            return;
        }
        const Sfs2X::Core::EventParams& values = *event->Params();
        if (!values.Holds("cmd", Kind::Text)) {
            refuse("(no name)", "cmd", "is missing");
            return;
        }
        const std::string name = values.GetString("cmd");
        const auto found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                        [&name](const Command& command) { return name == command.name; });
        if (found == std::end(kCommands)) {
            // Left without a refusal, since other listeners get the same responses and an unlisted
            // name is no error.
            return;  // the lobby's, or nobody's
        }
        const Params params = values.GetSFSObject("params");
        if (!params) {
            refuse(name, "params", "is missing");
            return;
        }
        // Later readers of the same object see the name too.
        params->PutUtfString("cmd", name);
        // A missing stamp becomes 0, which the handlers below treat as nobody: cmd_spawn_enemy,
        // cmd_player_spawn and cmd_end_game each refuse it before they change anything.
        const std::int32_t sender = values.Holds("sender", Kind::Int) ? values.GetInt("sender") : 0;
        if (found->handler != nullptr) {
            (this->*(found->handler))(params, sender);
        }
    } catch (const std::exception& error) {
        qv::core::Logger::getSystemLogger().error("%s: a command's handler failed: %s", __PRETTY_FUNCTION__,
                                                  error.what());
    } catch (...) {
        qv::core::Logger::getSystemLogger().error("%s: a command's handler failed", __PRETTY_FUNCTION__);
    }
}

// ---------------------------------------------------------------------------------------------
// checks

bool LevelCompanion::refuse(const std::string& command, const std::string& key, const std::string& reason) {
    // The constant false lets a check log and fail in one return statement; handlers that return
    // void ignore it.
    refusals_.refuse(command, key, reason);
    return false;
}

bool LevelCompanion::refuse(const std::string& command, const CommandFields& fields) {
    return refuse(command, fields.failedKey(), fields.reason());
}

// Looks through the rooms the local user has joined for the given id. The local user's own id
// gives false, so callers that also accept their own echo must test for it separately, as
// handleEndGame does. With no connection, or a local user the client doesn't know, nobody is a
// partner.
bool LevelCompanion::isRoomPartner(std::int32_t userId) {
    const ServerConnector* connector = ServerConnector::GetInstance();
    const auto client = connector != nullptr ? connector->getSmartFox() : nullptr;
    if (!client || userId == connector->myUserId) {
        return false;
    }
    const auto me = client->UserManager()->GetUserById(connector->myUserId);
    if (!me) {
        return false;
    }
    for (const auto& room : client->RoomManager()->GetUserRooms(me)) {
        if (room && room->ContainsUserId(userId)) {
            return true;
        }
    }
    return false;
}

// Zero is tested first, so an unstamped message cannot pass by claiming to speak for user 0.
bool LevelCompanion::checkSender(const std::string& command, std::int32_t sender, std::int32_t claimed) {
    if (sender == 0) {
        return refuse(command, "sender", "is missing: the server did not stamp it");
    }
    if (sender != claimed) {
        return refuse(command, "sender",
                      "is user " + std::to_string(sender) + ", not the user " + std::to_string(claimed) +
                          " it speaks for");
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// the commands

void LevelCompanion::handleSpawnEnemy(const Params& params, std::int32_t sender) {
    const char* command = "cmd_spawn_enemy";
    // The master leaves here in both cases, because it placed the tank when it announced it;
    // applying the echo would place it a second time.
    if (DataManager::getInstance().master) {
        // The master spawns: anything but its own echo speaks for a master it is not.
        if (sender != localUserId()) {
            refuse(command, "sender", "is not the master");
        }
        return;
    }
    if (sender == 0 || !isRoomPartner(sender)) {
        refuse(command, "sender", "is not the partner in the room");
        return;
    }
    CommandFields fields(*params);
    std::int32_t kind = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t direction = 0;
    std::int32_t id = 0;
    fields.readInt("index", kind);
    fields.readInt("x", x);
    fields.readInt("y", y);
    fields.readInt("dir", direction);
    fields.readInt("id", id);
    // One test covers all five reads. It has to come before the values are used, as a failed read
    // may leave its variable at 0.
    if (!fields.ok()) {
        refuse(command, fields);
        return;
    }
    // Must come before the range checks below, which would otherwise log this ordinary message as
    // a refusal.
    if (x < 0) {
        return;  // no free entry point on the master's field
    }
    // The position is the tank's centre, so it has to stay half a tank inside each edge. The map's
    // size is counted in tiles and scaled to points; with no map the viewport's size is used.
    const float half = Tank::kTankSize / 2.f;
    const float width = map_ != nullptr ? map_->getMapSize().width * kTileSize : kViewportSize;
    const float height = map_ != nullptr ? map_->getMapSize().height * kTileSize : kViewportSize;
    // The kind is compared with both the tank count and the bot table's length before the table is
    // indexed, and the entry itself must be an object.
    const bool knownKind = kind >= 0 && static_cast<std::size_t>(kind) < TankCount && bots_.is_array() &&
                           static_cast<std::size_t>(kind) < bots_.size() &&
                           bots_[static_cast<std::size_t>(kind)].is_object();
    fields.check(knownKind, "index", "is no kind of the enemy table");
    fields.check(static_cast<float>(x) >= half && static_cast<float>(x) <= width - half, "x", "is off the field");
    fields.check(static_cast<float>(y) >= half && static_cast<float>(y) <= height - half, "y", "is off the field");
    // The value is cast to Direction unchecked further down, so this range is its only guard.
    fields.check(direction >= 0 && direction <= 3, "dir", "is no heading");
    // Lookups by id return the first match, so a second tank with the same id could not be reached
    // by later messages.
    fields.check(!isTankIdInUse(id), "id", "is in use");
    if (!fields.ok()) {
        refuse(command, fields);
        return;
    }
    // The master's own spawns go through this same function, which keeps both fields alike.
    placeEnemy(id, kind, engine::Vec2(static_cast<float>(x), static_cast<float>(y)),
               static_cast<Direction>(direction));
}

void LevelCompanion::handlePlayerSpawn(const Params& params, std::int32_t sender) {
    const char* command = "cmd_player_spawn";
    CommandFields fields(*params);
    std::int32_t id = 0;
    // Read ahead of the other fields because the echo, sender and room checks all depend on it.
    if (!fields.readInt("key_user_id", id)) {
        refuse(command, fields);
        return;
    }
    if (id == localUserId()) {
        return;  // the local tank's own echo
    }
    if (!checkSender(command, sender, id)) {
        return;
    }
    if (!isRoomPartner(id)) {
        refuse(command, "key_user_id", "is no user of the room");
        return;
    }
    const SpawnBounds bounds = spawnBounds();
    std::int32_t lives = 0;
    std::int32_t health = 0;
    std::int32_t moveSpeed = 0;
    std::int32_t firePower = 0;
    std::int32_t shootRate = 0;
    std::int32_t amphibious = 0;
    // Zero means a plain spawn; 1 to 99 means a revive with that many lives.
    fields.readInt("key_user_lives", lives, 0, kMaxReviveLives);
    fields.readInt("a2", health, 1, bounds.health);
    fields.readInt("b3", moveSpeed, 1, bounds.moveSpeed);
    fields.readInt("b0", firePower, 1, bounds.firePower);
    fields.readInt("c0", shootRate, 1, bounds.shootRate);
    fields.readInt("b8", amphibious, 0, 1);
    Player* partner = nullptr;
    bool otherPartner = false;
    // Finds the tank this message is about and notes whether some other non-local tank is present.
    // If user 7's tank is on the field and a spawn for user 9 arrives, partner stays null and
    // otherPartner is true, so the message is refused instead of adding a third tank.
    for (Player* player : players_) {
        if (player == nullptr || player->getId() == localUserId()) {
            continue;
        }
        if (player->getId() == id) {
            partner = player;
        } else {
            otherPartner = true;
        }
    }
    fields.check(partner != nullptr || !otherPartner, "key_user_id", "would be a second partner's tank");
    if (!fields.ok()) {
        refuse(command, fields);
        return;
    }

    if (partner == nullptr) {
        // The partner takes the slot this client does not hold.
        partner = addPlayer(id, DataManager::getInstance().master ? 1 : 0);
        if (partner == nullptr) {
            return;
        }
    } else {
        // The state is set before respawnPlayer runs: NotSpawned for a plain spawn, Dead with the
        // new life count for a revive.
        if (lives < 1) {
            partner->setStateLive(TankState::NotSpawned);
            partner->setVisible(true);
        } else {
            partner->setLives(lives);
            partner->setStateLive(TankState::Dead);
        }
        partner->stopActionExplode();
        // Only the local tank's respawn is announced, so this sends nothing back to the partner.
        respawnPlayer(partner);
    }
    // Applied last, after the tank was added or respawned, so the sender's figures are the ones
    // that stand.
    partner->setHealth(health);
    partner->setMoveSpeed(moveSpeed);
    partner->setSuperPowers(firePower);
    partner->setShootRate(shootRate);
    partner->setAmphibious(amphibious == 1);
}

// Takes the request of either player. Unlike in the two spawn handlers, the local user's echo does
// the work here: requestEndgame only asks, and the level ends when the message comes back, so both
// clients end on the same server message.
void LevelCompanion::handleEndGame(const Params& params, std::int32_t sender) {
    const char* command = "cmd_end_game";
    if (sender == 0 || (sender != localUserId() && !isRoomPartner(sender))) {
        refuse(command, "sender", "is no user of the match");
        return;
    }
    CommandFields fields(*params);
    bool pass = false;
    if (!fields.readBool("pass", pass)) {
        refuse(command, fields);
        return;
    }
    // The result comes from the message, not from what this client may have requested itself, so
    // both sides finish with the same outcome.
    endMatch(pass);
}

}  // namespace fortara
