// What the five boss kinds share: stats from the boss tables by configuration index, aimed
// volleys of their turrets, boss bullets, hit tests, death and its reward, pause and resume,
// the online messages and the master rule, and the boss record.
//
// A boss is an engine nine-slice sprite owned by the node it is added to (the tile map, or a
// clipping node in it); its turrets are sprites of the tile map too, listed in creation order.
// The level and the boss manager hold plain pointers. Positions are map points, rotations
// degrees clockwise. Engine thread only: the boss's per-frame hook, its keyed timers and
// actions, and calls from the level step, the bullets and the online level.
//
// A kind derives from this class, calls init(kind) and setupInfoBoss from its own init, lays
// out its body and turrets, and starts its hook and timers. Its creator is declared in
// sprites/bosses/BossKinds.h.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "constants/BossType.h"
#include "constants/Direction.h"
#include "constants/Side.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Scale9Sprite.h"
#include "sfs2x/data/ISFSObject.h"
#include "sprites/Persistable.h"
#include "sprites/bosses/BossState.h"

namespace Sfs2X {
class SFSObject;
}

namespace fortara {

enum class SoundEffect : std::int32_t;
struct BossTableSet;
class Bullet;
class ClassicTMXMap;
class HitPointBoss;
class Level;
class Player;
class RecordCheck;

class BaseBoss : public engine::Scale9Sprite, public Persistable {
public:
    using Params = boost::shared_ptr<Sfs2X::ISFSObject>;
    using StateUpdateCallback = std::function<void(bool)>;

    // Every boss answers to this id in online messages.
    static constexpr int kBossId = 100;
    // Move factors are in units of 45 points a second.
    static constexpr float kMoveSpeedUnit = 45.f;
    // A volley: the aim turns over 0.5 s, then one step every 0.4 s.
    static constexpr float kAimSeconds = 0.5f;
    static constexpr float kVolleyStepSeconds = 0.4f;
    // The volley's action tag on the boss, so tests and kinds can find it.
    static constexpr int kVolleyActionTag = 5901;
    // Death: 30 large explosions 0.08 s apart, each 0.4 s, at one of these scales.
    static constexpr int kDeathExplosionCount = 30;
    static constexpr float kDeathExplosionGapSeconds = 0.08f;
    static constexpr float kDeathExplosionSeconds = 0.4f;
    static constexpr float kDeathExplosionScales[] = {0.7f, 0.8f, 0.9f, 1.0f};
    // Boss bullets of the factory are smaller, of the train and the marine a little less.
    static constexpr float kFactoryBulletScale = 0.6f;
    static constexpr float kTrainMarineBulletScale = 0.7f;
    // Where the wallet puts a boss reward when it is played offline.
    static constexpr const char* kRewardItem = "dollar_currency_item_id_key";

    // online commands
    static constexpr const char* kUpdatePositionCommand = "cmd_boss_update_position";
    static constexpr const char* kFireCommand = "cmd_boss_fire";
    static constexpr const char* kRotateToCommand = "cmd_boss_rt";

    // Boss record keys (the kinds add their own to the same object).
    struct Keys {
        static constexpr const char* side = "c1";
        static constexpr const char* type = "c2";
        static constexpr const char* state = "a0";
        static constexpr const char* indexConfig = "a1";
        static constexpr const char* moveSpeed = "d3";
        static constexpr const char* bulletSpeed = "a3";
        static constexpr const char* powerBullet = "a4";
        static constexpr const char* damage = "a5";
        static constexpr const char* healthHitPoint = "a6";
        static constexpr const char* fireSpeed = "a7";
        static constexpr const char* totalBulletFire = "a8";
        static constexpr const char* reward = "a9";
        static constexpr const char* prePositionX = "b3";
        static constexpr const char* prePositionY = "b4";
        static constexpr const char* countBullet = "b5";
        static constexpr const char* indexFireBegin = "b6";
        static constexpr const char* id = "b8";
        static constexpr const char* nextMove = "c0";
        static constexpr const char* positionX = "b1";
        static constexpr const char* positionY = "b2";
        static constexpr const char* rotation = "b9";
        static constexpr const char* bullets = "c4";
        static constexpr const char* hitPoints = "c3";
    };

    ~BaseBoss() override;

    // Sprite initialisation by the engine stays reachable beside the boss's own.
    using engine::Scale9Sprite::init;

    // virtual operations, in slot order

    // The engine sprite; alive, the kind, no bullet counted, not paused, boss side, id 100.
    virtual bool init(BossType type);
    // Stops the boss's hook and every turret's swing, then marks the boss paused; running
    // actions (a volley under way) go on. The kinds stop their timers too.
    virtual void pauseBoss();
    // Restarts the boss's hook and every turret's hook, dead ones too, and clears the pause.
    virtual void resumeBoss();
    // One aimed volley of the live turrets from indexFireBegin (the seconds are ignored).
    // Nothing while the level is paused, or online on the partner.
    virtual void fire(float dt);
    // Nothing here; the marine dives.
    virtual void diveBoss();
    // The bullets' and tanks' test of the boss: false while dead; turrets from 0 (damaged,
    // with the death test and the dive, when `apply`); then the bodies that stop bullets.
    virtual bool checkCollisionBoss(const engine::Rect& rect, bool apply, int damage, Player* player);
    virtual Side getSide() const { return side_; }
    virtual Level* getLevel() const { return level_; }
    virtual BossType getType() const { return type_; }
    virtual BossState getState() const { return state_; }
    virtual void setState(BossState state) { state_ = state; }
    virtual int getIndexConfig() const { return indexConfig_; }
    virtual void setIndexConfig(int index) { indexConfig_ = index; }
    virtual int getMoveSpeed() const { return moveSpeed_; }
    virtual void setMoveSpeed(int speed) { moveSpeed_ = speed; }
    virtual int getBulletSpeed() const { return bulletSpeed_; }
    virtual void setBulletSpeed(int speed) { bulletSpeed_ = speed; }
    virtual int getPowerBullet() const { return powerBullet_; }
    virtual void setPowerBullet(int power) { powerBullet_ = power; }
    virtual int getDamage() const { return damage_; }
    virtual void setDamage(int damage) { damage_ = damage; }
    virtual int getHealthHitPoint() const { return healthHitPoint_; }
    virtual void setHealthHitPoint(int health) { healthHitPoint_ = health; }
    virtual int getFireSpeed() const { return fireSpeed_; }
    virtual void setFireSpeed(int seconds) { fireSpeed_ = seconds; }
    virtual int getTotalBulletFire() const { return totalBulletFire_; }
    virtual void setTotalBulletFire(int total) { totalBulletFire_ = total; }
    // The stored reward (the non-const getReward looks the stage up).
    virtual int getReward() const { return reward_; }
    virtual void setReward(int reward) { reward_ = reward; }
    virtual engine::Vec2 getPrePosition() const { return prePosition_; }
    virtual void setPrePosition(const engine::Vec2& position) { prePosition_ = position; }
    virtual int getCountBullet() const { return countBullet_; }
    virtual void setCountBullet(int count) { countBullet_ = count; }
    virtual int getIndexFireBegin() const { return indexFireBegin_; }
    virtual void setIndexFireBegin(int index) { indexFireBegin_ = index; }
    virtual bool getIsPause() const { return isPause_; }
    virtual void setIsPause(bool paused) { isPause_ = paused; }
    virtual int getId() const { return id_; }
    virtual void setId(int id) { id_ = id; }
    virtual Direction getNextMove() const { return nextMove_; }
    virtual void setNextMove(Direction direction) { nextMove_ = direction; }
    // The kinds' own movement message; nothing here.
    virtual void requestUpdate();
    // "cmd_boss_fire", bullet form.
    virtual void requestFire(int hitPointIndex, int bulletId, const engine::Vec2& position, int damage, int speed,
                             float angle, int power);
    // "cmd_boss_rt".
    virtual void requestRotateTo(const std::vector<int>& hitPointIndices, const std::vector<float>& angles);
    // The kinds' own movement message; nothing here.
    virtual void handleUpdatePosition(const Params& params);
    // The partner's copy of a bullet-form "cmd_boss_fire"; a message with a field missing, of
    // another type or not finite is ignored with one warning line.
    virtual void handleFire(const Params& params);
    // The partner's copy of "cmd_boss_rt": the turns and the volley's timing, no bullets.
    virtual void handleRotateTo(const Params& params);
    bool load(const nlohmann::json& record) override;
    nlohmann::json save() const override;

    // Whether a boss record is whole: the common keys with values of their types, its bullet
    // records and turret records whole too.
    static bool checkRecord(const nlohmann::json& record, RecordCheck& check);
    // The kind's own keys of a record, checked with the common ones before any of it applies,
    // by load and by the level before it reads a stage state. The base has none.
    virtual bool checkOwnRecord(const nlohmann::json& record, RecordCheck& check) const;

    // The engine's per-frame hook: nothing here; the kinds move in theirs.
    void update(float dt) override;

    // The boss reward of the level's stage; 0 for a stage that has none (or no level).
    int getReward();

    // The stats at indexConfig: move factor x 45 truncated, the six integers, the reward.
    // An index outside a table leaves the stats at 0, with one error line.
    void setupInfoBoss(const std::vector<float>& moveFactors, const std::vector<int>& bulletSpeeds,
                       const std::vector<int>& bulletPowers, const std::vector<int>& damages,
                       const std::vector<int>& hitPoints, const std::vector<int>& fireSpeeds,
                       const std::vector<int>& totals, int reward);

    // The same from a kind's table set, each vector into the parameter of its meaning.
    void setupInfoBoss(const BossTableSet& tables, int reward);

    // A boss bullet of this boss on the level's list, scaled by the kind, with its firing sound;
    // sent as "cmd_boss_fire" when `send`. Null when the bullet cannot be made.
    Bullet* createBullet(const engine::Vec2& position, Direction heading, float damage, float speed, float angle,
                         float power, bool send, int hitPointIndex);

    // Live, visible turrets from `first` whose shape meets the rectangle; the first one found
    // takes the damage when `apply`. False when none matches.
    bool checkCollisionHitPoint(const engine::Rect& rect, bool apply, int first, int damage);
    // Once every turret is dead: dead, the death explosions and the reward to `player`.
    void checkDeadHitPoints(Player* player);
    // The death sound and 30 large explosions over the body.
    void createAnimBossDead();

    // The field's boss-body rules: whether the body stops bullets (tank, factory, train) and
    // whether it counts in a test without effect (the tank boss only).
    bool bodyStopsBullets() const;
    bool bodyCountsWithoutApply() const;

    ClassicTMXMap* getMap() const { return map_; }
    void setMap(ClassicTMXMap* map) { map_ = map; }
    void setLevel(Level* level) { level_ = level; }
    const std::vector<HitPointBoss*>& getHitPoints() const { return hitPoints_; }
    // Appends a turret (the kind has added it to the map).
    void addHitPoint(HitPointBoss* hitPoint);
    const StateUpdateCallback& getStateUpdateCallback() const { return stateUpdateCallback_; }
    void setStateUpdateCallback(StateUpdateCallback callback) { stateUpdateCallback_ = std::move(callback); }

    // The volley's aim from a turret at `from` to `target`: atan2 in degrees, turned so that 0
    // points down, in double precision.
    static float aimAngle(const engine::Vec2& from, const engine::Vec2& target);

protected:
    BaseBoss() = default;

    // The per-frame hook on and off.
    void startHook();
    void stopHook();
    // The level is paused (state 2); also true without a level.
    bool isLevelPaused() const;
    // A player picked by chance as a target (drawn whenever the level has players); null when
    // there is none or the one picked is off the field: dead, as the partner's tank is while it
    // waits for its next spawn.
    Player* drawTargetPlayer() const;
    // Online modes, and whether this client is the master.
    static bool isOnlineGame();
    static bool isOnlineMaster();
    // Online and not the master: the partner applies the master's messages only.
    static bool isOnlinePartner();
    // A fresh message with its "delta_time"; then sent to the game server's extension.
    static boost::shared_ptr<Sfs2X::SFSObject> newMessage();
    static bool sendMessage(const char* caller, const std::string& command, const Params& params);
    // Typed reads of a received message: false, with one warning line naming the caller and
    // the key, when the field is missing, of another type or (floats) not finite.
    static bool readInt(const Params& params, const char* key, int& value, const char* caller);
    static bool readFloat(const Params& params, const char* key, float& value, const char* caller);
    static bool readBool(const Params& params, const char* key, bool& value, const char* caller);
    static bool readString(const Params& params, const char* key, std::string& value, const char* caller);
    // Sound effect by number through the audio service.
    static void playEffect(int effect);
    static void playEffect(SoundEffect effect);
    // The tile map's width (the level's without a map): the marine aims at its bottom centre.
    float mapWidth() const;

    // One volley step (firing, or only counting on the partner's rotate-to timing).
    void volleyStep(bool fires);
    // The volley's ending: swing centres, hooks, the callback (when `notify`), count 0.
    void endVolley(bool notify);
    // The volley's timing on the boss: 0.5 s, then total + 1 steps 0.4 s apart.
    void runVolleyTiming(bool fires);

    Side side_ = Side::Boss;
    Level* level_ = nullptr;
    BossType type_ = BossType::None;
    BossState state_ = BossState::Alive;
    int indexConfig_ = 0;
    int moveSpeed_ = 0;
    int bulletSpeed_ = 0;
    int powerBullet_ = 0;
    int damage_ = 0;
    int healthHitPoint_ = 0;
    int fireSpeed_ = 0;
    int totalBulletFire_ = 0;
    int reward_ = 0;
    engine::Vec2 prePosition_;
    int countBullet_ = 0;
    int indexFireBegin_ = 0;
    bool isPause_ = false;
    int id_ = kBossId;
    Direction nextMove_ = Direction::None;
    ClassicTMXMap* map_ = nullptr;
    std::vector<HitPointBoss*> hitPoints_;
    StateUpdateCallback stateUpdateCallback_;
};

}  // namespace fortara
