// The invite-friend dialog opened by the lobby over a running scene, drawn headless: the game's
// lobby, connector and online data store against the stand-in game server with its lobby
// extension on loopback, two client peers logged in beside it (ALICE idle, BOB in a match), a
// seam Java side for the social network and the crash log, and the build's sheets, layouts and
// strings. Buttons are pressed by touches at their centres through the view.
#include <android/log.h>
#include <android/log/LogCapture.h>

#include <algorithm>
#include <boost/make_shared.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "dialogs/DialogFactory.h"
#include "dialogs/InviteFriendDialog.h"
#include "engine/director/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "fixtures/screens/PictureHost.h"
#include "fortara/online/LobbyServerFixture.h"
#include "managers/DownloadImage.h"
#include "managers/FacebookManager.h"
#include "managers/FacebookUser.h"
#include "online/LobbyDialogs.h"
#include "sfs2x/data/SFSArray.h"
#include "sfs2x/requests/ExtensionRequest.h"
#include "sprites/MultilingualButton.h"
#include "sprites/MultilingualText.h"
#include "sprites/UserItem.h"

namespace fortara_test {
namespace {

using fortara::InviteFriendDialog;
using fortara::SmartfoxLayer;
using fortara::UserItem;
using fortara::UserState;
using Sfs2X::Util::ClientTestControl;
using Sfs2X::Util::RecordedRequest;

// Enough frames for a show or a hide to finish; the tests use it for both.
constexpr int kShowFrames = 30;

// Finds the invite button by its type, as the first direct child of the row that is a Button.
// Buttons nested deeper are not seen, and a row without one gives null.
engine::ui::Button* inviteButtonOf(UserItem* row) {
    for (engine::Node* child : row->getChildren()) {
        if (auto* button = dynamic_cast<engine::ui::Button*>(child)) {
            return button;
        }
    }
    return nullptr;
}

// A missing text and a text without a key both read as "none", so a comparison fails with a
// readable value instead of dereferencing nothing.
std::string keyOf(fortara::MultilingualText* text) {
    return text && text->getKey() ? *text->getKey() : std::string("none");
}

// Works with the lobby's own host flow and replaces just the last step, the pre-match room.
// Requests really go to the loopback server, so most results are waited for with stepUntil() and
// not counted in frames.
class InviteFriendDialogTest : public LobbyServerTest {
protected:
    std::vector<std::string> sheets() const override {
        return {"button-sheet", "dialog-sheet", "loading-sheet", "tank-1-sheet"};
    }

    void SetUp() override {
        LobbyServerTest::SetUp();
        // A fatal failure in the base SetUp() returns from that function alone; going on would use
        // a lobby or server that is not there.
        if (HasFatalFailure()) {
            return;
        }
        fortara::FacebookManager::getInstance().initialize();
        alice_ = addPeer("ALICE");
        bob_ = addPeer("BOB");
        ASSERT_TRUE(alice_ && bob_);
        bob_->setUserState(UserState::Online);
        // The new state has to be at the server before a test opens the dialog, or the first list
        // could still show BOB as idle.
        ASSERT_TRUE(stepUntil([&] { return server_->user(bob_->serverId())->state == 2; }));
        fortara::LobbyDialogs::Makers makers;
        // Stands in for the pre-match room: it notes the mode it was asked for and hands out a
        // plain dialog. room_ holds that dialog, so the raw pointer returned stays valid and the
        // tests can compare it with top().
        makers.preMatchRoom = [this](fortara::GameMode mode, std::shared_ptr<fortara::GameInfo>,
                                     const fortara::LobbyDialogs::StartGameCallback&) {
            roomModes_.push_back(mode);
            room_ = qv::stagekit::Dialog::create();
            return room_.get();
        };
        fortara::LobbyDialogs::overrideForTesting(makers);
    }

    void TearDown() override {
        // The maker captures this fixture, so it is taken out first; then the dialogs are let go
        // while the engine is still up.
        fortara::LobbyDialogs::resetForTesting();
        dialog_ = nullptr;
        room_ = nullptr;
        LobbyServerTest::TearDown();
    }

    // The lobby's host flow opens the dialog; until it is shown and its first list arrived.
    InviteFriendDialog* open(bool awaitList = true) {
        // The call itself sends the first list request; the frames then let the pop-out finish.
        lobby_->showInviteFriendDialog();
        frames(kShowFrames);
        // The cast gives null when something else is on top. The member keeps the dialog alive
        // after it closes, and a test that wants it freed has to set dialog_ to null.
        dialog_ = dynamic_cast<InviteFriendDialog*>(top());
        EXPECT_NE(dialog_.get(), nullptr);
        if (dialog_ && awaitList) {
            // The loading sprite goes out when a list answer has been taken in, which makes it the
            // sign that the rows are there.
            EXPECT_TRUE(stepUntil([&] { return !dialog_->getLoadingNode()->isVisible(); }));
        }
        return dialog_.get();
    }

    // What the game sent while the action ran, then sent on to the server as it would have
    // gone (the recording keeps requests back).
    std::vector<RecordedRequest> sentDuring(const std::function<void()>& action) {
        // While recording, the client keeps requests back. The order matters: recording has to
        // stop before the requests are sent on, or the second sending would be kept back as well.
        ClientTestControl::StartRecording();
        action();
        std::vector<RecordedRequest> sent = ClientTestControl::Recorded();
        ClientTestControl::StopRecording();
        std::vector<RecordedRequest> extension;
        for (const RecordedRequest& request : sent) {
            // Keep-alives go out on their own timing and would upset the tests' counts, so they
            // are left out. They are not sent on either, nor is anything that is not an extension
            // request.
            if (request.type == RecordedRequest::Type::Extension && request.command != "cmd_keep_alive") {
                extension.push_back(request);
                connector()->getSmartFox()->Send(
                    boost::make_shared<Sfs2X::Requests::ExtensionRequest>(request.command, request.params));
            }
        }
        return extension;
    }

    // Names in the order of getRows(), the top row first.
    std::vector<std::string> listedNames() const {
        std::vector<std::string> names;
        for (UserItem* row : dialog_->getRows()) {
            names.push_back(row->getUserInfo()->name);
        }
        return names;
    }

    // Steps until the list shows these names, top down.
    bool lists(const std::vector<std::string>& names) {
        // Compares the whole list at each step, so a partly matching or older list does not end
        // the wait; false means that the names did not appear in time.
        return stepUntil([&] { return listedNames() == names; });
    }

    // Plays a list answer with players of the test's choosing, without any request before it.
    // Callers look at the rows right after it, without stepping.
    void answerList(const boost::shared_ptr<Sfs2X::ISFSArray>& players) {
        auto params = Sfs2X::SFSObject::NewInstance();
        params->PutSFSArray("k_u_i", players);
        serverSends("cmd_u_idle", params);
    }

    ClientPeer* alice_ = nullptr;
    ClientPeer* bob_ = nullptr;
    // Held by the tests so that a closed dialog can still be asked for its state; the freed-dialog
    // tests clear it.
    engine::RefPtr<InviteFriendDialog> dialog_;
    // One entry for each time the lobby asked for a pre-match room; empty means that no match was
    // started.
    std::vector<fortara::GameMode> roomModes_;
    engine::RefPtr<qv::stagekit::Dialog> room_;
};

// ---------------------------------------------------------------------------------------------
// opening and the list

TEST_F(InviteFriendDialogTest, OpeningAsksForEveryPlayerAndListsThemInTheServersOrder) {
    // Declared outside the block because the log capture is to end with the opening, while the
    // requests are looked at afterwards.
    std::vector<RecordedRequest> sent;
    {
        android::ScopedLogCapture log(false);
        sent = sentDuring([&] { lobby_->showInviteFriendDialog(); });
        EXPECT_TRUE(log.entries(ANDROID_LOG_ERROR).empty()) << "every member bound, every row member bound";
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, "cmd_u_idle");
    // A null name asks for every player. Search mode sends text instead, even when the field is
    // empty, so the type is checked and not just the value.
    EXPECT_EQ(sent[0].params->GetType("key_user_name"), Sfs2X::SFSDataType::Null);

    frames(kShowFrames);
    dialog_ = dynamic_cast<InviteFriendDialog*>(top());
    ASSERT_NE(dialog_.get(), nullptr);
    EXPECT_EQ(dialog_->getTag(), SmartfoxLayer::kInviteFriendTag);
    EXPECT_TRUE(dialog_->getCancellable());
    for (engine::Node* member : std::vector<engine::Node*>{
             dialog_->getItemContainer(), dialog_->getEditboxPlaceholder(), dialog_->getButtonRefreshTop(),
             dialog_->getButtonSearch(), dialog_->getButtonRefreshBottom(), dialog_->getButtonInviteFacebookFriend(),
             dialog_->getLoadingNode(), dialog_->getEditBox()}) {
        EXPECT_NE(member, nullptr);
    }

    // ALICE logged in before BOB and stands above. The wait is needed because the request was held
    // back during the opening and its answer is still on the way.
    ASSERT_TRUE(lists({alice_->record().name, bob_->record().name}));
    EXPECT_FALSE(dialog_->getLoadingNode()->isVisible());
    // List mode uses the lower refresh button; the upper one belongs to search mode.
    EXPECT_TRUE(dialog_->getButtonRefreshBottom()->isVisible());
    EXPECT_FALSE(dialog_->getButtonRefreshTop()->isVisible());
    const std::vector<UserItem*> rows = dialog_->getRows();
    // Indexed like the rows: ALICE is idle and green, BOB in a match and red. The list assertion
    // above guarantees that there are two rows.
    const struct {
        const char* key;
        engine::Color4B colour;
    } states[] = {{"player_state_idle_key", {0, 255, 0, 255}}, {"player_state_online_key", {255, 0, 0, 255}}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i]->getUserInfo()->name);
        EXPECT_EQ(keyOf(rows[i]->getUserStateText()), states[i].key);
        EXPECT_EQ(rows[i]->getUserStateText()->getTextColor(), states[i].colour);
        EXPECT_EQ(rows[i]->getUserName()->getString(), rows[i]->getUserInfo()->name);
    }
    EXPECT_EQ(rows[0]->getId(), alice_->record().id);
}

TEST_F(InviteFriendDialogTest, TheLoadingAnimationRunsUntilTheListArrives) {
    // The request kept back: no answer comes.
    ClientTestControl::StartRecording();
    // The recording starts before the opening, because the request goes out within this call.
    lobby_->showInviteFriendDialog();
    frames(kShowFrames);
    ClientTestControl::StopRecording();
    dialog_ = dynamic_cast<InviteFriendDialog*>(top());
    ASSERT_NE(dialog_.get(), nullptr);
    engine::Sprite* loading = dialog_->getLoadingNode();
    EXPECT_TRUE(loading->isVisible());
    // A sprite answers a new frame object each time: the one shown first is held, and compared
    // by what it shows.
    const engine::RefPtr<engine::SpriteFrame> before(loading->getSpriteFrame());
    frames(4);
    EXPECT_FALSE(loading->isFrameDisplayed(before.get()));
    // Without an answer there are no rows, which shows that the loading did not run beside a list
    // already filled.
    EXPECT_TRUE(dialog_->getRows().empty());
}

// The rows' centres start half a row below the top and follow 1.1 row heights apart. With rows 40
// high they lie 20, 64 and 108 below the inner top. The inner area is as high as all the rows need
// but not lower than the view, so a short list still starts at the top.
TEST_F(InviteFriendDialogTest, RowsStandOneAndATenthRowHeightsApartFromTheTop) {
    ASSERT_NE(open(), nullptr);
    engine::ui::ScrollView* view = dialog_->getItemContainer();
    const engine::Size viewSize = view->getContentSize();
    for (const std::size_t count : {std::size_t{1}, std::size_t{3}, std::size_t{9}}) {
        SCOPED_TRACE(count);
        // The list is set up from raw pointers; this hold keeps the rows alive for the comparisons
        // whatever the dialog does with them.
        std::vector<engine::RefPtr<UserItem>> held;
        std::vector<UserItem*> rows;
        for (std::size_t i = 0; i < count; ++i) {
            UserItem* row = UserItem::createNode("P" + std::to_string(i), "guest-" + std::to_string(i), "",
                                                 UserState::Idle);
            ASSERT_NE(row, nullptr);
            held.emplace_back(row);
            rows.push_back(row);
        }
        dialog_->setupFriendList(rows);
        const float h = rows[0]->getContentSize().height;
        const float inner = view->getInnerContainerSize().height;
        EXPECT_FLOAT_EQ(inner, std::max(viewSize.height, 1.1f * h * static_cast<float>(count)));
        const std::vector<UserItem*> shown = dialog_->getRows();
        ASSERT_EQ(shown.size(), count);
        for (std::size_t k = 0; k < count; ++k) {
            // Given P0, P1, P2 the dialog shows P2 on top. Answers from the server still appear in
            // the server's order, so the two ways in must not be mixed up.
            EXPECT_EQ(shown[k], rows[count - 1 - k]) << "the list's last row on top";
            EXPECT_FLOAT_EQ(shown[k]->getPositionX(), viewSize.width / 2.f);
            // The position comes out of several float steps, so a small difference is allowed.
            EXPECT_NEAR(shown[k]->getPositionY(), inner - h / 2.f - 1.1f * h * static_cast<float>(k), 1e-3f);
        }
    }
    EXPECT_EQ(view->getDirection(), engine::ui::ScrollView::Direction::VERTICAL);
    EXPECT_TRUE(view->isBounceEnabled());
}

TEST_F(InviteFriendDialogTest, SocialFriendsAreListedOfflineAndInvitedLikePlayers) {
    // Has to be there before the friends are listed, as the rows ask for their pictures when they
    // are made.
    PictureHost host;  // their pictures are asked of the loopback host
    ASSERT_NE(open(), nullptr);
    std::vector<std::shared_ptr<fortara::UserInfo>> picked;
    dialog_->addInviteCallback([&](std::shared_ptr<fortara::UserInfo> who) { picked.push_back(who); });
    dialog_->setupFriendList(std::vector<fortara::FacebookUser>{{"1001", "Pal One"}, {"1002", "Pal Two"}});
    ASSERT_EQ(listedNames(), (std::vector<std::string>{"Pal Two", "Pal One"})) << "the list's last on top";
    UserItem* top = dialog_->getRows().at(0);
    EXPECT_EQ(keyOf(top->getUserStateText()), "player_state_offline_key");
    EXPECT_EQ(top->getPictureUrl(), PictureHost::urlOf("1002"));
    // The last friend given stands on top, so this tap invites the second one, 1002.
    tapNode(inviteButtonOf(top));
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0]->id, "1002");
    EXPECT_EQ(picked[0]->name, "Pal Two");
    // Compared by address: equal contents in another object. The row's own object goes with the
    // row, while the callback's stays with whoever keeps it.
    EXPECT_NE(picked[0].get(), top->getUserInfo()) << "a copy the callee may keep";
    dialog_->setupFriendList(std::vector<UserItem*>{});
    // The rows are gone by now, and empty callbacks take the place of theirs in the shared
    // downloader, so a picture that arrives late has no row to reach.
    fortara::DownloadImage::getInstance().setCallback(PictureHost::urlOf("1001"), {});
    fortara::DownloadImage::getInstance().setCallback(PictureHost::urlOf("1002"), {});
}

// Runs once in each mode, since the mode decides which refresh button appears: the upper one in
// search mode, the lower one in list mode.
TEST_F(InviteFriendDialogTest, AnEmptyListEmptiesTheRowsShowsTheRefreshOfTheModeAndHidesTheLoading) {
    for (const bool search : {false, true}) {
        SCOPED_TRACE(search ? "search mode" : "list mode");
        ASSERT_NE(open(), nullptr);
        if (search) {
            tapNode(dialog_->getButtonSearch());
            ASSERT_TRUE(dialog_->isSearchMode());
        } else {
            // List mode must start from a filled list, or the empty rows at the end would prove
            // nothing.
            ASSERT_EQ(dialog_->getRows().size(), 2u);
        }
        // Everything the answer should set is first put the other way, so the values read below
        // come from the answer and not from the state before it.
        dialog_->getButtonRefreshTop()->setVisible(false);
        dialog_->getButtonRefreshBottom()->setVisible(false);
        dialog_->getLoadingNode()->setVisible(true);
        answerList(boost::make_shared<Sfs2X::SFSArray>());
        EXPECT_TRUE(dialog_->getRows().empty());
        EXPECT_EQ(dialog_->getButtonRefreshTop()->isVisible(), search);
        EXPECT_EQ(dialog_->getButtonRefreshBottom()->isVisible(), !search);
        EXPECT_FALSE(dialog_->getLoadingNode()->isVisible());
        // Closed before the next round, in which the lobby opens a new dialog.
        dialog_->hide();
        frames(kShowFrames);
    }
}

// ---------------------------------------------------------------------------------------------
// search mode and refresh

TEST_F(InviteFriendDialogTest, SearchModeShowsTheFieldAndSearchesByTheTypedName) {
    ASSERT_NE(open(), nullptr);
    // Taken before the switch: search mode moves the list down by 40, beneath the field.
    const float listY = dialog_->getItemContainer()->getPositionY();
    const auto onSearch = sentDuring([&] { tapNode(dialog_->getButtonSearch()); });
    EXPECT_TRUE(onSearch.empty()) << "no request";
    EXPECT_TRUE(dialog_->isSearchMode());
    EXPECT_FALSE(dialog_->getButtonSearch()->isVisible());
    EXPECT_FALSE(dialog_->getButtonRefreshBottom()->isVisible());
    EXPECT_FALSE(dialog_->getButtonInviteFacebookFriend()->isVisible());
    EXPECT_TRUE(dialog_->getButtonRefreshTop()->isVisible());
    EXPECT_TRUE(dialog_->getEditBox()->isVisible());
    EXPECT_FLOAT_EQ(dialog_->getItemContainer()->getPositionY(), listY - 40.f);
    // Entering search mode clears the rows at once, with no request sent, so the list stays empty
    // until a name is searched.
    EXPECT_TRUE(dialog_->getRows().empty());

    engine::ui::EditBox* field = dialog_->getEditBox();
    // The typed "ali" goes out as "ALI". A return sends the request by itself, without a tap on
    // refresh.
    const auto onReturn = sentDuring([&] {
        field->insertText("ali");
        field->pressReturn();
    });
    ASSERT_EQ(onReturn.size(), 1u);
    EXPECT_EQ(onReturn[0].params->GetType("key_user_name"), Sfs2X::SFSDataType::UtfString);
    EXPECT_EQ(onReturn[0].params->GetUtfString("key_user_name"), "ALI") << "typed in capitals";
    // The server answers with the one matching player, so BOB's row must be missing.
    EXPECT_TRUE(lists({alice_->record().name}));
    EXPECT_FALSE(dialog_->getLoadingNode()->isVisible()) << "a return searches without the loading";

    // Refresh in search mode: the field's text, an empty one as the empty text.
    field->setText("");
    // Counted beforehand, because the tap on search has already made its sound.
    const std::size_t clicks = effects8();
    const auto onRefresh = sentDuring([&] { tapNode(dialog_->getButtonRefreshTop()); });
    ASSERT_EQ(onRefresh.size(), 1u);
    EXPECT_EQ(onRefresh[0].params->GetType("key_user_name"), Sfs2X::SFSDataType::UtfString);
    EXPECT_EQ(onRefresh[0].params->GetUtfString("key_user_name"), "");
    EXPECT_EQ(effects8(), clicks + 1);
    // The request was held back and has just been sent on. No frame has run since, so its answer
    // cannot have ended the loading yet.
    EXPECT_TRUE(dialog_->getLoadingNode()->isVisible());
    EXPECT_TRUE(dialog_->getButtonRefreshTop()->isVisible());
    // For the server the empty text matches every player, so the full list comes back although the
    // dialog is still in search mode.
    EXPECT_TRUE(lists({alice_->record().name, bob_->record().name}));
    EXPECT_FALSE(dialog_->getLoadingNode()->isVisible());
}

TEST_F(InviteFriendDialogTest, RefreshInListModeAsksForEveryPlayerAgain) {
    ASSERT_NE(open(), nullptr);
    // Logs in after the first list was taken in, so her row can come from the refresh alone.
    ClientPeer* carol = addPeer("CAROL");
    ASSERT_NE(carol, nullptr);
    const auto sent = sentDuring([&] { tapNode(dialog_->getButtonRefreshBottom()); });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].params->GetType("key_user_name"), Sfs2X::SFSDataType::Null);
    // Read before any frame runs, while the answer is still outstanding; lists() then steps until
    // it is in.
    EXPECT_TRUE(dialog_->getLoadingNode()->isVisible());
    EXPECT_TRUE(lists({alice_->record().name, bob_->record().name, carol->record().name}));
    EXPECT_FALSE(dialog_->getLoadingNode()->isVisible());
    EXPECT_FALSE(dialog_->isSearchMode());
}

TEST_F(InviteFriendDialogTest, EachButtonAndTheListLeaveTheirBreadcrumb) {
    ASSERT_NE(open(), nullptr);
    // The order counts. The list row presses nothing: it waits for the answer to the refresh
    // before it. Search comes last because it hides the social invite button and the lower
    // refresh.
    const struct {
        const char* name;
        std::function<void()> press;
        const char* crumb;
    } rows[] = {
        {"refresh", [&] { tapNode(dialog_->getButtonRefreshBottom()); },
         "void fortara::InviteFriendDialog::onRefreshClicked()"},
        {"list", [&] { ASSERT_TRUE(stepUntil([&] { return !dialog_->getLoadingNode()->isVisible(); })); },
         "void fortara::InviteFriendDialog::setupFriendList(const std::vector<fortara::UserItem*>&)"},
        {"social invite", [&] { tapNode(dialog_->getButtonInviteFacebookFriend()); },
         "void fortara::InviteFriendDialog::onInviteFacebookClicked()"},
        {"search", [&] { tapNode(dialog_->getButtonSearch()); }, "void fortara::InviteFriendDialog::onSearchClicked()"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Marks where this step's lines begin, so a crumb left by an earlier step, such as the
        // first list's, is not taken for it.
        const std::size_t before = crashLines().size();
        row.press();
        const auto crumbs = crashLines();
        // The search starts at that mark and compares whole lines, so the signature must match to
        // the letter.
        EXPECT_NE(std::find(crumbs.begin() + static_cast<std::ptrdiff_t>(before), crumbs.end(), row.crumb),
                  crumbs.end());
    }
}

// ---------------------------------------------------------------------------------------------
// inviting

enum class Outcome { Refuses, Accepts, Drops, ClosedByServer };

// Adds the ending as a parameter to the same fixture, so each outcome runs as a test of its own,
// with a new server and new peers.
class InvitingTest : public InviteFriendDialogTest, public ::testing::WithParamInterface<Outcome> {};

// The tap makes the lobby create and join a room, send ALICE an invitation and put a waiting
// dialog over the list. From there an acceptance closes both dialogs and opens the pre-match room,
// while the three other endings leave the room and fall back to the list.
TEST_P(InvitingTest, ARowsInviteButtonRunsTheLobbysHostFlow) {
    ASSERT_NE(open(), nullptr);
    UserItem* aliceRow = dialog_->getRows().at(0);
    ASSERT_EQ(aliceRow->getId(), alice_->record().id);
    tapNode(inviteButtonOf(aliceRow));
    // The invitation travels through the server to ALICE's client, so it is waited for; the frames
    // after it are for the waiting dialog's show.
    ASSERT_TRUE(stepUntil([&] { return alice_->lastInvitation() != nullptr; }));
    frames(kShowFrames);
    const auto invitation = alice_->lastInvitation();
    EXPECT_TRUE(invitation->GetBool("key_is_success"));
    // The sender named in the invitation has to be this player and not the one invited.
    EXPECT_EQ(fortara::UserInfo::fromSFSObject(invitation->GetSFSObject("ivt_sender"))->id, myUid_);
    const auto game = fortara::GameInfo::newFromSFSObject(invitation->GetSFSObject("k_g_info"));
    ASSERT_TRUE(game);
    // The server's own record is asked, so the game named in the invitation is the room the host
    // really sits in.
    EXPECT_EQ(server_->user(connector()->myUserId)->roomId, game->roomId) << "a room made and joined";
    // Held, because the lobby closes this dialog and isActive() is still asked of it afterwards.
    engine::RefPtr<qv::stagekit::Dialog> waiting(top());
    ASSERT_EQ(waiting->getTag(), SmartfoxLayer::kWaitingTag);
    EXPECT_TRUE(dialog_->isActive()) << "under the waiting dialog";

    switch (GetParam()) {
        case Outcome::Refuses:
            alice_->refuse(invitation);
            break;
        case Outcome::Accepts:
            alice_->accept(invitation);
            break;
        case Outcome::Drops:
            // The peer goes without an answer; here the connection is ended from ALICE's side, in
            // the next case by the server.
            alice_->drop();
            break;
        case Outcome::ClosedByServer:
            ASSERT_TRUE(server_->closeUser(alice_->serverId()));
            break;
    }
    // Acceptance is the one outcome that leaves the list, so it has its own expectations and
    // returns before the common ones.
    if (GetParam() == Outcome::Accepts) {
        ASSERT_TRUE(stepUntil([&] { return !roomModes_.empty(); }));
        frames(kShowFrames);
        EXPECT_FALSE(waiting->isActive());
        EXPECT_FALSE(dialog_->isActive()) << "the lobby closed 123457 and 123458";
        EXPECT_EQ(roomModes_, std::vector<fortara::GameMode>{fortara::GameMode::Companion});
        EXPECT_EQ(top(), room_.get());
        // The accepted player is stored in DataManager as the friend of the coming match.
        EXPECT_EQ(fortara::DataManager::getInstance().getFriendInfo()->id, alice_->record().id);
        return;
    }
    ASSERT_TRUE(stepUntil([&] { return !waiting->isActive(); }));
    // Room 0 stands for no room. The host has to leave the room it made, or it would still be
    // sitting there at the next invitation.
    EXPECT_TRUE(stepUntil([&] { return server_->user(connector()->myUserId)->roomId == 0; })) << "room left";
    frames(kShowFrames);
    EXPECT_EQ(top(), dialog_.get()) << "the list stays open";
    EXPECT_TRUE(dialog_->isActive());
    EXPECT_TRUE(roomModes_.empty());
}

INSTANTIATE_TEST_SUITE_P(Answers, InvitingTest,
                         ::testing::Values(Outcome::Refuses, Outcome::Accepts, Outcome::Drops,
                                           Outcome::ClosedByServer));

// ---------------------------------------------------------------------------------------------
// the social invite

TEST_F(InviteFriendDialogTest, TheSocialInviteSendsAnEmptyRecipientListAndEndsTheLoadingOnAnyAnswer) {
    ASSERT_NE(open(), nullptr);
    // All three answers must end the loading. The dialog stays open between rounds, so each one
    // also shows that the button can be used again.
    for (const char* outcome : {"onSuccess", "onCancel", "onFailure"}) {
        SCOPED_TRACE(outcome);
        // Earlier rounds leave their requests in the record, so the new one is counted from here.
        const std::size_t before = javaSide().sent("Facebook_sendRequest").size();
        tapNode(dialog_->getButtonInviteFacebookFriend());
        EXPECT_TRUE(dialog_->getLoadingNode()->isVisible());
        const auto sent = javaSide().sent("Facebook_sendRequest");
        ASSERT_EQ(sent.size(), before + 1);
        const nlohmann::json content = nlohmann::json::parse(sent.back());
        // A missing "recipients" entry is read as an empty array, so leaving it out and sending it
        // empty both pass.
        EXPECT_TRUE(content.value("recipients", nlohmann::json::array()).empty());
        // Each request carries a tag, and its answer handlers have the tag in their names: tag 7
        // with onCancel gives FacebookRequestDelegate_onCancel_7.
        const int tag = content.at("tag").get<int>();
        const std::string handler = std::string("FacebookRequestDelegate_") + outcome + "_" + std::to_string(tag);
        ASSERT_TRUE(javaSide().hasHandler(handler));
        // The answer comes in on another thread. Joining it first makes sure that the call is over
        // before the frames in which the dialog takes it up.
        std::thread java([&] { javaSide().callCpp(handler, R"({"requestId":"r1","requestRecipients":[]})"); });
        java.join();
        frames(3);
        EXPECT_FALSE(dialog_->getLoadingNode()->isVisible());
    }
}

TEST_F(InviteFriendDialogTest, ASocialAnswerAfterTheDialogWentReachesNothing) {
    ASSERT_NE(open(), nullptr);
    tapNode(dialog_->getButtonInviteFacebookFriend());
    // The tag is needed to name the answer's handler, so the request is read while the dialog is
    // still open.
    const nlohmann::json content = nlohmann::json::parse(javaSide().sent("Facebook_sendRequest").back());
    dialog_->hide();
    frames(kShowFrames);
    // The test's own hold has to go as well, or the dialog would live on and the late answer would
    // find it.
    dialog_ = nullptr;
    frames(2);  // the dialog freed
    const std::string handler = "FacebookRequestDelegate_onSuccess_" + std::to_string(content.at("tag").get<int>());
    std::thread java([&] { javaSide().callCpp(handler, R"({"requestId":"r1","requestRecipients":[]})"); });
    java.join();
    frames(3);  // under the sanitizers a freed dialog reached would stop here
}

// ---------------------------------------------------------------------------------------------
// leaving

TEST_F(InviteFriendDialogTest, ATapOutsideOrTheBackKeyEndsTheOnlineFlowAtTheRootScene) {
    // Both ways out are tried on a dialog that may be cancelled and on one that may not. The
    // online flow ends in all four cases; the cancellable flag decides just whether the dialog
    // itself closes.
    const struct {
        bool cancellable;
        bool backKey;
    } rows[] = {{true, false}, {true, true}, {false, false}, {false, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.cancellable ? "cancellable" : "not cancellable") +
                     (row.backKey ? ", back key" : ", tap outside"));
        // Without a scene pushed on top, the root scene would be running anyway and the return to
        // it could not be seen.
        engine::RefPtr<engine::Scene> pushed(engine::Scene::create());
        director_->pushScene(pushed.get());
        frames(2);
        ASSERT_EQ(director_->getRunningScene(), pushed.get());
        // Set to online play, so that the Campaign read below shows a change.
        fortara::DataManager::getInstance().getGameInfo()->mode = fortara::GameMode::Companion;
        ASSERT_NE(open(), nullptr);
        dialog_->setCancellable(row.cancellable);
        if (row.backKey) {
            pressBack();
        } else {
            tapAt({3.f, 3.f});
        }
        frames(kShowFrames);
        EXPECT_EQ(fortara::DataManager::getInstance().getGameInfo()->mode, fortara::GameMode::Campaign);
        EXPECT_EQ(director_->getRunningScene(), scene_.get());
        EXPECT_EQ(dialog_->isActive(), !row.cancellable);
        // Let go before the next round pushes another scene and opens another dialog.
        dialog_ = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// the mends

TEST_F(InviteFriendDialogTest, AListAnswerAfterTheDialogClosedReachesNothingAndTheSlotIsEmpty) {
    // The list request is kept back and sent on once the dialog is gone, which puts the answer
    // certainly after the close.
    ClientTestControl::StartRecording();
    lobby_->showInviteFriendDialog();
    frames(kShowFrames);
    const std::vector<RecordedRequest> kept = ClientTestControl::Recorded();
    ClientTestControl::StopRecording();
    dialog_ = dynamic_cast<InviteFriendDialog*>(top());
    ASSERT_NE(dialog_.get(), nullptr);
    // Checked while the dialog is open, so the empty slot seen later is the work of the close.
    EXPECT_TRUE(lobby_->getUserIdleCallback());
    dialog_->hide();
    frames(kShowFrames);
    dialog_ = nullptr;
    frames(2);  // the dialog freed
    EXPECT_FALSE(lobby_->getUserIdleCallback()) << "the slot let go of the closed dialog";

    // The answer now on the wire reaches the lobby and nothing else.
    for (const RecordedRequest& request : kept) {
        // Other recorded requests are left out; the late list answer is the one wanted.
        if (request.command == "cmd_u_idle") {
            connector()->getSmartFox()->Send(
                boost::make_shared<Sfs2X::Requests::ExtensionRequest>(request.command, request.params));
        }
    }
    bool answered = false;
    lobby_->setExtensionResponseCallback([&](boost::shared_ptr<Sfs2X::Core::BaseEvent> event) {
        // Once true it stays true, so a later answer to another command does not undo it.
        answered = answered || event->Params()->GetString("cmd") == "cmd_u_idle";
    });
    ASSERT_TRUE(stepUntil([&] { return answered; }));
    // Two more frames in which a use of the freed dialog could still show up.
    frames(2);
}

// The counterpart of the test above: a closing dialog empties the lobby's list slot when its own
// callback is there, but must leave a callback that another screen has put in since.
TEST_F(InviteFriendDialogTest, ClosingLeavesAnotherScreensListCallbackInTheSlot) {
    ASSERT_NE(open(), nullptr);
    int otherAnswers = 0;
    lobby_->setUserIdleCallback([&](boost::shared_ptr<Sfs2X::Core::BaseEvent>) { ++otherAnswers; });
    dialog_->hide();
    frames(kShowFrames);
    dialog_ = nullptr;
    frames(2);
    ASSERT_TRUE(lobby_->getUserIdleCallback());
    // It is not enough that the slot is filled: a real request shows that the callback in it is
    // the other screen's and still answers.
    lobby_->requestGetUser(lobby_->getUserIdleCallback(), false, "");
    EXPECT_TRUE(stepUntil([&] { return otherAnswers == 1; }));
}

// Four entries, each with one oddity. State 7 is unknown, so SEVEN is listed as offline in white.
// The entry without a name is skipped, and so is NUMBER, whose id is a number and not text. PATH
// has an id with path characters; it is listed, but without a picture address.
TEST_F(InviteFriendDialogTest, MalformedEntriesAreSkippedAndAnUnknownStateShowsAsOffline) {
    // The picture host on loopback, so the pictures asked for can be counted.
    PictureHost host;
    engine::testing::LoopbackHttpServer& pictures = host.server();
    ASSERT_NE(open(), nullptr);
    const auto entry = [](const std::function<void(Sfs2X::ISFSObject&)>& fill) {
        auto object = Sfs2X::SFSObject::NewInstance();
        fill(*object);
        return object;
    };
    auto players = boost::make_shared<Sfs2X::SFSArray>();
    players->AddSFSObject(entry([](Sfs2X::ISFSObject& o) {
        o.PutUtfString("key_user_uid", "111");
        o.PutUtfString("key_user_name", "SEVEN");
        o.PutInt("key_user_state", 7);
    }));
    players->AddSFSObject(entry([](Sfs2X::ISFSObject& o) {
        o.PutUtfString("key_user_uid", "222");
        o.PutInt("key_user_state", 1);
    }));
    players->AddSFSObject(entry([](Sfs2X::ISFSObject& o) {
        o.PutUtfString("key_user_uid", "12/../x");
        o.PutUtfString("key_user_name", "PATH");
        o.PutInt("key_user_state", 1);
    }));
    players->AddSFSObject(entry([](Sfs2X::ISFSObject& o) {
        o.PutInt("key_user_uid", 333);
        o.PutUtfString("key_user_name", "NUMBER");
        o.PutInt("key_user_state", 1);
    }));
    android::ScopedLogCapture log(false);
    // The capture starts just before this, so the warnings counted are those of this one answer:
    // one for the unknown state and two for the skipped entries.
    answerList(players);
    const auto warnings = log.entries(ANDROID_LOG_WARN);
    EXPECT_EQ(linesWith(warnings, "availability 7"), 1u);
    EXPECT_EQ(linesWith(warnings, "is skipped"), 2u);
    EXPECT_TRUE(log.entries(ANDROID_LOG_ERROR).empty());

    ASSERT_EQ(listedNames(), (std::vector<std::string>{"SEVEN", "PATH"}));
    const std::vector<UserItem*> rows = dialog_->getRows();
    EXPECT_EQ(keyOf(rows[0]->getUserStateText()), "player_state_offline_key");
    EXPECT_EQ(rows[0]->getUserStateText()->getTextColor(), engine::Color4B(255, 255, 255, 255));
    EXPECT_EQ(rows[0]->getPictureUrl(), PictureHost::urlOf("111"));
    EXPECT_EQ(rows[1]->getPictureUrl(), "") << "no address from a peer's path text";
    EXPECT_EQ(keyOf(rows[1]->getUserStateText()), "player_state_idle_key");
    // Waits for the picture that should be asked for, then gives a few frames in which a second,
    // unwanted request would appear in the list of paths.
    EXPECT_TRUE(stepUntil([&] { return pictures.finishedCount() >= 1; }));
    frames(3);
    EXPECT_EQ(pictures.requestedPaths(), std::vector<std::string>{PictureHost::pathOf("111")});
    // The picture host is a local of this test and goes before TearDown() runs, so the dialog with
    // its picture rows is closed and released first.
    dialog_->hide();
    frames(kShowFrames);
    dialog_ = nullptr;
}

// 105 players come in and 100 are shown. The cut is made at the end of the server's list, P100 to
// P104, before the order is turned for display: P0 stays on top and P99 is last. The warning names
// the full number received.
TEST_F(InviteFriendDialogTest, ALongListShowsTheServersFirstHundredPlayers) {
    ASSERT_NE(open(), nullptr);
    auto players = boost::make_shared<Sfs2X::SFSArray>();
    for (int i = 0; i < 105; ++i) {
        auto player = Sfs2X::SFSObject::NewInstance();
        player->PutUtfString("key_user_uid", "guest-" + std::to_string(i));
        player->PutUtfString("key_user_name", "P" + std::to_string(i));
        player->PutInt("key_user_state", 1);
        players->AddSFSObject(player);
    }
    android::ScopedLogCapture log(false);
    answerList(players);
    EXPECT_EQ(linesWith(log.entries(ANDROID_LOG_WARN), "105 players listed"), 1u);
    const std::vector<std::string> names = listedNames();
    ASSERT_EQ(names.size(), InviteFriendDialog::kMaxListedPlayers);
    EXPECT_EQ(names.front(), "P0");
    EXPECT_EQ(names.back(), "P99");
}

// ---------------------------------------------------------------------------------------------
// drawn

class InviteFriendScreenTest : public InviteFriendDialogTest, public ::testing::WithParamInterface<engine::Size> {
protected:
    // The size comes from the parameter, so each run lays the dialog out for another screen.
    engine::Size frameSize() const override { return GetParam(); }
};

TEST_P(InviteFriendScreenTest, EveryPartIsOnScreenAndDrawn) {
    ASSERT_NE(open(), nullptr);
    drawFrame();
    // The frame size is part of the name, so the runs do not overwrite one another's pictures.
    saveShot("invite-friend-" + std::to_string(static_cast<int>(GetParam().width)) + "x" +
             std::to_string(static_cast<int>(GetParam().height)));
    UserItem* row = dialog_->getRows().at(0);
    // The parts visible in list mode, with one row looked at in detail. The upper refresh and the
    // field are hidden here and follow after the switch to search.
    const std::vector<std::pair<std::string, engine::Node*>> parts = {
        {"list", dialog_->getItemContainer()},
        {"refresh", dialog_->getButtonRefreshBottom()},
        {"search", dialog_->getButtonSearch()},
        {"social invite", dialog_->getButtonInviteFacebookFriend()},
        {"row", row},
        {"avatar", row->getUserAvatar()},
        {"row invite", inviteButtonOf(row)},
    };
    for (const auto& [name, node] : parts) {
        SCOPED_TRACE(name);
        ASSERT_NE(node, nullptr);
        const engine::Rect box = worldRect(node);
        EXPECT_TRUE(insideVisibleArea(box))
            << box.origin.x << "," << box.origin.y << " " << box.size.width << "x" << box.size.height;
        // Being on screen is not enough: a part whose picture is missing would leave one flat
        // colour in its box.
        EXPECT_FALSE(allOneColour(pixelsUnder(box)));
    }
    tapNode(dialog_->getButtonSearch());
    dialog_->getEditBox()->insertText("ali");
    // Lets the switch and the typed text take effect before the second picture is drawn.
    frames(2);
    drawFrame();
    saveShot("invite-friend-search-" + std::to_string(static_cast<int>(GetParam().width)) + "x" +
             std::to_string(static_cast<int>(GetParam().height)));
    for (engine::Node* node : std::vector<engine::Node*>{dialog_->getButtonRefreshTop(), dialog_->getEditBox()}) {
        const engine::Rect box = worldRect(node);
        EXPECT_TRUE(insideVisibleArea(box));
        EXPECT_FALSE(allOneColour(pixelsUnder(box)));
    }
}

// A middle size, a small one at 4:3, and a large wide one, so the layout is tried at different
// scales and shapes.
INSTANTIATE_TEST_SUITE_P(Frames, InviteFriendScreenTest,
                         ::testing::Values(engine::Size(480, 320), engine::Size(320, 240),
                                           engine::Size(2400, 1080)));

}  // namespace
}  // namespace fortara_test
