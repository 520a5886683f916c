// The first stage of every boss kind on the build's own maps, played by auto-play: three seeded
// minutes (a lost base revived as the revive offer does) give the same state hash in two forked
// runs, a record written half-way reads back into a fresh screen with its boss and turrets, and
// the factory's stage is played to its end.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "BossSheets.h"
#include "ChildRun.h"
#include "GameFixture.h"
#include "RecordDiff.h"
#include "iap/GStoreAssets.h"
#include "iap/IAPManager.h"
#include "managers/Preferences.h"
#include "online/DataManager.h"
#include "qv/stagekit/Sha1.h"
#include "sprites/bosses/BaseBoss.h"
#include "sprites/bosses/BossManager.h"
#include "sprites/bosses/HitPointBoss.h"
#include "sprites/tanks/BoomTank.h"
#include "sprites/tanks/Player.h"

namespace fortara::testing {
namespace {

using nlohmann::json;

constexpr int kFramesPerSecond = 60;
// Three simulated minutes, the record taken half-way.
constexpr int kRunFrames = 3 * 60 * kFramesPerSecond;
constexpr int kMiddleFrame = kRunFrames / 2;
// Lives enough that auto-play's deaths never end a run.
constexpr std::uint64_t kManyLives = 999;
// A run under the sanitizers takes a good while; a child past this has hung.
constexpr unsigned kChildSeconds = 280;

struct BossStage {
    std::int32_t stage;
    BossType kind;
    const char* name;
    // What the rules make of the seeded run, with its revivals, in a process that runs that case
    // alone. A faster step must play the very same stage; a change of the rules changes these on
    // purpose, and says so.
    const char* hash;
};

const BossStage kBossStages[] = {
    {5, BossType::Tank, "Tank", "2f0d0d95c24ae235bc379a5fe0e5d2ac792c3b8c 2"},
    {10, BossType::Factory, "Factory", "6d76aeca5ebb4387ce370aeab2388877cc109f96 2"},
    {15, BossType::Helicopter, "Helicopter", "392e3fdcd403cf8c1e84366e26a9c00b701eb492 3"},
    {20, BossType::Train, "Train", "58c21f964643a24003906875e930ec18b398aab3 5"},
    {25, BossType::Marine, "Marine", "a5675446f5cb800dba71307547ff7625fcc91a54 1"},
};

class BossStageRunTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        useGeneratedMaps();
        DataManager::getInstance().clearData();
        ASSERT_TRUE(addBossSheets(FORTARA_GENERATED_RESOURCES));
    }

    // Every source of chance from one seed, the C generator the bosses draw from included.
    void seedEverything(std::uint32_t seed) {
        seedAll(seed);
        std::srand(seed);
    }

    // Frames of 1/60 s; a stage lost meanwhile (auto-play leaves the base to the enemies) is
    // brought back as the revive offer does, so the boss plays on. Answers the revivals.
    int playReviving(Game* game, int count) {
        int revived = 0;
        for (int i = 0; i < count; ++i) {
            playFrames(1);
            Level* level = game->getLevel();
            if (level != nullptr && level->getState() == Level::Ended && !level->getDone() &&
                level->reviveWithLives(static_cast<int>(kManyLives))) {
                game->resumeGame();
                ++revived;
            }
        }
        return revived;
    }

    static BaseBoss* bossOf(const Game* game) {
        const Level* level = game != nullptr ? game->getLevel() : nullptr;
        return level != nullptr && level->getBossManager() != nullptr ? level->getBossManager()->getBoss()
                                                                      : nullptr;
    }
};

class BossStageRuns : public BossStageRunTest, public ::testing::WithParamInterface<BossStage> {};

// A child's answer: the hash and the revivals, the middle record, the last record, one a line;
// or "ERROR ...".
TEST_P(BossStageRuns, ThreeSeededMinutesGiveOneHashAndTheMiddleRecordReadsBack) {
    const BossStage& param = GetParam();
    const auto run = [this, &param]() -> std::string {
        seedEverything(20261226u);
        // Lives to spare, so the run plays its three minutes against the boss.
        qv::set<saved::Lives>(kManyLives);
        Game* game = startedAutoPlay(param.stage);
        const BaseBoss* boss = bossOf(game);
        if (boss == nullptr || boss->getType() != param.kind) {
            return "ERROR the stage has not its boss";
        }
        int revived = playReviving(game, kMiddleFrame);
        const std::string middle = game->save().dump();
        revived += playReviving(game, kRunFrames - kMiddleFrame);
        const Level* level = game->getLevel();
        const int score =
            level != nullptr && !level->getPlayers().empty() ? level->getPlayers().front()->getScore() : -1;
        const std::int32_t dollars =
            IAPManager::getInstance().getItemBalance(std::string(GStoreAssets::DollarItemId));
        const std::string last = game->save().dump();
        return qv::generateSha1(last + "|" + std::to_string(score) + "|" + std::to_string(dollars)) + " " +
               std::to_string(revived) + "\n" + middle + "\n" + last;
    };
    const std::vector<ChildRun> children = {startChild(run, kChildSeconds), startChild(run, kChildSeconds)};
    std::vector<std::string> hashes;
    std::vector<json> middles;
    std::vector<json> lasts;
    for (const ChildRun& child : children) {
        const std::string out = finishChild(child);
        ASSERT_EQ(out.rfind("ERROR", 0), std::string::npos) << out;
        const std::size_t first = out.find('\n');
        const std::size_t second = out.find('\n', first + 1);
        ASSERT_NE(second, std::string::npos) << out;
        hashes.push_back(out.substr(0, first));  // the revivals must agree too
        middles.push_back(json::parse(out.substr(first + 1, second - first - 1), nullptr, false));
        lasts.push_back(json::parse(out.substr(second + 1), nullptr, false));
        ASSERT_FALSE(middles.back().is_discarded());
        ASSERT_FALSE(lasts.back().is_discarded());
    }
    std::printf("stage %d state hash after %d frames and revivals: %s\n", param.stage, kRunFrames,
                hashes[0].c_str());
    EXPECT_EQ(hashes[0].find(' '), 40u);
    EXPECT_EQ(hashes[0], hashes[1]) << "the records first differ at "
                                    << firstDifference(lasts[0], lasts[1], 0.0);
    if (runsAlone()) {
        EXPECT_EQ(hashes[0], param.hash) << "the stage plays otherwise than it did";
    }

    // The middle record into a fresh screen of the stage, and out again.
    const json& middle = middles[0];
    ASSERT_EQ(middle["level"]["b5"], Level::Playing) << "the stage ended before the middle record";
    const json& bosses = middle["level"]["b6"];
    ASSERT_EQ(bosses.size(), 1u) << "one boss in the record";
    const json& turrets = bosses[0][BaseBoss::Keys::hitPoints];
    ASSERT_FALSE(turrets.empty());
    Game* fresh = readGame(GameMode::Campaign, param.stage);
    ASSERT_NE(fresh, nullptr);
    ASSERT_TRUE(fresh->load(middle));
    const BaseBoss* boss = bossOf(fresh);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->getType(), param.kind);
    EXPECT_EQ(static_cast<std::int32_t>(boss->getState()),
              bosses[0][BaseBoss::Keys::state].get<std::int32_t>());
    ASSERT_EQ(boss->getHitPoints().size(), turrets.size());
    for (std::size_t i = 0; i < turrets.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(firstDifference(turrets[i], boss->getHitPoints()[i]->save(), 1e-3), "")
            << "the turret as the record has it";
    }
    EXPECT_EQ(firstDifference(middle, fresh->save(), 1e-3), "");
}

INSTANTIATE_TEST_SUITE_P(EveryBossKind, BossStageRuns, ::testing::ValuesIn(kBossStages),
                         [](const ::testing::TestParamInfo<BossStage>& stage) {
                             return std::string(stage.param.name);
                         });

TEST_F(BossStageRunTest, TheFactoryStageWithManyLivesIsPlayedToItsEnd) {
    constexpr std::int32_t kStage = 10;
    constexpr int kMostFrames = 30 * 60 * kFramesPerSecond;
    seedEverything(10u);
    qv::set<saved::Lives>(kManyLives);
    Game* game = startedAutoPlay(kStage);
    ASSERT_NE(game, nullptr);
    ASSERT_NE(bossOf(game), nullptr);
    ASSERT_EQ(bossOf(game)->getType(), BossType::Factory);
    ASSERT_EQ(game->getLevel()->getPlayers().front()->getLives(), static_cast<int>(kManyLives));

    std::set<int> boomTanks;
    int frames = 0;
    const Level* level = game->getLevel();
    while (frames < kMostFrames && level->getState() != Level::Ended) {
        playFrames(1);
        ++frames;
        for (const BoomTank* tank : level->getBoomTanks()) {
            if (tank != nullptr) {
                boomTanks.insert(tank->getId());
            }
        }
    }
    ASSERT_EQ(game->getLevel(), level) << "the screen kept its level";
    ASSERT_EQ(level->getState(), Level::Ended) << "no end within 30 simulated minutes";
    const bool won = level->getDone();
    std::printf("stage %d %s after %d frames (%.1f simulated s), %zu kamikaze tanks made\n", kStage,
                won ? "won" : "lost", frames, frames / static_cast<double>(kFramesPerSecond),
                boomTanks.size());
    // As the rules play it now (see the hashes above).
    EXPECT_EQ(frames, 7980);
    EXPECT_FALSE(won);
    EXPECT_FALSE(boomTanks.empty()) << "the factory sends kamikaze tanks while its core stands";
    if (won) {
        EXPECT_EQ(bossOf(game)->getState(), BossState::Dead);
    }
}

}  // namespace
}  // namespace fortara::testing
