// The online level's players: deaths, respawns and revives, the spawn message, and a user
// leaving the match.
#include <algorithm>

#include "Utils.h"
#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "managers/Breadcrumb.h"
#include "managers/PopupManager.h"
#include "managers/Preferences.h"
#include "online/DataManager.h"
#include "online/InMatchRequests.h"
#include "qv/core/Logger.h"
#include "sfs2x/entities/User.h"
#include "sprites/Castle.h"
#include "sprites/bullets/Bullet.h"
#include "sprites/online/LevelCompanion.h"
#include "sprites/tanks/BoomTank.h"
#include "sprites/tanks/Enemy.h"
#include "sprites/tanks/Player.h"

namespace fortara {

void LevelCompanion::onPlayerDead(Tank* tank) {
    // The callback receives a plain Tank, so the cast also filters: null and tanks that are not
    // players end here.
    auto* player = dynamic_cast<Player*>(tank);
    if (player == nullptr) {
        return;
    }
    if (player->getId() == localUserId()) {
        // The lives count spare respawns. A player dying with 1 left respawns and has 0; the next
        // death finds 0 and takes this branch.
        if (player->getLives() < 1) {
            if (playerNoLiveCallback_) {
                playerNoLiveCallback_(player);
            }
            player->setVisible(false);
        } else {
            respawnPlayer(player);
        }
        return;
    }
    // The partner's tank is not respawned from here. It is parked off the field, since its own
    // client decides about its lives.
    player->setPosition(engine::Vec2(kOffFieldPoint, kOffFieldPoint));
}

void LevelCompanion::respawnPlayerWithouSendRequeset(Player* player) {
    if (player == nullptr) {
        return;
    }
    // The Dead state guards the life: the block moves the tank to NotSpawned, so a second call for
    // the same death takes no further life.
    if (player->getStateLive() == TankState::Dead && player->getLives() > 0) {
        player->setLives(player->getLives() - 1);
        player->setNextMoveWithoutSendPos(Direction::None);
        player->setStateLive(TankState::NotSpawned);
        player->setPropretyTank();
        if (player->getId() == localUserId()) {
            // Just the local user's lives are saved, so the partner's count does not overwrite
            // them. The cast cannot wrap, as lives were above zero before the one was taken.
            qv::set<saved::Lives>(static_cast<std::uint64_t>(player->getLives()));
            player->checkAllowMoveThrough();
        }
    }
    // Runs even when the block above was skipped, and for all players still waiting, not just the
    // one passed in.
    for (std::size_t i = 0; i < players_.size(); ++i) {
        Player* waiting = players_[i];
        if (waiting == nullptr || waiting->getStateLive() != TankState::NotSpawned) {
            continue;
        }
        // The place comes from the tank's own index and not from i, because the list closes up
        // when a player leaves.
        waiting->setPosition(startPosition(waiting->getIndexTank()));
        waiting->setDirection(startDirection(waiting->getIndexTank()));
        waiting->setNextMoveWithoutSendPos(Direction::None);
        waiting->setVisible(true);
    }
}

void LevelCompanion::respawnPlayer(Player* player) {
    // The reset comes first, since requestSpawnPlayer() reads health, speed and the other values
    // from the tank as it stands afterwards.
    respawnPlayerWithouSendRequeset(player);
    if (player != nullptr && player->getId() == localUserId()) {
        requestSpawnPlayer(player, 0);
    }
}

// Here lives is merely reported in the spawn message. The tank's own count must be set beforehand,
// as reviveWithLives() does.
void LevelCompanion::respawnPlayerWithReviveLives(Player* player, int lives) {
    respawnPlayerWithouSendRequeset(player);
    if (player != nullptr && player->getId() == localUserId()) {
        requestSpawnPlayer(player, lives);
    }
}

void LevelCompanion::requestSpawnPlayer(Player* player, int reviveLives) {
    FORTARA_BREADCRUMB();
    if (player == nullptr || player->getId() != localUserId()) {
        return;
    }
    InMatchRequests::PlayerSpawn spawn;
    spawn.tankId = player->getId();
    spawn.reviveLives = reviveLives;
    spawn.health = player->getHealth();
    spawn.moveSpeed = player->getMoveSpeed();
    spawn.firePower = player->getSuperPowers();
    spawn.shootRate = player->getShootRate();
    spawn.amphibious = player->getAmphibious();
    InMatchRequests::send(__PRETTY_FUNCTION__, InMatchRequests::kPlayerSpawn, InMatchRequests::playerSpawn(spawn));
}

bool LevelCompanion::reviveWithLives(int lives) {
    // An ended match stays ended: the partner's level has ended too, and reopening this one
    // alone would leave it with an end request already spent.
    if (state_ != Playing) {
        return false;
    }
    if (castle_ != nullptr && castle_->getState() == CastleState::Destroyed) {
        castle_->setState(CastleState::Standing);
    }
    // Setting the state to Dead lets the tank pass the guard in respawnPlayerWithouSendRequeset(),
    // which then takes one life. Reviving with 3 thus leaves 2, while the message reports 3.
    if (Player* me = localPlayer()) {
        me->setLives(lives);
        me->setStateLive(TankState::Dead);
        respawnPlayerWithReviveLives(me, lives);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// leaving

void LevelCompanion::handlePlayerLeaveRoom(const boost::shared_ptr<Sfs2X::Entities::User>& user) {
    FORTARA_BREADCRUMB();
    if (!user) {
        qv::core::Logger::getSystemLogger().warn("%s: a leave without its user is ignored", __PRETTY_FUNCTION__);
        return;
    }
    const std::int32_t leaver = user->Id();
    // When the local user leaves there is nothing to take over: the game goes back to campaign
    // mode and to the root scene, and the player list stays as it is.
    if (leaver == localUserId()) {
        DataManager::getInstance().getGameInfo()->mode = GameMode::Campaign;
        state_ = Paused;
        engine::Director::getInstance()->popToRootScene();
        return;
    }
    // The index moves on just when nothing was erased, because erasing shifts the next player into
    // the current slot.
    for (std::size_t i = 0; i < players_.size();) {
        Player* player = players_[i];
        if (player == nullptr || player->getId() != leaver) {
            ++i;
            continue;
        }
        // Keeps the player alive until removeFromParent() has returned, even if the list and the
        // parent held the last other references.
        engine::RefPtr<Player> held(player);
        players_.erase(players_.begin() + static_cast<std::ptrdiff_t>(i));
        const engine::Size window = engine::Director::getInstance()->getWinSize();
        PopupManager::getInstance().addPopupText(kLeaveToastTag, kLeaveToastKey,
                                                 engine::Vec2(window.width / 2.f, window.height / 2.f));
        player->removeFromParent();
    }
    // Also when the leaver's tank never appeared here: without a master nobody would spawn
    // and the stage could never end.
    takeOverFrom(leaver);
}

void LevelCompanion::takeOverFrom(std::int32_t leaverId) {
    DataManager& store = DataManager::getInstance();
    // Read before the flag is overwritten, as the bullet test further down depends on the former
    // role.
    const bool wasMaster = store.master;
    store.master = true;
    // The leaver numbered the enemies it spawned from its own counter.
    std::uint32_t highest = 0;
    for (const Enemy* enemy : enemies_) {
        // Negative ids are left out before the cast, where -1 would become 4294967295 and win the
        // maximum.
        if (enemy != nullptr && enemy->getId() > 0) {
            highest = std::max(highest, static_cast<std::uint32_t>(enemy->getId()));
        }
    }
    for (const BoomTank* tank : boomTanks_) {
        if (tank != nullptr && tank->getId() > 0) {
            highest = std::max(highest, static_cast<std::uint32_t>(tank->getId()));
        }
    }
    // New ids have to start above those in use: with enemies 4 and 9 and a boom tank 7, highest is
    // 9. Otherwise a new tank could share an id with one still on the field.
    Utils::moveIdsPast(highest);
    // Bullets whose next hit only the leaver would have told: its own, and the enemies' stopped
    // here waiting for its wall-hit report.
    for (std::size_t i = 0; i < bullets_.size(); ++i) {
        Bullet* bullet = bullets_[i];
        if (bullet == nullptr) {
            continue;
        }
        // The side is compared as well, because an owner id alone could also match a bullet that
        // is not a player's.
        const bool leaversOwn = bullet->getSide() == Side::Player && bullet->getIdOwner() == leaverId;
        // Empty for a client that already was the master, since it did not depend on the leaver in
        // that role.
        const bool stoppedForLeaver = !wasMaster && bullet->getSide() != Side::Player && bullet->getCollideWithTile();
        if (leaversOwn || stoppedForLeaver) {
            bullet->destroy();
        }
    }
}

}  // namespace fortara
