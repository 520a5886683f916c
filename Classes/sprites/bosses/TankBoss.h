// The boss of stages 5, 30, 55, 80, 105 and 130: a large tank with one long-barrelled turret
// that drives round the bands along the map's edges, turns back at random times, crushes the
// players' tanks it runs into and stops for the aimed volleys of every boss.
//
// The body is drawn in the tile map under its turret and its health bar, which the turret
// shares. The sign of the move speed gives the way along the current axis: positive is right
// or up. Movement runs on the boss's own per-frame hook with the frame time; the direction
// decisions are the master's online. Engine thread only.
#pragma once

#include <nlohmann/json.hpp>

#include "constants/Direction.h"
#include "sprites/bosses/BaseBoss.h"

namespace fortara {

class ClassicTMXMap;
class HealthBar;
class Level;

class TankBoss : public BaseBoss {
public:
    // Drawing orders in the map: the body under the tanks' turret and bar.
    static constexpr int kBodyZOrder = 6;
    static constexpr int kTurretZOrder = 8;
    static constexpr int kBarZOrder = 9;
    // It enters along the top band.
    static constexpr float kStartY = 350.f;
    // The first decision comes after this long; later ones after 3 to 10 whole seconds.
    static constexpr float kFirstTurnSeconds = 5.f;
    static constexpr int kMinTurnSeconds = 3;
    static constexpr int kMaxTurnSeconds = 10;
    // The bands it keeps to: the bottom one leaves room for the base's row, the top one less.
    static constexpr float kBottomMargin = 48.f;
    static constexpr float kTopMargin = 20.f;
    // A player's tank under it loses this much on every frame of contact.
    static constexpr int kCrushDamage = 100;
    // The bar rides above the body by this share of its extent across the axis of motion.
    static constexpr float kBarLift = 0.58f;
    // The treads change picture this often; the engine sounds this often.
    static constexpr float kTreadSeconds = 0.1f;
    static constexpr float kEngineSoundSeconds = 0.6f;
    static constexpr int kTreadFrameCount = 3;
    // The turret turns about a point near its back.
    static constexpr float kTurretAnchorX = 0.5f;
    static constexpr float kTurretAnchorY = 0.7f;
    // Its body is drawn sideways; it turns this far for the map's sides.
    static constexpr float kVerticalRotation = 90.f;

    static constexpr const char* kTreadFrameFormat = "boss-tank-back-ground-%d.png";
    static constexpr const char* kTurretFrame = "boss-tank-hit-point.png";

    // Keys of its three timers.
    static constexpr const char* kFireKey = "tankBossFire";
    static constexpr const char* kTreadKey = "tankBossTreads";
    static constexpr const char* kEngineSoundKey = "tankBossEngine";

    // Its own fields in the boss record.
    struct OwnKeys {
        static constexpr const char* turnInterval = "d6";
        static constexpr const char* turnElapsed = "d5";
        static constexpr const char* referenceDirection = "d2";
        static constexpr const char* horizontal = "d4";
        static constexpr const char* treadFrame = "d7";
    };
    // Its own fields in the movement message (beside "delta_time", the id and the position).
    struct MessageKeys {
        static constexpr const char* moveSpeed = "d3";
        static constexpr const char* horizontal = "d4";
        static constexpr const char* turnElapsed = "d5";
        static constexpr const char* turnInterval = "d6";
        static constexpr const char* referenceDirection = "d2";
    };

    // The boss laid out on `map` for `level` at configuration index `indexConfig`; null, with one
    // error line and nothing left on the map, when the map or the level is missing or the index
    // is outside the tables. A missing picture only leaves that part blank.
    static TankBoss* create(ClassicTMXMap* map, Level* level, int indexConfig);

    using BaseBoss::init;

    void pauseBoss() override;
    void resumeBoss() override;
    // The volley, unless dead.
    void fire(float dt) override;
    void requestUpdate() override;
    // The master's movement message: ignored for another boss id, and with one warning line
    // when a field is missing, of another type, not finite or not a heading.
    void handleUpdatePosition(const Params& params) override;
    bool load(const nlohmann::json& record) override;
    bool checkOwnRecord(const nlohmann::json& record, RecordCheck& check) const override;
    nlohmann::json save() const override;

    virtual bool init(ClassicTMXMap* map, Level* level, int indexConfig);

    // Per frame while alive and the level is not paused: the decision (offline or on the
    // master), then the movement step.
    void update(float dt) override;

    // The random pick of a direction on the current axis, and every turnInterval seconds the
    // decision whether to reverse.
    void tryMoveAndShoot(float dt);
    // One movement step along the axis, stopped by enemies that may not be passed, crushing
    // players, turning the corner at the bands' edges, carrying the turret and the bar along.
    void move(float dt);
    // The next tread picture (the seconds are not read).
    void setupSpriteFrame(float dt);
    // The engine sound, unless dead or the level is paused (the seconds are not read).
    void soundTankMove(float dt);
    // The volleys' state callback: the treads stand still while one runs.
    void onStateUpdateChanged(bool turning);
    // Up, right, down or left, from the axis and the sign of the speed.
    Direction getMoveDirection() const;

    float getTurnInterval() const { return turnInterval_; }
    void setTurnInterval(float seconds) { turnInterval_ = seconds; }
    float getTurnElapsed() const { return turnElapsed_; }
    void setTurnElapsed(float seconds) { turnElapsed_ = seconds; }
    Direction getReferenceDirection() const { return referenceDirection_; }
    bool getHorizontal() const { return horizontal_; }
    void setHorizontal(bool horizontal) { horizontal_ = horizontal; }
    int getTreadFrame() const { return treadFrame_; }
    bool getTreadsTurning() const { return treadsTurning_; }
    // Null when no bar could be made: the boss then runs without one.
    HealthBar* getHealthBar() const { return healthBar_; }

protected:
    TankBoss() = default;

private:
    void startTimers();
    void stopTimers();
    void showTreadFrame();
    void placeHealthBar(const engine::Vec2& position);

    float turnInterval_ = kFirstTurnSeconds;
    float turnElapsed_ = 0.f;
    Direction referenceDirection_ = Direction::Right;
    bool horizontal_ = true;
    int treadFrame_ = 1;
    HealthBar* healthBar_ = nullptr;
    bool treadsTurning_ = true;
};

}  // namespace fortara
