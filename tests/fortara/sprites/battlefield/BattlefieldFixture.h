// A battlefield to test tanks and bullets on: saved data in a folder of its own (the level reads
// and stores the achievements), a stage map "1.tmx" with entry points written for the test, a
// running scene holding the level, every tank, bullet and explosion picture as a small frame of
// its own, an audio service that notes the effects played, and the level's lists open to the
// test. The manual clock drives fire intervals; frames drive actions.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "constants/TankCatalogue.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/TempFolder.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/tilemap/MapFixtures.h"
#include "fortara/managers/PreferencesFixture.h"
#include "online/DataManager.h"
#include "services/AudioInterface.h"
#include "services/ServiceLocator.h"
#include "sprites/Castle.h"
#include "sprites/level/Level.h"
#include "sprites/map/ClassicTMXMap.h"
#include "sprites/tanks/Enemy.h"

namespace fortara::testing {

// Notes the effects played, by number.
class EffectsAudio : public AudioInterface {
public:
    explicit EffectsAudio(std::vector<int>& played) : played_(played) {}
    bool isSoundEffectEnabled() const override { return true; }
    void setSoundEffectEnabled(bool) override {}
    std::int32_t playSoundEffect(SoundEffect effect) override {
        played_.push_back(static_cast<int>(effect));
        return 0;
    }
    void stopEffect(SoundEffect) override {}
    void stopEffect(int) override {}
    void stopAllSoundEffects() override {}
    void pauseAllSoundEffects() override {}
    void resumeAllSoundEffects() override {}
    bool isBackgroundMusicEnabled() const override { return false; }
    void setBackgroundMusicEnabled(bool) override {}
    void playBackgroundMusic(BackgroundMusic, bool) override {}
    void stopBackgroundMusic() override {}
    void pauseBackgroundMusic() override {}
    void resumeBackgroundMusic() override {}
    void pause() override {}
    void resume() override {}
    void preloadEffects(const std::vector<std::string>&) override {}
    void preloadBackgroundMusics(const std::vector<std::string>&) override {}
    void update(float) override {}

private:
    std::vector<int>& played_;
};

// The level with its hidden parts within reach of the tests.
class OpenLevel : public Level {
public:
    static OpenLevel* make(GameMode mode) {
        auto* level = new OpenLevel();
        level->autorelease();
        return level->initWithParams(1, mode, nullptr) ? level : nullptr;
    }
    void placeCastle(Castle* castle) { setCastle(castle); }
    std::deque<std::int32_t>& queue() { return enemyQueue_; }
    engine::Node* spawner() const { return spawner_; }
    void putState(std::int32_t state) { state_ = state; }
};

// One row of the bot table.
inline nlohmann::json botRow(int speed, int power, int hitPoints, int shootRate) {
    return {{"Speed", speed}, {"Power", power}, {"HitPoint", hitPoints}, {"ShootRate", shootRate}};
}
// A bot table whose every kind has the same stats.
inline nlohmann::json botTable(const nlohmann::json& row) {
    nlohmann::json table = nlohmann::json::array();
    for (std::size_t i = 0; i < TankCount; ++i) {
        table.push_back(row);
    }
    return table;
}

class BattlefieldTest : public fortara_test::PreferencesTest {
protected:
    static constexpr int kMapCells = 52;
    // Enemies of kind 21 (the basic tank) by default.
    static constexpr int kBasicKind = 21;

    void SetUp() override {
        PreferencesTest::SetUp();
        launch();
        director_->setContentScaleFactor(1.f);
        writeStageMap({{208, 400}, {16, 208}});
        engine::FileUtils::getInstance()->setSearchPaths({maps_.path() + "maps/", maps_.path()});
        addFrames();
        ServiceLocator::registerAudio(std::make_unique<EffectsAudio>(played_));
        DataManager::getInstance().getGameInfo()->mode = GameMode::Campaign;
        DataManager::getInstance().master = false;

        scene_ = engine::Scene::create();
        director_->runWithScene(scene_.get());
        director_->stepFrame(0.f);
        level_ = OpenLevel::make(GameMode::Campaign);
        ASSERT_NE(level_, nullptr);
        scene_->addChild(level_);
    }

    void TearDown() override {
        ServiceLocator::registerAudio(nullptr);
        DataManager::getInstance().getGameInfo()->mode = GameMode::Campaign;
        DataManager::getInstance().master = false;
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        level_ = nullptr;
        scene_ = nullptr;
        PreferencesTest::TearDown();
        engine::FileUtils::getInstance()->resetForTesting();
    }

    // "maps/1.tmx" with the terrain layers (gids by layer cell) and the entry points given by
    // their map-point lower-left corners.
    void writeStageMap(const std::vector<std::pair<int, int>>& entries,
                       const std::vector<std::pair<std::pair<int, int>, std::uint32_t>>& walls = {}) {
        ASSERT_TRUE(enginetest::writePng(maps_.path() + "maps/iphone/terrain.png", 16 * 8, 14 * 8,
                                         [](int, int) { return engine::Color4B(90, 90, 90, 255); }));
        std::string body = enginetest::tilesetXml(1, 8, "terrain.png", 128, 112);
        for (const char* name : {"Terrain-0", "Terrain-1", "Terrain-1-a", "Terrain-1-z", "Terrain-2"}) {
            std::vector<std::uint32_t> gids(kMapCells * kMapCells, 0);
            if (std::string(name) == "Terrain-1") {
                for (const auto& [cell, gid] : walls) {
                    gids[static_cast<std::size_t>(cell.second * kMapCells + cell.first)] = gid;
                }
            }
            body += enginetest::layerXml(name, kMapCells, kMapCells, enginetest::csvData(gids, kMapCells));
        }
        // The file counts y from the top down to the object's top.
        body += "<objectgroup name=\"EntryPoints\">";
        for (const auto& [x, y] : entries) {
            body += "<object name=\"p\" x=\"" + std::to_string(x) + "\" y=\"" +
                    std::to_string(kMapCells * 8 - y - 32) + "\" width=\"32\" height=\"32\"/>";
        }
        body += "</objectgroup>\n";
        maps_.put("maps/1.tmx", enginetest::mapXml(kMapCells, kMapCells, 8, body));
    }

    // An enemy on the level's map (not yet in its list), alive, at `position` facing `heading`.
    Enemy* aliveEnemy(const engine::Vec2& position, Direction heading = Direction::Up,
                      const nlohmann::json& row = botRow(1, 1, 2, 1), int kind = kBasicKind) {
        Enemy* enemy = Enemy::create(level_->getMap(), level_, kind, engine::Vec2(200, 200), heading, botTable(row));
        EXPECT_NE(enemy, nullptr);
        enemy->setPosition(position);
        enemy->setDirection(heading);
        enemy->setStateLive(TankState::Alive);
        return enemy;
    }
    // The same, also in the level's enemy list.
    Enemy* listedEnemy(const engine::Vec2& position, Direction heading = Direction::Up) {
        Enemy* enemy = aliveEnemy(position, heading);
        level_->getEnemies().push_back(enemy);
        return enemy;
    }

    static engine::SpriteFrame* frameNamed(const std::string& name) {
        return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    }
    static bool shows(const engine::Sprite& sprite, const std::string& name) {
        return sprite.isFrameDisplayed(frameNamed(name));
    }
    // The frame name of a kind at a heading and tread frame.
    static std::string tankFrame(int kind, int heading, int tread) {
        char name[64];
        std::snprintf(name, sizeof name, TankFrameFormats[static_cast<std::size_t>(kind)].data(), heading, tread);
        return name;
    }
    void advanceMs(std::int64_t ms) { clock_.setWallClockMicros(clock_.wallClockMicros() + ms * 1000); }

    enginetest::TempFolder maps_;
    std::vector<int> played_;
    engine::RefPtr<engine::Scene> scene_;
    OpenLevel* level_ = nullptr;

private:
    // One small texture each, so a sprite's picture tells which frame it shows.
    static void addFrame(const std::string& name, int size) {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size * size * 4), 255);
        engine::RefPtr<engine::Image> image(new engine::Image());
        image->release();
        image->initWithPixels(std::move(pixels), size, size, engine::PixelFormat::RGBA8888, false);
        engine::RefPtr<engine::Texture2D> texture(engine::Texture2D::create());
        texture->initWithImage(image.get());
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(
            engine::SpriteFrame::createWithTexture(texture.get(), engine::Rect(0, 0, size, size)), name);
    }
    static void addFrames() {
        for (int kind = 0; kind < static_cast<int>(TankCount); ++kind) {
            for (int heading = 0; heading < 4; ++heading) {
                for (int tread = 1; tread <= 2; ++tread) {
                    addFrame(tankFrame(kind, heading, tread), 32);
                }
            }
        }
        for (int digit = 0; digit <= 3; ++digit) {
            addFrame("bullet-tank-" + std::to_string(digit) + ".png", 8);
        }
        for (int power = 1; power <= 3; ++power) {
            for (int frame = 1; frame <= 3; ++frame) {
                addFrame("bullet-boss-" + std::to_string(power) + "-" + std::to_string(frame) + ".png", 8);
            }
        }
        for (int n = 1; n <= 9; ++n) {
            addFrame("explosion-" + std::to_string(n) + ".png", 16);
        }
        addFrame("castle-standing.png", 32);
        addFrame("castle-destroyed.png", 32);
        for (const char* kind : {"grenade", "helmet", "shovel", "tank", "timer", "ship", "500", "1000", "2000", "3000",
                                 "small"}) {
            addFrame(std::string("bonus-") + kind + ".png", 16);
        }
    }
};

}  // namespace fortara::testing
