// The end of a stage in the battle scene: the wait, the gate and the slide before the result
// scene, the end-of-stage ad rule over one scene's stage ends with a scripted ads back-end and
// the remote values set by the test, the revive offer of a lost stage, outcomes reported more
// than once, the buttons during the wait, the analytics names and the rate question.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dialogs/ReviveDialog.h"
#include "engine/base/Random.h"
#include "fixtures/ads/ScriptedAds.h"
#include "fortara/scenes/ResultSceneFixture.h"
#include "managers/PopupManager.h"
#include "services/ConfigDefaults.h"
#include "services/NullConfig.h"
#include "services/RewardedVideoAdComponent.h"
#include "sprites/MultilingualText.h"
#include "sprites/bosses/BossManager.h"

namespace fortara_test {
namespace {

using fortara::GameLayer;
using fortara::GameMode;
using fortara::GateLayer;
using fortara::ResultLayer;
namespace remote = fortara::config::remote;
namespace saved = fortara::saved;

// Notes play events as "play <name> <stage>" and open events as "open <from> > <to>".
class FlowEvents : public fortara::AnalyticsInterface {
public:
    // Writes into the fixture's list by reference, so the tests can clear it between phases while
    // the recorder stays registered.
    explicit FlowEvents(Calls& events) : events_(events) {}
    void trackScreen(const std::string&) const override {}
    void trackEvent(const std::string&, const std::string&, const std::string&, float) const override {}
    void trackEvent(const fortara::Bundle& bundle) override {
        using Key = fortara::config::analytics::defaultvalue::KEYS;
        const std::string action = bundle.getDataByKey(Key::Action);
        // Other actions are dropped, so a test can compare the whole list. A won first stage gives
        // "play play_campaign_win 1" and then "open scene_game > scene_result".
        if (action == "track_play") {
            events_.push_back("play " + bundle.getDataByKey(Key::Result) + " " + bundle.getDataByKey(Key::Level));
        } else if (action == "track_open") {
            events_.push_back("open " + bundle.getDataByKey(Key::Category) + " > " + bundle.getDataByKey(Key::Label));
        }
    }
    void trackGameStart(const std::string&, const std::string&) const override {}
    void trackGameEnd(const std::string&, const std::string&, std::int32_t) const override {}
    void trackConversion(const std::string&) const override {}
    void setUserProperty(const std::string&, const std::string&) const override {}

private:
    Calls& events_;
};

class StageEndTest : public ResultSceneTest {
protected:
    static constexpr float kWait = GameLayer::kResultWaitSeconds;
    // The gate's close and the panels' slide after the wait.
    static constexpr float kLeave = GameLayer::kGateSeconds + GameLayer::kSlideSeconds;
    // A frame's slack at each step of the manual clock.
    static constexpr float kFrame = 1.f / 60.f;

    void SetUp() override {
        ResultSceneTest::SetUp();
        // A fatal assertion in the base SetUp leaves that function but not this one. Without this
        // check the lines below would go on with a half-built fixture.
        if (HasFatalFailure()) {
            return;
        }
        auto ads = std::make_unique<ScriptedAds>();
        // The plain pointer is taken before the move, because ownership goes to the service
        // locator. It is good for as long as this back-end stays registered; the config below is
        // handled in the same way.
        ads_ = ads.get();
        fortara::ServiceLocator::registerAds(std::move(ads));
        auto config = std::make_unique<fortara::NullConfig>();
        config_ = config.get();
        fortara::ServiceLocator::registerConfig(std::move(config));
        fortara::ServiceLocator::registerAnalytics(std::make_unique<FlowEvents>(flow_));
        // Zero stands for an ad shown long ago, so the interval between ads has passed unless a
        // test sets the time itself.
        qv::set<saved::LastInterstitialTime>(std::int64_t{0});
    }

    void TearDown() override {
        // From here on config_ points to nothing usable, so it must not be touched during the rest
        // of the tear-down.
        fortara::ServiceLocator::deregisterConfig();
        ResultSceneTest::TearDown();
    }

    // The result layer when a result scene runs; null otherwise.
    ResultLayer* resultOnTop() const {
        engine::Scene* running = director_->getRunningScene();
        return running ? dynamic_cast<ResultLayer*>(running->getChildByTag(ResultLayer::kRootTag)) : nullptr;
    }
    // Compares whole strings, so the stage number and both scene names have to match exactly.
    int count(const std::string& event) const {
        return static_cast<int>(std::count(flow_.begin(), flow_.end(), event));
    }
    int resultOpens() const { return count("open scene_game > scene_result"); }

    // Back from the result scene into the same battle scene with the stage opened again, as
    // continue and replay do, through its entry.
    void replay(GameLayer* battle, int stage) {
        // The stage is opened while the result scene is still on top; the battle scene is then
        // entered with the new stage in place. The run afterwards covers the slide and the gate of
        // the entry with 0.2 s to spare.
        battle->getGameWidget()->openLevel(stage);
        director_->popScene();
        frames(1);
        run(kSlideSeconds + kGateSeconds + 0.2f);
    }

    fortara::ReviveDialog* offer() const { return findIn<fortara::ReviveDialog>(director_->getRunningScene()); }
    // Walks the whole tree of the running scene instead of stopping at the first find, since the
    // tests must notice a second dialog. Hidden dialogs count as well, and a running scene is
    // required.
    int offers() const {
        int found = 0;
        std::vector<engine::Node*> open{director_->getRunningScene()};
        while (!open.empty()) {
            engine::Node* node = open.back();
            open.pop_back();
            found += dynamic_cast<fortara::ReviveDialog*>(node) ? 1 : 0;
            for (engine::Node* child : node->getChildren()) {
                open.push_back(child);
            }
        }
        return found;
    }

    ScriptedAds* ads_ = nullptr;
    fortara::NullConfig* config_ = nullptr;
    Calls flow_;
};

// ---- the road to the result scene

TEST_F(StageEndTest, AWonStageWaitsClosesTheGateSlidesOutAndPushesTheResult) {
    // Stage 5 has a boss and uses the longer wait; stage 1 has none. The check of the boss list
    // keeps the two waits tied to that difference.
    const struct {
        int stage;
        float wait;
    } cases[] = {{1, GameLayer::kResultWaitSeconds}, {5, GameLayer::kBossResultWaitSeconds}};
    for (const auto& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage));
        flow_.clear();
        GameLayer* battle = pushRunning(GameMode::Campaign, c.stage);
        ASSERT_NE(battle, nullptr);
        // Cleared once more after the push, so that events from opening the battle are not in the
        // exact comparison at the end.
        flow_.clear();
        fortara::Level* level = battle->getGameWidget()->getLevel();
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->getBossManager()->getListBoss().empty(), c.stage != 5);
        kill(level, level->getEnemyIndex(0), 2);
        battle->onPassClicked(nullptr, 0);

        // Stops two frames before the wait is over, and the next run goes four frames on, which is
        // two frames past it. The gate must start to move inside that window.
        run(c.wait - 2 * kFrame);
        EXPECT_EQ(gateState(battle), GateLayer::Open) << "still waiting";
        run(4 * kFrame);
        EXPECT_EQ(gateState(battle), GateLayer::Moving);
        run(GameLayer::kGateSeconds);
        EXPECT_EQ(gateState(battle), GateLayer::Closed);
        EXPECT_EQ(resultOnTop(), nullptr) << "the panels are sliding out";
        EXPECT_LT(battle->getLeftWidget()->getPositionX(), 0.f);
        // Cleared just before the slide, so that a "stop music" found later belongs to this last
        // part of the road and not to the end of the battle.
        audio_.clear();
        run(GameLayer::kSlideSeconds);

        ResultLayer* result = resultOnTop();
        ASSERT_NE(result, nullptr) << "nothing loaded: the result follows the slide at once";
        EXPECT_EQ(result->getGame(), battle->getGameWidget());
        EXPECT_NE(std::find(audio_.begin(), audio_.end(), "stop music"), audio_.end());
        // The order counts as well: the play event comes before the open event, and neither may
        // appear twice.
        EXPECT_EQ(flow_, (Calls{"play play_campaign_win " + std::to_string(c.stage), "open scene_game > scene_result"}));
        // The stage's tally: two kills of the first slot.
        runTo(6.f);
        EXPECT_EQ(countLabel(result, 0)->getString(), "2");
        // With nothing loaded no ad was shown, and the counter moves only with a shown ad.
        EXPECT_EQ(battle->getAdCounter(), 0);
        // Leaves the battle and the result together, so that the next case pushes a scene of its
        // own from the root.
        director_->popToRootScene();
        frames(2);
    }
}

TEST_F(StageEndTest, AfterAWonStageTheResultScenesTitleAndRowsAreDrawn) {
    GameLayer* battle = pushRunning(GameMode::Campaign, 1);
    ASSERT_NE(battle, nullptr);
    fortara::Level* level = battle->getGameWidget()->getLevel();
    kill(level, level->getEnemyIndex(0), 3);
    battle->onPassClicked(nullptr, 0);
    run(kWait + kLeave + 0.1f);
    ResultLayer* result = resultOnTop();
    ASSERT_NE(result, nullptr);
    runTo(6.f);
    drawFrame();
    saveShot("stage_end_result");
    engine::Node* title = nullptr;
    for (engine::Node* child : result->getContentWidget()->getChildren()) {
        auto* text = dynamic_cast<fortara::MultilingualText*>(child);
        // Found by its key, so the check does not depend on the language of the text. If no child
        // has the key, title stays null and the assertion in the loop below reports it.
        if (text && text->getKey() == "result_scene_stage_complete_key") {
            title = text;
        }
    }
    const struct {
        const char* name;
        engine::Node* node;
    } drawn[] = {{"title", title}, {"first row", countLabel(result, 0)}, {"total", result->getTotalText()}};
    for (const auto& item : drawn) {
        SCOPED_TRACE(item.name);
        ASSERT_NE(item.node, nullptr);
        EXPECT_TRUE(item.node->isVisible());
        const engine::Rect box = worldRect(item.node);
        EXPECT_TRUE(insideVisibleArea(box));
        // A visible node can still draw nothing. Pixels of more than one colour within its box
        // show that something was painted there.
        EXPECT_FALSE(allOneColour(pixelsUnder(box)));
    }
}

// ---- the end-of-stage ad rule

TEST_F(StageEndTest, TheAdRuleAlternatesOverOneScenesStageEnds) {
    enum Loaded { None, Interstitial, Both };
    enum Shown { NoAd, ShownInterstitial, ShownVideo };
    // The rows run in one battle and each starts from the counter the row before it left, so they
    // cannot be reordered or taken out without working out the later ones again.
    const struct {
        const char* name;
        // All rows fit one rule: the video's turn is when the counter modulo k is 3, with k = 0
        // taken as 4. For k = 4 that is 3, 7 and 11. For k from 1 to 3 the remainder cannot reach
        // 3: counter 14 with k = 3 leaves 2, so the interstitial is shown.
        std::int64_t k;
        Loaded loaded;
        bool intervalPassed;
        Shown shown;
        // Goes up by one for each ad shown, of either kind, and stays when none is. A turn without
        // an ad is therefore not lost: the video held back at 3 by the interval comes at the next
        // stage end.
        int counterAfter;
        bool noAdsText;
    } rows[] = {
        {"nothing loaded", 4, None, true, NoAd, 0, false},
        {"0: interstitial", 4, Both, true, ShownInterstitial, 1, false},
        {"1: interstitial", 4, Both, true, ShownInterstitial, 2, false},
        {"2: interstitial", 4, Both, true, ShownInterstitial, 3, false},
        {"3, interval not passed: no ad", 4, Both, false, NoAd, 3, false},
        {"3: the video", 4, Both, true, ShownVideo, 4, false},
        {"4: interstitial", 4, Both, true, ShownInterstitial, 5, false},
        {"5: interstitial", 4, Both, true, ShownInterstitial, 6, false},
        {"6: interstitial", 4, Both, true, ShownInterstitial, 7, false},
        {"7, no video: the no-ads text, then the interstitial", 4, Interstitial, true, ShownInterstitial, 8, true},
        {"8, nothing loaded: the counter stays", 4, None, true, NoAd, 8, false},
        {"8..10, k = 0 counts as 4", 0, Both, true, ShownInterstitial, 9, false},
        {"", 0, Both, true, ShownInterstitial, 10, false},
        {"", 0, Both, true, ShownInterstitial, 11, false},
        {"11, k = 0: the video", 0, Both, true, ShownVideo, 12, false},
        {"15 at k = 4 would be the video; k = 1", 1, Both, true, ShownInterstitial, 13, false},
        {"k = 2", 2, Both, true, ShownInterstitial, 14, false},
        {"k = 3", 3, Both, true, ShownInterstitial, 15, false},
        {"k = 1", 1, Both, true, ShownInterstitial, 16, false},
    };
    GameLayer* battle = pushRunning(GameMode::Campaign, 1);
    ASSERT_NE(battle, nullptr);
    auto& popups = fortara::PopupManager::getInstance();
    int row = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(row) + " " + r.name);
        // The first row uses the battle as it was pushed; the others come back from the result
        // scene of the row before. The counter is raised here, so further down row is one more
        // than the row's index.
        if (row++ > 0) {
            replay(battle, 1);
        }
        config_->setDefaultLong(remote::kInterstitialRewardedInterval, r.k);
        // The current time means that an ad has just been shown, so the interval cannot have
        // passed; zero means that it has.
        qv::set<saved::LastInterstitialTime>(r.intervalPassed ? std::int64_t{0}
                                                              : static_cast<std::int64_t>(std::time(nullptr)));
        ads_->setInterstitialLoaded(ScriptedAds::Place::EndGameInterstitial, r.loaded != None);
        ads_->setVideoLoaded(ScriptedAds::Place::InGameVideo, r.loaded == Both);
        // Each show makes a new text; the one held here tells it from an earlier one.
        const engine::RefPtr<fortara::MultilingualText> textBefore(
            popups.getPopupText(fortara::RewardedVideoAdComponent::kNoAdsPopupTag));
        // The calls and events add up over all rows, so each row compares against the numbers
        // taken here.
        const int videosBefore = ads_->calls(ScriptedAds::Place::InGameVideo).showVideo;
        const int opensBefore = resultOpens();

        battle->onPassClicked(nullptr, 0);
        // Two frames past the end of the slide: late enough for the ad to be on screen, and early
        // enough to catch the result scene if it did not wait for the ad.
        run(kWait + kLeave + 2 * kFrame);
        EXPECT_EQ(ads_->interstitialsOnScreen(), r.shown == ShownInterstitial ? 1u : 0u);
        EXPECT_EQ(ads_->videosOnScreen(), r.shown == ShownVideo ? 1u : 0u);
        EXPECT_EQ(ads_->calls(ScriptedAds::Place::InGameVideo).showVideo - videosBefore,
                  r.shown == ShownVideo ? 1 : 0)
            << "the video is asked for only when it is loaded at its turn";
        EXPECT_EQ(popups.getPopupText(fortara::RewardedVideoAdComponent::kNoAdsPopupTag) != textBefore.get(),
                  r.noAdsText);
        EXPECT_EQ(battle->getAdCounter(), r.counterAfter);
        if (r.shown == NoAd) {
            EXPECT_NE(resultOnTop(), nullptr) << "no ad: no delay";
        } else {
            EXPECT_EQ(resultOnTop(), nullptr) << "the result waits for the ad to close";
            // A full second with the ad open shows that the result is held back by the ad itself
            // and does not come with time.
            run(1.f);
            EXPECT_EQ(resultOnTop(), nullptr);
            if (r.shown == ShownInterstitial) {
                ASSERT_TRUE(ads_->closeInterstitial());
            } else {
                // The two video rows have the indexes 5 and 14, so row is 6 and 15 here: the video
                // ends once with true and once with false. The result has to follow either way.
                ASSERT_TRUE(ads_->endVideo(row % 2 == 0));
            }
            frames(2);
            EXPECT_NE(resultOnTop(), nullptr);
        }
        // Gives a second result scene time to turn up before the open events are counted.
        run(1.f);
        EXPECT_EQ(resultOpens() - opensBefore, 1) << "exactly one result scene";
        ASSERT_NE(resultOnTop(), nullptr);
    }
}

// ---- a lost stage

TEST_F(StageEndTest, ALostStageOffersOneReviveThatContinuesAndTheTimeoutEndsInTheResult) {
    config_->setDefaultLong(remote::kInterstitialRewardedInterval, 4);
    // Loaded from the start but wanted only at the very end. While the revive is offered and
    // accepted it must not be shown.
    ads_->setInterstitialLoaded(ScriptedAds::Place::EndGameInterstitial, true);
    GameLayer* battle = pushRunning(GameMode::Campaign, 1);
    ASSERT_NE(battle, nullptr);
    fortara::Game* game = battle->getGameWidget();

    // The level reports its loss on every frame until something pauses the battle: reports
    // that come before the offer's show has paused it find the outcome taken.
    game->getLevel()->endGame(false);
    frames(1);
    // These reports come after the level's own one, straight to the battle. They must not add a
    // dialog or an open event.
    battle->failGame();
    battle->failGame();
    run(1.f);
    EXPECT_EQ(offers(), 1);
    EXPECT_EQ(count("open scene_game > dialog_asking_revive"), 1);
    // The stage counts as ending while the offer is open, and this is what turns further outcomes
    // away. The revive has to clear it again, or the next loss would be ignored.
    EXPECT_TRUE(battle->isStageEnding());
    ASSERT_NE(offer(), nullptr);

    // A free revive: the stage goes on, and its next loss gets an offer of its own.
    ads_->setVideoLoaded(ScriptedAds::Place::InGameVideo, true);
    // The video has to be loaded before the click, as the free revive is paid for by watching it
    // to the end.
    offer()->onFreeClicked();
    ASSERT_TRUE(ads_->endVideo(true));
    run(1.f);
    EXPECT_EQ(offers(), 0);
    EXPECT_FALSE(battle->isStageEnding());
    EXPECT_FALSE(paused(battle));
    EXPECT_EQ(game->getLevel()->getState(), fortara::Level::Playing);
    EXPECT_EQ(resultOpens(), 0);
    // The revive's video counts as the last full-screen ad: the interval starts again.
    EXPECT_NE(qv::get<saved::LastInterstitialTime>(), 0);
    // Without this reset the interval started by the revive's video would hold back the
    // interstitial that the end of this test waits for.
    qv::set<saved::LastInterstitialTime>(std::int64_t{0});

    battle->onFailClicked(nullptr, 0);
    run(0.5f);
    EXPECT_EQ(offers(), 1);
    // The count covers the whole test: one open event for the first loss and one for this.
    EXPECT_EQ(count("open scene_game > dialog_asking_revive"), 2);

    // The timeout: the game over, then the offline road with the ad rule (counter 0: the
    // interstitial).
    const float countdown = fortara::ReviveDialog::kCountdownDelaySeconds + fortara::ReviveDialog::kCountdownBarSeconds +
                            fortara::ReviveDialog::kCountdownHideDelaySeconds + 0.5f;
    const float gameOver = fortara::Game::kGameOverRiseSeconds + fortara::Game::kGameOverHoldSeconds +
                           fortara::Game::kGameOverFadeSeconds;
    // Adds up the parts in the order they happen: the countdown, the game-over text, the wait,
    // then the gate and slide. If any of these grows a new phase, the sum has to grow with it.
    run(countdown + gameOver + kWait + kLeave + 0.2f);
    EXPECT_EQ(offers(), 0);
    EXPECT_EQ(ads_->interstitialsOnScreen(), 1u);
    EXPECT_EQ(resultOnTop(), nullptr);
    ASSERT_TRUE(ads_->closeInterstitial());
    frames(2);
    ResultLayer* result = resultOnTop();
    ASSERT_NE(result, nullptr);
    // The stage was lost twice but ended once. The loss that was revived must leave no play event.
    EXPECT_EQ(count("play play_campaign_lose 1"), 1);
    EXPECT_EQ(resultOpens(), 1);
    // Only the interstitial at the end of the stage moved the counter from 0 to 1; the revive's
    // video does not count towards the rule.
    EXPECT_EQ(battle->getAdCounter(), 1);
}

// ---- outcomes and buttons during the end of a stage

TEST_F(StageEndTest, ASecondOutcomeWhileTheGateClosesPushesNoSecondResult) {
    GameLayer* battle = pushRunning(GameMode::Campaign, 1);
    ASSERT_NE(battle, nullptr);
    battle->onPassClicked(nullptr, 0);
    run(kWait + 0.2f);
    ASSERT_EQ(gateState(battle), GateLayer::Moving);
    // Every way to report an outcome is tried while the gate is moving, won and lost, through the
    // buttons and directly.
    battle->passGame();
    battle->endGame();
    battle->failGame();
    battle->onFailClicked(nullptr, 0);
    // Long enough for a second complete road of wait, gate and slide, so that a result started by
    // one of the late reports would have arrived by now.
    run(kLeave + kWait + kLeave + 0.5f);
    EXPECT_NE(resultOnTop(), nullptr);
    EXPECT_EQ(resultOpens(), 1);
    EXPECT_EQ(offers(), 0);
}

TEST_F(StageEndTest, PauseBackAndBoosterDuringTheWaitChangeNothing) {
    GameLayer* battle = pushRunning(GameMode::Campaign, 1);
    ASSERT_NE(battle, nullptr);
    auto& popups = fortara::PopupManager::getInstance();
    // Holding the old text keeps its address in use, so a new text cannot get the same one. Equal
    // pointers further down then prove that no new toast was made.
    const engine::RefPtr<fortara::MultilingualText> toastBefore(popups.getPopupText(GameLayer::kBonusToastTag));
    battle->onPassClicked(nullptr, 0);
    run(0.5f);
    // Cleared half a second into the wait, so that any click sound found below comes from the
    // three presses.
    audio_.clear();
    battle->onPauseClicked();
    pressBack();
    battle->onItemClicked();
    frames(1);
    EXPECT_FALSE(battle->getPauseLayer()->isVisible());
    EXPECT_EQ(gateState(battle), GateLayer::Open);
    EXPECT_EQ(popups.getPopupText(GameLayer::kBonusToastTag), toastBefore.get());
    EXPECT_EQ(std::count(audio_.begin(), audio_.end(), "effect 8"), 0) << "no click either";

    // Runs just what is left of the wait after the first half second. A press that had paused or
    // restarted the road would make the result late.
    run(kWait - 0.5f + kLeave + 0.1f);
    EXPECT_NE(resultOnTop(), nullptr) << "the result comes as if nothing was pressed";
    EXPECT_EQ(resultOpens(), 1);
}

TEST_F(StageEndTest, ACampaignBattleWhileTheSharedModeSaysOnlineTakesTheOfflineRoad) {
    // The shared mode and the battle's own mode disagree here. The battle's own mode has to
    // decide, both for the revive offer and for the wait before the gate.
    fortara::DataManager::getInstance().getGameInfo()->mode = GameMode::Companion;
    GameLayer* battle = pushRunning(GameMode::Campaign, 1);
    ASSERT_NE(battle, nullptr);

    battle->onFailClicked(nullptr, 0);
    run(0.5f);
    EXPECT_EQ(offers(), 1) << "a lost campaign stage is offered a revive";
    EXPECT_EQ(resultOpens(), 0);
    // The first battle is dropped with its offer still open; the won case below needs a battle
    // whose stage is not already ending.
    director_->popToRootScene();
    frames(2);

    battle = pushRunning(GameMode::Campaign, 1);
    ASSERT_NE(battle, nullptr);
    battle->onPassClicked(nullptr, 0);
    // Stops 0.1 s before the wait is over. A road without the wait would have the gate moving or
    // closed by then.
    run(kWait - 0.1f);
    EXPECT_EQ(gateState(battle), GateLayer::Open) << "the offline road waits first";
    run(0.1f + kLeave + 0.1f);
    ResultLayer* result = resultOnTop();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getGame(), battle->getGameWidget());
}

// ---- analytics names and the rate question

TEST_F(StageEndTest, TheEndEventNamesTheModeAndTheOutcome) {
    const struct {
        GameMode mode;
        bool won;
        const char* name;
    } cases[] = {
        {GameMode::Campaign, true, "play_campaign_win"},
        {GameMode::Campaign, false, "play_campaign_lose"},
        {GameMode::InstantApp, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameLayer* battle = pushRunning(c.mode, 3);
        ASSERT_NE(battle, nullptr);
        battle->getGameWidget()->getLevel()->endGame(c.won);
        // Cleared after the level has taken its outcome, so that only what trackEndGame sends is
        // compared.
        flow_.clear();
        battle->trackEndGame();
        EXPECT_EQ(flow_, (Calls{std::string("play ") + c.name + " 3", "open scene_game > scene_result"}));
        director_->popToRootScene();
        frames(2);
    }
}

// A seed whose first draw of 0 to 100 on the shared generator is `value`.
std::uint32_t seedDrawing(int value) {
    // There is no upper limit, so value must lie in 0 to 100; anything else would loop without
    // end. Each seed hits a given value about once in 101 tries, so the search is short.
    for (std::uint32_t seed = 1;; ++seed) {
        std::mt19937 probe(seed);
        // The probe has to use the same generator and the same range as the draw it predicts. If
        // either changes in the game, the seeds found here no longer give the wanted number.
        if (std::uniform_int_distribution<int>(0, 100)(probe) == value) {
            return seed;
        }
    }
}

TEST_F(StageEndTest, TheRateQuestionNeedsTheFullEditionTheCounterAtTheRemoteValueAndALowDraw) {
    GameLayer* battle = pushRunning(GameMode::Campaign, 1);
    ASSERT_NE(battle, nullptr);
    // The cases compare the remote value with this counter, so it has to be 0: an interval of 0
    // matches it and one of 2 does not.
    ASSERT_EQ(battle->getAdCounter(), 0);
    const struct {
        const char* name;
        bool instant;
        std::int64_t interval;
        // The first two cases use a draw of 0, which is low enough, so their refusal must come
        // from the edition or the counter. The last two put the limit between 30, which asks, and
        // 31, which does not.
        int draw;
        bool asked;
    } cases[] = {
        {"instant-app edition", true, 0, 0, false},
        {"the counter is not the remote value", false, 2, 0, false},
        {"a draw of 30", false, 0, 30, true},
        {"a draw of 31", false, 0, 31, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useInstantApp(c.instant);
        config_->setDefaultLong(remote::kRatingReminderInterval, c.interval);
        // Seeded right before the question, so that the first draw from the shared generator is
        // the one the question makes.
        engine::seedRandom(seedDrawing(c.draw));
        EXPECT_EQ(battle->shouldShowRateDialog(), c.asked);
    }
    // The edition is switched back so that the rest of the test run is not left in the instant-app
    // one.
    useInstantApp(false);
}

}  // namespace
}  // namespace fortara_test
