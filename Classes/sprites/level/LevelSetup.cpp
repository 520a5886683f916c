// The level's set-up: the player's tank, the enemy composition and its sharing with the online
// data store, what entering the scene puts on the field, and the spawner.
#include <algorithm>
#include <cmath>
#include <vector>

#include "StagekitUtils.h"
#include "constants/Difficulty.h"
#include "constants/TankRecordKeys.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "engine/tilemap/TileMapLayer.h"
#include "managers/Breadcrumb.h"
#include "managers/Preferences.h"
#include "online/DataManager.h"
#include "qv/core/Logger.h"
#include "scenes/HUDLayer.h"
#include "sprites/Bonus.h"
#include "sprites/Castle.h"
#include "sprites/HealthBar.h"
#include "sprites/input/InputHandler.h"
#include "sprites/level/Level.h"
#include "sprites/level/LevelRandom.h"
#include "sprites/map/ClassicTMXMap.h"
#include "sprites/map/MapCell.h"
#include "sprites/tanks/Enemy.h"
#include "sprites/tanks/Player.h"

namespace fortara {

namespace {

// The layers and the drawing order each is given when the level enters the scene.
constexpr struct {
    const char* layer;
    // Larger orders are drawn later and so on top: among these layers Terrain-0 lies lowest and
    // Terrain-2 above all the others.
    int zOrder;
} kLayerOrders[] = {
    {"Terrain-1-z", 5},
    {"Terrain-1-a", 3},
    {"Terrain-0", 1},
    {"Terrain-0-a", 2},
    {"Terrain-1", 3},
    {"Terrain-2", 123456},
};
constexpr const char* kWaterLayer = "Terrain-0";
// What getFreeSpawningPosition answers when every entry point is taken.
const engine::Vec2 kNoFreeEntry(-1.f, -1.f);

float totalFor(Difficulty difficulty) {
    switch (difficulty) {
        case Difficulty::Easy:
            return Level::kEasyTotal;
        case Difficulty::Medium:
            return Level::kMediumTotal;
        // Any value other than Easy or Medium counts as hard. weightCapFor falls back the same
        // way, so the total and the cap agree.
        default:
            return Level::kHardTotal;
    }
}

std::int32_t weightCapFor(Difficulty difficulty) {
    switch (difficulty) {
        case Difficulty::Easy:
            return Level::kEasyWeightCap;
        case Difficulty::Medium:
            return Level::kMediumWeightCap;
        default:
            return Level::kHardWeightCap;
    }
}

bool isWaterGid(std::uint32_t gid) {
    return std::find(std::begin(Level::kWaterGids), std::end(Level::kWaterGids), gid) != std::end(Level::kWaterGids);
}

// The counts of the drawn slots from their weights: each slot but the last its share of the
// total, truncated; the last what remains, so the queue holds the whole (truncated) total.
std::vector<std::int32_t> countsFromWeights(float total, const std::vector<std::int32_t>& weights) {
    std::vector<std::int32_t> counts(weights.size(), 0);
    // No weights means no slots; the early return also keeps counts.back() below from being called
    // on an empty vector.
    if (weights.empty()) {
        return counts;
    }
    std::int32_t sum = 0;
    for (std::int32_t weight : weights) {
        sum += weight;
    }
    std::int32_t taken = 0;
    for (std::size_t slot = 0; slot + 1 < weights.size(); ++slot) {
        // With a total of 20 and weights 3, 2, 2 the sum is 7: the first slot gets 8 (8.57 cut),
        // the second 5 (5.71 cut), and the last takes the remaining 7. A single weight skips this
        // loop and receives the whole total.
        counts[slot] = static_cast<std::int32_t>(total * static_cast<float>(weights[slot]) / static_cast<float>(sum));
        taken += counts[slot];
    }
    counts.back() = std::max(0, static_cast<std::int32_t>(total - static_cast<float>(taken)));
    return counts;
}

}  // namespace

bool Level::hasComposition(std::int32_t number, GameMode mode) {
    // Every mode has compositions up to the first limit; PvP is also accepted up to a limit of its
    // own.
    return number <= kLastCompositionStage || (mode == GameMode::PvP && number <= kLastDuelCompositionStage);
}

// ---------------------------------------------------------------------------------------------
// players

void Level::setupPlayers() {
    const float windowWidth = engine::Director::getInstance()->getWinSize().width;
    const engine::Vec2 start((windowWidth - kPlayerStartMargin) / 2.f, kPlayerStartY);
    const std::int64_t chosen = qv::get<saved::SelectedTank>();
    // A saved choice at or above kChosenTankLimit falls back to kind 0.
    const std::int64_t kind = chosen < kChosenTankLimit ? chosen : 0;

    Player* player = Player::create(map_, this, kind, start, Direction::None);
    if (player == nullptr) {
        qv::core::Logger::getSystemLogger().error("%s: the player's tank of kind %lld cannot be made",
                                                  __PRETTY_FUNCTION__, static_cast<long long>(kind));
        return;
    }
    map_->addChild(player, kPlayerZOrder);
    player->setLevel(this);
    player->setStateLive(TankState::NotSpawned);
    player->setInputHandler(InputHandler::create(player, hud_));

    // The first three modes continue with the saved lives, score and amphibious state. InstantApp
    // reads none of the saved progress and starts from fixed values.
    switch (mode_) {
        case GameMode::Campaign:
        case GameMode::Companion:
        case GameMode::PvP:
            player->setLives(static_cast<int>(qv::get<saved::Lives>()));
            player->setScore(static_cast<int>(qv::get<saved::Score>()));
            player->setAmphibious(qv::get<saved::Amphibious>());
            break;
        case GameMode::InstantApp:
            player->setLives(kInstantAppLives);
            player->setScore(0);
            player->setSuperPowers(0);
            player->setAmphibious(false);
            player->setMaxActiveBullets(1);
            break;
        default:
            // Other modes keep what Player::create gave the tank, and the bullet speed below is
            // not set for them either.
            return;
    }
    // Comes after the switch because the speed is worked out from the super powers, which
    // InstantApp has just set to 0.
    player->setBlSpeed(static_cast<int>(Tank::getBulletSpeed(player->getSuperPowers())));
}

// ---------------------------------------------------------------------------------------------
// composition

void Level::drawComposition() {
    // The draw runs in steps: pick kinds and weights, turn the weights into counts, spell the
    // counts out as a queue and shuffle it. Only then is the data store consulted, which either
    // replaces the whole draw or receives it.
    const auto difficulty = qv::get<saved::ChosenDifficulty>();
    const float total = totalFor(difficulty);
    const std::int32_t weightCap = weightCapFor(difficulty);

    Preferences& preferences = Preferences::getInstance();
    std::vector<std::int32_t> candidates = preferences.getListIndexBotWithLevel(levelNo_);
    bots_ = preferences.getDataBots();

    // Kinds in pick order, each with its weight; a stage with fewer candidates fills fewer slots.
    std::vector<std::int32_t> kinds;
    std::vector<std::int32_t> weights;
    while (kinds.size() < kCompositionSlots && !candidates.empty()) {
        // Both ends of the range are included, hence the size less one; the loop condition
        // guarantees at least one candidate.
        const int pick = engine::random_int(0, static_cast<int>(candidates.size()) - 1);
        kinds.push_back(candidates[static_cast<std::size_t>(pick)]);
        // The pick is removed so that the same candidate cannot fill a second slot.
        candidates.erase(candidates.begin() + pick);
        weights.push_back(engine::random_int(kMinSlotWeight, weightCap));
    }
    const std::vector<std::int32_t> counts = countsFromWeights(total, weights);

    compositionCounts_.clear();
    compositionKinds_.clear();
    std::vector<std::int32_t> queue;
    for (std::size_t slot = 0; slot < kinds.size(); ++slot) {
        compositionCounts_[static_cast<std::int32_t>(slot)] = counts[slot];
        compositionKinds_[static_cast<std::int32_t>(slot)] = kinds[slot];
        // A slot's kind is a row number in bots_, while the queue holds the number stored in that
        // row under KeyIndexBot. The row number is used only when that entry is missing or not a
        // whole number.
        std::int32_t indexBot = kinds[slot];
        const auto row = static_cast<std::size_t>(kinds[slot]);
        const std::string key(KeyIndexBot);
        // Tested from the outside in, each step making the next one valid. contains() has to come
        // before the [] lookup, because on a non-const nlohmann object [] would insert a null for
        // a missing key.
        if (bots_.is_array() && row < bots_.size() && bots_[row].is_object() && bots_[row].contains(key) &&
            bots_[row][key].is_number_integer()) {
            indexBot = bots_[row][key].get<std::int32_t>();
        } else {
            qv::core::Logger::getSystemLogger().error("%s: bot %d has no %s; its position stands in",
                                                      __PRETTY_FUNCTION__, kinds[slot], key.c_str());
        }
        // Counts 2 and 1 for indices 4 and 9 append 4, 4, 9; a count of 0 appends nothing. The
        // queue stays grouped by slot until the shuffle.
        queue.insert(queue.end(), static_cast<std::size_t>(counts[slot]), indexBot);
    }
    LevelRandom::queue().shuffle(queue);
    totalEnemies_ = queue.size();

    DataManager& store = DataManager::getInstance();
    const std::vector<std::int32_t>& storedKinds = store.getEnemiesType();
    const std::vector<std::int32_t>& storedCounts = store.getEnemiesCount();
    const std::vector<std::int32_t>& storedLeft = store.getEnemiesLeft();
    // All three lists must be filled for the stored composition to win. If even one is empty, the
    // draw above stands and is written to the store.
    if (!storedKinds.empty() && !storedCounts.empty() && !storedLeft.empty()) {
        // A preview's, or the host's over the game server: the stored composition is played
        // whole, never mixed with this draw. Only the four slots are taken, a negative count
        // as none; the kinds are checked where the enemies are made.
        compositionCounts_.clear();
        compositionKinds_.clear();
        for (std::size_t slot = 0; slot < kCompositionSlots; ++slot) {
            // The stored lists may differ in length. Slots are guarded one list at a time, so with
            // 2 counts and 4 kinds only slots 0 and 1 get a count.
            if (slot < storedCounts.size()) {
                compositionCounts_[static_cast<std::int32_t>(slot)] = std::max(0, storedCounts[slot]);
            }
            if (slot < storedKinds.size()) {
                compositionKinds_[static_cast<std::int32_t>(slot)] = storedKinds[slot];
            }
        }
        // Taken in its stored order with no further shuffle, so whoever holds the same list meets
        // the same enemies in the same sequence.
        enemyQueue_.assign(storedLeft.begin(), storedLeft.end());
        // The stage sends the stored queue, not the draw it replaced.
        totalEnemies_ = enemyQueue_.size();
        return;
    }
    // The three stored lists above are held by reference and may point straight into the store, so
    // they must not be read after this call.
    store.clearData();
    std::vector<std::int32_t> slotCounts;
    std::vector<std::int32_t> slotKinds;
    // Both lists are filled in one walk over the slots, so the same position in each speaks of the
    // same slot.
    for (const auto& [slot, count] : compositionCounts_) {
        slotCounts.push_back(count);
        slotKinds.push_back(compositionKinds_[slot]);
    }
    store.setEnemiesCount(slotCounts);
    store.setEnemiesType(slotKinds);
    store.setEnemiesLeft(queue);
    enemyQueue_.assign(queue.begin(), queue.end());
}

// ---------------------------------------------------------------------------------------------
// entering the scene

void Level::onEnter() {
    FORTARA_BREADCRUMB();
    engine::Node::onEnter();
    // The engine calls onEnter each time the node enters a running scene. The base call has to run
    // every time, but the set-up only once, or the background, base, water actions and spawner
    // would be doubled.
    if (entered_) {
        return;
    }
    entered_ = true;
    drawBackground();
    reorderTiles();
    // A level without a mode or a map still gets its background, but no base, water, bosses or
    // enemies. addCastle relies on this test and uses map_ without one of its own.
    if (mode_ == GameMode::None || map_ == nullptr) {
        return;
    }

    addCastle();
    animateWater();
    prepareWarning();
    HealthBar::prepareLayout();
    createBossManager();
    // The one-shot delay only starts the spawner; autoSpawnEnemy then sets up the repeating
    // action.
    scheduleOnce([this](float elapsed) { autoSpawnEnemy(elapsed); }, kSpawnerStartSeconds, kAutoSpawnKey);
}

void Level::addCastle() {
    if (Castle* castle = Castle::create()) {
        // Anchored at the middle of its lower edge, so the position below puts it centred on the
        // field's bottom border: on a map 26 tiles wide, 13 tiles from the left.
        castle->setAnchorPoint(engine::Vec2(0.5f, 0.f));
        castle->setPosition(engine::Vec2(map_->getMapSize().width * kTileSize / 2.f, 0.f));
        map_->addChild(castle, kCastleZOrder);
        setCastle(castle);
    } else {
        qv::core::Logger::getSystemLogger().error("%s: the base cannot be made", __PRETTY_FUNCTION__);
    }
}

void Level::drawBackground() {
    FORTARA_BREADCRUMB();
    // Both ends of the desert range belong to it.
    const bool desert = levelNo_ >= kFirstDesertStage && levelNo_ <= kLastDesertStage;
    const char* file = desert ? kDesertBackgroundFile : kBackgroundFile;
    engine::Sprite* background = engine::Sprite::create(file);
    if (background == nullptr) {
        qv::core::Logger::getSystemLogger().error("%s: %s cannot be read; the field has no background",
                                                  __PRETTY_FUNCTION__, file);
        return;
    }
    if (engine::Texture2D* texture = background->getTexture()) {
        // GL_REPEAT is what lets the rectangle below exceed the picture; with clamping, the edge
        // pixels would be smeared over the field instead. OpenGL ES 2 repeats only textures whose
        // sides are powers of two, so a replacement picture should keep to that.
        texture->setTexParameters({GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT});
    }
    // A texture rectangle the size of the field: the picture repeats over it.
    background->setTextureRect(engine::Rect(0.f, 0.f, kViewportSize, kViewportSize));
    background->setNormalizedPosition(engine::Vec2(0.5f, 0.5f));
    addChild(background, kBackgroundZOrder);
}

void Level::reorderTiles() {
    FORTARA_BREADCRUMB();
    if (map_ == nullptr) {
        return;
    }
    for (const auto& order : kLayerOrders) {
        // A map need not have every layer of the table; a missing one is skipped.
        if (engine::TileMapLayer* layer = map_->getLayer(order.layer)) {
            map_->reorderChild(layer, order.zOrder);
        }
    }
}

void Level::animateWater() {
    engine::TileMapLayer* water = map_ != nullptr ? map_->getLayer(kWaterLayer) : nullptr;
    if (water == nullptr) {
        return;
    }
    const engine::Size size = water->getLayerSize();
    for (int row = 0; row < static_cast<int>(size.height); ++row) {
        for (int column = 0; column < static_cast<int>(size.width); ++column) {
            const LayerCell layerCell{static_cast<float>(column), static_cast<float>(row)};
            const std::uint32_t gid = water->getTileGIDAt(layerCell.toVec2());
            // Only the listed gids are animated, and the gid read here serves as the first frame
            // from which the others are counted.
            if (!isWaterGid(gid)) {
                continue;
            }
            // getTileGIDAt takes the layer's own cell while changeTileGid takes a game cell, so
            // the position is converted once here and captured by the action.
            const GameCell cell = toGameCell(layerCell, size.height);
            // The layer is looked up at each change: the map keeps it, the action only the level.
            const auto show = [this, cell](std::uint32_t frame) {
                return engine::CallFunc::create([this, cell, frame] {
                    if (engine::TileMapLayer* layer = map_->getLayer(kWaterLayer)) {
                        map_->changeTileGid(cell, static_cast<std::int32_t>(frame), layer);
                    }
                });
            };
            // Each pass starts with a wait, so the tile loaded with the map is shown for a full
            // period first. With a gid of 10 and a step of 4 the tile shows 10, 14, 18 and then 10
            // again, each for kWaterFrameSeconds. All water tiles start together and so change in
            // step.
            runAction(engine::RepeatForever::create(engine::Sequence::create(
                engine::DelayTime::create(kWaterFrameSeconds), show(gid + kWaterFrameStep),
                engine::DelayTime::create(kWaterFrameSeconds), show(gid + 2 * kWaterFrameStep),
                engine::DelayTime::create(kWaterFrameSeconds), show(gid))));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// the spawner

void Level::autoSpawnEnemy(float /*elapsedSeconds*/) {
    if (spawner_ == nullptr) {
        return;
    }
    // The repetition runs on the spawner_ node, not on the level, so it can be stopped or paused
    // without touching the water actions. As each round begins with a wait, the first attempt
    // comes kSpawnerStartSeconds plus kSpawnerPeriodSeconds after entering.
    spawner_->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::DelayTime::create(kSpawnerPeriodSeconds),
                                 engine::CallFunc::create([this] { spawnEnemy(); }))));
}

engine::Vec2 Level::getFreeSpawningPosition() {
    // The points are shuffled in place and then searched in order, so the first free one is a
    // random choice among the free ones. The new order stays in entryPoints_ for the next call.
    LevelRandom::spawner().shuffle(entryPoints_);
    for (const engine::Vec2& point : entryPoints_) {
        // The point is the lower left corner of a square with sides of kEntrySnap, the same square
        // spawnEnemy centres the tank in.
        const engine::Rect square(point.x, point.y, kEntrySnap, kEntrySnap);
        // Only enemies block an entry, and null entries in the list count as absent.
        const bool taken = std::any_of(enemies_.begin(), enemies_.end(), [&square](const Enemy* enemy) {
            return enemy != nullptr && StagekitUtils::isStrictIntersect(square, enemy->getBoundingBox());
        });
        if (!taken) {
            return point;
        }
    }
    return kNoFreeEntry;
}

std::vector<Direction> Level::shuffledSpawnHeadings(const engine::Vec2& corner) {
    std::vector<Direction> headings;
    if (map_ == nullptr) {
        return headings;
    }
    // The last corner position is one entry square short of the far edge: with a square of 2 tiles
    // on a map 26 tiles wide, it is at 24 tiles.
    const float right = map_->getMapSize().width * kTileSize - kEntrySnap;
    const float top = map_->getMapSize().height * kTileSize - kEntrySnap;
    // Each border the square touches adds the heading that leads away from it: the corner (0, 0)
    // gives Right and Up, a point on one side gives one heading, and a point inside the field
    // none. The comparisons are exact, so the caller has to pass snapped coordinates.
    if (corner.x == 0.f) {
        headings.push_back(Direction::Right);
    }
    if (corner.x == right) {
        headings.push_back(Direction::Left);
    }
    if (corner.y == 0.f) {
        headings.push_back(Direction::Up);
    }
    if (corner.y == top) {
        headings.push_back(Direction::Down);
    }
    LevelRandom::spawner().shuffle(headings);
    return headings;
}

void Level::spawnEnemy() {
    // The size is cast to a signed type so that the comparison with the limit is a signed one.
    if (static_cast<std::int64_t>(enemies_.size()) >= maxActiveEnemies_ || enemyQueue_.empty() ||
        map_ == nullptr) {
        return;
    }
    const engine::Vec2 free = getFreeSpawningPosition();
    // Told before snapping: "none free" (-1, -1) would round to the corner (0, 0) and spawn there.
    if (free == kNoFreeEntry) {
        return;
    }
    // Rounds to the nearest multiple of the entry step: with a step of 32, 45 becomes 32 and 50
    // becomes 64.
    const auto snap = [](float c) { return static_cast<float>(std::lround(c / kEntrySnap)) * kEntrySnap; };
    const float x = snap(free.x);
    const float y = snap(free.y);
    const std::vector<Direction> headings = shuffledSpawnHeadings(engine::Vec2(x, y));
    // A point that touches no border has no heading to enter by. This attempt is dropped with the
    // queue untouched, and the next period tries again with a new shuffle.
    if (x < 0.f || headings.empty()) {
        return;
    }

    // Only read here. The entry is popped after the enemy has been made, so a failed creation
    // takes nothing off the queue.
    const std::int32_t kind = enemyQueue_.front();
    const float half = kEntrySnap / 2.f;
    // Half a step is added on both axes because the entry point is a corner and the tank belongs
    // in the middle of the square.
    Enemy* enemy = Enemy::create(map_, this, kind, engine::Vec2(x + half, y + half), headings.front(), bots_);
    if (enemy == nullptr) {
        qv::core::Logger::getSystemLogger().error("%s: an enemy of kind %d cannot be made", __PRETTY_FUNCTION__,
                                                  kind);
        return;
    }
    enemies_.push_back(enemy);
    enemyQueue_.pop_front();
    // Kept by kind, so another enemy of the same kind overwrites the entry instead of adding one.
    rewardsByKind_[enemy->getIndexConfig()] = enemy->getReward();
    // Only one pickup is offered at a time: a new carrier retires the one on the field.
    if (enemy->getBonus() && !bonuses_.empty() && bonuses_.back() != nullptr) {
        // The retired pickup is only switched off and hidden; it stays in bonuses_, and save()
        // still writes it.
        bonuses_.back()->setActive(false);
        bonuses_.back()->setVisible(false);
    }
}

}  // namespace fortara
