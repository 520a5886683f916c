// The co-op result scene's way on, on the manual clock: the stage reward paid once at set-up,
// the lost stage's high-score row, the continuation to the next or the same stage, a button
// pressed before it, the back key, and the scores of a side without a tank.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "fortara/scenes/CompanionResultFixture.h"
#include "managers/Preferences.h"
#include "online/GameInfo.h"
#include "scenes/GateLayer.h"
#include "sprites/Game.h"

namespace fortara_test {
namespace {

using fortara::ResultCompanionLayer;
namespace saved = fortara::saved;

// The one button the layout file puts on the content panel.
engine::ui::Button* goOnButton(ResultCompanionLayer* layer) {
    for (engine::Node* child : layer->getContentWidget()->getChildren()) {
        // The first button in child order is taken; without one the result is null, which the
        // caller has to check.
        if (auto* button = dynamic_cast<engine::ui::Button*>(child)) {
            return button;
        }
    }
    return nullptr;
}

// Stage 250 is the last one, so the stage after it is 1.
TEST_F(CompanionResultTest, APassedStagePaysOnceAtSetUpAndGoesOnToTheNextStage) {
    const struct {
        int stage;
        int next;
    } cases[] = {{7, 8}, {250, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        // Emptied first, so that a zero read at the end shows nothing was written during this
        // case.
        qv::set<saved::Hiscore>(fortara::HiscoreRow{"", 0u}, 0u);
        ResultCompanionLayer* layer = finish({c.stage, true});
        ASSERT_NE(layer, nullptr);
        // Checked before the clock is run on, while the reward row only shows 3 s in. The payment
        // therefore does not depend on the player staying for the tally.
        EXPECT_EQ(dollars(), dollarsBefore_ + 2000) << "paid before the reward shows";

        // Covered and shown again: a second entry pays nothing.
        director_->pushScene(engine::Scene::create());
        frames(2);
        director_->popScene();
        frames(2);
        EXPECT_EQ(dollars(), dollarsBefore_ + 2000);

        // Without kills the tally ends at 2.5 and the continuation follows 4 s later; the
        // remaining 0.6 s lets the gate close and the restart happen.
        runTo(2.5f + 4.6f);
        EXPECT_EQ(restarts("playNextOnlineMode"), 1u);
        EXPECT_EQ(restarts("replayOnlineMode"), 0u);
        EXPECT_EQ(layer->getGame()->getLevelNo(), c.next);
        EXPECT_EQ(fortara::DataManager::getInstance().getGameInfo()->level, c.next);
        EXPECT_EQ(qv::get<saved::Hiscore>(0u).second, 0u) << "a passed stage writes no high score";
        // Leaves this result scene before the next case plays its own stage.
        director_->popToRootScene();
        frames(2);
    }
}

// The score has to be stored before the stage ends, because setting up the result scene copies it
// to the high scores and then resets it to 0.
TEST_F(CompanionResultTest, AStageNotPassedPaysNothingWritesOneHighScoreRowAndReplaysTheStage) {
    for (std::uint64_t row = 0; row < 5; ++row) {
        qv::set<saved::Hiscore>(fortara::HiscoreRow{"", 0u}, row);
    }
    qv::set<saved::Score>(4321u);
    // 2023-11-14 22:13:20 UTC.
    clock_.setWallClockMicros(1'700'000'000'000'000);
    // The row's date depends on the zone: at two hours ahead of UTC this moment would already fall
    // on 15/11/2023.
    clock_.setZoneOffsetSeconds(0);
    ResultCompanionLayer* layer = finish({3, false});
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(dollars(), dollarsBefore_);
    EXPECT_EQ(qv::get<saved::Hiscore>(0u), (fortara::HiscoreRow{"14/11/2023", 4321u}));
    EXPECT_EQ(qv::get<saved::Hiscore>(1u).second, 0u);
    EXPECT_EQ(qv::get<saved::Score>(), 0u) << "the run reset";

    runTo(2.5f + 4.6f);
    EXPECT_EQ(restarts("replayOnlineMode"), 1u);
    EXPECT_EQ(restarts("playNextOnlineMode"), 0u);
    EXPECT_EQ(layer->getGame()->getLevelNo(), 3);
    EXPECT_EQ(dollars(), dollarsBefore_);
}

TEST_F(CompanionResultTest, AButtonPressedBeforeTheContinuationRestartsTheMatchOnce) {
    ResultCompanionLayer* layer = finish({1, true});
    ASSERT_NE(layer, nullptr);
    engine::ui::Button* button = goOnButton(layer);
    ASSERT_NE(button, nullptr);
    runTo(0.1f);
    tapNode(button);  // the gate still opens: nothing
    // The gate is open by now, and the continuation at 6.5 s is still far off, so a restart can
    // only come from the taps.
    runTo(1.5f);
    EXPECT_EQ(layer->getGateLayer()->getGateState(), fortara::GateLayer::Open);
    tapNode(button);
    tapNode(button);
    runTo(2.1f);
    EXPECT_EQ(restarts("playNextOnlineMode"), 1u);
    // The continuation would have restarted the match by 7.1 s. A second restart would also have
    // moved the level on to 3.
    runTo(8.f);  // past the continuation
    EXPECT_EQ(restarts("playNextOnlineMode"), 1u);
    EXPECT_EQ(restarts("replayOnlineMode"), 0u);
    EXPECT_EQ(layer->getGame()->getLevelNo(), 2);
}

TEST_F(CompanionResultTest, TheBackKeyDoesNothing) {
    ResultCompanionLayer* layer = finish({1, false});
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->getBackButton(), nullptr);
    EXPECT_FALSE(layer->getBackButton()->isVisible());
    // Waits for the open gate, so the key is not ignored merely because the gate is still moving.
    runTo(1.5f);
    pressBack();
    // A second after the key and well before the continuation at 6.5 s, so a closing gate here
    // could only be the key's doing.
    runTo(2.5f);
    EXPECT_EQ(layer->getGateLayer()->getGateState(), fortara::GateLayer::Open);
    EXPECT_EQ(restarts("replayOnlineMode"), 0u);
    EXPECT_EQ(result(), layer);
}

// The score comes from the side's tank, the kills from the tally: without the partner's tank 900
// becomes 0, but the 2 kills still count.
TEST_F(CompanionResultTest, EachSideShowsItsTanksScoreAndASideWithoutATankShowsZero) {
    for (const bool partnerTank : {true, false}) {
        SCOPED_TRACE(partnerTank ? "partner's tank" : "no partner's tank");
        CompanionStage played{1, true, {1, 0, 0, 0}, {2, 0, 0, 0}, partnerTank};
        played.myScore = 1500;
        played.partnerScore = 900;
        ResultCompanionLayer* layer = finish(played);
        ASSERT_NE(layer, nullptr);
        // Two partner kills put the score row at 2.5 + 0.3 = 2.8 s.
        runTo(3.f);
        EXPECT_EQ(textAt(layer, {-150.f, -105.f}), "1500");
        EXPECT_EQ(textAt(layer, {150.f, -105.f}), partnerTank ? "900" : "0");
        EXPECT_EQ(textAt(layer, {60.f, 15.f}), "2") << "the partner's tally is kept";
        EXPECT_EQ(textAt(layer, {150.f, 45.f}), "2/20");
        director_->popToRootScene();
        frames(2);
    }
}

}  // namespace
}  // namespace fortara_test
