// The online level's in-match commands: movement, fire, the bosses' messages, hits, bonuses
// and points. Every handler reads and checks all it needs before it changes anything.
#include <algorithm>
#include <cmath>

#include "constants/BossTables.h"
#include "constants/BonusType.h"
#include "constants/TankCatalogue.h"
#include "online/DataManager.h"
#include "services/AudioInterface.h"
#include "services/ServiceLocator.h"
#include "sprites/Bonus.h"
#include "sprites/bosses/BaseBoss.h"
#include "sprites/bosses/BossManager.h"
#include "sprites/bullets/Bullet.h"
#include "sprites/map/ClassicTMXMap.h"
#include "sprites/online/CommandFields.h"
#include "sprites/online/LevelCompanion.h"
#include "sprites/tanks/BoomTank.h"
#include "sprites/tanks/Enemy.h"
#include "sprites/tanks/Player.h"

namespace fortara {

namespace {

// The boss tables' largest figures, over every kind and configuration.
template <typename Pick>
std::int32_t largestOfBosses(Pick pick) {
    // Starting at zero keeps the result at zero or above, so it can serve as the upper end of a
    // range that begins at 0.
    std::int32_t most = 0;
    // The braces need one pointer type for all five entries; the cast on the last one brings it to
    // that type. A new boss table must be added here and in largestBossMoveSpeed, or its larger
    // figures would be refused as out of range.
    for (const BossTableSet* set : {&TankBossTables, &FactoryBossTables, &HelicopterBossTables, &TrainBossTables,
                                    static_cast<const BossTableSet*>(&MarineBossTables)}) {
        for (std::int32_t value : pick(*set)) {
            most = std::max(most, value);
        }
    }
    return most;
}

// Upper limit for damage in boss fire, and a candidate for the limit on a player's hit, since the
// shooter there may be a boss.
std::int32_t largestBossDamage() {
    return largestOfBosses([](const BossTableSet& set) { return set.damages; });
}
std::int32_t largestBossBulletSpeed() {
    return largestOfBosses([](const BossTableSet& set) { return set.bulletSpeeds; });
}
// The move tables hold float factors, so each one goes through bossMoveSpeed before it is
// compared; largestOfBosses compares table values as they stand and can't be used here.
std::int32_t largestBossMoveSpeed() {
    std::int32_t most = 0;
    for (const BossTableSet* set : {&TankBossTables, &FactoryBossTables, &HelicopterBossTables, &TrainBossTables,
                                    static_cast<const BossTableSet*>(&MarineBossTables)}) {
        for (float factor : set->moveFactors) {
            most = std::max(most, bossMoveSpeed(factor));
        }
    }
    return most;
}

// The largest damage a tank's bullet carries: a player's fire power.
float largestTankDamage() {
    // max_element gives the end iterator for an empty range, so TankMaxPower must hold at least
    // one entry for this dereference to be valid.
    return static_cast<float>(*std::max_element(TankMaxPower.begin(), TankMaxPower.end()));
}

// A leg of a boss's back and forth, or of a kamikaze tank's run, lasts at most this long (s).
constexpr float kLongestLegSeconds = 60.f;
// A kamikaze tank moves at most a tank's edge per step.
constexpr float kLongestKamikazeStep = Tank::kTankSize;

}  // namespace

// ---------------------------------------------------------------------------------------------
// lookups and role checks

Player* LevelCompanion::playerWithId(std::int32_t id) const {
    // The list may hold null entries, so each is tested before its id is read. The first match
    // wins, and callers must handle a null result for an id that is not listed.
    for (Player* player : players_) {
        if (player != nullptr && player->getId() == id) {
            return player;
        }
    }
    return nullptr;
}

Enemy* LevelCompanion::enemyWithId(std::int32_t id) const {
    for (Enemy* enemy : enemies_) {
        if (enemy != nullptr && enemy->getId() == id) {
            return enemy;
        }
    }
    return nullptr;
}

BoomTank* LevelCompanion::boomTankWithId(std::int32_t id) const {
    for (BoomTank* tank : boomTanks_) {
        if (tank != nullptr && tank->getId() == id) {
            return tank;
        }
    }
    return nullptr;
}

BaseBoss* LevelCompanion::bossWithId(std::int32_t id) const {
    // A level without a boss manager simply has no boss with this id, so the boss handlers stop
    // quietly instead of refusing the message.
    if (bossManager_ == nullptr) {
        return nullptr;
    }
    for (BaseBoss* boss : bossManager_->getListBoss()) {
        if (boss != nullptr && boss->getId() == id) {
            return boss;
        }
    }
    return nullptr;
}

// Gate for decisions that belong to the master. It gives true only on the other client, for a
// message from its room partner; on the master it gives false for every sender, so a handler that
// relies on it alone applies nothing there.
bool LevelCompanion::fromMaster(const std::string& command, std::int32_t sender) {
    if (DataManager::getInstance().master) {
        // The master made the decision and applied it; anyone else speaks for a master it is not.
        if (sender != localUserId()) {
            refuse(command, "sender", "is not the master");
        }
        // The master's own echo ends here without a refusal: it is a normal message whose effect
        // is already in place.
        return false;
    }
    if (sender == 0 || !isRoomPartner(sender)) {
        return refuse(command, "sender", "is not the partner in the room");
    }
    return true;
}

// Wider than fromMaster: it passes either user of the match, the local one included. A handler
// that must not apply its own echo has to test for that itself.
bool LevelCompanion::fromMatchUser(const std::string& command, std::int32_t sender) {
    if (sender != 0 && (sender == localUserId() || isRoomPartner(sender))) {
        return true;
    }
    return refuse(command, "sender", "is no user of the match");
}

// Reads a point that must lie on the field or within one tank's edge outside it. If the map were
// 320 wide and the tank size 32, x could run from -32 to 352.
bool LevelCompanion::readPoint(CommandFields& fields, const char* xKey, const char* yKey, engine::Vec2& out) const {
    const float margin = Tank::kTankSize;
    // Without a map the viewport's size stands in for the map's, so the coordinates stay bounded
    // in that case too.
    const float width = map_ != nullptr ? map_->getMapSize().width * kTileSize : kViewportSize;
    const float height = map_ != nullptr ? map_->getMapSize().height * kTileSize : kViewportSize;
    const bool x = fields.readFloat(xKey, out.x, -margin, width + margin);
    // Both coordinates are read before the results are joined; writing the two calls around &&
    // would skip y whenever x failed.
    const bool y = fields.readFloat(yKey, out.y, -margin, height + margin);
    return x && y;
}

// ---------------------------------------------------------------------------------------------
// movement

void LevelCompanion::handlePlayerUpdatePosition(const Params& params, std::int32_t sender) {
    const char* command = "cmd_player_update_position";
    CommandFields fields(*params);
    std::int32_t id = 0;
    engine::Vec2 position;
    std::int32_t move = 0;
    fields.readInt("id", id);
    readPoint(fields, "x", "y", position);
    fields.readDirection("dir", move, true);
    // The reads above run on after a bad field, and their outcome is asked for once here. Nothing
    // read may be used before this test.
    if (!fields.ok()) {
        refuse(command, fields);
        return;
    }
    // The owner check needs the id from the message, so it can only follow the reads. The local
    // user's own message is dropped as well, since applying it would overwrite the local tank's
    // position with the one it sent.
    if (!checkSender(command, sender, id) || id == localUserId()) {
        return;
    }
    if (Player* player = playerWithId(id)) {
        player->setVisible(true);
        player->setPosition(position);
        player->setNextMoveWithoutSendPos(static_cast<Direction>(move));
    }
}

// Applies the master's word on where an enemy is and where it heads. The sender check needs no
// field, so it comes before the message is parsed, unlike in handlePlayerUpdatePosition.
void LevelCompanion::handleEnemyUpdatePosition(const Params& params, std::int32_t sender) {
    const char* command = "cmd_enemy_update_position";
    if (!fromMaster(command, sender)) {
        return;
    }
    CommandFields fields(*params);
    std::int32_t id = 0;
    engine::Vec2 position;
    std::int32_t direction = 0;
    bool turnAround = false;
    fields.readInt("id", id);
    readPoint(fields, "x", "y", position);
    // Must be read before the direction, because its value decides the flag that readDirection
    // gets on the next line.
    fields.readBool("turn_around", turnAround);
    fields.readDirection("dir", direction, !turnAround);
    if (!fields.ok()) {
        refuse(command, fields);
        return;
    }
    Enemy* enemy = enemyWithId(id);
    // A well-formed message about an enemy that is not listed here is dropped without a refusal.
    if (enemy == nullptr) {
        return;
    }
    enemy->setPosition(position);
    // The two forms use the direction differently: a turning enemy gets it as its facing before
    // turnAround runs, while a moving one gets it as its next move.
    if (turnAround) {
        enemy->setDirection(static_cast<Direction>(direction));
        enemy->turnAround();
    } else {
        enemy->setVisible(true);
        enemy->setNextMove(static_cast<Direction>(direction));
    }
}

void LevelCompanion::handleBoomTankUpdatePosition(const Params& params, std::int32_t sender) {
    const char* command = "cmd_boomtank_update_position";
    // Every client applies it, the master its own echo included: the legs restart alike.
    const bool own = sender != 0 && sender == localUserId();
    // The own echo has to be let through before fromMaster is asked, because on the master
    // fromMaster gives false for its own messages too.
    if (!own && !fromMaster(command, sender)) {
        return;
    }
    CommandFields fields(*params);
    std::int32_t id = 0;
    float rotation = 0.f;
    engine::Vec2 position;
    float stepX = 0.f;
    float stepY = 0.f;
    float leg = 0.f;
    fields.readInt("b7", id);
    fields.readFloat("f3", rotation);
    readPoint(fields, "b4", "b5", position);
    fields.readFloat("f5", stepX, -kLongestKamikazeStep, kLongestKamikazeStep);
    fields.readFloat("f6", stepY, -kLongestKamikazeStep, kLongestKamikazeStep);
    fields.readFloat("f4", leg, 0.f, kLongestLegSeconds);
    // The range above includes both ends, so a leg of 0 passes it and is caught only here; 0.5 and
    // 60 pass both tests.
    fields.check(leg > 0.f, "f4", "is no positive length");
    if (!fields.ok()) {
        refuse(command, fields);
        return;
    }
    if (BoomTank* tank = boomTankWithId(id)) {
        tank->applyRun(rotation, position, engine::Vec2(stepX, stepY), leg);
    }
}

// ---------------------------------------------------------------------------------------------
// fire

void LevelCompanion::handlePlayerFire(const Params& params, std::int32_t sender) {
    const char* command = "cmd_player_fire";
    CommandFields fields(*params);
    std::int32_t id = 0;
    std::int32_t bulletId = 0;
    float damage = 0.f;
    // Despite its name this value is used: it is read from "speed", must be above zero and goes to
    // addBullet as the bullet's speed.
    float ignored = 0.f;
    std::int32_t heading = 0;
    engine::Vec2 position;
    fields.readInt("id", id);
    readPoint(fields, "x", "y", position);
    fields.readDirection("dir", heading, false);
    fields.readFloat("damage", damage, 0.f, largestTankDamage());
    fields.readFloat("speed", ignored);
    // The comparison is written so that a NaN fails it along with zero and negative values.
    fields.check(ignored > 0.f, "speed", "is no positive speed");
    fields.readInt("bullet_id", bulletId);
    if (!fields.ok()) {
        refuse(command, fields);
        return;
    }
    // The shooter must speak for its own tank, and its own echo adds no bullet, or the local tank
    // would fire the same shot a second time.
    if (!checkSender(command, sender, id) || id == localUserId()) {
        return;
    }
    if (Player* player = playerWithId(id)) {
        player->setVisible(true);
        player->addBullet(position, static_cast<Direction>(heading), damage, ignored, bulletId);
    }
}

// Enemy shots come from the master, so on the master this handler stops at the first check and on
// the other client it adds the bullet under the id the master gave. Hit reports find the bullet by
// that id later.
void LevelCompanion::handleEnemyFire(const Params& params, std::int32_t sender) {
    const char* command = "cmd_enemy_fire";
    if (!fromMaster(command, sender)) {
        return;
    }
    CommandFields fields(*params);
    std::int32_t id = 0;
    std::int32_t bulletId = 0;
    float damage = 0.f;
    float speed = 0.f;
    std::int32_t heading = 0;
    engine::Vec2 position;
    fields.readInt("id", id);
    readPoint(fields, "x", "y", position);
    fields.readDirection("dir", heading, false);
    fields.readFloat("damage", damage, 0.f, largestTankDamage());
    fields.readFloat("speed", speed);
    fields.check(speed > 0.f, "speed", "is no positive speed");
    fields.readInt("bullet_id", bulletId);
    if (!fields.ok()) {
        refuse(command, fields);
        return;
    }
    if (Enemy* enemy = enemyWithId(id)) {
        enemy->addBullet(position, static_cast<Direction>(heading), damage, speed, bulletId);
    }
}

// ---------------------------------------------------------------------------------------------
// the bosses' messages: checked here, applied by the boss

bool LevelCompanion::checkBossUpdate(const Params& params, const BaseBoss& boss, CommandFields& fields) const {
    // This function only validates: the values go into locals that are then dropped, and the boss
    // reads the same params again in handleUpdatePosition. When a boss starts to read another key,
    // its check belongs here.
    fields.check(params->GetType("delta_time") == Sfs2X::SFSDataType::Long, "delta_time", "is missing or no Long");
    engine::Vec2 point;
    switch (boss.getType()) {
        case BossType::Tank: {
            std::int32_t speed = 0;
            bool horizontal = false;
            float elapsed = 0.f;
            float leg = 0.f;
            std::int32_t reference = 0;
            float rotation = 0.f;
            readPoint(fields, "b1", "b2", point);
            // The sign is allowed here, so the range is mirrored around zero: with a largest move
            // speed of 5, values from -5 to 5 pass.
            fields.readInt("d3", speed, -largestBossMoveSpeed(), largestBossMoveSpeed());
            fields.readBool("d4", horizontal);
            fields.readFloat("d5", elapsed, 0.f, kLongestLegSeconds);
            fields.readFloat("d6", leg, 0.f, kLongestLegSeconds);
            fields.check(leg > 0.f, "d6", "is no positive length");
            fields.readDirection("d2", reference, false);
            fields.readFloat("b9", rotation);
            break;
        }
        case BossType::Helicopter:
            readPoint(fields, "b1", "b2", point);
            // Both points go into the same scratch variable; only whether each is present and in
            // range matters, so overwriting the first loses nothing.
            readPoint(fields, "e1", "e2", point);
            break;
        case BossType::Train: {
            // The form decides which further fields are needed, so without a readable string there
            // is nothing more to check. The failure is noted and the final ok() reports it.
            if (params->GetType("f3") != Sfs2X::SFSDataType::UtfString) {
                fields.check(false, "f3", "is missing or no UtfString");
                break;
            }
            const std::string form = params->GetUtfString("f3");
            readPoint(fields, "b1", "b2", point);
            // This form carries two more points and a speed of at least 1; the others need just
            // the point b1, b2.
            if (form == "f4") {
                std::int32_t speed = 0;
                readPoint(fields, "f1", "f2", point);
                readPoint(fields, "b3", "b4", point);
                fields.readInt("d3", speed, 1, largestBossMoveSpeed());
            }
            break;
        }
        default:
            break;
    }
    return fields.ok();
}

// Validates a boss's fire message in one of three shapes: a Factory message with "f2", a Marine
// message with "x1", or an ordinary turret shot. The key's presence selects the shape, so a
// Factory or Marine message without its key is checked as a turret shot.
bool LevelCompanion::checkBossFire(const Params& params, const BaseBoss& boss, CommandFields& fields) const {
    fields.check(params->GetType("delta_time") == Sfs2X::SFSDataType::Long, "delta_time", "is missing or no Long");
    engine::Vec2 point;
    if (boss.getType() == BossType::Factory && params->ContainsKey("f2")) {
        std::int32_t form = 0;
        std::int32_t id = 0;
        std::int32_t damage = 0;
        std::int32_t speed = 0;
        fields.readInt("f2", form);
        fields.readInt("b7", id);
        readPoint(fields, "b4", "b5", point);
        fields.readInt("f1", damage, 0, largestBossDamage());
        fields.readInt("b3", speed, 1, largestBossMoveSpeed());
        // Only form 0 needs a free tank id. With form 0 and an id already in use the message is
        // refused; with any other form the id may be in use.
        fields.check(form != 0 || !isTankIdInUse(id), "b7", "is in use");
        return fields.ok();
    }
    if (boss.getType() == BossType::Marine && params->ContainsKey("x1")) {
        std::int32_t form = 0;
        fields.readInt("x1", form);
        readPoint(fields, "g1", "g2", point);
        return fields.ok();
    }
    std::int32_t turret = 0;
    std::int32_t bulletId = 0;
    std::int32_t damage = 0;
    std::int32_t speed = 0;
    std::int32_t kind = 0;
    float angle = 0.f;
    fields.readInt("c0", turret);
    // The count is cast to a signed type so that both sides compare as signed numbers. With three
    // hit points, turret 2 passes and turret 3 is refused.
    fields.check(turret < static_cast<std::int32_t>(boss.getHitPoints().size()), "c0", "is past the boss's turrets");
    fields.readInt("a7", bulletId);
    readPoint(fields, "b3", "b4", point);
    fields.readInt("a1", damage, 0, largestBossDamage());
    // A shot may carry zero damage, but its speed must be at least 1.
    fields.readInt("a2", speed, 1, largestBossBulletSpeed());
    fields.readFloat("a8", angle);
    fields.readInt("a0", kind, Bullet::kLowestBossPower, Bullet::kHighestBossPower);
    return fields.ok();
}

// Works in two stages: the id alone is read first to find the boss, because the boss's type
// decides which other fields the message must have. Only after checkBossUpdate passes does the
// boss see the params.
void LevelCompanion::handleBossUpdatePosition(const Params& params, std::int32_t sender) {
    const char* command = "cmd_boss_update_position";
    if (!fromMaster(command, sender)) {
        return;
    }
    CommandFields fields(*params);
    std::int32_t id = 0;
    if (!fields.readInt("b8", id)) {
        refuse(command, fields);
        return;
    }
    BaseBoss* boss = bossWithId(id);
    if (boss == nullptr) {
        return;
    }
    // The same CommandFields goes on into the check, so one object collects the outcome for the
    // whole message and refuse can report from it.
    if (!checkBossUpdate(params, *boss, fields)) {
        refuse(command, fields);
        return;
    }
    boss->handleUpdatePosition(params);
}

// Follows the two stages of handleBossUpdatePosition, but here the boss's id travels under
// "owner_id".
void LevelCompanion::handleBossFire(const Params& params, std::int32_t sender) {
    const char* command = "cmd_boss_fire";
    if (!fromMaster(command, sender)) {
        return;
    }
    CommandFields fields(*params);
    std::int32_t id = 0;
    if (!fields.readInt("owner_id", id)) {
        refuse(command, fields);
        return;
    }
    BaseBoss* boss = bossWithId(id);
    if (boss == nullptr) {
        return;
    }
    if (!checkBossFire(params, *boss, fields)) {
        refuse(command, fields);
        return;
    }
    boss->handleFire(params);
}

void LevelCompanion::handleBossRotateTo(const Params& params, std::int32_t sender) {
    const char* command = "cmd_boss_rt";
    if (!fromMaster(command, sender)) {
        return;
    }
    CommandFields fields(*params);
    std::int32_t id = 0;
    if (!fields.readInt("b8", id)) {
        refuse(command, fields);
        return;
    }
    BaseBoss* boss = bossWithId(id);
    if (boss == nullptr) {
        return;
    }
    const std::size_t turrets = boss->getHitPoints().size();
    // The types are established before either array is fetched, and the size and value checks run
    // only when both are right.
    const bool indices = params->GetType("x1") == Sfs2X::SFSDataType::IntArray;
    const bool angles = params->GetType("x2") == Sfs2X::SFSDataType::FloatArray;
    fields.check(indices, "x1", "is missing or no Int array");
    fields.check(angles, "x2", "is missing or no Float array");
    if (indices && angles) {
        const std::vector<float> values = params->GetFloatArray("x2");
        // Shorter lists are accepted, so a message may name some of the turrets; with four
        // turrets, two entries pass and five are refused.
        fields.check(params->GetIntArray("x1").size() <= turrets, "x1", "lists more turrets than the boss has");
        fields.check(values.size() <= turrets, "x2", "lists more angles than the boss has turrets");
        fields.check(std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); }), "x2",
                     "holds an angle that is not finite");
    }
    if (!fields.ok()) {
        refuse(command, fields);
        return;
    }
    // Reached only after ok(), so both keys are known to hold arrays of the right type. A mismatch
    // in length is dropped without a refusal, before the boss could pair indices with angles.
    if (params->GetIntArray("x1").size() != params->GetFloatArray("x2").size()) {
        return;  // unequal lists turn nothing
    }
    boss->handleRotateTo(params);
}

// ---------------------------------------------------------------------------------------------
// hits

Bullet* LevelCompanion::bulletWithId(std::int32_t id, const std::function<bool(const Bullet&)>& owned) const {
    // The id alone does not settle the match: a bullet with the right id that fails the caller's
    // ownership test is passed over and the search goes on.
    for (Bullet* bullet : bullets_) {
        if (bullet != nullptr && bullet->getId() == id && owned(*bullet)) {
            return bullet;
        }
    }
    return nullptr;
}

// Side 0 means a player's bullet, reported by its shooter; other sides mean an enemy's or boss's
// bullet, reported by the player it hit. Each report takes effect on one client, the one that did
// not send it.
void LevelCompanion::handleBulletHitPlayer(const Params& params, std::int32_t sender) {
    const char* command = "cmd_bullet_player";
    CommandFields fields(*params);
    std::int32_t bulletId = 0;
    std::int32_t playerId = 0;
    std::int32_t side = 0;
    float damage = 0.f;
    bool shield = false;
    fields.readInt("bullet_id", bulletId);
    fields.readInt("player_id", playerId);
    fields.readInt("side", side, 0, 2);
    // The shooter can be a tank or a boss, so the larger of the two limits applies.
    fields.readFloat("damage", damage, 0.f, std::max(largestTankDamage(), static_cast<float>(largestBossDamage())));
    fields.readBool("shield", shield);
    if (!fields.ok()) {
        refuse(command, fields);
        return;
    }
    if (!fromMatchUser(command, sender)) {
        return;
    }
    const std::int32_t me = localUserId();
    // A player's bullet is told by its owner; an enemy's hit by the owner of the tank it hit.
    if (side != 0 && !checkSender(command, sender, playerId)) {
        return;
    }
    const bool localTarget = playerId == me;
    // Take users 7 and 9. If 7 reports side 0 against player 9, client 9 goes on and client 7
    // stops. If 7 reports side 1 against itself, client 9 goes on to update its copy of tank 7,
    // and client 7 stops.
    if ((side == 0) != localTarget || sender == me) {
        return;  // only the hit tank's owner applies a player's hit, only the copy an enemy's
    }
    Player* target = playerWithId(playerId);
    if (target == nullptr) {
        return;
    }
    Bullet* bullet = bulletWithId(bulletId, [side, sender](const Bullet& b) {
        return side == 0 ? b.getSide() == Side::Player && b.getIdOwner() == sender : b.getSide() != Side::Player;
    });
    Tank* killer = nullptr;
    // The bullet is needed only to remove it and to name the killer. If it is no longer listed,
    // the damage below is still taken and the killer stays null.
    if (bullet != nullptr) {
        if (side == 0) {
            killer = dynamic_cast<Tank*>(bullet->getOwner());
        }
        bullet->setVisible(true);
        bullet->destroy();
    }
    // Tested after the bullet is removed: a shield stops the damage, not the end of the bullet.
    if (shield) {
        return;
    }
    // Checked above: the damage is finite and small, so the difference converts.
    const int health = static_cast<int>(std::trunc(static_cast<float>(target->getHealth()) - damage));
    target->setHealth(health);
    // The health was cut toward zero, so a fraction does not keep a tank alive: health 10 less 2.5
    // leaves 7, but health 3 less 2.5 leaves 0 and the tank explodes.
    if (health > 0) {
        target->warningBulletImpact();
    } else {
        target->explode(dynamic_cast<Player*>(killer), false);
    }
}

void LevelCompanion::handleBulletHitEnemy(const Params& params, std::int32_t sender) {
    const char* command = "cmd_bullet_enemy";
    CommandFields fields(*params);
    std::int32_t bulletId = 0;
    std::int32_t ownerId = 0;
    std::int32_t enemyId = 0;
    std::int32_t side = 0;
    float damage = 0.f;
    bool dead = false;
    fields.readInt("bullet_id", bulletId);
    fields.readInt("bullet_owner_id", ownerId);
    fields.readInt("enemy_id", enemyId);
    fields.readInt("side", side, 0, 2);
    fields.readFloat("damage", damage, 0.f, largestTankDamage());
    fields.readBool("dead", dead);
    if (!fields.ok()) {
        refuse(command, fields);
        return;
    }
    // The sender must be the bullet's owner. Its own echo is not dropped, so the code below runs
    // on the shooter's client as well.
    if (!checkSender(command, sender, ownerId)) {
        return;
    }
    Player* shooter = playerWithId(ownerId);
    Enemy* enemy = enemyWithId(enemyId);
    // Restricting the search to player bullets of this owner keeps an enemy's bullet, or the other
    // player's, with the same id from being taken for it.
    Bullet* bullet = bulletWithId(bulletId, [ownerId](const Bullet& b) {
        return b.getSide() == Side::Player && b.getIdOwner() == ownerId;
    });
    if (bullet != nullptr) {
        // Only an enemy that is Alive takes the impact; one that is still spawning, exploding or
        // dead is left as it is.
        if (shooter != nullptr && enemy != nullptr && enemy->getStateLive() == TankState::Alive) {
            enemy->bulletImpact(side == 1, static_cast<int>(damage), enemy, shooter);
        }
        // Asked after the impact has run, so a bullet that has already left the Flying state is
        // not destroyed again.
        if (bullet->getState() == BulletState::Flying) {
            bullet->setVisible(true);
            bullet->destroy();
        }
    }
    // The state is read afresh because bulletImpact may have changed it; an enemy already
    // exploding or dead is not exploded twice. This stands outside the bullet's block, so a kill
    // counts even if the bullet is gone here.
    if (dead && enemy != nullptr && enemy->getStateLive() != TankState::Dead &&
        enemy->getStateLive() != TankState::Exploding) {
        enemy->explode(shooter, false);
    }
}

// Ends two bullets that met. The first id belongs to the sender's side and the second to the other
// side, so the order of the ids in the message matters.
void LevelCompanion::handleBulletHitBullet(const Params& params, std::int32_t sender) {
    const char* command = "cmd_bullet_bullet";
    CommandFields fields(*params);
    std::int32_t first = 0;
    std::int32_t second = 0;
    fields.readInt("bullet_id_1", first);
    fields.readInt("bullet_id_2", second);
    if (!fields.ok()) {
        refuse(command, fields);
        return;
    }
    if (!fromMatchUser(command, sender)) {
        return;
    }
    const bool me = sender == localUserId();
    // One of the two clients is the master, so the partner's role follows from the local one: if
    // this client is not the master, the partner is.
    const bool senderIsMaster = me ? DataManager::getInstance().master : !DataManager::getInstance().master;
    const auto senderOwns = [sender, senderIsMaster](const Bullet& b) {
        // A player's bullet belongs to the user who fired it, and all other bullets count as the
        // master's.
        return b.getSide() == Side::Player ? b.getIdOwner() == sender : senderIsMaster;
    };
    Bullet* own = bulletWithId(first, senderOwns);
    Bullet* other = bulletWithId(second, [&senderOwns](const Bullet& b) { return !senderOwns(b); });
    for (Bullet* bullet : {own, other}) {
        // Either bullet may be missing from this client's list; the one that is found still
        // explodes.
        if (bullet != nullptr) {
            bullet->setVisible(true);
            bullet->explode();
        }
    }
    // One sound is played for the pair, and none when neither bullet was found.
    if (own != nullptr || other != nullptr) {
        if (AudioInterface* audio = ServiceLocator::getAudio()) {
            audio->playSoundEffect(static_cast<SoundEffect>(4));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// bonuses and points

void LevelCompanion::handlePlayerApplyBonus(const Params& params, std::int32_t sender) {
    const char* command = "cmd_u_apply_bonus";
    CommandFields fields(*params);
    std::int32_t type = 0;
    bool onField = false;
    std::int32_t id = 0;
    // Small serves as the top of the valid range, so a kind with a higher value would be refused
    // until this limit and the one in handleEnemySpawnBonus are moved.
    fields.readInt("k_u_b_t", type, 0, static_cast<std::int32_t>(BonusType::Small));
    fields.readBool("k_bgs", onField);
    fields.readInt("key_user_id", id);
    if (!fields.ok()) {
        refuse(command, fields);
        return;
    }
    if (!checkSender(command, sender, id) || id == localUserId()) {
        return;
    }
    Player* partner = playerWithId(id);
    if (partner == nullptr) {
        return;
    }
    const auto kind = static_cast<BonusType>(type);
    if (!onField) {
        // A booster from the picker: it never lay on the field, here as on the sender's.
        engine::RefPtr<Bonus> booster(Bonus::create(kind));
        // The booster is handed over without joining bonuses_, so a later pick-up from the field
        // cannot find it.
        if (booster) {
            partner->triggerBonus(booster.get(), false);
        }
        return;
    }
    Bonus* bonus = nullptr;
    // The message names a kind but no position or id, so the first standing bonus of that kind is
    // taken as the one picked up.
    for (Bonus* standing : bonuses_) {
        if (standing != nullptr && standing->getType() == kind) {
            bonus = standing;
            break;
        }
    }
    // This client may have no such bonus listed; one is then made and added so that the partner
    // still gets the effect.
    if (bonus == nullptr) {
        bonus = Bonus::create(kind);
        addBonus(bonus);
    }
    partner->triggerBonus(bonus, true);
}

// Either user may report the bonus, and the sender's own echo passes too, so this code also adds
// it on the sender's client.
void LevelCompanion::handleEnemySpawnBonus(const Params& params, std::int32_t sender) {
    const char* command = "c_e_spawn_bonus";
    CommandFields fields(*params);
    std::int32_t type = 0;
    engine::Vec2 position;
    fields.readInt("k_u_b_t", type, 0, static_cast<std::int32_t>(BonusType::Small));
    readPoint(fields, "x", "y", position);
    if (!fields.ok()) {
        refuse(command, fields);
        return;
    }
    if (!fromMatchUser(command, sender)) {
        return;
    }
    Bonus* bonus = Bonus::create(static_cast<BonusType>(type));
    if (bonus == nullptr) {
        return;
    }
    bonus->setPosition(position);
    bonus->setActive(true);
    bonus->setVisible(false);
    // Added last, once its position and flags are set, so the level does not receive a
    // half-prepared bonus.
    addBonus(bonus);
}

// Uses neither the fields nor the sender; the command's arrival is all it acts on.
void LevelCompanion::handleResume(const Params&, std::int32_t) {
    resumeGameOnline();
}

void LevelCompanion::handlePointUpdate(const Params& params, std::int32_t sender) {
    const char* command = "c_p_u";
    // Tested before parsing, so in other modes the message is ignored without a refusal, whatever
    // it holds.
    if (mode_ != GameMode::PvP) {
        return;  // points are the duel's
    }
    CommandFields fields(*params);
    std::int32_t points = 0;
    // With a single field to read, readInt's own result does the work of ok().
    if (!fields.readInt("k_v", points, 0, kMaxDuelPoints)) {
        refuse(command, fields);
        return;
    }
    if (!fromMatchUser(command, sender) || sender == localUserId()) {
        return;
    }
    // The sender's own total: it speaks for its own tank only.
    if (Player* partner = playerWithId(sender)) {
        // The total replaces the stored one instead of being added to it, so receiving 300 twice
        // still leaves 300.
        partner->setPoint(points);
    }
}

}  // namespace fortara
