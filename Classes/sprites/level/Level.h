// The play-field of one stage: it owns the tile map and keeps the lists of what is on it (the
// players' tanks, the enemies and their queue, kamikaze tanks, bullets, bonus pickups), the
// stage's enemy composition, the rewards by enemy kind, the counts of destroyed enemies and the
// achievements table they advance.
//
// An engine node of 416 x 416 points, anchored at its middle. The lists hold plain pointers to
// nodes that are children of the map; the level removes a node from its parent when it drops it
// from a list. Engine thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "constants/Difficulty.h"
#include "constants/Direction.h"
#include "constants/GameMode.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "sprites/Persistable.h"
#include "sprites/bullets/MeetableBullets.h"
#include "sprites/map/TileType.h"

namespace fortara {

class BoomTank;
class BossManager;
class Bonus;
class Bullet;
class Castle;
class ClassicGid;
class ClassicTMXMap;
class Enemy;
class HUDLayer;
class Player;
class RecordCheck;

class Level : public engine::Node, public Persistable {
public:
    // A cell's edge, points.
    static constexpr float kTileSize = 8.f;
    // The field's edge: 52 cells.
    static constexpr float kViewportSize = 416.f;
    // Most enemies on the field at once after set-up.
    static constexpr std::int32_t kMaxActiveEnemies = 4;
    // The reward of an enemy kind none of which has spawned yet.
    static constexpr std::int32_t kDefaultEnemyReward = 100;
    // The map's objects that mark where enemies come in.
    static constexpr const char* kEntryPointsGroup = "EntryPoints";
    // The freeze countdown's scheduler key.
    static constexpr const char* kFreezeKey = "freezingEnemy";
    // Fortress blinks per second.
    static constexpr float kFortressBlinksPerSecond = 3.f;

    enum State : std::int32_t { New = 0, Playing = 1, Paused = 2, Ended = 3 };

    // The level of stage `number` with its map "<number>.tmx"; null, with one error line naming
    // the file, when the map cannot be read. A HUD (not owned) is given only to a played level.
    static Level* create(std::int32_t number, GameMode mode, HUDLayer* hud);
    virtual bool initWithParams(std::int32_t number, GameMode mode, HUDLayer* hud);
    // Lets go of the boss manager.
    ~Level() override;
    // The map and the entry points; false when the map cannot be read.
    bool setupLevel();

    virtual std::int32_t getLevelNo() const { return levelNo_; }
    virtual std::int32_t getMaxActiveEnemies() const { return maxActiveEnemies_; }
    virtual void setMaxActiveEnemies(std::int32_t count) { maxActiveEnemies_ = count; }
    // Null in previews and until the level enters the scene.
    virtual Castle* getCastle() const { return castle_; }
    virtual float getDuration() const { return duration_; }
    virtual void setDuration(float seconds) { duration_ = seconds; }
    virtual bool getDone() const { return done_; }
    virtual void setDone(bool done) { done_ = done; }
    virtual std::int32_t getState() const { return state_; }
    virtual GameMode getModeGame() const { return mode_; }
    virtual float getRemainTimeFreez() const { return freezeTimeLeft_; }

    // A bullet of `power` heading `heading` hits `tile`: breaks or chips brick, steel (power 11
    // on) and the second wall, warns on the fortress cells, and answers whether the tile stops
    // the bullet. The side flag (a player's bullet) is not read here. Cells outside the map are
    // never touched.
    virtual bool hitTile(const ClassicGid* tile, int power, bool playerSide, Direction heading);
    // The online level's hit that records every changed cell in `changes`; here nothing: false.
    virtual bool hitTile(const ClassicGid* tile, nlohmann::json& changes, int power, bool playerSide,
                         Direction heading);
    // The online level's test whether the tile would stop the bullet; here false.
    virtual bool isHitTile(const ClassicGid* tile, int power, bool playerSide, Direction heading);

    // The online level keeps its own counts per side; here these do nothing.
    virtual void setNumberOfDefeatedEnemies(std::int32_t kind, std::int32_t value, bool flag);
    virtual std::int32_t getNumberOfDefeatedEnemies(std::int32_t kind, bool flag);
    // Brings an ended level back: the base standing in a brick fortress, the field cleared
    // without score, the first player at the start with `lives`. False outside the ended state
    // and on a level without players (nothing changes then).
    virtual bool reviveWithLives(int lives);

    // The level record: counters and timers, the map's edits, the pickups, the defeated counts,
    // the enemies and players with their bullets, the bosses ("b6").
    nlohmann::json save() const override;
    // Checks the whole record first: one that does not fit is refused (false, one warning line
    // naming the key) and nothing changes. Otherwise it is applied; more player records than
    // player tanks skip the surplus (one warning line); a boss count that does not match the
    // bosses held answers false after the rest has been applied.
    bool load(const nlohmann::json& record) override;
    // Whether a level record fits (every key with its type and range, every nested record);
    // `online` lets a player record's kind be the player's slot.
    static bool checkRecord(const nlohmann::json& record, RecordCheck& check, bool online);
    // Whether this level's load would take the record: checkRecord and each boss's own keys.
    virtual bool checkLoad(const nlohmann::json& record, RecordCheck& check) const;
    // The player's tank; a played level (one with a HUD) only. The online level has its own.
    virtual void setupPlayers();
    // A dead player with lives left loses one and is made ready again; every player not yet
    // spawned is put at the start facing up, shown, and spawns by its own step. Nothing for null.
    virtual void respawnPlayer(Player* player);

    // fortress and freeze

    // The 32 cells round the base rebuilt in brick (kind 1) or steel (any other kind), through
    // the engine layer: the map's edit log does not change.
    void buildFortress(TileType kind);
    // Each fortress cell's tile blinks trunc(seconds x 3) times over the seconds.
    void blinkFortress(float seconds);
    // The timer bonus: enemies and the spawner paused for `seconds` (none for 0 or less).
    void applyBonusTimer(float seconds);
    // The freeze's countdown, every frame while it runs; enemies arriving meanwhile are frozen
    // too, and everything is let go when it runs out.
    void freezingEnemy(float dt);
    // Starts or stops the freeze without touching the time left.
    void toggleEnemyFreeze(bool on);

    // defeated counters

    // Sets the count of that enemy kind; each call advances the tanks-destroyed achievement by
    // one and stores the achievements table.
    void setNumberOfDefeatedEnemies(std::int32_t kind, std::int32_t value);
    // The count, 0 for a kind none of which was destroyed.
    std::int32_t getNumberOfDefeatedEnemies(std::int32_t kind);

    // lists

    std::vector<Bullet*>& getBullets() { return bullets_; }
    // While the step walks the bullets: those a bullet may meet, every bullet not yet dropped
    // that was not exploding when the walk began, by side, in list order (sorted anew when a
    // bullet has joined the list since). Null outside that walk.
    MeetableBullets* getMeetableBullets();
    // The same lists as they stand, for a bullet telling them of its change.
    MeetableBullets* getWalkedBullets() { return walkingBullets_ ? &meetables_ : nullptr; }
    std::vector<Enemy*>& getEnemies() { return enemies_; }
    const std::vector<Enemy*>& getEnemies() const { return enemies_; }
    std::vector<Bonus*>& getBonuses() { return bonuses_; }
    std::vector<BoomTank*>& getBoomTanks() { return boomTanks_; }
    const std::vector<BoomTank*>& getBoomTanks() const { return boomTanks_; }
    void addBoomTank(BoomTank* tank) { boomTanks_.push_back(tank); }
    std::vector<Player*>& getPlayers() { return players_; }
    const std::vector<Player*>& getPlayers() const { return players_; }
    // Null in previews.
    BossManager* getBossManager() const { return bossManager_; }

    // composition and spawner

    // Tanks of a composition slot (0 to 3); 0 for a slot that has none.
    std::int32_t getEnemyCount(std::int32_t slot) const;
    // The bot-table position of a slot's kind; 0 for a slot that has none.
    std::int32_t getEnemyIndex(std::int32_t slot) const;
    // The reward recorded when an enemy of that kind spawned; 100 when none has.
    std::int32_t getRewardOfEnemyIndex(std::int32_t kind) const;
    std::size_t getNumberOfEnemiesLeft() const { return enemyQueue_.size(); }
    // Enemy entry points in map points, as the map gives them.
    const std::vector<engine::Vec2>& getEntryPoints() const { return entryPoints_; }

    ClassicTMXMap* getMap() const { return map_; }
    HUDLayer* getHUD() const { return hud_; }
    const nlohmann::json& getBots() const { return bots_; }

    static float getTileSize() { return kTileSize; }
    static engine::Size getViewportSize() { return engine::Size(kViewportSize, kViewportSize); }

    // set-up: players, composition, entering the scene, the spawner

    // The stage's last map with an enemy composition outside the duel, and in it.
    static constexpr std::int32_t kLastCompositionStage = 250;
    static constexpr std::int32_t kLastDuelCompositionStage = 1004;
    // Enemies in the queue by saved difficulty: easy is the float just above 15, as the stages
    // were tuned with, and truncates to 15 like the others.
    static constexpr float kEasyTotal = 15.000001f;
    static constexpr float kMediumTotal = 20.f;
    static constexpr float kHardTotal = 25.f;
    // Each slot's share of the total: a weight from 2 to a cap that grows with the difficulty.
    static constexpr std::int32_t kMinSlotWeight = 2;
    static constexpr std::int32_t kEasyWeightCap = 6;
    static constexpr std::int32_t kMediumWeightCap = 8;
    static constexpr std::int32_t kHardWeightCap = 9;
    static constexpr std::size_t kCompositionSlots = 4;
    // The spawner: its first cycle starts this long after entering, a round every period.
    static constexpr float kSpawnerStartSeconds = 0.75f;
    static constexpr float kSpawnerPeriodSeconds = 3.f;
    static constexpr const char* kAutoSpawnKey = "autoSpawnEnemy";
    // Entry points snap to the tank's own grid: a tank's edge.
    static constexpr float kEntrySnap = 32.f;
    // The water cycle: the first frame's gids, each showing +2, +4 and back, this far apart.
    static constexpr std::uint32_t kWaterGids[] = {193, 194, 209, 210};
    static constexpr std::uint32_t kWaterFrameStep = 2;
    static constexpr float kWaterFrameSeconds = 0.5f;
    // The backgrounds, the desert one on stages 101 to 150.
    static constexpr const char* kBackgroundFile = "auto/background.jpg";
    static constexpr const char* kDesertBackgroundFile = "auto/background-desert.jpg";
    static constexpr std::int32_t kFirstDesertStage = 101;
    static constexpr std::int32_t kLastDesertStage = 150;
    static constexpr int kBackgroundZOrder = -1;
    static constexpr int kCastleZOrder = 4;
    static constexpr int kPlayerZOrder = 9;
    // The player starts centred in the window less the side panel (100) and a tank's two edges
    // (64), 16 up; it moves to its real start when it spawns.
    static constexpr float kPlayerStartMargin = 164.f;
    static constexpr float kPlayerStartY = 16.f;
    // Saved tank kinds at or above this play as tank 0.
    static constexpr std::int64_t kChosenTankLimit = 21;
    // The instant-app game's player.
    static constexpr int kInstantAppLives = 3;

    // Whether a stage is given an enemy composition in that mode.
    static bool hasComposition(std::int32_t number, GameMode mode);
    // Draws the stage's composition and queue, or takes both from the online data store when
    // it holds them; stores the level's otherwise.
    void drawComposition();
    // First entry only: background, layer orders; outside previews the base, the water, the
    // spawner.
    void onEnter() override;
    void drawBackground();
    void reorderTiles();
    void animateWater();
    // Starts the spawner node's endless cycle: wait, then a round.
    void autoSpawnEnemy(float elapsedSeconds);
    // One round: the queue's front onto a free entry point, while the field has room.
    void spawnEnemy();
    // The entry points shuffled in place; the first no enemy on the field overlaps, or (-1, -1).
    engine::Vec2 getFreeSpawningPosition();
    // The headings an entry point at `corner` (snapped) may send an enemy in: right on the left
    // edge, left on the right edge, up on the bottom row, down on the top row, in that order,
    // then shuffled with the spawner's generator. Empty for a point on no border.
    std::vector<Direction> shuffledSpawnHeadings(const engine::Vec2& corner);
    // The queue's length when the composition was drawn.
    std::uint64_t getTotalEnemies() const { return totalEnemies_; }

    // tile hits and pickups

    // Pickups are drawn above the cover layer.
    static constexpr int kBonusZOrder = 123457;
    // A dropped pickup shows itself this long after it lands.
    static constexpr float kBonusShowDelaySeconds = 0.5f;
    // Full-field flashes sit over the map.
    static constexpr int kFlashZOrder = 100;

    // The red warning over the field, with its sound and text; one at a time.
    void splashWarning();
    // The warning's layer and text, made once (at the first entry, or by the first warning):
    // laying out its text takes longer than a whole level step.
    void prepareWarning();
    bool isWarningShown() const { return warningShown_; }
    // Retires the last pickup, puts this one on the map and shows it flashing 0.5 s later.
    // Nothing for null.
    void addBonus(Bonus* bonus);

    // running the level: states, the step, win and lose, respawn and revive

    // The duel lasts this long, seconds.
    static constexpr float kDuelSeconds = 180.f;
    // Players (re)start centred on this layer cell, left of the fortress: the point (144, 16).
    static constexpr float kStartColumn = 17.5f;
    static constexpr float kStartRow = 49.5f;
    // The start flash: a white field at opacity 150 blinking twice in half a second.
    static constexpr std::uint8_t kStartFlashOpacity = 150;
    static constexpr float kStartFlashSeconds = 0.5f;
    static constexpr int kStartFlashBlinks = 2;

    // The level step, run by the battle screen with its fixed step (the level never schedules
    // it): players, the out count, enemies, kamikaze tanks, win, lose, bullets, pickups. Only a
    // playing level outside previews steps.
    void update(float dt) override;
    // The saved difficulty; while the step runs, as it was read at the step's start (every
    // enemy asks every step, and the saved data is no place to look that often).
    Difficulty getDifficulty() const;
    // Flashes; from new only: playing, each player's bought boosters applied and the player
    // respawned, the start music once.
    void startGame();
    // Playing to paused; nothing from any other state.
    void pauseGame();
    // Paused or ended to playing.
    void resumeGame();
    // Ends a playing level (nothing otherwise): music stopped, bought boosters cleared, the
    // achievements of a win stored, the first player's boosters gone on a loss, the online
    // store's enemy lists cleared.
    void endGame(bool won);
    // The white start flash over the field; it removes itself.
    void splashStarting();
    // Seconds left of a duel, never below 0; 0 in other modes.
    float getRemainingTime() const;

protected:
    Level() = default;

    // The base, once it stands on the map (a child of the map; not owned here).
    void setCastle(Castle* castle) { castle_ = castle; }
    // The base made and stood at the middle of the map's bottom edge (one error line when it
    // cannot be made).
    void addCastle();
    // Pauses or lets go the enemies (the kamikaze tanks and the bosses come with their classes).
    void setEnemiesPaused(bool paused);

    std::int32_t levelNo_ = 0;
    std::int32_t maxActiveEnemies_ = 0;
    Castle* castle_ = nullptr;
    float duration_ = 0.f;
    bool done_ = false;
    std::int32_t state_ = New;
    GameMode mode_ = GameMode::None;
    float freezeTimeLeft_ = 0.f;
    std::vector<Bullet*> bullets_;
    std::vector<Enemy*> enemies_;
    std::deque<std::int32_t> enemyQueue_;
    std::vector<Bonus*> bonuses_;
    std::vector<BoomTank*> boomTanks_;
    BossManager* bossManager_ = nullptr;
    std::map<std::int32_t, std::int32_t> defeatedCounts_;
    std::vector<Player*> players_;
    engine::Node* spawner_ = nullptr;
    HUDLayer* hud_ = nullptr;
    std::uint64_t totalEnemies_ = 0;
    std::vector<engine::Vec2> entryPoints_;
    std::map<std::int32_t, std::int32_t> compositionCounts_;
    std::map<std::int32_t, std::int32_t> compositionKinds_;
    std::map<std::int32_t, std::int32_t> rewardsByKind_;
    ClassicTMXMap* map_ = nullptr;
    bool warningShown_ = false;
    engine::RefPtr<engine::Node> warning_;
    nlohmann::json achievements_ = nlohmann::json::array();
    nlohmann::json bots_ = nlohmann::json::array();
    // The scene was entered once: a later entry (a scene popped back to) sets nothing up again.
    bool entered_ = false;
    // The bullet walk's own lists, by side: every bullet walks the others in each step, and the
    // list also holds the bullets still exploding. Kept while the walk runs and the list has the
    // size the walk expects (a bullet added meanwhile sorts them anew).
    bool walkingBullets_ = false;
    std::size_t walkedBullets_ = 0;
    MeetableBullets meetables_;
    // The saved difficulty as the running step read it at its start.
    bool stepping_ = false;
    Difficulty stepDifficulty_ = Difficulty::Easy;

    // kamikaze tanks

    // Freezes or lets go the kamikaze tanks with the enemies (the freeze's start and end).
    void setBoomTanksPaused(bool paused);

    // bosses

    // The stage's boss manager (with its boss on a boss stage), kept by the level.
    void createBossManager();
    // Pauses or resumes the boss with the freeze.
    void setBossesPaused(bool paused);

    // the level step's phases

    // The step's phases in their order, the step's end decided on the way.
    void step(float dt);
    // Steps the players; answers whether every player is out of lives (also with none).
    bool stepPlayers(float dt);
    void stepEnemies(float dt);
    void stepBoomTanks(float dt);
    // A dead boss with bosses on the stage, or an empty field and queue on a stage without one.
    bool isWon() const;
    bool isBaseDestroyed() const;
    void stepBullets(float dt);
    // The meetable bullets taken from the list anew.
    void sortMeetableBullets();
    void dropSpentBonuses();
    // Stores the achievements table in its saved item.
    void storeAchievements();

    // the boss records of the level record ("b6"), in the boss manager's list order

    nlohmann::json saveBosses() const;
    // Whether every boss record of "b6" holds the common boss keys, bullets and turrets.
    static bool checkBossRecords(const nlohmann::json& records, RecordCheck& check);
    // Whether each boss's own keys fit, when there is a record for every boss (the kinds' keys
    // need the boss itself); a count that does not match is left to loadBosses.
    bool checkBossKinds(const nlohmann::json& records, RecordCheck& check) const;
    // Each boss reads its record when the counts match; false when they do not.
    bool loadBosses(const nlohmann::json& records);
    // The parts of a checked record before the enemies: counters, the map, the freeze and the
    // level state, the pickups, the defeated counts. True when the freeze was restarted.
    bool loadField(const nlohmann::json& record);
    // The enemies of a checked record with their bullets, frozen when `frozen`.
    void loadEnemies(const nlohmann::json& record, bool frozen);
};

}  // namespace fortara
