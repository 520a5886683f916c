// The base of every tank on the play-field (enemies, players' tanks, kamikaze tanks): the stats
// and state flags they share, turning with the grid snap, the tiles ahead, the collision tests
// against other tanks, bosses and the base, firing (with the online fire message), taking hits,
// exploding, spawning and dropping a bonus.
//
// A tank is an engine node owned by the tile map; its position is its centre in map points, its
// content size 32 x 32 (also when shrunk: the scale halves it). The level's lists hold plain
// pointers; bullets hold a counted reference to the tank that fired them. Engine thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "constants/Direction.h"
#include "constants/Side.h"
#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Scale9Sprite.h"
#include "sprites/Persistable.h"
#include "sprites/map/ClassicGid.h"
#include "sprites/map/TileStrip.h"
#include "sprites/tanks/TankState.h"

namespace fortara {

class Bonus;
class Bullet;
class ClassicTMXMap;
class HealthBar;
class Level;
class Player;
class RecordCheck;

class Tank : public engine::Scale9Sprite, public Persistable {
public:
    using DeadCallback = std::function<void(Tank*)>;
    using FrontTiles = TileStrip;

    // The explosion animation's action tag, so it can be stopped alone.
    static constexpr int kExplodeActionTag = 1000;
    // The explosion: 9 frames "explosion-%d.png" over half a second.
    static constexpr const char* kExplosionFrames = "explosion-%d.png";
    static constexpr int kExplosionFrameCount = 9;
    static constexpr float kExplosionSeconds = 0.5f;
    // A normal tank's edge in points: four cells.
    static constexpr float kTankSize = 32.f;
    // The base's neighbourhood that counts as touching it, around its box (points).
    static constexpr float kCastleZoneLeft = 32.f;
    static constexpr float kCastleZoneBelow = 16.f;
    static constexpr float kCastleZoneWidth = 96.f;
    static constexpr float kCastleZoneHeight = 80.f;
    // The floating texts of kills and pickups: their font, opacity and life; a kill's size.
    static constexpr const char* kFloatingTextFont = "Press Start.ttf";
    static constexpr std::uint8_t kFloatingTextOpacity = 240;
    static constexpr float kFloatingTextSeconds = 1.f;
    static constexpr float kScoreTextSize = 9.f;

    bool init() override;

    // the hit warning: the damage sound (the derived classes add a colour flash)
    virtual void warningBulletImpact();

    // fields

    virtual bool getShrink() const { return shrink_; }
    virtual void setShrink(bool shrink) { shrink_ = shrink; }
    virtual int getHealth() const { return health_; }
    virtual void setHealth(int health) { health_ = health; }
    virtual int getMaxHealth() const { return maxHealth_; }
    virtual void setMaxHealth(int health) { maxHealth_ = health; }
    virtual bool getParalised() const { return paralised_; }
    virtual void setParalised(bool paralised) { paralised_ = paralised; }
    virtual bool getPaused() const { return paused_; }
    virtual void setPaused(bool paused) { paused_ = paused; }
    // Points per second.
    virtual int getMoveSpeed() const { return moveSpeed_; }
    virtual void setMoveSpeed(int speed) { moveSpeed_ = speed; }
    // The bullets' speed, points per second.
    virtual int getBlSpeed() const { return blSpeed_; }
    virtual void setBlSpeed(int speed) { blSpeed_ = speed; }
    virtual bool getShield() const { return shield_; }
    virtual void setShield(bool shield) { shield_ = shield; }
    virtual int getMaxActiveBullets() const { return maxActiveBullets_; }
    virtual void setMaxActiveBullets(int count) { maxActiveBullets_ = count; }
    virtual Side getSide() const { return side_; }
    virtual void setSide(Side side) { side_ = side; }
    virtual bool getFlash() const { return flash_; }
    virtual void setFlash(bool flash) { flash_ = flash; }
    virtual TankState getStateLive() const { return stateLive_; }
    virtual void setStateLive(TankState state) { stateLive_ = state; }
    virtual bool getAmphibious() const { return amphibious_; }
    virtual void setAmphibious(bool amphibious) { amphibious_ = amphibious; }
    // Fire power: the damage of the tank's bullets.
    virtual int getSuperPowers() const { return superPowers_; }
    virtual void setSuperPowers(int power) { superPowers_ = power; }
    // Carries a bonus pickup that drops when it is destroyed.
    virtual bool getBonus() const { return bonus_; }
    virtual void setBonus(bool bonus) { bonus_ = bonus; }
    virtual Direction getDirection() const { return direction_; }
    virtual void setDirection(Direction direction) { direction_ = direction; }
    virtual Direction getNextMove() const { return nextMove_; }
    virtual void setNextMove(Direction move) { nextMove_ = move; }
    // Not owned; null for a tank that is only a picture.
    virtual Level* getLevel() const { return level_; }
    virtual void setLevel(Level* level) { level_ = level; }
    virtual int getId() const { return id_; }
    virtual void setId(int id) { id_ = id; }
    virtual DeadCallback getDeadCallback() const { return deadCallback_; }
    virtual void setDeadCallback(const DeadCallback& callback) { deadCallback_ = callback; }
    // Milliseconds between two shots at least.
    virtual int getShootRate() const { return shootRate_; }
    virtual void setShootRate(int milliseconds) { shootRate_ = milliseconds; }

    // life

    // From alive only: exploding (sound, 0.5 s animation of tag 1000), then dead; online the
    // dead callback runs with the tank. A player's tank loses its bonuses. A player's tank as
    // killer is credited unless `noScore`: points in the duel (on its own client only), the
    // score otherwise. The killer may be null.
    virtual void explode(Tank* killer, bool noScore);
    // The kill credit of this enemy: score, floating text, dollars and the defeated count (online
    // by the killer's side, dollars on the killer's own client only). Nothing for another tank.
    void addScore(Player* killer);
    // The duel credit: this tank's reward points to the killer, shown as a floating number.
    void addPoint(Player* killer);
    // From not spawned only: spawning, then alive at the next action update.
    virtual void spawn();
    // The pickup a destroyed bonus carrier drops (active, hidden, not yet on the field); null
    // without a level or without a bonus.
    virtual Bonus* spawnBonus();
    // Duel points a kill of this tank is worth.
    virtual int getRewardPoint() const { return 1; }
    // Shows the frame of the current heading and tread frame; makes the health bar once.
    virtual void setupSprite() = 0;

    // collisions (strict overlap with the other objects' bounding boxes)

    // An alive enemy of the level other than this tank.
    virtual bool hasEnemyCollision(const engine::Rect& rect) const;
    // An alive player's tank other than this one; a kamikaze tank also deals its blow to the
    // first one it meets (nothing through a shield).
    virtual bool hasPlayerCollision(const engine::Rect& rect);
    virtual bool hasBossCollision(const engine::Rect& rect) const;
    virtual bool hasBoomTankCollision(const engine::Rect& rect) const;
    // The base's neighbourhood; false without a base.
    virtual bool hasCastleCollision(const engine::Rect& rect) const;

    // The tank record (fields of the tank base, keys "a1" to "c0"); a kamikaze tank's too.
    nlohmann::json save() const override;
    // Refuses a record that does not fit (one warning line naming the key) and changes nothing.
    bool load(const nlohmann::json& record) override;
    // Whether a tank record fits: every key but the optional "a2.1" present with its type, the
    // side, state and headings in range, the numbers finite.
    static bool checkRecord(const nlohmann::json& record, RecordCheck& check);

    // The level step's per-tank update: a tank not yet spawned spawns.
    void update(float dt) override;

    // turning

    // Takes the heading; with `snap`, also moves to the movement grid (16 points, 8 when shrunk)
    // unless the snapped box would overlap another tank or a boss.
    void rotate(Direction heading, bool snap);
    // value / step rounded half away from zero, times step.
    static float nearest(float value, float step);
    void turnAround();
    // `distance` points along a heading; nothing for no heading.
    static engine::Vec2 stepOf(Direction heading, float distance);
    // One step of this tank's speed along `heading` from its position, held inside `field` for
    // a tank of `size` (a heading other than up, right or down counts as left).
    engine::Vec2 clampedStep(Direction heading, float dt, const engine::Size& size, const engine::Size& field) const;
    // The tiles just ahead: two for a shrunk player's tank, four otherwise; the list stops at
    // the first tile outside the map and owns its records.
    FrontTiles getFrontTilesAtPosition(const ClassicTMXMap* map, const engine::Vec2& position,
                                       Direction heading) const;
    // The same tiles' kinds alone.
    KindStrip getFrontKindsAtPosition(const ClassicTMXMap* map, const engine::Vec2& position,
                                      Direction heading) const;

    // firing

    // Points per second of a bullet of that fire power.
    static float getBulletSpeed(int power);
    // One shot when alive and the fire interval has passed on the wall clock; online the fire
    // message goes first, and the local bullet only for a player's shot or on the master.
    bool fire(bool flag, bool isPlayer);
    // "cmd_player_fire" (isPlayer) or "cmd_enemy_fire".
    void requestFire(bool isPlayer, int tankId, int bulletId, const engine::Vec2& position, Direction heading,
                     float power, float speed);
    // One tank bullet from the tank's own position and heading at its own bullet speed, with the
    // given power and id, added to the level's bullets; the position, heading and speed given
    // are not used (a partner's message carries the sender's, which are out of date). Null
    // without a level.
    Bullet* addBullet(const engine::Vec2& position, Direction heading, float power, float speed, int bulletId);

    // hits

    // Applies one hit; true when the bullet is spent on this tank. The target is this tank.
    bool bulletImpact(bool friendly, int damage, Tank* target, Tank* killer);
    // The same decision without applying it; `wouldDie` tells whether it would destroy the tank.
    bool isBulletImpact(bool& wouldDie, bool friendly, int damage, Tank* target, Tank* killer) const;
    void stopActionExplode();

    HealthBar* getHealthBar() const { return healthBar_; }

protected:
    Tank() = default;

    // Whether this is a player's tank (by class, not side); the player's tank answers true.
    virtual bool isPlayerTank() const { return false; }
    // Run when the tank has become alive (after setupSprite).
    virtual void onSpawned() {}
    // Makes the health bar for `maximum` once, showing `current`; a tank without one works.
    void makeHealthBar(int maximum, int current);
    void showHealth();
    // A text in the floating-text font that stays 1 s on `parent`; none without the font.
    static void floatText(engine::Node* parent, const std::string& text, const engine::Vec2& position, float size,
                          int zOrder);
    static void giveDollars(int amount);
    // The centred box of the content size at a point.
    engine::Rect boxAt(const engine::Vec2& centre) const;

    // stage state record

    // The tank fields of a checked record.
    void readTankRecord(const nlohmann::json& record);
    // A tank read while spawning becomes alive at the next action update, one read while
    // exploding explodes from the start.
    void resumeLifeStage();
    // The records of this tank's bullets still alive, in the level's bullet order ("b9").
    nlohmann::json saveBullets() const;
    // One bullet per checked record, owned by this tank, appended to the level's bullets.
    void loadBullets(const nlohmann::json& records);
    // Whether every element of the bullet array under "b9" is a bullet record that fits.
    static bool checkBullets(const nlohmann::json& record, RecordCheck& check);

    bool shrink_ = false;
    int health_ = 100;
    int maxHealth_ = 0;
    bool paralised_ = false;
    bool paused_ = false;
    int moveSpeed_ = 0;
    int blSpeed_ = 0;
    bool shield_ = false;
    int maxActiveBullets_ = 0;
    Side side_ = Side::Enemy;
    bool flash_ = false;
    TankState stateLive_ = TankState::NotSpawned;
    bool amphibious_ = false;
    int superPowers_ = 0;
    bool bonus_ = false;
    Direction direction_ = Direction::None;
    Direction nextMove_ = Direction::None;
    Level* level_ = nullptr;
    int id_ = 0;
    DeadCallback deadCallback_;
    int shootRate_ = 0;
    // 1 or 2.
    int trackFrame_ = 1;
    // Wall-clock milliseconds of the last shot.
    std::int64_t lastFireTime_ = 0;
    // A child; null until made, or when the layout could not be read.
    HealthBar* healthBar_ = nullptr;
    // The last hit's red flash, run again by the next (runKept).
    engine::RefPtr<engine::Action> hitFlash_;

private:
    // The cells of the front strip inside the map, into `cells`; answers how many.
    std::size_t frontCellsAt(const ClassicTMXMap* map, const engine::Vec2& position, Direction heading,
                             std::array<GameCell, TileStrip::kMostTiles>& cells) const;
    void finishExplosion();
    // The explosion's animation (tag 1000), then dead.
    void runExplosion();
    // Alive (and the picture, the spawn hook) at the next action update.
    void becomeAliveNextUpdate();
};

}  // namespace fortara
