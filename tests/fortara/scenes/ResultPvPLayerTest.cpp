// The duel's result scene pushed by the battle scene at the end of a duel, on the manual clock:
// the outcome and its payment per list of tanks, the win counted once per duel, the lost
// stage's high score, back and replay and when they act, the players' pictures, and a layout
// file with members missing or of another kind.
#include <android/log.h>
#include <android/log/LogCapture.h>

#include <algorithm>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "Utils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "sfs2x/requests/JoinRoomRequest.h"
#include "fixtures/screens/PictureHost.h"
#include "fortara/scenes/ResultPvPFixture.h"
#include "fortara/scenes/StandInServerFixture.h"
#include "managers/DownloadImage.h"
#include "online/SmartfoxLayer.h"
#include "online/UserInfo.h"
#include "scenes/GateLayer.h"
#include "sprites/MultilingualText.h"

namespace fortara_test {
namespace {

using fortara::GameLayer;
using fortara::GameMode;
using fortara::GateLayer;
using fortara::ResultPvPLayer;

constexpr const char* kWin = "result_pvp_dialog_win_key";
constexpr const char* kDraw = "result_pvp_dialog_draw_key";
constexpr const char* kLose = "result_pvp_dialog_lose_key";

// Gives a printable word for a null text or a text without a key, so a mismatch fails the
// comparison with a readable message instead of dereferencing null.
std::string keyOf(const fortara::MultilingualText* text) {
    return text && text->getKey() ? *text->getKey() : std::string("(none)");
}

GameMode sharedMode() { return fortara::DataManager::getInstance().getGameInfo()->mode; }

// ---- the outcome

struct OutcomeCase {
    // One row: the list of tanks, then the word keys and coin texts expected on both sides, and
    // what the local wallet gains or loses. The partner's coins are only shown text, so they have
    // no wallet column.
    const char* name;
    std::vector<ResultPvPTest::Tank> tanks;
    const char* mine;
    const char* partners;
    const char* myCoins;
    const char* partnersCoins;
    int walletChange;
};

// An absent partner is not the same as a partner without points: 0 against 0 is a draw worth +5,
// while a list with only the local tank, also at 0, is a win worth +10. The row with the partner
// first shows that sides are not told apart by their place in the list.
TEST_F(ResultPvPTest, TheOutcomeFollowsBothSidesPointsAndPaysOnlyTheLocalSide) {
    constexpr int me = kMe;
    constexpr int partner = kPartner;
    const OutcomeCase cases[] = {
        {"3 and 1",                  {{me, 3}, {partner, 1}}, kWin,  kLose, "+10", "-5",  +10},
        {"1 and 3",                  {{me, 1}, {partner, 3}}, kLose, kWin,  "-5",  "+10", -5},
        {"2 and 2",                  {{me, 2}, {partner, 2}}, kDraw, kDraw, "+5",  "+5",  +5},
        {"0 and 0",                  {{me, 0}, {partner, 0}}, kDraw, kDraw, "+5",  "+5",  +5},
        {"an empty list",            {},                      kDraw, kDraw, "+5",  "+5",  +5},
        {"only the local tank",      {{me, 0}},               kWin,  kLose, "+10", "-5",  +10},
        // A resynchronised list: the partner's tank first.
        {"the partner's tank first", {{partner, 1}, {me, 3}}, kWin,  kLose, "+10", "-5",  +10},
    };
    for (const OutcomeCase& row : cases) {
        SCOPED_TRACE(row.name);
        // The wallet goes back to 100 before each row, so the expected balance never depends on
        // the rows before: a loss must read 95, a draw 105 and a win 110.
        setCoins(kCoinsBefore);
        // The win count is not reset between rows, so it is compared with its value just before
        // the duel.
        const std::int64_t winsBefore = duelWins();
        ResultPvPLayer* shown = shownResult(row.tanks);
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isSetUp());
        EXPECT_EQ(keyOf(shown->getMyResult()), row.mine);
        EXPECT_EQ(keyOf(shown->getFriendResult()), row.partners);
        EXPECT_EQ(shown->getMyResultCoin()->getString(), row.myCoins);
        EXPECT_EQ(shown->getFriendResultCoin()->getString(), row.partnersCoins);
        EXPECT_EQ(coins(), kCoinsBefore + row.walletChange);
        // This compares pointers, not text. It works because the rows take their keys from the
        // same kWin, kDraw and kLose constants.
        EXPECT_EQ(duelWins(), winsBefore + (row.mine == kWin ? 1 : 0));
        // Removes the result and the battle below it, so the next row starts its own duel from the
        // base scene.
        popAll();
    }
}

TEST_F(ResultPvPTest, TwoWinsInARowCountTwiceAndASecondEntryNeitherPaysNorCounts) {
    GameLayer* battle = runningOnline(GameMode::PvP);
    ASSERT_NE(battle, nullptr);
    setTanks(battle, {{kMe, 3}, {kPartner, 1}});
    ResultPvPLayer* shown = endDuel(battle, true);
    ASSERT_NE(shown, nullptr);
    run(kEntrySeconds + 0.1f);
    ASSERT_EQ(duelWins(), 1);
    // The saved table is the compact text.
    const std::string saved = qv::get<fortara::saved::Achievements>();
    // Parsing and dumping again gives the text without spaces or line breaks and with sorted keys,
    // so equality means the table was saved in just that form.
    EXPECT_EQ(saved, nlohmann::json::parse(saved).dump());

    // Something over the screen and gone again: a second entry.
    director_->pushScene(engine::Scene::create());
    // Covering the result and uncovering it makes the same object enter twice. The payment, the
    // count and the gate's opening must belong to the first entry only.
    frames(2);
    director_->popScene();
    frames(2);
    ASSERT_EQ(result(), shown);
    run(kEntrySeconds + 0.1f);
    // Still 110: a second payment would make it 120.
    EXPECT_EQ(coins(), kCoinsBefore + 10);
    EXPECT_EQ(duelWins(), 1);
    EXPECT_EQ(shown->getGateLayer()->getGateState(), GateLayer::Open) << "the gate stays as it was";

    // Replay, the server starts the duel again, and it is won again.
    battle->getGameWidget()->getLobby()->setStartGameCallback({});
    // The lobby's start callback was emptied just above, so the one found after the gate has
    // closed must have been set by this replay.
    shown->onReplayClicked();
    run(ResultPvPLayer::kGateSeconds + 0.1f);
    // The callback is held in a local and called by hand, in place of the server's start message.
    const fortara::SmartfoxLayer::StartGameCallback start = battle->getGameWidget()->getLobby()->getStartGameCallback();
    ASSERT_TRUE(start);
    start();
    frames(2);
    ASSERT_EQ(result(), nullptr) << "the result popped itself";
    // Gives the restarted battle time to open and the spawn shield time to run out before its duel
    // is ended.
    run(kEntrySeconds + fortara::Player::kSpawnShieldSeconds);
    // The restarted level's tank is given the local id again, since setTanks sets points but no
    // ids.
    player(battle)->setId(kMe);
    setTanks(battle, {{kMe, 2}, {kPartner, 0}});
    ASSERT_NE(endDuel(battle, true), nullptr);
    // Both duels ran in the same battle scene, so the count is kept per duel and not per scene.
    EXPECT_EQ(duelWins(), 2);
}

// The result is only loaded here, never pushed, which shows that the high score row and the reset
// come from loading and not from entering the scene.
TEST_F(ResultPvPTest, ALostStageWritesOneHighScoreRowAndResetsTheRunWhileTheLayoutLoads) {
    GameLayer* layer = runningOnline(GameMode::PvP);
    ASSERT_NE(layer, nullptr);
    // Equal points in both rounds leave the level's done flag as the only thing that differs
    // between them.
    setTanks(layer, {{kMe, 1}, {kPartner, 1}});
    // The passed round has to come first: it must leave the table empty, and the lost round then
    // writes its row at index 0. The other way round, the lost round's row would still be there
    // when the passed one looks for none.
    for (const bool passed : {true, false}) {
        SCOPED_TRACE(passed ? "passed" : "not passed");
        // Set again in each round, because a lost round brings the score down to 0.
        qv::set<fortara::saved::Score>(4321);
        layer->getGameWidget()->getLevel()->setDone(passed);
        // The node gets no parent, so this pointer is what keeps it alive until the round ends.
        engine::RefPtr<ResultPvPLayer> loaded(ResultPvPLayer::openNode(layer->getGameWidget()));
        ASSERT_NE(loaded.get(), nullptr);
        const fortara::HiscoreRow first = qv::get<fortara::saved::Hiscore>(0);
        EXPECT_EQ(qv::get<fortara::saved::Hiscore>(1).first, "") << "one row at most";
        if (passed) {
            EXPECT_EQ(first.first, "");
            EXPECT_EQ(qv::get<fortara::saved::Score>(), 4321u);
        } else {
            EXPECT_EQ(first.first, fortara::Utils::getCurrentDateInString(0));
            EXPECT_EQ(first.second, 4321u);
            EXPECT_EQ(qv::get<fortara::saved::Score>(), 0u) << "the run reset";
        }
    }
}

// ---- back and replay

TEST_F(ResultPvPTest, BackSetsCampaignLeavesClosesTheGateSlidesOutThenShowsTheRoot) {
    // The button and the back key must lead to the same steps, so both go through the same checks.
    for (const bool key : {false, true}) {
        SCOPED_TRACE(key ? "the back key" : "the button");
        ResultPvPLayer* shown = shownResult({{kMe, 1}, {kPartner, 0}});
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(sharedMode(), GameMode::PvP);
        // Taken while the panel is at rest; the slide out moves it to the left, to a smaller x.
        const float panelX = shown->getLeftWidget()->getPositionX();
        key ? pressBack() : tapNode(shown->getBackButton());
        // The mode changes at the press itself, before the gate has moved, so it doesn't wait for
        // the scene to go.
        EXPECT_EQ(sharedMode(), GameMode::Campaign);
        EXPECT_EQ(shown->getGateLayer()->getGateState(), GateLayer::Moving);
        // Just past the gate's closing: long enough for the slide to have begun, too short for it
        // to have ended, so the result is still on top.
        run(ResultPvPLayer::kGateSeconds + 0.05f);
        EXPECT_EQ(shown->getGateLayer()->getGateState(), GateLayer::Closed);
        EXPECT_LT(shown->getLeftWidget()->getPositionX(), panelX) << "the slide follows the gate";
        EXPECT_EQ(result(), shown);
        run(ResultPvPLayer::kSlideSeconds + 0.1f);
        // The battle scene lay between the result and the base, so leaving goes down to the root
        // and not just one scene back.
        EXPECT_EQ(director_->getRunningScene(), base_.get());
        popAll();
    }
}

// The two conditions are tried one at a time: the button is shown again before the panel is
// disabled, so the second press can be stopped by the panel alone.
TEST_F(ResultPvPTest, TheBackKeyActsOnlyWhileThePanelIsEnabledAndBackShows) {
    ResultPvPLayer* shown = shownResult({{kMe, 1}, {kPartner, 0}});
    ASSERT_NE(shown, nullptr);
    shown->getBackButton()->setVisible(false);
    pressBack();
    shown->getBackButton()->setVisible(true);
    shown->getLeftWidget()->setEnabled(false);
    pressBack();
    // A leave started by mistake would have time to move the gate within this second.
    run(1.f);
    EXPECT_EQ(sharedMode(), GameMode::PvP);
    EXPECT_EQ(shown->getGateLayer()->getGateState(), GateLayer::Open);
    EXPECT_EQ(result(), shown);
}

TEST_F(ResultPvPTest, APressWhileTheGateStillOpensDoesNothing) {
    GameLayer* layer = runningOnline(GameMode::PvP);
    ASSERT_NE(layer, nullptr);
    setTanks(layer, {{kMe, 1}, {kPartner, 0}});
    ResultPvPLayer* shown = endDuel(layer, true);
    ASSERT_NE(shown, nullptr);
    // Stops after the panel's slide but before the gate's opening has ended, the part of the entry
    // in which presses must be ignored.
    run(ResultPvPLayer::kSlideSeconds + 0.1f);
    ASSERT_EQ(shown->getGateLayer()->getGateState(), GateLayer::Moving);
    layer->getGameWidget()->getLobby()->setStartGameCallback({});
    // The handlers are called directly, so it is their own check of the gate that is tested and
    // not whether a touch gets to the buttons.
    shown->onBackClicked();
    shown->onReplayClicked();
    // Long enough for the opening to finish, and for a press that was merely put off to show its
    // effect.
    run(2.f);
    EXPECT_EQ(sharedMode(), GameMode::PvP);
    EXPECT_EQ(result(), shown);
    EXPECT_EQ(shown->getGateLayer()->getGateState(), GateLayer::Open);
    EXPECT_FALSE(layer->getGameWidget()->getLobby()->getStartGameCallback()) << "no replay asked";
    // Replay takes the partner's tank off the list, so two tanks left is a second sign that it did
    // not run.
    EXPECT_EQ(layer->getGameWidget()->getLevel()->getPlayers().size(), 2u);
}

TEST_F(ResultPvPTest, ReplayClicksClosesTheGateThenAsksTheBattleToReplayKeepingTheRoom) {
    ResultPvPLayer* shown = shownResult({{kMe, 1}, {kPartner, 0}});
    ASSERT_NE(shown, nullptr);
    fortara::Game* game = shown->getGame();
    // Emptied so that a callback found later can only come from the replay.
    game->getLobby()->setStartGameCallback({});
    audio_.clear();
    shown->onReplayClicked();
    EXPECT_EQ(std::count(audio_.begin(), audio_.end(), "effect 8"), 1);
    EXPECT_EQ(shown->getGateLayer()->getGateState(), GateLayer::Moving);
    EXPECT_FALSE(game->getLobby()->getStartGameCallback()) << "not before the gate has closed";
    run(ResultPvPLayer::kGateSeconds + 0.1f);
    EXPECT_TRUE(game->getLobby()->getStartGameCallback());
    EXPECT_EQ(game->getLevel()->getPlayers().size(), 1u) << "the partner's tank left the list";
    EXPECT_EQ(sharedMode(), GameMode::PvP) << "still in the duel's room";
    EXPECT_EQ(result(), shown) << "shown until the server starts the duel";
    // The gate is closed by now, so another click must neither remove the result nor start
    // anything that does within the next second.
    shown->onReplayClicked();
    run(1.f);
    EXPECT_EQ(result(), shown);
}

// ---- back against the stand-in game server

// The duel's room on the stand-in server on loopback TCP: the lobby logged in as a guest and in
// the room, the partner a client stand-in in the same room.
class ResultPvPServerTest : public WithStandInServer<ResultPvPTest> {
protected:
    // Prepares both users before a test body runs. The order matters: the room must exist before
    // the partner can join it, and a failed base setup stops here because there would be no lobby
    // to work with.
    void SetUp() override {
        WithStandInServer<ResultPvPTest>::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        room_ = joinNewRoom();
        ASSERT_NE(room_, 0);
        partner_ = addPeer("partner-guest");
        ASSERT_NE(partner_, nullptr);
        partner_->client()->Send(boost::make_shared<Sfs2X::Requests::JoinRoomRequest>(room_));
        // The partner has to be in the room before the test starts, as a user outside it would not
        // be told that someone left.
        ASSERT_TRUE(stepUntil([&] { return partner_->count(Sfs2X::Core::SFSEvent::ROOM_JOIN) > 0; }));
    }

    std::int32_t room_ = 0;
    // Not deleted by this class; it is the peer that addPeer returned.
    ClientPeer* partner_ = nullptr;
};

TEST_F(ResultPvPServerTest, BackLeavesTheRoomThePartnerSeesTheUserLeaveAndTheRootShows) {
    // The battle is pushed directly here, so the shared mode is set by hand to match.
    fortara::DataManager::getInstance().getGameInfo()->mode = GameMode::PvP;
    GameLayer* layer = pushRunning(GameMode::PvP, 1);
    ASSERT_NE(layer, nullptr);
    run(fortara::Player::kSpawnShieldSeconds + 0.5f);
    // The server gives out the user id at login, so the tank takes that id instead of the fixed
    // kMe.
    const std::int32_t me = ::ServerConnector::GetInstance()->myUserId;
    player(layer)->setId(me);
    ResultPvPLayer* shown = endDuel(layer, true);
    ASSERT_NE(shown, nullptr);
    run(kEntrySeconds + 0.1f);

    tapNode(shown->getBackButton());
    // The notice travels over real sockets, so the test steps until it arrives instead of running
    // a fixed time.
    ASSERT_TRUE(stepUntil([&] { return partner_->count(Sfs2X::Core::SFSEvent::USER_EXIT_ROOM) > 0; }))
        << "the partner sees the user leave";
    // At least one such event exists after the wait above, so this loop can't pass by finding
    // nothing to check.
    for (const auto& event : partner_->events()) {
        if (*event->Type() == *Sfs2X::Core::SFSEvent::USER_EXIT_ROOM) {
            EXPECT_EQ(event->Params()->GetUser("user")->Id(), me);
            EXPECT_EQ(event->Params()->GetRoom("room")->Id(), room_);
        }
    }
    // The partner may hear of the leave while the gate and the slide are still running here, so
    // the root scene is waited for separately.
    EXPECT_TRUE(stepUntil([&] { return director_->getRunningScene() == base_.get(); }));
}

// ---- pictures

TEST_F(ResultPvPTest, BothPicturesAreAskedForAndFillTheirBoxesAFailedOneKeepsThePlaceholder) {
    // Ids and names are filled in before the duel ends, because the result reads them when it is
    // built.
    auto& store = fortara::DataManager::getInstance();
    store.getMyInfo()->id = "1111";
    store.getMyInfo()->name = "Ana";
    store.getFriendInfo()->id = "2222";
    store.getFriendInfo()->name = "Bo";
    PictureHost host;
    // One picture arrives and the other gets a 404, so success and failure are seen side by side.
    // The 64 by 48 size differs from the box, which makes the scaling visible.
    host.serve("1111", engine::testing::LoopbackHttpServer::Reply(200, pngPicture(64, 48)));
    host.serve("2222", engine::testing::LoopbackHttpServer::Reply(404, "gone"));

    GameLayer* layer = runningOnline(GameMode::PvP);
    ASSERT_NE(layer, nullptr);
    setTanks(layer, {{kMe, 1}, {kPartner, 0}});
    // Holds a reference, so the result stays valid through the waits below.
    engine::RefPtr<ResultPvPLayer> shown(endDuel(layer, true));
    ASSERT_NE(shown.get(), nullptr);
    EXPECT_EQ(shown->getMyName()->getString(), "Ana");
    EXPECT_EQ(shown->getFriendName()->getString(), "Bo");
    EXPECT_EQ(shown->getMyName()->getFontName(), ResultPvPLayer::kNameFont);
    EXPECT_EQ(shown->getMyAvatarUrl(), PictureHost::urlOf("1111"));
    EXPECT_EQ(shown->getFriendAvatarUrl(), PictureHost::urlOf("2222"));
    waitForTransfers();
    frames(3);
    // Both boxes are the placeholder's frame in the layout file.
    engine::SpriteFrame* placeholder =
        engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("avatar-default.png");
    ASSERT_NE(placeholder, nullptr);
    const engine::Size box = placeholder->getOriginalSize();
    engine::Sprite* mine = shown->getMyAvatar();
    engine::Sprite* theirs = shown->getFriendAvatar();
    ASSERT_NE(mine->getTexture(), placeholder->getTexture());
    EXPECT_EQ(mine->getTexture(), director_->getTextureCache()->getTextureForKey(PictureHost::urlOf("1111")));
    EXPECT_NE(mine->getContentSize().width, box.width) << "the picture's own size, scaled";
    // Each axis has its own scale, the box's side divided by the picture's, so the picture fills
    // the box even when its proportions differ.
    EXPECT_FLOAT_EQ(mine->getContentSize().width * mine->getScaleX(), box.width);
    EXPECT_FLOAT_EQ(mine->getContentSize().height * mine->getScaleY(), box.height);
    EXPECT_EQ(theirs->getTexture(), placeholder->getTexture());
    // A failed download leaves the sprite's scale alone as well as its texture.
    EXPECT_FLOAT_EQ(theirs->getScaleX(), 1.f);
    // Taken out of the cache so that a later test using the same address can't be answered with
    // this picture.
    director_->getTextureCache()->removeTextureForKey(PictureHost::urlOf("1111"));
}

TEST_F(ResultPvPTest, APictureArrivingAfterTheScreenLeftReachesNothing) {
    auto& store = fortara::DataManager::getInstance();
    store.getMyInfo()->id = "1111";
    store.getFriendInfo()->id = "2222";
    {
        PictureHost host;
        for (const char* id : {"1111", "2222"}) {
            engine::testing::LoopbackHttpServer::Reply reply(200, pngPicture(32, 32));
            // Held replies are not sent until the server's gate opens, which puts their arrival
            // after the result has gone.
            reply.held();
            host.serve(id, reply);
        }
        ResultPvPLayer* shown = shownResult({{kMe, 1}, {kPartner, 0}});
        ASSERT_NE(shown, nullptr);
        shown->onBackClicked();
        // Leaving takes one gate and one slide, the same two lengths that make up the entry.
        run(kEntrySeconds + 0.2f);
        ASSERT_EQ(director_->getRunningScene(), base_.get());
        frames(3);  // the result and the battle freed
        host.server().openGate();
        waitForTransfers();
        frames(3);  // under the sanitizers a freed screen reached would stop here
        // Proves that the picture did arrive and was stored; without this the test could pass
        // because nothing had been delivered.
        EXPECT_NE(director_->getTextureCache()->getTextureForKey(PictureHost::urlOf("1111")), nullptr);
    }
    for (const char* id : {"1111", "2222"}) {
        director_->getTextureCache()->removeTextureForKey(PictureHost::urlOf(id));
    }
}

// ---- a damaged layout file

TEST_F(ResultPvPTest, MembersMissingOrOfAnotherKindLogOneLineEachAndTheScreenStillRuns) {
    // Builds a child of the given class, without properties, that the layout binds to the named
    // member of its root.
    const auto node = [](const char* cls, const char* member) {
        return nlohmann::json{
            {"class", cls}, {"member", {{"name", member}, {"target", "root"}}}, {"properties", nlohmann::json::array()}};
    };
    // No gate, no names, no pictures; the coin labels and a result word of other kinds.
    useLayout({{"class", "ResultPvPLayer"},
               {"properties", nlohmann::json::array()},
               {"children",
                {node("UIWidget", "widgetLeft"), node("UIText", "myResultCoin"), node("Sprite", "friendResultCoin"),
                 node("UIText", "myResult"), node("UIButton", "buttonBack")}}});
    GameLayer* layer = runningOnline(GameMode::PvP);
    ASSERT_NE(layer, nullptr);
    setTanks(layer, {{kMe, 3}, {kPartner, 1}});
    // Capturing starts after the battle is running and before the duel ends, so it covers the
    // loading of the damaged layout.
    android::ScopedLogCapture capture(false);
    ResultPvPLayer* shown = endDuel(layer, true);
    ASSERT_NE(shown, nullptr);
    std::size_t lines = 0;
    for (const android::LogEntry& entry : capture.entries(ANDROID_LOG_ERROR)) {
        lines += entry.text.find("file: ResultPvPLayer ") != std::string::npos ? 1 : 0;
    }
    // Three members have the wrong kind: myResultCoin, friendResultCoin and myResult. The panel
    // and the back button fit, and members left out of the layout add no line with this text.
    EXPECT_EQ(lines, 3u);
    EXPECT_EQ(shown->getMyResultCoin(), nullptr);
    EXPECT_EQ(shown->getFriendResultCoin(), nullptr);
    EXPECT_EQ(shown->getMyResult(), nullptr);
    EXPECT_EQ(shown->getGateLayer(), nullptr);
    // Payment depends on the tanks' points and not on the labels, so 3 against 1 still brings the
    // wallet to 110.
    EXPECT_EQ(coins(), kCoinsBefore + 10) << "the outcome is still paid";

    run(kEntrySeconds);
    // With no gate to close, leaving must still work, and the second press must not start another
    // leave.
    pressBack();
    pressBack();
    run(1.f);
    EXPECT_EQ(director_->getRunningScene(), base_.get()) << "one pop to the root";
}

}  // namespace
}  // namespace fortara_test
