/*
 * Drives an enemy tank from its entry at the field's edge: choosing headings, stepping, firing,
 * drawing, and writing it to and from a saved record. Once a start delay is over, a repeating
 * action calls decide, which picks nextMove_ and may fire; update calls move, which turns the tank
 * towards nextMove_, tests walls, tanks and the castle, and then takes the step. nextMove_ is the
 * heading driven and direction_ the one shown and looked along, and the two can differ for a step.
 * Online only the master decides and sends its choices, while the partner's copy waits for them.
 */
#include "sprites/tanks/Enemy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "StagekitUtils.h"
#include "constants/Difficulty.h"
#include "constants/TankCatalogue.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/SpriteFrameCache.h"
#include "managers/Breadcrumb.h"
#include "sprites/KeptAction.h"
#include "managers/Preferences.h"
#include "online/DataManager.h"
#include "online/InMatchRequests.h"
#include "qv/core/Logger.h"
#include "sfs2x/data/SFSObject.h"
#include "sprites/Castle.h"
#include "sprites/HealthBar.h"
#include "sprites/KeptFrame.h"
#include "sprites/RecordCheck.h"
#include "sprites/level/Level.h"
#include "sprites/map/ClassicTMXMap.h"

namespace fortara {

namespace {

// The map's drawing order of tanks.
constexpr int kTankZOrder = 9;

// The two track pictures a tank drives with (its track frame flips between them each step).
constexpr int kTrackPictures = 2;
constexpr int kHeadings = 4;

// A tank frame's name, formatted once for each kind, heading and track picture: an enemy
// shows the other track picture on every step it drives.
const std::string& tankFrameName(std::size_t kind, int heading, int track) {
    const auto format = [&] {
        char name[64];
        std::snprintf(name, sizeof name, TankFrameFormats[kind].data(), heading, track);
        return std::string(name);
    };
    if (kind >= TankCount || heading < 0 || heading >= kHeadings || track < 1 || track > kTrackPictures) {
        // One string serves all out-of-range requests, so the reference returned here keeps its
        // text only until the next such request.
        static auto* scratch = new std::string();
        *scratch = format();
        return *scratch;
    }
    // The table is made on first use and never freed or resized, so a returned reference stays
    // good. Slots run by kind, then heading, then track picture: kind 1, heading 2, track 2 is (1
    // * 4 + 2) * 2 + 1 = 13.
    static auto* names = new std::vector<std::string>(TankCount * kHeadings * kTrackPictures);
    std::string& name = (*names)[(kind * kHeadings + static_cast<std::size_t>(heading)) * kTrackPictures +
                                 static_cast<std::size_t>(track - 1)];
    // An empty string marks a slot that has not been formatted yet.
    if (name.empty()) {
        name = format();
    }
    return name;
}
// A tank frame, kept until the sprite-frame cache changes: an enemy shows the other track
// picture on every step.
engine::SpriteFrame* tankFrame(std::size_t kind, int heading, int track) {
    // These are the bounds tankFrameName uses; a request outside them has no slot in the table, so
    // it asks the cache by name each time.
    if (kind >= TankCount || heading < 0 || heading >= kHeadings || track < 1 || track > kTrackPictures) {
        return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(tankFrameName(kind, heading, track));
    }
    static auto* kept = new std::vector<KeptFrame>(TankCount * kHeadings * kTrackPictures);
    // The index must follow the same layout as the name table, kind, then heading, then track, or
    // two tanks would share a kept frame.
    return (*kept)[(kind * kHeadings + static_cast<std::size_t>(heading)) * kTrackPictures +
                   static_cast<std::size_t>(track - 1)]
        .get(tankFrameName(kind, heading, track));
}
// The stats: speed, power, hit points and shoot-rate levels.
constexpr const char* kSpeedKey = "Speed";
constexpr const char* kPowerKey = "Power";
constexpr const char* kHitPointKey = "HitPoint";
constexpr const char* kShootRateKey = "ShootRate";
// Speed 7 points a second a level over 38; 100 ms less between shots a level under 1150.
constexpr int kSpeedPerLevel = 7;
constexpr int kBaseSpeed = 38;
constexpr int kBaseShootRate = 1150;
constexpr int kShootRatePerLevel = 100;
constexpr int kRewardPerLevel = 10;

// One stat as a 32-bit integer, or nothing.
bool readInt(const nlohmann::json& row, const char* key, int& out) {
    const auto found = row.find(key);
    // A number written with a fraction, such as 3.0, is not an integer to the JSON library and is
    // refused too. On any refusal `out` is left as it was.
    if (found == row.end() || !found->is_number_integer()) {
        return false;
    }
    // Read wide first, so that a value too big for an int is caught by the range test instead of
    // being cut down to a wrong number.
    const auto value = found->get<std::int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

// Brick, steel and water turn an enemy; the second wall only stops it.
bool isObstacle(TileType kind) {
    return kind == TileType::Brick || kind == TileType::Steel || kind == TileType::Water;
}

// The wider test, used by move for each step. getMoveDecision uses isObstacle, so an enemy facing
// the second wall does not count as blocked by it and turns away only when another check or the
// random turn says so.
bool stopsEnemy(TileType kind) {
    return isObstacle(kind) || kind == TileType::SecondWall;
}

float reachBehind(Difficulty difficulty) {
    switch (difficulty) {
        case Difficulty::Medium:
            return Enemy::kMediumReach;
        case Difficulty::Hard:
            return Enemy::kHardReach;
        default:
            return Enemy::kEasyReach;
    }
}

// Relies on the headings being numbered 0 to 3 with opposites two apart: heading 3 gives (3 + 2) %
// 4 = 1. None must not be passed in.
Direction opposite(Direction heading) {
    return static_cast<Direction>((static_cast<std::int32_t>(heading) + 2) % 4);
}

bool isVertical(Direction heading) {
    return heading == Direction::Up || heading == Direction::Down;
}

}  // namespace

Enemy* Enemy::create(ClassicTMXMap* map, Level* level, int kind, const engine::Vec2& entry, Direction heading,
                     const nlohmann::json& stats) {
    auto* enemy = new (std::nothrow) Enemy();
    if (enemy == nullptr) {
        return nullptr;
    }
    // Handed to the autorelease pool before it is initialised, so a failed init can simply return
    // null without deleting anything.
    enemy->autorelease();
    return enemy->initWithParams(map, level, kind, entry, heading, stats) ? enemy : nullptr;
}

// An enemy without a level: it is put exactly at `position`, is alive and drawn at once, and gets
// no decision timer. move also returns early without a level, so it stands still.
Enemy* Enemy::create(ClassicTMXMap* map, int kind, const engine::Vec2& position, const nlohmann::json& stats) {
    return create(map, nullptr, kind, position, Direction::Up, stats);
}

bool Enemy::initWithParams(ClassicTMXMap* map, Level* level, int kind, const engine::Vec2& position,
                           Direction heading, const nlohmann::json& stats) {
    if (!Tank::init()) {
        return false;
    }
    map_ = map;
    canMoveThrough_ = true;
    indexConfig_ = kind;
    // indexConfig_ picks both the stats row and the pictures, so it has to be in range before
    // readStats and setupSprite use it; a bad kind plays as kind 0.
    if (kind < 0 || static_cast<std::size_t>(kind) >= TankCount) {
        FORTARA_BREADCRUMB_DETAIL("Enemy::init index out of rank %d", kind);
        indexConfig_ = 0;
    }
    direction_ = heading;
    level_ = level;
    // Needs level_ set on the line before: without a level the answer is always no.
    bonus_ = shouldCarryBonus();
    blinkOn_ = false;
    hitTint_ = false;
    readStats(stats);
    setState(engine::Scale9Sprite::State::GRAY);
    if (level_ != nullptr) {
        // For a recognised entry edge this replaces both the position and the heading given by the
        // caller.
        initPosition(position);
        if (ClassicTMXMap* field = level_->getMap()) {
            field->addChild(this, kTankZOrder);
        }
        runAction(engine::Sequence::create(engine::DelayTime::create(kDecisionStartSeconds),
                                           engine::CallFunc::create([this] { tryMoveAndShoot(); })));
    } else {
        setPosition(position);
        stateLive_ = TankState::Alive;
        setupSprite();
    }
    // Setting the interval after the start action is queued is early enough, because
    // tryMoveAndShoot reads it only once the start delay has run out.
    moveAndShootInterval_ = level_ != nullptr && isOnlineMode(level_->getModeGame()) ? kOnlineDecisionSeconds
                                                                                      : kOfflineDecisionSeconds;
    return true;
}

void Enemy::readStats(const nlohmann::json& stats) {
    int speed = 1;
    int power = 1;
    int hitPoints = 1;
    int shootRate = 1;
    // Three things must hold before the row is touched: the table is an array, it is long enough
    // for this kind, and the entry is an object. If one fails, all four stats stay at 1.
    const bool hasRow = stats.is_array() && static_cast<std::size_t>(indexConfig_) < stats.size() &&
                        stats[static_cast<std::size_t>(indexConfig_)].is_object();
    std::string bad;
    if (!hasRow) {
        bad = "the whole entry";
    } else {
        const nlohmann::json& row = stats[static_cast<std::size_t>(indexConfig_)];
        for (auto [key, value] : {std::pair<const char*, int*>{kSpeedKey, &speed}, {kPowerKey, &power},
                                  {kHitPointKey, &hitPoints}, {kShootRateKey, &shootRate}}) {
            if (!readInt(row, key, *value)) {
                *value = 1;
                // Collects the bad keys for a single log line, for example "Power, ShootRate",
                // with the comma only from the second key on.
                bad += bad.empty() ? key : std::string(", ") + key;
            }
        }
    }
    if (!bad.empty()) {
        // The table is saved data: a damaged entry plays as level 1, it never stops the stage.
        qv::core::Logger::getSystemLogger().error("%s: bot %d: %s missing or not an integer; read as 1",
                                                  __PRETTY_FUNCTION__, indexConfig_, bad.c_str());
    }
    // Worked through for speed 3, power 1, hit points 2 and shoot rate 4: 7 * 3 + 38 = 59 points a
    // second, 1150 - 400 = 750 ms between shots and a reward of 10 * 10 = 100. A row read wholly
    // as 1 gives 45, 1050 and 40.
    moveSpeed_ = kSpeedPerLevel * speed + kBaseSpeed;
    superPowers_ = power;
    blSpeed_ = static_cast<int>(getBulletSpeed(power));
    health_ = hitPoints;
    maxHealth_ = hitPoints;
    shootRate_ = kBaseShootRate - kShootRatePerLevel * shootRate;
    reward_ = kRewardPerLevel * (speed + shootRate + hitPoints + power);
}

// Allows one carrier among the listed enemies at a time. The answer is no while the list is empty;
// otherwise it is yes when the number left is a multiple of kBonusCarrierEvery, and 0 left counts
// as a multiple.
bool Enemy::shouldCarryBonus() const {
    if (level_ == nullptr || level_->getEnemies().empty()) {
        return false;
    }
    for (const Enemy* enemy : level_->getEnemies()) {
        if (enemy != nullptr && enemy->getBonus()) {
            return false;
        }
    }
    return level_->getNumberOfEnemiesLeft() % kBonusCarrierEvery == 0;
}

// Moves the start from the entry cell to just outside the field on the same side, facing inward.
// The comparisons are exact, so the caller has to pass the entry constants themselves, and the
// first match wins: a corner on the top row enters downward.
void Enemy::initPosition(const engine::Vec2& entry) {
    FORTARA_BREADCRUMB();
    engine::Vec2 start;
    Direction inward = Direction::None;
    if (entry.y == kTopEntryY) {
        start = engine::Vec2(entry.x, kOutsideHigh);
        inward = Direction::Down;
    } else if (entry.x == kLeftEntryX) {
        start = engine::Vec2(kOutsideLow, entry.y);
        inward = Direction::Right;
    } else if (entry.x == kRightEntryX) {
        start = engine::Vec2(kOutsideHigh, entry.y);
        inward = Direction::Left;
    } else if (entry.y == kBottomEntryY) {
        // The spawner heads a bottom-row enemy up: it starts below the field like the others.
        start = engine::Vec2(entry.x, kOutsideLow);
        inward = Direction::Up;
    } else {
        // An entry on none of the four edges sets no position here and keeps the heading from the
        // caller.
        return;
    }
    setPosition(start);
    // Both headings are set together, so the first move drives straight in without a turn and
    // without waiting for a decision.
    direction_ = inward;
    nextMove_ = inward;
}

// ---------------------------------------------------------------------------------------------
// behaviour

void Enemy::update(float dt) {
    Tank::update(dt);
    move(dt);
}

void Enemy::tryMoveAndShoot() {
    // The delay comes first in each round, so the first decision falls one interval after the
    // start delay, not right at its end.
    runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(moveAndShootInterval_), engine::CallFunc::create([this] { decide(); }))));
}

void Enemy::decide() {
    const DataManager& store = DataManager::getInstance();
    const bool online = store.isModeOnline();
    if (online && !store.master) {
        return;  // the master's messages steer this copy
    }
    // Only nextMove_ normally changes here; the tank itself turns at the next move, which sees
    // that the two headings differ.
    nextMove_ = getMoveDecision();
    if (online) {
        sendMyPosition(nextMove_, false);
    }
    // Drawn whether or not the enemy may fire, so a freeze does not shift later draws.
    const bool wantsToFire = StagekitUtils::randf() < kFireChance;
    if (wantsToFire && !paused_) {
        fire(false, false);
    }
}

Direction Enemy::getMoveDecision() {
    if (stateLive_ != TankState::Alive) {
        // None is not a heading, so move stands still on it.
        return Direction::None;
    }
    std::vector<Direction> options = {Direction::Up, Direction::Right, Direction::Down, Direction::Left,
                                      Direction::None};
    if (direction_ == Direction::None) {
        // The draw covers all five entries, so a tank without a heading may stay without one.
        direction_ = options[static_cast<std::size_t>(std::rand() % 5)];
    }
    const engine::Rect box = getBoundingBox();
    // This also holds while an enemy is still driving in from outside: a decision taken then
    // counts as blocked and picks something other than its present heading.
    const bool offField = box.origin.x < 0.f || box.origin.x > kBoxOriginLimit || box.origin.y < 0.f ||
                          box.origin.y > kBoxOriginLimit;
    const bool blocked = offField || isIntersectWithObstacles() || hasPlayerCollision(box) || hasEnemyCollision(box);
    // Removing the present heading leaves four entries, which is what the rand() % 4 below counts
    // on. None is one of them if the tank has a heading, so a turn can also mean standing still.
    options.erase(std::find(options.begin(), options.end(), direction_));
    // The turn chance is drawn only when nothing blocks, since the test stops at `blocked`.
    if (blocked || StagekitUtils::randf() < kTurnChance) {
        return options[static_cast<std::size_t>(std::rand() % 4)];
    }
    return direction_;
}

void Enemy::move(float dt) {
    if (stateLive_ != TankState::Alive || paused_ || paralised_ || !isHeading(nextMove_) || level_ == nullptr) {
        return;
    }
    if (nextMove_ == direction_) {
        // Swaps the track pictures 1 and 2: 3 - 1 = 2 and 3 - 2 = 1.
        trackFrame_ = 3 - trackFrame_;
        setupSprite();
    } else {
        rotate(nextMove_, true);
    }

    const DataManager& store = DataManager::getInstance();
    const bool online = store.isModeOnline();
    // Looks behind direction_ after the turn above, so the strip fits the heading the tank has
    // now. On Easy no enemy looks back.
    if (level_->getDifficulty() != Difficulty::Easy && detectPlayerNearby(direction_)) {
        // The heading (which the shots take) faces the player; nextMove is kept, so the enemy
        // drives on and turns back at the next step.
        if (!online) {
            turnAround();
        } else if (store.master) {
            // Sent before turning, so the message carries the heading from before the turn along
            // with the turn flag. The partner's copy does not turn by itself here.
            sendMyPosition(direction_, true);
            turnAround();
        }
    }

    // The step follows nextMove_, not direction_, which the turn above may just have changed.
    const Direction heading = nextMove_;
    const engine::Size size = getContentSize();
    const engine::Size field = level_->getContentSize();
    const engine::Vec2 position = getPosition();
    engine::Vec2 target = clampedStep(heading, dt, size, field);
    if (healthBar_ != nullptr) {
        // True when the step ends with the tank's top edge on the field's top edge: with a field
        // 200 high and a tank 16 high, at y = 192.
        healthBar_->updatePosition(target.y == field.height - size.height / 2.f);
    }

    // The tiles are tested from where the tank stands, not from `target`. One blocking tile ends
    // the step, so there is one new decision at most and the tank drives on it at the next update.
    for (const TileType kind : getFrontKindsAtPosition(map_, position, heading)) {
        if (stopsEnemy(kind)) {
            redecideAtWall();
            return;
        }
    }

    const engine::Rect box = boxAt(target);
    const bool touchesTank =
        hasPlayerCollision(box) || hasEnemyCollision(box) || hasBossCollision(box) || hasBoomTankCollision(box);
    // canMoveThrough_ starts true so that an enemy overlapping another tank at its start can drive
    // clear instead of being locked in place. Later a touching step is dropped and the tank waits,
    // without a new decision here.
    if (touchesTank && !canMoveThrough_) {
        return;
    }
    // The castle blocks even while canMoveThrough_ is still true.
    if (const Castle* castle = level_->getCastle()) {
        if (StagekitUtils::isStrictIntersect(box, castle->getBoundingBox())) {
            return;
        }
    }
    if (!touchesTank) {
        canMoveThrough_ = false;  // clear of every tank once: from now on they block it
    }
    setPosition(target);
}

// Asks for a new heading at once instead of waiting for the decision timer. The partner's copy
// does nothing and stays at the wall until it is told a heading.
void Enemy::redecideAtWall() {
    const DataManager& store = DataManager::getInstance();
    if (!store.isModeOnline()) {
        nextMove_ = getMoveDecision();
    } else if (store.master) {
        nextMove_ = getMoveDecision();
        sendMyPosition(nextMove_, false);
    }
}

bool Enemy::detectPlayerNearby(Direction heading) {
    if (!isHeading(heading)) {
        return false;
    }
    // Without a level the reach comes from the difficulty kept in the preferences.
    const Difficulty difficulty = level_ != nullptr ? level_->getDifficulty() : qv::get<saved::ChosenDifficulty>();
    return hasPlayerCollision(behindStrip(heading, reachBehind(difficulty)));
}

// Builds the box that is searched for a player: the tank's own length plus `reach` behind it. For
// a 16 by 16 tank at (100, 100) heading up with reach 40 it starts at (92, 52) and is 8 wide and
// 56 high, so it ends at the tank's top edge, y = 108.
engine::Rect Enemy::behindStrip(Direction heading, float reach) const {
    const engine::Vec2 centre = getPosition();
    const float w = getContentSize().width;
    const float h = getContentSize().height;
    const float left = centre.x - w / 2.f;
    const float bottom = centre.y - h / 2.f;
    // The strips cover half the tank's width (or height) as they always have.
    switch (heading) {
        case Direction::Up:
            return engine::Rect(left, bottom - reach, w / 2.f, reach + h);
        case Direction::Down:
            return engine::Rect(left, bottom, w / 2.f, reach + h);
        case Direction::Left:
            return engine::Rect(left, bottom, reach + w, h / 2.f);
        case Direction::Right:
            return engine::Rect(left - reach, bottom, reach + w, h / 2.f);
        default:
            // Without a heading there is no behind, and the box is empty.
            return engine::Rect();
    }
}

bool Enemy::isIntersectWithObstacles() const {
    for (const TileType kind : getFrontKindsAtPosition(map_, getPosition(), direction_)) {
        if (isObstacle(kind)) {
            return true;
        }
    }
    return false;
}

// `heading` is passed in because callers send different ones: the newly decided nextMove_, or
// direction_ when turning on a player. decide, move and redecideAtWall get here only as the online
// master.
void Enemy::sendMyPosition(Direction heading, bool turnAround) {
    auto params = Sfs2X::SFSObject::NewInstance();
    params->PutLong("delta_time", InMatchRequests::deltaTime());
    params->PutInt("id", id_);
    params->PutFloat("x", getPositionX());
    params->PutFloat("y", getPositionY());
    params->PutInt("dir", static_cast<std::int32_t>(heading));
    params->PutBool("turn_around", turnAround);
    InMatchRequests::send(__PRETTY_FUNCTION__, "cmd_enemy_update_position", params);
}

// Returns the points of one straight run and turns the tank to face along it. The tank is rotated
// but not moved; an empty path means that the speed is not above 0 or that the run is shorter than
// one step.
std::vector<engine::Vec2> Enemy::generatePath(Direction heading, bool snap) {
    std::vector<engine::Vec2> path;
    if (!(moveSpeed_ > 0)) {
        return path;  // no step would ever cover the run
    }
    if (!isHeading(heading)) {
        // A call without a heading gets a random one of the four.
        heading = static_cast<Direction>(std::rand() % 4);
    }
    const Direction back = opposite(heading);
    const Direction sideLow = isVertical(heading) ? Direction::Right : Direction::Up;
    const Direction sideHigh = isVertical(heading) ? Direction::Left : Direction::Down;
    const float column = std::round(getPositionX() / Level::kTileSize);
    const float row = std::round(getPositionY() / Level::kTileSize);
    const auto withinMargin = [&](Direction option) {
        switch (option) {
            case Direction::Up: return row <= 50.f;
            case Direction::Right: return column <= 50.f;
            case Direction::Down: return row > 1.f;
            default: return column > 1.f;
        }
    };
    // Tested once, along direction_ as it is before the turn below. With an obstacle there no
    // option is accepted and the choice stays `back`.
    const bool frontClear = !isIntersectWithObstacles();
    Direction choice = back;
    // The order is the preference: straight on, then the two sides, then back. An option is
    // dropped when the tank is too near the edge it leads to.
    for (const Direction option : {heading, sideLow, sideHigh, back}) {
        if (frontClear && withinMargin(option)) {
            choice = option;
            break;
        }
    }
    // Snapping is asked for only on a turn to a side; driving on or reversing stays on the same
    // line.
    rotate(choice, snap && choice != heading && choice != back);

    const engine::Vec2 start = getPosition();
    const float along = isVertical(choice) ? start.y : start.x;
    const float run = (nearest(along, kPathGrid) - along) +
                      static_cast<float>(std::rand() % kPathCellChoices) * kPathCell + kPathCell;
    const float speed = static_cast<float>(moveSpeed_);
    // One point for each full step of moveSpeed_, with the rest of the run dropped: a run of 100
    // at speed 45 gives points at 45 and 90.
    for (int k = 1; static_cast<float>(k) <= run / speed; ++k) {
        path.push_back(start + stepOf(choice, static_cast<float>(k) * speed));
    }
    return path;
}

// ---------------------------------------------------------------------------------------------
// drawing

void Enemy::setupSprite() {
    if (!isHeading(direction_)) {
        return;
    }
    // If the frame is not found, the tank keeps the picture it had.
    if (engine::SpriteFrame* frame =
            tankFrame(static_cast<std::size_t>(indexConfig_), static_cast<int>(direction_), trackFrame_)) {
        setSpriteFrame(frame);
    }
    // While the hit tint is on, the sprite state is left alone; otherwise the redraw on the next
    // step would end the red phase early.
    if (level_ != nullptr && !hitTint_) {
        setState(blinkOn_ ? engine::Scale9Sprite::State::NORMAL : engine::Scale9Sprite::State::GRAY);
    }
    makeHealthBar(maxHealth_, health_);
}

void Enemy::flash() {
    // Each tick only flips blinkOn_; the change is seen when setupSprite next draws the tank.
    runAction(engine::Repeat::create(engine::Sequence::create(engine::CallFunc::create([this] { blinkTick(); }),
                                                              engine::DelayTime::create(kBlinkSeconds)),
                                     kBlinkTicks));
}

void Enemy::blinkTick() {
    // An enemy that no longer has its bonus is forced to off, so the remaining ticks do not make
    // it blink.
    blinkOn_ = bonus_ ? !blinkOn_ : false;
}

void Enemy::warningBulletImpact() {
    Tank::warningBulletImpact();
    runKept(*this, hitFlash_, [this] {
        // A hit turns the tank red after one kHitFlashSeconds wait and back after a second one.
        return engine::Sequence::create(engine::DelayTime::create(kHitFlashSeconds),
                                        engine::CallFunc::create([this] { changeStateSprite(true); }),
                                        engine::DelayTime::create(kHitFlashSeconds),
                                        engine::CallFunc::create([this] { changeStateSprite(false); }));
    });
}

void Enemy::changeStateSprite(bool on) {
    // Set before the state changes, as the flag that keeps setupSprite from overriding the red
    // tint.
    hitTint_ = on;
    if (on) {
        setState(engine::Scale9Sprite::State::NORMAL);
        setColor(engine::Color3B::RED);
    } else {
        // This is grey for a carrier too; its blink state comes back with the next setupSprite.
        setState(engine::Scale9Sprite::State::GRAY);
        setColor(engine::Color3B::WHITE);
    }
}

void Enemy::onSpawned() {
    if (bonus_) {
        flash();
    }
}

nlohmann::json Enemy::save() const {
    // The keys and types written here have to match checkRecord and load, or the enemy's own
    // records would be refused.
    nlohmann::json record = Tank::save();
    record["d0"] = canMoveThrough_;
    record["d1"] = type_;
    record["d2"] = hitTint_;
    record["d3"] = reward_;
    record["d4"] = indexConfig_;
    record["b9"] = saveBullets();
    return record;
}

bool Enemy::checkRecord(const nlohmann::json& record, RecordCheck& check) {
    if (!Tank::checkRecord(record, check)) {
        return false;
    }
    check.boolean(record, "d0");
    check.integer(record, "d1");
    check.boolean(record, "d2");
    check.integer(record, "d3");
    // Keeps the kind inside the picture table, since load takes it over without another check.
    check.integer(record, "d4", 0, static_cast<std::int64_t>(TankCount) - 1);
    // The bullets are looked at only once the enemy's own fields have passed.
    return check.ok() && checkBullets(record, check);
}

bool Enemy::load(const nlohmann::json& record) {
    RecordCheck check("enemy");
    // The whole record is checked before any field is written, so a refused one leaves the enemy
    // as it was and the reads below need no checks of their own.
    if (!checkRecord(record, check)) {
        qv::core::Logger::getSystemLogger().warn("%s: %s; record refused", __PRETTY_FUNCTION__,
                                                 check.fault().c_str());
        return false;
    }
    readTankRecord(record);
    canMoveThrough_ = record["d0"].get<bool>();
    type_ = record["d1"].get<int>();
    hitTint_ = record["d2"].get<bool>();
    reward_ = record["d3"].get<int>();
    indexConfig_ = record["d4"].get<int>();
    loadBullets(record["b9"]);
    resumeLifeStage();
    // Has to come after the fields are read: the picture depends on the kind, and the sprite state
    // on the tint flag.
    setupSprite();
    if (hitTint_) {
        // The red phase's timer is not in the record: it ends after one phase from now.
        changeStateSprite(true);
        runAction(engine::Sequence::create(engine::DelayTime::create(kHitFlashSeconds),
                                           engine::CallFunc::create([this] { changeStateSprite(false); })));
    }
    if (bonus_ && stateLive_ == TankState::Alive && level_ != nullptr) {
        flash();  // a carrier keeps showing that it carries (the blink starts at its spawn otherwise)
    }
    return true;
}

}  // namespace fortara
