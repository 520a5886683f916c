// The battle screen: the set-up clamp, the fixed step in 32-bit floats, the texts, the layout
// binding, the auto-play box, the stage flags, changeLevelNext, and the won, lost and
// game-over paths with the saved items they write.
#include <android/log.h>
#include <android/log/LogCapture.h>

#include <cstdio>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "engine/director/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Text.h"
#include "iap/GStoreAssets.h"
#include "iap/IAPManager.h"
#include "Utils.h"
#include "online/DataManager.h"

namespace fortara::testing {
namespace {

// A stage outside the mode's range goes to that mode's first stage, not to the nearest bound:
// campaign 251 becomes 1, not 250, and PvP 1005 becomes 1001, not 1004. The bounds themselves, 250
// and 1004, are kept. Mode None given a PvP number also lands on 1.
TEST_F(GameTest, TheSetUpClampsTheStageToTheModesMapsAndClearsTheCampaignOverFlag) {
    const struct {
        GameMode mode;
        std::int32_t stage;
        std::int32_t plays;
    } cases[] = {
        {GameMode::PvP, 5, 1001},      {GameMode::PvP, 1000, 1001},   {GameMode::PvP, 1005, 1001},
        {GameMode::PvP, 1004, 1004},   {GameMode::Campaign, 0, 1},    {GameMode::Campaign, 251, 1},
        {GameMode::Campaign, 250, 250}, {GameMode::Campaign, -3, 1},  {GameMode::None, 1001, 1},
    };
    for (const auto& c : cases) {
        // Raised before each creation, so that the false read below proves the set-up cleared it
        // and not that it was clear from the start.
        qv::set<saved::RunOver>(1u);
        Game* game = Game::create(hud_, c.mode, c.stage);
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->getLevelNo(), c.plays) << static_cast<int>(c.mode) << " " << c.stage;
        EXPECT_FALSE(Game::isCampaignOver());
        // Creating a game by mode and stage alone opens no level and leaves it paused; the tests
        // that need a level go through readGame or countingGame.
        EXPECT_TRUE(game->isGamePaused());
        EXPECT_EQ(game->getLevel(), nullptr);
    }
}

// The accumulator is a 32-bit float and a step runs while a whole one is left in it. Widening it
// to double, or changing the order of the subtractions, can change the number of steps a frame
// gets, so the remainders are compared exactly.
TEST_F(GameTest, TheFixedStepRunsWholeStepsIn32BitFloats) {
    CountingGame* game = countingGame();
    CountingLevel* level = game->counting();
    ASSERT_NE(level, nullptr);
    game->update(0.05f);
    EXPECT_EQ(level->steps, 2) << "three steps of 0.016666668 overshoot 0.05 in floats";
    // Two steps taken from 0.05 leave 0.016666664, just under the 0.016666668 a third would need.
    // The time is carried over to the next frame, not dropped.
    EXPECT_EQ(game->getAccumulator(), 0.016666664f);
    EXPECT_EQ(level->lastDt, Game::kStepSeconds);

    // The rounding does not cost a step at every multiple: 0.1 still yields all six.
    CountingGame* other = countingGame();
    other->update(0.1f);
    EXPECT_EQ(other->counting()->steps, 6);

    // A frame of exactly one step must run one step and leave nothing over, or a steady 60 frames
    // a second would now and then skip or double a step.
    CountingGame* smooth = countingGame();
    for (int i = 0; i < 60; ++i) {
        smooth->update(1.f / 60.f);
    }
    EXPECT_EQ(smooth->counting()->steps, 60);

    // A short frame runs none and keeps its time.
    CountingGame* idle = countingGame();
    idle->update(0.01f);
    EXPECT_EQ(idle->counting()->steps, 0);
    EXPECT_EQ(idle->getAccumulator(), 0.01f);
}

// The loop has to look up the current level again for each step. Here 0.05 seconds make two steps:
// the first runs on the old level, whose callback opens stage 2, and the second must run on the
// new one. A pointer kept across the loop would step the replaced level.
TEST_F(GameTest, ALevelReplacedDuringTheLoopIsTheOneSteppedNext) {
    copyStage(2);
    CountingGame* game = countingGame();
    CountingLevel* first = game->counting();
    bool replaced = false;
    // The hook runs inside the old level's own step, so the level must stay alive until that step
    // returns even though the game has already let go of it.
    first->onStep = [game, &replaced](CountingLevel*) {
        if (!replaced) {
            replaced = true;
            game->openLevel(2);  // drops the running level from the field while its step runs
        }
    };
    // A frame of no time adds nothing to the accumulator, so the step count below still comes from
    // the 0.05 alone.
    director_->stepFrame(0.f);  // the field is the level's only holder now
    game->update(0.05f);
    ASSERT_EQ(game->made.size(), 2u);
    EXPECT_EQ(game->getLevel(), game->made[1]);
    // One step, not two: the first of the pair was spent on the level that got replaced.
    EXPECT_EQ(game->made[1]->steps, 1);
    EXPECT_EQ(game->getLevelNo(), 2);
}

// Two levels with different figures tell the sources apart: updateGameInfo writes from the level
// it is handed, while a fixed step writes from the game's own level.
TEST_F(GameTest, TheTextsFollowTheLevelAfterEachStep) {
    Game* game = readGame(GameMode::Campaign, 1);
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->getEnemiesText(), nullptr);
    Level* level = game->getLevel();
    ASSERT_NE(level, nullptr);
    ASSERT_FALSE(level->getPlayers().empty()) << "the played level has its player";
    Player* player = level->getPlayers().front();
    // Four lives here against three in the level made below, so the lives text shows which of the
    // two was read last.
    player->setLives(4);

    auto* counting = CountingLevel::make(1, GameMode::Campaign);
    counting->setEnemies(12, 20);
    // The fraction is cut off, not rounded: 75.9 seconds are shown as 75.
    counting->setDuration(75.9f);
    addPlayer(counting, 3, 0);
    game->updateGameInfo(counting);
    EXPECT_EQ(game->getEnemiesText()->getString(), "12/20");
    EXPECT_EQ(game->getLivesText()->getString(), "3");
    EXPECT_EQ(game->getStageText()->getString(), "1");
    EXPECT_EQ(game->getTimeText()->getString(), Utils::createTimeString(75));

    // The fixed step writes the running level's.
    game->update(Game::kStepSeconds);
    // The step overwrites the 3 written by hand with the 4 of the game's own player.
    EXPECT_EQ(game->getLivesText()->getString(), "4");
    EXPECT_EQ(game->getEnemiesText()->getString(),
              std::to_string(level->getNumberOfEnemiesLeft()) + "/" + std::to_string(level->getTotalEnemies()));
}

TEST_F(GameTest, OnlyADollarChangeRewritesTheDollarText) {
    Game* game = readGame(GameMode::Campaign, 1);
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->getDollarText(), nullptr);
    const std::string dollars(GStoreAssets::DollarItemId);
    const std::int32_t start = IAPManager::getInstance().getItemBalance(dollars);
    EXPECT_EQ(game->getDollarText()->getString(), Utils::convertNumberToText(start, true));

    // Any good other than the dollar will do; it is looked up in the store's list so that the test
    // does not depend on a particular item.
    std::string other;
    for (const StoreItem* good = GStoreAssets::goodsBegin(); good != GStoreAssets::goodsEnd(); ++good) {
        if (good->itemId != GStoreAssets::DollarItemId) {
            other = std::string(good->itemId);
            break;
        }
    }
    ASSERT_FALSE(other.empty());
    // The marker is a text no balance could produce. If it survives the other item's change, the
    // text was not rewritten at all, which comparing with the old amount could not show.
    game->getDollarText()->setString("marker");
    IAPManager::getInstance().giveItemBalance(other, 3);
    EXPECT_EQ(game->getDollarText()->getString(), "marker");
    IAPManager::getInstance().giveItemBalance(dollars, 1500);
    EXPECT_EQ(game->getDollarText()->getString(), Utils::convertNumberToText(start + 1500, true));
}

// The layout covers three cases: textTime names a Sprite where a text is expected, so it stays
// null and logs; textLevel has the right type and is bound; the enemies text is not named
// anywhere, so it stays null without a log line.
TEST_F(GameTest, AMemberOfTheWrongTypeStaysEmptyWithOneAssertionLineAndAnUnnamedOneSilently) {
    maps_.put("interfaces/GameBad.ccbi", R"({"root": {"class": "Game", "children": [
        {"class": "Sprite", "member": {"name": "textTime", "target": "root"}},
        {"class": "UIText", "member": {"name": "textLevel", "target": "root"}}
    ]}})");
    android::ScopedLogCapture capture(false);
    Game* game = readGame(GameMode::Campaign, 1, "interfaces/GameBad.ccbi");
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getTimeText(), nullptr);
    EXPECT_NE(game->getStageText(), nullptr);
    EXPECT_EQ(game->getEnemiesText(), nullptr);
    int lines = 0;
    // Only error lines with the binding's function name are counted, so unrelated errors do not
    // disturb the result. Each match adds one, as a true comparison converts to 1.
    for (const auto& entry : capture.entries(ANDROID_LOG_ERROR)) {
        // The reporter keeps the source name's last part, as for every screen.
        lines += entry.text.find("file: Game function: onAssignCCBMemberVariable") != std::string::npos;
    }
    EXPECT_EQ(lines, 1);
    // Every use of the missing members is skipped.
    game->update(0.1f);
    game->endGame();
    // Long enough to pass the delayed end of the game-over path, so that its later part also runs
    // with the members missing.
    frames(3.f);
}

// This form takes a size in place of a mode and a stage, and unlike the other create it comes back
// with its layout bound and a level open.
TEST_F(GameTest, TheDeveloperFormReadsTheLayoutForModeZeroAndStageOne) {
    Game* game = Game::create(hud_, engine::Size(600, 400));
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getContentSize(), engine::Size(600, 400));
    EXPECT_EQ(game->getGameMode(), GameMode::None);
    EXPECT_EQ(game->getLevelNo(), 1);
    EXPECT_NE(game->getGateLayer(), nullptr);
    EXPECT_NE(game->getGateLayer()->getLeftGate(), nullptr) << "the gate comes with its own doors";
    EXPECT_NE(game->getLevel(), nullptr);
}

TEST_F(GameTest, TheAutoPlayBoxFlipsTheFlagPlaysTheClickAndReachesThePlayers) {
    Game* game = readGame(GameMode::Campaign, 1);
    ASSERT_NE(game, nullptr);
    engine::MenuItemToggle* toggle = autoToggle(game);
    ASSERT_NE(toggle, nullptr);
    // The index runs against the flag: 1 stands for off. Swapping the two items in the layout
    // would show the opposite of what the players do.
    EXPECT_EQ(toggle->getSelectedIndex(), 1u) << "off shows the unchecked box";
    ASSERT_FALSE(game->getLevel()->getPlayers().empty());
    Player* player = game->getLevel()->getPlayers().front();
    // Drops whatever sounds the set-up played, so the list below holds the click alone.
    played_.clear();

    toggle->activate();
    EXPECT_TRUE(game->isAutoPlay());
    // The flag is passed on to the players already in the level, not just kept in the game for
    // later ones.
    EXPECT_TRUE(player->getAutoPlay());
    EXPECT_EQ(played_, std::vector<int>{8});
    toggle->activate();
    EXPECT_FALSE(game->isAutoPlay());
    EXPECT_FALSE(player->getAutoPlay());
}

// Being a multiple of five is not enough for a boss stage: 150 is one, 155 is not. Exactly one of
// the two flags is visible in each case.
TEST_F(GameTest, BossStagesShowTheBossFlagAndAStageWithoutMapLeavesNoLevel) {
    const struct {
        std::int32_t stage;
        bool boss;
    } cases[] = {{5, true}, {10, true}, {150, true}, {7, false}, {155, false}, {1, false}};
    for (const auto& c : cases) {
        Game* game = readGame(GameMode::Campaign, c.stage);
        ASSERT_NE(game, nullptr);
        ASSERT_NE(game->getBossFlag(), nullptr);
        EXPECT_EQ(game->getBossFlag()->isVisible(), c.boss) << c.stage;
        EXPECT_EQ(game->getNormalFlag()->isVisible(), !c.boss) << c.stage;
        // The stage is saved on opening even when it has no map, so the saved number does not tell
        // that a level was loaded.
        EXPECT_EQ(qv::get<saved::Stage>(), static_cast<std::uint64_t>(c.stage));
        // Only stage 1 has a map here: the others open no level, and every path goes on.
        EXPECT_EQ(game->getLevel() != nullptr, c.stage == 1);
        // With no level open, each of these calls has to get through its null checks; a new path
        // that uses the level needs the same check.
        if (!game->getLevel()) {
            game->startGame();
            game->update(0.1f);
            game->passLevel();
            game->failLevel();
            game->pauseGame();
            game->resumeGame();
            game->savePlayerData();
        }
    }
}

// Stage 250 is followed by 1, then 2. Each campaign change saves the new stage and marks it open,
// while mode None moves from 7 to 8 and leaves the saved items alone.
TEST_F(GameTest, ChangeLevelNextWrapsAfterTheLastStageAndSavesOnlyInTheCampaign) {
    Game* game = Game::create(hud_, GameMode::Campaign, 250);
    // Closed first, so that finding it open afterwards is the work of the wrap to stage 1.
    qv::set<saved::StageOpen>(false, 1u);
    game->changeLevelNext();
    EXPECT_EQ(game->getLevelNo(), 1);
    EXPECT_EQ(qv::get<saved::Stage>(), 1u);
    EXPECT_TRUE(qv::get<saved::StageOpen>(1u));
    game->changeLevelNext();
    EXPECT_EQ(game->getLevelNo(), 2);
    EXPECT_TRUE(qv::get<saved::StageOpen>(2u));

    Game* preview = Game::create(hud_, GameMode::None, 7);
    // Neither 7 nor 8, so a write by the preview game would be seen whichever number it saved.
    qv::set<saved::Stage>(40u);
    preview->changeLevelNext();
    EXPECT_EQ(preview->getLevelNo(), 8);
    EXPECT_EQ(qv::get<saved::Stage>(), 40u);
    EXPECT_FALSE(qv::get<saved::StageOpen>(8u));
}

// The win is found by the frame update, which reads the level's state and its done flag. The
// player's values are then saved, the stage is marked passed and the callback runs.
TEST_F(GameTest, AWonLevelSavesTheCampaignProgressAndCallsBackOnce) {
    qv::set<saved::ChosenDifficulty>(Difficulty::Hard);
    CountingGame* game = countingGame(GameMode::Campaign, 1);
    CountingLevel* level = game->counting();
    Player* player = addPlayer(level, 2, 4500);
    // The figures differ from one another where they could be mixed up, so a value saved under the
    // wrong item fails the test.
    player->setSuperPowers(2);
    player->setAmphibious(true);
    player->setMaxActiveBullets(3);
    qv::set<saved::RunOver>(1u);
    int passes = 0;
    game->setPassGameCallback([&passes] { ++passes; });
    // Ended alone does not say who won: done set to true makes it a win, false a loss.
    level->setState(Level::Ended);
    level->setDone(true);
    // Scheduled by hand because this test skips startGame, which otherwise schedules the update
    // once the gate is open.
    game->scheduleUpdate();
    // Time for several frames, so a callback repeated on each of them would be counted.
    frames(0.2f);

    EXPECT_EQ(passes, 1);
    EXPECT_FALSE(Game::isCampaignOver());
    EXPECT_EQ(qv::get<saved::Lives>(), 2u);
    EXPECT_EQ(qv::get<saved::Score>(), 4500u);
    EXPECT_EQ(qv::get<saved::SuperPowerLevel>(), 2u);
    EXPECT_TRUE(qv::get<saved::Amphibious>());
    EXPECT_EQ(qv::get<saved::BulletsInFlight>(), 3u);
    EXPECT_TRUE((qv::get<saved::StagePassed>(1u, Difficulty::Hard)));
    // Progress is kept for each difficulty apart, so winning on Hard leaves the Easy record unset.
    EXPECT_FALSE((qv::get<saved::StagePassed>(1u, Difficulty::Easy)));
    EXPECT_FALSE(hud_->isVisible());
}

// Unlike a win, a loss is reported again on each update until something stops it. A receiver must
// pause the game, or be ready for repeated calls. Half a second holds far more than three frames,
// so the count stops at 3 because of the pause.
TEST_F(GameTest, ALostLevelCallsBackEveryFrameUntilTheReceiverPauses) {
    CountingGame* game = countingGame();
    CountingLevel* level = game->counting();
    hud_->setVisible(true);
    int fails = 0;
    game->setFailGameCallback([&] {
        if (++fails == 3) {
            game->pauseGame();
        }
    });
    level->setState(Level::Ended);
    level->setDone(false);
    game->scheduleUpdate();
    frames(0.5f);
    EXPECT_EQ(fails, 3);
    EXPECT_FALSE(hud_->isVisible());
    EXPECT_TRUE(game->isGamePaused());
}

TEST_F(GameTest, GameOverInTheCampaignSavesAndAsksForALivesResetThenCallsBackAfterThePicture) {
    // Only the campaign writes its results on game over; mode None goes through the same pause,
    // delay and callback but leaves the saved items untouched.
    for (GameMode mode : {GameMode::Campaign, GameMode::None}) {
        CountingGame* game = countingGame(mode, 1);
        addPlayer(game->counting(), 0, 900);
        // The saved items outlive a pass of the loop, so they are put back to known values;
        // otherwise the campaign's results would still be there when mode None is checked.
        qv::set<saved::RunOver>(0u);
        qv::set<saved::Score>(5u);
        DataManager::getInstance().setResetLive(false);
        int ends = 0;
        game->setEndGameCallback([&ends] { ++ends; });
        game->endGame();
        EXPECT_TRUE(game->isGamePaused());
        const bool campaign = mode == GameMode::Campaign;
        EXPECT_EQ(Game::isCampaignOver(), campaign);
        EXPECT_EQ(DataManager::getInstance().getResetLive(), campaign);
        // The player's 900 replaces the 5 in the campaign, and the 5 is still there in mode None.
        EXPECT_EQ(qv::get<saved::Score>(), campaign ? 900u : 5u);
        // The callback falls between 2.7 and 2.9 seconds after endGame. The further second shows
        // that it does not come again.
        frames(2.7f);
        EXPECT_EQ(ends, 0);
        frames(0.2f);
        EXPECT_EQ(ends, 1);
        frames(1.f);
        EXPECT_EQ(ends, 1);
    }
}

TEST_F(GameTest, GameOverWithoutThePictureStillCallsBack) {
    // Without this frame the picture cannot be made, so the callback must not hang on the
    // picture's own actions: a receiver waiting for it would otherwise wait forever.
    engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName(Game::kGameOverFrame);
    Game* game = readGame(GameMode::Campaign, 1);
    ASSERT_NE(game, nullptr);
    int ends = 0;
    game->setEndGameCallback([&ends] { ++ends; });
    game->endGame();
    frames(2.9f);
    EXPECT_EQ(ends, 1);
}


TEST_F(GameTest, StartOpensTheGateAndOnlyThenStartsTheLevelAndTheStep) {
    Game* game = readGame(GameMode::Campaign, 1);
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->getGateLayer(), nullptr);
    Level* level = game->getLevel();
    ASSERT_NE(level, nullptr);
    auto* scheduler = director_->getScheduler();
    hud_->setVisible(false);
    game->startGame();
    EXPECT_FALSE(game->isGamePaused());
    EXPECT_TRUE(hud_->isVisible());
    EXPECT_EQ(events_, std::vector<std::string>{"scene_game / play_campaign_start / 1"});
    frames(0.4f);
    EXPECT_EQ(level->getState(), Level::New);
    EXPECT_FALSE(scheduler->isUpdateScheduled(game));
    frames(0.2f);
    EXPECT_EQ(level->getState(), Level::Playing);
    EXPECT_TRUE(scheduler->isUpdateScheduled(game));
    EXPECT_EQ(game->getGateLayer()->getGateState(), GateLayer::Open);
}

// The level's start hangs on the gate's opening, so a gate that is already open starts nothing,
// even after a full second. A caller that wants play to begin needs the gate closed before
// startGame.
TEST_F(GameTest, StartWithTheGateAlreadyOpenLeavesTheLevelWaiting) {
    Game* game = readGame(GameMode::Campaign, 1);
    ASSERT_NE(game, nullptr);
    game->getGateLayer()->openGate(0.5f, nullptr);
    frames(0.6f);
    game->startGame();
    frames(1.f);
    EXPECT_EQ(game->getLevel()->getState(), Level::New);
    EXPECT_FALSE(director_->getScheduler()->isUpdateScheduled(game));
}

// The event joins the scene, a name chosen by the mode, and the stage. Modes without a name of
// their own leave the middle part empty but still send the event.
TEST_F(GameTest, ThePlayEventIsNamedByTheMode) {
    const struct {
        GameMode mode;
        std::int32_t stage;
        const char* event;
    } cases[] = {{GameMode::Campaign, 3, "scene_game / play_campaign_start / 3"},
                 {GameMode::Companion, 4, "scene_game / play_companion_start / 4"},
                 {GameMode::PvP, 1002, "scene_game / play_pvp_start / 1002"},
                 {GameMode::InstantApp, 1, "scene_game /  / 1"},
                 {GameMode::None, 1, "scene_game /  / 1"}};
    for (const auto& c : cases) {
        copyStage(c.stage);
        // Put back for each case, so that none inherits the mode the case before may have left
        // there.
        DataManager::getInstance().getGameInfo()->mode = GameMode::Campaign;
        events_.clear();
        CountingGame* game = countingGame(c.mode, c.stage);
        game->startGame();
        EXPECT_EQ(events_, std::vector<std::string>{c.event});
    }
}

// The first call comes straight from failLevel, before it returns. The second comes from the next
// update, which finds the level ended and not done; a pause inside the first call takes that
// update away.
TEST_F(GameTest, FailLevelCallsBackAtOnceAndTheNextFrameAgainUnlessPaused) {
    for (bool pauseOnFail : {false, true}) {
        Game* game = readGame(GameMode::Campaign, 1);
        ASSERT_NE(game, nullptr);
        game->startGame();
        frames(0.6f);
        ASSERT_EQ(game->getLevel()->getState(), Level::Playing);
        int fails = 0;
        game->setFailGameCallback([&] {
            ++fails;
            if (pauseOnFail) {
                game->pauseGame();
            }
        });
        game->failLevel();
        EXPECT_EQ(fails, 1);
        EXPECT_EQ(game->getLevel()->getState(), Level::Ended);
        EXPECT_FALSE(hud_->isVisible());
        director_->stepFrame(kFrame);
        EXPECT_EQ(fails, pauseOnFail ? 1 : 2) << pauseOnFail;
        // The game is stopped and taken out of the scene, so the one from the first pass is not
        // stepped along with that of the second.
        game->pauseGame();
        game->removeFromParent();
    }
}

TEST_F(GameTest, GameOverShowsThePictureInTheContentWidget) {
    Game* game = readGame(GameMode::Campaign, 1);
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->getContentWidget(), nullptr);
    const std::size_t before = game->getContentWidget()->getChildrenCount();
    game->endGame();
    EXPECT_EQ(game->getContentWidget()->getChildrenCount(), before + 1);
    frames(3.f);
    EXPECT_EQ(game->getContentWidget()->getChildrenCount(), before) << "the picture removes itself";
}

TEST_F(GameTest, PauseAndResumeStopAndRestartTheStepTheLevelAndTheControls) {
    Game* game = readGame(GameMode::Campaign, 1);
    ASSERT_NE(game, nullptr);
    // Set before the start, so the last score has to be picked up from the player and not counted
    // up from zero.
    game->getLevel()->getPlayers().front()->setScore(250);
    game->startGame();
    // Past the gate's opening; before that the level would still be New and the update not yet
    // scheduled.
    frames(0.6f);
    EXPECT_EQ(game->getLastScore(), 250);
    auto* scheduler = director_->getScheduler();
    game->pauseGame();
    EXPECT_TRUE(game->isGamePaused());
    EXPECT_FALSE(scheduler->isUpdateScheduled(game));
    EXPECT_EQ(game->getLevel()->getState(), Level::Paused);
    EXPECT_FALSE(hud_->isVisible());
    game->resumeGame();
    EXPECT_FALSE(game->isGamePaused());
    EXPECT_TRUE(scheduler->isUpdateScheduled(game));
    EXPECT_EQ(game->getLevel()->getState(), Level::Playing);
    EXPECT_TRUE(hud_->isVisible());
}

// Save both returns the record and stores its text with the data manager, so the two must agree. A
// game without a level gives an empty object, and that is stored too.
TEST_F(GameTest, TheStageStateHoldsTheLevelsRecordAndLoadReplacesTheLevel) {
    Game* bare = Game::create(hud_, GameMode::Campaign, 1);
    EXPECT_EQ(bare->save(), nlohmann::json::object());
    EXPECT_EQ(DataManager::getInstance().gameStateText, "{}");

    Game* game = readGame(GameMode::Campaign, 1);
    ASSERT_NE(game, nullptr);
    const nlohmann::json record = game->save();
    ASSERT_TRUE(record.contains("level"));
    EXPECT_EQ(DataManager::getInstance().gameStateText, record.dump());

    const engine::RefPtr<Level> before = game->getLevel();  // held: a new one cannot take a freed one's address
    EXPECT_FALSE(game->load(nlohmann::json{{"other", 1}}));
    EXPECT_EQ(game->getLevel(), before.get()) << "a record without a level changes nothing";
    // Loading goes straight into play: the game is unpaused and its update scheduled without
    // startGame having been called.
    EXPECT_TRUE(game->load(record));
    EXPECT_NE(game->getLevel(), before.get());
    EXPECT_FALSE(game->isGamePaused());
    EXPECT_TRUE(director_->getScheduler()->isUpdateScheduled(game));
}

TEST_F(GameTest, PlayLevelOpensAStageOnlyOnline) {
    // Stage 3 is given a map, so a missing one cannot be the reason why the level stays as it is.
    copyStage(3);
    Game* game = readGame(GameMode::Campaign, 1);
    ASSERT_NE(game, nullptr);
    const engine::RefPtr<Level> before = game->getLevel();  // held: a new one cannot take a freed one's address
    game->playLevel(3);
    EXPECT_EQ(game->getLevelNo(), 1);
    EXPECT_EQ(game->getLevel(), before.get());
}

TEST_F(GameTest, TheDuelShowsThePointsGroupsAndTheTimeLeft) {
    // The map copied is that of the stage actually played: 5 is outside the PvP range and is set
    // to 1001.
    copyStage(1001);
    Game* game = readGame(GameMode::PvP, 5);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getLevelNo(), 1001);
    for (const char* hidden : {"nodeLevel", "nodeScore", "nodePlayerLive", "nodeEnemyLeft"}) {
        engine::Node* node = findNamed(game, hidden);
        ASSERT_NE(node, nullptr) << hidden;
        EXPECT_FALSE(node->isVisible()) << hidden;
    }
    for (const char* shown : {"nodeMyPoint", "nodeEnemyPoint"}) {
        engine::Node* node = findNamed(game, shown);
        ASSERT_NE(node, nullptr) << shown;
        EXPECT_TRUE(node->isVisible()) << shown;
    }
    ASSERT_NE(game->getLevel(), nullptr);
    game->updateGameInfo(game->getLevel());
    // The duel shows the time remaining, cut to whole seconds, where the campaign text above
    // follows the duration.
    EXPECT_EQ(game->getTimeText()->getString(),
              Utils::createTimeString(static_cast<int>(game->getLevel()->getRemainingTime())));
}

// Whole stages on the build's own maps, the player's tank steering and firing by itself.
class AutoPlayRunTest : public GameTest, public ::testing::WithParamInterface<std::int32_t> {
protected:
    void SetUp() override {
        GameTest::SetUp();
        useGeneratedMaps();
        // A fixed seed lets a run be repeated; a change in outcome or frame count then points to a
        // change in the game's behaviour.
        seedAll(20261226u);
    }
};

TEST_P(AutoPlayRunTest, AStagePlayedByAutoPlayEndsWithinTwentyMinutes) {
    const std::int32_t stage = GetParam();
    Game* game = readGame(GameMode::Campaign, stage);
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->getLevel(), nullptr);
    std::string outcome;
    game->setPassGameCallback([&outcome] { outcome = "won"; });
    // The loss pauses the game because it would otherwise be reported on each further frame; a win
    // calls back once and needs no such stop.
    game->setFailGameCallback([&outcome, game] {
        outcome = "lost";
        game->pauseGame();
    });
    game->startGame();
    engine::MenuItemToggle* toggle = autoToggle(game);
    ASSERT_NE(toggle, nullptr);
    toggle->activate();
    ASSERT_TRUE(game->isAutoPlay());

    // Twenty minutes of game time at 60 frames a second, 72000 frames. The limit counts frames and
    // not real time, so a slow machine does not change the result.
    constexpr int kLimitFrames = 20 * 60 * 60;
    int frame = 0;
    for (; frame < kLimitFrames && outcome.empty(); ++frame) {
        // The test clock moves in step with the frames, so code reading the clock and code adding
        // up frame times see the same time pass.
        clock_.advance(kFrame);
        director_->stepFrame(kFrame);
    }
    ASSERT_FALSE(outcome.empty()) << "stage " << stage << " still running after twenty minutes";
    Level* level = game->getLevel();
    // The player list may be empty by the end of a lost stage; -1 marks that and cannot be taken
    // for a score of zero.
    const int score = level->getPlayers().empty() ? -1 : level->getPlayers().front()->getScore();
    std::printf("auto-play stage %d: %s after %d frames (%.1f s), score %d, enemies left %zu\n", stage,
                outcome.c_str(), frame, frame * kFrame, score, level->getNumberOfEnemiesLeft());
    RecordProperty("outcome", outcome);
    RecordProperty("frames", frame);
    RecordProperty("score", score);
    EXPECT_EQ(level->getState(), Level::Ended);
    // Checks the callback against the level itself: done must be true after a win and false after
    // a loss.
    EXPECT_EQ(level->getDone(), outcome == "won");
}

INSTANTIATE_TEST_SUITE_P(Stages, AutoPlayRunTest, ::testing::Values(1, 7));

}  // namespace
}  // namespace fortara::testing
