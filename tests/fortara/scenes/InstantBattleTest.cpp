// The instant-app edition's stage flow: its first battle built for GameMode 2, the edition's
// revive offer on a lost stage, no end-of-stage ad over several stage ends, the result scene's
// routes to the stage map with its back button hidden, the campaign battles the map starts
// under the same rules, the pause panel inside the battle, and the scene stack after ten stages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/ReviveDialog.h"
#include "dialogs/StageStartDialog.h"
#include "fortara/scenes/InstantBattleFixture.h"
#include "services/ConfigDefaults.h"
#include "sprites/MultilingualButton.h"
#include "sprites/MultilingualText.h"
#include "sprites/tanks/Player.h"
#include "sprites/tanks/TankState.h"

namespace fortara_test {
namespace {

using fortara::GameLayer;
using fortara::GameMode;
using fortara::GateLayer;
using fortara::InfoDialog;
using fortara::InstantGameLayer;
using fortara::MapLayer;
using fortara::ResultLayer;
using fortara::StageStartDialog;
using Place = ScriptedAds::Place;
namespace saved = fortara::saved;
namespace remote = fortara::config::remote;

std::optional<std::string> key(const char* text) { return std::string(text); }

// ---- the edition's first battle

TEST_F(InstantBattleTest, TheFirstBattleIsTheBattleSceneReadForGameModeTwo) {
    for (const int stage : {1, 7}) {
        SCOPED_TRACE(stage);
        engine::RefPtr<engine::Scene> scene(InstantGameLayer::scene(stage));
        ASSERT_NE(scene.get(), nullptr);
        auto* layer = dynamic_cast<InstantGameLayer*>(scene->getChildByTag(GameLayer::kRootTag));
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getGameMode(), GameMode::InstantApp);
        ASSERT_NE(layer->getGameWidget(), nullptr);
        EXPECT_EQ(layer->getGameWidget()->getGameMode(), GameMode::InstantApp);
        EXPECT_EQ(layer->getGameWidget()->getLevelNo(), stage);
        ASSERT_NE(layer->getPauseLayer(), nullptr) << "the layout's members are bound to it";
        EXPECT_NE(layer->getHud(), nullptr);
        // Mode 2 is not 0: the ad components are there, only never asked.
        EXPECT_NE(layer->getInterstitialAdComponent(), nullptr);
        EXPECT_NE(layer->getRewardedAdComponent(), nullptr);
    }
}

// ---- a lost stage

TEST_F(InstantBattleTest, ALostStageOffersOnlyTheEditionsReviveWhichGoesOnWithOneLife) {
    InstantGameLayer* battle = startEdition();
    ASSERT_NE(battle, nullptr);
    fortara::Game* game = battle->getGameWidget();
    fortara::Level* level = game->getLevel();
    ASSERT_NE(level, nullptr);

    battle->onFailClicked(nullptr, 0);
    run(0.5f);
    EXPECT_TRUE(shown<fortara::ReviveDialog>().empty()) << "only the edition's offer";
    const engine::RefPtr<InfoDialog> dialog(offer());
    ASSERT_NE(dialog.get(), nullptr);
    EXPECT_FALSE(dialog->getCancellable());
    EXPECT_EQ(dialog->getContentText()->getKey(), key("dialog_invitation_content_key"));
    ASSERT_EQ(dialog->getButtonCount(), 2);
    EXPECT_EQ(dialog->getSlotButton(0)->getKey(), key("button_revive_key"));
    EXPECT_EQ(dialog->getSlotButton(1)->getKey(), key("button_download_key"));
    EXPECT_TRUE(paused(battle));

    // Neither the back key nor a tap outside closes it, and the battle scene does not pause.
    pressBack();
    const engine::Rect visible = view_->getVisibleRect();
    const engine::Vec2 corner = toFramePixel({visible.getMinX() + 2.f, visible.getMinY() + 2.f});
    view_->handleTouchBegan(1, corner);
    view_->handleTouchEnded(1, corner);
    run(0.5f);
    EXPECT_EQ(offer(), dialog.get());
    EXPECT_TRUE(paused(battle));
    EXPECT_FALSE(panelShown(battle));

    // Download: the prompt, the offer stays; a second tap while it shows asks nothing more.
    audio_.clear();
    tapNode(dialog->getSlotButton(1));
    tapNode(dialog->getSlotButton(1));
    run(0.5f);
    EXPECT_EQ(installRequests(), 1u);
    EXPECT_EQ(offer(), dialog.get());
    EXPECT_NE(std::find(audio_.begin(), audio_.end(), "effect 8"), audio_.end());

    // Revive, twice in one frame: one life, the same stage goes on and the battle runs.
    tapNode(dialog->getSlotButton(0));
    tapNode(dialog->getSlotButton(0));
    run(0.5f);
    EXPECT_TRUE(shown<InfoDialog>().empty());
    EXPECT_FALSE(paused(battle));
    EXPECT_FALSE(battle->isStageEnding());
    EXPECT_EQ(game->getLevel(), level) << "the same stage, not a new one";
    EXPECT_EQ(level->getState(), fortara::Level::Playing);
    ASSERT_FALSE(level->getPlayers().empty());
    // The one life went into the tank respawned at the base.
    EXPECT_EQ(level->getPlayers().front()->getLives(), 0);
    EXPECT_NE(level->getPlayers().front()->getStateLive(), fortara::TankState::Dead);
    EXPECT_EQ(onTop<GameLayer>(), battle) << "no result scene";
    EXPECT_EQ(installRequests(), 1u);

    // The next loss brings a new offer whose buttons act again.
    battle->onFailClicked(nullptr, 0);
    run(0.5f);
    InfoDialog* again = offer();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, dialog.get());
    tapNode(again->getSlotButton(1));
    run(0.5f);
    EXPECT_EQ(installRequests(), 2u);
}

// ---- end-of-stage ads

TEST_F(InstantBattleTest, NoStageEndAsksForAnAdWhateverTheRemoteValueAndTheLoadedAds) {
    const struct {
        std::int64_t k;
        bool interstitialLoaded;
        bool videoLoaded;
    } rows[] = {
        {4, true, true},    // 0: an interstitial's turn in the full game
        {4, true, false},   // 1
        {0, true, true},    // 2: k = 0 counts as 4
        {4, true, true},    // 3: the video's turn
        {1, true, true},    // 4
        {4, false, false},  // 5: nothing loaded
    };
    InstantGameLayer* battle = startEdition();
    ASSERT_NE(battle, nullptr);
    // The components' own preload when they were added is all there is.
    const Place places[] = {Place::EndGameInterstitial, Place::InGameVideo};
    auto counts = [this](Place place) {
        const ScriptedAds::Calls& c = ads_->calls(place);
        return std::vector<int>{c.hasInterstitial, c.loadInterstitial, c.showInterstitial,
                                c.hasVideo,        c.loadVideo,        c.showVideo};
    };
    const std::vector<int> atStart[] = {counts(places[0]), counts(places[1])};
    int row = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(row);
        if (row++ > 0) {
            // Back into the same battle scene with the stage opened again, as the full game's
            // replay does.
            battle->getGameWidget()->openLevel(1);
            director_->popScene();
            frames(1);
            run(kBattleEntry);
        }
        config_->setDefaultLong(remote::kInterstitialRewardedInterval, r.k);
        ads_->setInterstitialLoaded(Place::EndGameInterstitial, r.interstitialLoaded);
        ads_->setVideoLoaded(Place::InGameVideo, r.videoLoaded);

        battle->onPassClicked(nullptr, 0);
        run(kToResult - 4 * kFrame);
        EXPECT_EQ(onTop<ResultLayer>(), nullptr) << "the panels are still sliding out";
        frames(4);
        EXPECT_NE(onTop<ResultLayer>(), nullptr) << "right after the slide-out";
        EXPECT_EQ(battle->getAdCounter(), 0);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(counts(places[i]), atStart[i]) << "place " << static_cast<int>(places[i]);
            EXPECT_EQ(counts(places[i])[2] + counts(places[i])[5], 0) << "no show ever";
        }
        EXPECT_EQ(ads_->interstitialsOnScreen() + ads_->videosOnScreen(), 0u);
    }
}

// ---- the result scene's routes

enum class End { Continue, Replay };

TEST_F(InstantBattleTest, ContinueAndReplayPushTheStageMapOverTheResultAndBackIsGone) {
    const struct {
        const char* name;
        bool won;
        End end;
        std::uint64_t currentStage;  // saved item 9
        int focus;
    } cases[] = {
        {"won, continue", true, End::Continue, 1, 1},
        {"won, replay", true, End::Replay, 1, 1},
        {"lost, replay", false, End::Replay, 1, 1},
        {"won, continue, the current stage is 12", true, End::Continue, 12, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qv::set<saved::Stage>(c.currentStage);
        InstantGameLayer* battle = startEdition();
        ASSERT_NE(battle, nullptr);
        ResultLayer* result = nullptr;
        if (c.won) {
            result = win(battle);
        } else {
            // The edition's offer stands under the result scene pushed for the lost stage.
            battle->onFailClicked(nullptr, 0);
            run(0.5f);
            result = pushResult(battle->getGameWidget());
        }
        ASSERT_NE(result, nullptr);
        skipAndOpen(result);
        EXPECT_EQ(result->getContinueButton()->isVisible(), c.won);
        EXPECT_TRUE(result->getReplayButton()->isVisible());
        EXPECT_FALSE(result->getBackButton()->isVisible());

        // Back leads nowhere in the edition: neither the key nor the handler.
        const std::size_t stacked = depth();
        pressBack();
        result->onBackClicked();
        run(ResultLayer::kGateSeconds + ResultLayer::kSlideSeconds + 0.2f);
        EXPECT_EQ(onTop<ResultLayer>(), result);
        EXPECT_EQ(result->getGateLayer()->getGateState(), GateLayer::Open);

        opens_.clear();
        // Two fingers in one frame: one way on.
        engine::Node* button = c.end == End::Continue ? static_cast<engine::Node*>(result->getContinueButton())
                                                      : static_cast<engine::Node*>(result->getReplayButton());
        tapNode(button);
        tapNode(button);
        run(ResultLayer::kGateSeconds - 2 * kFrame);
        EXPECT_EQ(result->getGateLayer()->getGateState(), GateLayer::Moving);
        run(3 * kFrame);
        EXPECT_EQ(result->getGateLayer()->getGateState(), GateLayer::Closed);
        EXPECT_EQ(onTop<MapLayer>(), nullptr) << "the map waits 0.1 s after the gate";
        EXPECT_TRUE(opens_.empty());
        run(ResultLayer::kDialogDelaySeconds + 2 * kFrame);
        MapLayer* map = onTop<MapLayer>();
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(opens_, (Calls{"scene_result -> scene_map"}));
        EXPECT_EQ(depth(), stacked + 1) << "the result scene stays under the map";
        run(kMapEntry);
        EXPECT_EQ(map->getFocusLevel(), c.focus);
        EXPECT_FALSE(map->getHomeButton()->isVisible());
        EXPECT_EQ(qv::get<saved::Stage>(), c.currentStage) << "a stage of the edition's game stores nothing";
        director_->popToRootScene();
        frames(2);
    }
}

// A campaign battle the map starts replaces the map and follows the edition's rules.
TEST_F(InstantBattleTest, AMapFightReplacesTheMapWithACampaignBattleUnderTheEditionsRules) {
    qv::set<saved::StageOpen>(true, std::uint64_t{2});
    InstantGameLayer* first = startEdition();
    ASSERT_NE(first, nullptr);
    ResultLayer* result = win(first);
    ASSERT_NE(result, nullptr);
    skipAndOpen(result);
    tapNode(result->getContinueButton());
    run(ResultLayer::kGateSeconds + ResultLayer::kDialogDelaySeconds + 2 * kFrame + kMapEntry);
    MapLayer* map = onTop<MapLayer>();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(depth(), 4u);

    map->onMapClicked(2);
    run(0.5f);
    const auto dialogs = shown<StageStartDialog>();
    ASSERT_EQ(dialogs.size(), 1u);
    dialogs.front()->onFightClicked();
    run(0.5f + MapLayer::kGateSeconds + MapLayer::kSlideSeconds + 0.2f);
    run(kBattleEntry);
    GameLayer* second = onTop<GameLayer>();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(dynamic_cast<InstantGameLayer*>(second), nullptr);
    EXPECT_EQ(second->getGameMode(), GameMode::Campaign);
    EXPECT_EQ(second->getGameWidget()->getLevelNo(), 2);
    EXPECT_EQ(depth(), 4u) << "the map replaced: base, first battle, its result, the new battle";

    // The edition's offer, not the campaign's.
    config_->setDefaultLong(remote::kInterstitialRewardedInterval, 4);
    ads_->setInterstitialLoaded(Place::EndGameInterstitial, true);
    ads_->setVideoLoaded(Place::InGameVideo, true);
    second->onFailClicked(nullptr, 0);
    run(0.5f);
    EXPECT_TRUE(shown<fortara::ReviveDialog>().empty());
    InfoDialog* dialog = offer();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getContentText()->getKey(), key("dialog_invitation_content_key"));
    tapNode(dialog->getSlotButton(0));
    run(0.5f);
    EXPECT_FALSE(paused(second));

    // No ad at its end, with both loaded.
    EXPECT_NE(win(second), nullptr);
    EXPECT_EQ(ads_->calls(Place::EndGameInterstitial).showInterstitial, 0);
    EXPECT_EQ(ads_->calls(Place::InGameVideo).showVideo, 0);
    EXPECT_EQ(second->getAdCounter(), 0);
}

// ---- the pause panel inside the edition's battle

TEST_F(InstantBattleTest, ThePausePanelOffersTheDownloadInPlaceOfTheWayToTheMenu) {
    engine::Scene* scene = InstantGameLayer::scene(1);
    ASSERT_NE(scene, nullptr);
    director_->pushScene(scene);
    frames(1);
    auto* battle = dynamic_cast<InstantGameLayer*>(scene->getChildByTag(GameLayer::kRootTag));
    ASSERT_NE(battle, nullptr);
    fortara::PauseLayer* panel = battle->getPauseLayer();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->getBackMenuButton()->isVisible());
    EXPECT_FALSE(panel->getMenuNode()->isVisible()) << "not before 0.7 s";
    run(kBattleEntry);
    battle->pauseGame();
    run(0.5f);
    ASSERT_TRUE(panelShown(battle));
    EXPECT_FALSE(panel->getBackMenuButton()->isVisible());
    EXPECT_TRUE(panel->getInvitationText()->isVisible());
    EXPECT_TRUE(panel->getMenuNode()->isVisible());
    ASSERT_NE(panel->getDownloadButton(), nullptr);
    EXPECT_TRUE(panel->getDownloadButton()->isVisible());
    tapNode(panel->getDownloadButton());
    frames(2);
    EXPECT_EQ(installRequests(), 1u);
}

// ---- the scene stack over a run of stages

// Resident memory of this process, in KiB.
long residentKib() {
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

TEST_F(InstantBattleTest, EachStagePlayedLeavesItsBattleAndResultScenesInTheStack) {
    constexpr int kStages = 10;
    for (int stage = 1; stage <= kStages; ++stage) {
        qv::set<saved::StageOpen>(true, static_cast<std::uint64_t>(stage));
    }
    // At the top rank no promotion stops the result scene between stages: this run is about
    // the scene stack.
    qv::set<saved::MilitaryRank>(15);
    const long residentBefore = residentKib();
    GameLayer* battle = startEdition();
    ASSERT_NE(battle, nullptr);
    for (int stage = 1;; ++stage) {
        SCOPED_TRACE(stage);
        ASSERT_EQ(battle->getGameWidget()->getLevelNo(), stage);
        ResultLayer* result = win(battle);
        ASSERT_NE(result, nullptr);
        // The test's base scene, then a battle and a result scene per stage.
        EXPECT_EQ(depth(), 1u + 2u * static_cast<std::size_t>(stage));
        if (stage == kStages) {
            break;
        }
        skipAndOpen(result);
        tapNode(result->getContinueButton());
        run(ResultLayer::kGateSeconds + ResultLayer::kDialogDelaySeconds + 2 * kFrame + kMapEntry);
        MapLayer* map = onTop<MapLayer>();
        ASSERT_NE(map, nullptr);
        map->onMapClicked(stage + 1);
        run(0.5f);
        const auto dialogs = shown<StageStartDialog>();
        ASSERT_EQ(dialogs.size(), 1u);
        dialogs.front()->onFightClicked();
        run(0.5f + MapLayer::kGateSeconds + MapLayer::kSlideSeconds + 0.2f + kBattleEntry);
        battle = onTop<GameLayer>();
        ASSERT_NE(battle, nullptr);
    }
    const std::size_t scenes = depth() - 1;
    EXPECT_EQ(scenes, 2u * kStages);
    const long resident = residentKib();
    RecordProperty("scenes_after_ten_stages", static_cast<int>(scenes));
    RecordProperty("resident_kib_after_ten_stages", static_cast<int>(resident));
    std::printf("after %d stages: %zu scenes in the stack; resident %ld KiB (%ld KiB before the first battle)\n",
                kStages, scenes, resident, residentBefore);
}

}  // namespace
}  // namespace fortara_test
