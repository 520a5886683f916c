// The co-op result scene over online co-op stages ended through the battle scene, on the manual
// clock: the tally's timing by the kills of each side, its counts and sounds, the boss reward's
// column, the stage reward paid once, the continuation to the next or the same stage, and the
// buttons and the back key.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "fortara/scenes/CompanionResultFixture.h"
#include "managers/Preferences.h"
#include "scenes/GateLayer.h"
#include "sprites/Game.h"
#include "sprites/bosses/BossManager.h"
#include "sprites/tanks/Player.h"

namespace fortara_test {
namespace {

using fortara::ResultCompanionLayer;
using V = engine::Vec2;

// Half-width of the window around each expected moment: a check just before it must fail and one
// just after must pass, so an event is pinned to 0.08 s. The moments lie at least 0.5 s apart, so
// the windows never overlap.
constexpr float kEps = 0.04f;

// The rows' y offsets from the origin.
constexpr float kRowY[4] = {15.f, -15.f, -45.f, -75.f};

// One played stage with the moments, in seconds on the test clock, and the row heights it should
// produce.
struct TimingCase {
    const char* name;
    CompanionStage played;
    std::array<float, 4> rowStarts;
    // Expected tally delay. The boss picture, score row, reward row and continuation are all
    // checked at offsets from it: -0.5, 0, +0.5 and +4 s.
    float t;
    // -105 normally, -135 when a boss row takes -105. The test also reads this value to decide
    // whether to check the boss picture.
    float scoreY;
    float rewardY;  // 0: no reward row
};

class CompanionTimingTest : public CompanionResultTest, public ::testing::WithParamInterface<TimingCase> {};

// Walks the clock forward once through the whole scene, so the checks must stay in time order:
// four rows, boss picture, score row, reward row, gate.
TEST_P(CompanionTimingTest, RowsScoresRewardAndContinuationFollowTheCompanionsKills) {
    const TimingCase& c = GetParam();
    ResultCompanionLayer* layer = finish(c.played);
    ASSERT_NE(layer, nullptr);
    EXPECT_NEAR(layer->getTallyDelay(), c.t, 1e-4);
    const float lastRow = c.rowStarts[3];
    const bool passed = c.played.won;
    const bool boss = c.scoreY < -110.f;

    // Each row's companion count shows at its start; the local one with it.
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        runTo(c.rowStarts[row] - kEps);
        EXPECT_FALSE(shownAt(layer, {60.f, kRowY[row]}));
        EXPECT_FALSE(shownAt(layer, {-60.f, kRowY[row]}));
        runTo(c.rowStarts[row] + kEps);
        EXPECT_TRUE(shownAt(layer, {60.f, kRowY[row]}));
        EXPECT_TRUE(shownAt(layer, {-60.f, kRowY[row]}));
        EXPECT_TRUE(shownAt(layer, {0.f, kRowY[row]})) << "the kind's picture shows from the start";
    }
    // Guards the table: a tally delay that did not lie beyond the last row's start would make the
    // checks below meaningless.
    ASSERT_GT(c.t - kEps, lastRow);
    if (boss) {
        // For the boss stage the delay is 3.15, so the picture is due at 2.65, after the fourth
        // row has had its time.
        runTo(c.t - 0.5f - kEps);
        EXPECT_FALSE(shownAt(layer, {0.f, -105.f}));
        runTo(c.t - 0.5f + kEps);
        EXPECT_NE(at<engine::Sprite>(layer, {0.f, -105.f}), nullptr);
        EXPECT_TRUE(shownAt(layer, {0.f, -105.f}));
    }
    runTo(c.t - kEps);
    // The three places of a row: the local player's value on the left, the middle, and the
    // partner's value on the right.
    for (float x : {-150.f, 0.f, 150.f}) {
        EXPECT_FALSE(shownAt(layer, {x, c.scoreY})) << x;
    }
    runTo(c.t + kEps);
    for (float x : {-150.f, 0.f, 150.f}) {
        EXPECT_TRUE(shownAt(layer, {x, c.scoreY})) << x;
    }
    if (passed) {
        // The score row is already visible here while the reward row, due half a second later,
        // must still be hidden.
        EXPECT_FALSE(shownAt(layer, {-150.f, c.rewardY}));
        runTo(c.t + 0.5f + kEps);
        EXPECT_EQ(sounds("effect 0"), 2) << "one as each reward shows";
        for (float x : {-150.f, 0.f, 150.f}) {
            EXPECT_TRUE(shownAt(layer, {x, c.rewardY})) << x;
        }
        EXPECT_EQ(textAt(layer, {-150.f, c.rewardY}), "+2000$");
        EXPECT_EQ(textAt(layer, {150.f, c.rewardY}), "+2000$");
    } else {
        // -135 and -165 are the reward heights without and with a boss row. A lost boss stage
        // could not use this list as it stands, because its score row would itself sit at -135.
        for (float y : {-135.f, -165.f, -150.f, -180.f}) {
            EXPECT_EQ(at(layer, {-150.f, y}), nullptr) << "no reward row " << y;
        }
    }

    fortara::GateLayer* gate = layer->getGateLayer();
    runTo(c.t + 4.f - kEps);
    EXPECT_EQ(gate->getGateState(), fortara::GateLayer::Open);
    runTo(c.t + 4.f + kEps);
    EXPECT_NE(gate->getGateState(), fortara::GateLayer::Open) << "the continuation closes the gate";
    // The restart is requested only after the gate has had about half a second to close, and
    // exactly one of the two kinds is expected.
    runTo(c.t + 4.6f);
    EXPECT_EQ(restarts("playNextOnlineMode"), passed ? 1u : 0u);
    EXPECT_EQ(restarts("replayOnlineMode"), passed ? 0u : 1u);
}

// A row lasts 0.5 s plus 0.15 s for each companion kill, and the first starts at 0.5. With
// companion kills {2, 1, 0, 3} the next rows start at 0.5 + 0.8 = 1.3, then 1.95 and 2.45, and the
// tally ends at 2.45 + 0.95 = 3.4. A boss adds 0.65, hence 3.15 for a stage without kills.
INSTANTIATE_TEST_SUITE_P(
    Stages, CompanionTimingTest,
    ::testing::Values(
        TimingCase{"NoKillsNoBoss", {1, true}, {0.5f, 1.f, 1.5f, 2.f}, 2.5f, -105.f, -135.f},
        TimingCase{"CompanionKills", {1, true, {0, 0, 0, 0}, {2, 1, 0, 3}}, {0.5f, 1.3f, 1.95f, 2.45f}, 3.4f, -105.f,
                   -135.f},
        // The local count enters no time.
        TimingCase{"LocalKillsOnly", {1, true, {5, 4, 3, 2}, {0, 0, 0, 0}}, {0.5f, 1.f, 1.5f, 2.f}, 2.5f, -105.f,
                   -135.f},
        TimingCase{"BossStage", {5, true}, {0.5f, 1.f, 1.5f, 2.f}, 3.15f, -135.f, -165.f},
        TimingCase{"NotPassed", {1, false, {0, 0, 0, 0}, {1, 0, 0, 0}}, {0.5f, 1.15f, 1.65f, 2.15f}, 2.65f, -105.f,
                   0.f}),
    [](const ::testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.name); });

TEST_F(CompanionResultTest, CountsRiseOneRewardAtATimeWithATickPerKillAndTotalsReadDestroyedOfAll) {
    // The local player's first row (6 kills) outlasts the companion's (1): the next row starts
    // while the local ticks still run.
    ResultCompanionLayer* layer = finish({1, true, {6, 1, 0, 0}, {1, 2, 0, 4}});
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(textAt(layer, {-150.f, 45.f}), "7/20");
    EXPECT_EQ(textAt(layer, {150.f, 45.f}), "7/20");
    auto* myScore = at<engine::ui::Text>(layer, {-150.f, 15.f});
    auto* myCount = at<engine::ui::Text>(layer, {-60.f, 15.f});
    ASSERT_NE(myScore, nullptr);
    ASSERT_NE(myCount, nullptr);
    // No enemy spawned here, so no kind has a recorded reward: 100 an enemy.
    std::vector<std::string> seen;
    // Steps one frame at a time. A tick comes every 0.15 s, which is nine frames, so no
    // intermediate score can be skipped.
    while (elapsed_ < 0.5f + 6 * 0.15f + 0.1f) {
        runTo(elapsed_ + 1.f / 60.f);
        if (myScore->isVisible() && (seen.empty() || seen.back() != myScore->getString())) {
            seen.push_back(myScore->getString());
        }
        // The window is half a frame either way, to pick the step nearest 1.2 s. The second row
        // starts at 0.5 + 0.65 = 1.15, while the six local ticks last until 0.5 + 0.9 = 1.4.
        if (std::abs(elapsed_ - 1.2f) < 0.5f / 60.f) {
            EXPECT_TRUE(shownAt(layer, {60.f, -15.f})) << "the second row runs";
            EXPECT_LT(std::stoi(myCount->getString()), 6) << "while the first still counts";
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"0", "100", "200", "300", "400", "500", "600"}));
    EXPECT_EQ(myCount->getString(), "6");
    // Past the tally's end at 3.55 and before the continuation at 7.55, so the final values are
    // still on screen.
    runTo(6.f);
    EXPECT_EQ(textAt(layer, {150.f, -75.f}), "400");
    EXPECT_EQ(textAt(layer, {60.f, -75.f}), "4");
    // n + 1 ticks for each side of each row: 8 side-rows and 14 kills.
    EXPECT_EQ(sounds("effect 7"), 8 + 14);
}

// Counting the two unused slots as kind 0 again would give the local player 2 + 1 + 2 + 2 = 7
// kills instead of 3.
TEST_F(CompanionResultTest, SlotsTheStageDoesNotUseShowNoRowAndCountNoKillTwice) {
    // Two kinds, the first of them kind 0: the unused slots read as kind 0 too.
    CompanionStage played{1, true, {2, 1, 0, 0}, {1, 3, 0, 0}};
    played.kinds = {0, 1};
    played.counts = {5, 3};
    ResultCompanionLayer* layer = finish(played);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(textAt(layer, {-150.f, 45.f}), "3/8");
    EXPECT_EQ(textAt(layer, {150.f, 45.f}), "4/8");
    EXPECT_NEAR(layer->getTallyDelay(), 2.5f + 0.15f * 4, 1e-4) << "the empty rows keep their time";
    runTo(4.f);
    EXPECT_EQ(textAt(layer, {-60.f, 15.f}), "2");
    EXPECT_EQ(textAt(layer, {60.f, -15.f}), "3");
    // Neither a count nor a kind's picture may exist in the unused rows, not even a hidden one.
    for (const float y : {-45.f, -75.f}) {
        EXPECT_EQ(at(layer, {60.f, y}), nullptr) << y;
        EXPECT_EQ(at(layer, {0.f, y}), nullptr) << y;
    }
}

// Who destroyed the boss and whether the stage was won, with the reward text expected and the
// column it belongs in.
struct BossCase {
    const char* name;
    bool won;
    bool mineKilled;
    bool noBoss;
    const char* text;
    float x;
};

class CompanionBossTest : public CompanionResultTest, public ::testing::WithParamInterface<BossCase> {};

TEST_P(CompanionBossTest, TheBossRewardStandsInTheKillersColumn) {
    const BossCase& c = GetParam();
    if (c.noBoss) {
        // A creator that yields no boss leaves the boss list empty on a boss stage. It has to be
        // set before the stage is played.
        fortara::BossManager::setCreatorForTesting(
            [](fortara::BossType, fortara::ClassicTMXMap*, fortara::Level*, int) -> fortara::BaseBoss* {
                return nullptr;
            });
    }
    CompanionStage played{5, c.won};
    played.mineKillsBoss = c.mineKilled;
    ResultCompanionLayer* layer = finish(played);
    // Cleared before the assertion that can leave the test early, so a failing case does not pass
    // its creator on to later tests.
    fortara::BossManager::setCreatorForTesting(nullptr);
    ASSERT_NE(layer, nullptr);
    const std::vector<fortara::BaseBoss*> bosses = layer->getGame()->getLevel()->getBossManager()->getListBoss();
    EXPECT_EQ(bosses.empty(), c.noBoss);
    const float other = -c.x;
    // Without kills the boss stage's tally ends at 3.15, so the reward has finished counting by
    // now.
    runTo(3.2f);
    EXPECT_EQ(textAt(layer, {c.x, -105.f}), c.text);
    EXPECT_TRUE(shownAt(layer, {c.x, -105.f}));
    // The opposite column must hold no text at all. The score row cannot be mistaken for one, as
    // it sits at -135 on a boss stage.
    EXPECT_EQ(at<engine::ui::Text>(layer, {other, -105.f}), nullptr);
    EXPECT_EQ(sounds("effect 7"), 8 + 1) << "the rows' ticks and the boss's";
}

// The left column needs a won stage, a boss in the list and the local player as its killer. In the
// last two cases the local player is named as killer, yet the text is "0" in the companion's
// column.
INSTANTIATE_TEST_SUITE_P(Rows, CompanionBossTest,
                         ::testing::Values(BossCase{"MineKilled", true, true, false, "3000", -150.f},
                                           BossCase{"CompanionKilled", true, false, false, "3000", 150.f},
                                           BossCase{"NotPassed", false, true, false, "0", 150.f},
                                           BossCase{"EmptyBossList", true, true, true, "0", 150.f}),
                         [](const ::testing::TestParamInfo<BossCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fortara_test
