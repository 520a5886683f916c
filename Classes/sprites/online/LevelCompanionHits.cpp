// The online level's in-match reports of hits, bonuses and points: each handler reads and
// checks all it needs before it changes anything.
#include <algorithm>
#include <cmath>

#include "constants/BonusType.h"
#include "engine/base/RefPtr.h"
#include "online/DataManager.h"
#include "services/AudioInterface.h"
#include "services/ServiceLocator.h"
#include "sprites/Bonus.h"
#include "sprites/bullets/Bullet.h"
#include "sprites/online/CommandFields.h"
#include "sprites/online/LevelCompanion.h"
#include "sprites/online/OnlineBounds.h"
#include "sprites/tanks/Enemy.h"
#include "sprites/tanks/Player.h"

namespace fortara {

using namespace online_bounds;

// ---------------------------------------------------------------------------------------------
// hits

Bullet* LevelCompanion::bulletWithId(std::int32_t id, const std::function<bool(const Bullet&)>& owned) const {
    for (Bullet* bullet : bullets_) {
        if (bullet != nullptr && bullet->getId() == id && owned(*bullet)) {
            return bullet;
        }
    }
    return nullptr;
}

void LevelCompanion::handleBulletHitPlayer(const Params& params, std::int32_t sender) {
    const char* command = "cmd_bullet_player";
    CommandFields fields(*params);
    std::int32_t bulletId = 0;
    std::int32_t playerId = 0;
    std::int32_t side = 0;
    float damage = 0.f;
    bool shield = false;
    fields.readInt("bullet_id", bulletId);
    fields.readInt("player_id", playerId);
    fields.readInt("side", side, 0, 2);
    fields.readFloat("damage", damage, 0.f, std::max(largestTankDamage(), static_cast<float>(largestBossDamage())));
    fields.readBool("shield", shield);
    if (!fields.ok()) {
        refuse(command, fields);
        return;
    }
    if (!fromMatchUser(command, sender)) {
        return;
    }
    const std::int32_t me = localUserId();
    // A player's bullet is told by its owner; an enemy's hit by the owner of the tank it hit.
    if (side != 0 && !checkSender(command, sender, playerId)) {
        return;
    }
    const bool localTarget = playerId == me;
    if ((side == 0) != localTarget || sender == me) {
        return;  // only the hit tank's owner applies a player's hit, only the copy an enemy's
    }
    Player* target = playerWithId(playerId);
    if (target == nullptr) {
        return;
    }
    Bullet* bullet = bulletWithId(bulletId, [side, sender](const Bullet& b) {
        return side == 0 ? b.getSide() == Side::Player && b.getIdOwner() == sender : b.getSide() != Side::Player;
    });
    Tank* killer = nullptr;
    if (bullet != nullptr) {
        if (side == 0) {
            killer = dynamic_cast<Tank*>(bullet->getOwner());
        }
        bullet->setVisible(true);
        bullet->destroy();
    }
    if (shield) {
        return;
    }
    // Checked above: the damage is finite and small, so the difference converts.
    const int health = static_cast<int>(std::trunc(static_cast<float>(target->getHealth()) - damage));
    target->setHealth(health);
    if (health > 0) {
        target->warningBulletImpact();
    } else {
        target->explode(dynamic_cast<Player*>(killer), false);
    }
}

void LevelCompanion::handleBulletHitEnemy(const Params& params, std::int32_t sender) {
    const char* command = "cmd_bullet_enemy";
    CommandFields fields(*params);
    std::int32_t bulletId = 0;
    std::int32_t ownerId = 0;
    std::int32_t enemyId = 0;
    std::int32_t side = 0;
    float damage = 0.f;
    bool dead = false;
    fields.readInt("bullet_id", bulletId);
    fields.readInt("bullet_owner_id", ownerId);
    fields.readInt("enemy_id", enemyId);
    fields.readInt("side", side, 0, 2);
    fields.readFloat("damage", damage, 0.f, largestTankDamage());
    fields.readBool("dead", dead);
    if (!fields.ok()) {
        refuse(command, fields);
        return;
    }
    if (!checkSender(command, sender, ownerId)) {
        return;
    }
    Bullet* bullet = bulletWithId(bulletId, [ownerId](const Bullet& b) {
        return b.getSide() == Side::Player && b.getIdOwner() == ownerId;
    });
    // The shooter's report decides. The shooter took its hit when it sent the report, so its own
    // echo takes none. Here the hit is taken whether or not this client's copy of the bullet is
    // still listed: the copy never harms an enemy itself, and on this side it may have met a
    // tile or a bullet first and be gone. A bullet hits one enemy, so a repeated report takes
    // nothing.
    const bool impact = sender != localUserId() && isFirstHitReport(ownerId, bulletId);
    const EnemyHit hit{enemyId, ownerId, side == 1, static_cast<int>(damage), impact, dead};
    if (bullet != nullptr && bullet->getState() == BulletState::Flying) {
        bullet->setVisible(true);
        bullet->destroy();
    }
    Enemy* enemy = enemyWithId(enemyId);
    if (enemy == nullptr || !isComing(*enemy)) {
        takeEnemyHit(hit);
    } else if (state_ == Ended) {
        takeOnEndedField(hit, *enemy);
    } else if (pendingHits_.size() < kMaxPendingHits) {
        pendingHits_.push_back(hit);
    }
}

bool LevelCompanion::isComing(const Enemy& enemy) {
    return enemy.getStateLive() == TankState::NotSpawned || enemy.getStateLive() == TankState::Spawning;
}

bool LevelCompanion::isFirstHitReport(std::int32_t ownerId, std::int32_t bulletId) {
    const std::pair<std::int32_t, std::int32_t> report(ownerId, bulletId);
    if (std::find(hitReports_.begin(), hitReports_.end(), report) != hitReports_.end()) {
        return false;
    }
    if (hitReports_.size() >= kHitReportsKept) {
        hitReports_.pop_front();
    }
    hitReports_.push_back(report);
    return true;
}

void LevelCompanion::takeOnEndedField(const EnemyHit& hit, Enemy& enemy) {
    // The ended field steps no more: the enemy would never come on and take the hit its shooter
    // counted. It comes on now; its picture is as its spawn would have left it.
    if (!hit.impact && !hit.dead) {
        return;
    }
    enemy.setStateLive(TankState::Alive);
    enemy.setupSprite();
    takeEnemyHit(hit);
}

void LevelCompanion::takeKeptHitsAtEnd() {
    const std::vector<EnemyHit> pending = std::move(pendingHits_);
    pendingHits_.clear();
    for (const EnemyHit& hit : pending) {
        if (Enemy* enemy = enemyWithId(hit.enemyId)) {
            if (isComing(*enemy)) {
                takeOnEndedField(hit, *enemy);
            } else {
                takeEnemyHit(hit);
            }
        }
    }
}

void LevelCompanion::takeEnemyHit(const EnemyHit& hit) {
    Player* shooter = playerWithId(hit.shooterId);
    Enemy* enemy = enemyWithId(hit.enemyId);
    if (enemy == nullptr) {
        return;
    }
    if (hit.impact && shooter != nullptr && enemy->getStateLive() == TankState::Alive) {
        enemy->bulletImpact(hit.enemySide, hit.damage, enemy, shooter);
    }
    if (hit.dead && enemy->getStateLive() != TankState::Dead && enemy->getStateLive() != TankState::Exploding) {
        enemy->explode(shooter, false);
    }
}

void LevelCompanion::takePendingHits() {
    if (pendingHits_.empty()) {
        return;
    }
    // Taken from a copy: a kill runs the enemy's code, and the kept list is rebuilt meanwhile.
    std::vector<EnemyHit> kept;
    const std::vector<EnemyHit> pending = std::move(pendingHits_);
    pendingHits_.clear();
    for (const EnemyHit& hit : pending) {
        const Enemy* enemy = enemyWithId(hit.enemyId);
        if (enemy == nullptr || enemy->getStateLive() == TankState::Dead) {
            continue;
        }
        if (isComing(*enemy)) {
            kept.push_back(hit);
            continue;
        }
        takeEnemyHit(hit);
    }
    kept.insert(kept.end(), pendingHits_.begin(), pendingHits_.end());
    pendingHits_ = std::move(kept);
}

void LevelCompanion::handleBulletHitBullet(const Params& params, std::int32_t sender) {
    const char* command = "cmd_bullet_bullet";
    CommandFields fields(*params);
    std::int32_t first = 0;
    std::int32_t second = 0;
    fields.readInt("bullet_id_1", first);
    fields.readInt("bullet_id_2", second);
    if (!fields.ok()) {
        refuse(command, fields);
        return;
    }
    if (!fromMatchUser(command, sender)) {
        return;
    }
    const bool me = sender == localUserId();
    const bool senderIsMaster = me ? DataManager::getInstance().master : !DataManager::getInstance().master;
    const auto senderOwns = [sender, senderIsMaster](const Bullet& b) {
        return b.getSide() == Side::Player ? b.getIdOwner() == sender : senderIsMaster;
    };
    Bullet* own = bulletWithId(first, senderOwns);
    Bullet* other = bulletWithId(second, [&senderOwns](const Bullet& b) { return !senderOwns(b); });
    for (Bullet* bullet : {own, other}) {
        if (bullet != nullptr) {
            bullet->setVisible(true);
            bullet->explode();
        }
    }
    if (own != nullptr || other != nullptr) {
        if (AudioInterface* audio = ServiceLocator::getAudio()) {
            audio->playSoundEffect(static_cast<SoundEffect>(4));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// bonuses and points

void LevelCompanion::handlePlayerApplyBonus(const Params& params, std::int32_t sender) {
    const char* command = "cmd_u_apply_bonus";
    CommandFields fields(*params);
    std::int32_t type = 0;
    bool onField = false;
    std::int32_t id = 0;
    fields.readInt("k_u_b_t", type, 0, static_cast<std::int32_t>(BonusType::Small));
    fields.readBool("k_bgs", onField);
    fields.readInt("key_user_id", id);
    if (!fields.ok()) {
        refuse(command, fields);
        return;
    }
    if (!checkSender(command, sender, id) || id == localUserId()) {
        return;
    }
    Player* partner = playerWithId(id);
    if (partner == nullptr) {
        return;
    }
    const auto kind = static_cast<BonusType>(type);
    if (!onField) {
        // A booster from the picker: it never lay on the field, here as on the sender's.
        engine::RefPtr<Bonus> booster(Bonus::create(kind));
        if (booster) {
            partner->triggerBonus(booster.get(), false);
        }
        return;
    }
    Bonus* bonus = nullptr;
    for (Bonus* standing : bonuses_) {
        if (standing != nullptr && standing->getType() == kind) {
            bonus = standing;
            break;
        }
    }
    if (bonus == nullptr) {
        bonus = Bonus::create(kind);
        addBonus(bonus);
    }
    partner->triggerBonus(bonus, true);
}

void LevelCompanion::handleEnemySpawnBonus(const Params& params, std::int32_t sender) {
    const char* command = "c_e_spawn_bonus";
    CommandFields fields(*params);
    std::int32_t type = 0;
    engine::Vec2 position;
    fields.readInt("k_u_b_t", type, 0, static_cast<std::int32_t>(BonusType::Small));
    readPoint(fields, "x", "y", position);
    if (!fields.ok()) {
        refuse(command, fields);
        return;
    }
    if (!fromMatchUser(command, sender)) {
        return;
    }
    Bonus* bonus = Bonus::create(static_cast<BonusType>(type));
    if (bonus == nullptr) {
        return;
    }
    bonus->setPosition(position);
    bonus->setActive(true);
    bonus->setVisible(false);
    addBonus(bonus);
}

void LevelCompanion::handleResume(const Params&, std::int32_t) {
    startResync();
}

void LevelCompanion::handlePointUpdate(const Params& params, std::int32_t sender) {
    const char* command = "c_p_u";
    if (mode_ != GameMode::PvP) {
        return;  // points are the duel's
    }
    CommandFields fields(*params);
    std::int32_t points = 0;
    if (!fields.readInt("k_v", points, 0, kMaxDuelPoints)) {
        refuse(command, fields);
        return;
    }
    if (!fromMatchUser(command, sender) || sender == localUserId()) {
        return;
    }
    // The sender's own total: it speaks for its own tank only.
    if (Player* partner = playerWithId(sender)) {
        partner->setPoint(points);
    }
}

}  // namespace fortara
