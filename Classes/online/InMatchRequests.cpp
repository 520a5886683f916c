/*
 * Packs match events into parameter objects and hands them to the game-server client. A packer
 * builds a fresh object from plain values and touches no network; a send wrapper calls its packer
 * and passes the result to send(), which looks up the connector and its client before handing over
 * the request. Hits and the enemy's bonus drop have such wrappers; for the other commands there is
 * just the packer, and send() is public. No state is kept between calls: the match start used for
 * the time stamp belongs to the connector.
 */
#include "online/InMatchRequests.h"

#include <boost/make_shared.hpp>
#include <utility>

#include "Utils.h"
#include "online/ServerConnector.h"
#include "qv/core/Logger.h"
#include "sfs2x/SmartFox.h"
#include "sfs2x/data/SFSObject.h"
#include "sfs2x/requests/ExtensionRequest.h"

namespace fortara {

namespace {

// A fresh object with the stamp as its first key.
InMatchRequests::Params stamped() {
    // The time is read here, before the caller adds its own keys. An object that is kept and sent
    // later therefore still carries the time of its packing, not of its sending.
    auto params = Sfs2X::SFSObject::NewInstance();
    params->PutLong("delta_time", InMatchRequests::deltaTime());
    return params;
}

}  // namespace

// Subtracts the connector's start tick from the current one, so a start of 1,000,000 and a current
// tick of 1,004,500 give 4,500. The tick count is cast to a signed 64-bit value first: a clock set
// back behind the start gives a small negative number instead of wrapping to a huge one.
std::int64_t InMatchRequests::deltaTime() {
    const ServerConnector* connector = ServerConnector::GetInstance();
    const std::int64_t start = connector != nullptr ? connector->matchStartTick : 0;
    return static_cast<std::int64_t>(Utils::getTickCount()) - start;
}

// ---------------------------------------------------------------------------------------------
// packing

InMatchRequests::Params InMatchRequests::spawnEnemy(std::int32_t kind, std::int32_t x, std::int32_t y,
                                                    std::int32_t direction, std::int32_t enemyId) {
    // The position goes as Int here, while enemySpawnBonus puts Float under the same "x" and "y"
    // keys. The stored type is part of the message, so a reader has to pick its getter by command
    // and not by key name.
    auto params = stamped();
    params->PutInt("index", kind);
    params->PutInt("x", x);
    params->PutInt("y", y);
    params->PutInt("dir", direction);
    params->PutInt("id", enemyId);
    return params;
}

// The fields of PlayerSpawn start at zero and false, and nothing here checks them. A field the
// caller forgets to fill goes out as 0 without a warning, for instance a tank with 0 health.
InMatchRequests::Params InMatchRequests::playerSpawn(const PlayerSpawn& spawn) {
    auto params = stamped();
    params->PutInt("key_user_id", spawn.tankId);
    params->PutInt("key_user_lives", spawn.reviveLives);
    params->PutInt("a2", spawn.health);
    params->PutInt("b3", spawn.moveSpeed);
    params->PutInt("b0", spawn.firePower);
    params->PutInt("c0", spawn.shootRate);
    // The flag is turned into a number because this key is an Int; PutBool would store another
    // type under it, and a strict Int read would refuse that.
    params->PutInt("b8", spawn.amphibious ? 1 : 0);
    return params;
}

InMatchRequests::Params InMatchRequests::endGame(bool pass) {
    auto params = stamped();
    params->PutBool("pass", pass);
    return params;
}

InMatchRequests::Params InMatchRequests::applyBonus(BonusType type, bool pickedUp, std::int32_t localUserId) {
    auto params = Sfs2X::SFSObject::NewInstance();
    // The enum travels as its underlying number, here and in enemySpawnBonus. Renumbering
    // BonusType would change the meaning of the message for a client that still has the old
    // numbers.
    params->PutInt("k_u_b_t", static_cast<std::int32_t>(type));
    params->PutBool("k_bgs", pickedUp);
    params->PutInt("key_user_id", localUserId);
    return params;
}

InMatchRequests::Params InMatchRequests::bulletHitPlayer(std::int32_t bulletId, std::int32_t playerId,
                                                         std::int32_t side, float damage, bool shield) {
    auto params = stamped();
    params->PutInt("bullet_id", bulletId);
    params->PutInt("player_id", playerId);
    params->PutInt("side", side);
    params->PutFloat("damage", damage);
    params->PutBool("shield", shield);
    return params;
}

InMatchRequests::Params InMatchRequests::bulletHitWall(std::int32_t bulletId, std::int32_t ownerId, float x,
                                                       float y, std::int32_t side,
                                                       const nlohmann::json& changedTiles) {
    auto params = stamped();
    params->PutInt("bullet_id", bulletId);
    params->PutInt("owner_id", ownerId);
    params->PutFloat("b_x", x);
    params->PutFloat("b_y", y);
    params->PutInt("side", side);
    // The record goes as text inside one string value, not as a nested parameter object, so a
    // receiver has to parse the string as JSON to reach the tiles.
    params->PutUtfString("changed_tile", changedTileText(changedTiles));
    return params;
}

InMatchRequests::Params InMatchRequests::bulletHitEnemy(std::int32_t bulletId, std::int32_t ownerId,
                                                        std::int32_t enemyId, std::int32_t side, float damage,
                                                        bool dead) {
    auto params = stamped();
    params->PutInt("bullet_id", bulletId);
    // The shooter's key is "bullet_owner_id" here but "owner_id" in bulletHitWall. The two are not
    // interchangeable: a reader that shares code between both hits must look up the right one.
    params->PutInt("bullet_owner_id", ownerId);
    params->PutInt("enemy_id", enemyId);
    params->PutInt("side", side);
    params->PutFloat("damage", damage);
    params->PutBool("dead", dead);
    return params;
}

// The order of the arguments carries meaning: the sender's own bullet goes under "bullet_id_1" and
// the one it met under "bullet_id_2". From the other client's side the roles are reversed.
InMatchRequests::Params InMatchRequests::bulletHitBullet(std::int32_t ownBulletId, std::int32_t otherBulletId) {
    auto params = stamped();
    params->PutInt("bullet_id_1", ownBulletId);
    params->PutInt("bullet_id_2", otherBulletId);
    return params;
}

InMatchRequests::Params InMatchRequests::notRevive(std::int32_t localUserId) {
    auto params = stamped();
    params->PutBool("key_user_id", localUserId != 0);
    return params;
}

InMatchRequests::Params InMatchRequests::enemySpawnBonus(BonusType type, float x, float y) {
    auto params = stamped();
    params->PutInt("k_u_b_t", static_cast<std::int32_t>(type));
    params->PutFloat("x", x);
    params->PutFloat("y", y);
    return params;
}

InMatchRequests::Params InMatchRequests::pointUpdate(std::int32_t points) {
    auto params = Sfs2X::SFSObject::NewInstance();
    params->PutInt("k_v", points);
    return params;
}

std::string InMatchRequests::changedTileText(const nlohmann::json& changedTiles) {
    // Compact, keys in sorted order (the object type's own order), floats as 12.0; a layer name
    // that is not UTF-8 is replaced rather than thrown from the engine thread.
    return changedTiles.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// ---------------------------------------------------------------------------------------------
// sending

bool InMatchRequests::send(const char* caller, const std::string& command, Params params) {
    // Connector and client are looked up on each call instead of being remembered, so a request
    // goes to the client the connector has now. Either may be missing, and each case has its own
    // warning so the log tells them apart.
    ServerConnector* connector = ServerConnector::GetInstance();
    if (connector == nullptr) {
        qv::core::Logger::getSystemLogger().warn("%s: no game-server connector; \"%s\" not sent", caller,
                                                 command.c_str());
        return false;
    }
    const auto client = connector->getSmartFox();
    if (!client) {
        qv::core::Logger::getSystemLogger().warn("%s: no game-server client; \"%s\" not sent", caller,
                                                 command.c_str());
        return false;
    }
    // The pointer is moved into the request, but a caller that kept a copy still shares the same
    // object with it. The true returned below means the request was handed to the client, not that
    // the server received it.
    client->Send(boost::make_shared<Sfs2X::Requests::ExtensionRequest>(command, std::move(params)));
    return true;
}

// __PRETTY_FUNCTION__ is expanded in the wrapper, so a warning from send() names the wrapper with
// its full signature. Calling it inside send() would give the same name for each command.
bool InMatchRequests::sendBulletHitPlayer(std::int32_t bulletId, std::int32_t playerId, std::int32_t side,
                                          float damage, bool shield) {
    return send(__PRETTY_FUNCTION__, kBulletHitPlayer, bulletHitPlayer(bulletId, playerId, side, damage, shield));
}

bool InMatchRequests::sendBulletHitWall(std::int32_t bulletId, std::int32_t ownerId, float x, float y,
                                        std::int32_t side, const nlohmann::json& changedTiles) {
    // The packer runs as an argument, before send() looks for a connector. The tile record is
    // therefore turned into text even when nothing can be sent and the result is false.
    return send(__PRETTY_FUNCTION__, kBulletHitWall, bulletHitWall(bulletId, ownerId, x, y, side, changedTiles));
}

bool InMatchRequests::sendBulletHitEnemy(std::int32_t bulletId, std::int32_t ownerId, std::int32_t enemyId,
                                         std::int32_t side, float damage, bool dead) {
    return send(__PRETTY_FUNCTION__, kBulletHitEnemy, bulletHitEnemy(bulletId, ownerId, enemyId, side, damage, dead));
}

bool InMatchRequests::sendBulletHitBullet(std::int32_t ownBulletId, std::int32_t otherBulletId) {
    return send(__PRETTY_FUNCTION__, kBulletHitBullet, bulletHitBullet(ownBulletId, otherBulletId));
}

bool InMatchRequests::sendEnemySpawnBonus(BonusType type, float x, float y) {
    return send(__PRETTY_FUNCTION__, kEnemySpawnBonus, enemySpawnBonus(type, x, y));
}

}  // namespace fortara
