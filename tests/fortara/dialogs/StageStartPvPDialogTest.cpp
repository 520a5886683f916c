// The duel room opened by the lobby over a running scene, drawn headless: the game's lobby,
// connector and online data store against the stand-in game server with its lobby extension on
// loopback, a partner client stand-in peer in the same server room, the build's sheets,
// layouts, strings and maps, the wallet and saved data in the test's folder; the players'
// pictures from a loopback picture host.
#include <android/log.h>
#include <android/log/LogCapture.h>

#include <algorithm>
#include <functional>
#include <tuple>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Text.h"
#include "fixtures/screens/PictureHost.h"
#include "fortara/online/LobbyServerFixture.h"
#include "iap/GStoreAssets.h"
#include "iap/IAPManager.h"
#include "managers/DownloadImage.h"
#include "managers/PopupManager.h"
#include "managers/Preferences.h"
#include "dialogs/InfoDialog.h"
#include "dialogs/StageStartPvPDialog.h"
#include "scenes/GameLayer.h"
#include "sprites/MultilingualButton.h"
#include "sprites/MultilingualText.h"

namespace fortara_test {
namespace {

using fortara::Difficulty;
using fortara::GameInfo;
using fortara::GameMode;
using fortara::StageStartPvPDialog;
using fortara::UserInfo;
using qv::stagekit::Dialog;
using Sfs2X::Util::ClientTestControl;
using Sfs2X::Util::RecordedRequest;
namespace saved = fortara::saved;

// Frames stepped after a show, a hide or a tap so that the change has settled before anything is
// checked. At the 60 frames a second that kHideFrames counts with, 30 frames are half a second,
// and kHideFrames comes to 150.
constexpr int kShowFrames = 30;
// The 2 s before the room hides, and its hide.
constexpr int kHideFrames = 2 * 60 + kShowFrames;
// SetUp fills the wallet with exactly this sum, so a paid match reads as a balance of 0 and an
// unpaid one as 5.
constexpr std::int32_t kTicketPrice = 5;

// Brings the lobby to the point where a duel room can open: a partner peer, a server room created
// and joined, and coins for one ticket. The tests then open the room, call its handlers directly
// with reports and answers, and judge it by the recorded requests, the wallet, the saved match
// count, the toasts and the scene stack.
class PvPRoomTest : public LobbyServerTest {
protected:
    std::vector<std::string> sheets() const override {
        return {"button-sheet", "dialog-sheet", "loading-sheet", "common-sheet", "ui-sheet",
                "tank-0-sheet", "tank-1-sheet", "tank-2-sheet", "terrain-sheet"};
    }

    void SetUp() override {
        LobbyServerTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so it has to be
        // looked for here before the lobby is used.
        if (HasFatalFailure()) {
            return;
        }
        fortara::IAPManager::getInstance().initialize();
        auto* files = engine::FileUtils::getInstance();
        std::vector<std::string> paths = files->getSearchPaths();
        // Inserted ahead of the existing paths, so a bare file name is looked up in these two
        // folders first.
        paths.insert(paths.begin(), {"map", "interfaces"});
        files->setSearchPaths(paths);
        partner_ = addPeer("PARTNER");
        ASSERT_NE(partner_, nullptr);
        bool joined = false;
        // The join is asked for inside the create callback because the room id is known only from
        // there. stepUntil then runs until the join callback has set `joined`.
        lobby_->requestCreateRoom([&](bool ok, int id) {
            room_ = id;
            if (ok) lobby_->requestJoinRoom(id, [&](bool j) { joined = j; });
        });
        ASSERT_TRUE(stepUntil([&] { return joined; }));
        // Both callbacks hold references to `joined`, a local of SetUp. Left in place, a later
        // create or join reply would write to a variable that no longer exists.
        lobby_->setCreateRoomCallback({});
        lobby_->setJoinRoomCallback({});
        setCoins(kTicketPrice);
    }

    // Closes whatever dialogs a test left up, topmost first, while the lobby and the scene still
    // stand. The frames after each hide let top() move on to the dialog below; without them the
    // loop would find the same one again.
    void TearDown() override {
        while (Dialog* open = top()) {
            open->hide();
            frames(kShowFrames);
        }
        LobbyServerTest::TearDown();
    }

    // Reaches the wanted balance by giving or taking the difference: from 0 to 5 it gives 5, from
    // 5 to 0 it takes 5, and an equal balance is left alone.
    static void setCoins(std::int32_t coins) {
        fortara::IAPManager& wallet = fortara::IAPManager::getInstance();
        const std::string coin(fortara::GStoreAssets::CoinCurrencyItemId);
        const std::int32_t now = wallet.getItemBalance(coin);
        if (coins > now) wallet.giveItemBalance(coin, coins - now);
        if (coins < now) wallet.takeItemBalance(coin, now - coins);
    }
    static std::int32_t coins() {
        return fortara::IAPManager::getInstance().getItemBalance(std::string(fortara::GStoreAssets::CoinCurrencyItemId));
    }

    // The lobby opens the room for the store's duel, this side the host or the guest; what the
    // room sent while it opened lands in `sent`.
    StageStartPvPDialog* open(bool host, std::vector<RecordedRequest>* sent = nullptr) {
        auto& store = fortara::DataManager::getInstance();
        // Filled in before the lobby call, which is handed this same game info. It carries the id
        // of the server room joined in SetUp.
        store.getGameInfo()->update(room_, GameMode::PvP, 1001, Difficulty::Easy);
        const auto me = store.getMyInfo();
        const auto partner = std::make_shared<UserInfo>(partner_->record());
        ClientTestControl::StartRecording();
        // The host comes first and the guest second, so the two users swap places with the side.
        // The last argument says which side is the local one.
        if (host) {
            lobby_->showStageStartDialog(true, me, partner, store.getGameInfo(), true);
        } else {
            lobby_->showStageStartDialog(true, partner, me, store.getGameInfo(), false);
        }
        // Copied before any frame is stepped below, so `sent` holds only what went out during the
        // opening call itself.
        if (sent) *sent = kept();
        ClientTestControl::StopRecording();
        frames(kShowFrames);
        // ASSERT_NE cannot be used in a function that returns a value, so a missing room is only
        // recorded here, and each test asserts on the pointer again before using it.
        auto* room = dynamic_cast<StageStartPvPDialog*>(top());
        EXPECT_NE(room, nullptr);
        return room;
    }

    // Leaves out the keep-alive commands, so counts and emptiness checks do not depend on whether
    // one happened to go out meanwhile.
    static std::vector<RecordedRequest> kept() {
        std::vector<RecordedRequest> out;
        for (const RecordedRequest& request : ClientTestControl::Recorded()) {
            if (request.command != "cmd_keep_alive") out.push_back(request);
        }
        return out;
    }
    // Returns the requests recorded while the action runs. An action whose requests go out in
    // later frames must step those frames itself, as the last part of the back key test does.
    static std::vector<RecordedRequest> sentDuring(const std::function<void()>& action) {
        ClientTestControl::StartRecording();
        action();
        std::vector<RecordedRequest> out = kept();
        ClientTestControl::StopRecording();
        return out;
    }
    static std::size_t countOf(const std::vector<RecordedRequest>& sent, const std::string& command) {
        return static_cast<std::size_t>(
            std::count_if(sent.begin(), sent.end(), [&](const RecordedRequest& r) { return r.command == command; }));
    }
    // Leaving a room is recognised by the request type, not by a command name as in countOf.
    static std::size_t leaves(const std::vector<RecordedRequest>& sent) {
        return static_cast<std::size_t>(std::count_if(sent.begin(), sent.end(), [](const RecordedRequest& r) {
            return r.type == RecordedRequest::Type::LeaveRoom;
        }));
    }

    // A start answer as the server sends it.
    boost::shared_ptr<Sfs2X::ISFSObject> startAnswer(bool success, GameMode mode, std::int32_t stage) const {
        // The success flag sits beside the nested game info, so an answer without success still
        // carries a complete mode and stage. Tests use this to vary one of them at a time.
        auto params = Sfs2X::SFSObject::NewInstance();
        params->PutBool("key_is_success", success);
        GameInfo game;
        game.update(room_, mode, stage, Difficulty::Easy);
        params->PutSFSObject("k_g_info", game.toSFSObject());
        return params;
    }

    // A null sprite counts as not showing the frame, so an unbound member fails the expectation
    // instead of crashing the test.
    static bool shows(const engine::Sprite* sprite, const char* frame) {
        return sprite && sprite->isFrameDisplayed(engine::SpriteFrameCache::getInstance()->findSpriteFrame(frame));
    }
    static std::string keyOf(const fortara::MultilingualText* text) {
        return text ? text->getKey().value_or("") : "";
    }
    // Null when the running scene has no child with the battle layer's tag, which is how tests
    // check that no match started.
    engine::Node* battle() const {
        engine::Scene* scene = director_->getRunningScene();
        return scene ? scene->getChildByTag(fortara::GameLayer::kRootTag) : nullptr;
    }

    // Taps the middle of the node: a node of 100 by 40 gives the local point (50, 20), which is
    // then turned into world space. The assertion returns only from this helper, so a caller that
    // must stop as well wraps the call in ASSERT_NO_FATAL_FAILURE.
    void press(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        const engine::Size size = node->getContentSize();
        tapAt(node->convertToWorldSpace(engine::Vec2(size.width / 2.f, size.height / 2.f)));
    }

    // Its record() supplies the user that the room shows as the friend and that reports must
    // match.
    ClientPeer* partner_ = nullptr;
    // Set in the create callback and put into the game info of every open() and startAnswer().
    std::int32_t room_ = 0;
};

// ---------------------------------------------------------------------------------------------
// opening and the ready exchange

TEST_F(PvPRoomTest, TheLocalPlayerIsReadyAtOnceAndEachPartnerReadyAsksForTheStart) {
    // Started before the room opens, so that errors logged while its members are bound are caught.
    android::ScopedLogCapture log(false);
    std::vector<RecordedRequest> opened;
    StageStartPvPDialog* room = open(true, &opened);
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(log.entries(ANDROID_LOG_ERROR).empty()) << "every member bound";
    for (engine::Node* member : std::vector<engine::Node*>{
             room->getMyName(), room->getMyAvatar(), room->getMyStatus(), room->getMyTankName(), room->getMyTank(),
             room->getFriendName(), room->getFriendStatus(), room->getFriendAvatar(), room->getFriendTankName(),
             room->getFriendTank(), room->getLoadingNode()}) {
        EXPECT_NE(member, nullptr);
    }
    // Opening sends one matching update and one matching get, but no start request: that waits for
    // the partner's ready report.
    ASSERT_EQ(countOf(opened, "cmd_matching_update"), 1u);
    EXPECT_EQ(countOf(opened, "cmd_matching_get"), 1u);
    EXPECT_EQ(countOf(opened, "cmd_game_start"), 0u);
    EXPECT_EQ(room->getFriendName()->getString(), partner_->record().name);
    EXPECT_EQ(room->getMyName()->getString(), fortara::DataManager::getInstance().getMyInfo()->name);
    EXPECT_EQ(keyOf(room->getMyStatus()), "button_ready_key");
    // The two states are told apart by colour as well as by text: ready is red, preparing is
    // green.
    EXPECT_EQ(room->getMyStatus()->getTextColor(), engine::Color4B(255, 0, 0, 255));
    EXPECT_EQ(keyOf(room->getFriendStatus()), "stage_start_companion_dialog_prepare_key");
    EXPECT_EQ(room->getFriendStatus()->getTextColor(), engine::Color4B(0, 255, 0, 255));
    EXPECT_FALSE(room->getLoadingNode()->isVisible());

    const auto partner = std::make_shared<UserInfo>(partner_->record());
    const auto none = sentDuring([&] {
        // Each report misses one half of the condition: the first is ready but from another user,
        // the second is from the partner but still preparing.
        room->onMatchingStateGet(std::make_shared<UserInfo>("SOMEONE", "999"), fortara::MatchingState::Ready);
        room->onMatchingStateGet(partner, fortara::MatchingState::Preparing);
    });
    EXPECT_EQ(countOf(none, "cmd_game_start"), 0u);
    EXPECT_EQ(keyOf(room->getFriendStatus()), "stage_start_companion_dialog_prepare_key");
    EXPECT_FALSE(room->getLoadingNode()->isVisible()) << "another user's ready changes nothing";

    const auto asked = sentDuring([&] {
        room->onMatchingStateGet(partner, fortara::MatchingState::Ready);
        room->onMatchingStateGet(partner, fortara::MatchingState::Ready);
    });
    // The room does not remember having asked, so two reports give two requests and two start
    // answers may follow. The ticket test below checks that such a pair is still paid once.
    EXPECT_EQ(countOf(asked, "cmd_game_start"), 2u) << "once per ready report";
    EXPECT_EQ(keyOf(room->getFriendStatus()), "button_ready_key");
    EXPECT_EQ(room->getFriendStatus()->getTextColor(), engine::Color4B(255, 0, 0, 255));
    EXPECT_TRUE(room->getLoadingNode()->isVisible());
}

TEST_F(PvPRoomTest, TheGuestSeesTheTankPicturesExchangedAtTheOwnTanksSize) {
    // The picture goes with the side, not with the local player: the host's tank is gp01 and the
    // guest's is yp01 on both screens, so the guest sees yp01 as its own.
    for (const bool host : {true, false}) {
        SCOPED_TRACE(host ? "host" : "guest");
        StageStartPvPDialog* room = open(host);
        ASSERT_NE(room, nullptr);
        EXPECT_TRUE(shows(room->getMyTank(), host ? "tank-gp01_1.png" : "tank-yp01_1.png"));
        EXPECT_TRUE(shows(room->getFriendTank(), host ? "tank-yp01_1.png" : "tank-gp01_1.png"));
        EXPECT_EQ(room->getFriendTank()->getContentSize(), room->getMyTank()->getContentSize());
        room->hide();
        frames(kShowFrames);
    }
}

TEST_F(PvPRoomTest, NoUserInTheReportMeansThePartnerLeft) {
    StageStartPvPDialog* room = open(false);
    ASSERT_NE(room, nullptr);
    // A null user stands for a partner who is gone. The room answers with a single leave request,
    // hides the friend's name, picture and state, and puts the store's mode back to Campaign.
    const auto sent = sentDuring([&] { room->onMatchingStateGet(nullptr, fortara::MatchingState::Preparing); });
    EXPECT_EQ(leaves(sent), 1u);
    EXPECT_FALSE(room->getFriendName()->isVisible());
    EXPECT_FALSE(room->getFriendAvatar()->isVisible());
    EXPECT_FALSE(room->getFriendStatus()->isVisible());
    EXPECT_EQ(fortara::DataManager::getInstance().getGameInfo()->mode, GameMode::Campaign);
    auto* toast = fortara::PopupManager::getInstance().getPopupText("friend_leave_room_toast_");
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->getKey().value_or(""), "friend_leave_room_key");
    // Long enough for a hide to finish, so a room that had begun to close would no longer be on
    // top.
    frames(kShowFrames);
    EXPECT_EQ(top(), room) << "the room stays until the question closes it";
}

// ---------------------------------------------------------------------------------------------
// the start answer

TEST_F(PvPRoomTest, OneMatchPaysOneTicketWhateverTheAnswersAndAModeThreeAnswerPaysNone) {
    // Each row gives one room its answers back to back. One duel answer takes the ticket, 5 - 5 =
    // 0; a second answer, for 1003, must neither pay nor count again; the companion answer leaves
    // the 5 coins untouched.
    struct Row {
        const char* name;
        std::vector<std::pair<GameMode, std::int32_t>> answers;
        std::int32_t coinsAfter;
        GameMode battleMode;
    };
    const std::vector<Row> rows = {
        {"one duel answer", {{GameMode::PvP, 1002}}, 0, GameMode::PvP},
        {"two answers for one duel", {{GameMode::PvP, 1002}, {GameMode::PvP, 1003}}, 0, GameMode::PvP},
        {"a companion answer", {{GameMode::Companion, 5}}, kTicketPrice, GameMode::Companion},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        setCoins(kTicketPrice);
        // Reset for each row because every row adds one match; without it the count would reach 3
        // by the last row instead of the expected 1.
        qv::set<saved::DuelMatches>(0u);
        StageStartPvPDialog* room = open(true);
        ASSERT_NE(room, nullptr);
        for (const auto& [mode, stage] : row.answers) room->onStartGame(startAnswer(true, mode, stage));
        // One second, halfway through the wait. The 150 frames after it bring the total to 210,
        // past the end of both the wait and the hide.
        frames(60);
        EXPECT_EQ(top(), room) << "shown for 2 s";
        frames(kHideFrames);
        EXPECT_EQ(top(), nullptr);
        frames(2);
        EXPECT_EQ(coins(), row.coinsAfter);
        // The companion row counts here too: the match count goes up even though no ticket is
        // paid.
        EXPECT_EQ(qv::get<saved::DuelMatches>(), 1u);
        EXPECT_EQ(fortara::DataManager::getInstance().getGameInfo()->mode, row.battleMode);
        auto* shown = dynamic_cast<fortara::GameLayer*>(battle());
        ASSERT_NE(shown, nullptr) << "the battle scene on top";
        EXPECT_EQ(shown->getGameMode(), row.battleMode);
        EXPECT_EQ(director_->getSceneStackSize(), 2u) << "the root scene and the battle";
        // Takes the battle off again, so the next row opens its room over the root scene and its
        // stack check can expect 2.
        director_->popToRootScene();
        frames(2);
    }
}

TEST_F(PvPRoomTest, AnAnswerWithoutSuccessKeepsWaitingAndOneForNoDuelMapLeavesTheRoom) {
    StageStartPvPDialog* room = open(true);
    ASSERT_NE(room, nullptr);
    // Stage 1002 is one that starts a match elsewhere in these tests, so the missing success flag
    // alone holds the room back.
    room->onStartGame(startAnswer(false, GameMode::PvP, 1002));
    // Covers the whole wait and hide, so a start wrongly begun would have closed the room by now.
    frames(kHideFrames);
    EXPECT_EQ(top(), room);
    EXPECT_FALSE(room->isStarting());

    // Success is set this time, but stage 7 has no duel map. The room sends one leave and closes,
    // the 5 coins stay and no match is counted.
    const auto sent = sentDuring([&] { room->onStartGame(startAnswer(true, GameMode::PvP, 7)); });
    EXPECT_EQ(leaves(sent), 1u);
    frames(kShowFrames);
    EXPECT_EQ(top(), nullptr);
    EXPECT_EQ(coins(), kTicketPrice);
    // Nothing in this test sets the count, so the 0 relies on each test beginning with fresh saved
    // data.
    EXPECT_EQ(qv::get<saved::DuelMatches>(), 0u);
    EXPECT_EQ(battle(), nullptr);
    auto* toast = fortara::PopupManager::getInstance().getPopupText("_server_");
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->getKey().value_or(""), "server_response_error_key");
}

TEST_F(PvPRoomTest, TheMatchesAtTheMilestonesSendTheirConversion) {
    // These are the counts before the call; each goes up by one, giving 1, 2, 3, 5, 10 and 20. The
    // 3 lies between two milestones.
    for (const std::uint64_t before : {0u, 1u, 2u, 4u, 9u, 19u}) {
        SCOPED_TRACE(before);
        qv::set<saved::DuelMatches>(before);
        // The whole list is compared below, so an event kept from the previous pass would fail the
        // next one.
        events_.clear();
        StageStartPvPDialog::trackPlayTimes();
        EXPECT_EQ(qv::get<saved::DuelMatches>(), before + 1);
        const std::string expected = "conversion conversion_play_pvp_" + std::to_string(before + 1) + "_matches";
        // For the third match the list must be empty. Otherwise it must hold exactly one event: a
        // count of 4 before the call expects "conversion conversion_play_pvp_5_matches".
        const bool sentOne = before + 1 == 3 ? events_.empty() : events_ == std::vector<std::string>{expected};
        EXPECT_TRUE(sentOne) << ::testing::PrintToString(events_);
    }
}

// ---------------------------------------------------------------------------------------------
// the screen

TEST_F(PvPRoomTest, PlayOnlyClicksAndTheBackKeyAsksBeforeTheStartAndNotAfter) {
    StageStartPvPDialog* room = open(true);
    ASSERT_NE(room, nullptr);
    engine::Node* play = nullptr;
    // A std::function, so that the lambda can call itself on the way down the tree. If several
    // nodes had this name, the last one visited would be kept.
    std::function<void(engine::Node*)> find = [&](engine::Node* node) {
        if (node->getName() == "onPlayClicked") play = node;
        for (engine::Node* child : node->getChildren()) find(child);
    };
    find(room);
    ASSERT_NE(play, nullptr);
    const std::size_t clicks = effects8();
    // Play makes one sound and sends nothing, since the start request hangs on the partner's ready
    // report and not on this button.
    const auto sent = sentDuring([&] { press(play); });
    EXPECT_EQ(effects8(), clicks + 1);
    EXPECT_TRUE(sent.empty());

    // A tap outside: the question; cancel keeps the room.
    tapAt(engine::Vec2(4.f, 4.f));
    frames(kShowFrames);
    auto* question = dynamic_cast<fortara::InfoDialog*>(top());
    ASSERT_NE(question, nullptr) << "the leave question";
    // Slot 1 is the cancel button; slot 0, pressed further down, is the OK that leaves.
    ASSERT_NO_FATAL_FAILURE(press(question->getSlotButton(1)));
    frames(kShowFrames);
    EXPECT_EQ(top(), room);

    // The back key: the question; its OK leaves.
    view_->injectKey(engine::KeyCode::KEY_BACK, true);
    view_->injectKey(engine::KeyCode::KEY_BACK, false);
    frames(kShowFrames);
    question = dynamic_cast<fortara::InfoDialog*>(top());
    ASSERT_NE(question, nullptr);
    // The leave request is recorded within the press itself, before the frames that let the
    // dialogs close.
    const auto left = sentDuring([&] { press(question->getSlotButton(0)); });
    frames(kShowFrames);
    EXPECT_EQ(leaves(left), 1u);
    EXPECT_EQ(top(), nullptr);
    EXPECT_EQ(fortara::DataManager::getInstance().getGameInfo()->mode, GameMode::Campaign);

    // In a fresh room, once starting, neither asks.
    room = open(true);
    ASSERT_NE(room, nullptr);
    room->onStartGame(startAnswer(true, GameMode::PvP, 1001));
    view_->injectKey(engine::KeyCode::KEY_BACK, true);
    view_->injectKey(engine::KeyCode::KEY_BACK, false);
    tapAt(engine::Vec2(4.f, 4.f));
    // Ten frames lie well inside the 2 s wait, so the room must still be up and top() would return
    // a question if one had opened over it.
    frames(10);
    EXPECT_EQ(top(), room) << "no question while starting";
    frames(kHideFrames);
    EXPECT_NE(battle(), nullptr);
    director_->popToRootScene();
    frames(2);

    // A question open when the start answer comes goes, and the match starts.
    room = open(true);
    ASSERT_NE(room, nullptr);
    tapAt(engine::Vec2(4.f, 4.f));
    frames(kShowFrames);
    ASSERT_NE(dynamic_cast<fortara::InfoDialog*>(top()), nullptr);
    // The frames run inside the recording so that a leave sent while the question closes is
    // counted too. They come to 180, half a second more than a plain start is given.
    const auto started = sentDuring([&] {
        room->onStartGame(startAnswer(true, GameMode::PvP, 1001));
        frames(kHideFrames + kShowFrames);
    });
    EXPECT_EQ(leaves(started), 0u);
    EXPECT_EQ(top(), nullptr);
    EXPECT_NE(battle(), nullptr);
    director_->popToRootScene();
    frames(2);
}

TEST_F(PvPRoomTest, BothPicturesTakeTheAvatarsLaidOutSizesAndAGoneRoomReachesNothing) {
    auto& store = fortara::DataManager::getInstance();
    // Replaces the local player's id with one that the picture host serves, so the own avatar has
    // a picture to fetch.
    store.getMyInfo()->id = "1111";
    const auto serve = [](PictureHost& host, bool held) {
        for (const char* id : {"1111", "2222"}) {
            // The picture is wider than it is high, so an avatar laid out in other proportions
            // needs a different scale on each axis to keep its size.
            engine::testing::LoopbackHttpServer::Reply reply(200, pngPicture(64, 48));
            // A held reply waits for openGate(), which lets the second part close the room while
            // its transfers are still pending.
            if (held) reply.held();
            host.serve(id, reply);
        }
    };
    {
        PictureHost host;
        serve(host, false);
        // Unlike the lobby call, openNode() is handed no players, so the store must name the side
        // and the friend beforehand.
        store.master = true;
        store.getFriendInfo()->id = "2222";
        auto* room = StageStartPvPDialog::openNode();
        ASSERT_NE(room, nullptr);
        // Read before the room is shown and any picture arrives, as the sizes the avatars must
        // still have afterwards.
        const engine::Size mine = room->getMyAvatar()->getContentSize();
        const engine::Size theirs = room->getFriendAvatar()->getContentSize();
        // No partner stands in this server room: its report would end the room's wait.
        lobby_->setMatchingStateCallback({});
        room->show(Dialog::TopLevel);
        frames(2);
        waitForTransfers();
        frames(kShowFrames);
        for (const auto& [avatar, laidOut, id] :
             {std::make_tuple(room->getMyAvatar(), mine, "1111"), std::make_tuple(room->getFriendAvatar(), theirs, "2222")}) {
            SCOPED_TRACE(id);
            EXPECT_EQ(avatar->getTexture(), director_->getTextureCache()->getTextureForKey(PictureHost::urlOf(id)));
            // What must stay the same is the content size times the scale: a content width of 64
            // at a scale of 0.5 covers 32.
            EXPECT_FLOAT_EQ(avatar->getContentSize().width * avatar->getScaleX(), laidOut.width);
            EXPECT_FLOAT_EQ(avatar->getContentSize().height * avatar->getScaleY(), laidOut.height);
        }
        room->hide();
        frames(kShowFrames);
        // Without this the second part would begin with both pictures cached, and its last check
        // would pass with no download at all.
        director_->getTextureCache()->removeTextureForKey(PictureHost::urlOf("1111"));
        director_->getTextureCache()->removeTextureForKey(PictureHost::urlOf("2222"));
    }
    {
        // Each part has a picture host of its own in its own scope, so the first one is gone
        // before the held replies are set up.
        PictureHost host;
        serve(host, true);
        auto* room = StageStartPvPDialog::openNode();
        ASSERT_NE(room, nullptr);
        lobby_->setMatchingStateCallback({});
        room->show(Dialog::TopLevel);
        frames(kShowFrames);
        room->hide();
        frames(kShowFrames + 2);  // the room freed
        // The replies go out only now, when the room no longer exists. That the picture still
        // reaches the cache shows that the download did finish and its completion was really
        // exercised.
        host.server().openGate();
        waitForTransfers();
        frames(3);  // under the sanitizers a freed room reached would stop here
        EXPECT_NE(director_->getTextureCache()->getTextureForKey(PictureHost::urlOf("1111")), nullptr);
    }
    // The downloader is a shared instance, so callbacks left for these two pictures would outlast
    // this test.
    for (const char* id : {"1111", "2222"}) fortara::DownloadImage::getInstance().setCallback(PictureHost::urlOf(id), {});
}

}  // namespace
}  // namespace fortara_test
