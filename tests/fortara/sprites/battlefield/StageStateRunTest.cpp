// The battle screen's stage state over stage 1 on the build's own map, played by auto-play: a
// record written after half a minute reads back into a fresh screen of the stage, a refused one
// leaves the running level playing, and a seeded run gives the same state hash every time.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "GameFixture.h"
#include "RecordDiff.h"
#include "WarningLines.h"
#include "iap/GStoreAssets.h"
#include "iap/IAPManager.h"
#include "managers/Preferences.h"
#include "online/DataManager.h"
#include "qv/stagekit/Sha1.h"
#include "sprites/tanks/Player.h"

namespace fortara::testing {
namespace {

using nlohmann::json;

constexpr std::int32_t kStage = 1;
// What the rules make of the seeded runs below (the hash in a process that runs that case
// alone). A faster step must play the very same stage; a change of the rules changes these on
// purpose, and says so.
constexpr const char* kSeededHash = "6b3b4777ad6d6e4e106f0b3de7ef39e11acad154";
constexpr int kSeededEndFrame = 2621;
constexpr bool kSeededEndWon = false;

// Whether any tank of the level record has a bullet in flight.
bool hasBullets(const json& level) {
    for (const char* list : {"a9", "b1"}) {
        for (const json& tank : level[list]) {
            if (!tank["b9"].empty()) {
                return true;
            }
        }
    }
    return false;
}

class StageStateRunTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        useGeneratedMaps();
    }

    // Every source of chance from one seed: the shared random engine, the battlefield's two
    // generators through the clock seam, and the C generator.
    void seedEverything(std::uint32_t seed) {
        seedAll(seed);
        std::srand(seed);
    }
};

TEST_F(StageStateRunTest, ARecordWrittenAfterHalfAMinuteReadsBackIntoAFreshScreenOfTheStage) {
    seedEverything(20261226u);
    Game* game = startedAutoPlay(kStage);
    ASSERT_NE(game, nullptr);
    playFrames(30 * 60);
    json first = game->save();
    // A record with something in flight shows the bullets' shift back and forth.
    for (int extra = 0; extra < 600 && !hasBullets(first["level"]); ++extra) {
        playFrames(1);
        first = game->save();
    }
    ASSERT_EQ(game->getLevel()->getState(), Level::Playing) << "the stage ended before the record";
    ASSERT_FALSE(first["level"]["a9"].empty());
    ASSERT_TRUE(hasBullets(first["level"]));

    Game* fresh = readGame(GameMode::Campaign, kStage);
    ASSERT_NE(fresh, nullptr);
    const Level* opened = fresh->getLevel();
    ASSERT_TRUE(fresh->load(first));
    EXPECT_NE(fresh->getLevel(), opened) << "a fresh level takes the record";
    const json second = fresh->save();
    EXPECT_EQ(firstDifference(first, second, 1e-3), "");
    EXPECT_EQ(DataManager::getInstance().gameStateText, second.dump())
        << "the text of the last record written";
}

TEST_F(StageStateRunTest, ARefusedRecordLeavesTheRunningLevelPlaying) {
    seedEverything(7u);
    Game* game = startedAutoPlay(kStage);
    ASSERT_NE(game, nullptr);
    playFrames(120);
    Level* running = game->getLevel();
    ASSERT_EQ(running->getState(), Level::Playing);
    const json good = game->save();

    const std::vector<std::pair<const char*, std::function<void(json&)>>> cases = {
        {"no level", [](json& r) { r.erase("level"); }},
        {"a level that is no object", [](json& r) { r["level"] = 1; }},
        {"a player heading of 7", [](json& r) { r["level"]["b1"][0]["b2"] = 7; }},
        {"a player kind that is a text", [](json& r) { r["level"]["b1"][0]["e4"] = "0"; }},
    };
    for (const auto& [name, spoil] : cases) {
        SCOPED_TRACE(name);
        json record = good;
        spoil(record);
        WarningLines warnings;
        EXPECT_FALSE(game->load(record));
        EXPECT_EQ(warnings.lines.size(), 1u);
        EXPECT_EQ(game->getLevel(), running);
        EXPECT_EQ(running->getState(), Level::Playing);
        EXPECT_FALSE(game->isGamePaused());
    }
}

// ---------------------------------------------------------------------------------------------
// determinism

// What a child sends back: the hash, a new line, the record's text; or "ERROR ..." alone.
TEST_F(StageStateRunTest, ASeededStageGivesTheSameStateHashOnEveryRun) {
    constexpr int kFrames = 3600;
    DataManager::getInstance().clearData();
    const auto run = [this](std::uint32_t seed) {
        return [this, seed]() -> std::string {
            seedEverything(seed);
            Game* game = startedAutoPlay(kStage);
            if (game == nullptr) {
                return "ERROR stage 1 cannot be opened";
            }
            playFrames(kFrames);
            Level* level = game->getLevel();
            const int score = level != nullptr && !level->getPlayers().empty()
                                  ? level->getPlayers().front()->getScore()
                                  : -1;
            const std::int32_t dollars =
                IAPManager::getInstance().getItemBalance(std::string(GStoreAssets::DollarItemId));
            const std::string text = game->save().dump();
            return qv::generateSha1(text + "|" + std::to_string(score) + "|" + std::to_string(dollars)) +
                   "\n" + text;
        };
    };
    // Forked from this one prepared state, so the id counter and the other singletons start
    // alike; the three run side by side.
    const std::vector<ChildRun> children = {startChild(run(1234u)), startChild(run(1234u)),
                                            startChild(run(4321u))};
    std::vector<std::string> hashes;
    std::vector<json> records;
    for (const ChildRun& child : children) {
        const std::string out = finishChild(child);
        ASSERT_EQ(out.rfind("ERROR", 0), std::string::npos) << out;
        const std::size_t split = out.find('\n');
        ASSERT_NE(split, std::string::npos) << out;
        hashes.push_back(out.substr(0, split));
        records.push_back(json::parse(out.substr(split + 1), nullptr, false));
        ASSERT_FALSE(records.back().is_discarded());
    }
    // Logged, so a build can be compared with another: a faster step must play the same stage.
    std::printf("stage %d state hash after %d frames: %s\n", kStage, kFrames, hashes[0].c_str());
    EXPECT_EQ(hashes[0].size(), 40u);
    if (runsAlone()) {
        EXPECT_EQ(hashes[0], kSeededHash) << "the stage plays otherwise than it did";
    }
    EXPECT_EQ(hashes[0], hashes[1]) << "the records first differ at "
                                    << firstDifference(records[0], records[1], 0.0);
    EXPECT_NE(hashes[0], hashes[2]) << "another seed plays another stage";
}

TEST_F(StageStateRunTest, ASeededStagePlayedToItsEndEndsOnItsKnownFrame) {
    constexpr int kMostFrames = 30 * 60 * 60;
    seedEverything(64u);
    qv::set<saved::Lives>(3);
    Game* game = startedAutoPlay(kStage);
    ASSERT_NE(game, nullptr);
    const Level* level = game->getLevel();
    int frames = 0;
    while (frames < kMostFrames && game->getLevel() == level && level->getState() != Level::Ended) {
        playFrames(1);
        ++frames;
    }
    ASSERT_EQ(game->getLevel(), level) << "the screen kept its level";
    ASSERT_EQ(level->getState(), Level::Ended) << "no end within 30 simulated minutes";
    std::printf("stage %d %s after %d frames\n", kStage, level->getDone() ? "won" : "lost", frames);
    EXPECT_EQ(frames, kSeededEndFrame);
    EXPECT_EQ(level->getDone(), kSeededEndWon);
}

}  // namespace
}  // namespace fortara::testing
