// The play-field of the two online modes (companion co-op and the duel): the battlefield's level
// with what two clients must agree on put in its place. Only the master spawns and drives the
// computer's tanks; each client announces its own tank's spawns; the match ends when the
// server echoes an end request; a partner who leaves hands the master's role to this client.
//
// Every in-match server message reaches handleExtensionResponse, which checks it (keys, types,
// ranges, and that the server-stamped sender is the one the message speaks for) before it
// changes anything. A refused message writes one capped warning line and changes nothing.
// Engine thread only.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "sprites/level/Level.h"
#include "sprites/online/RefusalLog.h"

namespace Sfs2X {
class ISFSObject;
namespace Core {
class BaseEvent;
}
namespace Entities {
class User;
}
}  // namespace Sfs2X

namespace fortara {

class BaseBoss;
class BoomTank;
class Bullet;
class ClassicGid;
class CommandFields;
class Enemy;
class Tank;

class LevelCompanion : public Level {
public:
    using Event = boost::shared_ptr<Sfs2X::Core::BaseEvent>;
    using Params = boost::shared_ptr<Sfs2X::ISFSObject>;
    using NoLivesCallback = std::function<void(Player*)>;

    // The players' start tiles (tank centres, layer cells) by mode and slot.
    static constexpr float kCompanionStartColumns[2] = {17.5f, 33.5f};
    static constexpr float kCompanionStartRow = 49.5f;
    static constexpr float kDuelStartColumn = 25.5f;
    static constexpr float kDuelStartRows[2] = {49.5f, 1.5f};
    // Companion lives; the duel's never run out.
    static constexpr int kCompanionLives = 3;
    static constexpr int kDuelLives = 2147483647;
    // The partner's dead tank waits off the field for its next spawn message.
    static constexpr float kOffFieldPoint = -416.f;
    // The spawner: its first round this long after entering, then one a period.
    static constexpr float kOnlineSpawnerStartSeconds = 3.f;
    static constexpr float kOnlineSpawnerPeriodSeconds = 1.f;
    static constexpr const char* kOnlineSpawnerKey = "onlineSpawner";
    // An end request the server never echoes ends the level by itself after this long, so a
    // lost echo cannot freeze the field for good.
    static constexpr float kEndEchoTimeoutSeconds = 5.f;
    // The partner-left toast.
    static constexpr const char* kLeaveToastTag = "friend_leave_room_toast_";
    static constexpr const char* kLeaveToastKey = "friend_leave_room_key";
    // Revive lives a spawn message may carry.
    static constexpr int kMaxReviveLives = 99;
    // Duel points a message may carry: a kill is worth 1 or 5, and a duel lasts 180 s.
    static constexpr int kMaxDuelPoints = 99999;

    // The online level of the stage, its local player's tank in place; null when the map cannot
    // be read. The callback runs with the local tank when it dies with no lives left.
    static LevelCompanion* create(std::int32_t stage, GameMode mode, HUDLayer* hud,
                                  const NoLivesCallback& noLivesCallback);
    void setPlayerNoLiveCallback(const NoLivesCallback& callback) { playerNoLiveCallback_ = callback; }

    // the base's hooks, in the base's order

    // The background and tiles; outside previews the base (companion only), the water, the
    // boss manager and, 3 s later, the spawner that every second tries spawnEnemy.
    void onEnter() override;
    // Nothing in previews or while a received state is loaded; a resume request pauses the
    // level and asks for the state, and while an ask is out only its time-out runs; otherwise,
    // playing only: players, enemies, kamikaze tanks, the boss kill, the stage cleared, the
    // duel's time, the lost base, then bullets and pickups.
    void update(float dt) override;
    // The kill tallies by side: `partner` picks the partner's, else the local player's.
    void setNumberOfDefeatedEnemies(std::int32_t kind, std::int32_t value, bool partner) override;
    std::int32_t getNumberOfDefeatedEnemies(std::int32_t kind, bool partner) override;
    // During play the local tank comes back with the lives (less the one it spawns with) and the
    // partner is told; false and nothing changed in any other state (an ended match stays
    // ended on both clients).
    bool reviveWithLives(int lives) override;
    // The local player's tank only; the partner's comes with its first spawn message.
    void setupPlayers() override;
    // Respawns and, for the local tank, tells the partner.
    void respawnPlayer(Player* player) override;
    virtual void respawnPlayerWithReviveLives(Player* player, int lives);

    // the spawner and the end

    // On the master, while the field has room and the queue entries: the queue's front at a
    // free entry point on the field's edge, announced and then made here.
    void spawnEnemy();
    void requestSpawnEnemy(std::int32_t id, std::int32_t kind, const engine::Vec2& position, Direction direction);
    // "cmd_end_game" once in the level's life; the level ends on the server's echo, or by
    // itself when no echo came within the time-out.
    void requestEndgame(bool pass);
    // Asks the partner for the whole match state ("cmd_game_state").
    void resumeGameOnline();

    // the match state

    // An unanswered ask is sent again after this long, up to this many asks; then the match
    // is left as on a lost connection.
    static constexpr float kStateAskSeconds = 2.f;
    static constexpr int kMaxStateAsks = 3;
    // The answer's text: a full field is far below these.
    static constexpr std::size_t kMaxStateBytes = 1024 * 1024;
    static constexpr std::size_t kMaxStateDepth = 16;
    // A duel's supply never ends, so its tallies are bounded by this instead of the stage's total.
    static constexpr std::int64_t kMaxDuelKills = 99999;
    static constexpr const char* kLostToastTag = "_server_disconnected_";
    static constexpr const char* kLostToastKey = "server_disconnected_key";

    // The base record with the kill tallies: "c0"/"c1" this client's kinds (ascending) and
    // counts, "c2"/"c3" the partner's.
    nlohmann::json save() const override;
    // The base's checks, the tallies (kinds of the bot table, counts up to the stage's total,
    // pairs of equal length), "b0" this level's stage and one "b6" record per boss.
    bool checkLoad(const nlohmann::json& record, RecordCheck& check) const override;
    // A partner's record, checked whole first: a refused one changes nothing (false). While it
    // is applied the level is suspended; its players are made again from "b1" (each with its
    // own id and slot), this client's tally comes from the saver's partner pair "c2"/"c3", and
    // a local tank the record lacks is added and respawned.
    bool load(const nlohmann::json& record) override;
    // "c_s_r": the level pauses and asks, unless an ask is out already; an ended level stays
    // as it is.
    void startResync();
    // Whether an ask is out that no answer has met yet: only then is an answer loaded.
    bool isAwaitingState() const { return asksSent_ > 0 && !answered_; }
    // The answer to the ask out could not be used; after the last ask the match is left.
    void refuseStateAnswer();

    // players

    // A player's tank with that user id in that slot, on its start tile, added to the players.
    Player* addPlayer(std::int32_t id, std::int32_t index);
    // The dead callback of every player's tank.
    void onPlayerDead(Tank* tank);
    void respawnPlayerWithouSendRequeset(Player* player);
    // "cmd_player_spawn" for the local tank; nothing for another.
    void requestSpawnPlayer(Player* player, int reviveLives);
    // The local user left: back to the menu. The partner left: its tank goes, with a toast,
    // and this client becomes the master.
    void handlePlayerLeaveRoom(const boost::shared_ptr<Sfs2X::Entities::User>& user);

    // wall hits

    using Level::hitTile;
    // The tile rules with every change noted in `changes` ("x0", "x1" and "x2" replaced); true.
    bool hitTile(const ClassicGid* tile, nlohmann::json& changes, int power, bool playerSide,
                 Direction heading) override;
    // Brick, steel and the second wall stop a bullet; a fortress cell also flashes the warning.
    bool isHitTile(const ClassicGid* tile, int power, bool playerSide, Direction heading) override;
    // Replays a received change record, checked whole first: one that does not fit this map
    // changes no tile and writes one capped warning (false).
    bool applyChangedTile(const nlohmann::json& record);

    // messages

    // Every extension response of the game server; the in-match commands are applied, other
    // names left to the other listeners. Never throws.
    void handleExtensionResponse(const Event& event);
    // Whether the command is one of the in-match commands this level reads.
    static bool isInMatchCommand(const std::string& name);

    bool isEndRequested() const { return endRequested_; }
    bool isSuspended() const { return suspended_; }
    const RefusalLog& getRefusalLog() const { return refusals_; }

protected:
    LevelCompanion() = default;
    bool initWithParams(std::int32_t number, GameMode mode, HUDLayer* hud) override;

    // One in-match command's handler: the parameter object and the server's stamp of who sent
    // it (0 when unstamped).
    using Handler = void (LevelCompanion::*)(const Params& params, std::int32_t sender);
    struct Command {
        const char* name;
        Handler handler;  // null: nothing to do here
    };
    // The in-match commands in the order they are told apart.
    static const Command kCommands[];

    void handlePlayerUpdatePosition(const Params& params, std::int32_t sender);
    void handleEnemyUpdatePosition(const Params& params, std::int32_t sender);
    void handleBossUpdatePosition(const Params& params, std::int32_t sender);
    void handleBoomTankUpdatePosition(const Params& params, std::int32_t sender);
    void handleSpawnEnemy(const Params& params, std::int32_t sender);
    void handlePlayerFire(const Params& params, std::int32_t sender);
    void handleEnemyFire(const Params& params, std::int32_t sender);
    void handleBossFire(const Params& params, std::int32_t sender);
    void handleBossRotateTo(const Params& params, std::int32_t sender);
    void handlePlayerSpawn(const Params& params, std::int32_t sender);
    void handleEndGame(const Params& params, std::int32_t sender);
    void handleBulletHitWall(const Params& params, std::int32_t sender);
    void handleBulletHitPlayer(const Params& params, std::int32_t sender);
    void handleBulletHitEnemy(const Params& params, std::int32_t sender);
    // The hit of a report on the enemy it names: taken now when the enemy is alive, kept for
    // it while it is still coming onto the field (see pendingHits_).
    struct EnemyHit {
        std::int32_t enemyId = 0;
        std::int32_t shooterId = 0;
        bool enemySide = false;
        int damage = 0;
        bool impact = false;  // the report's bullet was here: the hit's damage counts
        bool dead = false;
    };
    void takeEnemyHit(const EnemyHit& hit);
    // The kept hits of enemies that have become alive since.
    void takePendingHits();
    // Whether the enemy is still coming onto the field (not yet alive).
    static bool isComing(const Enemy& enemy);
    // False for a report of a bullet whose hit was taken already (see hitReports_).
    bool isFirstHitReport(std::int32_t ownerId, std::int32_t bulletId);
    // A hit on an enemy still coming when the field has ended, taken at once.
    void takeOnEndedField(const EnemyHit& hit, Enemy& enemy);
    // The kept hits when the field ends: none may be left untaken.
    void takeKeptHitsAtEnd();
    void handleBulletHitBullet(const Params& params, std::int32_t sender);
    void handlePlayerApplyBonus(const Params& params, std::int32_t sender);
    void handleEnemySpawnBonus(const Params& params, std::int32_t sender);
    void handleResume(const Params& params, std::int32_t sender);
    void handlePointUpdate(const Params& params, std::int32_t sender);

    // The first of the level's list with the id, or null.
    Player* playerWithId(std::int32_t id) const;
    Enemy* enemyWithId(std::int32_t id) const;
    BoomTank* boomTankWithId(std::int32_t id) const;
    BaseBoss* bossWithId(std::int32_t id) const;
    // The first bullet with the id that `owned` accepts: ids are each client's own, so a bullet
    // is told by its id and its owner.
    Bullet* bulletWithId(std::int32_t id, const std::function<bool(const Bullet&)>& owned) const;
    // A decision only the master makes: true on the other client for the partner's message;
    // the master's own echo is skipped, anyone else's refused.
    bool fromMaster(const std::string& command, std::int32_t sender);
    // The local user or the partner in the room.
    bool fromMatchUser(const std::string& command, std::int32_t sender);
    // A point on the field with a margin of one tank, each coordinate a finite Float.
    bool readPoint(CommandFields& fields, const char* xKey, const char* yKey, engine::Vec2& out) const;
    // The same with its own margin past the field's edges.
    bool readPoint(CommandFields& fields, const char* xKey, const char* yKey, engine::Vec2& out,
                   float margin) const;
    // Every key the boss's own handler reads, with its type and range, for its kind and variant.
    bool checkBossUpdate(const Params& params, const BaseBoss& boss, CommandFields& fields) const;
    bool checkBossFire(const Params& params, const BaseBoss& boss, CommandFields& fields) const;
    // The boss a master's message names under `idKey`, once its sender is checked; null when
    // the message is refused or names no boss of the level.
    BaseBoss* bossOfMessage(const char* command, const Params& params, std::int32_t sender, const char* idKey);
    // A boss's message: the boss it names, checked by `check`, then applied by the boss itself.
    using BossCheck = bool (LevelCompanion::*)(const Params&, const BaseBoss&, CommandFields&) const;
    void routeToBoss(const char* command, const Params& params, std::int32_t sender, const char* idKey,
                     BossCheck check, void (BaseBoss::*apply)(const Params&));

    // Writes the refusal (capped) and answers false, for `return refuse(...)`.
    bool refuse(const std::string& command, const std::string& key, const std::string& reason);
    bool refuse(const std::string& command, const CommandFields& fields);
    // Whether a user of that id shares a room with the local user on the client.
    static bool isRoomPartner(std::int32_t userId);
    // The message's stamped sender is the user it speaks for.
    bool checkSender(const std::string& command, std::int32_t sender, std::int32_t claimed);

    // What the spawn of an enemy does once its values are known, on the master and on the
    // receiver of the master's message alike.
    void placeEnemy(std::int32_t id, std::int32_t kind, const engine::Vec2& position, Direction direction);
    // Whether a tank or kamikaze tank of the level carries the id.
    bool isTankIdInUse(std::int32_t id) const;
    // The start tile and heading of a slot in this level's mode.
    engine::Vec2 startPosition(std::int64_t index) const;
    Direction startDirection(std::int64_t index) const;
    // The partner left: the master's role, with ids above every enemy's and no bullet left
    // waiting for the leaver.
    void takeOverFrom(std::int32_t leaverId);
    // The end request unanswered for the time-out ends the level as requested.
    void watchEndEcho(float dt);
    // The level's end, and once ended its field holds still: the tanks' AI and auto-play ticks,
    // the bosses' volleys and the spawner run on timers of their own, outside the step, and an
    // ended match must neither move, fire nor send.
    void endMatch(bool pass);
    // While an ask is out: the next ask when it went unanswered, or the end of the match.
    void stepResync(float dt);
    void askForState();
    void giveUpResync();
    // The tallies of "c0"/"c1" (`kinds`, `counts`) into `tally`.
    static void loadTally(const nlohmann::json& kinds, const nlohmann::json& counts,
                          std::map<std::int32_t, std::int32_t>& tally);
    // The local player's tank, or null.
    Player* localPlayer() const;
    static std::int32_t localUserId();

    NoLivesCallback playerNoLiveCallback_;
    bool endRequested_ = false;
    bool requestedPass_ = false;
    float endWaitSeconds_ = 0.f;
    bool suspended_ = false;
    std::map<std::int32_t, std::int32_t> myDefeatedEnemies_;
    std::map<std::int32_t, std::int32_t> partnerDefeatedEnemies_;
    // Hits reported for an enemy this client still spawns (the spawn and the partner's first
    // shot came in one batch): an enemy becomes alive at the next action update, and a hit
    // before that would be lost, a kill leaving it alive here for good. Bounded.
    std::vector<EnemyHit> pendingHits_;
    static constexpr std::size_t kMaxPendingHits = 64;
    // The latest reported hits by (shooter, bullet id): each bullet is reported once, and far
    // fewer than these are ever in flight at once.
    std::deque<std::pair<std::int32_t, std::int32_t>> hitReports_;
    static constexpr std::size_t kHitReportsKept = 64;
    // Asks sent in this resync (0: none out), seconds since the last, and whether it was met.
    int asksSent_ = 0;
    float askSeconds_ = 0.f;
    bool answered_ = false;
    bool gaveUp_ = false;
    RefusalLog refusals_;
};

}  // namespace fortara
