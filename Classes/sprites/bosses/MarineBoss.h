// The warship boss of stages 25 to 150 (every 25th): it lies still near the top of the map, its
// two guns fire the volleys at the base, its launcher sends a rocket at a player every few
// seconds, and a hit on any turret makes it dive out of reach a while later.
//
// The body sits in a clipping node on the map that shows less of it at each dive stage; the
// turrets, the dive picture, the rocket's marker and blast are on the map itself. The dive's two
// waits run on a hidden child node of their own, so a new hit can cancel them and a pause can
// freeze them. Engine thread only.
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "engine/base/Geometry.h"
#include "sprites/bosses/BaseBoss.h"

namespace engine {
class ClippingRectangleNode;
class Node;
class Sprite;
}  // namespace engine

namespace fortara {

class ClassicTMXMap;
class Level;

class MarineBoss : public BaseBoss {
public:
    // The body's centre is this high on the map, at the map's middle.
    static constexpr float kBodyY = 370.f;
    // Turret list indexes: the launcher first; volleys start from the first gun.
    static constexpr int kLauncherIndex = 0;
    static constexpr int kFirstGunIndex = 1;
    // The turrets' places from the body's centre.
    static constexpr engine::Vec2 kLauncherOffset{-6.f, 18.f};
    static constexpr engine::Vec2 kLeftGunOffset{-32.f, -8.f};
    static constexpr engine::Vec2 kRightGunOffset{16.f, -8.f};
    // Dive stages: 0 afloat, 1 to 5 sinking or rising, 6 under water.
    static constexpr int kAfloatStage = 0;
    static constexpr int kUnderWaterStage = 6;
    // The stage at which the turrets go under and come up again.
    static constexpr int kTurretsStage = 5;
    // A dive starts this long after the last hit; the stages are this far apart; the ship stays
    // down this long.
    static constexpr float kDiveDelaySeconds = 3.f;
    static constexpr float kDiveStageSeconds = 0.3f;
    static constexpr float kUnderWaterSeconds = 3.f;
    // The launcher's animation, the rocket's flight to the blast, the blast's animation, and the
    // blast's reach to the ground.
    static constexpr int kLaunchFrames = 12;
    static constexpr float kLaunchSeconds = 1.2f;
    static constexpr float kRocketFlightSeconds = 2.2f;
    static constexpr int kBlastFrames = 13;
    static constexpr float kBlastSeconds = 1.3f;
    static constexpr float kBlastImpactSeconds = 0.4f;
    // The blast area: a square this far inside the marker's box and this wide, in unscaled
    // points (the marker is 64 wide: the middle 48).
    static constexpr float kBlastInset = 8.f;
    static constexpr float kBlastSide = 48.f;
    // The marker turns this far, then fades out and in, each in this time.
    static constexpr float kMarkerTurnDegrees = 45.f;
    static constexpr float kMarkerStepSeconds = 0.1f;
    // Drawing orders on the map: the ship with the bosses, the rocket over everything.
    static constexpr int kShipZOrder = 6;
    static constexpr int kTurretZOrder = 8;
    static constexpr int kRocketZOrder = 123456;
    // The dive picture sits this far left of the body's centre.
    static constexpr float kDiveSpriteOffsetX = -4.f;
    // The launcher's health bar: at mid width, this high up its picture.
    static constexpr float kLauncherBarHeightFraction = 0.7f;
    // "x1" of the rocket form of the fire message.
    static constexpr std::int32_t kRocketForm = 0;

    // scheduler keys on the boss
    static constexpr const char* kFireKey = "marineFire";
    static constexpr const char* kRocketKey = "shootRocket";
    static constexpr const char* kDiveStepKey = "setupSpriteFrame";
    static constexpr const char* kBlastKey = "effectEndRocket";
    static constexpr const char* kImpactKey = "collisionRocket";

    // pictures
    static constexpr const char* kBodyFrame = "boss-marine-back-ground.png";
    static constexpr const char* kLauncherFrame = "boss-marine-rocket-go-1.png";
    static constexpr const char* kGunFrame = "boss-marine-hit-point.png";
    static constexpr const char* kMarkerFrame = "boss-marine-area-rocket.png";
    static constexpr const char* kBlastFrame = "boss-marine-rocket-end-1.png";
    static constexpr const char* kDiveFrame = "boss-marine-anim-1.png";
    static constexpr const char* kLaunchFormat = "boss-marine-rocket-go-%d.png";
    static constexpr const char* kBlastFormat = "boss-marine-rocket-end-%d.png";
    static constexpr const char* kDiveFramePrefix = "boss-marine-anim-";

    // Clipping regions by dive stage, around the body's centre.
    static const std::array<engine::Rect, 6> kClipRects;
    // Marker and blast scale, and the blast's place from the marker, by config index.
    static const std::array<float, 6> kBlastScales;
    static const std::array<engine::Vec2, 6> kBlastOffsets;

    // Null, with one error line, when the boss cannot be made.
    static MarineBoss* create(ClassicTMXMap* map, Level* level, int indexConfig);
    virtual bool init(ClassicTMXMap* map, Level* level, int indexConfig);

    // Seconds between two rockets.
    virtual int getSpeedRocket() const { return speedRocket_; }
    virtual void setSpeedRocket(int seconds) { speedRocket_ = seconds; }
    // Damage of one blast to each tank it catches.
    virtual int getDamageRocket() const { return damageRocket_; }
    virtual void setDamageRocket(int damage) { damageRocket_ = damage; }

    // The ship lies still.
    void update(float) override {}

    // pause: the volley, rocket and dive-step timers stop; the dive's waits freeze
    void pauseBoss() override;
    // The volley and rocket timers again, the dive's waits go on, and the dive step only if it
    // was running at the pause.
    void resumeBoss() override;

    // A volley at the base, unless the ship is dead or diving.
    void fire(float seconds) override;
    // After a hit: offline and on the online master the dive is (re)armed; the partner waits
    // for the master's message. Nothing while diving, dead or paused.
    void diveBoss() override;
    // Nothing is hit while the ship is dead or diving; its body never stops a bullet.
    bool checkCollisionBoss(const engine::Rect& rect, bool apply, int damage, Player* player) override;

    // dive

    // Cancels a pending dive and starts the 3 s wait before it anew.
    void animateDive();
    // One dive stage, every 0.3 s while the step runs.
    void setupSpriteFrame(float seconds);
    // "cmd_boss_update_position" with the stamp and the boss id.
    void requestDive();

    // rockets

    // Every speedRocket seconds: a rocket at a player picked by chance (the master's choice online).
    void shootRocket(float seconds);
    // The marker at the target, the launch, and the blast 2.2 s later.
    void addRocket(const engine::Vec2& target);
    void effectEndRocket(float seconds);
    // The blast reaches the ground: every live player's tank in the square is hit.
    void collisionRocket(float seconds);
    // "cmd_boss_fire", rocket form: the stamp, the boss id, "x1" 0 and the target.
    void requestFireRocket(const engine::Vec2& target);

    // online, on the partner

    // The rocket form starts the rocket; the bullet form goes to the base.
    void handleFire(const Params& params) override;
    // The master's dive.
    void handleUpdatePosition(const Params& params) override;

    // record: the common boss record with the dive fields
    bool load(const nlohmann::json& record) override;
    bool checkOwnRecord(const nlohmann::json& record, RecordCheck& check) const override;
    nlohmann::json save() const override;

    // state, for the level and the tests
    int getDiveStage() const { return diveStage_; }
    int getSubmerged() const { return submerged_; }
    int getDiveStep() const { return diveStep_; }
    bool isDiving() const { return diving_; }
    engine::ClippingRectangleNode* getClipNode() const { return clipNode_; }
    engine::Sprite* getDiveSprite() const { return diveSprite_; }
    engine::Sprite* getRocketMarker() const { return rocketMarker_; }
    engine::Sprite* getRocketBlast() const { return rocketBlast_; }
    engine::Node* getTimerNode() const { return timerNode_; }
    // The blast area of a rocket landing now, map points.
    engine::Rect blastArea() const;

protected:
    MarineBoss() = default;

private:
    // The volley and rocket timers.
    void scheduleTimers();
    void scheduleDiveStep();
    void stopDiveStep();
    // After a record: the picture of the restored stage, and the dive carried on.
    void showDiveState();
    // The 3 s under water, then the way up.
    void waitUnderWater();

    int speedRocket_ = 0;
    int damageRocket_ = 0;
    engine::Sprite* rocketMarker_ = nullptr;
    engine::Sprite* rocketBlast_ = nullptr;
    engine::Sprite* diveSprite_ = nullptr;
    engine::ClippingRectangleNode* clipNode_ = nullptr;
    engine::Node* timerNode_ = nullptr;
    int submerged_ = 0;
    int diveStage_ = 1;
    int diveStep_ = 1;
    bool diving_ = false;
    // The dive step's timer is running (kept through a pause, which stops the timer itself).
    bool diveStepRunning_ = false;
};

}  // namespace fortara
