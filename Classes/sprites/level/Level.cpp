#include "sprites/level/Level.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <new>
#include <string>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/tilemap/TileMapLayer.h"
#include "engine/director/Director.h"
#include "engine/tilemap/TileObjectGroup.h"
#include "managers/Breadcrumb.h"
#include "managers/Preferences.h"
#include "managers/SavedTables.h"
#include "constants/Achievements.h"
#include "qv/core/Logger.h"
#include "services/AudioInterface.h"
#include "services/ServiceLocator.h"
#include "sprites/Bonus.h"
#include "sprites/MultilingualText.h"
#include "sprites/map/ClassicGid.h"
#include "sprites/map/ClassicTMXMap.h"
#include "sprites/map/FortressTiles.h"
#include "sprites/tanks/BoomTank.h"
#include "sprites/tanks/Enemy.h"

namespace fortara {

namespace {

// The tanks-destroyed achievement's row in the achievements table.
constexpr std::size_t kDestroyTanksAchievement = 0;
// The fortress's walls and their cracks.
constexpr const char* kWallsLayer = "Terrain-1";
constexpr const char* kCracksLayer = "Terrain-1-z";

const std::string& processPresent() {
    static const std::string key(KeyProcessPresent);
    return key;
}

}  // namespace

Level* Level::create(std::int32_t number, GameMode mode, HUDLayer* hud) {
    auto* level = new (std::nothrow) Level();
    if (level == nullptr) {
        return nullptr;
    }
    level->autorelease();
    // A level without its map would be used by every later step: none at all is returned.
    return level->initWithParams(number, mode, hud) ? level : nullptr;
}

bool Level::initWithParams(std::int32_t number, GameMode mode, HUDLayer* hud) {
    if (!engine::Node::init()) {
        return false;
    }
    levelNo_ = number;
    hud_ = hud;
    mode_ = mode;

    spawner_ = engine::Node::create();
    spawner_->setVisible(false);
    addChild(spawner_);

    setContentSize(getViewportSize());
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));

    done_ = false;
    state_ = New;
    duration_ = 0.f;
    maxActiveEnemies_ = kMaxActiveEnemies;

    achievements_ = Preferences::getInstance().getDataAchievements();
    return setupLevel();
}

bool Level::setupLevel() {
    Breadcrumb::write("void fortara::Level::setupLevel()");
    engine::log("Load Level %i", static_cast<int>(levelNo_));

    const std::string file = std::to_string(levelNo_) + ".tmx";
    ClassicTMXMap* map = ClassicTMXMap::create(file);
    if (map == nullptr) {
        qv::core::Logger::getSystemLogger().error("%s: the stage map %s cannot be read; no level", __PRETTY_FUNCTION__,
                                                  file.c_str());
        return false;
    }
    map_ = map;
    addChild(map_, 0);

    if (hud_ != nullptr) {
        setupPlayers();
    }
    if (hasComposition(levelNo_, mode_)) {
        drawComposition();
    }

    entryPoints_.clear();
    if (const engine::TileObjectGroup* group = map_->getObjectGroup(kEntryPointsGroup)) {
        const float scale = engine::Director::getInstance()->getContentScaleFactor();
        for (const engine::Value& object : group->getObjects()) {
            if (object.getType() != engine::Value::Type::MAP) {
                continue;
            }
            const engine::ValueMap& fields = object.asValueMap();
            const auto x = fields.find("x");
            const auto y = fields.find("y");
            if (x == fields.end() || y == fields.end()) {
                continue;
            }
            entryPoints_.emplace_back(x->second.asFloat() * scale, y->second.asFloat() * scale);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// fortress and freeze

void Level::buildFortress(TileType kind) {
    engine::log("BUILD FORTRESS.");
    if (map_ == nullptr) {
        return;
    }
    engine::TileMapLayer* walls = map_->getLayer(kWallsLayer);
    engine::TileMapLayer* cracks = map_->getLayer(kCracksLayer);
    const auto& table = kind == TileType::Brick ? kBrickFortress : kSteelFortress;
    for (const FortressTile& tile : table) {
        const engine::Vec2 cell(static_cast<float>(tile.column), static_cast<float>(tile.layerRow));
        // Through the layers themselves: the fortress is rebuilt the same way on every client
        // and is no edit of the stage.
        if (walls != nullptr) {
            walls->setTileGID(0, cell);
        }
        if (cracks != nullptr) {
            cracks->setTileGID(0, cell);
        }
        if (walls != nullptr) {
            walls->setTileGID(static_cast<std::uint32_t>(tile.gid), cell);
        }
    }
}

void Level::blinkFortress(float seconds) {
    engine::log("BLINK THE FORTRESS. %f", seconds);
    engine::TileMapLayer* walls = map_ != nullptr ? map_->getLayer(kWallsLayer) : nullptr;
    if (walls == nullptr) {
        return;
    }
    const int blinks = static_cast<int>(std::trunc(seconds * kFortressBlinksPerSecond));
    for (const FortressTile& tile : kSteelFortress) {
        const engine::Vec2 cell(static_cast<float>(tile.column), static_cast<float>(tile.layerRow));
        if (walls->getTileGIDAt(cell) == 0) {
            continue;
        }
        if (engine::Sprite* sprite = walls->getTileAt(cell)) {
            sprite->runAction(engine::Blink::create(seconds, blinks));
        }
    }
}

void Level::applyBonusTimer(float seconds) {
    if (!(seconds > 0.f)) {
        return;
    }
    freezeTimeLeft_ = seconds;
    toggleEnemyFreeze(true);
}

void Level::freezingEnemy(float dt) {
    freezeTimeLeft_ -= dt;
    if (freezeTimeLeft_ > 0.f) {
        setEnemiesPaused(true);
        return;
    }
    freezeTimeLeft_ = 0.f;
    toggleEnemyFreeze(false);
}

void Level::toggleEnemyFreeze(bool on) {
    if (on) {
        // A freeze that is running keeps its timer; only the time left was renewed.
        schedule([this](float dt) { freezingEnemy(dt); }, 0.f, kFreezeKey);
        if (spawner_ != nullptr) {
            spawner_->pause();
        }
    } else {
        unschedule(kFreezeKey);
        if (spawner_ != nullptr) {
            spawner_->resume();
        }
    }
    setEnemiesPaused(on);
    setBoomTanksPaused(on);
    setBossesPaused(on);
}

void Level::setEnemiesPaused(bool paused) {
    for (Enemy* enemy : enemies_) {
        if (enemy != nullptr) {
            enemy->setPaused(paused);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// defeated counters

void Level::setNumberOfDefeatedEnemies(std::int32_t kind, std::int32_t value) {
    defeatedCounts_[kind] = value;
    if (achievements_.is_array() && achievements_.size() > kDestroyTanksAchievement &&
        achievements_[kDestroyTanksAchievement].is_object()) {
        nlohmann::json& row = achievements_[kDestroyTanksAchievement];
        const std::int32_t progress =
            row[processPresent()].is_number_integer() ? row[processPresent()].get<std::int32_t>() : 0;
        row[processPresent()] = progress + 1;
        qv::set<saved::Achievements>(SavedTables::store(achievements_));
    }
}

std::int32_t Level::getNumberOfDefeatedEnemies(std::int32_t kind) {
    return defeatedCounts_[kind];
}

void Level::setNumberOfDefeatedEnemies(std::int32_t, std::int32_t, bool) {}

std::int32_t Level::getNumberOfDefeatedEnemies(std::int32_t, bool) {
    return 0;
}

// ---------------------------------------------------------------------------------------------
// composition

std::int32_t Level::getEnemyCount(std::int32_t slot) const {
    const auto found = compositionCounts_.find(slot);
    return found != compositionCounts_.end() ? found->second : 0;
}

std::int32_t Level::getEnemyIndex(std::int32_t slot) const {
    const auto found = compositionKinds_.find(slot);
    return found != compositionKinds_.end() ? found->second : 0;
}

std::int32_t Level::getRewardOfEnemyIndex(std::int32_t kind) const {
    const auto found = rewardsByKind_.find(kind);
    return found != rewardsByKind_.end() ? found->second : kDefaultEnemyReward;
}

// ---------------------------------------------------------------------------------------------
// tile hits and pickups

namespace {

// A power above this breaks steel and the cell behind the hit one.
constexpr int kWeakPowerLimit = 10;
// The second wall's crack overlays, picked by the C generator.
constexpr std::array<std::uint32_t, 4> kSecondWallCracks = {51, 52, 35, 36};
// A brick block's quarters: upper left, upper right, lower left, lower right; a crack overlay's
// gid is its quarter's plus this.
constexpr std::uint32_t kUpperLeft = 33;
constexpr std::uint32_t kUpperRight = 34;
constexpr std::uint32_t kLowerLeft = 49;
constexpr std::uint32_t kLowerRight = 50;
constexpr std::uint32_t kCrackOffset = 2;

// The warning: a red field at opacity 75 pulsing twice up to 100 and out, a quarter second
// each way, with its text.
constexpr std::uint8_t kWarningOpacity = 75;
constexpr std::uint8_t kWarningPulseOpacity = 100;
constexpr float kWarningPulseSeconds = 0.25f;
constexpr unsigned int kWarningPulses = 2;
constexpr const char* kWarningKey = "warning_key";
constexpr std::uint8_t kWarningTextOpacity = 128;
constexpr float kWarningTextSize = 15.f;

// Named apart from the level's other sound helpers, so each block stands alone.
void playHitEffect(SoundEffect effect) {
    if (AudioInterface* audio = ServiceLocator::getAudio()) {
        audio->playSoundEffect(effect);
    }
}

// The layer cell next to `cell` in the heading (up is the row above); none off the map or
// without a heading.
std::optional<LayerCell> layerNeighbour(const ClassicTMXMap& map, const LayerCell& cell, Direction heading) {
    LayerCell next = cell;
    switch (heading) {
        case Direction::Up: next.row -= 1.f; break;
        case Direction::Right: next.column += 1.f; break;
        case Direction::Down: next.row += 1.f; break;
        case Direction::Left: next.column -= 1.f; break;
        default: return std::nullopt;
    }
    return map.isInsideMap(next) ? std::optional<LayerCell>(next) : std::nullopt;
}

// The game cell behind `cell` in the heading; none off the map or without a heading.
std::optional<GameCell> gameNeighbour(const ClassicTMXMap& map, const GameCell& cell, Direction heading) {
    GameCell next = cell;
    switch (heading) {
        case Direction::Up: next.row += 1.f; break;
        case Direction::Right: next.column += 1.f; break;
        case Direction::Down: next.row -= 1.f; break;
        case Direction::Left: next.column -= 1.f; break;
        default: return std::nullopt;
    }
    return map.isInsideMap(next) ? std::optional<GameCell>(next) : std::nullopt;
}

// Whether `hit` and `behind` are two quarters of one brick block lying one behind the other in
// the heading, so a weak bullet cracks the far one.
bool isSameBlockBehind(std::uint32_t hit, std::uint32_t behind, Direction heading) {
    switch (heading) {
        case Direction::Up:
            return (hit == kLowerLeft && behind == kUpperLeft) || (hit == kLowerRight && behind == kUpperRight);
        case Direction::Right:
            return (hit == kUpperLeft && behind == kUpperRight) || (hit == kLowerLeft && behind == kLowerRight);
        case Direction::Down:
            return (hit == kUpperLeft && behind == kLowerLeft) || (hit == kUpperRight && behind == kLowerRight);
        case Direction::Left:
            return (hit == kUpperRight && behind == kUpperLeft) || (hit == kLowerRight && behind == kLowerLeft);
        default: return false;
    }
}

bool isFortressCell(const LayerCell& cell) {
    for (const FortressTile& tile : kBrickFortress) {
        if (tile.layerCell() == cell) {
            return true;
        }
    }
    return false;
}

// Logged changes, skipped on a layer the map lacks (it holds no tile to change).
void removeLogged(ClassicTMXMap& map, const GameCell& cell, engine::TileMapLayer* layer) {
    if (layer != nullptr) {
        map.removeTileAt(cell, layer);
    }
}
void clearLogged(ClassicTMXMap& map, const GameCell& cell, engine::TileMapLayer* layer) {
    if (layer != nullptr) {
        map.changeTileGid(cell, 0, layer);
    }
}

}  // namespace

bool Level::hitTile(const ClassicGid* tile, int power, bool, Direction heading) {
    if (tile == nullptr || map_ == nullptr) {
        return false;
    }
    ClassicTMXMap& map = *map_;
    const GameCell cell = tile->getCell();
    if (!map.isInsideMap(cell)) {
        return false;
    }
    const LayerCell layerCell = toLayerCell(cell, map.getMapSize().height);
    const TileType kind = tile->getKind();
    if (kind != TileType::Empty && isFortressCell(layerCell)) {
        splashWarning();  // the hit itself goes on
    }
    engine::TileMapLayer* walls = map.getWallsLayer();
    engine::TileMapLayer* cracks = map.getCracksLayer();
    const bool strong = power > kWeakPowerLimit;

    switch (kind) {
        case TileType::Brick: {
            playHitEffect(SoundEffect::Brick);
            if (!strong) {
                const std::optional<LayerCell> behind = layerNeighbour(map, layerCell, heading);
                if (walls != nullptr && cracks != nullptr && behind) {
                    const std::uint32_t hitGid = walls->getTileGIDAt(layerCell.toVec2());
                    const std::uint32_t behindGid = walls->getTileGIDAt(behind->toVec2());
                    if (isSameBlockBehind(hitGid, behindGid, heading)) {
                        // A crack is drawn the same on every client: no edit of the stage.
                        cracks->setTileGID(behindGid + kCrackOffset, behind->toVec2());
                    }
                }
            } else if (const std::optional<GameCell> next = gameNeighbour(map, cell, heading)) {
                removeLogged(map, *next, walls);
                removeLogged(map, *next, cracks);
            }
            clearLogged(map, cell, walls);
            clearLogged(map, cell, cracks);
            return true;
        }
        case TileType::Steel: {
            playHitEffect(SoundEffect::Steel);
            if (!strong) {
                return true;
            }
            clearLogged(map, cell, walls);
            if (const std::optional<GameCell> next = gameNeighbour(map, cell, heading)) {
                removeLogged(map, *next, walls);
                removeLogged(map, *next, cracks);
            }
            return true;
        }
        case TileType::SecondWall: {
            playHitEffect(SoundEffect::Brick);
            engine::TileMapLayer* second = map.getSecondWallsLayer();
            if (!strong) {
                const std::uint32_t crack = kSecondWallCracks[static_cast<std::size_t>(std::rand() % 4)];
                const std::optional<LayerCell> behind = layerNeighbour(map, layerCell, heading);
                if (second != nullptr && cracks != nullptr && behind && second->getTileGIDAt(behind->toVec2()) > 0) {
                    cracks->setTileGID(crack, behind->toVec2());
                }
            } else if (const std::optional<GameCell> next = gameNeighbour(map, cell, heading)) {
                removeLogged(map, *next, second);
                removeLogged(map, *next, cracks);
            }
            clearLogged(map, cell, second);
            clearLogged(map, cell, cracks);
            return true;
        }
        default:
            return false;  // water, cover, ice and empty cells let the bullet pass
    }
}

bool Level::hitTile(const ClassicGid*, nlohmann::json&, int, bool, Direction) {
    return false;
}

bool Level::isHitTile(const ClassicGid*, int, bool, Direction) {
    return false;
}

void Level::splashWarning() {
    FORTARA_BREADCRUMB();
    if (warningShown_) {
        return;
    }
    if (!warning_) {
        prepareWarning();
    }
    engine::Node* layer = warning_.get();
    if (layer == nullptr) {
        return;
    }
    warningShown_ = true;
    playHitEffect(SoundEffect::Warning);
    layer->removeFromParent();  // one a cleanup left behind
    layer->setOpacity(kWarningOpacity);
    addChild(layer, kFlashZOrder);

    // The flag belongs to the level: the pulses end it, and they stop with the layer.
    auto* pulse = engine::Sequence::create(engine::FadeTo::create(kWarningPulseSeconds, kWarningPulseOpacity),
                                           engine::FadeTo::create(kWarningPulseSeconds, 0));
    layer->runAction(engine::Sequence::create(engine::Repeat::create(pulse, kWarningPulses),
                                              engine::CallFunc::create([this] { warningShown_ = false; }),
                                              engine::RemoveSelf::create()));
}

void Level::prepareWarning() {
    auto* layer = engine::LayerColor::create(engine::Color4B(255, 0, 0, kWarningOpacity), getContentSize().width,
                                             getContentSize().height);
    if (layer == nullptr) {
        return;
    }
    layer->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    layer->setIgnoreAnchorPointForPosition(false);
    layer->setNormalizedPosition(engine::Vec2(0.5f, 0.5f));
    if (MultilingualText* text = MultilingualText::create()) {
        text->setFontSize(kWarningTextSize);
        text->setTextColor(engine::Color4B(255, 255, 255, 255));
        text->enableShadow(engine::Color4B(127, 63, 63, 255), engine::Size(0.5f, -0.5f), 0);
        text->setKey(kWarningKey);
        text->setOpacity(kWarningTextOpacity);
        text->setPosition(engine::Vec2(layer->getContentSize().width / 2.f, layer->getContentSize().height / 2.f));
        layer->addChild(text);
    }
    warning_ = layer;
}

void Level::addBonus(Bonus* bonus) {
    if (bonus == nullptr || map_ == nullptr) {
        return;
    }
    if (!bonuses_.empty() && bonuses_.back() != nullptr) {
        bonuses_.back()->setActive(false);
        bonuses_.back()->setVisible(false);
    }
    map_->addChild(bonus, kBonusZOrder);
    bonuses_.push_back(bonus);
    bonus->runAction(engine::Sequence::create(engine::DelayTime::create(kBonusShowDelaySeconds),
                                              engine::CallFunc::create([bonus] {
                                                  bonus->setVisible(true);
                                                  bonus->flash();
                                              })));
}

// ---------------------------------------------------------------------------------------------
// kamikaze tanks

void Level::setBoomTanksPaused(bool paused) {
    for (BoomTank* tank : boomTanks_) {
        if (tank != nullptr) {
            tank->setPaused(paused);
        }
    }
}

}  // namespace fortara
