// The online level's in-match commands of movement, fire and the bosses: each handler reads and
// checks all it needs before it changes anything.
#include <algorithm>
#include <cmath>

#include "online/DataManager.h"
#include "sprites/bosses/BaseBoss.h"
#include "sprites/bosses/BossManager.h"
#include "sprites/bosses/FactoryBoss.h"
#include "sprites/bullets/Bullet.h"
#include "sprites/map/ClassicTMXMap.h"
#include "sprites/online/CommandFields.h"
#include "sprites/online/LevelCompanion.h"
#include "sprites/online/OnlineBounds.h"
#include "sprites/tanks/BoomTank.h"
#include "sprites/tanks/Enemy.h"
#include "sprites/tanks/Player.h"

namespace fortara {

using namespace online_bounds;

// ---------------------------------------------------------------------------------------------
// lookups and role checks

Player* LevelCompanion::playerWithId(std::int32_t id) const {
    // Linear scan that skips null entries and returns null when no player has the id. The update
    // and fire handlers treat that null as a message with nothing to apply to, not as an error.
    for (Player* player : players_) {
        if (player != nullptr && player->getId() == id) {
            return player;
        }
    }
    return nullptr;
}

// Works like playerWithId() over the enemies. A miss is an ordinary result that the handlers drop
// without calling refuse(), since the id itself was well formed.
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

// Bosses are held by the manager rather than by the level, so a level without a manager answers
// null just as it does for an unknown id. bossOfMessage() hands that null on to its caller.
BaseBoss* LevelCompanion::bossWithId(std::int32_t id) const {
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

// Gate for commands that the master alone may decide. It yields true just on a client that is not
// the master, for a message from its room partner. On the master it is false even for its own
// echo, because the master has already applied the decision; a caller that does want the echo must
// let it through before asking, as handleBoomTankUpdatePosition() does.
bool LevelCompanion::fromMaster(const std::string& command, std::int32_t sender) {
    if (DataManager::getInstance().master) {
        // The master made the decision and applied it; anyone else speaks for a master it is not.
        if (sender != localUserId()) {
            refuse(command, "sender", "is not the master");
        }
        return false;
    }
    // Zero stands for no usable sender, so it is turned away before the partner lookup.
    if (sender == 0 || !isRoomPartner(sender)) {
        return refuse(command, "sender", "is not the partner in the room");
    }
    return true;
}

// Looser than fromMaster(): it accepts the local user as well as the partner and does not look at
// who is master.
bool LevelCompanion::fromMatchUser(const std::string& command, std::int32_t sender) {
    if (sender != 0 && (sender == localUserId() || isRoomPartner(sender))) {
        return true;
    }
    return refuse(command, "sender", "is no user of the match");
}

// Default margin of one tank size, so a tank or bullet may lie up to that far outside the map on
// any side. Boss messages call the longer overload with kBossReach instead.
bool LevelCompanion::readPoint(CommandFields& fields, const char* xKey, const char* yKey, engine::Vec2& out) const {
    return readPoint(fields, xKey, yKey, out, Tank::kTankSize);
}

bool LevelCompanion::readPoint(CommandFields& fields, const char* xKey, const char* yKey, engine::Vec2& out,
                               float margin) const {
    // The map size is counted in tiles, hence the factor. Without a map the viewport size stands
    // in for it, so coordinates still have a limit.
    const float width = map_ != nullptr ? map_->getMapSize().width * kTileSize : kViewportSize;
    const float height = map_ != nullptr ? map_->getMapSize().height * kTileSize : kViewportSize;
    // Both coordinates are read before the results are combined. Writing the two calls directly
    // around && would skip y whenever x fails. With a width of 800 and a margin of 50, x may run
    // from -50 to 850.
    const bool x = fields.readFloat(xKey, out.x, -margin, width + margin);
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
    // The results of the single reads are not looked at here. The reader keeps track of failures,
    // and one ok() after the last read decides for the whole message, so no tank is touched by a
    // half-read command.
    fields.readInt("id", id);
    readPoint(fields, "x", "y", position);
    fields.readDirection("dir", move, true);
    if (!fields.ok()) {
        refuse(command, fields);
        return;
    }
    // A command about the local user's own tank goes no further: that tank is driven on this
    // client, and a late copy of its position would pull it back.
    if (!checkSender(command, sender, id) || id == localUserId()) {
        return;
    }
    if (Player* player = playerWithId(id)) {
        player->setVisible(true);
        player->setPosition(position);
        player->setNextMoveWithoutSendPos(static_cast<Direction>(move));
    }
}

void LevelCompanion::handleEnemyUpdatePosition(const Params& params, std::int32_t sender) {
    const char* command = "cmd_enemy_update_position";
    // The role is tested before any field is read, so the master drops its own echo without
    // parsing it.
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
    fields.readBool("turn_around", turnAround);
    // Must come after turn_around, because that value decides the last argument: true for an
    // ordinary move, false for a turn.
    fields.readDirection("dir", direction, !turnAround);
    if (!fields.ok()) {
        refuse(command, fields);
        return;
    }
    // An enemy that is not in the list here, for example one already destroyed, is passed over
    // quietly.
    Enemy* enemy = enemyWithId(id);
    if (enemy == nullptr) {
        return;
    }
    enemy->setPosition(position);
    // In a turn the sender's direction is put in place first, so turnAround() runs with that
    // direction and not with whatever this copy had. An ordinary move also makes the enemy visible
    // and hands the direction over as its next move.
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
    // The echo has to bypass fromMaster(), which answers false on the master whatever the sender.
    // With the test on own left out, the master would skip the run that its partner applies.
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
    // The step is signed, since a run can go either way along an axis, so the limit is applied on
    // both sides of zero.
    fields.readFloat("f5", stepX, -kLongestKamikazeStep, kLongestKamikazeStep);
    fields.readFloat("f6", stepY, -kLongestKamikazeStep, kLongestKamikazeStep);
    fields.readFloat("f4", leg, 0.f, kLongestLegSeconds);
    // The range check above admits exactly 0, so this second check is what turns a leg of no
    // duration away.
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
    float ignored = 0.f;
    std::int32_t heading = 0;
    engine::Vec2 position;
    fields.readInt("id", id);
    readPoint(fields, "x", "y", position);
    fields.readDirection("dir", heading, false);
    fields.readFloat("damage", damage, 0.f, largestTankDamage());
    // Despite its name the value is used: it is passed to addBullet() as the speed below. The
    // check after it demands more than zero, so 0 and negative speeds are refused.
    fields.readFloat("speed", ignored);
    fields.check(ignored > 0.f, "speed", "is no positive speed");
    // The bullet takes the id from the message instead of one drawn here, so that both clients use
    // the same number for it.
    fields.readInt("bullet_id", bulletId);
    if (!fields.ok()) {
        refuse(command, fields);
        return;
    }
    // The local user's shots are not added from the message, which would put a second bullet
    // beside the one fired here.
    if (!checkSender(command, sender, id) || id == localUserId()) {
        return;
    }
    if (Player* player = playerWithId(id)) {
        player->setVisible(true);
        player->addBullet(position, static_cast<Direction>(heading), damage, ignored, bulletId);
    }
}

void LevelCompanion::handleEnemyFire(const Params& params, std::int32_t sender) {
    const char* command = "cmd_enemy_fire";
    // Enemy shots are the master's decision, unlike player shots, which are tied to the tank's own
    // user through checkSender().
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
    // All values have been checked by now, so a miss on the id is the one thing left that can stop
    // the shot.
    if (Enemy* enemy = enemyWithId(id)) {
        enemy->addBullet(position, static_cast<Direction>(heading), damage, speed, bulletId);
    }
}

// ---------------------------------------------------------------------------------------------
// the bosses' messages: checked here, applied by the boss

bool LevelCompanion::checkBossUpdate(const Params& params, const BaseBoss& boss, CommandFields& fields) const {
    // Required for every boss type, so it stands ahead of the switch. Just the type is tested; the
    // value itself is left to the boss.
    fields.check(params->GetType("delta_time") == Sfs2X::SFSDataType::Long, "delta_time", "is missing or no Long");
    // Scratch target. This method copies nothing out: the fields are read to test them, and the
    // boss receives the untouched params afterwards.
    engine::Vec2 point;
    // The field layout depends on the type of the boss found here, not on anything the message
    // says about itself. A new boss type with fields of its own needs a case here.
    switch (boss.getType()) {
        case BossType::Tank: {
            std::int32_t speed = 0;
            bool horizontal = false;
            float elapsed = 0.f;
            float leg = 0.f;
            std::int32_t reference = 0;
            float rotation = 0.f;
            readPoint(fields, "b1", "b2", point, kBossReach);
            // Negative speeds are valid, so the limit is mirrored around zero: with a largest
            // speed of 200, -200 to 200 passes.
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
            readPoint(fields, "b1", "b2", point, kBossReach);
            readPoint(fields, "e1", "e2", point, kBossReach);
            break;
        case BossType::Train: {
            // The type is tested before the string is fetched. The break leaves the remaining
            // fields unread, as the failed check has already settled the answer.
            if (params->GetType("f3") != Sfs2X::SFSDataType::UtfString) {
                fields.check(false, "f3", "is missing or no UtfString");
                break;
            }
            const std::string form = params->GetUtfString("f3");
            readPoint(fields, "b1", "b2", point, kBossReach);
            // This form carries two more points and a speed. For other values of f3 the base point
            // is enough.
            if (form == "f4") {
                std::int32_t speed = 0;
                readPoint(fields, "f1", "f2", point, kBossReach);
                readPoint(fields, "b3", "b4", point, kBossReach);
                // Signed: the train turns by negating its speed.
                fields.readInt("d3", speed, -largestBossMoveSpeed(), largestBossMoveSpeed());
            }
            break;
        }
        // The remaining types have no further fields tested in an update; delta_time alone
        // decides.
        default:
            break;
    }
    return fields.ok();
}

bool LevelCompanion::checkBossFire(const Params& params, const BaseBoss& boss, CommandFields& fields) const {
    fields.check(params->GetType("delta_time") == Sfs2X::SFSDataType::Long, "delta_time", "is missing or no Long");
    engine::Vec2 point;
    // A factory message with f2 has a layout of its own, so it is checked and answered here. A
    // factory message without f2 falls through to the ordinary turret shot below.
    if (boss.getType() == BossType::Factory && params->ContainsKey("f2")) {
        std::int32_t form = 0;
        std::int32_t id = 0;
        std::int32_t damage = 0;
        std::int32_t speed = 0;
        fields.readInt("f2", form);
        fields.readInt("b7", id);
        readPoint(fields, "b4", "b5", point, kBossReach);
        // The ceiling is the larger of the two powers: with a boss limit of 3 and a boom tank
        // power of 5, 5 still passes.
        fields.readInt("f1", damage, 0, std::max(largestBossDamage(), FactoryBoss::kBoomTankPower));
        // The lower limit of 1 refuses a speed of zero.
        fields.readInt("b3", speed, 1, largestBossMoveSpeed());
        // Form 0 needs an id that no tank holds yet. For other forms an id in use is accepted: id
        // 12 on a living tank fails with form 0 and passes with form 1.
        fields.check(form != 0 || !isTankIdInUse(id), "b7", "is in use");
        return fields.ok();
    }
    // This layout uses the shorter readPoint(), so its point must lie within one tank size of the
    // map and not merely within kBossReach.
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
    // The boss's hit point list has one entry per turret, so its size is the upper limit: with
    // three entries, 2 passes and 3 is refused.
    fields.check(turret < static_cast<std::int32_t>(boss.getHitPoints().size()), "c0", "is past the boss's turrets");
    fields.readInt("a7", bulletId);
    readPoint(fields, "b3", "b4", point, kBossReach);
    fields.readInt("a1", damage, 0, largestBossDamage());
    fields.readInt("a2", speed, 1, largestBossBulletSpeed());
    fields.readFloat("a8", angle);
    // The kind must lie in the range of powers that Bullet sets aside for bosses, both ends
    // included.
    fields.readInt("a0", kind, Bullet::kLowestBossPower, Bullet::kHighestBossPower);
    return fields.ok();
}

// Shared first step of the boss handlers. Null covers three cases: the sender did not pass
// fromMaster(), the id could not be read, or no boss has it. Any refusal due has been made by
// then, so callers just return.
BaseBoss* LevelCompanion::bossOfMessage(const char* command, const Params& params, std::int32_t sender,
                                        const char* idKey) {
    if (!fromMaster(command, sender)) {
        return nullptr;
    }
    CommandFields fields(*params);
    std::int32_t id = 0;
    if (!fields.readInt(idKey, id)) {
        refuse(command, fields);
        return nullptr;
    }
    return bossWithId(id);
}

// Common path for boss messages: find the boss, run the given check against it, then call the
// given member function on it. The check comes strictly first, because the boss is handed the raw
// params and not the values read here.
void LevelCompanion::routeToBoss(const char* command, const Params& params, std::int32_t sender,
                                 const char* idKey, BossCheck check, void (BaseBoss::*apply)(const Params&)) {
    BaseBoss* boss = bossOfMessage(command, params, sender, idKey);
    if (boss == nullptr) {
        return;
    }
    // A fresh reader, as the one inside bossOfMessage() covered just the id.
    CommandFields fields(*params);
    if (!(this->*check)(params, *boss, fields)) {
        refuse(command, fields);
        return;
    }
    (boss->*apply)(params);
}

void LevelCompanion::handleBossUpdatePosition(const Params& params, std::int32_t sender) {
    routeToBoss("cmd_boss_update_position", params, sender, "b8", &LevelCompanion::checkBossUpdate,
                &BaseBoss::handleUpdatePosition);
}

void LevelCompanion::handleBossFire(const Params& params, std::int32_t sender) {
    // The boss's id travels under another key here than in the position and rotation messages,
    // which use b8.
    routeToBoss("cmd_boss_fire", params, sender, "owner_id", &LevelCompanion::checkBossFire, &BaseBoss::handleFire);
}

// Does not go through routeToBoss(), because it has a third outcome besides refuse and apply:
// well-formed lists of unequal length are dropped without a refusal.
void LevelCompanion::handleBossRotateTo(const Params& params, std::int32_t sender) {
    const char* command = "cmd_boss_rt";
    BaseBoss* boss = bossOfMessage(command, params, sender, "b8");
    if (boss == nullptr) {
        return;
    }
    CommandFields fields(*params);
    const std::size_t turrets = boss->getHitPoints().size();
    const bool indices = params->GetType("x1") == Sfs2X::SFSDataType::IntArray;
    const bool angles = params->GetType("x2") == Sfs2X::SFSDataType::FloatArray;
    fields.check(indices, "x1", "is missing or no Int array");
    fields.check(angles, "x2", "is missing or no Float array");
    // The arrays are fetched once both types are known to match; otherwise the failed type checks
    // above already lead to the refusal.
    if (indices && angles) {
        const std::vector<float> values = params->GetFloatArray("x2");
        // Fewer entries than turrets are fine, so a message may turn just some of them.
        fields.check(params->GetIntArray("x1").size() <= turrets, "x1", "lists more turrets than the boss has");
        fields.check(values.size() <= turrets, "x2", "lists more angles than the boss has turrets");
        // NaN or infinity would spread through later angle arithmetic, so one such value refuses
        // the whole list.
        fields.check(std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); }), "x2",
                     "holds an angle that is not finite");
    }
    if (!fields.ok()) {
        refuse(command, fields);
        return;
    }
    // Each list can be within its limit and still differ from the other: two indices with three
    // angles pass the checks for a boss of three turrets. Pairing them would leave an entry
    // without its partner.
    if (params->GetIntArray("x1").size() != params->GetFloatArray("x2").size()) {
        return;  // unequal lists turn nothing
    }
    boss->handleRotateTo(params);
}

}  // namespace fortara
