// The result scene over stages ended through the battle scene: the load-time bookkeeping, the
// tally's timing on the manual clock, its layout, totals and analytics, skip, the end buttons,
// the promotion check, the double reward, one tally per scene, the scene without a battle
// screen, and a layout file that lacks members.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <android/log/LogCapture.h>
#include <nlohmann/json.hpp>

#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widget.h"
#include "fixtures/ads/ScriptedAds.h"
#include "fortara/scenes/ResultSceneFixture.h"
#include "iap/GStoreAssets.h"
#include "iap/IAPManager.h"
#include "dialogs/InfoDialog.h"
#include "sprites/CrateItem.h"
#include "sprites/bosses/BaseBoss.h"
#include "sprites/map/ClassicTMXMap.h"
#include "sprites/bosses/BossManager.h"
#include "sprites/level/Level.h"
#include "sprites/MultilingualButton.h"
#include "sprites/MultilingualText.h"

namespace fortara_test {
namespace {

using fortara::GameMode;
using fortara::GateLayer;
using fortara::ResultLayer;
namespace saved = fortara::saved;

// Reads the wallet's dollar balance, so the reward tests can compare what was paid before and
// after a click instead of trusting a label.
std::int32_t dollars() {
    return fortara::IAPManager::getInstance().getItemBalance(std::string(fortara::GStoreAssets::DollarItemId));
}

// ---- bookkeeping

TEST_F(ResultSceneTest, LoadingStoresTheStagesOutcomeBeforeTheTally) {
    // Each case ends a stage through the battle scene and builds the result scene from it. Stage
    // 250 is the last one, so winning it wraps the current stage to 1 and must not open a stage
    // 251.
    const struct {
        const char* name;
        int stage;
        bool won;
        GameMode mode;
        std::uint64_t current;  // item 9 after loading
        std::uint64_t opened;   // the stage item 23 marks open, 0 for none
    } cases[] = {
        {"won 7", 7, true, GameMode::Campaign, 8, 8},
        {"won 250 goes on to 1", 250, true, GameMode::Campaign, 1, 1},
        {"won in the instant-app game", 7, true, GameMode::InstantApp, 3, 0},
        {"lost 7", 7, false, GameMode::Campaign, 7, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useComposition();
        fortara::GameLayer* battle = playStage(c.stage, c.won, {1, 0, 0, 0}, c.mode);
        ASSERT_NE(battle, nullptr);
        // Outside the campaign the saved stage is set to 3, different from the stage played, so a
        // win that wrongly advanced progress would show as 8 instead of 3.
        if (c.mode != GameMode::Campaign) {
            qv::set<saved::Stage>(3u);
        }
        // The seeds are values the scene must either keep or replace. A score of 4321 and a single
        // life make the reset after a loss visible, and closing stages 8 and 251 stops an earlier
        // case from having opened them already.
        qv::set<saved::Score>(4321u);
        qv::set<saved::Lives>(1u);
        qv::set<saved::StageOpen>(false, 8u);
        qv::set<saved::StageOpen>(false, 251u);
        // All five high score rows are emptied, so the row checked below can only come from this
        // case, and a won stage must leave row 0 with a score of 0.
        for (std::uint64_t row = 0; row < 5; ++row) {
            qv::set<saved::Hiscore>(fortara::HiscoreRow{"", 0u}, row);
        }
        fortara::DataManager::getInstance().setUserState(fortara::UserState::Online);
        // 2023-11-14 22:13:20 UTC.
        clock_.setWallClockMicros(1'700'000'000'000'000);
        // The high score row stores a calendar date. At 22:13 UTC an offset of two hours would
        // already give the 15th, so the zone is fixed at zero to keep the expected text at
        // 14/11/2023.
        clock_.setZoneOffsetSeconds(0);

        // The scene is only created, not pushed, so its entry code does not run. Whatever is
        // checked from here on was therefore done while loading, and the reference keeps the scene
        // alive without a director holding it.
        engine::RefPtr<engine::Scene> scene(ResultLayer::scene(battle->getGameWidget()));
        ASSERT_NE(scene.get(), nullptr);
        EXPECT_EQ(qv::get<saved::Stage>(), c.current);
        EXPECT_FALSE(qv::get<saved::StageOpen>(251u)) << "no stage 251";
        // Either the next stage was opened (7 won opens 8, 250 won opens 1), or stage 8 must still
        // be closed as seeded above.
        if (c.opened) {
            EXPECT_TRUE(qv::get<saved::StageOpen>(c.opened));
        } else {
            EXPECT_FALSE(qv::get<saved::StageOpen>(8u));
        }
        const fortara::HiscoreRow first = qv::get<saved::Hiscore>(0u);
        // Win and loss are mirror images: a win carries the score on to the next stage and writes
        // no row, while a loss moves the score into the first row and then resets the run.
        if (c.won) {
            EXPECT_EQ(first.second, 0u) << "a won stage records no high score";
            EXPECT_EQ(qv::get<saved::Score>(), 4321u);
        } else {
            EXPECT_EQ(first, (fortara::HiscoreRow{"14/11/2023", 4321u}));
            EXPECT_EQ(qv::get<saved::Score>(), 0u) << "the run reset";
            EXPECT_NE(qv::get<saved::Lives>(), 1u) << "the run reset gives the lives back";
        }
        EXPECT_EQ(fortara::DataManager::getInstance().getUserState(), fortara::UserState::Idle);
        auto* layer = dynamic_cast<ResultLayer*>(scene->getChildByTag(ResultLayer::kRootTag));
        ASSERT_NE(layer, nullptr);
        EXPECT_FALSE(layer->hasTally()) << "the tally waits for the entry";
        EXPECT_TRUE(layer->getSkipButton()->isVisible());
        EXPECT_FALSE(layer->getBackButton()->isVisible());
        EXPECT_FALSE(layer->getReplayButton()->isVisible());
        EXPECT_FALSE(layer->getContinueButton()->isVisible());
        EXPECT_FALSE(layer->getDoubleRewardButton()->isVisible());
        // Leaves the battle scene before the next case builds its own composition; the two frames
        // let the director carry out the change.
        director_->popToRootScene();
        frames(2);
    }
}

// ---- the tally's timing

TEST_F(ResultSceneTest, RowsTotalAndEndStepFollowTheKillsOnTheClock) {
    // Stage 101: no boss, no crate.
    ResultLayer* layer = finish(101, true, {3, 2, 1, 0});
    // A row lasts 0.5 s plus 0.15 s a kill, and the first starts at 0.5 s. With 3, 2, 1 and 0
    // kills the starts are 0.5, 0.5 + 0.95 = 1.45, 1.45 + 0.8 = 2.25 and 2.25 + 0.65 = 2.9, and
    // the last row ends at 3.4. Changing the kills means working out every time in this test
    // again.
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(layer->hasTally());
    const std::vector<engine::ui::Text*> amounts = amountLabels(layer);
    ASSERT_EQ(amounts.size(), 4u);
    const float rowStarts[] = {0.5f, 1.45f, 2.25f, 2.9f};
    const int kills[] = {3, 2, 1, 0};
    // Two frames at 60 a second, about 0.033 s. Each moment is checked this far before and after
    // its nominal time, so a step may land a frame early or late without failing.
    constexpr float kSlack = 2.f / 60.f;
    fortara::Level* level = layer->getGame()->getLevel();
    // The sound counter keeps running through the whole test, so each row is judged by the
    // difference from the value taken when the row before it finished.
    int soundsBefore = scoreSounds();
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        runTo(rowStarts[row] - kSlack);
        EXPECT_FALSE(amounts[row]->isVisible());
        EXPECT_FALSE(countLabel(layer, row)->isVisible());
        EXPECT_EQ(scoreSounds(), soundsBefore) << "no sound before the row";
        runTo(rowStarts[row] + kSlack);
        EXPECT_TRUE(amounts[row]->isVisible());
        EXPECT_TRUE(countLabel(layer, row)->isVisible());
        // The amount rises one kill's reward at a time.
        const int reward = level->getRewardOfEnemyIndex(level->getEnemyIndex(row));
        std::vector<int> shown;
        // Samples the label on every frame until just before the next row starts; the last row has
        // no successor, so its computed end of 3.4 s is used.
        const float rowEnd = row < 3 ? rowStarts[row + 1] - kSlack : 3.4f;
        while (tallySeconds_ < rowEnd) {
            shown.push_back(std::stoi(amounts[row]->getString()));
            runTo(tallySeconds_ + 1.f / 60.f);
        }
        // Sorted samples show that the amount never falls, and a zero remainder shows that it
        // moves in whole kills. With a reward of 10 and 3 kills, 0, 10, 20 and 30 would pass while
        // 15 would fail.
        EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
        for (int value : shown) {
            EXPECT_EQ(value % reward, 0) << value;
        }
        EXPECT_EQ(shown.back(), kills[row] * reward);
        EXPECT_EQ(countLabel(layer, row)->getString(), std::to_string(kills[row]));
        EXPECT_EQ(layer->getEnemyRewards()[row], kills[row] * reward);
        // Three kills give four sounds, and the row without kills still gives one.
        EXPECT_EQ(scoreSounds() - soundsBefore, kills[row] + 1) << "one sound a kill and one more";
        soundsBefore = scoreSounds();
    }
    // The total appears 0.5 s after the last row's end (3.4 + 0.5 = 3.9) and the end step follows
    // another 0.5 s later, at 4.4. Until then the total is already in place but fully transparent.
    runTo(3.9f - kSlack);
    EXPECT_EQ(layer->getTotalText()->getOpacity(), 0);
    runTo(3.9f + kSlack);
    EXPECT_EQ(layer->getTotalText()->getOpacity(), 255);
    runTo(4.4f - kSlack);
    EXPECT_FALSE(layer->hasEnded());
    runTo(4.4f + kSlack);
    EXPECT_TRUE(layer->hasEnded());
    EXPECT_FALSE(layer->getSkipButton()->isVisible());
}

// ---- layout

TEST_F(ResultSceneTest, CrateAndBossRowsShiftTheTallyAsTheStageEarnedThem) {
    // The cases separate the two optional rows: a crate needs a win on a stage up to 100, and the
    // boss row needs a boss stage. With full slots the crate row still takes its space, but the
    // picture is grey and nothing is stored.
    const struct {
        const char* name;
        int stage;
        bool won;
        bool slotsFull;
        float e;          // the crate row's extra height
        bool bossRow;
        bool crateRow;
    } cases[] = {
        {"lost: no crate, no boss", 7, false, false, 0.f, false, false},
        {"won up to 100: a crate", 7, true, false, 23.4f, false, true},
        {"a boss stage", 5, true, false, 23.4f, true, true},
        {"won 101: no crate", 101, true, false, 0.f, false, false},
        {"every slot full: grey", 7, true, true, 23.4f, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useComposition();
        // Crates and slots live in the saved data and would carry over from the previous case, so
        // each case starts again with the default slots.
        qv::set<saved::Crates>(std::string("0"));
        qv::set<saved::CrateSlots>(fortara::CrateItem::createDefaultDataOccupiedSlots());
        if (c.slotsFull) {
            // Collects crates until the call reports that no slot took one, which fills every slot
            // without this test having to know how many there are.
            while (fortara::CrateItem::collectBox(fortara::CrateType::Bronze)) {
            }
        }
        const std::string cratesBefore = qv::get<saved::Crates>();
        // The creator makes no boss, so the boss stage runs with an empty boss list. It has to be
        // installed before the stage is played, because the bosses are made during the battle.
        fortara::BossManager::setCreatorForTesting(
            [](fortara::BossType, fortara::ClassicTMXMap*, fortara::Level*, int) -> fortara::BaseBoss* { return nullptr; });
        ResultLayer* layer = finish(c.stage, c.won, {1, 1, 0, 0});
        // Taken out before the first assertion on the layer, because a fatal assertion returns at
        // once and would leave the override in place for later tests.
        fortara::BossManager::setCreatorForTesting(nullptr);
        ASSERT_NE(layer, nullptr);
        const float H = layer->getContentSize().height;
        const float cx = layer->getContentSize().width * 0.5f;
        const std::vector<engine::Node*>& nodes = layer->getTallyNodes();
        // Four rows of two nodes make 8, a boss row adds 2, the total adds 2 and a crate picture
        // adds 1. Stage 5 won therefore has 13 nodes, stage 7 won has 11, and a stage with neither
        // row has 10.
        ASSERT_EQ(nodes.size(), 8u + (c.bossRow ? 2u : 0u) + 2u + (c.crateRow ? 1u : 0u));

        // The title, and the rows, move up by half, respectively all, of e; where the panel has no
        // room above for that, the title stops under its border and the rows go down with it.
        engine::Node* title = nullptr;
        // The title is not among the tally nodes, so it is searched for by its text key among the
        // content panel's children.
        for (engine::Node* child : layer->getContentWidget()->getChildren()) {
            auto* text = dynamic_cast<fortara::MultilingualText*>(child);
            if (text && text->getKey() == "result_scene_stage_complete_key") {
                title = text;
            }
        }
        ASSERT_NE(title, nullptr);
        // Both values measure how far below its ideal place something ended up. The title would
        // ideally stand at H - 26 + e / 2, and the first row's count at H / 2 + 52 + e. Zero means
        // the panel had room; a negative value would mean the tally rose too far.
        const float drop = H - 26.f + c.e * 0.5f - inLayer(layer, title).y;
        const float shift = H * 0.5f + 13.f + c.e + 39.f - inLayer(layer, countLabel(layer, 0)).y;
        EXPECT_GE(drop, -0.01f);
        EXPECT_GE(shift, -0.01f);
        if (c.e == 0.f) {
            EXPECT_NEAR(drop, 0.f, 0.01f);
            EXPECT_NEAR(shift, 0.f, 0.01f);
        } else {
            // The rows may give back part of the extra height but not all of it: with e at 23.4, a
            // shift of 10 still leaves them 13.4 higher than on a stage without a crate.
            EXPECT_LT(shift, c.e) << "the rows still move up with a crate row";
        }
        // The measured shift is folded into the base line, so the positions below hold for any
        // panel height and only test the spacing between the rows.
        const float base = H * 0.5f + 13.f + c.e - shift;
        EXPECT_NEAR(inLayer(layer, countLabel(layer, 0)).x, cx - 25.f, 0.01f);
        // Rows are 26 apart. The total sits 3.5 rows under the base (91), and a boss row pushes it
        // down by another 1.25 rows, to 123.5; the boss amount then takes the place at 91.
        const float scoreY = base - 26.f * (3.5f + (c.bossRow ? 1.25f : 0.f));
        EXPECT_NEAR(inLayer(layer, layer->getTotalText()).y, scoreY, 0.01f);
        EXPECT_NEAR(inLayer(layer, layer->getTotalText()).x, cx + 75.f, 0.01f);
        if (c.bossRow) {
            // The boss could not be made (its list is empty): the row shows 0.
            auto* bossText = dynamic_cast<engine::ui::Text*>(nodes[9]);
            ASSERT_NE(bossText, nullptr);
            EXPECT_EQ(bossText->getString(), "0");
            EXPECT_NEAR(inLayer(layer, bossText).y, base - 91.f, 0.01f);
        }
        // The crate picture is the last node added and lies one row under the total: 117 below the
        // base without a boss row, 149.5 with one.
        if (c.crateRow) {
            auto* picture = dynamic_cast<engine::Sprite*>(nodes.back());
            ASSERT_NE(picture, nullptr);
            EXPECT_NEAR(inLayer(layer, picture).y, base - 26.f * (4.5f + (c.bossRow ? 1.25f : 0.f)), 0.01f);
            EXPECT_FLOAT_EQ(picture->getScale(), 0.8f);
            const engine::Color3B colour = picture->getColor();
            // Compared as a two-way condition: the picture must be grey when the slots are full
            // and must not be grey otherwise. The check on the stored crates below works the same
            // way.
            EXPECT_EQ(colour.r == 100 && colour.g == 100 && colour.b == 100, c.slotsFull);
            EXPECT_EQ(qv::get<saved::Crates>() != cratesBefore, !c.slotsFull) << "stored unless every slot is full";
        } else {
            EXPECT_EQ(qv::get<saved::Crates>(), cratesBefore);
        }
        director_->popToRootScene();
        frames(2);
    }
}

// ---- totals

TEST_F(ResultSceneTest, TheTotalIsTheRowsAndTheSoftCurrencyEventGoesOnce) {
    // The rewards of all four slots are added up separately from the layer. The total and its
    // label are compared before the clock is moved on, so the final sum must be known before the
    // rows have counted up.
    ResultLayer* layer = finish(101, true, {2, 1, 0, 3});
    ASSERT_NE(layer, nullptr);
    fortara::Level* level = layer->getGame()->getLevel();
    int expected = 0;
    const int kills[] = {2, 1, 0, 3};
    for (int slot = 0; slot < 4; ++slot) {
        expected += kills[slot] * level->getRewardOfEnemyIndex(level->getEnemyIndex(slot));
    }
    EXPECT_EQ(layer->getTotalDollars(), expected);
    EXPECT_EQ(layer->getTotalText()->getString(), std::to_string(expected));
    // Six kills end the tally at 4.4 s, so by 6 s an event sent by any row or by the end step has
    // been recorded and a second one would be counted.
    runTo(6.f);
    // Searching backwards from position 0 is a test for the start of the string, so whatever
    // values follow the event's name are not compared.
    const auto soft = std::count_if(events_.begin(), events_.end(), [](const std::string& event) {
        return event.rfind("track_soft_currency / scene_result / soft_currency_done", 0) == 0;
    });
    EXPECT_EQ(soft, 1);
}

// A boss that only holds its stage's reward: the kinds' own bosses come with their issues.
class RewardBoss : public fortara::BaseBoss {
public:
    // Follows the engine's two-step creation: a boss whose init fails is deleted here and null is
    // returned. One that succeeds is autoreleased, so the caller does not own it and a parent has
    // to take it to keep it alive.
    static RewardBoss* create(fortara::Level* level, fortara::BossType kind) {
        auto* boss = new RewardBoss();
        if (!boss->init(kind)) {
            delete boss;
            return nullptr;
        }
        // The level is assigned before the reward is read, and the value the getter returns is
        // then stored in the boss through the setter.
        boss->level_ = level;
        boss->setReward(boss->getReward());
        boss->autorelease();
        return boss;
    }
    // Left empty so that the boss does nothing from frame to frame and cannot influence how the
    // stage goes.
    void update(float) override {}
};

TEST_F(ResultSceneTest, TheBossRewardCountsOnlyOnAWonBossStage) {
    fortara::BossManager::setCreatorForTesting(
        [](fortara::BossType kind, fortara::ClassicTMXMap* map, fortara::Level* level, int) -> fortara::BaseBoss* {
            RewardBoss* boss = RewardBoss::create(level, kind);
            // Adding the boss to the map gives it the parent that keeps it after its autorelease.
            // A failed creation is passed on as null.
            if (boss && map) {
                map->addChild(boss);
            }
            return boss;
        });
    // The same boss with the same reward is present in both runs, so the outcome alone decides
    // whether the reward is added.
    for (const bool won : {true, false}) {
        SCOPED_TRACE(won ? "won" : "lost");
        useComposition();
        ResultLayer* layer = finish(5, won, {1, 0, 0, 0});
        ASSERT_NE(layer, nullptr);
        const std::vector<fortara::BaseBoss*> bosses =
            layer->getGame()->getLevel()->getBossManager()->getListBoss();
        // Guards the rest of the test: without a boss in the list the lost case would show 0
        // anyway and prove nothing.
        ASSERT_EQ(bosses.size(), 1u);
        const int reward = bosses.front()->getReward();
        ASSERT_GT(reward, 0);
        int rows = 0;
        for (int amount : layer->getEnemyRewards()) {
            rows += amount;
        }
        EXPECT_EQ(layer->getTotalDollars(), rows + (won ? reward : 0));
        // Nodes 0 to 7 belong to the four enemy rows, 8 and 9 to the boss row, and 9 is its
        // amount. The row is present after a loss too, showing 0.
        auto* bossText = dynamic_cast<engine::ui::Text*>(layer->getTallyNodes().at(9));
        ASSERT_NE(bossText, nullptr);
        EXPECT_EQ(bossText->getString(), won ? std::to_string(reward) : "0");
        director_->popToRootScene();
        frames(2);
    }
    fortara::BossManager::setCreatorForTesting(nullptr);
}

// ---- skip

TEST_F(ResultSceneTest, SkipDuringTheThirdRowShowsEverythingFinalAndEndsOnce) {
    ResultLayer* layer = finish(7, true, {3, 2, 4, 1});
    ASSERT_NE(layer, nullptr);
    // At this moment two rows are finished, the third is part way through its four kills and the
    // fourth has not started, so one skip has to complete rows in all three states.
    runTo(2.3f);  // the third row started at 2.25 s
    ASSERT_FALSE(layer->hasEnded());
    layer->onSkipClicked();
    EXPECT_TRUE(layer->hasEnded());
    const std::vector<engine::ui::Text*> amounts = amountLabels(layer);
    ASSERT_EQ(amounts.size(), 4u);
    for (std::size_t row = 0; row < 4; ++row) {
        EXPECT_EQ(amounts[row]->getString(), std::to_string(layer->getEnemyRewards()[row])) << row;
    }
    const int kills[] = {3, 2, 4, 1};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(countLabel(layer, row)->getString(), std::to_string(kills[row])) << row;
    }
    // Nodes that were still hidden or fading in must be fully shown, not left at whatever opacity
    // the skip caught them.
    for (engine::Node* node : layer->getTallyNodes()) {
        EXPECT_TRUE(node->isVisible());
        EXPECT_EQ(node->getOpacity(), 255);
    }
    EXPECT_TRUE(layer->getReplayButton()->isVisible());
    EXPECT_FALSE(layer->getSkipButton()->isVisible());

    // The scheduled end step is gone, and the rows' sounds with it.
    const int sounds = scoreSounds();
    // Hiding the button by hand turns it into a probe, because the end step is what shows it.
    // Unskipped, the rows alone would have run until 4.0 s, so by 8 s any step still scheduled
    // would have brought the button back.
    layer->getReplayButton()->setVisible(false);
    runTo(8.f);
    EXPECT_FALSE(layer->getReplayButton()->isVisible()) << "the end step ran again";
    EXPECT_EQ(scoreSounds(), sounds);
}

// ---- end buttons

TEST_F(ResultSceneTest, EndButtonsByOutcomeAndTheBackKeyOnlyOnceBackShows) {
    // An anchor of 1.2 puts the replay button to the left of its position and -0.2 puts the
    // continue button to the right, each with a gap of a fifth of its width. After a loss replay
    // stands alone, so it is centred.
    const struct {
        const char* name;
        bool won;
        engine::Vec2 replayAnchor;
        bool continueShown;
    } cases[] = {
        {"won", true, {1.2f, 0.5f}, true},
        {"lost", false, {0.5f, 0.5f}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useComposition();
        ResultLayer* layer = finish(7, c.won, {1, 0, 0, 0});
        ASSERT_NE(layer, nullptr);
        runTo(1.f);
        // The back handler leaves a line in the crash log, so counting those lines tells whether
        // the key reached it, without depending on where the handler leads.
        const auto backLines = [this] {
            const std::vector<std::string> lines = crashLines();
            return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                return line.find("ResultLayer::onBackClicked") != std::string::npos;
            });
        };
        // One second in, the first row is still counting and the back button is hidden, so the key
        // must be ignored. The same count serves as the reference once the buttons show.
        const auto before = backLines();
        pressBack();
        EXPECT_EQ(backLines(), before) << "the back key during the tally";
        runTo(6.f);
        ASSERT_TRUE(layer->hasEnded());
        EXPECT_TRUE(layer->getReplayButton()->isVisible());
        EXPECT_EQ(layer->getReplayButton()->getAnchorPoint(), c.replayAnchor);
        EXPECT_EQ(layer->getContinueButton()->isVisible(), c.continueShown);
        if (c.won) {
            EXPECT_EQ(layer->getContinueButton()->getAnchorPoint(), engine::Vec2(-0.2f, 0.5f));
        }
        EXPECT_TRUE(layer->getBackButton()->isVisible());
        EXPECT_TRUE(layer->getDoubleRewardButton()->isVisible());
        EXPECT_FALSE(layer->getSkipButton()->isVisible());
        pressBack();
        EXPECT_EQ(backLines(), before + 1) << "back offered: the key runs it";
        director_->popToRootScene();
        frames(2);
    }
}

// ---- promotion

TEST(ResultPromotion, DueWhenTheStarsBeyondTheRankReachItsNextStep) {
    // The check takes plain numbers, so no scene is needed. Pairs one star apart pin the steps: 5
    // at rank 0, 90 at rank 3 and 3420 at rank 14. Rank 15 has no next step, however many stars
    // there are.
    const struct {
        std::int64_t rank;
        std::int64_t stars;
        bool due;
    } cases[] = {
        {0, 5, true},     {0, 4, false},     {14, 3420, true}, {14, 3419, false}, {15, 100000, false},
        {3, 90, true},    {3, 89, false},
        // an edited rank: below 0 counts as 0, above 15 as 15
        {-7, 5, true},    {-7, 4, false},    {16, 100000, false}, {1000000, 100000, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResultLayer::isPromotionDue(c.rank, c.stars), c.due) << c.rank << " " << c.stars;
    }
}

// ---- double reward

class ResultDoubleRewardTest : public ResultSceneTest {
protected:
    void SetUp() override {
        ResultSceneTest::SetUp();
        // A fatal assertion in the base set-up only returns from that function, so without this
        // check the code below would go on with a half-built fixture.
        if (HasFatalFailure()) {
            return;
        }
        auto ads = std::make_unique<ScriptedAds>();
        // The raw pointer is taken before ownership moves to the service locator. It is only
        // borrowed, and stays valid as long as this provider remains registered.
        ads_ = ads.get();
        fortara::ServiceLocator::registerAds(std::move(ads));
        ads_->setVideoLoaded(ScriptedAds::Place::DoubleRewardVideo, true);
    }
    ScriptedAds* ads_ = nullptr;
};

TEST_F(ResultDoubleRewardTest, AnEarnedVideoPaysTheTotalOnceMore) {
    ResultLayer* layer = finish(101, true, {4, 0, 0, 0});
    ASSERT_NE(layer, nullptr);
    runTo(6.f);
    const int total = layer->getTotalDollars();
    ASSERT_GT(total, 0);
    const int before = dollars();
    // The tally has already sent its own currency event by now. Clearing the list means the count
    // of one further down belongs to the doubled payment alone.
    events_.clear();

    // Not earned: nothing changes and the button works again.
    layer->onDoubleRewardClicked();
    ASSERT_TRUE(ads_->endVideo(false));
    frames(2);
    EXPECT_EQ(dollars(), before);
    EXPECT_TRUE(layer->getDoubleRewardButton()->isVisible());
    EXPECT_EQ(layer->getTotalText()->getString(), std::to_string(total));

    // The video is marked as loaded again before each click, so the outcome does not depend on
    // whether the one that just ended used it up.
    ads_->setVideoLoaded(ScriptedAds::Place::DoubleRewardVideo, true);
    layer->onDoubleRewardClicked();
    ASSERT_TRUE(ads_->endVideo(true));
    frames(2);
    // The video adds the total a second time instead of doubling the balance: with 100 in the
    // wallet and a total of 40, the result is 140.
    EXPECT_EQ(dollars(), before + total);
    EXPECT_EQ(layer->getTotalText()->getString(), std::to_string(total) + "x2");
    EXPECT_FALSE(layer->getDoubleRewardButton()->isVisible());
    EXPECT_FALSE(layer->getDoubleRewardButton()->isEnabled());
    auto* dialog = findIn<fortara::InfoDialog>(director_->getRunningScene());
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->getContentText(), nullptr);
    EXPECT_EQ(dialog->getContentText()->getString(), "+" + std::to_string(total));
    const auto named = [this](const char* prefix) {
        return std::count_if(events_.begin(), events_.end(),
                             [prefix](const std::string& event) { return event.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(named("track_soft_currency / scene_result / soft_currency_done"), 1);
    EXPECT_EQ(named("track_reward / scene_result / reward_claim"), 1);

    // A second earned result pays nothing more.
    ads_->setVideoLoaded(ScriptedAds::Place::DoubleRewardVideo, true);
    // The handler is called directly, past the disabled button, so the layer itself has to refuse.
    // The result of ending the video goes unchecked because this click may not start one at all.
    layer->onDoubleRewardClicked();
    ads_->endVideo(true);
    frames(2);
    EXPECT_EQ(dollars(), before + total);
}

// Four rows without kills last 0.5 s each, so the end step comes at 3.5 s. With nothing to double
// the button keeps its place but cannot be pressed.
TEST_F(ResultDoubleRewardTest, ANothingTotalShowsTheButtonDisabled) {
    ResultLayer* layer = finish(101, true, {0, 0, 0, 0});
    ASSERT_NE(layer, nullptr);
    runTo(5.f);
    ASSERT_TRUE(layer->hasEnded());
    EXPECT_EQ(layer->getTotalDollars(), 0);
    EXPECT_TRUE(layer->getDoubleRewardButton()->isVisible());
    EXPECT_FALSE(layer->getDoubleRewardButton()->isEnabled());
}

// ---- once per scene

TEST_F(ResultSceneTest, ALaterEntryOfTheSameSceneOnlyOpensTheGateAgain) {
    // With the default slots the win on stage 7 has room to store its crate, so a second entry
    // that stored another would change the saved text.
    qv::set<saved::Crates>(std::string("0"));
    qv::set<saved::CrateSlots>(fortara::CrateItem::createDefaultDataOccupiedSlots());
    ResultLayer* layer = finish(7, true, {1, 1, 0, 0});
    ASSERT_NE(layer, nullptr);
    runTo(6.f);
    ASSERT_TRUE(layer->hasEnded());
    const std::size_t nodes = layer->getTallyNodes().size();
    const std::size_t children = layer->getContentWidget()->getChildrenCount();
    const std::string crates = qv::get<saved::Crates>();
    const engine::Vec2 panel = layer->getLeftWidget()->getPosition();
    // The gate is closed first so that the later entry has something to open. At 60 frames a
    // second 0.5 s takes 30 frames, and 40 leaves some to spare.
    layer->getGateLayer()->closeGate(0.5f, nullptr);
    frames(40);

    // The instant-app routes push the stage map over the scene; here any scene.
    director_->pushScene(engine::Scene::create());
    frames(2);
    director_->popScene();
    frames(60);
    EXPECT_EQ(layer->getTallyNodes().size(), nodes);
    EXPECT_EQ(layer->getContentWidget()->getChildrenCount(), children);
    EXPECT_EQ(qv::get<saved::Crates>(), crates) << "one crate";
    EXPECT_EQ(layer->getLeftWidget()->getPosition(), panel) << "the panel stays in place";
    EXPECT_EQ(layer->getGateLayer()->getGateState(), GateLayer::Open);
}

// ---- without a battle screen

TEST_F(ResultSceneTest, WithoutABattleScreenOnlyThePanelTheGateAndBackShow) {
    // Progress, crates, dollars and events are all noted or cleared first, since this test is
    // mostly about what must not happen when there is no stage to report.
    qv::set<saved::Stage>(4u);
    const std::string crates = qv::get<saved::Crates>();
    const int before = dollars();
    events_.clear();
    ResultLayer* layer = pushResult(nullptr);
    ASSERT_NE(layer, nullptr);
    // Ten seconds at 60 frames a second, longer than the tallies elsewhere in these tests, so a
    // tally that merely started late would be noticed.
    frames(600);
    EXPECT_FALSE(layer->hasTally());
    EXPECT_TRUE(layer->getTallyNodes().empty());
    EXPECT_EQ(layer->getGateLayer()->getGateState(), GateLayer::Open);
    EXPECT_TRUE(layer->getLeftWidget()->isEnabled()) << "the panel slid in";
    EXPECT_TRUE(layer->getBackButton()->isVisible());
    EXPECT_FALSE(layer->getSkipButton()->isVisible());
    EXPECT_EQ(qv::get<saved::Stage>(), 4u);
    EXPECT_EQ(qv::get<saved::Crates>(), crates);
    EXPECT_EQ(dollars(), before);
    EXPECT_TRUE(events_.empty());
}

// ---- a layout file that lacks members

TEST_F(ResultSceneTest, AMissingOrMistypedMemberIsSkippedWhereverItIsUsed) {
    std::ifstream in(std::string(FORTARA_TEST_RESOURCES) + "/interfaces/" + ResultLayer::kLayoutFile);
    // Parsing without exceptions turns a file that is absent or malformed into a discarded value,
    // which the check for an object then catches.
    nlohmann::json file = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(file.is_object());
    // Every member but the content panel goes; the content panel's buttons become sprites.
    nlohmann::json& children = file["root"]["children"];
    // There is no step in the loop header because erasing already returns the next element;
    // stepping again after an erase would pass over a child.
    for (auto it = children.begin(); it != children.end();) {
        const std::string member = it->value("member", nlohmann::json::object()).value("name", "");
        if (member == "widgetLeft" || member == "layerGate") {
            it = children.erase(it);
            continue;
        }
        for (nlohmann::json& child : (*it)["children"]) {
            if (child.contains("member")) {
                // The member name is kept and only the class changes, so binding still finds the
                // node and then fails on its type. The properties go too, so no button setting is
                // applied to a sprite.
                child["class"] = "Sprite";
                child["properties"] = nlohmann::json::array();
            }
        }
        ++it;
    }
    const std::filesystem::path own = std::filesystem::path(::testing::TempDir()) / "result-scene-layout";
    std::filesystem::create_directories(own);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // anything can load the file.
    std::ofstream(own / ResultLayer::kLayoutFile) << file.dump();
    auto* files = engine::FileUtils::getInstance();
    std::vector<std::string> paths = files->getSearchPaths();
    // The first match in the search paths wins, so the altered layout goes in front of the shipped
    // one. The cache is purged because an earlier lookup could still lead to the shipped file.
    paths.insert(paths.begin(), own.string() + "/");
    files->setSearchPaths(paths);
    files->purgeCachedEntries();

    // The capture has to be open before the stage is finished, because binding happens while the
    // scene loads.
    android::ScopedLogCapture capture(false);
    ResultLayer* layer = finish(7, true, {1, 0, 0, 0});
    ASSERT_NE(layer, nullptr);
    int assertions = 0;
    for (const android::LogEntry& entry : capture.entries()) {
        assertions += entry.text.find("assertion failed") != std::string::npos &&
                      entry.text.find("ResultLayer") != std::string::npos;
    }
    // One a mistyped button; a member the file lacks is never offered for binding.
    EXPECT_EQ(assertions, 4);
    EXPECT_EQ(layer->getGateLayer(), nullptr);
    EXPECT_EQ(layer->getLeftWidget(), nullptr);
    EXPECT_EQ(layer->getSkipButton(), nullptr);
    EXPECT_EQ(layer->getDoubleRewardButton(), nullptr);
    EXPECT_TRUE(layer->hasTally());
    // With the gate, the panel and the buttons all null, each of these entry points must cope with
    // absent members, and the tally must still reach its end.
    pressBack();
    layer->onSkipClicked();
    layer->onDoubleRewardClicked();
    runTo(6.f);
    EXPECT_TRUE(layer->hasEnded());
    // The file lookup is a singleton shared with the tests that follow, so the usual paths are
    // restored and the cache is purged again; otherwise they could load the altered layout.
    files->setSearchPaths({"fonts", "configs", "map", "interfaces"});
    files->purgeCachedEntries();
}

}  // namespace
}  // namespace fortara_test
