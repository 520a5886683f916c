#include "sprites/tanks/Enemy.h"

#include <cstdio>
#include <limits>
#include <new>
#include <string>

#include "constants/TankCatalogue.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/SpriteFrameCache.h"
#include "managers/Breadcrumb.h"
#include "qv/core/Logger.h"
#include "sprites/level/Level.h"
#include "sprites/map/ClassicTMXMap.h"

namespace fortara {

namespace {

// The map's drawing order of tanks.
constexpr int kTankZOrder = 9;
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
    if (found == row.end() || !found->is_number_integer()) {
        return false;
    }
    const auto value = found->get<std::int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

}  // namespace

Enemy* Enemy::create(ClassicTMXMap* map, Level* level, int kind, const engine::Vec2& entry, Direction heading,
                     const nlohmann::json& stats) {
    auto* enemy = new (std::nothrow) Enemy();
    if (enemy == nullptr) {
        return nullptr;
    }
    enemy->autorelease();
    return enemy->initWithParams(map, level, kind, entry, heading, stats) ? enemy : nullptr;
}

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
    if (kind < 0 || static_cast<std::size_t>(kind) >= TankCount) {
        FORTARA_BREADCRUMB_DETAIL("Enemy::init index out of rank %d", kind);
        indexConfig_ = 0;
    }
    direction_ = heading;
    level_ = level;
    bonus_ = shouldCarryBonus();
    blinkOn_ = false;
    hitTint_ = false;
    readStats(stats);
    setState(engine::Scale9Sprite::State::GRAY);
    if (level_ != nullptr) {
        initPosition(position);
        if (ClassicTMXMap* field = level_->getMap()) {
            field->addChild(this, kTankZOrder);
        }
        // The decision timer starts a second later, with the enemy's behaviour.
    } else {
        setPosition(position);
        stateLive_ = TankState::Alive;
        setupSprite();
    }
    moveAndShootInterval_ = level_ != nullptr && isOnlineMode(level_->getModeGame()) ? kOnlineDecisionSeconds
                                                                                      : kOfflineDecisionSeconds;
    return true;
}

void Enemy::readStats(const nlohmann::json& stats) {
    int speed = 1;
    int power = 1;
    int hitPoints = 1;
    int shootRate = 1;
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
                bad += bad.empty() ? key : std::string(", ") + key;
            }
        }
    }
    if (!bad.empty()) {
        // The table is saved data: a damaged entry plays as level 1, it never stops the stage.
        qv::core::Logger::getSystemLogger().error("%s: bot %d: %s missing or not an integer; read as 1",
                                                  __PRETTY_FUNCTION__, indexConfig_, bad.c_str());
    }
    moveSpeed_ = kSpeedPerLevel * speed + kBaseSpeed;
    superPowers_ = power;
    blSpeed_ = static_cast<int>(getBulletSpeed(power));
    health_ = hitPoints;
    maxHealth_ = hitPoints;
    shootRate_ = kBaseShootRate - kShootRatePerLevel * shootRate;
    reward_ = kRewardPerLevel * (speed + shootRate + hitPoints + power);
}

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
        return;
    }
    setPosition(start);
    direction_ = inward;
    nextMove_ = inward;
}

// ---------------------------------------------------------------------------------------------
// drawing

void Enemy::setupSprite() {
    if (!isHeading(direction_)) {
        return;
    }
    char name[64];
    std::snprintf(name, sizeof name, TankFrameFormats[static_cast<std::size_t>(indexConfig_)].data(),
                  static_cast<int>(direction_), trackFrame_);
    if (engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
        setSpriteFrame(frame);
    }
    if (level_ != nullptr && !hitTint_) {
        setState(blinkOn_ ? engine::Scale9Sprite::State::NORMAL : engine::Scale9Sprite::State::GRAY);
    }
    makeHealthBar(maxHealth_, health_);
}

void Enemy::flash() {
    runAction(engine::Repeat::create(engine::Sequence::create(engine::CallFunc::create([this] { blinkTick(); }),
                                                              engine::DelayTime::create(kBlinkSeconds)),
                                     kBlinkTicks));
}

void Enemy::blinkTick() {
    blinkOn_ = bonus_ ? !blinkOn_ : false;
}

void Enemy::warningBulletImpact() {
    Tank::warningBulletImpact();
    runAction(engine::Sequence::create(engine::DelayTime::create(kHitFlashSeconds),
                                       engine::CallFunc::create([this] { changeStateSprite(true); }),
                                       engine::DelayTime::create(kHitFlashSeconds),
                                       engine::CallFunc::create([this] { changeStateSprite(false); })));
}

void Enemy::changeStateSprite(bool on) {
    hitTint_ = on;
    if (on) {
        setState(engine::Scale9Sprite::State::NORMAL);
        setColor(engine::Color3B::RED);
    } else {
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
    return nlohmann::json::object();
}

bool Enemy::load(const nlohmann::json&) {
    return false;
}

}  // namespace fortara
