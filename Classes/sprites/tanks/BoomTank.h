// The small kamikaze tank the factory boss releases: it glides out of the factory downward,
// then again and again picks the heading that brings it nearest a chosen player's tank and drives
// that way for one to four seconds, one point a level step; touching a player's tank it deals
// its damage (its fire power) and blows up. No health, no stats, no fire, no reward.
//
// It turns by rotating its node (0 up, 90 right, 180 down, 270 left) and keeps a life state of
// its own; the tank base's stateLive stays 0. Online only the master plans the runs and sends
// each one; the partner's copy follows the runs it receives. Engine thread only.
#pragma once

#include <array>
#include <boost/shared_ptr.hpp>

#include "engine/base/Geometry.h"
#include "sfs2x/data/ISFSObject.h"
#include "sprites/tanks/Tank.h"

namespace fortara {

// One candidate heading of a re-plan.
struct Path {
    int angle = 0;        // degrees: 0, 90, 180 or 270
    engine::Vec2 step;    // unit vector of the heading
    float distance = 0.f; // from the position one point along `step` to the target
};

class BoomTank final : public Tank {
public:
    // A kamikaze tank's edge, points: two cells.
    static constexpr float kBoomTankSize = 16.f;
    // Its pictures: "tank-boom-boss-factory-1.png" and "-2.png".
    static constexpr const char* kFrameFormat = "tank-boom-boss-factory-%d.png";
    // Leaving the factory: half a second, stepping speed x 0.016 a level step while a move
    // action glides it 30 points down.
    static constexpr float kExitSeconds = 0.5f;
    static constexpr float kExitStepPerSpeed = 0.016f;
    static constexpr float kExitGlide = 30.f;
    // It leaves facing down.
    static constexpr float kExitRotation = 180.f;
    // A run lasts a whole number of seconds in this range.
    static constexpr int kShortestRunSeconds = 1;
    static constexpr int kLongestRunSeconds = 4;
    // Its explosion: the small one, 7 frames over 0.4 s.
    static constexpr int kExplosionFrameCount = 7;
    static constexpr float kExplosionSeconds = 0.4f;
    static constexpr const char* kUpdateCommand = "cmd_boomtank_update_position";

    // A kamikaze tank of `level` leaving at `speed` (points a second) and dealing `damage` on
    // contact; the caller sets its id and position and adds it to the level's kamikaze list.
    static BoomTank* create(Level* level, int speed, int damage);
    virtual bool initWithParams(Level* level, int speed, int damage);

    virtual int getDamage() const { return damage_; }
    // Its own life state: 3 alive from creation, 4 exploding, 2 dead.
    virtual TankState getState() const { return state_; }
    virtual void setState(TankState state) { state_ = state; }

    // The level step's update: contact, one step of the run, and (offline or on the master) a
    // new run once this one is over. Nothing while dead or exploding, while the level is paused
    // or while the tank is frozen.
    void update(float dt) override;
    // From alive only: the explosion sound, every action stopped, 0.4 s of explosion, then
    // dead. Credits nothing.
    void explode();
    // Kamikaze tanks are credited to nobody: any caller gets the explosion above.
    void explode(Tank* killer, bool noScore) override;

    // Whether the tank may step to `candidate` heading `angle`: inside the map, no blocking
    // tile ahead of where it stands, no alive enemy, other kamikaze tank, boss or base under
    // the candidate's box. Players' tanks do not stop it.
    bool checkPositionMove(const engine::Vec2& candidate, float angle) const;
    // Either of the two tiles ahead at `position` heading `angle` is off the map or brick,
    // steel, water or the second wall.
    bool hasTitleCollision(const engine::Vec2& position, float angle) const;
    // The re-plan's order: nearer first.
    static bool compareDistance(const Path& first, const Path& second);

    // online

    // "cmd_boomtank_update_position" with the current run.
    void requestUpdate();
    // The partner's copy takes the master's run; a message with a field missing, of another
    // type or not finite is ignored with one warning line. Nothing on the master.
    void handleUpdatePosition(const boost::shared_ptr<Sfs2X::ISFSObject>& params);
    // Takes a run already checked by its receiver: rotation, position, step and the leg's
    // length, the leg's timer from 0.
    void applyRun(float rotation, const engine::Vec2& position, const engine::Vec2& step, float legSeconds);

    // Alternates the picture.
    void setupSprite() override;

    int getTrackFrame() const { return trackFrame_; }
    float getSegmentElapsed() const { return segmentElapsed_; }
    float getSegmentDuration() const { return segmentDuration_; }
    const engine::Vec2& getStepVector() const { return stepVector_; }
    int getTargetIndex() const { return targetIndex_; }
    void setTargetIndex(int index) { targetIndex_ = index; }

protected:
    BoomTank() = default;

private:
    // What one update has already asked about where the tank stands: nothing moves between its
    // questions, and a re-plan tries one candidate at each of four angles.
    struct MoveAnswers {
        engine::Vec2 position;
        // The cell under `position`, once a tile test has asked.
        GameCell centre;
        bool centreKnown = false;
        engine::Vec2 candidate;
        // -1 not asked yet; else whether no box stands on the candidate's place.
        int candidateClear = -1;
        // By quarter (0, 90, 180, 270 degrees): -1 not asked yet, else the tile test's answer.
        std::array<int, 4> tilesAhead{{-1, -1, -1, -1}};
    };
    // hasTitleCollision from the cell under the tank and a quarter (0, 90, 180 or 270; any
    // other value stands).
    static bool tilesStop(const ClassicTMXMap& map, const GameCell& at, int quarter);
    // checkPositionMove answered from (and into) the answers of this update.
    bool mayMove(const engine::Vec2& candidate, float angle, MoveAnswers& asked) const;
    // No alive enemy, other kamikaze tank, boss or base under the candidate's box.
    bool placeClear(const engine::Vec2& candidate) const;
    // A new run towards the target; false, with nothing changed, when there is no player's tank
    // or every heading is refused.
    bool replan(MoveAnswers& asked);
    void finishExplosion();

    int damage_ = 0;
    TankState state_ = TankState::Alive;
    float segmentElapsed_ = 0.f;
    float segmentDuration_ = kExitSeconds;
    engine::Vec2 stepVector_;
    int targetIndex_ = 0;
};

}  // namespace fortara
