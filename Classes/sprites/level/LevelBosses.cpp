// The level's share of the bosses: its boss manager, kept for the level's life, and the
// freeze's pause of the boss.
#include "sprites/bosses/BossManager.h"
#include "sprites/level/Level.h"

namespace fortara {

Level::~Level() {
    if (bossManager_ != nullptr) {
        bossManager_->release();
        bossManager_ = nullptr;
    }
}

void Level::createBossManager() {
    if (bossManager_ != nullptr) {
        return;
    }
    bossManager_ = BossManager::create(levelNo_, map_, this);
    if (bossManager_ != nullptr) {
        bossManager_->retain();
    }
}

void Level::setBossesPaused(bool paused) {
    if (bossManager_ == nullptr) {
        return;
    }
    if (paused) {
        bossManager_->pauseBosses();
    } else {
        bossManager_->resumeBosses();
    }
}

}  // namespace fortara
