// The battlefield with a player's tank: the owned-tank table and the two remote modifiers set by
// the test, the build's resources (health-bar layout, the floating-text font) found, the shield
// frames, the wallet open, and helpers to place tiles, tanks, pickups and the base.
#pragma once

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "BattlefieldFixture.h"
#include "engine/scene/Label.h"
#include "engine/tilemap/TileMapLayer.h"
#include "fortara/sprites/BattlefieldSpritesFixture.h"
#include "iap/GStoreAssets.h"
#include "iap/IAPManager.h"
#include "managers/SavedTables.h"
#include "services/ConfigDefaults.h"
#include "services/ConfigInterface.h"
#include "sprites/Bonus.h"
#include "sprites/map/FortressTiles.h"
#include "sprites/tanks/Player.h"

namespace fortara::testing {

// Answers the doubles the test sets; 1.0 for the rest.
class ModifierConfig : public ConfigInterface {
public:
    explicit ModifierConfig(std::map<std::string, double>& values) : values_(values) {}
    void setDefaultBool(const std::string&, bool) override {}
    void setDefaultLong(const std::string&, std::int64_t) override {}
    void setDefaultDouble(const std::string&, double) override {}
    void setDefaultString(const std::string&, const std::string&) override {}
    bool getBool(const std::string&) const override { return false; }
    std::int64_t getLong(const std::string&) const override { return 0; }
    double getDouble(const std::string& key) const override {
        const auto found = values_.find(key);
        return found != values_.end() ? found->second : 1.0;
    }
    std::string getString(const std::string&) const override { return std::string(); }
    void flushDefaults() override {}

private:
    std::map<std::string, double>& values_;
};

class PlayerTest : public BattlefieldTest {
protected:
    static constexpr float kStep = 1.f / 60.f;

    void SetUp() override {
        BattlefieldTest::SetUp();
        auto* files = engine::FileUtils::getInstance();
        std::vector<std::string> paths = files->getSearchPaths();
        paths.push_back(FORTARA_GENERATED_RESOURCES);
        paths.push_back(std::string(FORTARA_GENERATED_RESOURCES) + "fonts/");
        files->setSearchPaths(paths);
        ServiceLocator::registerConfig(std::make_unique<ModifierConfig>(modifiers_));
        for (int n = 1; n <= Player::kShieldFrameCount; ++n) {
            fortara_test::addSolidFrame("shield-" + std::to_string(n) + ".png", 32, 32);
        }
        IAPManager::getInstance().initialize();
        setOwnedLevels(0, 3, 2, 1, 2);
    }
    void TearDown() override {
        ServiceLocator::deregisterConfig();
        BattlefieldTest::TearDown();
    }

    // Owned tank `index` at those levels in the saved table.
    void setOwnedLevels(std::size_t index, int hitPoint, int speed, int power, int shootRate) {
        nlohmann::json table = SavedTables::firstRunTankOwners();
        table[index]["HitPoint"] = hitPoint;
        table[index]["Speed"] = speed;
        table[index]["Power"] = power;
        table[index]["ShootRate"] = shootRate;
        qv::set<saved::TankOwners>(table.dump());
    }
    void setModifiers(double speed, double rate) {
        modifiers_[config::remote::kPlayerTankMoveSpeedModifier] = speed;
        modifiers_[config::remote::kPlayerTankShootRateModifier] = rate;
    }

    // A player's tank on the map (z 9), not yet spawned.
    Player* newPlayer(const engine::Vec2& position, std::int64_t kind = 0) {
        Player* player = Player::create(level_->getMap(), level_, kind, position, Direction::Left);
        EXPECT_NE(player, nullptr);
        if (player != nullptr) {
            level_->getMap()->addChild(player, 9);
        }
        return player;
    }
    // The same, alive.
    Player* alivePlayer(const engine::Vec2& position, std::int64_t kind = 0) {
        Player* player = newPlayer(position, kind);
        player->setStateLive(TankState::Alive);
        return player;
    }
    // Spawned through its first step and the next action update.
    Player* spawnedPlayer(const engine::Vec2& position) {
        Player* player = newPlayer(position);
        player->update(0.f);
        director_->stepFrame(kStep);
        EXPECT_EQ(player->getStateLive(), TankState::Alive);
        return player;
    }

    // A tile on a layer at a game cell.
    void putTile(const char* layer, int column, int row, std::uint32_t gid) {
        engine::TileMapLayer* found = level_->getMap()->getLayer(layer);
        ASSERT_NE(found, nullptr) << layer;
        found->setTileGID(gid,
                          engine::Vec2(static_cast<float>(column), static_cast<float>(kMapCells - 1 - row)));
    }
    std::uint32_t wallGid(const FortressTile& tile) const {
        return level_->getMap()
            ->getLayer("Terrain-1")
            ->getTileGIDAt(engine::Vec2(static_cast<float>(tile.column), static_cast<float>(tile.layerRow)));
    }

    // An active pickup on the map, as the level puts one there.
    Bonus* pickupAt(BonusType type, const engine::Vec2& position) {
        Bonus* bonus = Bonus::create(type);
        EXPECT_NE(bonus, nullptr);
        bonus->setPosition(position);
        bonus->setActive(true);
        level_->getMap()->addChild(bonus, 123457);
        level_->getBonuses().push_back(bonus);
        return bonus;
    }
    Castle* castleAt(const engine::Vec2& position) {
        Castle* castle = Castle::create();
        EXPECT_NE(castle, nullptr);
        castle->setPosition(position);
        level_->getMap()->addChild(castle, 4);
        level_->placeCastle(castle);
        return castle;
    }

    // The floating texts on a node, by their text.
    static std::vector<engine::Label*> labelsOn(const engine::Node* parent) {
        std::vector<engine::Label*> labels;
        for (engine::Node* child : parent->getChildren()) {
            if (auto* label = dynamic_cast<engine::Label*>(child)) {
                labels.push_back(label);
            }
        }
        return labels;
    }
    static std::int32_t dollars() {
        return IAPManager::getInstance().getItemBalance(std::string(GStoreAssets::DollarItemId));
    }
    // Frames of the fixed step for `seconds`, each stepping the tank as the level step does.
    void drive(Player* player, float seconds) {
        const int frames = static_cast<int>(std::lround(seconds / kStep));
        for (int i = 0; i < frames; ++i) {
            player->update(kStep);
            director_->stepFrame(kStep);
        }
    }

    std::map<std::string, double> modifiers_;
};

}  // namespace fortara::testing
