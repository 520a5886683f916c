// The helicopter boss: a rotor over a single gun pod that flies straight passes across the
// whole map, each along the row or column of a player picked at random, entering from the side
// farthest from that player and leaving on the opposite one. Its pod fires volleys along the
// flight, never while it hangs over the base; its body blocks neither tanks nor bullets.
//
// The body (this node) is the spinning rotor; the pod is its only turret and stands for the
// helicopter's size. Online only the master plans where a pass goes (the out-of-screen test and
// the player drawn) and sends it; the partner plans the same pass from the message. Engine
// thread only.
#pragma once

#include <array>
#include <nlohmann/json.hpp>

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "sprites/bosses/BaseBoss.h"

namespace fortara {

// One candidate pass.
struct PathMove {
    int angle = 0;              // the pod's rotation on this pass, degrees
    float distance = 0.f;       // from the entry point to the target, points
    engine::Vec2 turretOffset;  // the pod from the body
    engine::Vec2 direction;     // unit vector of the flight
    engine::Vec2 entry;         // where the body starts
};

class HelicopterBoss : public BaseBoss {
public:
    // Entry sides, the order of the per-side lists.
    enum EntrySide : int { Top = 0, Bottom = 1, Left = 2, Right = 3 };
    static constexpr std::size_t kEntrySides = 4;

    // Pictures.
    static constexpr const char* kBodyFrame = "boss-helicopter-fan.png";
    static constexpr const char* kTurretFrame = "boss-helicopter-hit-point.png";
    // Body and pod share one drawing order over everything on the map; the body is added last,
    // so the rotor is drawn over the pod.
    static constexpr int kDrawOrder = 123456;
    // Where it hovers at creation: the middle of the map's width, these heights.
    static constexpr float kStartBodyY = 300.f;
    static constexpr float kStartTurretY = 328.f;
    // The rotor turns 45 degrees every 0.1 s.
    static constexpr float kRotorStepDegrees = 45.f;
    static constexpr float kRotorStepSeconds = 0.1f;
    // The rotor's sound comes back at this interval, a little under a second so it never gaps.
    static constexpr float kRotorSoundSeconds = 0.95f;
    static constexpr const char* kFireKey = "helicopterFire";
    static constexpr const char* kRotorSoundKey = "helicopterRotorSound";
    // No volley while the live pod overlaps this box round the base at the bottom middle.
    static constexpr float kNoFireX = 144.f;
    static constexpr float kNoFireY = 0.f;
    static constexpr float kNoFireWidth = 128.f;
    static constexpr float kNoFireHeight = 80.f;
    // Entry margins beyond the map, points: the top and right entries sit 36 past the half
    // size, the left one 20; the bottom one is 20 above (not below) the half height, so a pod
    // under 40 points high starts inside the field.
    static constexpr float kFarEntryMargin = 36.f;
    static constexpr float kNearEntryMargin = 20.f;

    // record keys of its own (beside the boss record's)
    struct OwnKeys {
        static constexpr const char* newPath = "e3";
        static constexpr const char* stepX = "e4";
        static constexpr const char* stepY = "e5";
        static constexpr const char* targetX = "e1";
        static constexpr const char* targetY = "e2";
    };
    // keys of its movement message
    struct MessageKeys {
        static constexpr const char* deltaTime = "delta_time";
        static constexpr const char* id = "b8";
        static constexpr const char* positionX = "b1";
        static constexpr const char* positionY = "b2";
        static constexpr const char* targetX = "e1";
        static constexpr const char* targetY = "e2";
        // Read for the body's rotation; the message never carries it, so it reads as 0.
        static constexpr const char* rotation = "b9";
    };

    // The per-side tables, in the order top, bottom, left, right.
    static const std::array<engine::Vec2, kEntrySides> kTurretOffsets;
    static const std::array<float, kEntrySides> kEntryAngles;
    static const std::array<engine::Vec2, kEntrySides> kEntryDirections;

    // An autoreleased helicopter of appearance `indexConfig` on `map`, flying; null when it
    // cannot be made.
    static HelicopterBoss* create(ClassicTMXMap* map, Level* level, int indexConfig);
    virtual bool init(ClassicTMXMap* map, Level* level, int indexConfig);
    using BaseBoss::init;

    // The per-frame hook: dead, it stops the rotor; otherwise the out-of-screen test (offline
    // or on the master) and the movement step.
    void update(float dt) override;
    // Rotor and both timers stopped or restarted with the base's pause and resume.
    void pauseBoss() override;
    void resumeBoss() override;
    // The base's volley, unless dead or over the base.
    void fire(float dt) override;
    // "cmd_boss_update_position": body position and target.
    void requestUpdate() override;
    // The partner takes the master's next pass; a message for another id, or with a field
    // missing, of another type or not finite, is ignored.
    void handleUpdatePosition(const Params& params) override;
    bool load(const nlohmann::json& record) override;
    bool checkOwnRecord(const nlohmann::json& record, RecordCheck& check) const override;
    nlohmann::json save() const override;

    // Past the map by more than the pod's height on a side it is not flying in from: a new pass
    // over a newly drawn player, sent by the master.
    void checkOutOfScreen();
    // One movement step of `dt` seconds, planning a new pass first when one is due.
    void move(float dt);
    // Farthest first.
    static bool compareDistance(const PathMove& first, const PathMove& second);
    // The rotor's sound, unless dead or the level is paused.
    void soundFlyBoss(float dt);

    // The four candidate passes over `target` for a helicopter of `size` on a field of
    // `field`, by side, unsorted.
    static std::array<PathMove, kEntrySides> candidatePaths(const engine::Vec2& target,
                                                            const engine::Size& size,
                                                            const engine::Size& field);

    const engine::Size& getTurretSize() const { return turretSize_; }
    int getNewPath() const { return newPath_; }
    const engine::Vec2& getStep() const { return step_; }
    const engine::Vec2& getTarget() const { return target_; }
    engine::Action* getFanAction() const { return fanAction_.get(); }
    // The no-fire box as a rectangle.
    static engine::Rect noFireRect();

protected:
    HelicopterBoss() = default;

private:
    HitPointBoss* turret() const;
    // A player drawn with the engine's generator; false, with `target_` kept, without players.
    bool drawTarget();
    void startRotor();
    void stopRotor();
    void startTimers();
    void stopTimers();
    void planPath(float dt);

    engine::Size turretSize_;
    int newPath_ = 1;
    engine::Vec2 step_;
    engine::RefPtr<engine::Action> fanAction_;
    engine::Vec2 target_;
};

}  // namespace fortara
