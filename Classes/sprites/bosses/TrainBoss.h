// The armoured train: three swinging gun turrets on a body that runs left and right along a
// track near the top of the map. At a track end it stops, turns round and waits for its next
// salvo; every fireSpeed seconds it halts for one second while each live turret fires one
// bullet straight along its swing. It does not fire aimed volleys.
//
// Online the master tests the track ends and fires; it sends a pause form of the movement
// message at each end and a resume form with each salvo. The partner runs on its own between
// them. Engine thread only.
#pragma once

#include "engine/base/Geometry.h"
#include "sprites/bosses/BaseBoss.h"

namespace fortara {

class TrainBoss : public BaseBoss {
public:
    static constexpr const char* kBodyFrame = "boss-train-back-ground.png";
    static constexpr const char* kRailFrame = "boss-train-railway.png";
    static constexpr const char* kTurretFrame = "boss-train-hit-point.png";
    // The track: this many rails this far apart from x = 0, at the train's height.
    static constexpr int kRailCount = 23;
    static constexpr float kRailSpacing = 19.f;
    static constexpr float kTrackY = 374.f;
    // The turrets' places along the body, from its centre, left to right.
    static constexpr float kTurretOffsets[] = {-50.f, 44.f, 124.f};
    // Drawing orders: the track under the body, the turrets over it.
    static constexpr int kRailZOrder = 3;
    static constexpr int kBodyZOrder = 6;
    static constexpr int kTurretZOrder = 8;
    // A salvo halts the train this long.
    static constexpr float kHaltSeconds = 1.f;
    // Bullets leave this far under the turret's anchor.
    static constexpr float kMuzzleDrop = 6.f;
    // The fire timer's key and the halt's action tag.
    static constexpr const char* kFireKey = "trainFire";
    static constexpr int kHaltActionTag = 6101;
    // "f3" of the movement message: the pause form and the resume form.
    static constexpr const char* kPauseForm = "f4";
    static constexpr const char* kResumeForm = "f5";

    // Record keys of the train's own fields.
    struct TrainKeys {
        static constexpr const char* nextPositionX = "f1";
        static constexpr const char* nextPositionY = "f2";
        static constexpr const char* stopped = "f6";
    };

    // The train of configuration `indexConfig` laid out on `map`; autoreleased; null, with an
    // error line, without a map or a level or for an index off the tables.
    static TrainBoss* create(ClassicTMXMap* map, Level* level, int indexConfig);

    using BaseBoss::init;
    virtual bool init(ClassicTMXMap* map, Level* level, int indexConfig);

    // Runs along the track; offline and on the master it stops and turns round at the ends.
    void update(float dt) override;
    // The base's pause and resume, with the train's hook and fire timer; a stopped train stays
    // stopped after a resume until a salvo ends.
    void pauseBoss() override;
    void resumeBoss() override;
    // The salvo: nothing while dead, while the level is paused or online on the partner.
    void fire(float dt) override;
    // The train sends its two forms itself; nothing here.
    void requestUpdate() override;
    // The pause form ("f3" "f4") or the resume form ("f5"); anything else is ignored. A message
    // with a field missing, of another type or not finite is ignored with one warning line.
    void handleUpdatePosition(const Params& params) override;
    // The base's bullet, then every live turret stops its swing, as the master's salvo does.
    void handleFire(const Params& params) override;
    bool load(const nlohmann::json& record) override;
    bool checkOwnRecord(const nlohmann::json& record, RecordCheck& check) const override;
    nlohmann::json save() const override;

    // "cmd_boss_update_position", pause and resume forms.
    void requestPause();
    void requestResume();
    void handlePause(const Params& params);
    void handleResume(const Params& params);

    bool isStopped() const { return stopped_; }
    void setStopped(bool stopped) { stopped_ = stopped; }
    const engine::Vec2& getNextPosition() const { return nextPosition_; }
    // The track ends' bounds for the body's x: twice the first turret's width, and the level's
    // width less half of (train width - first turret's width).
    float leftEnd() const;
    float rightEnd() const;

protected:
    TrainBoss() = default;

private:
    void scheduleFire();
    // Stops the hook and the train; after 1 s the salvo's end.
    void halt();
    // Unless paused: the live turrets swing and the train's hook runs again; then not stopped.
    void endHalt();

    bool stopped_ = false;
    engine::Vec2 nextPosition_;
};

}  // namespace fortara
