// One destructible part of a boss (a gun turret, the factory's core, the marine's launcher): its
// hit points and health bar, the small swing of the guns between volleys, the red hit flash,
// the burning wreck it leaves and its hit shape.
//
// An engine sprite owned by the tile map; position in map points, rotation in degrees clockwise
// with 0 pointing down. The boss places, moves and aims it. Engine thread only.
#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <string>

#include "StagekitUtils.h"
#include "constants/BossType.h"
#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Sprite.h"
#include "sprites/Persistable.h"
#include "sprites/bosses/BossState.h"

namespace fortara {

class HealthBar;
class Level;
class RecordCheck;

class HitPointBoss final : public engine::Sprite, public Persistable {
public:
    // A swinging gun sweeps this far either side of its centre, at this many degrees a second.
    static constexpr float kSwingDegrees = 15.f;
    static constexpr int kSwingSpeed = 30;
    // A swinging gun turns about a point near its back.
    static constexpr float kSwingAnchorX = 0.5f;
    static constexpr float kSwingAnchorY = 0.7f;
    // The hit flash: red after this long, white again after as long again.
    static constexpr float kFlashSeconds = 0.1f;
    // The wreck: three frames over 0.4 s, for ever.
    static constexpr const char* kWreckFrame = "hit-point-explode-1.png";
    static constexpr const char* kWreckFrames = "hit-point-explode-%d.png";
    static constexpr int kWreckFrameCount = 3;
    static constexpr float kWreckSeconds = 0.4f;
    // The tank boss's barrel: points relative to the turret's position at rotation 0.
    static constexpr int kBarrelPointCount = 13;
    static const engine::Vec2 kBarrelPoints[kBarrelPointCount];

    // A turret showing `frameName` with `hitPoints` of kind `kind`; null when the sprite
    // cannot be made.
    static HitPointBoss* create(const std::string& frameName, int hitPoints, BossType kind);

    // Sprite initialisation by the engine stays reachable beside the turret's own.
    using engine::Sprite::init;

    // virtual operations, in slot order

    virtual bool init(const std::string& frameName, int hitPoints, BossType kind);
    virtual HitPointState getState() const { return state_; }
    virtual void setState(HitPointState state) { state_ = state; }
    virtual int getHealth() const { return health_; }
    virtual void setHealth(int health) { health_ = health; }
    virtual int getRotateSpeed_() const { return rotateSpeed_; }
    virtual void setRotateSpeed_(int speed) { rotateSpeed_ = speed; }
    virtual BossType getType() const { return type_; }
    virtual void setType(BossType type) { type_ = type; }
    virtual float getRotateOld() const { return rotateOld_; }
    // The swing centre.
    virtual void setRotateOld(float degrees) { rotateOld_ = degrees; }
    virtual Level* getLevel() const { return level_; }
    virtual void setLevel(Level* level) { level_ = level; }
    bool load(const nlohmann::json& record) override;
    nlohmann::json save() const override;

    // Whether a turret record is whole: every key present with a value of its type and range.
    static bool checkRecord(const nlohmann::json& record, RecordCheck& check);

    // The swing, each frame (kinds 0, 1 and 3 while alive).
    void update(float dt) override;

    // Shows that sprite frame; nothing when the frame is not in the cache.
    void setupSpriteFrame(const std::string& frameName);
    // position += offset (the boss's movement step).
    void updatePosition(const engine::Vec2& offset);
    // The flash, the sound, the damage; below 1 hit point the wreck and death.
    void bulletImpact(int damage);
    // The burning wreck, with its sound, at the kind's offset and scale.
    void createExplode();
    // Stop or restart the per-frame hook (the swing).
    void pauseHitPoint();
    void resumeHitPoint();
    engine::Rect collisionBoundingBox() const { return getBoundingBox(); }
    // Strict overlap with the box; the tank boss's turret tests its barrel points instead.
    // Inline: every tank and bullet near a boss asks each turret.
    bool hasCollisionWithOther(const engine::Rect& rect) const {
        return type_ != BossType::Tank ? StagekitUtils::isStrictIntersect(rect, getBoundingBox()) : barrelTouches(rect);
    }

    // The bar that shows the health: the turret's own child, or the tank boss's bar. May be
    // null (no bar could be made): the turret works without.
    HealthBar* getHealthBar() const { return healthBar_; }
    void setHealthBar(HealthBar* bar) { healthBar_ = bar; }
    // The wreck once dead; null before.
    engine::Sprite* getExplodeSprite() const { return explodeSprite_; }

    // The kind's wreck offset (turret node space) and scale.
    static engine::Vec2 wreckOffset(BossType kind, const engine::Size& turretSize);
    static float wreckScale(BossType kind);
    // Kinds 0, 1 and 3 swing.
    static bool swings(BossType kind);

protected:
    HitPointBoss() = default;

private:
    // One of the barrel's points, turned with the turret, inside or on the edge of `rect`.
    bool barrelTouches(const engine::Rect& rect) const;

    HitPointState state_ = HitPointState::Alive;
    int health_ = 0;
    int rotateSpeed_ = 0;
    BossType type_ = BossType::None;
    float rotateOld_ = 0.f;
    Level* level_ = nullptr;
    engine::Sprite* explodeSprite_ = nullptr;
    HealthBar* healthBar_ = nullptr;
    // The last hit's flash, run again by the next hit once it has ended: a turret under fire is
    // hit many times a second.
    engine::RefPtr<engine::Action> flash_;
    // The barrel's points turned for the pose below; not part of the turret's state.
    mutable std::array<engine::Vec2, kBarrelPointCount> barrel_{};
    mutable float barrelRotation_ = 0.f;
    mutable engine::Vec2 barrelOrigin_;
    mutable bool barrelKnown_ = false;
};

}  // namespace fortara
