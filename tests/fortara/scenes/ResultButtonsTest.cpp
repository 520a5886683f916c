// The result scene's end buttons over whole runs: a battle scene pushed over a root, a stage won or
// lost through the developer buttons, the battle scene's own road to its result scene, then
// continue, replay and back by fingers on the manual clock, the stage-start dialog they open, its
// fight, outside tap, buy and collection, and the same battle scene playing the next stage.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/ReviveDialog.h"
#include "dialogs/StageStartDialog.h"
#include "dialogs/TankCollectionDialog.h"
#include "dialogs/TryLevelDialog.h"
#include "dialogs/shops/ShopDialog.h"
#include "dialogs/shops/ShopTankLayer.h"
#include "engine/ui/ScrollView.h"
#include "fixtures/ads/ScriptedAds.h"
#include "fortara/scenes/ResultSceneFixture.h"
#include "services/NullConfig.h"
#include "sprites/MultilingualButton.h"
#include "sprites/MultilingualText.h"

namespace fortara_test {
namespace {

using fortara::GameLayer;
using fortara::GameMode;
using fortara::GateLayer;
using fortara::ResultLayer;
using fortara::StageStartDialog;
namespace saved = fortara::saved;

// Names the three end buttons so that a test can loop over them or keep one in a table row;
// button() turns the value into the node to tap and name() into the trace text.
enum class End { Continue, Replay, Back };

const char* name(End end) {
    switch (end) {
        case End::Continue:
            return "continue";
        case End::Replay:
            return "replay";
        case End::Back:
            return "back";
    }
    // Reached just for a value outside the enumerators. The switch has no default, so a compiler
    // that warns about unhandled enumerators can point here when a button is added.
    return "";
}

// Tests go through the helpers in a fixed order: reach() pushes a battle and ends its stage,
// skipAndOpen() brings the result scene to where its end buttons answer, then a button is tapped.
// battle_ holds the battle of the latest push, so a second reach() in one test replaces it, while
// a direct endStage(battle_, ...) plays on in the same scene.
class ResultButtonsTest : public ResultSceneTest {
protected:
    static constexpr float kFrame = 1.f / 60.f;
    // The result scene's entry: its panel slides in, then its gate opens.
    static constexpr float kOpen = ResultLayer::kSlideSeconds + ResultLayer::kGateSeconds;

    void SetUp() override {
        ResultSceneTest::SetUp();
        // A failed ASSERT in the base SetUp leaves that function alone, not this one, so without
        // the check the code below would go on with a half-built fixture.
        if (HasFatalFailure()) {
            return;
        }
        // No end-of-stage ad loaded: the result scene follows the battle scene's slide at once.
        auto ads = std::make_unique<ScriptedAds>();
        // The raw pointer has to be taken before the move, since the unique_ptr is empty
        // afterwards.
        ads_ = ads.get();
        fortara::ServiceLocator::registerAds(std::move(ads));
        fortara::ServiceLocator::registerConfig(std::make_unique<fortara::NullConfig>());
        qv::set<saved::LastInterstitialTime>(std::int64_t{0});
    }

    void TearDown() override {
        // Undoes the registration made in SetUp before the base fixture takes down the rest.
        fortara::ServiceLocator::deregisterConfig();
        ResultSceneTest::TearDown();
    }

    // Gives null when no scene runs, when the running scene has no child with this tag, or when
    // that child is of another type. A non-null answer therefore also tells that the result scene
    // is the one on top.
    ResultLayer* resultOnTop() const {
        engine::Scene* running = director_->getRunningScene();
        return running ? dynamic_cast<ResultLayer*>(running->getChildByTag(ResultLayer::kRootTag)) : nullptr;
    }
    GameLayer* battleOnTop() const {
        engine::Scene* running = director_->getRunningScene();
        return running ? dynamic_cast<GameLayer*>(running->getChildByTag(GameLayer::kRootTag)) : nullptr;
    }
    // Every stage-start dialog shown in the running scene; `settled`: its pop-out over.
    std::vector<StageStartDialog*> dialogs(bool settled = true) const {
        // Walks the whole tree of the running scene with its own stack instead of recursion. It
        // needs a running scene, as the first node is used without a null check, and it goes on
        // below hidden nodes and below dialogs already found, so a second dialog anywhere is
        // counted too.
        std::vector<StageStartDialog*> found;
        std::vector<engine::Node*> open{director_->getRunningScene()};
        while (!open.empty()) {
            engine::Node* node = open.back();
            open.pop_back();
            auto* dialog = dynamic_cast<StageStartDialog*>(node);
            // With settled true a dialog must also be active; with false a visible one still
            // popping out counts. Checks that no dialog has appeared yet pass false, or one that
            // had just started would slip by.
            if (dialog && dialog->isVisible() && (dialog->isActive() || !settled)) {
                found.push_back(dialog);
            }
            for (engine::Node* child : node->getChildren()) {
                open.push_back(child);
            }
        }
        return found;
    }
    // Null means none or more than one, so a test that asserts a non-null result also proves that
    // exactly one dialog is up.
    StageStartDialog* dialog(bool settled = true) const {
        const std::vector<StageStartDialog*> shown = dialogs(settled);
        return shown.size() == 1 ? shown.front() : nullptr;
    }

    // The kills made in the running battle scene, the stage ended through the developer button,
    // and the battle scene's road run until its result scene has entered (its tally running).
    ResultLayer* endStage(GameLayer* battle, bool won, int kills = 0) {
        // EXPECT with an early return is used here because the ASSERT macros need a function
        // returning void. The null result is what makes the caller's own ASSERT stop the test.
        fortara::Level* level = battle->getGameWidget()->getLevel();
        EXPECT_NE(level, nullptr);
        if (!level) {
            return nullptr;
        }
        // The kills have to be made before the stage is ended, as the result scene tallies what
        // the level counted. They all go to enemy index 0, and the tests read them back from count
        // label 0.
        kill(level, level->getEnemyIndex(0), kills);
        if (won) {
            battle->onPassClicked(nullptr, 0);
        } else {
            battle->onFailClicked(nullptr, 0);
            // The revive offer runs out, then the game over shows.
            run(fortara::ReviveDialog::kCountdownDelaySeconds + fortara::ReviveDialog::kCountdownBarSeconds +
                fortara::ReviveDialog::kCountdownHideDelaySeconds + 0.5f + fortara::Game::kGameOverRiseSeconds +
                fortara::Game::kGameOverHoldSeconds + fortara::Game::kGameOverFadeSeconds);
        }
        // Waits out the battle scene's steps to its result scene one after the other, with 0.1 s
        // to spare so that rounding in the frame steps cannot leave the check a moment early.
        run(GameLayer::kResultWaitSeconds + GameLayer::kGateSeconds + GameLayer::kSlideSeconds + 0.1f);
        ResultLayer* result = resultOnTop();
        EXPECT_NE(result, nullptr);
        // Set back for each result scene, so that a second stage in the same test does not start
        // from the time counted for the first.
        tallySeconds_ = 0.f;
        return result;
    }
    // A battle pushed over the root at the stage, ended; the result scene returned.
    ResultLayer* reach(int stage, bool won, int kills = 0) {
        // A push that fails gives null, which is handed on as the result; each caller asserts it
        // before going further.
        battle_ = pushRunning(GameMode::Campaign, stage);
        return battle_ ? endStage(battle_, won, kills) : nullptr;
    }
    // The tally skipped and the gate open: the end buttons offered.
    void skipAndOpen(ResultLayer* result) {
        // The skip comes first because it ends the tally at once, while the gate still needs its
        // full entry time. An ASSERT that fails in this helper returns to the test without
        // stopping it; the failure is recorded and the test's later checks still run.
        tapNode(result->getSkipButton());
        ASSERT_TRUE(result->hasEnded());
        runTo(kOpen + 0.1f);
        ASSERT_EQ(result->getGateLayer()->getGateState(), GateLayer::Open);
    }
    engine::Node* button(ResultLayer* result, End end) const {
        switch (end) {
            case End::Continue:
                return result->getContinueButton();
            case End::Replay:
                return result->getReplayButton();
            case End::Back:
                return result->getBackButton();
        }
        return nullptr;
    }
    // The dialog's fight by a finger; the battle scene's entry run through.
    void fight(StageStartDialog* shown) {
        // The single frame lets the tap's scene change take effect before the time of the battle
        // scene's entry is counted; the 0.2 s at the end is slack.
        tapNode(shown->getButtonFight());
        frames(1);
        run(kSlideSeconds + kGateSeconds + 0.2f);
    }
    // For spots that have no node to aim at. Both touches carry the same finger id and the same
    // pixel with no frame between them, so this is a tap and not a drag.
    void tapPoint(const engine::Vec2& point) {
        const engine::Vec2 pixel = toFramePixel(point);
        view_->handleTouchBegan(1, pixel);
        view_->handleTouchEnded(1, pixel);
    }
    // The root counts as one: 1 is the root alone, 2 the root with a battle scene, 3 with the
    // result scene over that.
    std::size_t depth() const { return director_->getSceneStackSize(); }

    // Borrowed: the service locator was given the ownership in SetUp, so this must not be deleted
    // here.
    ScriptedAds* ads_ = nullptr;
};

// ---- continue and replay

TEST_F(ResultButtonsTest, ContinueAfterAWonStageOpensTheNextInTheSameBattleSceneAfterTheGateAndTheDialog) {
    ResultLayer* result = reach(12, true);
    ASSERT_NE(result, nullptr);
    skipAndOpen(result);
    // Read before continue is tapped, to show at the end that going on to stage 13 did not start
    // the count afresh.
    const int adCounter = battle_->getAdCounter();
    // Emptied so that the count of "effect 8" below covers the continue tap and not the skip tap
    // before it.
    audio_.clear();

    tapNode(result->getContinueButton());
    EXPECT_FALSE(result->getContinueButton()->isEnabled());
    EXPECT_FALSE(result->getReplayButton()->isEnabled());
    EXPECT_TRUE(result->getContinueButton()->isVisible()) << "disabled, not hidden";
    // The step from 12 to 13 is checked with no time run since the tap: the saved stage, its open
    // flag and the battle scene's level number change at once, before the gate has closed or the
    // dialog is up.
    EXPECT_EQ(qv::get<saved::Stage>(), 13u);
    EXPECT_TRUE((qv::get<saved::StageOpen>(std::uint64_t{13})));
    EXPECT_EQ(battle_->getGameWidget()->getLevelNo(), 13);
    EXPECT_EQ(std::count(audio_.begin(), audio_.end(), "effect 8"), 0) << "continue plays no click of its own";

    // Brackets the end of the gate's move: two frames short of its time it must still be moving,
    // and three frames later, one frame past its time, it must be closed.
    run(ResultLayer::kGateSeconds - 2 * kFrame);
    EXPECT_EQ(result->getGateLayer()->getGateState(), GateLayer::Moving);
    run(3 * kFrame);
    EXPECT_EQ(result->getGateLayer()->getGateState(), GateLayer::Closed);
    EXPECT_TRUE(dialogs(false).empty()) << "the dialog waits 0.1 s after the gate";
    run(ResultLayer::kDialogDelaySeconds + kFrame);
    StageStartDialog* shown = dialog(false);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getLevel(), 13);
    EXPECT_EQ(shown->getResultLayer(), result);
    run(0.5f);  // its pop-out

    // Two fingers on fight in one frame: one level, one pop.
    tapNode(shown->getButtonFight());
    // Sent before any frame has run, so the first tap's pop has not been carried out yet. If both
    // taps popped a scene, the depth below would be 1 instead of 2.
    tapNode(shown->getButtonFight());
    frames(1);
    EXPECT_EQ(depth(), 2u) << "only the result scene popped";
    EXPECT_EQ(battleOnTop(), battle_) << "the same battle scene";
    run(kSlideSeconds + kGateSeconds + 0.2f);
    EXPECT_EQ(gateState(battle_), GateLayer::Open);
    EXPECT_FALSE(paused(battle_));
    ASSERT_NE(battle_->getGameWidget()->getLevel(), nullptr);
    EXPECT_EQ(battle_->getGameWidget()->getLevel()->getLevelNo(), 13);
    EXPECT_EQ(battle_->getAdCounter(), adCounter) << "the scene's ad counter is kept";
}

TEST_F(ResultButtonsTest, TheDialogFollowsTheOutcomeAndFightOpensTheStageCapturedWhenItOpened) {
    // Each row gives the stage played, its outcome and the button tapped, then the stage the
    // dialog must show and the one that must be saved. In the last row stage 12 is won, the dialog
    // opens at 13 and two arrow presses bring it to 15, yet fight must start 13, the stage held
    // when the dialog opened.
    const struct {
        const char* name;
        int stage;
        bool won;
        End end;
        int arrows;  // presses of the dialog's next-stage arrow before fight
        int dialogStage;
        std::uint64_t savedStage;
    } cases[] = {
        {"continue after 250 wraps", 250, true, End::Continue, 0, 1, 1},
        {"replay after a loss", 7, false, End::Replay, 0, 7, 7},
        {"replay after a win", 12, true, End::Replay, 0, 12, 12},
        {"arrows moved before fight", 12, true, End::Continue, 2, 13, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResultLayer* result = reach(c.stage, c.won);
        ASSERT_NE(result, nullptr);
        skipAndOpen(result);
        // Continue is offered after a win alone; a lost stage leaves replay and back.
        EXPECT_EQ(result->getContinueButton()->isVisible(), c.won);
        tapNode(button(result, c.end));
        run(ResultLayer::kGateSeconds + ResultLayer::kDialogDelaySeconds + 0.5f);
        StageStartDialog* shown = dialog();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->getLevel(), c.dialogStage);
        for (int i = 0; i < c.arrows; ++i) {
            shown->onNextStageClicked(nullptr);
        }
        EXPECT_EQ(shown->getLevel(), c.dialogStage + c.arrows);
        fight(shown);
        ASSERT_EQ(battleOnTop(), battle_);
        ASSERT_NE(battle_->getGameWidget()->getLevel(), nullptr);
        EXPECT_EQ(battle_->getGameWidget()->getLevel()->getLevelNo(), c.dialogStage);
        EXPECT_EQ(qv::get<saved::Stage>(), c.savedStage);
        EXPECT_EQ(gateState(battle_), GateLayer::Open);
        // Drops this row's scenes, and the two frames let the pop take effect, so the next row
        // pushes its battle over the bare root.
        director_->popToRootScene();
        frames(2);
    }
}

// The back key or the pause button at each moment of the next stage's entry (the slide-in,
// then the gate opening): refused or answered, the entry always ends in a running stage with
// the side panels at home.
TEST_F(ResultButtonsTest, TheBackKeyOrPauseDuringTheNextStagesEntryAlwaysEndsInARunningStage) {
    // Adding 0.5 before the cast rounds to the nearest frame. A float product that lands just
    // below a whole number, say 47.9999, gives 48 and not 47.
    constexpr int kEntryFrames = static_cast<int>((kSlideSeconds + kGateSeconds) * 60.f + 0.5f);
    const struct {
        const char* press;
        int frame;  // frames after the one in which fight was tapped
    } rows[] = {
        {"back", 0},  {"back", 1},  {"back", 9},   {"back", 17},  {"back", 18},  {"back", 19},
        {"back", 30}, {"back", 47}, {"back", 48},  {"back", 49},  {"pause", 0},  {"pause", 9},
        {"pause", 18}, {"pause", 19}, {"pause", 33}, {"pause", 48}, {"pause", 49},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.press) + " at frame " + std::to_string(row.frame));
        // A battle scene of its own each time, and the stars of the rows before forgotten: no
        // end-of-stage ad or promotion comes between the result and its buttons.
        fortara::Preferences::getInstance().createDataAchievements();
        battle_ = pushRunning(GameMode::Campaign, 12);
        ASSERT_NE(battle_, nullptr);
        // Taken before the stage ends and the next entry moves the side panels, as the positions
        // they must have come back to at the end of the row.
        const engine::Vec2 leftHome = battle_->getLeftWidget()->getPosition();
        const engine::Vec2 rightHome = battle_->getRightWidget()->getPosition();
        ResultLayer* result = endStage(battle_, true);
        ASSERT_NE(result, nullptr);
        skipAndOpen(result);
        tapNode(result->getContinueButton());
        run(ResultLayer::kGateSeconds + ResultLayer::kDialogDelaySeconds + 0.5f);
        StageStartDialog* shown = dialog();
        ASSERT_NE(shown, nullptr);
        tapNode(shown->getButtonFight());
        frames(1);
        ASSERT_EQ(battleOnTop(), battle_);
        frames(row.frame);
        // Turned into a std::string because == on two const char pointers would compare addresses
        // and not the text.
        if (std::string(row.press) == "back") {
            pressBack();
        } else {
            battle_->onPauseClicked();
        }
        run(kSlideSeconds + kGateSeconds + 0.2f);
        // Time for a whole entry has run since the press, so the stage is now either running or
        // was paused by the press. A pause is accepted only for a press from one frame before the
        // entry's end onwards; an earlier one that leaves the stage paused fails the row.
        if (paused(battle_)) {
            // The press came once the stage ran and paused it; the back key plays again.
            EXPECT_GE(row.frame, kEntryFrames - 1);
            pressBack();
            run(kSlideSeconds + kGateSeconds + 0.2f);
        }
        EXPECT_FALSE(paused(battle_));
        EXPECT_EQ(gateState(battle_), GateLayer::Open);
        ASSERT_NE(battle_->getGameWidget()->getLevel(), nullptr);
        EXPECT_EQ(battle_->getGameWidget()->getLevel()->getState(), fortara::Level::Playing);
        // The Playing state alone would not show that the stage moves: the widget must also still
        // be scheduled for updates, or the level would stand still while its state looked right.
        EXPECT_TRUE(director_->getScheduler()->isUpdateScheduled(battle_->getGameWidget()));
        EXPECT_EQ(battle_->getLeftWidget()->getPosition(), leftHome);
        EXPECT_EQ(battle_->getRightWidget()->getPosition(), rightHome);
        director_->popToRootScene();
        frames(2);
    }
}

TEST_F(ResultButtonsTest, TwoStagesInARowInOneBattleSceneTallyEachStageOnItsOwn) {
    ResultLayer* first = reach(12, true, 3);
    ASSERT_NE(first, nullptr);
    const engine::RefPtr<ResultLayer> held = first;  // a new one cannot take its address
    skipAndOpen(first);
    EXPECT_EQ(countLabel(first, 0)->getString(), "3");
    tapNode(first->getContinueButton());
    run(ResultLayer::kGateSeconds + ResultLayer::kDialogDelaySeconds + 0.5f);
    ASSERT_NE(dialog(), nullptr);
    fight(dialog());
    ASSERT_EQ(battleOnTop(), battle_);

    // One kill after three in the first stage tells the faults apart: a count carried over would
    // show 4, a stale label 3, and only a fresh tally shows 1.
    ResultLayer* second = endStage(battle_, true, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // This tally plays out by itself instead of being skipped, so its end is reached by time
    // alone.
    runTo(6.f);
    ASSERT_TRUE(second->hasEnded());
    // Found by its text key and not by its place among the children, so other labels may be added
    // or moved without breaking the search.
    engine::Node* title = nullptr;
    for (engine::Node* child : second->getContentWidget()->getChildren()) {
        auto* text = dynamic_cast<fortara::MultilingualText*>(child);
        if (text && text->getKey() == "result_scene_stage_complete_key") {
            title = text;
        }
    }
    ASSERT_NE(title, nullptr);
    // The cast back holds because title is set only from a node that passed the dynamic_cast in
    // the loop.
    const std::string caption = static_cast<fortara::MultilingualText*>(title)->getString();
    EXPECT_NE(caption.find("13"), std::string::npos) << caption;
    EXPECT_EQ(caption.find("12"), std::string::npos) << caption;
    EXPECT_EQ(countLabel(second, 0)->getString(), "1") << "only the second stage's kills";
}

// ---- the dialog's ways out but fight

TEST_F(ResultButtonsTest, ATapOutsideTheDialogPopsEverySceneAboveTheRoot) {
    ResultLayer* result = reach(12, true);
    ASSERT_NE(result, nullptr);
    skipAndOpen(result);
    tapNode(result->getReplayButton());
    run(ResultLayer::kGateSeconds + ResultLayer::kDialogDelaySeconds + 0.5f);
    StageStartDialog* shown = dialog();
    ASSERT_NE(shown, nullptr);
    const engine::Rect box = worldRect(shown->getButtonFight()->getParent());
    const engine::Rect visible = view_->getVisibleRect();
    // The tap lands 2 points in from the visible corner. The dialog's box must start more than 4
    // points in, or the finger could touch the dialog and the test would prove nothing about the
    // outside.
    ASSERT_GT(box.getMinX(), visible.getMinX() + 4.f);
    tapPoint({visible.getMinX() + 2.f, visible.getMinY() + 2.f});
    frames(2);
    EXPECT_EQ(director_->getRunningScene(), base_.get());
    // Three scenes were stacked before the tap; a pop of the result scene alone would leave 2 and
    // the battle on top.
    EXPECT_EQ(depth(), 1u);
}

TEST_F(ResultButtonsTest, BuyAndTheCollectionLeadBackToANewDialogForTheCurrentStage) {
    ResultLayer* result = reach(12, true);
    ASSERT_NE(result, nullptr);
    skipAndOpen(result);
    tapNode(result->getContinueButton());
    run(ResultLayer::kGateSeconds + ResultLayer::kDialogDelaySeconds + 0.5f);
    StageStartDialog* first = dialog();
    ASSERT_NE(first, nullptr);
    const engine::RefPtr<StageStartDialog> held = first;  // a new one cannot take its address
    // The dialog now shows 14, while the stage to play is still 13. Each dialog that comes back
    // below must show 13, so the arrow's choice is lost with the dialog it was made in.
    first->onNextStageClicked(nullptr);  // what it shows is not what comes back

    // Buy: the shop at its tank tab; its back button brings a new dialog over the closed gate.
    first->onBuyClicked();
    run(0.5f);
    auto* shop = findIn<fortara::ShopDialog>(director_->getRunningScene());
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(shop->isActive());
    EXPECT_EQ(shop->getCurrentTab(), fortara::ShopDialog::kTabTank);
    // The shop keeps hold of the result scene it was opened from, and has no map layer, which is
    // how this road differs from one that starts at a map.
    EXPECT_EQ(shop->getResultLayer(), result);
    {
        // The tanks for sale, in the scroll view of the shop's content area.
        ASSERT_EQ(shop->getContentItems()->getChildrenCount(), 1u);
        auto* view = dynamic_cast<engine::ui::ScrollView*>(shop->getContentItems()->getChildren().front());
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->getInnerContainer()->getChildrenCount(), 1u);
        EXPECT_NE(dynamic_cast<fortara::ShopTankLayer*>(view->getInnerContainer()->getChildren().front()), nullptr);
    }
    EXPECT_EQ(shop->getMapLayer(), nullptr);
    EXPECT_TRUE(dialogs().empty());
    shop->onButtonBackClicked();
    run(0.5f);
    StageStartDialog* again = dialog();
    ASSERT_NE(again, nullptr) << "never a closed gate with nothing on it";
    const engine::RefPtr<StageStartDialog> heldAgain = again;  // nor can the next one take this
    EXPECT_NE(again, first);
    EXPECT_EQ(again->getLevel(), 13);
    EXPECT_EQ(again->getResultLayer(), result);
    EXPECT_EQ(result->getGateLayer()->getGateState(), GateLayer::Closed);

    // The collection: a pick stores the tank to play; its close brings a new dialog.
    again->onCollectionTankClicked();
    run(0.5f);
    EXPECT_TRUE(dialogs().empty());
    fortara::TankCollectionDialog* collection = findIn<fortara::TankCollectionDialog>(director_->getRunningScene());
    ASSERT_NE(collection, nullptr);
    ASSERT_TRUE(collection->isActive());
    EXPECT_EQ(collection->getMode(), fortara::ModeCollection::PickToPlay);
    ASSERT_TRUE(collection->getTankSelectCallback());
    // The pick is made through the callback instead of a tap on a tank. The saved value is checked
    // before the dialog closes, because the third dialog is made after that and must already show
    // tank 4.
    collection->getTankSelectCallback()(4);
    EXPECT_EQ(qv::get<saved::SelectedTank>(), 4);
    collection->hide();
    run(0.5f);
    StageStartDialog* third = dialog();
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third, again);
    EXPECT_EQ(third->getLevel(), 13);
    EXPECT_EQ(third->getTank(), 4) << "the new dialog shows the picked tank";
}

// ---- back

TEST_F(ResultButtonsTest, BackHidesTheDoubleRewardClosesTheGateSlidesThePanelOutAndPopsToTheRoot) {
    ResultLayer* result = reach(12, true);
    ASSERT_NE(result, nullptr);
    runTo(kOpen + 0.1f);
    ASSERT_FALSE(result->hasEnded());
    // While the tally runs the back key must be ignored: the gate stays open and the result scene
    // stays on top. The same key is pressed again after the skip, when it has to work.
    pressBack();
    frames(1);
    EXPECT_EQ(result->getGateLayer()->getGateState(), GateLayer::Open) << "the back key during the tally";
    EXPECT_EQ(resultOnTop(), result);

    tapNode(result->getSkipButton());
    ASSERT_TRUE(result->getDoubleRewardButton()->isVisible());
    // The panel's resting place, read before the back key, so that a smaller x halfway through the
    // slide shows it leaving to the left.
    const float panelX = result->getLeftWidget()->getPositionX();
    pressBack();
    EXPECT_FALSE(result->getDoubleRewardButton()->isVisible());
    run(ResultLayer::kGateSeconds + kFrame);
    EXPECT_EQ(result->getGateLayer()->getGateState(), GateLayer::Closed);
    // Stops halfway through the slide: the gate has closed, the panel has moved and the result
    // scene is still on top. The second half and two more frames bring the pop, which shows the
    // order of gate, slide, pop.
    run(ResultLayer::kSlideSeconds * 0.5f);
    EXPECT_LT(result->getLeftWidget()->getPositionX(), panelX) << "the panel slides out";
    EXPECT_EQ(resultOnTop(), result);
    run(ResultLayer::kSlideSeconds * 0.5f + 2 * kFrame);
    EXPECT_EQ(director_->getRunningScene(), base_.get());
    EXPECT_EQ(depth(), 1u);
}

TEST_F(ResultButtonsTest, AnEndButtonBeforeTheGateHasOpenedDoesNothingAndWorksOnceItHas) {
    for (End end : {End::Continue, End::Replay, End::Back}) {
        SCOPED_TRACE(name(end));
        ResultLayer* result = reach(12, true);
        ASSERT_NE(result, nullptr);
        // An early skip shows the end buttons while the panel still slides in.
        runTo(0.1f);
        tapNode(result->getSkipButton());
        ASSERT_TRUE(result->hasEnded());
        ASSERT_NE(result->getGateLayer()->getGateState(), GateLayer::Open);
        // Kept as a value to compare with, since the check is that the early tap changes nothing,
        // whatever the saved stage was.
        const std::uint64_t savedStage = qv::get<saved::Stage>();

        // This tap comes too early and must leave no trace. Were continue obeyed here, the level
        // number would already be 13 and the button disabled, and the later tap on it could do
        // nothing.
        tapNode(button(result, end));
        EXPECT_TRUE(result->getContinueButton()->isEnabled());
        EXPECT_TRUE(result->getReplayButton()->isEnabled());
        EXPECT_TRUE(result->getDoubleRewardButton()->isVisible());
        EXPECT_EQ(battle_->getGameWidget()->getLevelNo(), 12) << "no stage skipped";
        EXPECT_EQ(qv::get<saved::Stage>(), savedStage);

        runTo(kOpen + 0.1f);
        ASSERT_EQ(result->getGateLayer()->getGateState(), GateLayer::Open) << "the early tap left the gate alone";
        EXPECT_TRUE(dialogs().empty());
        tapNode(button(result, end));
        EXPECT_EQ(result->getGateLayer()->getGateState(), GateLayer::Moving) << "once open, the button acts";
        // One wait serves all three buttons: back needs the gate and then the panel's slide, the
        // other two the gate, the dialog's short delay and its pop-out.
        run(ResultLayer::kGateSeconds + ResultLayer::kSlideSeconds + 0.2f);
        if (end == End::Back) {
            EXPECT_EQ(director_->getRunningScene(), base_.get());
        } else {
            ASSERT_NE(dialog(), nullptr);
            EXPECT_EQ(dialog()->getLevel(), end == End::Continue ? 13 : 12);
        }
        director_->popToRootScene();
        frames(2);
    }
}

// ---- the try offer

TEST_F(ResultButtonsTest, TheTryOffersFreeButtonPlaysOnlyAfterAnEarnedVideo) {
    for (bool earned : {true, false}) {
        SCOPED_TRACE(earned ? "earned" : "not earned");
        ResultLayer* result = reach(12, true);
        ASSERT_NE(result, nullptr);
        skipAndOpen(result);
        // Loaded anew in each pass, as the pass before has played a video to its end.
        ads_->setVideoLoaded(ScriptedAds::Place::FreeRewardVideo, true);
        int plays = 0;
        // The callback counts into a local by reference, so the offer must be done with before the
        // loop body ends; the pop to the root at the bottom comes while the counter still lives.
        result->showTryLevelDialog("dialog_try_level_content_key", [&plays] { ++plays; });
        run(0.5f);
        auto* offer = findIn<fortara::TryLevelDialog>(director_->getRunningScene());
        ASSERT_NE(offer, nullptr);
        offer->onFreeClicked();
        EXPECT_EQ(plays, 0) << "not before the video has answered";
        // The video ends here and not on the tap, which lets the test look at the moment in
        // between. Only a video that ends as earned may start the level, once; the other leaves
        // the count at 0.
        ASSERT_TRUE(ads_->endVideo(earned));
        frames(2);
        EXPECT_EQ(plays, earned ? 1 : 0);
        director_->popToRootScene();
        frames(2);
    }
}

// ---- drawn at three frame sizes

struct FrameCase {
    const char* name;
    float width;
    float height;
};

class ResultButtonsScreenTest : public ResultButtonsTest, public ::testing::WithParamInterface<FrameCase> {
protected:
    // The one thing that differs from the parent fixture: its helpers run unchanged at the frame
    // size of the parameter.
    engine::Size frameSize() const override { return {GetParam().width, GetParam().height}; }
};

TEST_P(ResultButtonsScreenTest, TheEndButtonsShowInsideTheFrameAndFingersReachThem) {
    for (End end : {End::Continue, End::Replay, End::Back}) {
        SCOPED_TRACE(name(end));
        ResultLayer* result = reach(12, true);
        ASSERT_NE(result, nullptr);
        skipAndOpen(result);
        // The frame has to be drawn before the pixels under the button are read or a picture is
        // saved.
        drawFrame();
        if (end == End::Continue) {
            // Saved in one of the three passes, as the file name holds the frame size but not the
            // button, and the passes would write over each other.
            saveShot(std::string("result_buttons_") + GetParam().name);
        }
        engine::Node* node = button(result, end);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->isVisible());
        const engine::Rect box = worldRect(node);
        EXPECT_TRUE(insideVisibleArea(box)) << box.origin.x << ", " << box.origin.y << " " << box.size.width << " x "
                                            << box.size.height;
        // A visible flag and a good position do not prove that anything was drawn; an area of one
        // flat colour would mean the button left no picture there.
        EXPECT_FALSE(allOneColour(pixelsUnder(box)));

        tapNode(node);
        run(ResultLayer::kGateSeconds + ResultLayer::kSlideSeconds + 0.2f);
        if (end == End::Back) {
            EXPECT_EQ(director_->getRunningScene(), base_.get());
        } else {
            EXPECT_NE(dialog(), nullptr);
            if (end == End::Continue) {
                drawFrame();
                saveShot(std::string("result_buttons_dialog_") + GetParam().name);
            }
        }
        director_->popToRootScene();
        frames(2);
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, ResultButtonsScreenTest,
                         ::testing::Values(FrameCase{"480x320", 480.f, 320.f}, FrameCase{"320x240", 320.f, 240.f},
                                           FrameCase{"2400x1080", 2400.f, 1080.f}),
                         [](const ::testing::TestParamInfo<FrameCase>& info) {
                             // Makes the test name's suffix, so "480x320" becomes "480_320".
                             // GoogleTest accepts just letters, digits and underscores here and
                             // needs each suffix to be different, so two cases must not share a
                             // name.
                             std::string text = info.param.name;
                             for (char& c : text) {
                                 if (c == 'x') {
                                     c = '_';
                                 }
                             }
                             return text;
                         });

}  // namespace
}  // namespace fortara_test
