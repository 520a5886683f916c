/*
 * Gives one turret its behaviour: a swing moved on each frame, damage that ends in a burning
 * wreck, a hit test for a long barrel, and a record to save and load. The kind passed to init()
 * decides whether it swings, whether it gets a bar of its own and where its wreck sits.
 * bulletImpact() lowers the health, passes it to the bar and, below 1, calls createExplode() and
 * marks the turret dead, which also ends the swing. load() goes through createExplode() too, so a
 * dead turret gets its wreck back.
 */
#include "sprites/bosses/HitPointBoss.h"

#include <cmath>
#include <cstring>
#include <new>

#include "StagekitUtils.h"
#include "engine/actions/Animate.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Color.h"
#include "engine/base/Random.h"
#include "engine/scene/SpriteFrameCache.h"
#include "qv/core/Logger.h"
#include "services/AudioInterface.h"
#include "services/ServiceLocator.h"
#include "sprites/HealthBar.h"
#include "sprites/KeptAction.h"
#include "sprites/RecordCheck.h"

namespace fortara {

namespace {

// Silent when the locator has no audio service, so callers need no test of their own.
void playEffect(SoundEffect effect) {
    if (AudioInterface* audio = ServiceLocator::getAudio()) {
        audio->playSoundEffect(effect);
    }
}

// Record keys.
constexpr const char* kStateKey = "a0";
constexpr const char* kHealthKey = "a1";
constexpr const char* kRotateSpeedKey = "a2";
constexpr const char* kTypeKey = "a3";
constexpr const char* kRotateOldKey = "a4";
constexpr const char* kXKey = "a5";
constexpr const char* kYKey = "a6";
constexpr const char* kRotationKey = "a7";

}  // namespace

// At rotation 0 the barrel reaches down from y -32 to y -58 and is 24 wide. The points lie 6 or 8
// apart along the sides and 6 apart across the muzzle; barrelTouches() tests these points, not the
// area between them.
const engine::Vec2 HitPointBoss::kBarrelPoints[kBarrelPointCount] = {
    {-12.f, -32.f}, {12.f, -32.f}, {12.f, -58.f}, {-12.f, -58.f}, {6.f, -58.f},  {-6.f, -58.f}, {12.f, -52.f},
    {-12.f, -52.f}, {12.f, -44.f}, {-12.f, -44.f}, {12.f, -38.f}, {-12.f, -38.f}, {0.f, -58.f},
};

HitPointBoss* HitPointBoss::create(const std::string& frameName, int hitPoints, BossType kind) {
    auto* turret = new (std::nothrow) HitPointBoss();
    if (turret == nullptr) {
        return nullptr;
    }
    if (!turret->init(frameName, hitPoints, kind)) {
        // Not autoreleased yet, so a failed turret is deleted by hand; after autorelease() that
        // would release it twice.
        delete turret;
        return nullptr;
    }
    turret->autorelease();
    return turret;
}

bool HitPointBoss::init(const std::string& frameName, int hitPoints, BossType kind) {
    if (!engine::Sprite::init()) {
        return false;
    }
    setupSpriteFrame(frameName);
    state_ = HitPointState::Alive;
    health_ = hitPoints;
    type_ = kind;
    if (swings(kind)) {
        rotateSpeed_ = kSwingSpeed;
        setAnchorPoint(engine::Vec2(kSwingAnchorX, kSwingAnchorY));
        // The start angle is drawn from -15 to 15 whole degrees about centre 0, so turrets made
        // together need not swing in step.
        const int swing = static_cast<int>(kSwingDegrees);
        setRotation(static_cast<float>(engine::random_int(-swing, swing)));
        rotateOld_ = 0.f;
        scheduleUpdate();
    }
    // The tank boss's turret shows the boss's own bar, which the boss hands over.
    if (kind != BossType::Tank) {
        healthBar_ = HealthBar::createNode(hitPoints, this);
        if (healthBar_ != nullptr) {
            addChild(healthBar_);
        }
    }
    return true;
}

void HitPointBoss::setupSpriteFrame(const std::string& frameName) {
    if (engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName)) {
        setSpriteFrame(frame);
    } else {
        qv::core::Logger::getSystemLogger().warn("%s: no picture %s", __PRETTY_FUNCTION__, frameName.c_str());
    }
}

// Moves the angle by speed times dt and turns back at 15 degrees either side of the centre. With
// centre 0, speed 30 and dt 0.1, a gun at 14 would reach 17: it is set to 15, the speed becomes
// -30, and the next frame gives 12. A turret left outside the range by a moved centre is brought
// to the nearer limit.
void HitPointBoss::update(float dt) {
    if (state_ == HitPointState::Dead || !swings(type_)) {
        return;
    }
    float rotation = getRotation() + static_cast<float>(rotateSpeed_) * dt;
    if (rotation > rotateOld_ + kSwingDegrees) {
        rotation = rotateOld_ + kSwingDegrees;
        rotateSpeed_ = -rotateSpeed_;
    }
    if (rotation < rotateOld_ - kSwingDegrees) {
        rotation = rotateOld_ - kSwingDegrees;
        rotateSpeed_ = -rotateSpeed_;
    }
    setRotation(rotation);
}

void HitPointBoss::updatePosition(const engine::Vec2& offset) {
    setPosition(getPosition() + offset);
}

void HitPointBoss::bulletImpact(int damage) {
    runKept(*this, flash_, [this] {
        return engine::Sequence::create(
            engine::DelayTime::create(kFlashSeconds), engine::CallFunc::create([this] { setColor(engine::Color3B::RED); }),
            engine::DelayTime::create(kFlashSeconds),
            engine::CallFunc::create([this] { setColor(engine::Color3B::WHITE); }));
    });
    // Reads the health before the damage is taken off: a hit of 5 on 3 points plays this sound and
    // then the wreck's, while a hit of 1 on the last point plays just the wreck's.
    if (health_ > 1) {
        playEffect(SoundEffect::DamageTank);
    }
    // May go below zero, and the bar is handed that value as it is.
    health_ -= damage;
    if (healthBar_ != nullptr) {
        healthBar_->setHealth(health_);
    }
    if (health_ < 1) {
        createExplode();
        state_ = HitPointState::Dead;
    }
}

void HitPointBoss::createExplode() {
    playEffect(SoundEffect::HitPointDie);
    // A wreck restored twice (a record read again) replaces the old one.
    if (explodeSprite_ != nullptr) {
        // The child list owns the wreck and this pointer is a plain one, so it is cleared together
        // with the removal.
        explodeSprite_->removeFromParent();
        explodeSprite_ = nullptr;
    }
    engine::Sprite* wreck = nullptr;
    if (engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(kWreckFrame)) {
        wreck = engine::Sprite::createWithSpriteFrame(frame);
    } else {
        qv::core::Logger::getSystemLogger().warn("%s: no picture %s", __PRETTY_FUNCTION__, kWreckFrame);
        // An empty sprite can still carry the animation below, and the turret still gets a wreck
        // node.
        wreck = engine::Sprite::create();
    }
    if (wreck == nullptr) {
        return;
    }
    if (engine::Animate* animation = StagekitUtils::createAnimate(kWreckFrames, kWreckFrameCount, kWreckSeconds)) {
        wreck->runAction(engine::RepeatForever::create(animation));
    }
    wreck->setScale(wreckScale(type_));
    // The wreck is a child of the turret, so it moves, turns and hides with it; the offset is in
    // the turret's own space.
    wreck->setPosition(wreckOffset(type_, getContentSize()));
    addChild(wreck);
    explodeSprite_ = wreck;
}

void HitPointBoss::pauseHitPoint() {
    unscheduleUpdate();
}

// Schedules the hook for every kind; update() returns at once for those that do not swing and for
// dead turrets.
void HitPointBoss::resumeHitPoint() {
    scheduleUpdate();
}

namespace {

// Unlike ==, this also finds a NaN equal to the same NaN, so such a pose is not turned again on
// every call.
bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

bool HitPointBoss::barrelTouches(const engine::Rect& rect) const {
    const float rotation = getRotation();
    const engine::Vec2& origin = getPosition();
    // Every tank and bullet near the boss asks in one frame: the turned points are kept for the
    // pose they were turned for (compared bit for bit, so -0 is a pose of its own).
    if (!barrelKnown_ || !sameBits(rotation, barrelRotation_) || !sameBits(origin.x, barrelOrigin_.x) ||
        !sameBits(origin.y, barrelOrigin_.y)) {
        // Clockwise like the sprite: a point (x, y) turns to (x cos + y sin, -x sin + y cos).
        const double radians = static_cast<double>(rotation) * M_PI / 180.0;
        const double c = std::cos(radians);
        const double s = std::sin(radians);
        for (int i = 0; i < kBarrelPointCount; ++i) {
            const engine::Vec2& point = kBarrelPoints[i];
            // At 90 degrees cos is 0 and sin is 1, so the muzzle point (0, -58) goes to (-58, 0):
            // a barrel that hung down now points left, a clockwise turn.
            const double x = point.x * c + point.y * s;
            const double y = -point.x * s + point.y * c;
            barrel_[static_cast<std::size_t>(i)] =
                engine::Vec2(origin.x + static_cast<float>(x), origin.y + static_cast<float>(y));
        }
        barrelRotation_ = rotation;
        barrelOrigin_ = origin;
        // Without this flag a turret at (0, 0) with rotation 0 would match the default pose before
        // any point had been turned, and the test would run on thirteen zero points.
        barrelKnown_ = true;
    }
    for (const engine::Vec2& turned : barrel_) {
        // Edges count as touching here, unlike the strict overlap test the other kinds use.
        if (turned.x >= rect.getMinX() && turned.x <= rect.getMaxX() && turned.y >= rect.getMinY() &&
            turned.y <= rect.getMaxY()) {
            return true;
        }
    }
    return false;
}

engine::Vec2 HitPointBoss::wreckOffset(BossType kind, const engine::Size& turretSize) {
    switch (kind) {
        case BossType::Tank:
            return engine::Vec2(30.f, 62.f);
        case BossType::Factory:
            return engine::Vec2(22.f, 52.f);
        case BossType::Helicopter:
            return engine::Vec2(20.f, 60.f);
        case BossType::Train:
            return engine::Vec2(20.f, 50.f);
        case BossType::Marine:
            return engine::Vec2(10.f, 28.f);
        case BossType::FixedTurret:
            return engine::Vec2(14.f, 18.f);
        default:
            return engine::Vec2(turretSize.width / 2.f, turretSize.height / 2.f);
    }
}

float HitPointBoss::wreckScale(BossType kind) {
    return kind == BossType::Marine || kind == BossType::FixedTurret ? 1.f : 2.f;
}

bool HitPointBoss::swings(BossType kind) {
    return kind == BossType::Tank || kind == BossType::Factory || kind == BossType::Train;
}

nlohmann::json HitPointBoss::save() const {
    nlohmann::json record = nlohmann::json::object();
    record[kStateKey] = static_cast<std::int32_t>(state_);
    record[kHealthKey] = health_;
    record[kRotateSpeedKey] = rotateSpeed_;
    record[kTypeKey] = static_cast<std::int32_t>(type_);
    record[kRotateOldKey] = rotateOld_;
    record[kXKey] = getPositionX();
    record[kYKey] = getPositionY();
    record[kRotationKey] = getRotation();
    return record;
}

// Needs no turret and changes nothing but `check`. Health has no lower bound here because a
// killing hit can leave it negative.
bool HitPointBoss::checkRecord(const nlohmann::json& record, RecordCheck& check) {
    if (!check.object(record)) {
        return false;
    }
    check.integer(record, kStateKey, 0, static_cast<std::int64_t>(HitPointState::Dead));
    check.integer(record, kHealthKey);
    check.integer(record, kRotateSpeedKey);
    check.integer(record, kTypeKey, 0, static_cast<std::int64_t>(BossType::None));
    for (const char* key : {kRotateOldKey, kXKey, kYKey, kRotationKey}) {
        check.number(record, key);
    }
    return check.ok();
}

bool HitPointBoss::load(const nlohmann::json& record) {
    // Outside input: the record is checked whole before any of it applies.
    RecordCheck check("turret");
    if (!checkRecord(record, check)) {
        qv::core::Logger::getSystemLogger().warn("%s: %s; record refused", __PRETTY_FUNCTION__, check.fault().c_str());
        return false;
    }
    const std::int32_t state = record[kStateKey].get<std::int32_t>();
    const std::int32_t type = record[kTypeKey].get<std::int32_t>();
    state_ = static_cast<HitPointState>(state);
    health_ = record[kHealthKey].get<std::int32_t>();
    rotateSpeed_ = record[kRotateSpeedKey].get<std::int32_t>();
    // Sets the field alone: picture, anchor and bar stay as init() made them, so a record belongs
    // in a turret created with the same kind.
    type_ = static_cast<BossType>(type);
    rotateOld_ = record[kRotateOldKey].get<float>();
    setPosition(engine::Vec2(record[kXKey].get<float>(), record[kYKey].get<float>()));
    setRotation(record[kRotationKey].get<float>());
    if (healthBar_ != nullptr) {
        healthBar_->setHealth(health_);
    }
    // A dead record builds the wreck anew, sound included; a live one loaded over a dead turret
    // takes the old wreck away.
    if (state_ == HitPointState::Dead) {
        createExplode();
    } else if (explodeSprite_ != nullptr) {
        explodeSprite_->removeFromParent();
        explodeSprite_ = nullptr;
    }
    return true;
}

}  // namespace fortara
