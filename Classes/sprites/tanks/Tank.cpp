/*
 * Holds the behaviour tanks share: turning and snapping to the grid, scanning the tiles ahead,
 * collision tests, firing, taking hits, the life stages and the stage record. A tank goes from
 * NotSpawned through Spawning to Alive by way of update, spawn and an action callback; a lethal
 * hit takes it through Exploding to Dead. Neighbours and bullets are reached through the level's
 * lists, so a tank without a level meets nobody and adds no bullet. Hits enter by bulletImpact,
 * which lowers the health and may call explode, where a killing player is credited. Loading checks
 * the whole record before it writes a field, then restarts the action of an unfinished life stage.
 */
#include "sprites/tanks/Tank.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <exception>

#include "StagekitUtils.h"
#include "Utils.h"
#include "engine/actions/Animate.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Label.h"
#include "iap/GStoreAssets.h"
#include "iap/IAPManager.h"
#include "online/SmartfoxLayer.h"
#include "online/DataManager.h"
#include "online/InMatchRequests.h"
#include "qv/core/Logger.h"
#include "services/AudioInterface.h"
#include "services/ServiceLocator.h"
#include "sfs2x/data/SFSObject.h"
#include "sprites/Bonus.h"
#include "sprites/Castle.h"
#include "sprites/HealthBar.h"
#include "sprites/RecordCheck.h"
#include "sprites/bosses/BaseBoss.h"
#include "sprites/bosses/BossManager.h"
#include "sprites/bullets/Bullet.h"
#include "sprites/level/Level.h"
#include "sprites/map/ClassicTMXMap.h"
#include "sprites/tanks/BoomTank.h"
#include "sprites/tanks/Enemy.h"
#include "sprites/tanks/Player.h"

namespace fortara {

namespace {

// The movement grid: a normal tank sits on 16-point steps, a shrunk one on 8.
constexpr float kGridStep = 16.f;
constexpr float kShrunkGridStep = 8.f;
// The map is 52 cells each way.
constexpr float kMapCells = 52.f;
// Bonus drops: eleven kinds, and cells 1 to 51 of 8 points on each axis.
constexpr int kBonusKinds = 11;
constexpr int kBonusCells = 51;
constexpr float kBonusCellSize = 8.f;

// With no audio service registered the effect is silently skipped, so callers need no test of
// their own.
void playEffect(SoundEffect effect) {
    if (AudioInterface* audio = ServiceLocator::getAudio()) {
        audio->playSoundEffect(effect);
    }
}

// Round half away from zero, as the grid snap wants it.
float roundAway(float value) {
    return std::round(value);
}

// The upper edge is exclusive: column 51 is inside, 52 is not.
bool isInsideMapCell(float column, float row) {
    return column >= 0.f && column < kMapCells && row >= 0.f && row < kMapCells;
}

}  // namespace

// The tank starts with no heading, so until one is set turnAround does nothing and the scans of
// the cells ahead come back empty. Health 100 and the enemy side are starting values.
bool Tank::init() {
    if (!engine::Scale9Sprite::init()) {
        return false;
    }
    setContentSize(engine::Size(kTankSize, kTankSize));
    stateLive_ = TankState::NotSpawned;
    shrink_ = paralised_ = paused_ = shield_ = amphibious_ = flash_ = false;
    health_ = 100;
    side_ = Side::Enemy;
    trackFrame_ = 1;
    direction_ = Direction::None;
    nextMove_ = Direction::None;
    return true;
}

void Tank::warningBulletImpact() {
    playEffect(SoundEffect::DamageTank);
}

// ---------------------------------------------------------------------------------------------
// turning

void Tank::rotate(Direction heading, bool snap) {
    // The heading is taken before the collision tests and stays even when they refuse the snap: a
    // blocked tank still turns, but on the spot and off the grid.
    direction_ = heading;
    engine::Vec2 target = getPosition();
    if (snap) {
        const float step = shrink_ ? kShrunkGridStep : kGridStep;
        // The fraction is dropped, then the nearest grid line taken: on the 16-point grid 39.9
        // becomes 39, 39 / 16 is 2.44, so the tank goes to 32; 40.7 becomes 40, 40 / 16 is 2.5, so
        // it goes to 48.
        target.x = roundAway(std::trunc(target.x) / step) * step;
        target.y = roundAway(std::trunc(target.y) / step) * step;
    }
    const engine::Rect box = boxAt(target);
    // The order matters for a kamikaze tank, whose hasPlayerCollision also deals damage: an enemy
    // in the way ends the chain before that blow falls. Without a snap the tests run on the
    // present position and the move changes nothing.
    if (!hasEnemyCollision(box) && !hasPlayerCollision(box) && !hasBossCollision(box) &&
        !hasBoomTankCollision(box)) {
        setPosition(target);
    }
    // Redrawn whether or not the tank moved, because the heading has been set either way.
    setupSprite();
}

// Rounds to the closest multiple of step, halves away from zero: with a step of 16, 39 gives 32
// and 40 gives 48. The step must not be zero.
float Tank::nearest(float value, float step) {
    return roundAway(value / step) * step;
}

void Tank::turnAround() {
    if (!isHeading(direction_)) {
        return;  // no heading has no opposite
    }
    // Relies on the headings being numbered 0 to 3 with opposites two apart: 1 becomes 3, and 3
    // becomes 5 % 4 = 1. No snap is asked for, so the tank keeps its exact position.
    rotate(static_cast<Direction>((static_cast<std::int32_t>(direction_) + 2) % 4), false);
}

// Fills the strip of cells just beyond the tank's leading edge, lowest column or row first, and
// returns how many of them count. Entries of the array past that number must not be read. A null
// map or no heading gives 0, which is what keeps the callers from touching a null map.
std::size_t Tank::frontCellsAt(const ClassicTMXMap* map, const engine::Vec2& position, Direction heading,
                               std::array<GameCell, TileStrip::kMostTiles>& cells) const {
    if (map == nullptr || !isHeading(heading)) {
        return 0;
    }
    const GameCell centre = map->tilePosFromLocation(position);
    const float tx = centre.column;
    const float ty = centre.row;
    std::size_t count = 0;
    if (isPlayerTank() && shrink_) {
        // A shrunk player covers two cells across, the centre's and the one before it. With the
        // centre in cell (10, 10), Up asks for (9, 11) and (10, 11), Down for (9, 8) and (10, 8).
        // A shrunk tank that is no player's still gets the four-cell strip.
        count = 2;
        switch (heading) {
            case Direction::Up: cells = {{{tx - 1, ty + 1}, {tx, ty + 1}}}; break;
            case Direction::Right: cells = {{{tx + 1, ty - 1}, {tx + 1, ty}}}; break;
            case Direction::Down: cells = {{{tx - 1, ty - 2}, {tx, ty - 2}}}; break;
            default: cells = {{{tx - 2, ty - 1}, {tx - 2, ty}}}; break;
        }
    } else {
        // Four cells across the heading, spelt out: every tank and every probe step asks.
        count = 4;
        // A full-size tank covers two cells before the centre's cell, that cell and one after it,
        // so the strips ahead are not symmetric: from (10, 10) Up reads columns 8 to 11 of row 12,
        // Down the same columns of row 7.
        const float x = tx - 2;
        const float y = ty - 2;
        switch (heading) {
            case Direction::Up: cells = {{{x, ty + 2}, {x + 1.f, ty + 2}, {x + 2.f, ty + 2}, {x + 3.f, ty + 2}}}; break;
            case Direction::Right: cells = {{{tx + 2, y}, {tx + 2, y + 1.f}, {tx + 2, y + 2.f}, {tx + 2, y + 3.f}}}; break;
            case Direction::Down: cells = {{{x, ty - 3}, {x + 1.f, ty - 3}, {x + 2.f, ty - 3}, {x + 3.f, ty - 3}}}; break;
            default: cells = {{{tx - 3, y}, {tx - 3, y + 1.f}, {tx - 3, y + 2.f}, {tx - 3, y + 3.f}}}; break;
        }
    }
    // Cuts the strip at its first cell outside the map. Heading up with the centre in column 51
    // the strip is 49 to 52, so 3 cells count; a strip whose first cell is outside counts 0.
    for (std::size_t i = 0; i < count; ++i) {
        if (!isInsideMapCell(cells[i].column, cells[i].row)) {
            return i;
        }
    }
    return count;
}

// Builds a record with its rectangle for the cells ahead. A cell that yields no record is left
// out, so the result can be shorter than the strip and an index in it does not tell which cell it
// came from.
Tank::FrontTiles Tank::getFrontTilesAtPosition(const ClassicTMXMap* map, const engine::Vec2& position,
                                               Direction heading) const {
    FrontTiles tiles;
    // At most four cells, in a fixed array: the scan runs for every tank every step.
    std::array<GameCell, TileStrip::kMostTiles> cells{};
    const std::size_t count = frontCellsAt(map, position, heading, cells);
    for (std::size_t i = 0; i < count; ++i) {
        const GameCell& cell = cells[i];
        const engine::Rect rect = map->rectFromTilePos(cell);
        if (ClassicGid* gid = ClassicGid::reuse(map->whatTileIs(cell), rect.origin.x, rect.origin.y, cell)) {
            tiles.emplace_back(gid);
        }
    }
    return tiles;
}

// The lighter scan, giving kinds without tile records. Unlike getFrontTilesAtPosition it keeps one
// entry for each counted cell, in strip order.
KindStrip Tank::getFrontKindsAtPosition(const ClassicTMXMap* map, const engine::Vec2& position,
                                        Direction heading) const {
    KindStrip kinds;
    std::array<GameCell, TileStrip::kMostTiles> cells{};
    std::array<TileType, TileStrip::kMostTiles> found{};
    const std::size_t count = frontCellsAt(map, position, heading, cells);
    // The strip's cells lie one apart along the row (up, down) or the column (right, left),
    // from the lowest: read as a line, as every tank and every probe step asks.
    const bool alongRow = heading == Direction::Up || heading == Direction::Down;
    // The count is tested first because it is 0 for a null map, which must not be dereferenced.
    // The call answers how many cells it read; the loop below asks for the rest one at a time.
    std::size_t read = count > 0 ? map->kindsInLine(cells[0], alongRow, count, found.data()) : 0;
    // The strip ends at the stage maps' edge; a cell past a smaller map's own is refused as a
    // single ask refuses it, and the strip goes on.
    for (; read < count; ++read) {
        found[read] = map->whatTileIs(cells[read]);
    }
    for (std::size_t i = 0; i < count; ++i) {
        kinds.push_back(found[i]);
    }
    return kinds;
}

// ---------------------------------------------------------------------------------------------
// collisions

bool Tank::hasEnemyCollision(const engine::Rect& rect) const {
    if (level_ == nullptr) {
        return false;
    }
    // The box before the state: the state is a virtual call, and neither test changes anything.
    for (const Enemy* enemy : level_->getEnemies()) {
        // Only living enemies block: one that is spawning, exploding or dead can be driven
        // through. The test against this keeps an enemy from colliding with itself.
        if (enemy != nullptr && enemy != this && StagekitUtils::isStrictIntersect(rect, enemy->getBoundingBox()) &&
            enemy->getStateLive() == TankState::Alive) {
            return true;
        }
    }
    return false;
}

// Not a pure test: when this tank is a kamikaze, each call that finds an unshielded living player
// lands the blow again. For the other sides it only answers whether a living player is in the way.
bool Tank::hasPlayerCollision(const engine::Rect& rect) {
    if (level_ == nullptr) {
        return false;
    }
    for (Player* player : level_->getPlayers()) {
        if (player == nullptr || player == this || !StagekitUtils::isStrictIntersect(rect, player->getBoundingBox()) ||
            player->getStateLive() != TankState::Alive) {
            continue;
        }
        // A shielded player still blocks the tank but loses nothing. Only the first overlapping
        // living player in the list is hit, since the method returns right after it.
        if (side_ == Side::Kamikaze && !player->getShield()) {
            // A kamikaze tank's blow; exploding changes the player's state, never the list.
            Tank* hit = player;
            hit->health_ -= superPowers_;
            hit->showHealth();
            if (hit->health_ <= 0) {
                // No killer is passed, so nobody is credited for a player lost to a kamikaze.
                hit->explode(nullptr, false);
            } else {
                hit->warningBulletImpact();
            }
        }
        return true;
    }
    return false;
}

bool Tank::hasBossCollision(const engine::Rect& rect) const {
    if (level_ == nullptr || level_->getBossManager() == nullptr) {
        return false;
    }
    // The stage's one boss, without the list a copy of which each test would make.
    if (BaseBoss* boss = level_->getBossManager()->getBoss()) {
        // The helicopter flies over tanks; a dead boss blocks nobody. Asked first: neither the
        // body's nor the turrets' test changes anything.
        const BossType type = boss->getType();
        if (type == BossType::Helicopter || boss->getState() != BossState::Alive) {
            return false;
        }
        // The marine's body is water; only its turrets stand in the way.
        return (type != BossType::Marine && StagekitUtils::isStrictIntersect(rect, boss->getBoundingBox())) ||
               boss->checkCollisionHitPoint(rect, false, 0, 0);
    }
    return false;
}

bool Tank::hasBoomTankCollision(const engine::Rect& rect) const {
    if (level_ == nullptr) {
        return false;
    }
    // "Alive" by the kamikaze tank's own state; its stateLive stays 0.
    for (const BoomTank* tank : level_->getBoomTanks()) {
        if (tank != nullptr && tank != this && StagekitUtils::isStrictIntersect(rect, tank->getBoundingBox()) &&
            tank->getState() == TankState::Alive) {
            return true;
        }
    }
    return false;
}

bool Tank::hasCastleCollision(const engine::Rect& rect) const {
    const Castle* castle = level_ != nullptr ? level_->getCastle() : nullptr;
    if (castle == nullptr) {
        return false;
    }
    // Taken from this level's own base each time: levels stay independent of each other.
    const engine::Rect base = castle->getBoundingBox();
    // The zone hangs on the lower left corner of the base's box, moved left and down by fixed
    // margins. Its size is fixed too, so it follows the base's position but not a change in the
    // size of its box.
    const engine::Rect zone(base.origin.x - kCastleZoneLeft, base.origin.y - kCastleZoneBelow, kCastleZoneWidth,
                            kCastleZoneHeight);
    return StagekitUtils::isStrictIntersect(rect, zone);
}

// ---------------------------------------------------------------------------------------------
// firing

float Tank::getBulletSpeed(int power) {
    // Each bound belongs to the faster step: power 4 flies at 190, 5 at 280, 10 at 370, and 15 or
    // more at 460.
    if (power < 5) {
        return 190.f;
    }
    if (power < 10) {
        return 280.f;
    }
    if (power < 15) {
        return 370.f;
    }
    return 460.f;
}

// Answers whether the shot was taken: false while the tank is not alive or the interval since its
// last shot has not passed. isPlayer chooses the message and the local bullet online, while
// isPlayerTank decides the sound and the power.
bool Tank::fire(bool, bool isPlayer) {
    if (stateLive_ != TankState::Alive) {
        return false;
    }
    const auto now = static_cast<std::int64_t>(Utils::getTickCount());
    // With a rate of 1050 and the last shot at 10000, a call at 11049 is refused and one at 11050
    // fires.
    if (now - lastFireTime_ < shootRate_) {
        return false;
    }
    // Noted before the bullet is made, so a bullet that cannot be created still uses up the
    // interval, and the call still answers true.
    lastFireTime_ = now;
    if (isPlayerTank()) {
        playEffect(SoundEffect::Fire);
    }
    const DataManager& store = DataManager::getInstance();
    if (!store.isModeOnline()) {
        addBullet(getPosition(), direction_, static_cast<float>(superPowers_), static_cast<float>(blSpeed_), 0);
        return true;
    }
    const int bulletId = static_cast<int>(Utils::generateID());
    // Online a tank that is no player's hits with power 1 whatever its superPowers_; offline its
    // own power is used.
    const float power = isPlayerTank() ? static_cast<float>(superPowers_) : 1.f;
    requestFire(isPlayer, id_, bulletId, getPosition(), direction_, power, static_cast<float>(blSpeed_));
    // The bullet is added at once for a player's shot, or for another tank's on the master client;
    // elsewhere this call only sends the request. Message and local bullet carry the same id, so
    // both name one shot.
    if (isPlayer || store.master) {
        addBullet(getPosition(), direction_, power, static_cast<float>(blSpeed_), bulletId);
    }
    return true;
}

void Tank::requestFire(bool isPlayer, int tankId, int bulletId, const engine::Vec2& position, Direction heading,
                       float power, float speed) {
    auto params = Sfs2X::SFSObject::NewInstance();
    params->PutLong("delta_time", InMatchRequests::deltaTime());
    params->PutInt("id", tankId);
    params->PutFloat("x", position.x);
    params->PutFloat("y", position.y);
    params->PutInt("dir", static_cast<std::int32_t>(heading));
    params->PutFloat("damage", power);
    params->PutFloat("speed", speed);
    params->PutInt("bullet_id", bulletId);
    // Only the command name depends on isPlayer; the fields are the same for both.
    InMatchRequests::send(__PRETTY_FUNCTION__, isPlayer ? "cmd_player_fire" : "cmd_enemy_fire", params);
}

// The bullet leaves from the tank's own position and heading at its own blSpeed_; of the arguments
// only the power and the id shape it. Null means that nothing was added to the level.
Bullet* Tank::addBullet(const engine::Vec2&, Direction, float power, float, int bulletId) {
    if (level_ == nullptr) {
        return nullptr;
    }
    Bullet* bullet = Bullet::create(level_, this, getPosition(), direction_, BulletType::Tank, power,
                                    static_cast<float>(blSpeed_), 0.f, 0.f);
    if (bullet == nullptr) {
        return nullptr;
    }
    bullet->setId(bulletId);
    level_->getBullets().push_back(bullet);
    return bullet;
}

// ---------------------------------------------------------------------------------------------
// hits

bool Tank::bulletImpact(bool friendly, int damage, Tank*, Tank* killer) {
    // True means the bullet struck something: the shield, which absorbs it without loss of health,
    // or the tank itself. A friendly bullet answers false and does no harm, shield or not.
    if (shield_ && !friendly) {
        return true;
    }
    if (friendly) {
        return false;
    }
    health_ -= damage;
    showHealth();
    // Exactly 0 is already lethal: health 100 hit for 100 explodes, hit for 99 it survives with 1
    // and plays the hit warning.
    if (health_ <= 0) {
        explode(killer, false);
    } else {
        warningBulletImpact();
    }
    return true;
}

// Foretells bulletImpact without changing the tank: same order of tests, same answers, plus
// whether the hit would kill. A change to the rules of one has to be made in the other.
bool Tank::isBulletImpact(bool& wouldDie, bool friendly, int damage, Tank*, Tank*) const {
    wouldDie = false;
    if (shield_ && !friendly) {
        return true;
    }
    if (friendly) {
        return false;
    }
    // The same bound as health minus damage being 0 or less: 30 damage kills at health 30, not at
    // 31.
    wouldDie = damage >= health_;
    return true;
}

// ---------------------------------------------------------------------------------------------
// life

void Tank::explode(Tank* killer, bool noScore) {
    // Only a living tank can explode, so a second lethal hit in the same step brings no second
    // reward and no second animation.
    if (stateLive_ != TankState::Alive) {
        return;
    }
    setState(engine::Scale9Sprite::State::NORMAL);
    // Set before anything else is called, so that a nested call of explode returns at the test
    // above.
    stateLive_ = TankState::Exploding;
    playEffect(SoundEffect::Explosion);
    if (auto* self = dynamic_cast<Player*>(this)) {
        self->removeAllBonuses();
    }
    // The cast gives null for a null killer as well as for one that is no player, so both pass
    // without credit.
    if (auto* player = dynamic_cast<Player*>(killer); player != nullptr && !noScore) {
        const DataManager& store = DataManager::getInstance();
        if (store.getGameInfo()->mode == GameMode::PvP) {
            // Each duel client credits its own tank's kills and tells the partner the new total.
            if (store.isMe(player)) {
                addPoint(player);
                if (SmartfoxLayer* lobby = SmartfoxLayer::getInstance()) {
                    lobby->requestPoinUpdate(player->getPoint());
                }
            }
        } else {
            addScore(player);
        }
    }
    runExplosion();
}

void Tank::runExplosion() {
    engine::FiniteTimeAction* animation =
        StagekitUtils::createAnimate(kExplosionFrames, kExplosionFrameCount, kExplosionSeconds);
    if (animation == nullptr) {
        // Without the pictures a plain wait of the same length stands in, because finishExplosion
        // hangs on the end of this sequence: without it the tank would stay in Exploding.
        animation = engine::DelayTime::create(kExplosionSeconds);
    }
    auto* sequence = engine::Sequence::create(animation, engine::CallFunc::create([this] { finishExplosion(); }));
    // The tag is how stopActionExplode and resumeLifeStage find the running explosion.
    sequence->setTag(kExplodeActionTag);
    runAction(sequence);
}

void Tank::addScore(Player* killer) {
    // Only enemies are worth a reward; the kamikaze tanks and players' tanks are not.
    auto* enemy = dynamic_cast<Enemy*>(this);
    if (killer == nullptr || enemy == nullptr) {
        return;
    }
    const int reward = enemy->getReward();
    // The killer's score grows on whichever client runs this, also for the partner's tank; the
    // dollars further down go only to the client that owns the killer.
    killer->setScore(killer->getScore() + reward);
    // The text hangs on the tank's parent, so it shares the tank's coordinates and does not depend
    // on the tank staying in the scene. A tank without a parent shows none.
    if (engine::Node* parent = getParent()) {
        floatText(parent, "$" + std::to_string(reward), getPosition(), kScoreTextSize, 0);
    }
    const int kind = enemy->getIndexConfig();
    const DataManager& store = DataManager::getInstance();
    if (store.isModeOnline()) {
        const bool mine = store.isMe(killer);
        if (level_ != nullptr) {
            // The flag names the partner's side.
            level_->setNumberOfDefeatedEnemies(kind, level_->getNumberOfDefeatedEnemies(kind, !mine) + 1, !mine);
        }
        if (mine) {
            giveDollars(reward);
        }
        // Leaves before the offline part, which would pay the dollars a second time, or pay them
        // for the partner's kill.
        return;
    }
    giveDollars(reward);
    if (level_ != nullptr) {
        level_->setNumberOfDefeatedEnemies(kind, level_->getNumberOfDefeatedEnemies(kind) + 1);
    }
}

void Tank::addPoint(Player* killer) {
    if (killer == nullptr) {
        return;
    }
    // Asked of the tank that was destroyed: a player's tank is worth 5, so a killer with 10 points
    // goes to 15.
    const int reward = getRewardPoint();
    killer->setPoint(killer->getPoint() + reward);
    if (engine::Node* parent = getParent()) {
        floatText(parent, std::to_string(reward), getPosition(), kScoreTextSize, 0);
    }
}

void Tank::giveDollars(int amount) {
    // Zero and negative amounts are ignored, so this path can never lower the balance.
    if (amount > 0) {
        IAPManager::getInstance().giveItemBalance(std::string(GStoreAssets::DollarItemId), amount);
    }
}

void Tank::floatText(engine::Node* parent, const std::string& text, const engine::Vec2& position, float size,
                     int zOrder) {
    // Without its font the text is left out rather than drawn in another face.
    if (parent == nullptr || engine::FileUtils::getInstance()->fullPathForFilename(kFloatingTextFont).empty()) {
        return;
    }
    engine::Label* label = engine::Label::createWithTTF(text, kFloatingTextFont, size);
    if (label == nullptr) {
        return;
    }
    label->setOpacity(kFloatingTextOpacity);
    label->setPosition(position);
    parent->addChild(label, zOrder);
    // The label removes itself when its time is up; the caller keeps no pointer and has nothing to
    // clean up.
    label->runAction(engine::Sequence::create(engine::DelayTime::create(kFloatingTextSeconds),
                                              engine::RemoveSelf::create()));
}

void Tank::finishExplosion() {
    // Set before the callback, which therefore sees a dead tank. Offline the callback is not
    // called at all, and this state is the whole result.
    stateLive_ = TankState::Dead;
    if (!DataManager::getInstance().isModeOnline() || !deadCallback_) {
        return;
    }
    // An action's callback: nothing thrown may reach the engine's action step.
    const DeadCallback callback = deadCallback_;
    try {
        // What runs is the local copy, so a callback that clears or replaces deadCallback_ does
        // not destroy itself in mid-call.
        callback(this);
    } catch (const std::exception& e) {
        qv::core::Logger::getSystemLogger().error("%s: the dead callback threw: %s", __PRETTY_FUNCTION__, e.what());
    } catch (...) {
        qv::core::Logger::getSystemLogger().error("%s: the dead callback threw", __PRETTY_FUNCTION__);
    }
}

// Stops the sequence before its end, so finishExplosion does not run: the state stays Exploding
// and no callback comes until the caller changes the state itself.
void Tank::stopActionExplode() {
    stopActionByTag(kExplodeActionTag);
}

void Tank::spawn() {
    if (stateLive_ != TankState::NotSpawned) {
        return;
    }
    // Leaving NotSpawned at once keeps the next update from spawning the tank again while the
    // action is pending.
    stateLive_ = TankState::Spawning;
    becomeAliveNextUpdate();
}

void Tank::becomeAliveNextUpdate() {
    runAction(engine::CallFunc::create([this] {
        // Alive comes first because what follows depends on it: onSpawned must find a living tank,
        // as a player's shield can be raised only on one.
        stateLive_ = TankState::Alive;
        setupSprite();
        onSpawned();
    }));
}

// Makes a bonus of random kind and place for a tank that carries one, and null for any other. The
// bonus comes back active but hidden and is not added to the scene, which is left to the caller.
Bonus* Tank::spawnBonus() {
    if (level_ == nullptr || !bonus_) {
        return nullptr;
    }
    // Three draws of the C generator, in this order: kind, column, row.
    const auto kind = static_cast<BonusType>(std::rand() % kBonusKinds);
    // The remainder is taken before the 1 is added: a draw that leaves 0 gives 8 points, one that
    // leaves 50 gives 51 * 8 = 408, so a bonus is never centred on the map's lower or left edge.
    const float x = static_cast<float>(std::rand() % kBonusCells + 1) * kBonusCellSize;
    const float y = static_cast<float>(std::rand() % kBonusCells + 1) * kBonusCellSize;
    // Made after all three draws, so a failure here still moves the generator on by the same
    // amount.
    Bonus* bonus = Bonus::create(kind);
    if (bonus == nullptr) {
        return nullptr;
    }
    bonus->setPosition(x, y);
    bonus->setActive(true);
    bonus->setVisible(false);
    return bonus;
}

void Tank::update(float) {
    // Called on each step but acts only on the first one; after that the state has moved on.
    if (stateLive_ == TankState::NotSpawned) {
        spawn();
    }
}

// ---------------------------------------------------------------------------------------------
// helpers

void Tank::makeHealthBar(int maximum, int current) {
    // The first bar stays: a later call with another maximum neither rebuilds nor updates it.
    if (healthBar_ != nullptr) {
        return;
    }
    healthBar_ = HealthBar::createNode(maximum, this);
    if (healthBar_ == nullptr) {
        return;  // no bar: the tank plays on without one
    }
    healthBar_->setHealth(current);
    addChild(healthBar_);
}

void Tank::showHealth() {
    if (healthBar_ != nullptr) {
        // The health is passed on unclamped, so after a lethal hit it can be below zero: 20 less
        // 30 arrives as -10.
        healthBar_->setHealth(health_);
    }
}

// The box the tank would have with its centre at that point, without moving it. A 32 by 32 tank
// centred on (100, 100) gives a box from (84, 84) to (116, 116).
engine::Rect Tank::boxAt(const engine::Vec2& centre) const {
    const engine::Size size = getContentSize();
    return engine::Rect(centre.x - size.width / 2.f, centre.y - size.height / 2.f, size.width, size.height);
}

// Y grows upwards. No heading gives a zero step, so the tank stays where it is.
engine::Vec2 Tank::stepOf(Direction heading, float distance) {
    switch (heading) {
        case Direction::Up:
            return engine::Vec2(0.f, distance);
        case Direction::Right:
            return engine::Vec2(distance, 0.f);
        case Direction::Down:
            return engine::Vec2(0.f, -distance);
        case Direction::Left:
            return engine::Vec2(-distance, 0.f);
        default:
            return engine::Vec2(0.f, 0.f);
    }
}

// Speed is in points a second: 45 over 0.02 s is a step of 0.9. The result is only a proposal,
// since the tank itself is not moved. The size is an argument so that a caller can clamp with
// another one than the tank's own, as a shrunk player does.
engine::Vec2 Tank::clampedStep(Direction heading, float dt, const engine::Size& size,
                               const engine::Size& field) const {
    engine::Vec2 target = getPosition() + stepOf(heading, static_cast<float>(moveSpeed_) * dt);
    switch (heading) {
        case Direction::Up:
            target.y = std::min(target.y, field.height - size.height / 2.f);
            break;
        case Direction::Right:
            // Only the edge being driven towards is checked. In a field 416 wide a 32-point tank
            // stops with its centre at 400: from 399.5 a step of 0.9 would reach 400.4 and is cut
            // to 400.
            target.x = std::min(target.x, field.width - size.width / 2.f);
            break;
        case Direction::Down:
            target.y = std::max(target.y, size.height / 2.f);
            break;
        default:
            target.x = std::max(target.x, size.width / 2.f);
            break;
    }
    return target;
}

// ---------------------------------------------------------------------------------------------
// stage state record

nlohmann::json Tank::save() const {
    // The keys are shared with checkRecord and readTankRecord, so a new field has to be added to
    // all three. Enumerations are written as their numbers, which ties saved records to the
    // present numbering.
    nlohmann::json record = nlohmann::json::object();
    record["a1"] = shrink_;
    record["a2"] = health_;
    record["a2.1"] = maxHealth_;
    record["a3"] = paralised_;
    record["a4"] = blSpeed_;
    record["a5"] = shield_;
    record["a7"] = static_cast<std::int32_t>(side_);
    record["a8"] = flash_;
    record["a9"] = static_cast<std::int32_t>(stateLive_);
    record["b0"] = superPowers_;
    record["b1"] = bonus_;
    record["b2"] = static_cast<std::int32_t>(direction_);
    record["b3"] = moveSpeed_;
    record["b4"] = getPositionX();
    record["b5"] = getPositionY();
    record["b6"] = static_cast<std::int32_t>(nextMove_);
    record["b7"] = id_;
    record["b8"] = amphibious_;
    record["c0"] = shootRate_;
    return record;
}

bool Tank::checkRecord(const nlohmann::json& record, RecordCheck& check) {
    if (!check.object(record)) {
        return false;
    }
    for (const char* key : {"a1", "a3", "a5", "a8", "b1", "b8"}) {
        check.boolean(record, key);
    }
    for (const char* key : {"a2", "a4", "b0", "b3", "b7", "c0"}) {
        check.integer(record, key);
    }
    // The one optional key: its type is checked only when it is there.
    if (record.contains("a2.1")) {
        check.integer(record, "a2.1");
    }
    // The ranges end at Kamikaze and Exploding, so a side or state numbered above them is refused
    // until these bounds are raised.
    check.integer(record, "a7", 0, static_cast<std::int64_t>(Side::Kamikaze));
    check.integer(record, "a9", 0, static_cast<std::int64_t>(TankState::Exploding));
    check.heading(record, "b2");
    check.heading(record, "b6");
    check.number(record, "b4");
    check.number(record, "b5");
    return check.ok();
}

// Reads without checking, so checkRecord must have passed first: a missing key or a wrong type is
// not handled here.
void Tank::readTankRecord(const nlohmann::json& record) {
    shrink_ = record["a1"].get<bool>();
    health_ = record["a2"].get<int>();
    // Without the key the tank keeps the maximum health it already had.
    if (record.contains("a2.1")) {
        maxHealth_ = record["a2.1"].get<int>();
    }
    paralised_ = record["a3"].get<bool>();
    blSpeed_ = record["a4"].get<int>();
    shield_ = record["a5"].get<bool>();
    side_ = static_cast<Side>(record["a7"].get<std::int32_t>());
    flash_ = record["a8"].get<bool>();
    stateLive_ = static_cast<TankState>(record["a9"].get<std::int32_t>());
    superPowers_ = record["b0"].get<int>();
    bonus_ = record["b1"].get<bool>();
    direction_ = static_cast<Direction>(record["b2"].get<std::int32_t>());
    moveSpeed_ = record["b3"].get<int>();
    setPosition(engine::Vec2(record["b4"].get<float>(), record["b5"].get<float>()));
    nextMove_ = static_cast<Direction>(record["b6"].get<std::int32_t>());
    id_ = record["b7"].get<int>();
    amphibious_ = record["b8"].get<bool>();
    shootRate_ = record["c0"].get<int>();
}

bool Tank::load(const nlohmann::json& record) {
    RecordCheck check("tank");
    // The check covers the whole record before the first write, so a refused one leaves the tank
    // exactly as it was.
    if (!checkRecord(record, check)) {
        qv::core::Logger::getSystemLogger().warn("%s: %s; record refused", __PRETTY_FUNCTION__,
                                                 check.fault().c_str());
        return false;
    }
    readTankRecord(record);
    resumeLifeStage();
    return true;
}

void Tank::resumeLifeStage() {
    // Neither stage's action is in the record: a tank read while spawning or exploding would
    // stay so for ever (an exploding enemy would never leave the field).
    if (stateLive_ == TankState::Spawning) {
        // Schedules the last part of spawning again, so the tank turns alive with its picture and
        // its onSpawned call. A record saved as NotSpawned needs no help, as update spawns it.
        becomeAliveNextUpdate();
    } else if (stateLive_ == TankState::Exploding) {
        // An explosion still running from before the load is stopped first, or finishExplosion
        // would run twice. The animation starts from its beginning, and as explode is not called,
        // nobody is credited again.
        stopActionByTag(kExplodeActionTag);
        runExplosion();
    }
}

nlohmann::json Tank::saveBullets() const {
    nlohmann::json records = nlohmann::json::array();
    if (level_ == nullptr) {
        return records;
    }
    for (const Bullet* bullet : level_->getBullets()) {
        // Each tank keeps only its own bullets in its record, so one in the level's shared list is
        // not saved by several tanks.
        if (bullet != nullptr && bullet->getOwner() == this && bullet->getState() != BulletState::Dead) {
            records.push_back(bullet->save());
        }
    }
    return records;
}

bool Tank::checkBullets(const nlohmann::json& record, RecordCheck& check) {
    // Must come before the read below: indexing a constant JSON object with a key it lacks is
    // undefined.
    if (!check.objects(record, "b9")) {
        return false;
    }
    const nlohmann::json& bullets = record["b9"];
    for (std::size_t i = 0; i < bullets.size(); ++i) {
        RecordCheck nested = check.element("b9", i);
        Bullet::checkRecord(bullets[i], nested);
        if (!check.adopt(nested)) {
            return false;
        }
    }
    return true;
}

void Tank::loadBullets(const nlohmann::json& records) {
    if (level_ == nullptr) {
        return;  // a picture has no field to fly on
    }
    // Expects records that checkBullets has accepted. The bullets are appended to what the level
    // already holds, so loading the same record twice would double them.
    for (const nlohmann::json& record : records) {
        const auto type = static_cast<BulletType>(record["a9"].get<std::int32_t>());
        // These keys belong to the bullet's record, not the tank's: a1 is a number here, while the
        // tank's a1 is its shrink flag. The bullet starts from the tank's current position and
        // heading, so the tank's own fields should be read first.
        Bullet* bullet = Bullet::create(level_, this, getPosition(), direction_, type, record["a1"].get<float>(),
                                        record["a2"].get<float>(), 0.f, static_cast<float>(record["a0"].get<int>()));
        if (bullet == nullptr) {
            qv::core::Logger::getSystemLogger().error("%s: a bullet of the record cannot be made; left out",
                                                      __PRETTY_FUNCTION__);
            // One bullet that fails does not stop the others from loading.
            continue;
        }
        bullet->load(record);
        level_->getBullets().push_back(bullet);
    }
}

}  // namespace fortara
