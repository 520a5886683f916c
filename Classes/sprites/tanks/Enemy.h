// The computer's tank: made by the spawner at an entry point on the map edge with the stats of
// its kind from the bot table, it drives in, and carries (one in six, never the first) a bonus
// pickup that drops when it is destroyed. Made without a level it is only a picture of its
// kind, alive at once and facing up. Drawn grey; a bonus carrier blinks in its own colours.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "sprites/tanks/Tank.h"

namespace fortara {

class ClassicTMXMap;

class Enemy final : public Tank {
public:
    // The decision timer's period: online the partner needs the master's messages in time.
    static constexpr float kOfflineDecisionSeconds = 0.35f;
    static constexpr float kOnlineDecisionSeconds = 0.45f;
    // One enemy in this many carries a bonus (by the number still to come).
    static constexpr std::size_t kBonusCarrierEvery = 6;
    // A bonus carrier's blink: ticks (practically for ever) a third of a second apart.
    static constexpr unsigned int kBlinkTicks = 1000000;
    static constexpr float kBlinkSeconds = 1.f / 3.f;
    // Each phase of the hit flash.
    static constexpr float kHitFlashSeconds = 0.1f;
    // The entry points' edges: top row, left and right columns, bottom row (map points), and
    // how far outside the visible field an enemy starts (half a tank).
    static constexpr float kTopEntryY = 400.f;
    static constexpr float kBottomEntryY = 16.f;
    static constexpr float kLeftEntryX = 16.f;
    static constexpr float kRightEntryX = 400.f;
    static constexpr float kOutsideLow = -16.f;
    static constexpr float kOutsideHigh = 432.f;
    // The decision timer starts this long after creation, so a new enemy first drives in.
    static constexpr float kDecisionStartSeconds = 1.f;
    // A tick fires, and an unblocked enemy changes its heading, this often.
    static constexpr float kFireChance = 0.4f;
    static constexpr float kTurnChance = 0.4f;
    // How far behind an enemy a player's tank makes it turn round, by difficulty (points).
    static constexpr float kEasyReach = 0.f;
    static constexpr float kMediumReach = 50.f;
    static constexpr float kHardReach = 100.f;
    // An enemy whose box origin leaves 0..400 on either axis is off the field: it counts as
    // blocked, so it picks another heading.
    static constexpr float kBoxOriginLimit = 400.f;
    // generatePath: the runs are whole cells, 1 to 26 of them past the 16-point grid.
    static constexpr int kPathCellChoices = 26;
    static constexpr float kPathCell = 8.f;
    static constexpr float kPathGrid = 16.f;

    // An enemy of `kind` on `level` (added to its map, not yet to its list) entering at `entry`
    // facing `heading`; the stats come from entry `kind` of the bot table. Null on failure.
    static Enemy* create(ClassicTMXMap* map, Level* level, int kind, const engine::Vec2& entry, Direction heading,
                         const nlohmann::json& stats);
    // A picture of the kind at `position`, facing up.
    static Enemy* create(ClassicTMXMap* map, int kind, const engine::Vec2& position, const nlohmann::json& stats);
    virtual bool initWithParams(ClassicTMXMap* map, Level* level, int kind, const engine::Vec2& position,
                                Direction heading, const nlohmann::json& stats);

    virtual int getType() const { return type_; }
    virtual float getMoveAndShootInterval() const { return moveAndShootInterval_; }
    // Score and dollars for the killer.
    virtual int getReward() const { return reward_; }
    // The kind: the entry of the bot table and of the tank catalogue.
    virtual int getIndexConfig() const { return indexConfig_; }

    // Whether a new enemy of the level carries a bonus: not while the field is empty or holds a
    // carrier; otherwise when the number of enemies still to come is a multiple of six.
    bool shouldCarryBonus() const;
    // Places the enemy half a tank outside the edge of its entry point, heading inward. An
    // entry on no edge leaves it where it is.
    void initPosition(const engine::Vec2& entry);

    // behaviour

    // The level step's update: spawning, then one movement step.
    void update(float dt) override;
    // The repeating decision timer: every moveAndShootInterval a new heading and, at random, a
    // shot. Online only the master decides, and sends each decision.
    void tryMoveAndShoot();
    // The next heading: none when not alive; a blocked enemy takes one of the other four
    // options (standing still included), a free one keeps its heading or, at random, does so.
    Direction getMoveDecision();
    // One movement step along nextMove (turning first, around too when a player's tank is
    // close behind on medium and hard); walls, tanks, bosses and the base stop it.
    void move(float dt);
    // An alive player's tank in the strip covering the enemy and the difficulty's reach behind it.
    bool detectPlayerNearby(Direction heading);
    // A front tile at the current position and heading is brick, steel or water.
    bool isIntersectWithObstacles() const;
    // "cmd_enemy_update_position" with the position and `heading`.
    void sendMyPosition(Direction heading, bool turnAround);
    // Turns and answers a run of waypoints one speed-step apart; empty when the speed is not
    // above 0. No play rule uses it.
    std::vector<engine::Vec2> generatePath(Direction heading, bool snap);

    bool getCanMoveThrough() const { return canMoveThrough_; }
    void setCannotMoveThrough() { canMoveThrough_ = false; }
    // The red phase of the hit flash (on) or the grey one.
    void changeStateSprite(bool on);
    bool getBlinkOn() const { return blinkOn_; }
    bool getHitTint() const { return hitTint_; }

    // drawing

    void setupSprite() override;
    // Starts the carrier's blink.
    void flash();
    // The damage sound, then a red flash of 0.1 s.
    void warningBulletImpact() override;
    int getRewardPoint() const override { return 1; }

    // The tank record plus "d0" to "d4" and the bullets still alive under "b9".
    nlohmann::json save() const override;
    // The tank fields, "d0" to "d4", the bullets (appended to the level's), the picture. A
    // record that does not fit is refused (one warning line naming the key), nothing changes.
    bool load(const nlohmann::json& record) override;
    // Whether an enemy record fits: the tank record's rules, the kind 0 to 24, the bullets.
    static bool checkRecord(const nlohmann::json& record, RecordCheck& check);

protected:
    Enemy() = default;

    void onSpawned() override;

private:
    // The four stats of the kind's row; a missing or non-integer one reads as 1 (one error line).
    void readStats(const nlohmann::json& stats);
    void blinkTick();
    // One tick of the decision timer.
    void decide();
    // A wall in front: a new decision now (online the master's, sent).
    void redecideAtWall();
    // The strip of detectPlayerNearby for a reach; empty for no heading.
    engine::Rect behindStrip(Direction heading, float reach) const;

    int type_ = 0;
    float moveAndShootInterval_ = kOfflineDecisionSeconds;
    int reward_ = 0;
    int indexConfig_ = 0;
    bool blinkOn_ = false;
    bool canMoveThrough_ = true;
    ClassicTMXMap* map_ = nullptr;
    bool hitTint_ = false;
};

}  // namespace fortara
