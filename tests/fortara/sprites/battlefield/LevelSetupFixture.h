// Levels made the way the battle screen and the previews make them, on stage maps copied from
// the battlefield's "1.tmx" under other stage numbers, with a HUD whose control pictures are
// frames of their own, and the backgrounds as two plain pictures told apart by their texture.
#pragma once

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "PlayerFixture.h"
#include "engine/render/TextureCache.h"
#include "scenes/HUDLayer.h"
#include "sprites/level/LevelRandom.h"

namespace fortara::testing {

// A level with its queue and spawner node within reach.
class SetupLevel : public Level {
public:
    static SetupLevel* make(std::int32_t number, GameMode mode, HUDLayer* hud = nullptr) {
        auto* level = new SetupLevel();
        level->autorelease();
        return level->initWithParams(number, mode, hud) ? level : nullptr;
    }
    std::deque<std::int32_t>& queue() { return enemyQueue_; }
    engine::Node* spawner() const { return spawner_; }
};

class LevelSetupTest : public PlayerTest {
protected:
    static constexpr float kFrame = 1.f / 60.f;

    void SetUp() override {
        PlayerTest::SetUp();
        for (const char* set : {"dpad", "joystick"}) {
            fortara_test::addSolidFrame(std::string(set) + "-bg.png", 128, 128);
            fortara_test::addSolidFrame(std::string(set) + "-circle.png", 64, 64);
            for (const char* direction : {"up", "down", "left", "right"}) {
                fortara_test::addSolidFrame(std::string(set) + "-" + direction + "-hl.png", 32, 32);
            }
        }
        fortara_test::addSolidFrame("action1Up.png", 55, 55);
        fortara_test::addSolidFrame("action1Down.png", 55, 55);
        writeBackground("auto/background.jpg", engine::Color4B(60, 110, 40, 255));
        writeBackground("auto/background-desert.jpg", engine::Color4B(200, 170, 110, 255));
        qv::set<saved::ChosenDifficulty>(Difficulty::Medium);
    }

    // A plain picture under a ".jpg" name (the engine tells the format by the content).
    void writeBackground(const std::string& name, const engine::Color4B& colour) {
        const std::string png = maps_.path() + name + ".png";
        ASSERT_TRUE(enginetest::writePng(png, 16, 16, [colour](int, int) { return colour; }));
        std::filesystem::rename(png, maps_.path() + name);
    }
    // Stage `number` with the map of stage 1 as the fixture last wrote it.
    void copyStage(std::int32_t number) {
        std::ifstream file(maps_.path() + "maps/1.tmx");
        std::stringstream text;
        text << file.rdbuf();
        maps_.put("maps/" + std::to_string(number) + ".tmx", text.str());
    }
    // Stage `number` whose entry points are these lower-left corners.
    void stageWithEntries(std::int32_t number, const std::vector<std::pair<int, int>>& entries) {
        writeStageMap(entries);
        copyStage(number);
    }

    // Both battlefield generators and the shared random engine from the clock's seed.
    void seedAll(std::uint32_t seed) {
        clock_.setSeed(seed);
        LevelRandom::reseedFromClock();
        engine::seedRandom(seed);
    }

    void frames(float seconds) {
        const int count = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 0; i < count; ++i) {
            director_->stepFrame(kFrame);
        }
    }

    static std::vector<std::int32_t> counts(const Level& level) {
        return {level.getEnemyCount(0), level.getEnemyCount(1), level.getEnemyCount(2), level.getEnemyCount(3)};
    }
    static std::vector<std::int32_t> kinds(const Level& level) {
        return {level.getEnemyIndex(0), level.getEnemyIndex(1), level.getEnemyIndex(2), level.getEnemyIndex(3)};
    }
    static std::vector<std::int32_t> listed(std::deque<std::int32_t>& queue) {
        return std::vector<std::int32_t>(queue.begin(), queue.end());
    }
};

}  // namespace fortara::testing
