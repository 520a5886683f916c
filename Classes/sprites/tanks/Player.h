// A player's tank: stats from the owned tank the player chose (the tank-owner table) adjusted by
// the two remote modifiers; each level step moves it by its next move, then runs the commands of
// its input handler. It carries the player's lives, score and duel points, picks up bonuses by
// driving over them, slides on ice, raises a shield, and can drive itself (auto-play).
//
// Online every client moves every player's tank, but only the owner's client (the tank's id is
// the local user's game-server id) reads input, sends the tank's position and picks up bonuses.
// Engine thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "constants/BonusType.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Sprite.h"
#include "sprites/map/TileType.h"
#include "sprites/tanks/Tank.h"

namespace fortara {

class Bonus;
class ClassicTMXMap;
class Enemy;
class InputHandler;

class Player final : public Tank {
public:
    // Owned tanks run 0 to 20; another kind plays as tank 0.
    static constexpr std::int64_t kLastKind = 20;
    // The stats: speed 7 points a second a level over 38; 100 ms less between shots a level
    // under 1150 (the same rule as the enemies').
    static constexpr int kSpeedPerLevel = 7;
    static constexpr int kBaseSpeed = 38;
    static constexpr int kBaseShootRate = 1150;
    static constexpr int kShootRatePerLevel = 100;
    // The shield: after each spawn, from the helmet, its last second red, a 6-frame cycle.
    static constexpr float kSpawnShieldSeconds = 3.f;
    static constexpr float kHelmetShieldSeconds = 10.f;
    static constexpr float kShieldWarningSeconds = 1.f;
    static constexpr const char* kShieldFrames = "shield-%d.png";
    static constexpr const char* kShieldFirstFrame = "shield-1.png";
    static constexpr int kShieldFrameCount = 6;
    static constexpr float kShieldCycleSeconds = 0.65f;
    // A slide on ice ends this long after the last step that found ice under the tank.
    static constexpr float kSlideSeconds = 0.5f;
    static constexpr const char* kSlideKey = "stopSlipOn";
    // The health bar drops under the tank this close to the top edge (tank heights).
    static constexpr float kLowerBarShare = 0.7f;
    // The bonuses' timers: the steel fortress's 10 s then 2 s of blinking; the small tank's
    // 20 s at half size; the helmet's shield; the freeze.
    static constexpr float kSteelFortressSeconds = 10.f;
    static constexpr float kFortressBlinkSeconds = 2.f;
    static constexpr float kSmallSeconds = 20.f;
    static constexpr float kScaleSeconds = 0.2f;
    static constexpr float kSmallScale = 0.5f;
    // The action tag of a loaded small size's timer, so a second load replaces it.
    static constexpr int kSmallTimerTag = 1001;
    static constexpr float kFreezeSeconds = 10.f;
    // A pickup that is no money is worth this much twice to the score, once in dollars.
    static constexpr int kPickupAmount = 500;
    // The floating money text: its size, opacity, life and z (over everything on the map).
    static constexpr float kMoneyTextSize = 10.f;
    static constexpr int kMoneyTextZOrder = 2147483647;
    // The hit flash's phases.
    static constexpr float kHitFlashSeconds = 0.1f;
    // Each step of contact with the tank boss costs this much health.
    static constexpr int kTankBossContactDamage = 100;
    // Auto-play: its first tick a second after creation, then one per period; the chances of a
    // shot and of leaving a free heading; the probe's step, edge, power and speed.
    static constexpr float kAutoPlayStartSeconds = 1.f;
    static constexpr float kOnlineAutoPlaySeconds = 0.35f;
    static constexpr float kOfflineAutoPlaySeconds = 0.1f;
    static constexpr float kAutoPlayShotChance = 0.65f;
    static constexpr float kTurnChance = 0.4f;
    static constexpr float kProbeStep = 8.f;
    static constexpr float kProbeLimit = 400.f;
    static constexpr float kProbePower = 1.f;
    static constexpr float kProbeSpeed = 104.f;
    // The base's neighbourhood the enemy marker watches: enemies below this height.
    static constexpr float kCastleWatchY = 200.f;
    // moveToEnemy closes an axis while it is this far off.
    static constexpr float kCloseEnough = 4.f;

    // A player's tank of owned-tank `kind` on `level` at `position`, facing up whatever
    // `heading` says, appended to the level's players (unless one of that kind is there). It is
    // not added to the map. Null on failure.
    static Player* create(ClassicTMXMap* map, Level* level, std::int64_t kind, const engine::Vec2& position,
                          Direction heading);
    virtual bool initWithParams(ClassicTMXMap* map, Level* level, std::int64_t kind,
                                const engine::Vec2& position, Direction heading);
    // Stats from the owned-tank table and the remote modifiers. A damaged entry takes the
    // tank's starting levels (one error line); a modifier that is no positive finite number
    // counts as 1 (one warning line naming the key).
    void setPropretyTank();

    // fields

    virtual int getType() const { return type_; }
    virtual std::int64_t getIndexTank() const { return indexTank_; }
    // The source of the tank's commands (held); the level gives one to every player's tank.
    virtual InputHandler* getInputHandler() const;
    virtual void setInputHandler(InputHandler* handler);
    virtual int getScore() const { return score_; }
    virtual void setScore(int score) { score_ = score; }
    virtual int getLives() const { return lives_; }
    virtual void setLives(int lives) { lives_ = lives; }
    virtual int getPoint() const { return point_; }
    virtual void setPoint(int point) { point_ = point; }
    virtual bool getAllowMoveThroughEnemy() const { return allowMoveThroughEnemy_; }
    virtual void setAllowMoveThroughEnemy(bool allow) { allowMoveThroughEnemy_ = allow; }
    virtual bool getAllowMoveThroughPlayer() const { return allowMoveThroughPlayer_; }
    virtual void setAllowMoveThroughPlayer(bool allow) { allowMoveThroughPlayer_ = allow; }
    virtual bool getBossKiller() const { return bossKiller_; }
    virtual void setBossKiller(bool killer) { bossKiller_ = killer; }
    bool getSliding() const { return sliding_; }
    bool getAutoPlay() const { return autoPlay_; }
    void setAutoPlay(bool autoPlay) { autoPlay_ = autoPlay; }
    const engine::Vec2& getTargetPosition() const { return targetPosition_; }
    engine::Sprite* getShieldSprite() const { return shieldSprite_; }
    ClassicTMXMap* getMap() const { return map_; }

    // Lives, score, fire power, amphibious, bullet limit, heading and bullet speed of another.
    virtual void copyProperties(const Player* other);

    // the step

    // The level step's update: spawns, moves by the next move, runs this step's input commands
    // (online on the owner's client only), then clears the pass-through flags it has outgrown.
    void update(float dt) override;
    // One movement step (see Player.cpp for the order of the tests).
    virtual void move(Direction heading, float dt);
    // While sliding a stand-still request is ignored. Online, on the owner's client and while
    // the tank is neither dead nor exploding, the position message follows, also when ignored.
    void setNextMove(Direction heading) override;
    // The partner's tank, placed by its messages: no slide test, no message.
    void setNextMoveWithoutSendPos(Direction heading) { nextMove_ = heading; }
    // Ends the slide, then stands still.
    void stopSlipOn(float dt);
    // "cmd_player_update_position".
    void sendPosition(Direction heading);
    // Sets the pass-through flags when the tank overlaps an enemy / another player right now.
    void checkAllowMoveThrough();
    bool isCollideWithEnemyModeOnline(const engine::Rect& box);
    bool isCollideWithEnemyModeOffline(const engine::Rect& box) const;
    bool isCollideWithPlayerModeOnline(const engine::Rect& box);
    bool isCollideWithPlayerModeOffline(const engine::Rect&) const { return false; }
    // The ice tiles among the four under the tank across the heading; owns its records.
    FrontTiles getFrozeTilesAtPosition(const engine::Vec2& position, Direction heading) const;

    // bonuses and shield

    // Raises the shield for `seconds` (alive only), red in its last second; a new call restarts it.
    virtual void shield(float seconds);
    // Applies a bonus; `pickedUp` for one taken on the field (sound, pickup retired, money text,
    // score and dollars). Nothing for a null pickup.
    virtual void triggerBonus(Bonus* pickup, bool pickedUp);
    // Ends the run's bonuses: saved fire power, bullet limit and amphibious flag back to their
    // start; normal size.
    void removeAllBonuses();
    // The boosters bought before the stage that are not kept for the in-game picker, in order;
    // they leave the list.
    void applyBoughtBonuses();
    // The tank's box inset by 3 points a side, at the target position.
    virtual engine::Rect collisionBoundingBox() const;

    // auto-play

    // The auto-play timer: a tick every period for ever; a tick acts only with auto-play on.
    void tryMoveAndShoot();
    // One auto-play tick.
    void autoPlayTick();
    // The next heading of auto-play; it faces and shoots the first enemy a probe finds.
    Direction getMoveDecision();
    bool hasEnemyAhead(Direction heading);
    bool hasCastleAhead(Direction heading);
    bool hasTankBossAhead(Direction heading) const;
    // Brick, steel or water ahead at that position in the current heading.
    bool isIntersectWithObstacles(const engine::Vec2& position) const;
    bool isIntersectWithObstacles(const engine::Vec2& position, TileType kind) const;
    void moveToEnemy(const engine::Vec2& point);
    // Marks an enemy near the base with a red tint; answers it, or null.
    Enemy* findEnemyCloseToCastle();

    // drawing

    void warningBulletImpact() override;
    void setupSprite() override;
    int getRewardPoint() const override { return 5; }

    // The tank record plus "e1" to "e4" and the bullets still alive under "b9".
    nlohmann::json save() const override;
    // The tank fields, "e1" to "e4", the bullets (appended to the level's), the picture. A
    // record that does not fit is refused (one warning line naming the key), nothing changes.
    bool load(const nlohmann::json& record) override;
    // Whether a player record fits: the tank record's rules, the kind 0 to 20 (online the slot,
    // 0 or 1), the bullets.
    static bool checkRecord(const nlohmann::json& record, RecordCheck& check, bool online);

    ~Player() override;

protected:
    Player() = default;

    bool isPlayerTank() const override { return true; }
    void onSpawned() override;

private:
    // The size the step moves with: halved while shrunk.
    engine::Size stepSize() const;
    bool overlapsAliveEnemy(const engine::Rect& box) const;
    bool overlapsOtherAlivePlayer(const engine::Rect& box) const;
    // The owner's client of an online match, or any offline client.
    bool isOnlineOwner() const;
    // Walks a probe along the heading, the box of a bullet fired now; `visit` answers true to
    // stop with its answer.
    template <typename Visit>
    bool probe(Direction heading, Visit visit);
    bool frontHoldsObstacle(const engine::Vec2& position) const;
    void endSmall();
    // The timers of a loaded shield and small size, which the record does not hold: they run
    // again from their start, so neither lasts for ever.
    void restartTimedBonuses();

    int type_ = 0;
    std::int64_t indexTank_ = 0;
    // The pictures by heading and track frame, each with what chose it (online, tank index,
    // the super powers drawn), found again when that or the sprite-frame cache has changed:
    // the picture changes on every step.
    struct KeptPicture {
        bool taken = false;
        bool online = false;
        std::int64_t index = 0;
        int powers = 0;
        std::uint64_t generation = 0;
        engine::SpriteFrame* frame = nullptr;
    };
    std::array<KeptPicture, 8> pictures_{};
    engine::RefPtr<InputHandler> inputHandler_;
    int score_ = 0;
    int lives_ = 0;
    int point_ = 0;
    bool allowMoveThroughEnemy_ = false;
    bool allowMoveThroughPlayer_ = false;
    bool bossKiller_ = false;
    // A child.
    engine::Sprite* shieldSprite_ = nullptr;
    engine::Vec2 targetPosition_;
    ClassicTMXMap* map_ = nullptr;
    bool sliding_ = false;
    bool autoPlay_ = false;
    // Held so a marked enemy the level has dropped is never a dangling pointer; it is looked
    // up in the level's list before it is touched.
    engine::RefPtr<Enemy> markedEnemy_;
    // The probe's node, never in the tree: auto-play probes up to five headings a decision,
    // and a bullet made, added to the map and dropped for each was a large share of that.
    engine::RefPtr<engine::Sprite> probe_;
    // The frame it shows, held so that another frame never comes at its address.
    engine::RefPtr<engine::SpriteFrame> probeFrame_;
};

}  // namespace fortara
