// The incoming invitation opened by the lobby over a running scene, drawn headless: the game's
// lobby, connector and online data store against the stand-in game server with its lobby
// extension on loopback, an inviting client peer (HOST) that makes its room and invites the
// local player through the server, a seam Java side, the build's sheets, layouts and strings,
// and the wallet in the test's folder. Buttons are pressed by touches at their centres.
#include <android/log.h>
#include <android/log/LogCapture.h>

#include <algorithm>
#include <boost/make_shared.hpp>
#include <string>
#include <vector>

#include "Utils.h"
#include "dialogs/DialogFactory.h"
#include "dialogs/IncomingInviteDialog.h"
#include "dialogs/InfoDialog.h"
#include "dialogs/shops/ShopDialog.h"
#include "engine/ui/Button.h"
#include "fortara/online/LobbyServerFixture.h"
#include "iap/GStoreAssets.h"
#include "iap/IAPManager.h"
#include "managers/CrashlyticsAgent.h"
#include "online/LobbyDialogs.h"
#include "sfs2x/requests/ExtensionRequest.h"
#include "sfs2x/requests/JoinRoomRequest.h"
#include "sprites/MultilingualButton.h"
#include "sprites/MultilingualText.h"

namespace fortara_test {
namespace {

using fortara::GameInfo;
using fortara::GameMode;
using fortara::IncomingInviteDialog;
using fortara::SmartfoxLayer;
using fortara::UserInfo;
using qv::stagekit::Dialog;
using Sfs2X::Util::ClientTestControl;
using Sfs2X::Util::RecordedRequest;

// Frames run after each show or hide, so the dialog's transition is over before a test asks what
// is on top or whether a dialog is active.
constexpr int kShowFrames = 30;
constexpr const char* kCoin = "coin_currency_item_id_key";

// Fixture for the invitation tests. It swaps the pre-match room dialog for an empty one that
// records its mode, so a finished join shows as an entry in roomModes_. Tests that need the
// lobby's handling go through invitedBy; those that need only the dialog build it with openNode
// and read its requests through sentDuring.
class IncomingInviteDialogTest : public LobbyServerTest {
protected:
    std::vector<std::string> sheets() const override { return {"button-sheet", "dialog-sheet", "loading-sheet"}; }

    void SetUp() override {
        LobbyServerTest::SetUp();
        // A fatal assertion in the base set-up returns only from that function, so the failure has
        // to be asked for here before the rest relies on the server and the lobby.
        if (HasFatalFailure()) {
            return;
        }
        // The agent is a singleton that outlives a single test, so only the first test in the
        // process initializes it.
        if (!fortara::CrashlyticsAgent::getInstance().isInitialized()) {
            fortara::CrashlyticsAgent::getInstance().initialize();
        }
        fortara::IAPManager::getInstance().initialize();
        host_ = addPeer("HOST");
        ASSERT_NE(host_, nullptr);
        fortara::LobbyDialogs::Makers makers;
        // Stands in for the real room dialog: it notes the mode and hands out an empty dialog. The
        // raw pointer is returned while room_ holds a reference, so the dialog lives on after the
        // call.
        makers.preMatchRoom = [this](GameMode mode, std::shared_ptr<GameInfo>,
                                     const fortara::LobbyDialogs::StartGameCallback&) {
            roomModes_.push_back(mode);
            room_ = Dialog::create();
            return room_.get();
        };
        fortara::LobbyDialogs::overrideForTesting(makers);
        // A known name that no peer carries, so a later check on the friend's name can pass only
        // if the join replaced this record.
        fortara::DataManager::getInstance().getFriendInfo()->name = "nobody";
    }

    void TearDown() override {
        // The maker captures this fixture, so it is taken out before the fixture goes away.
        fortara::LobbyDialogs::resetForTesting();
        room_ = nullptr;
        // Closes from the top down. The frames after each hide let that dialog leave the stack, as
        // top() would otherwise give the same one again. Clearing room_ first drops the fixture's
        // own reference.
        while (Dialog* open = top()) {
            open->hide();
            frames(kShowFrames);
        }
        fortara::Utils::popLoadingLayer();
        LobbyServerTest::TearDown();
    }

    // A fresh copy on each call, so a test may rename the receiver without touching the stored
    // player record.
    std::shared_ptr<UserInfo> me() const { return std::make_shared<UserInfo>(*fortara::DataManager::getInstance().getMyInfo()); }

    // HOST makes a room, stands in it and invites the local player to a game of the mode; the
    // lobby has handled the invitation. The room's id.
    std::int32_t invitedBy(ClientPeer* host, GameMode mode) {
        // The peer keeps all replies it has received, so the count before the request tells this
        // reply from those of earlier rooms. With one room made before, made is 1 and the wait
        // ends at 2.
        const std::size_t made = host->received("cmd_req_create_room").size();
        host->send("cmd_req_create_room");
        EXPECT_TRUE(stepUntil([&] { return host->received("cmd_req_create_room").size() > made; }));
        const std::int32_t room = host->received("cmd_req_create_room").back()->GetInt("key_room_id");
        const std::size_t joins = host->count(Sfs2X::Core::SFSEvent::ROOM_JOIN);
        // The host must stand in the room before it invites, so the join is awaited by count in
        // the same way as the reply above.
        host->client()->Send(boost::make_shared<Sfs2X::Requests::JoinRoomRequest>(room));
        EXPECT_TRUE(stepUntil([&] { return host->count(Sfs2X::Core::SFSEvent::ROOM_JOIN) > joins; }));
        auto params = Sfs2X::SFSObject::NewInstance();
        GameInfo game;
        game.update(room, mode, mode == GameMode::PvP ? 1003 : 1, fortara::Difficulty::Easy);
        params->PutSFSObject("k_g_info", game.toSFSObject());
        params->PutSFSObject("ivt_sender", host->record().toSFSObject());
        params->PutSFSObject("ivt_receipt", me()->toSFSObject());
        bool heard = false;
        // Other extension messages may arrive during the wait, so heard stays true once the
        // invitation has been seen, whatever follows it.
        lobby_->setExtensionResponseCallback([&](boost::shared_ptr<Sfs2X::Core::BaseEvent> event) {
            heard = heard || event->Params()->GetString("cmd") == "cmd_ivt";
        });
        host->send("cmd_ivt", params);
        EXPECT_TRUE(stepUntil([&] { return heard; }));
        // The callback refers to the local heard, so it must be removed before this function
        // returns.
        lobby_->setExtensionResponseCallback({});
        frames(kShowFrames);
        return room;
    }

    // The server has handled all the lobby sent so far (one connection is taken in order) and
    // its peers have heard what came of it.
    void serverCaughtUp() {
        // The get-user request serves as a marker: it goes out after everything else on the same
        // connection, so its answer shows that the earlier requests were taken. The assertion
        // returns only from this helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        bool answered = false;
        lobby_->requestGetUser([&](boost::shared_ptr<Sfs2X::Core::BaseEvent>) { answered = true; }, false, "");
        ASSERT_TRUE(stepUntil([&] { return answered; }));
        lobby_->setUserIdleCallback({});
        int pumps = 0;
        // The condition counts its own calls and turns true on the eleventh. The result is
        // ignored, since the aim is just to give the peers some rounds in which to receive their
        // messages.
        stepUntil([&] { return ++pumps > 10; });
    }

    // Null when nothing is on top and also when the top dialog is of another type, so tests can
    // use it for both questions.
    IncomingInviteDialog* shown() const { return dynamic_cast<IncomingInviteDialog*>(top()); }

    // A dialog made here (no layout) on top, with the tag.
    engine::RefPtr<Dialog> showDialog(int tag) {
        engine::RefPtr<Dialog> dialog(Dialog::create());
        // The tag is the one thing that sets the pre-match room row apart from the other-dialog
        // row in the lobby test; the dialogs are otherwise alike.
        dialog->setTag(tag);
        dialog->show(Dialog::TopLevel);
        frames(kShowFrames);
        return dialog;
    }

    // What the game sent while the action ran, kept back from the server.
    static std::vector<std::string> sentDuring(const std::function<void()>& action) {
        ClientTestControl::StartRecording();
        action();
        // A copy taken while recording is still on, so the list no longer depends on the recorder
        // once it stops.
        const std::vector<RecordedRequest> sent = ClientTestControl::Recorded();
        ClientTestControl::StopRecording();
        std::vector<std::string> names;
        for (const RecordedRequest& request : sent) {
            if (request.type == RecordedRequest::Type::JoinRoom) {
                // A join is no extension command, so it is given a name with its room: a join of
                // room 42 becomes "join 42", and one without a room id "join -1".
                names.push_back("join " + std::to_string(request.roomId.value_or(-1)));
            } else if (request.command != "cmd_keep_alive") {
                // Keep-alives are left out because they could fall into the window by timing alone
                // and upset the exact comparison of lists. The others keep the order in which they
                // were sent.
                names.push_back(request.command);
            }
        }
        return names;
    }

    // Looks at direct children only, and takes the last one if several share the title. Without a
    // match it gives null, which press turns into a fatal failure.
    engine::ui::Button* buttonTitled(IncomingInviteDialog* dialog, const std::string& title) {
        engine::ui::Button* found = nullptr;
        for (engine::Node* child : dialog->getChildren()) {
            auto* button = dynamic_cast<engine::ui::Button*>(child);
            if (button && button->getTitleText() == title) found = button;
        }
        return found;
    }
    void press(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        const engine::Size size = node->getContentSize();
        // The centre is worked out in the node's own coordinates and then turned into world ones:
        // a 100 by 40 button is touched at its local point (50, 20), wherever its parents place
        // it.
        tapAt(node->convertToWorldSpace(engine::Vec2(size.width / 2.f, size.height / 2.f)));
    }

    static void setCoins(std::int32_t coins) {
        fortara::IAPManager& wallet = fortara::IAPManager::getInstance();
        // The wallet is changed by the difference, as its balance carries over between rows. Going
        // from 5 to 4 takes 1, from 0 to 5 gives 5, and an equal balance changes nothing.
        const std::int32_t now = wallet.getItemBalance(kCoin);
        if (coins > now) wallet.giveItemBalance(kCoin, coins - now);
        if (coins < now) wallet.takeItemBalance(kCoin, now - coins);
    }

    // Each step is checked for null, so this can be polled while the dialog has yet to appear or
    // another kind is on top.
    bool infoShows(const std::string& text) {
        auto* info = dynamic_cast<fortara::InfoDialog*>(top());
        return info != nullptr && info->getContentText() && info->getContentText()->getString() == text;
    }
    static bool covered() {
        return engine::Director::getInstance()->getRunningScene()->getChildByName(fortara::Utils::kLoadingLayerName) !=
               nullptr;
    }

    // Set anew for each test in SetUp; a plain pointer that this class does not delete.
    ClientPeer* host_ = nullptr;
    // One entry per room dialog opened, in order. Empty means that no join has led to a room.
    std::vector<GameMode> roomModes_;
    engine::RefPtr<Dialog> room_;
};

// ---------------------------------------------------------------------------------------------
// the lobby's rows with the dialog

TEST_F(IncomingInviteDialogTest, TheLobbyShowsRefusesOrClearsTheWayByWhatIsOnTop) {
    // Each row puts one kind of dialog on top, or none, lets HOST invite, and then compares what
    // is on top, what HOST heard and whether the earlier dialog is still active.
    enum class Top { None, Incoming, PreMatchRoom, Another };
    struct Row {
        const char* name;
        Top top;
        bool shown;           // a new invitation dialog is on top
        bool refusedAtOnce;   // HOST hears a refusal
        bool topStays;        // what was on top is still shown
    };
    const Row rows[] = {
        {"nothing on top", Top::None, true, false, true},
        {"an invitation on top", Top::Incoming, false, true, true},
        {"a pre-match room on top", Top::PreMatchRoom, true, false, false},
        {"another dialog on top", Top::Another, true, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Holds a reference, so the earlier dialog can still be asked whether it is active after
        // the lobby has closed it.
        engine::RefPtr<Dialog> before;
        std::int32_t serverRoom = 0;
        switch (row.top) {
            case Top::None: break;
            case Top::Incoming:
                // The first invitation comes from another peer, so the refusal of the second one
                // reaches HOST and can be counted there.
                invitedBy(addPeer("EARLIER"), GameMode::Companion);
                before = shown();
                ASSERT_NE(before.get(), nullptr);
                break;
            case Top::PreMatchRoom: {
                // The local player stands in a room of its own with the room's dialog on top.
                bool joined = false;
                lobby_->requestCreateRoom([&](bool ok, int id) {
                    serverRoom = id;
                    // The join is asked for inside the create answer because the room's id is
                    // known only then. The id is also kept for the later check that the room was
                    // left.
                    if (ok) lobby_->requestJoinRoom(id, [&](bool j) { joined = j; });
                });
                ASSERT_TRUE(stepUntil([&] { return joined; }));
                before = showDialog(SmartfoxLayer::kPreMatchRoomTag);
                break;
            }
            case Top::Another: before = showDialog(0); break;
        }
        // HOST is shared by all rows and keeps its earlier refusals, so only a rise in the count
        // belongs to this row.
        const std::size_t refusals = host_->received("cmd_refuse_ivt").size();
        invitedBy(host_, GameMode::Companion);
        // Rows that expect no refusal need this wait: without it, a refusal still on its way would
        // look the same as none.
        ASSERT_NO_FATAL_FAILURE(serverCaughtUp());
        IncomingInviteDialog* now = shown();
        // Comparing with the earlier dialog matters in the row with an invitation on top, where
        // shown() still returns that first one and must not count as new.
        EXPECT_EQ(now != nullptr && now != before.get() && now->isActive(), row.shown);
        EXPECT_EQ(host_->received("cmd_refuse_ivt").size() > refusals, row.refusedAtOnce);
        // The row with nothing on top has no earlier dialog, so its topStays value is not looked
        // at.
        if (before) {
            EXPECT_EQ(before->isActive(), row.topStays);
        }
        if (row.top == Top::PreMatchRoom) {
            // Leaving goes through the server and so is polled. Either outcome counts: the room is
            // gone, or it remains with nobody in it.
            EXPECT_TRUE(stepUntil([&] { return server_->room(serverRoom) == std::nullopt ||
                                               server_->room(serverRoom)->userIds.empty(); }))
                << "its server room left";
        }
        if (now != nullptr && row.shown) {
            EXPECT_EQ(now->getInvitation().sender->id, host_->record().id);
        }
        // Each row has to start with an empty stack; the row with another dialog ends with two to
        // close.
        while (Dialog* open = top()) {
            open->hide();
            frames(kShowFrames);
        }
        // These callbacks were given references to locals of the loop body, so they are removed
        // before the next round.
        lobby_->setCreateRoomCallback({});
        lobby_->setJoinRoomCallback({});
    }
}

// ---------------------------------------------------------------------------------------------
// the dialog

TEST_F(IncomingInviteDialogTest, ItAnswersOnceAndOnlyAnOnlineModeIsJoined) {
    // The dialog is built directly, without the lobby, and its requests are recorded, so room 42
    // need not exist on the server. Two taps in a row show that the first answer is the one that
    // counts.
    struct Row {
        const char* name;
        GameMode mode;
        std::int32_t coins;
        std::vector<bool> taps;  // true accept, false refuse
        bool joins;              // the join and the accept, in that order
        bool refuses;
    };
    // The two duel rows sit on either side of the price: with 5 coins the accept joins, while with
    // 4 the same tap sends a refusal and asks about coins. The Campaign row that accepts sends
    // nothing at all.
    const Row rows[] = {
        {"accept twice", GameMode::Companion, 0, {true, true}, true, false},
        {"refuse twice", GameMode::Companion, 0, {false, false}, false, true},
        {"accept, then refuse", GameMode::Companion, 0, {true, false}, true, false},
        {"refuse, then accept", GameMode::Companion, 0, {false, true}, false, true},
        {"another mode, accepted", GameMode::Campaign, 0, {true}, false, false},
        {"another mode, refused", GameMode::Campaign, 0, {false}, false, true},
        {"a duel, the ticket's price held", GameMode::PvP, 5, {true, true}, true, false},
        {"a duel, a coin short", GameMode::PvP, 4, {true, false}, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        setCoins(row.coins);
        auto game = std::make_shared<GameInfo>();
        game->update(42, row.mode, 1, fortara::Difficulty::Easy);
        engine::RefPtr<IncomingInviteDialog> dialog(IncomingInviteDialog::openNode(game, std::make_shared<UserInfo>(host_->record()), me()));
        ASSERT_NE(dialog.get(), nullptr);
        dialog->show(Dialog::TopLevel);
        frames(kShowFrames);
        const std::size_t clicks = effects8();
        const auto sent = sentDuring([&] {
            for (const bool accept : row.taps) {
                // The handlers are called directly with no frames between them, so the second tap
                // arrives before the dialog has had time to hide.
                accept ? dialog->onAcceptClicked(nullptr) : dialog->onRefuseClicked(nullptr);
            }
        });
        std::vector<std::string> expected;
        if (row.joins) expected = {"join 42", "cmd_accept_ivt"};
        if (row.refuses) expected = {"cmd_refuse_ivt"};
        // Whole lists are compared, so this checks the order too: the join must go out before the
        // accept. An empty list is expected when the row neither joins nor refuses.
        EXPECT_EQ(sent, expected);
        EXPECT_EQ(effects8(), clicks + 1) << "one click";
        EXPECT_EQ(covered(), row.joins) << "the cover stands while the join is out";
        EXPECT_EQ(fortara::IAPManager::getInstance().getItemBalance(kCoin), row.coins) << "nothing paid";
        frames(kShowFrames);
        EXPECT_FALSE(dialog->isActive());
        // Only the duel without enough coins leaves a question behind, and it is recognised by its
        // text key, not by the translated words.
        if (row.mode == GameMode::PvP && row.refuses) {
            auto* question = dynamic_cast<fortara::InfoDialog*>(top());
            ASSERT_NE(question, nullptr);
            EXPECT_EQ(question->getContentText()->getKey().value_or(""), "revive_not_enough_coin_key");
            EXPECT_TRUE(question->getCancellable());
        }
        // The recorded join never reached the server, so no answer will lift the cover; it is
        // taken off by hand for the next row.
        fortara::Utils::popLoadingLayer();
        while (Dialog* open = top()) {
            open->hide();
            frames(kShowFrames);
        }
    }
}

// With 4 coins the accept turns into a refusal, and the question that follows leads to the shop.
// The invitation comes through the lobby here, so HOST really hears the refusal.
TEST_F(IncomingInviteDialogTest, TheCoinShopQuestionOpensTheShopOnItsCoinTab) {
    setCoins(4);
    invitedBy(host_, GameMode::PvP);
    IncomingInviteDialog* dialog = shown();
    ASSERT_NE(dialog, nullptr);
    dialog->onAcceptClicked(nullptr);
    ASSERT_TRUE(stepUntil([&] { return host_->received("cmd_refuse_ivt").size() == 1; })) << "refused for the player";
    frames(kShowFrames);
    // The reference keeps the question alive past its own closing, so it can still be asked
    // whether it is active once the shop is open.
    const engine::RefPtr<fortara::InfoDialog> question(dynamic_cast<fortara::InfoDialog*>(top()));
    ASSERT_NE(question.get(), nullptr);
    // Forgets the events up to now, so that the one looked for below must come from the press.
    events_.clear();
    ASSERT_NO_FATAL_FAILURE(press(question->getSlotButton(0)));
    frames(kShowFrames);
    auto* shop = dynamic_cast<fortara::ShopDialog*>(top());
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->getCurrentTab(), fortara::ShopDialog::kTabCoin);
    EXPECT_FALSE(question->isActive());
    // (The recorder keeps the category, the screen left.)
    const bool opened = std::any_of(events_.begin(), events_.end(), [](const std::string& e) {
        // A match at position 0 means the entry starts with this text. The space at the end closes
        // the category, so a longer name with the same beginning does not match.
        return e.rfind("track_open dialog_incoming_invite ", 0) == 0;
    });
    EXPECT_TRUE(opened) << ::testing::PrintToString(events_);
    EXPECT_EQ(fortara::IAPManager::getInstance().getItemBalance(kCoin), 4);
}

TEST_F(IncomingInviteDialogTest, TheContentNamesTheSenderInItsFont) {
    auto receiver = me();
    // Sender and receiver get different names, so a text that mixed up the two records would fail
    // both searches below.
    receiver->name = "RECEIVER";
    engine::RefPtr<IncomingInviteDialog> dialog(IncomingInviteDialog::openNode(
        std::make_shared<GameInfo>(), std::make_shared<UserInfo>("SENDER", "555"), receiver));
    ASSERT_NE(dialog.get(), nullptr);
    fortara::MultilingualText* content = dialog->getContentText();
    ASSERT_NE(content, nullptr);
    EXPECT_NE(content->getString().find("SENDER"), std::string::npos) << content->getString();
    EXPECT_EQ(content->getString().find("RECEIVER"), std::string::npos);
    EXPECT_EQ(content->getFontName(), IncomingInviteDialog::kContentFont);
    EXPECT_FALSE(dialog->getCancellable());
    EXPECT_EQ(IncomingInviteDialog::openNode(nullptr, std::make_shared<UserInfo>("S", "5"), receiver), nullptr)
        << "no dialog without its records";
}

// ---------------------------------------------------------------------------------------------
// the join's answer

TEST_F(IncomingInviteDialogTest, AJoinedGuestTakesTheHostsGameAndOpensTheRoomAfterTheDialogIsGone) {
    const std::int32_t room = invitedBy(host_, GameMode::Companion);
    IncomingInviteDialog* dialog = shown();
    ASSERT_NE(dialog, nullptr);
    // The join and the accept kept back until the dialog has hidden and been released.
    const auto sent = sentDuring([&] { dialog->onAcceptClicked(nullptr); });
    ASSERT_EQ(sent, (std::vector<std::string>{"join " + std::to_string(room), "cmd_accept_ivt"}));
    // The frames below release the dialog, so the plain pointer is cleared first and cannot be
    // used afterwards.
    dialog = nullptr;
    frames(kShowFrames);
    EXPECT_EQ(top(), nullptr) << "hidden and released";
    EXPECT_TRUE(covered());

    auto params = Sfs2X::SFSObject::NewInstance();
    GameInfo game;
    game.update(room, GameMode::Companion, 1, fortara::Difficulty::Easy);
    params->PutSFSObject("k_g_info", game.toSFSObject());
    params->PutSFSObject("ivt_sender", host_->record().toSFSObject());
    params->PutSFSObject("ivt_receipt", me()->toSFSObject());
    // The two requests held back by the recorder are now sent by hand, in the same order and on
    // the game's own connection. The answer therefore arrives when the dialog no longer exists,
    // and must be handled without it.
    connector()->getSmartFox()->Send(boost::make_shared<Sfs2X::Requests::JoinRoomRequest>(room));
    connector()->getSmartFox()->Send(boost::make_shared<Sfs2X::Requests::ExtensionRequest>("cmd_accept_ivt", params));
    fortara::DataManager& store = fortara::DataManager::getInstance();
    // Set to the opposite of what a guest should have, so the check below shows that the join
    // itself cleared it.
    store.master = true;
    // The room maker running is the sign that the join's answer was handled; the cover and the
    // stored records are looked at only after that.
    ASSERT_TRUE(stepUntil([&] { return !roomModes_.empty(); }));
    EXPECT_EQ(roomModes_, std::vector<GameMode>{GameMode::Companion});
    EXPECT_FALSE(covered());
    EXPECT_FALSE(store.master);
    EXPECT_EQ(store.getGameInfo()->roomId, room);
    EXPECT_EQ(store.getGameInfo()->mode, GameMode::Companion);
    EXPECT_EQ(store.getFriendInfo()->id, host_->record().id);
    EXPECT_EQ(store.getFriendInfo()->name, host_->record().name);
    EXPECT_TRUE(stepUntil([&] { return host_->received("cmd_accept_ivt").size() == 1; })) << "the host is told";
    const auto crumbs = javaSide().sent("FirebaseCrashlytics_log");
    EXPECT_NE(std::find(crumbs.begin(), crumbs.end(),
                        "void fortara::IncomingInviteDialog::onAcceptClicked(engine::Ref*)"),
              crumbs.end());
}

// A join that cannot be answered (the server dropped the connection first) ends as not joined:
// the cover goes and the failure shows; the connector's own lost-connection function still
// runs, and is its function again afterwards.
TEST_F(IncomingInviteDialogTest, ALostConnectionEndsAJoinThatHadNoAnswer) {
    int earlierRuns = 0;
    // Stands for a function set before the dialog's join. Its count shows both that it still runs
    // during the join and that it is in place later.
    connector()->addConnectionLostCallback([&] { ++earlierRuns; });
    invitedBy(host_, GameMode::Companion);
    IncomingInviteDialog* dialog = shown();
    ASSERT_NE(dialog, nullptr);
    // The recorder keeps the join from the server, so no answer can come and only the lost
    // connection can end the wait.
    sentDuring([&] { dialog->onAcceptClicked(nullptr); });
    frames(kShowFrames);
    ASSERT_TRUE(covered());
    ASSERT_TRUE(server_->closeUser(connector()->myUserId));
    ASSERT_TRUE(stepUntil([&] { return earlierRuns == 1; }));
    ASSERT_TRUE(stepUntil([&] { return infoShows(IncomingInviteDialog::kJoinFailedText); }));
    EXPECT_FALSE(covered());
    EXPECT_TRUE(roomModes_.empty());
    // Handed back: the next loss runs the earlier function alone.
    ASSERT_TRUE(stepUntil([&] { return connector()->connected; }));
    connector()->getSmartFox()->Disconnect();
    ASSERT_TRUE(stepUntil([&] { return earlierRuns == 2; }));
    // The function refers to the local earlierRuns, so it is removed before the test ends.
    connector()->addConnectionLostCallback({});
}

TEST_F(IncomingInviteDialogTest, AFailedJoinShowsTheMessageAndOpensNoRoom) {
    invitedBy(host_, GameMode::Companion);
    IncomingInviteDialog* dialog = shown();
    ASSERT_NE(dialog, nullptr);
    // The host goes first: its room closes with it.
    host_->drop();
    // Accepting before the room is gone could still succeed, so the test waits for the server to
    // have no rooms left.
    ASSERT_TRUE(stepUntil([&] { return server_->rooms().empty(); }));
    dialog->onAcceptClicked(nullptr);
    ASSERT_TRUE(stepUntil([&] { return infoShows(IncomingInviteDialog::kJoinFailedText); }));
    EXPECT_FALSE(covered());
    EXPECT_TRUE(roomModes_.empty());
}

// ---------------------------------------------------------------------------------------------
// the screen

TEST_F(IncomingInviteDialogTest, TheButtonsAnswerToTouchesAndNothingElseClosesIt) {
    // Set up before the invitation, because the dialog is built and its members are bound while
    // the invitation is handled.
    android::ScopedLogCapture log(false);
    invitedBy(host_, GameMode::Companion);
    IncomingInviteDialog* dialog = shown();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(log.entries(ANDROID_LOG_ERROR).empty()) << "every member bound";
    EXPECT_NE(dialog->getContentText(), nullptr);
    // A tap outside the panel and the back key leave it open.
    tapAt(engine::Vec2(2.f, 2.f));
    view_->injectKey(engine::KeyCode::KEY_BACK, true);
    view_->injectKey(engine::KeyCode::KEY_BACK, false);
    frames(kShowFrames);
    // The same pointer shows that the dialog was left in place, not closed and opened again.
    ASSERT_EQ(shown(), dialog);
    EXPECT_TRUE(dialog->isAnswerOpen());
    ASSERT_NO_FATAL_FAILURE(press(buttonTitled(dialog, "Refuse")));
    ASSERT_TRUE(stepUntil([&] { return host_->received("cmd_refuse_ivt").size() == 1; }));
    frames(kShowFrames);
    EXPECT_EQ(top(), nullptr);

    // A second invitation from the same host after a refusal gets a dialog of its own. This time
    // nothing is held back, so the touch on Accept runs the whole way through the server to the
    // room.
    invitedBy(host_, GameMode::Companion);
    dialog = shown();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NO_FATAL_FAILURE(press(buttonTitled(dialog, "Accept")));
    ASSERT_TRUE(stepUntil([&] { return !roomModes_.empty(); }));
    EXPECT_TRUE(stepUntil([&] { return host_->received("cmd_accept_ivt").size() == 1; }));
    EXPECT_FALSE(fortara::DataManager::getInstance().master);
}

}  // namespace
}  // namespace fortara_test
