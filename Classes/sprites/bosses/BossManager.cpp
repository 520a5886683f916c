/*
 * Turns a stage number into a boss kind and a configuration index, has that kind's creator make
 * the boss, and passes the level's later calls on to it. The manager's create runs init, which
 * does the lookups and keeps the result in boss_; the forwarding calls test that for null first. A
 * stage without a boss and a boss that could not be made therefore look alike afterwards: nothing
 * to hit, nothing to pause, and all bosses dead.
 */
#include "sprites/bosses/BossManager.h"

#include <new>

#include "managers/Breadcrumb.h"
#include "sprites/bosses/BaseBoss.h"
#include "sprites/bosses/BossKinds.h"

namespace fortara {

namespace {

// A static inside the function is built on first use, so the order in which source files are
// initialised does not matter. An empty function tests as false and means no override.
BossManager::Creator& creatorOverride() {
    static BossManager::Creator creator;
    return creator;
}

// The kinds in the order their first stages come in the cycle: 5, 10, 15, 20, 25.
constexpr BossType kCycleKinds[] = {BossType::Tank, BossType::Factory, BossType::Helicopter, BossType::Train,
                                    BossType::Marine};

BaseBoss* createKind(BossType type, ClassicTMXMap* map, Level* level, int index) {
    if (creatorOverride()) {
        return creatorOverride()(type, map, level, index);
    }
    switch (type) {
        case BossType::Tank:
            return createTankBoss(map, level, index);
        case BossType::Factory:
            return createFactoryBoss(map, level, index);
        case BossType::Helicopter:
            return createHelicopterBoss(map, level, index);
        case BossType::Train:
            return createTrainBoss(map, level, index);
        case BossType::Marine:
            return createMarineBoss(map, level, index);
        default:
            return nullptr;
    }
}

}  // namespace

void BossManager::setCreatorForTesting(Creator creator) {
    creatorOverride() = std::move(creator);
}

BossManager* BossManager::create(std::int32_t number, ClassicTMXMap* map, Level* level) {
    auto* manager = new (std::nothrow) BossManager();
    if (manager == nullptr) {
        return nullptr;
    }
    manager->autorelease();
    manager->init(number, map, level);
    return manager;
}

BossManager::~BossManager() = default;

bool BossManager::init(std::int32_t number, ClassicTMXMap* map, Level* level) {
    levelNo_ = number;
    map_ = map;
    level_ = level;
    boss_ = nullptr;
    if (getBossTypeWithLevel(number) != BossType::None) {
        createBossWithLevel(number, map, level);
    }
    return true;
}

int BossManager::getConfigIndexWithLevel(std::int32_t number) {
    // A stage below the first boss stage has none: its index would read before the tables.
    if (number < kBossStageEvery || number > kLastBossStage) {
        return -1;
    }
    // Stage 40: k = 2 gives first = 15, 25 % 25 is 0 and the index is 25 / 25 = 1, the kind's
    // second appearance. A first stage above the number cannot match by accident: the difference
    // then lies between -20 and -1, and its remainder is not 0.
    for (std::int32_t k = 0; k < 5; ++k) {
        const std::int32_t first = kBossStageEvery * (k + 1);
        if ((number - first) % kCycleStages == 0) {
            return (number - first) / kCycleStages;
        }
    }
    return -1;
}

BossType BossManager::getBossTypeWithLevel(std::int32_t number) {
    if (number < kBossStageEvery || number > kLastBossStage) {
        return BossType::None;
    }
    // Has to walk the cycle just as getConfigIndexWithLevel does, because createBossWithLevel
    // pairs the two results: stage 40 matches at k = 2, so it is a Helicopter with index 1.
    for (std::int32_t k = 0; k < 5; ++k) {
        if ((number - kBossStageEvery * (k + 1)) % kCycleStages == 0) {
            return kCycleKinds[k];
        }
    }
    return BossType::None;
}

bool BossManager::createBossWithLevel(std::int32_t number, ClassicTMXMap* map, Level* level) {
    FORTARA_BREADCRUMB_DETAIL("level %d", static_cast<int>(number));
    const BossType type = getBossTypeWithLevel(number);
    if (type == BossType::None) {
        return false;
    }
    boss_ = createKind(type, map, level, getConfigIndexWithLevel(number));
    return boss_ != nullptr;
}

std::vector<BaseBoss*> BossManager::getListBoss() const {
    if (boss_ == nullptr) {
        return {};
    }
    return {boss_.get()};
}

bool BossManager::isBossesDead() const {
    return boss_ == nullptr || boss_->getState() == BossState::Dead;
}

void BossManager::pauseBosses() {
    if (boss_ != nullptr) {
        boss_->pauseBoss();
    }
}

void BossManager::resumeBosses() {
    if (boss_ != nullptr) {
        boss_->resumeBoss();
    }
}

bool BossManager::checkCollisionBullet(const engine::Rect& rect, bool apply, int damage, Player* player) {
    return boss_ != nullptr && boss_->checkCollisionBoss(rect, apply, damage, player);
}

nlohmann::json BossManager::save() const {
    return nullptr;
}

bool BossManager::load(const nlohmann::json&) {
    return true;
}

}  // namespace fortara
