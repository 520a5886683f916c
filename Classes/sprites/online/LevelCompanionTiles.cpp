// The online level's wall hits: the tile rules with their change record on the resolving client,
// the bullet-stop test every client makes, and the replay of the partner's record.
#include <optional>

#include "engine/base/Log.h"
#include "sfs2x/data/ISFSObject.h"
#include "sprites/level/TileRules.h"
#include "sprites/bullets/Bullet.h"
#include "sprites/map/ClassicGid.h"
#include "sprites/map/ClassicTMXMap.h"
#include "sprites/online/CommandFields.h"
#include "sprites/online/LevelCompanion.h"
#include "sprites/online/TileRecord.h"
#include "sprites/tanks/Tank.h"

namespace fortara {

namespace {

constexpr const char* kBulletHitWall = "cmd_bullet_tile";

}  // namespace

bool LevelCompanion::hitTile(const ClassicGid* tile, nlohmann::json& changes, int power, bool, Direction heading) {
    if (tile == nullptr || map_ == nullptr) {
        return false;
    }
    TileRules::Record record;
    TileRules::apply(*this, *map_, *tile, power, heading, &record);
    changes["x0"] = std::move(record.removed);
    changes["x1"] = std::move(record.changed);
    changes["x2"] = std::move(record.overlays);
    return true;
}

bool LevelCompanion::isHitTile(const ClassicGid* tile, int, bool, Direction) {
    if (tile == nullptr || map_ == nullptr) {
        return false;
    }
    TileRules::warnOnFortressCell(*this, *map_, *tile);
    const TileType kind = tile->getKind();
    return kind == TileType::Brick || kind == TileType::Steel || kind == TileType::SecondWall;
}

bool LevelCompanion::applyChangedTile(const nlohmann::json& record) {
    if (map_ == nullptr) {
        return false;
    }
    TileRecord::Refusal refusal;
    const std::optional<TileRecord> read = TileRecord::read(record, *map_, refusal);
    if (!read) {
        refuse(kBulletHitWall, refusal.key, refusal.reason);
        return false;
    }
    read->replay(*map_);
    return true;
}

void LevelCompanion::handleBulletHitWall(const Params& params, std::int32_t sender) {
    const char* command = kBulletHitWall;
    CommandFields fields(*params);
    std::int32_t bulletId = 0;
    std::int32_t ownerId = 0;
    std::int32_t side = 0;
    fields.readInt("bullet_id", bulletId);
    fields.readInt("owner_id", ownerId);
    fields.readInt("side", side, 0, static_cast<std::int32_t>(Side::Kamikaze));
    fields.check(params->GetType("b_x") == Sfs2X::SFSDataType::Float, "b_x", "is missing or no Float");
    fields.check(params->GetType("b_y") == Sfs2X::SFSDataType::Float, "b_y", "is missing or no Float");
    fields.check(params->GetType("changed_tile") == Sfs2X::SFSDataType::UtfString, "changed_tile",
                 "is missing or no UtfString");
    if (!fields.ok()) {
        refuse(command, fields);
        return;
    }
    // A player's bullet is resolved by its owner, any other by the master; each ignores its echo.
    if (side == 0) {
        if (ownerId == localUserId() || !checkSender(command, sender, ownerId)) {
            return;
        }
    } else if (!fromMaster(command, sender)) {
        return;
    }
    const bool playerSide = side == 0;
    Bullet* bullet = bulletWithId(bulletId, [ownerId, playerSide](const Bullet& b) {
        return b.getIdOwner() == ownerId && (b.getSide() == Side::Player) == playerSide;
    });
    if (bullet == nullptr) {
        engine::log("====>> cannot find the bullet %d with owner %d", bulletId, ownerId);
    }
    // The record is replayed whole or not at all; the bullet goes either way, so it never hangs
    // stopped and hidden.
    if (map_ != nullptr) {
        TileRecord::Refusal refusal;
        if (const std::optional<TileRecord> record =
                TileRecord::parse(params->GetUtfString("changed_tile"), *map_, refusal)) {
            record->replay(*map_);
        } else {
            refuse(command, refusal.key, refusal.reason);
        }
    }
    if (bullet == nullptr) {
        return;
    }
    CommandFields point(*params);
    engine::Vec2 at;
    if (readPoint(point, "b_x", "b_y", at)) {
        bullet->setPosition(at);
    } else {
        refuse(command, point.failedKey(), "is off the field; the bullet explodes where it stands");
    }
    bullet->setVisible(true);
    bullet->explode();
}

}  // namespace fortara
