/*
 * Builds a stage from its numbered tile map and then changes it during play: fortress walls, enemy
 * freezes, defeat counts, the warning flash and bonuses. Creation runs through initWithParams into
 * setupLevel, which loads the map first and gives up without it, then sets up players, composition
 * and entry points. A freeze is a callback scheduled on the level that counts freezeTimeLeft_ down
 * and lifts the pause at zero. The warning and the bonuses run on node actions instead, so their
 * timing ends with their nodes.
 */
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
#include "sprites/level/TileRules.h"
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

// Built once, so that counting a defeat makes no new key string for each look into the row.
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
    // Handed to the pool before the set-up, so a level whose map fails to load is freed by the
    // pool and must not be deleted here.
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

    // A separate node because it is paused by itself: a freeze stops the spawner while the level's
    // own schedule has to go on running to count the freeze down.
    spawner_ = engine::Node::create();
    spawner_->setVisible(false);
    addChild(spawner_);

    // Must come before any warning is shown, as prepareWarning takes its layer's size from the
    // level.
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

    // Level 12 reads "12.tmx".
    const std::string file = std::to_string(levelNo_) + ".tmx";
    ClassicTMXMap* map = ClassicTMXMap::create(file);
    if (map == nullptr) {
        qv::core::Logger::getSystemLogger().error("%s: the stage map %s cannot be read; no level", __PRETTY_FUNCTION__,
                                                  file.c_str());
        return false;
    }
    map_ = map;
    addChild(map_, 0);

    // Without a HUD the level still loads, with its map but without this player set-up.
    if (hud_ != nullptr) {
        setupPlayers();
    }
    if (hasComposition(levelNo_, mode_)) {
        drawComposition();
    }

    // Emptied first, so that a second set-up would not add the same points twice. A map without
    // the group leaves the list empty and the level still counts as loaded.
    entryPoints_.clear();
    if (const engine::TileObjectGroup* group = map_->getObjectGroup(kEntryPointsGroup)) {
        // Object positions are multiplied by the content scale: with a factor of 2, an object at
        // (48, 96) becomes the entry point (96, 192).
        const float scale = engine::Director::getInstance()->getContentScaleFactor();
        for (const engine::Value& object : group->getObjects()) {
            if (object.getType() != engine::Value::Type::MAP) {
                continue;
            }
            const engine::ValueMap& fields = object.asValueMap();
            const auto x = fields.find("x");
            const auto y = fields.find("y");
            // An object lacking either coordinate is skipped, so the list can be shorter than the
            // group and its indexes need not match the map's objects.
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
    // Every kind other than Brick gets the steel table.
    const auto& table = kind == TileType::Brick ? kBrickFortress : kSteelFortress;
    for (const FortressTile& tile : table) {
        const engine::Vec2 cell(static_cast<float>(tile.column), static_cast<float>(tile.layerRow));
        // Through the layers themselves: the fortress is rebuilt the same way on every client
        // and is no edit of the stage.
        if (walls != nullptr) {
            walls->setTileGID(0, cell);
        }
        // Old cracks are cleared with the old wall, or the new wall would start with the damage of
        // the one before. Each layer is checked by itself, so a map lacking one still has the
        // other updated.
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
    // The part of a blink left over is dropped: a product of 7.5 gives 7 blinks, spread over the
    // whole time.
    const int blinks = static_cast<int>(std::trunc(seconds * kFortressBlinksPerSecond));
    // The table serves only for its cells here; its tile numbers are not compared, so whatever
    // wall stands in a cell blinks.
    for (const FortressTile& tile : kSteelFortress) {
        const engine::Vec2 cell(static_cast<float>(tile.column), static_cast<float>(tile.layerRow));
        // A cell whose wall is gone has no tile to blink.
        if (walls->getTileGIDAt(cell) == 0) {
            continue;
        }
        if (engine::Sprite* sprite = walls->getTileAt(cell)) {
            sprite->runAction(engine::Blink::create(seconds, blinks));
        }
    }
}

void Level::applyBonusTimer(float seconds) {
    // Written as a negation so that not-a-number is refused along with zero and negative times.
    if (!(seconds > 0.f)) {
        return;
    }
    // The new time replaces the old and is not added: with 3 seconds left, a bonus of 10 leaves
    // 10.
    freezeTimeLeft_ = seconds;
    toggleEnemyFreeze(true);
}

// Runs every frame while a freeze lasts, as it is scheduled with interval 0.
void Level::freezingEnemy(float dt) {
    freezeTimeLeft_ -= dt;
    if (freezeTimeLeft_ > 0.f) {
        // Repeated on every tick so that an enemy which joined the list after the freeze began is
        // stopped as well.
        setEnemiesPaused(true);
        return;
    }
    // The last step usually overshoots: 0.01 left less a dt of 0.016 is -0.006, set back to 0
    // before the freeze is lifted.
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
        // At the end of a freeze this is reached from inside the very callback it removes.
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
    // If the saved table does not have the expected shape, the achievement is left alone, but the
    // count above is already kept.
    if (achievements_.is_array() && achievements_.size() > kDestroyTanksAchievement &&
        achievements_[kDestroyTanksAchievement].is_object()) {
        nlohmann::json& row = achievements_[kDestroyTanksAchievement];
        // Looking up a missing key in a non-const JSON object adds it as null, which is no
        // integer, so progress starts from 0.
        const std::int32_t progress =
            row[processPresent()].is_number_integer() ? row[processPresent()].get<std::int32_t>() : 0;
        // Goes up by one per call, whatever `value` is: with progress 41 and a value of 5 it
        // becomes 42. Call this once per defeat.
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
    // A lookup by find keeps the method const and adds no entry; a slot the composition did not
    // fill counts as 0.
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

// The warning: a red field at opacity 75 pulsing twice up to 100 and out, a quarter second
// each way, with its text.
constexpr std::uint8_t kWarningOpacity = 75;
constexpr std::uint8_t kWarningPulseOpacity = 100;
constexpr float kWarningPulseSeconds = 0.25f;
// Two pulses of 0.25 up and 0.25 out last one second, the time for which warningShown_ holds off
// another warning.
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

}  // namespace

bool Level::hitTile(const ClassicGid* tile, int power, bool, Direction heading) {
    // The null checks come first because both pointers are dereferenced for the rules, which get
    // the level itself and may act on it.
    return tile != nullptr && map_ != nullptr && TileRules::apply(*this, *map_, *tile, power, heading, nullptr);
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
    // Made at the first warning and kept for later ones. If making it fails, the flag stays unset,
    // so the next call tries again.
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
    // The previous run ended at opacity 0. Starting again from 75, the layer goes 75, 100, 0, 100,
    // 0.
    layer->setOpacity(kWarningOpacity);
    addChild(layer, kFlashZOrder);

    // The flag belongs to the level: the pulses end it, and they stop with the layer.
    auto* pulse = engine::Sequence::create(engine::FadeTo::create(kWarningPulseSeconds, kWarningPulseOpacity),
                                           engine::FadeTo::create(kWarningPulseSeconds, 0));
    // The removal stands last: taking the layer out with cleanup stops its actions, so a callback
    // placed after it would not run and warnings would stay blocked.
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
    // A layer ignores its anchor for positioning by default; without this its lower left corner,
    // not its middle, would sit at the level's centre.
    layer->setIgnoreAnchorPointForPosition(false);
    layer->setNormalizedPosition(engine::Vec2(0.5f, 0.5f));
    // Without the text the warning is still shown as a plain red field.
    if (MultilingualText* text = MultilingualText::create()) {
        text->setFontSize(kWarningTextSize);
        text->setTextColor(engine::Color4B(255, 255, 255, 255));
        text->enableShadow(engine::Color4B(127, 63, 63, 255), engine::Size(0.5f, -0.5f), 0);
        text->setKey(kWarningKey);
        text->setOpacity(kWarningTextOpacity);
        text->setPosition(engine::Vec2(layer->getContentSize().width / 2.f, layer->getContentSize().height / 2.f));
        layer->addChild(text);
    }
    // The reference held here keeps the layer alive between warnings, when it has no parent.
    warning_ = layer;
}

void Level::addBonus(Bonus* bonus) {
    if (bonus == nullptr || map_ == nullptr) {
        return;
    }
    // Looking at the last one is enough, since each earlier bonus was switched off when its
    // successor came.
    if (!bonuses_.empty() && bonuses_.back() != nullptr) {
        bonuses_.back()->setActive(false);
        bonuses_.back()->setVisible(false);
    }
    map_->addChild(bonus, kBonusZOrder);
    bonuses_.push_back(bonus);
    // The delay runs on the bonus itself, so the bare pointer in the callback is used only while
    // that bonus is running its actions.
    bonus->runAction(engine::Sequence::create(engine::DelayTime::create(kBonusShowDelaySeconds),
                                              engine::CallFunc::create([bonus] {
                                                  bonus->setVisible(true);
                                                  bonus->flash();
                                              })));
}

// ---------------------------------------------------------------------------------------------
// kamikaze tanks

void Level::setBoomTanksPaused(bool paused) {
    // Null entries are passed over, as with the enemies; toggleEnemyFreeze calls this at both ends
    // of a freeze.
    for (BoomTank* tank : boomTanks_) {
        if (tank != nullptr) {
            tank->setPaused(paused);
        }
    }
}

}  // namespace fortara
