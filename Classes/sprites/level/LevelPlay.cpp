// The running half of the level: its states, the level step, win and lose, respawn and revive.
//
// The step's walks go by index and re-read the list's size each turn: a player's shot appends a
// bullet, a bullet's hit hands the level a pickup. Each entry is held while it steps, and a
// dropped node leaves its list before it leaves its parent (which frees it).
#include <algorithm>
#include <limits>
#include <string>

#include "constants/Achievements.h"
#include "constants/Difficulty.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/LayerColor.h"
#include "managers/Preferences.h"
#include "managers/SavedTables.h"
#include "online/DataManager.h"
#include "services/AudioInterface.h"
#include "services/ServiceLocator.h"
#include "sprites/Bonus.h"
#include "sprites/Castle.h"
#include "sprites/bosses/BossManager.h"
#include "sprites/bullets/Bullet.h"
#include "sprites/level/Level.h"
#include "sprites/map/ClassicTMXMap.h"
#include "sprites/map/MapCell.h"
#include "sprites/tanks/BoomTank.h"
#include "sprites/tanks/Enemy.h"
#include "sprites/tanks/Player.h"

namespace fortara {

namespace {

// The achievements a win advances: stages passed, stars collected.
constexpr std::size_t kPassStagesAchievement = 1;
constexpr std::size_t kCollectStarsAchievement = 3;

const std::string kProgressKey(KeyProcessPresent);

// Stars a campaign win is worth by difficulty.
std::int32_t starsFor(Difficulty difficulty) {
    switch (difficulty) {
        case Difficulty::Easy: return 1;
        case Difficulty::Medium: return 2;
        case Difficulty::Hard: return 3;
    }
    return 1;  // a damaged saved value plays as easy, as the composition does
}

// The row's progress; a row that is no object (a damaged table) has none.
nlohmann::json* achievementRow(nlohmann::json& table, std::size_t row) {
    if (!table.is_array() || table.size() <= row || !table[row].is_object()) {
        return nullptr;
    }
    return &table[row];
}

std::int32_t progressOf(const nlohmann::json& row) {
    const auto found = row.find(kProgressKey);
    return found != row.end() && found->is_number_integer() ? found->get<std::int32_t>() : 0;
}

// Drops entries from `list` that `spent` answers for (out of the list, then `dropped` told, then
// out of the parent) and steps every other with `step`, by index: the calls may append to the
// list.
// An entry `idle` answers for is passed over untouched: its step would do nothing.
template <typename T, typename Spent, typename Step, typename Dropped, typename Idle>
void walkDropping(std::vector<T*>& list, Spent spent, Step step, Dropped dropped, Idle idle) {
    for (std::size_t i = 0; i < list.size();) {
        T* entry = list[i];
        if (entry == nullptr) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            dropped(entry);
            continue;
        }
        if (idle(*entry)) {
            ++i;
            continue;
        }
        engine::RefPtr<T> held(entry);
        if (spent(*entry)) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            dropped(entry);
            entry->removeFromParent();
            continue;
        }
        step(*entry);
        ++i;
    }
}

template <typename T, typename Spent, typename Step>
void walkDropping(std::vector<T*>& list, Spent spent, Step step) {
    walkDropping(list, spent, step, [](T*) {}, [](const T&) { return false; });
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// states

void Level::startGame() {
    splashStarting();
    if (state_ != New) {
        return;
    }
    state_ = Playing;
    for (std::size_t i = 0; i < players_.size(); ++i) {
        Player* player = players_[i];
        if (player == nullptr) {
            continue;
        }
        player->applyBoughtBonuses();
        respawnPlayer(player);
    }
    if (AudioInterface* audio = ServiceLocator::getAudio()) {
        audio->playBackgroundMusic(BackgroundMusic::GameStart, false);
    }
}

void Level::pauseGame() {
    if (state_ == Playing) {
        state_ = Paused;
    }
}

void Level::resumeGame() {
    if (state_ == Paused || state_ == Ended) {
        state_ = Playing;
    }
}

void Level::endGame(bool won) {
    if (state_ != Playing) {
        return;
    }
    state_ = Ended;
    done_ = won;
    if (AudioInterface* audio = ServiceLocator::getAudio()) {
        audio->stopBackgroundMusic();
    }
    Preferences::getInstance().clearBoughtBonuses();

    if (!won) {
        if (!players_.empty() && players_.front() != nullptr) {
            players_.front()->removeAllBonuses();
        }
    } else {
        if (nlohmann::json* row = achievementRow(achievements_, kPassStagesAchievement);
            row != nullptr && !isOnlineMode(mode_) && progressOf(*row) < levelNo_) {
            (*row)[kProgressKey] = levelNo_;
            storeAchievements();
        }
        if (nlohmann::json* row = achievementRow(achievements_, kCollectStarsAchievement);
            row != nullptr && mode_ == GameMode::Campaign) {
            // A hand-edited count at the 32-bit top stays there rather than overflow.
            const std::int64_t stars = std::int64_t{progressOf(*row)} + starsFor(qv::get<saved::ChosenDifficulty>());
            (*row)[kProgressKey] = static_cast<std::int32_t>(
                std::min<std::int64_t>(stars, std::numeric_limits<std::int32_t>::max()));
            storeAchievements();
        }
    }
    DataManager::getInstance().clearData();
}

void Level::storeAchievements() {
    qv::set<saved::Achievements>(SavedTables::store(achievements_));
}

float Level::getRemainingTime() const {
    return mode_ == GameMode::PvP ? std::max(0.f, kDuelSeconds - duration_) : 0.f;
}

void Level::splashStarting() {
    auto* flash = engine::LayerColor::create(engine::Color4B(255, 255, 255, kStartFlashOpacity),
                                             getContentSize().width, getContentSize().height);
    if (flash == nullptr) {
        return;
    }
    flash->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    flash->setIgnoreAnchorPointForPosition(false);
    flash->setNormalizedPosition(engine::Vec2(0.5f, 0.5f));
    addChild(flash, kFlashZOrder);
    flash->runAction(engine::Sequence::create(engine::Blink::create(kStartFlashSeconds, kStartFlashBlinks),
                                              engine::RemoveSelf::create()));
}

// ---------------------------------------------------------------------------------------------
// respawn and revive

void Level::respawnPlayer(Player* player) {
    if (player == nullptr) {
        return;
    }
    if (player->getStateLive() == TankState::Dead && player->getLives() > 0) {
        const int lives = player->getLives() - 1;
        player->setLives(lives);
        qv::set<saved::Lives>(static_cast<std::uint64_t>(lives));
        player->setNextMoveWithoutSendPos(Direction::None);
        player->setStateLive(TankState::NotSpawned);
        player->setPropretyTank();
    }
    if (map_ == nullptr) {
        return;
    }
    const engine::Vec2 start = map_->LocationFromTilePos(LayerCell{kStartColumn, kStartRow});
    for (std::size_t i = 0; i < players_.size(); ++i) {
        Player* waiting = players_[i];
        if (waiting == nullptr || waiting->getStateLive() != TankState::NotSpawned) {
            continue;
        }
        waiting->setPosition(start);
        waiting->setDirection(Direction::Up);
        waiting->setVisible(true);
    }
}

bool Level::reviveWithLives(int lives) {
    if (state_ != Ended) {
        return false;
    }
    // Without a player there is nobody to bring back: the level stays as it ended.
    Player* first = players_.empty() ? nullptr : players_.front();
    if (first == nullptr) {
        return false;
    }
    if (castle_ != nullptr && castle_->getState() == CastleState::Destroyed) {
        castle_->setState(CastleState::Standing);
    }
    buildFortress(TileType::Brick);

    // An explosion still running would mark the revived tank dead again when it ends.
    first->stopActionExplode();
    first->setLives(lives);
    first->setStateLive(TankState::Dead);

    for (std::size_t i = 0; i < enemies_.size(); ++i) {
        if (Enemy* enemy = enemies_[i]) {
            enemy->explode(nullptr, true);
        }
    }
    for (std::size_t i = 0; i < boomTanks_.size(); ++i) {
        if (BoomTank* tank = boomTanks_[i]) {
            tank->explode();
        }
    }
    for (std::size_t i = 0; i < bullets_.size(); ++i) {
        if (Bullet* bullet = bullets_[i]) {
            bullet->destroy();
        }
    }
    respawnPlayer(first);
    state_ = Playing;
    return true;
}

// ---------------------------------------------------------------------------------------------
// the level step

Difficulty Level::getDifficulty() const {
    return stepping_ ? stepDifficulty_ : qv::get<saved::ChosenDifficulty>();
}

void Level::update(float dt) {
    if (mode_ == GameMode::None || state_ != Playing) {
        return;
    }
    stepDifficulty_ = qv::get<saved::ChosenDifficulty>();
    stepping_ = true;
    step(dt);
    stepping_ = false;
}

void Level::step(float dt) {
    duration_ += dt;
    if (stepPlayers(dt)) {
        endGame(false);
        return;
    }
    stepEnemies(dt);
    stepBoomTanks(dt);
    if (isWon()) {
        endGame(true);
        return;
    }
    if (isBaseDestroyed()) {
        endGame(false);
        return;
    }
    stepBullets(dt);
    dropSpentBonuses();
}

bool Level::stepPlayers(float dt) {
    std::size_t out = 0;
    for (std::size_t i = 0; i < players_.size(); ++i) {
        Player* player = players_[i];
        if (player == nullptr) {
            ++out;  // no tank plays for it
            continue;
        }
        engine::RefPtr<Player> held(player);
        if (player->getStateLive() != TankState::Dead) {
            player->update(dt);
        } else if (player->getLives() < 1) {
            player->setVisible(false);
            ++out;
        } else {
            respawnPlayer(player);
        }
    }
    return out == players_.size();
}

void Level::stepEnemies(float dt) {
    walkDropping(
        enemies_, [](const Enemy& enemy) { return enemy.getStateLive() == TankState::Dead; },
        [dt](Enemy& enemy) { enemy.update(dt); });
}

void Level::stepBoomTanks(float dt) {
    walkDropping(
        boomTanks_, [](const BoomTank& tank) { return tank.getState() == TankState::Dead; },
        [dt](BoomTank& tank) { tank.update(dt); });
}

bool Level::isWon() const {
    const bool hasBosses = bossManager_ != nullptr && bossManager_->getBoss() != nullptr;
    // On a boss stage the boss decides: the enemies still queued do not matter once it is dead.
    if (hasBosses) {
        return bossManager_->isBossesDead();
    }
    return enemies_.empty() && enemyQueue_.empty();
}

bool Level::isBaseDestroyed() const {
    return castle_ != nullptr && castle_->getState() == CastleState::Destroyed;
}

void Level::stepBullets(float dt) {
    sortMeetableBullets();
    walkingBullets_ = true;
    walkDropping(
        bullets_, [](const Bullet& bullet) { return bullet.getState() == BulletState::Dead; },
        [dt](Bullet& bullet) { bullet.update(dt); },
        [this](const Bullet* dropped) {
            --walkedBullets_;
            if (dropped != nullptr) {
                meetables_.drop(*dropped);
            }
        },
        [](const Bullet& bullet) { return bullet.waitsOnExplosion(); });
    walkingBullets_ = false;
    meetables_.clear();
}

void Level::sortMeetableBullets() {
    meetables_.sort(bullets_);
    walkedBullets_ = bullets_.size();
}

MeetableBullets* Level::getMeetableBullets() {
    if (!walkingBullets_) {
        return nullptr;
    }
    if (bullets_.size() != walkedBullets_) {
        sortMeetableBullets();
    }
    return &meetables_;
}

void Level::dropSpentBonuses() {
    walkDropping(
        bonuses_, [](const Bonus& bonus) { return !bonus.getActive(); }, [](Bonus&) {});
}

}  // namespace fortara
