// The online level's set-up, spawner, step and end.
#include "sprites/online/LevelCompanion.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "Utils.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/RefPtr.h"
#include "managers/Breadcrumb.h"
#include "managers/Preferences.h"
#include "online/DataManager.h"
#include "online/InMatchRequests.h"
#include "online/ServerConnector.h"
#include "qv/core/Logger.h"
#include "scenes/HUDLayer.h"
#include "sfs2x/data/SFSObject.h"
#include "sprites/Bonus.h"
#include "sprites/Castle.h"
#include "sprites/bosses/BossManager.h"
#include "sprites/input/InputHandler.h"
#include "sprites/level/LevelRandom.h"
#include "sprites/map/ClassicTMXMap.h"
#include "sprites/map/MapCell.h"
#include "sprites/tanks/BoomTank.h"
#include "sprites/tanks/Enemy.h"
#include "sprites/tanks/Player.h"

namespace fortara {

// Null when memory runs out or the set-up fails. The level is autoreleased before the set-up, so a
// failed one needs no delete here, and the callback is in place before the set-up runs.
LevelCompanion* LevelCompanion::create(std::int32_t stage, GameMode mode, HUDLayer* hud,
                                       const NoLivesCallback& noLivesCallback) {
    auto* level = new (std::nothrow) LevelCompanion();
    if (level == nullptr) {
        return nullptr;
    }
    level->autorelease();
    level->playerNoLiveCallback_ = noLivesCallback;
    return level->initWithParams(stage, mode, hud) ? level : nullptr;
}

bool LevelCompanion::initWithParams(std::int32_t number, GameMode mode, HUDLayer* hud) {
    // Cleared before the base set-up: a stale endRequested_ would block the end request, and a
    // stale suspended_ would hold every step.
    endRequested_ = false;
    suspended_ = false;
    return Level::initWithParams(number, mode, hud);
}

// Answers 0 when there is no connector.
std::int32_t LevelCompanion::localUserId() {
    const ServerConnector* connector = ServerConnector::GetInstance();
    return connector != nullptr ? connector->myUserId : 0;
}

Player* LevelCompanion::localPlayer() const {
    return playerWithId(localUserId());
}

// ---------------------------------------------------------------------------------------------
// players

engine::Vec2 LevelCompanion::startPosition(std::int64_t index) const {
    // Any index other than 1 takes the first slot. The cells are layer cells, with rows counted
    // from the top.
    const std::size_t slot = index == 1 ? 1 : 0;
    const LayerCell cell = mode_ == GameMode::PvP ? LayerCell{kDuelStartColumn, kDuelStartRows[slot]}
                                                  : LayerCell{kCompanionStartColumns[slot], kCompanionStartRow};
    return map_ != nullptr ? map_->LocationFromTilePos(cell) : engine::Vec2();
}

Direction LevelCompanion::startDirection(std::int64_t index) const {
    // Only the second tank of a duel starts facing down.
    return mode_ == GameMode::PvP && index == 1 ? Direction::Down : Direction::Up;
}

void LevelCompanion::setupPlayers() {
    // The master takes slot 0 and the other side slot 1, so the two start apart as long as exactly
    // one of them is master.
    addPlayer(localUserId(), DataManager::getInstance().master ? 0 : 1);
}

// `id` is the user and `index` the slot, which decides the start cell and heading. Null without a
// map or when the tank cannot be made, and then nothing has been added to the map.
Player* LevelCompanion::addPlayer(std::int32_t id, std::int32_t index) {
    if (map_ == nullptr) {
        return nullptr;
    }
    Player* player = Player::create(map_, this, index, startPosition(index), Direction::None);
    if (player == nullptr) {
        qv::core::Logger::getSystemLogger().error("%s: the tank of user %d in slot %d cannot be made",
                                                  __PRETTY_FUNCTION__, id, index);
        return nullptr;
    }
    player->setId(id);
    player->setDeadCallback([this](Tank* tank) { onPlayerDead(tank); });
    map_->addChild(player, kPlayerZOrder);
    player->setLevel(this);
    player->setStateLive(TankState::NotSpawned);
    player->setDirection(startDirection(index));
    player->setNextMoveWithoutSendPos(Direction::None);
    player->setInputHandler(InputHandler::create(player, hud_));
    player->setLives(mode_ == GameMode::PvP ? kDuelLives : kCompanionLives);
    player->setScore(0);
    player->setAmphibious(qv::get<saved::Amphibious>());
    player->setBlSpeed(static_cast<int>(Tank::getBulletSpeed(player->getSuperPowers())));
    // The tank adds itself to the players unless one of its slot is there already; a tank off
    // the list would never step.
    if (std::find(players_.begin(), players_.end(), player) == players_.end()) {
        players_.push_back(player);
    }
    return player;
}

// ---------------------------------------------------------------------------------------------
// entering the scene and the spawner

void LevelCompanion::onEnter() {
    FORTARA_BREADCRUMB();
    engine::Node::onEnter();
    // A node can enter a scene more than once; the set-up below must run only the first time, or
    // the castle and the spawner would be doubled.
    if (entered_) {
        return;
    }
    entered_ = true;
    drawBackground();
    reorderTiles();
    if (mode_ == GameMode::None || map_ == nullptr) {
        return;
    }
    if (mode_ == GameMode::Companion) {
        addCastle();  // the duel has no base
        prepareWarning();
    }
    animateWater();
    createBossManager();
    // The delay comes first in the repeated sequence, so the first attempt to spawn falls one
    // start delay plus one full period after entering. The spawner is tested when the timer fires,
    // not when it is set.
    scheduleOnce(
        [this](float) {
            if (spawner_ == nullptr) {
                return;
            }
            spawner_->runAction(engine::RepeatForever::create(
                engine::Sequence::create(engine::DelayTime::create(kOnlineSpawnerPeriodSeconds),
                                         engine::CallFunc::create([this] { spawnEnemy(); }))));
        },
        kOnlineSpawnerStartSeconds, kOnlineSpawnerKey);
}

void LevelCompanion::spawnEnemy() {
    // A full field only skips this turn; the spawner's next period tries again.
    if (static_cast<std::int64_t>(enemies_.size()) >= maxActiveEnemies_ || enemyQueue_.empty() ||
        map_ == nullptr) {
        return;
    }
    const engine::Vec2 free = getFreeSpawningPosition();
    // Rounds to the nearest multiple of kEntrySnap, halves away from zero: if the snap were 16, 40
    // would give 2.5, then 3, then 48.
    const auto snap = [](float c) { return static_cast<float>(std::lround(c / kEntrySnap)) * kEntrySnap; };
    const float x = snap(free.x);
    const float y = snap(free.y);
    // The free point and the headings are asked for before the master test below, so both sides
    // make these calls. Moving that test up would end this for the side that is not master.
    const std::vector<Direction> headings = shuffledSpawnHeadings(engine::Vec2(x, y));
    // The raw point tells "none free" (-1, -1), which would snap onto the corner.
    if (free.x < 0.f || headings.empty() || !DataManager::getInstance().master) {
        return;
    }
    const auto id = static_cast<std::int32_t>(Utils::generateID());
    const std::int32_t kind = enemyQueue_.front();
    const float half = kEntrySnap / 2.f;
    // Moves from the snapped grid point to the centre of the square above and to the right of it.
    const engine::Vec2 position(x + half, y + half);
    // The partner is told the same id, kind and heading that are placed here, so both sides can
    // name the tank alike.
    requestSpawnEnemy(id, kind, position, headings.front());
    placeEnemy(id, kind, position, headings.front());
}

void LevelCompanion::requestSpawnEnemy(std::int32_t id, std::int32_t kind, const engine::Vec2& position,
                                       Direction direction) {
    FORTARA_BREADCRUMB();
    // Coordinates travel as whole points; a fraction would be cut off towards zero.
    InMatchRequests::send(__PRETTY_FUNCTION__, InMatchRequests::kSpawnEnemy,
                          InMatchRequests::spawnEnemy(kind, static_cast<std::int32_t>(position.x),
                                                      static_cast<std::int32_t>(position.y),
                                                      static_cast<std::int32_t>(direction), id));
}

// Adds the enemy to the field and moves the queue on, which spawnEnemy leaves to this method. When
// the enemy cannot be made, the queue and the lists stay as they were.
void LevelCompanion::placeEnemy(std::int32_t id, std::int32_t kind, const engine::Vec2& position,
                                Direction direction) {
    Enemy* enemy = Enemy::create(map_, this, kind, position, direction, bots_);
    if (enemy == nullptr) {
        qv::core::Logger::getSystemLogger().error("%s: an enemy of kind %d cannot be made", __PRETTY_FUNCTION__,
                                                  kind);
        return;
    }
    enemy->setId(id);
    enemies_.push_back(enemy);
    if (mode_ == GameMode::PvP) {
        // The duel's supply never ends: the queue keeps its length and changes its order.
        std::vector<std::int32_t> queue(enemyQueue_.begin(), enemyQueue_.end());
        // The shuffle is given a vector, so the queue is copied out and back. The kind just placed
        // stays in it and can come again.
        LevelRandom::queue().shuffle(queue);
        enemyQueue_.assign(queue.begin(), queue.end());
    } else if (!enemyQueue_.empty()) {
        // Drops the front entry without comparing it with `kind`: three waiting enemies become
        // two.
        enemyQueue_.pop_front();
    }
    rewardsByKind_[enemy->getIndexConfig()] = enemy->getReward();
    // Such an enemy switches off and hides the last bonus in the list, which keeps its entry.
    if (enemy->getBonus() && !bonuses_.empty() && bonuses_.back() != nullptr) {
        bonuses_.back()->setActive(false);
        bonuses_.back()->setVisible(false);
    }
}

// Players carry user ids and enemies generated ones, all in the same number range, so a new id has
// to be looked for in each of these lists.
bool LevelCompanion::isTankIdInUse(std::int32_t id) const {
    for (const Enemy* enemy : enemies_) {
        if (enemy != nullptr && enemy->getId() == id) {
            return true;
        }
    }
    for (const BoomTank* tank : boomTanks_) {
        if (tank != nullptr && tank->getId() == id) {
            return true;
        }
    }
    for (const Player* player : players_) {
        if (player != nullptr && player->getId() == id) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// the step

void LevelCompanion::update(float dt) {
    // Stands before every return, so refusals are flushed even while the level is suspended,
    // resyncing or ended.
    refusals_.flush();
    if (mode_ == GameMode::None || suspended_) {
        return;
    }
    DataManager& store = DataManager::getInstance();
    if (store.getShouldResume()) {
        // The dispatcher has asked already when "c_s_r" passed it; one ask is out at a time.
        store.setShouldResume(false);
        startResync();
        return;
    }
    // While an ask is out the field stands still: no tank moves and duration_ does not grow; only
    // the resync gets the time.
    if (asksSent_ > 0) {
        stepResync(dt);
        return;
    }
    // Tested after the resync branches, so a resync can go on in a state other than Playing.
    if (state_ != Playing) {
        return;
    }
    // Waiting hits are applied before anything moves in this step.
    takePendingHits();
    duration_ += dt;
    // The size and the entry are read afresh each turn, so a list that changes during an update
    // leaves no stale iterator. The counted reference keeps the tank alive to the end of its own
    // update, even if the list drops it.
    for (std::size_t i = 0; i < players_.size(); ++i) {
        Player* player = players_[i];
        if (player != nullptr && player->getStateLive() != TankState::Dead) {
            engine::RefPtr<Player> held(player);
            player->update(dt);
        }
    }
    stepEnemies(dt);
    stepBoomTanks(dt);
    const bool hasBosses = bossManager_ != nullptr && !bossManager_->getListBoss().empty();
    // Beaten bosses end the match on this side at once, whereas the endings below send a request
    // and wait for its echo.
    if (hasBosses && bossManager_->isBossesDead()) {
        endMatch(true);
        return;
    }
    // This test and the two after it hold again in the next step, where requestEndgame does
    // nothing more and watchEndEcho adds the time. Their order matters: a field cleared in the
    // same step as the base falls counts as passed.
    if (enemies_.empty() && enemyQueue_.empty() && !hasBosses) {
        requestEndgame(true);
        watchEndEcho(dt);
        return;
    }
    // Time running out in a duel is asked for as a pass, not a failure.
    if (mode_ == GameMode::PvP && getRemainingTime() <= 0.f) {
        requestEndgame(true);
        watchEndEcho(dt);
        return;
    }
    if (isBaseDestroyed()) {
        requestEndgame(false);
        watchEndEcho(dt);
        return;
    }
    // Bullets move after the end tests, so what they bring about is judged in the next step.
    stepBullets(dt);
    dropSpentBonuses();
}

void LevelCompanion::requestEndgame(bool pass) {
    FORTARA_BREADCRUMB();
    // One request per match: the first one also fixes requestedPass_, and a later call with
    // another result changes nothing.
    if (endRequested_) {
        return;
    }
    endRequested_ = true;
    requestedPass_ = pass;
    endWaitSeconds_ = 0.f;
    InMatchRequests::send(__PRETTY_FUNCTION__, InMatchRequests::kEndGame, InMatchRequests::endGame(pass));
}

void LevelCompanion::watchEndEcho(float dt) {
    if (!endRequested_ || state_ != Playing) {
        return;
    }
    // The step that sends the request counts as well, because this runs right after the wait was
    // set to zero. The wait grows only in steps where an end condition still holds.
    endWaitSeconds_ += dt;
    if (endWaitSeconds_ < kEndEchoTimeoutSeconds) {
        return;
    }
    qv::core::Logger::getSystemLogger().warn("%s: no echo of the end request within %.0f s; the match ends here",
                                             __PRETTY_FUNCTION__, static_cast<double>(kEndEchoTimeoutSeconds));
    endMatch(requestedPass_);
}

void LevelCompanion::endMatch(bool pass) {
    endGame(pass);
    // endGame may leave the state short of Ended; then nothing is paused and no kept hits are
    // taken.
    if (state_ != Ended) {
        return;
    }
    // Every node of the field: the timers and actions hang on the tanks, their turrets and
    // shields, the bosses' parts and the spawner.
    std::vector<engine::Node*> pending{this};
    // Walks the tree with its own list, starting at the level itself. A node is taken off before
    // its children are added, so the loop ends once the whole tree is paused.
    while (!pending.empty()) {
        engine::Node* node = pending.back();
        pending.pop_back();
        node->pause();
        const std::vector<engine::Node*>& children = node->getChildren();
        pending.insert(pending.end(), children.begin(), children.end());
    }
    // Comes last, when the whole field already stands still.
    takeKeptHitsAtEnd();
}

// ---------------------------------------------------------------------------------------------
// kill tallies

void LevelCompanion::setNumberOfDefeatedEnemies(std::int32_t kind, std::int32_t value, bool partner) {
    (partner ? partnerDefeatedEnemies_ : myDefeatedEnemies_)[kind] = value;
}

// The two sides are tallied apart, so a total takes one call for each.
std::int32_t LevelCompanion::getNumberOfDefeatedEnemies(std::int32_t kind, bool partner) {
    return (partner ? partnerDefeatedEnemies_ : myDefeatedEnemies_)[kind];
}

}  // namespace fortara
