// The battle scene read from the build's layout files on the manual clock: its ad components by
// mode, its side panels and banner, the entry, pause and resume by gate state, the online
// buttons, the way back to the menu, the booster button, the developer buttons and bonus list,
// leaving under a pushed scene, and the console's command that opens a stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <android/log/LogCapture.h>
#include <nlohmann/json.hpp>

#include "dialogs/ConfirmExitMatchDialog.h"
#include "engine/director/Transition.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/TableView.h"
#include "engine/ui/TableViewCell.h"
#include "fortara/scenes/BattleSceneFixture.h"
#include "managers/PopupManager.h"
#include "qv/stagekit/Console.h"
#include "scenes/ListLayer.h"
#include "services/InterstitialAdComponent.h"
#include "services/RewardedVideoAdComponent.h"
#include "sprites/Bonus.h"
#include "sprites/MultilingualText.h"
#include "sprites/tanks/Player.h"

namespace fortara_test {
namespace {

using fortara::GameLayer;
using fortara::GameMode;
using fortara::GateLayer;

// The first node of that kind under `root`, depth first.
template <class T>
T* findIn(engine::Node* root) {
    // Each child is tested before its own subtree, and `root` itself is not tested. For a root
    // with children A and B, where A holds C, the order is A, C, B. The dynamic_cast also accepts
    // classes derived from T.
    for (engine::Node* child : root->getChildren()) {
        if (auto* found = dynamic_cast<T*>(child)) {
            return found;
        }
        // The hit comes straight back up through the recursion, so the siblings after it are not
        // visited.
        if (T* found = findIn<T>(child)) {
            return found;
        }
    }
    return nullptr;
}

// ---- building

TEST_F(BattleSceneTest, EveryModeButThePreviewCarriesBothEndOfStageAdComponents) {
    // GameMode::None is the one row that expects neither component; the other four expect both.
    const struct {
        GameMode mode;
        bool ads;
    } cases[] = {
        {GameMode::None, false},     {GameMode::Campaign, true}, {GameMode::InstantApp, true},
        {GameMode::Companion, true}, {GameMode::PvP, true},
    };
    for (const auto& c : cases) {
        // A failure inside the loop then names the mode by its number.
        SCOPED_TRACE(static_cast<int>(c.mode));
        // No controls: the battle goes on without them.
        engine::RefPtr<GameLayer> layer(GameLayer::create(nullptr, c.mode));
        ASSERT_NE(layer.get(), nullptr);
        EXPECT_EQ(layer->getHud(), nullptr);
        // The components are looked up by name and the getters must return the same pointers. For
        // GameMode::None that means both getters give null as well.
        auto* interstitial = layer->getComponent<fortara::InterstitialAdComponent>("interstitial_ad_component_2");
        auto* rewarded = layer->getComponent<fortara::RewardedVideoAdComponent>("rewarded_video_ad_component_4");
        EXPECT_EQ(interstitial != nullptr, c.ads);
        EXPECT_EQ(rewarded != nullptr, c.ads);
        EXPECT_EQ(layer->getInterstitialAdComponent(), interstitial);
        EXPECT_EQ(layer->getRewardedAdComponent(), rewarded);
        // The EXPECT checks above do not stop the test, so the pointers are tested again before
        // they are used; a component that is absent shows as a failure and not as a crash.
        if (c.ads && interstitial && rewarded) {
            EXPECT_EQ(rewarded->getMode(), fortara::RewardedVideoAdComponent::AdMode::Interval);
            EXPECT_EQ(interstitial->getScreenName(), "scene_game");
            EXPECT_EQ(rewarded->getScreenName(), "scene_game");
        }
        EXPECT_EQ(layer->getAdCounter(), 0);
    }
}

TEST_F(BattleSceneTest, TheLayoutBindsEveryMemberAndPutsTheControlsOnTop) {
    // The crash log may already hold lines from before the scene, so its length is noted and the
    // count below starts from there. This relies on the log only growing between the two calls.
    const std::size_t linesBefore = crashLines().size();
    GameLayer* layer = push();
    ASSERT_NE(layer, nullptr);
    // The battle screen's file is read inside the scene's: its stage is opened once all the same.
    const std::vector<std::string> lines = crashLines();
    EXPECT_EQ(std::count_if(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end(),
                            [](const std::string& line) {
                                return line.find("fortara::Game::openLevel(") != std::string::npos;
                            }),
              1);
    // The members have different static types, so they are gathered as untyped pointers; only
    // their presence is checked here.
    for (const auto* node : std::vector<const void*>{
             layer->getGameWidget(), layer->getPauseLayer(), layer->getTopBanner(), layer->getLeftWidget(),
             layer->getRightWidget(), layer->getPauseButton(), layer->getBackButton(), layer->getDownloadButton(),
             layer->getItemButton(), layer->getBonusButton(), layer->getPassButton(), layer->getFailButton(),
             layer->getAdButton()}) {
        EXPECT_NE(node, nullptr);
    }
    // Fatal, because the next two lines use the pointer.
    ASSERT_NE(layer->getHud(), nullptr);
    EXPECT_EQ(layer->getHud()->getParent(), layer);
    EXPECT_EQ(layer->getHud()->getLocalZOrder(), GameLayer::kHudZOrder);
    ASSERT_NE(layer->getGameWidget()->getLevel(), nullptr) << "the battle screen opened its stage";
    // push() was called without arguments, and that leads to stage 1.
    EXPECT_EQ(layer->getGameWidget()->getLevelNo(), 1);
    EXPECT_FALSE(panelShown(layer));
}

// Both editions share the same side width, since it comes from the scene and the gate alone. The
// banner differs: it takes height from the battlefield in the instant app and has no size in the
// full edition.
TEST_F(BattleSceneTest, SidePanelsTakeHalfWhatTheGateLeavesAndTheFullEditionHasNoBanner) {
    for (const bool instant : {false, true}) {
        SCOPED_TRACE(instant ? "instant app" : "full edition");
        // The edition is chosen before push(), so the scene is built under it.
        useInstantApp(instant);
        GameLayer* layer = push();
        ASSERT_NE(layer, nullptr);
        fortara::Game* game = layer->getGameWidget();
        // A 480-point scene around the gate's 384-point inner area.
        ASSERT_EQ(layer->getContentSize().width, 480.f);
        ASSERT_EQ(game->getGateLayer()->getGateSize().width, 384.f);
        // Half of what the gate leaves: (480 - 384) / 2 = 48. The two fatal checks above pin the
        // inputs, so a changed layout is reported there and not as a wrong width.
        EXPECT_FLOAT_EQ(layer->getSideWidth(), 48.f);
        for (engine::Node* panel : std::vector<engine::Node*>{layer->getLeftWidget(), layer->getRightWidget(),
                                                              layer->getPauseLayer()->getLeftPanelWidget(),
                                                              game->getLeftPanelWidget(), game->getRightPanelWidget()}) {
            EXPECT_EQ(panel->getContentSize(), engine::Size(48.f, 320.f));
        }
        const engine::Size banner = layer->getTopBanner()->getContentSize();
        EXPECT_EQ(banner, instant ? engine::Size(480.f, 24.f) : engine::Size());
        // The battlefield shrinks by the banner's 24 points out of 320: 296 / 320 = 0.925. Without
        // a banner it keeps its full scale.
        EXPECT_FLOAT_EQ(game->getWidgetBattleField()->getScale(), instant ? (320.f - 24.f) / 320.f : 1.f);
        director_->popScene();
        frames(2);
    }
    useInstantApp(false);
}

// A member the file lacks or gives with another kind stays empty, with one assertion line, and
// the battle goes on without it.
TEST_F(BattleSceneTest, AMissingOrMistypedMemberIsSkippedWhereverItIsUsed) {
    // The build's own layout is the starting point, so what differs from the real scene is just
    // the three members edited below.
    std::ifstream in(std::string(FORTARA_TEST_RESOURCES) + "/" + GameLayer::kLayoutFile);
    // With exceptions turned off, a file that cannot be read or parsed gives a discarded value,
    // which the is_object() check then stops.
    nlohmann::json file = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(file.is_object());
    // A reference into `file`: the edits made through it are what dump() writes out later.
    nlohmann::json& children = file["root"]["children"];
    int mistyped = 0;
    // The loop header has no increment because erase() already returns the next element; stepping
    // again after it would skip a child.
    for (auto it = children.begin(); it != children.end();) {
        // A child that has no member entry goes through the defaults instead of throwing, and is
        // left as it was.
        const std::string member = it->value("member", nlohmann::json::object()).value("name", "");
        if (member == "widgetLeft") {
            it = children.erase(it);  // missing, with the pause, back and booster buttons it held
            continue;
        }
        if (member == "layerPause" || member == "widgetRight") {
            (*it)["class"] = "Sprite";  // another kind
            // The children and properties belonged to the old class. Clearing them leaves the
            // changed class as the one thing the reader can object to.
            it->erase("children");
            (*it)["properties"] = nlohmann::json::array();
            ++mistyped;
        }
        ++it;
    }
    // Shows that both names were found in the file. If the layout renamed one, the checks below
    // would otherwise run on a file that was not altered as intended.
    ASSERT_EQ(mistyped, 2);
    const std::filesystem::path own = std::filesystem::path(::testing::TempDir()) / "battle-scene-layout";
    std::filesystem::create_directories(own / "interfaces");
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before the scene reads it.
    std::ofstream(own / GameLayer::kLayoutFile) << file.dump();
    auto* files = engine::FileUtils::getInstance();
    std::vector<std::string> paths = files->getSearchPaths();
    // In front of the other paths, so the altered layout is found before the build's file of the
    // same name.
    paths.insert(paths.begin(), own.string() + "/");
    files->setSearchPaths(paths);
    // A lookup cached by an earlier scene would still lead to the build's file.
    files->purgeCachedEntries();

    // Opened before push(), because the assertion lines are written while the layout is read.
    android::ScopedLogCapture capture(false);
    GameLayer* layer = push();
    ASSERT_NE(layer, nullptr);
    int assertions = 0;
    for (const android::LogEntry& entry : capture.entries()) {
        // Both texts must stand in the same line, so assertions that do not mention GameLayer are
        // not counted. The bool adds 0 or 1.
        assertions += entry.text.find("assertion failed") != std::string::npos &&
                      entry.text.find("GameLayer") != std::string::npos;
    }
    // Two lines for the two mistyped members; the erased left panel adds none.
    EXPECT_EQ(assertions, mistyped);
    EXPECT_EQ(layer->getPauseLayer(), nullptr);
    EXPECT_EQ(layer->getRightWidget(), nullptr);
    EXPECT_EQ(layer->getLeftWidget(), nullptr);
    EXPECT_EQ(layer->getPauseButton(), nullptr);

    // The slide, the gate's move and a margin of 0.2 s: the entry has to finish although neither
    // side panel is there to slide.
    run(kSlideSeconds + kGateSeconds + 0.2f);
    EXPECT_EQ(gateState(layer), GateLayer::Open);
    pressBack();
    EXPECT_TRUE(paused(layer));
    run(1.f);
    // Called directly, since the buttons went with the left panel. The battle is already paused,
    // and neither call may crash or resume it: the back key that follows is what resumes.
    layer->onPauseClicked();
    layer->onItemClicked();
    pressBack();
    run(1.f);
    EXPECT_FALSE(paused(layer));
    EXPECT_EQ(gateState(layer), GateLayer::Open);
    // This list no longer holds the temporary directory, and the purge drops cached paths that
    // lead into it, so later tests read the build's layout again.
    files->setSearchPaths({"fonts", "configs", "map", "interfaces"});
    files->purgeCachedEntries();
}

// ---- entry

TEST_F(BattleSceneTest, EntrySlidesThePanelsInThenOpensTheGateThenStartsTheLevel) {
    // Stage 7, not the default 1, so the number in the tracked event below must come from this
    // call.
    GameLayer* layer = push(GameMode::Campaign, 7);
    ASSERT_NE(layer, nullptr);
    // The panel waits one side width to the left of its place: -48 + 48 = 0 is where it must come
    // to rest.
    const float restX = layer->getLeftWidget()->getPosition().x + layer->getSideWidth();
    EXPECT_FLOAT_EQ(layer->getLeftWidget()->getPosition().x, -48.f) << "out of sight until the entry";

    // Stops 0.05 s short of the slide's end: the gate has not moved and nothing has been tracked.
    // The 0.1 s that follows carries the clock 0.05 s past the end.
    run(kSlideSeconds - 0.05f);
    EXPECT_EQ(gateState(layer), GateLayer::Closed);
    EXPECT_TRUE(events_.empty());
    run(0.1f);
    EXPECT_FLOAT_EQ(layer->getLeftWidget()->getPosition().x, restX);
    EXPECT_EQ(gateState(layer), GateLayer::Moving);
    // The whole list is compared, so a second start event would fail too. The event is sent once
    // the slide is over, while the level is still New.
    EXPECT_EQ(events_, Calls{"track_play / scene_game / play_campaign_start / 7"});
    EXPECT_EQ(layer->getGameWidget()->getLevel()->getState(), fortara::Level::New);

    // The gate began to move about 0.05 s ago, so its full duration from here runs slightly past
    // its end. Only then does the level go from New to Playing.
    run(kGateSeconds);
    EXPECT_EQ(gateState(layer), GateLayer::Open);
    EXPECT_EQ(layer->getGameWidget()->getLevel()->getState(), fortara::Level::Playing);
    EXPECT_FALSE(paused(layer));
}

// ---- pause and resume

TEST_F(BattleSceneTest, PauseAndResumeActOnlyWhereTheGateAndTheBattleAllowIt) {
    enum class Ask { Pause, Resume };
    struct Expected {
        int gate;
        bool paused;
        bool panel;
    };
    // The times follow one timeline: at 0.1 s the panels slide, at 0.45 s the gate opens, by 0.9 s
    // the battle runs. For the rows paused at 0.9 s, the gate is still closing at 1.1 s and is
    // shut at 1.6 s.
    const struct Case {
        const char* name;
        float secondsAfterPush;       // when the request comes
        bool pausedFirst;             // paused at 0.9 s, before the request
        Ask ask;
        Expected right;               // just after the request
        Expected settled;             // a second later
    } cases[] = {
        {"during the slide, pause", 0.1f, false, Ask::Pause, {GateLayer::Closed, true, false}, {GateLayer::Open, false, false}},
        {"during the slide, resume", 0.1f, false, Ask::Resume, {GateLayer::Closed, true, false}, {GateLayer::Open, false, false}},
        {"gate opening, pause", 0.45f, false, Ask::Pause, {GateLayer::Moving, false, false}, {GateLayer::Open, false, false}},
        {"running, pause", 0.9f, false, Ask::Pause, {GateLayer::Moving, true, true}, {GateLayer::Closed, true, true}},
        {"running, resume", 0.9f, false, Ask::Resume, {GateLayer::Open, false, false}, {GateLayer::Open, false, false}},
        {"gate closing, pause", 1.1f, true, Ask::Pause, {GateLayer::Moving, true, true}, {GateLayer::Closed, true, true}},
        {"gate closing, resume", 1.1f, true, Ask::Resume, {GateLayer::Moving, true, true}, {GateLayer::Closed, true, true}},
        {"paused and closed, pause", 1.6f, true, Ask::Pause, {GateLayer::Closed, true, true}, {GateLayer::Closed, true, true}},
        // The battle goes on only once the gate is open; the panel leaves after its slide.
        {"paused and closed, resume", 1.6f, true, Ask::Resume, {GateLayer::Moving, true, true}, {GateLayer::Open, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameLayer* layer = push();
        ASSERT_NE(layer, nullptr);
        if (c.pausedFirst) {
            run(0.9f);
            layer->pauseGame();
            ASSERT_TRUE(paused(layer));
            // The time is counted from the push, so the 0.9 s already spent is taken off: 1.1
            // gives 0.2 s after the pause, 1.6 gives 0.7 s.
            run(c.secondsAfterPush - 0.9f);
        } else {
            run(c.secondsAfterPush);
        }
        c.ask == Ask::Pause ? layer->pauseGame() : layer->resumeGame();
        // No frame runs between the request and these checks, so they see what the call itself
        // changed.
        EXPECT_EQ(gateState(layer), c.right.gate);
        EXPECT_EQ(paused(layer), c.right.paused);
        EXPECT_EQ(panelShown(layer), c.right.panel);
        // One second is enough for the gate to finish closing or opening from wherever the request
        // found it.
        run(1.f);
        EXPECT_EQ(gateState(layer), c.settled.gate);
        EXPECT_EQ(paused(layer), c.settled.paused);
        EXPECT_EQ(panelShown(layer), c.settled.panel);
        // The controls are compared once things have settled: visible exactly when the battle is
        // not paused.
        EXPECT_EQ(layer->getHud()->isVisible(), !c.settled.paused);
        director_->popScene();
        frames(2);
    }
}

TEST_F(BattleSceneTest, PausingReleasesAHeldStickAndHidesTheDownloadButton) {
    for (const bool instant : {false, true}) {
        SCOPED_TRACE(instant ? "instant app" : "full edition");
        useInstantApp(instant);
        GameLayer* layer = pushRunning();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getDownloadButton()->isVisible(), instant);
        softjoystick::SneakyJoystickSkinnedBase* skin = layer->getHud()->getJoystickSkin();
        const engine::Rect box = worldRect(skin);
        const engine::Vec2 centre(box.getMidX(), box.getMidY());
        // One finger, with id 1, goes down at the stick's centre and moves 40 points to the right.
        // It stays down through the pause and the resume.
        view_->handleTouchBegan(1, toFramePixel(centre));
        view_->handleTouchMoved(1, toFramePixel(centre + engine::Vec2(40.f, 0.f)));
        // Without a velocity here, the zero expected after the pause would prove nothing.
        ASSERT_GT(layer->getHud()->getJoystick()->getVelocity().x, 0.f) << "held to the right";

        pressBack();
        EXPECT_TRUE(paused(layer));
        // The finger has not been lifted, so this zero comes from the pause and not from the end
        // of the touch.
        EXPECT_EQ(layer->getHud()->getJoystick()->getVelocity(), engine::Vec2::ZERO);
        EXPECT_FALSE(layer->getHud()->isVisible());
        EXPECT_FALSE(layer->getDownloadButton()->isVisible());
        run(1.f);
        pressBack();
        run(1.f);
        EXPECT_FALSE(paused(layer));
        EXPECT_EQ(layer->getHud()->getJoystick()->getVelocity(), engine::Vec2::ZERO) << "nothing left applied";
        // Only the instant-app edition offers the full game, after a pause too.
        EXPECT_EQ(layer->getDownloadButton()->isVisible(), instant);
        // Lifted only now, so the checks after the resume ran with the finger still on the screen.
        view_->handleTouchEnded(1, toFramePixel(centre));
        director_->popScene();
        frames(2);
    }
    useInstantApp(false);
}

// ---- online matches

TEST_F(BattleSceneTest, AnOnlineMatchShowsBackWhosePauseButtonAsksWhileTheBackKeyStillPauses) {
    GameLayer* layer = pushRunning(GameMode::Companion, 3);
    ASSERT_NE(layer, nullptr);
    // The visibility and the dialog below belong to online play; if this mode were not online,
    // they would fail for a misleading reason.
    ASSERT_TRUE(fortara::DataManager::getInstance().isModeOnline());
    EXPECT_TRUE(layer->getBackButton()->isVisible());
    EXPECT_FALSE(layer->getPauseButton()->isVisible());

    // The handler is called directly because the pause button is hidden in this mode. The two
    // frames give the dialog time to join the scene.
    layer->onPauseClicked();
    frames(2);
    EXPECT_FALSE(paused(layer)) << "the button asks instead";
    // Searched from the running scene, so the test does not depend on which node the dialog was
    // added to.
    fortara::ConfirmExitMatchDialog* asked = findIn<fortara::ConfirmExitMatchDialog>(director_->getRunningScene());
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->getDialogLevel(), fortara::CustomDialog::TopLevel);
    // The dialog is given a second to go away, so that the back key is then judged against the
    // battle alone.
    asked->hide();
    run(1.f);

    pressBack();
    EXPECT_TRUE(paused(layer));
    EXPECT_TRUE(panelShown(layer));
}

// ---- back to the menu

TEST_F(BattleSceneTest, BackToTheMenuSavesTheRunSetsCampaignModeAndPopsOnce) {
    // Under the menu lies one more scene: a second pop would take the menu too.
    engine::RefPtr<engine::Scene> menu(engine::Scene::create());
    // The RefPtr keeps the menu alive for the whole test, so its address can still be compared
    // after the scenes are popped.
    director_->pushScene(menu.get());
    frames(1);
    GameLayer* layer = pushRunning();
    ASSERT_NE(layer, nullptr);
    fortara::Player* player = layer->getGameWidget()->getLevel()->getPlayers().front();
    // Distinct values, so the saved ones checked below must have come from this player.
    player->setLives(5);
    player->setScore(1234);
    layer->pauseGame();
    run(1.f);
    // The mode is moved away from Campaign first; otherwise the check after the click would pass
    // even if the click wrote nothing.
    fortara::DataManager::getInstance().getGameInfo()->mode = GameMode::PvP;

    fortara::PauseLayer* panel = layer->getPauseLayer();
    panel->onBackMenuClicked();
    EXPECT_TRUE(layer->isLeaving());
    EXPECT_EQ(fortara::DataManager::getInstance().getGameInfo()->mode, GameMode::Campaign);
    EXPECT_EQ(qv::get<fortara::saved::Lives>(), 5u);
    EXPECT_EQ(qv::get<fortara::saved::Score>(), 1234u);
    // What is saved is the player's limit of active bullets, not a count of the shells now in the
    // air.
    EXPECT_EQ(qv::get<fortara::saved::BulletsInFlight>(), static_cast<std::uint64_t>(player->getMaxActiveBullets()));
    // A second tap in the same frame, and the back key and the panel's play during the slide,
    // do nothing.
    panel->onBackMenuClicked();
    run(0.1f);
    pressBack();
    layer->resumeGame();
    // The way out has begun but the scene is still there, so a resume would be visible here: the
    // battle must stay paused and the gate shut.
    EXPECT_TRUE(paused(layer));
    EXPECT_EQ(gateState(layer), GateLayer::Closed);

    run(1.f);
    // Three requests to leave or resume have followed the first tap, and still just one scene has
    // been popped.
    EXPECT_EQ(director_->getRunningScene(), menu.get());
    director_->popScene();
    frames(1);
    EXPECT_EQ(director_->getRunningScene(), base_.get()) << "the scene under the menu is still there";
}

// ---- the booster button

TEST_F(BattleSceneTest, TheBoosterButtonWithNothingBoughtShowsOneToastThatASecondTapReplaces) {
    GameLayer* layer = pushRunning();
    ASSERT_NE(layer, nullptr);
    auto& popups = fortara::PopupManager::getInstance();
    layer->onItemClicked();
    // Held by a RefPtr so the first toast can still be asked for its parent after it is replaced.
    // It also keeps its address from being reused, which makes the comparison with the second
    // toast meaningful.
    engine::RefPtr<fortara::MultilingualText> first(popups.getPopupText(GameLayer::kBonusToastTag));
    ASSERT_NE(first.get(), nullptr);
    EXPECT_EQ(first->getString(), "No boosters left");
    EXPECT_NE(first->getParent(), nullptr);
    run(0.5f);
    layer->onItemClicked();
    fortara::MultilingualText* second = popups.getPopupText(GameLayer::kBonusToastTag);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.get());
    EXPECT_EQ(first->getParent(), nullptr) << "one popup under the tag";
    // One sound for each of the two taps, though the first toast has been taken off.
    EXPECT_EQ(std::count(audio_.begin(), audio_.end(), "effect 8"), 2);
    EXPECT_FALSE(paused(layer));
}

// ---- developer buttons

TEST_F(BattleSceneTest, DeveloperButtonsFollowTheBuildsFlagNotALaterConsoleSwitch) {
    for (const bool release : {true, false}) {
        SCOPED_TRACE(release ? "release build" : "developer build");
        fortara::PlatformAgent::overrideReleaseForTesting(release);
        GameLayer* layer = push();
        ASSERT_NE(layer, nullptr);
        // The console switches developer mode while the scene exists.
        qv::set<fortara::saved::DeveloperMode>(release);
        // A second of running time, so a scene that reread the saved switch as it went would show
        // it here.
        run(1.f);
        for (engine::Node* button : std::vector<engine::Node*>{layer->getBonusButton(), layer->getPassButton(),
                                                               layer->getFailButton(), layer->getAdButton()}) {
            EXPECT_EQ(button->isVisible(), !release);
        }
        if (!release) {
            // A finger on the bonus button reaches its handler through the control selector.
            tapNode(layer->getBonusButton());
            EXPECT_NE(layer->getChildByTag(GameLayer::kBonusListTag), nullptr);
        }
        director_->popScene();
        frames(2);
    }
}

TEST_F(BattleSceneTest, EachBonusEntrySpawnsItsKindOnTheGridAndTheListGoesAfterTheChoice) {
    GameLayer* layer = pushRunning();
    ASSERT_NE(layer, nullptr);
    fortara::Level* level = layer->getGameWidget()->getLevel();
    const std::size_t entries = std::size(fortara::BonusDebugEntries);
    const char* const labels[] = {"Create Grenade", "Create Helmet", "Create Ship", "Create Shovel",
                                  "Create Tank",    "Create Timer",  "Create 500",  "Create 1000",
                                  "Create 2000",    "Create 3000",   "Create Small"};
    // The value expected from getType() for each label, in the same order as the labels. It does
    // not follow the list's order: the third entry, "Create Ship", gives 5, and "Create Shovel"
    // after it gives 2.
    const int kinds[] = {0, 1, 5, 2, 3, 4, 6, 7, 8, 9, 10};
    // Fatal, because the loop uses one index for the entries, the labels and the kinds.
    ASSERT_EQ(entries, std::size(labels));
    for (std::size_t index = 0; index < entries; ++index) {
        SCOPED_TRACE(labels[index]);
        EXPECT_STREQ(fortara::BonusDebugEntries[index].label, labels[index]);
        // Opened anew in each round, since the list goes away after a choice.
        layer->onBonusClicked(nullptr, 0);
        auto* list = dynamic_cast<fortara::ListLayer*>(layer->getChildByTag(GameLayer::kBonusListTag));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->getLocalZOrder(), GameLayer::kBonusListZOrder);
        ASSERT_EQ(list->getEntryCount(), entries);

        // The place is random, so the test reads the two numbers a seed gives and then sets the
        // same seed again for the code under test. This holds only while nothing between the
        // second srand() and the spawn draws a number, and while x is drawn before y.
        const unsigned seed = 1000u + static_cast<unsigned>(index);
        std::srand(seed);
        const int r1 = std::rand();
        const int r2 = std::rand();
        std::srand(seed);
        engine::ui::TableView* table = list->getTableView();
        // Scrolled so the entry's cell is built.
        table->jumpToPercentVertical(100.f * static_cast<float>(index) / static_cast<float>(entries - 1));
        engine::ui::TableViewCell* cell = table->cellAtIndex(static_cast<ssize_t>(index));
        ASSERT_NE(cell, nullptr);
        list->tableCellTouched(table, cell);

        ASSERT_FALSE(level->getBonuses().empty());
        // The new bonus is expected at the end of the level's list, behind those from earlier
        // rounds.
        fortara::Bonus* bonus = level->getBonuses().back();
        EXPECT_EQ(static_cast<int>(bonus->getType()), kinds[index]);
        const engine::Vec2 at = bonus->getPosition();
        // The remainder lies in 0 to 50, so adding 1 and multiplying by 8 gives steps of 8 from 8
        // to 408. A draw of 100, for example, gives 100 % 51 = 49, then 50 * 8 = 400.
        EXPECT_EQ(at, engine::Vec2(static_cast<float>((r1 % 51 + 1) * 8), static_cast<float>((r2 % 51 + 1) * 8)));
        EXPECT_GE(at.x, 8.f);
        EXPECT_LE(at.x, 408.f);
        EXPECT_FALSE(bonus->isVisible());
        // The checks fall at 0.25, 0.35 and 0.55 s after the choice: the list is still there at
        // the first and gone at the second, and the bonus has appeared by the third.
        run(0.25f);
        EXPECT_NE(layer->getChildByTag(GameLayer::kBonusListTag), nullptr);
        run(0.1f);
        EXPECT_EQ(layer->getChildByTag(GameLayer::kBonusListTag), nullptr);
        run(0.2f);
        // A bonus that is no longer active by now passes too, visible or not.
        EXPECT_TRUE(bonus->isVisible() || !bonus->getActive()) << "shown 0.5 s after the choice";
    }
}

// ---- leaving

TEST_F(BattleSceneTest, AScenePushedOverTheBattleStopsEffectsAndMusicAfterThePanelAskedForMusic) {
    GameLayer* layer = pushRunning();
    ASSERT_NE(layer, nullptr);
    // Drops the sounds of the entry, so the events found below come from the push alone.
    audio_.clear();
    director_->pushScene(engine::Scene::create());
    frames(2);
    const auto resumed = std::find(audio_.begin(), audio_.end(), "music resumed");
    const auto stoppedEffects = std::find(audio_.begin(), audio_.end(), "stop effects");
    const auto stoppedMusic = std::find(audio_.begin(), audio_.end(), "stop music");
    // find() gives end() for an event that was not heard, and end() would count as later than the
    // others in the order checks. Each event must therefore be present first.
    ASSERT_NE(resumed, audio_.end());
    ASSERT_NE(stoppedEffects, audio_.end());
    ASSERT_NE(stoppedMusic, audio_.end());
    // The iterators compare by place in the log. Music has to be stopped last: if the resume came
    // after it, music would play on under the new scene.
    EXPECT_LT(resumed, stoppedEffects);
    EXPECT_LT(stoppedEffects, stoppedMusic);
}

// ---- the console

TEST_F(BattleSceneTest, TheConsoleOpensACampaignStageInPlaceOfTheRunningScene) {
    // Set before the screen is created, which is expected to have its console after two frames.
    fortara::SceneBase::setConsoleFlagForTesting(true);
    engine::RefPtr<fortara::SceneBase> screen(fortara::SceneBase::create());
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(screen.get());
    director_->replaceScene(scene);
    frames(2);
    ASSERT_NE(screen->getConsole(), nullptr);
    engine::ui::EditBox* box = screen->getConsole()->getTextBox();
    // One number below the first stage and one too high. A refused command leaves the same scene
    // running, which is compared by pointer.
    for (const char* refused : {"OPEN LEVEL 0", "OPEN LEVEL 251"}) {
        box->setText(refused);
        box->pressReturn();
        frames(2);
        EXPECT_EQ(director_->getRunningScene(), scene) << refused;
    }
    box->setText("open level 12");
    box->pressReturn();
    frames(2);
    // Two frames after the command the running scene is the transition, not yet the battle. The
    // battle is looked for a second later, when the transition has handed over.
    EXPECT_NE(dynamic_cast<engine::TransitionScene*>(director_->getRunningScene()), nullptr);
    run(1.f);
    engine::Scene* running = director_->getRunningScene();
    // The battle is a child of the scene, found by its tag. An absent scene or a child of another
    // kind gives null and stops at the check below.
    auto* layer = running ? dynamic_cast<GameLayer*>(running->getChildByTag(GameLayer::kRootTag)) : nullptr;
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getGameMode(), GameMode::Campaign);
    EXPECT_EQ(layer->getGameWidget()->getLevelNo(), 12);
    EXPECT_EQ(layer->getGameWidget()->getGameMode(), GameMode::Campaign);
}

}  // namespace
}  // namespace fortara_test
