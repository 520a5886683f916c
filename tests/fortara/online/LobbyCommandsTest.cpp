// The lobby's requests as they travel, the matching-state answer, the opening of the pre-match
// rooms and the incoming invitation, against the stand-in game server in process. The lobby's
// dialogs that other screens own are stood in for by plain in-house dialogs where a row needs
// one; without them the factory has nothing to make.
#include <utility>

#include "LobbyFixture.h"
#include "online/LobbyDialogs.h"
#include "sprites/MultilingualText.h"
#include "sfs2x/data/SFSDataType.h"

namespace fortara::testing {
namespace {

using Sfs2X::SFSDataType;
using qv::stagekit::Dialog;
using Shape = std::vector<std::pair<std::string, SFSDataType>>;

// Keeps the keys and types in GetKeys order and drops the values, so one expected shape fits
// whatever users and games are passed in; the values that count are checked separately.
Shape shapeOf(const Sfs2X::ISFSObject& object) {
    Shape shape;
    for (const std::string& key : object.GetKeys()) {
        shape.emplace_back(key, *object.GetType(key));
    }
    return shape;
}

std::shared_ptr<UserInfo> user(const std::string& name, const std::string& id) {
    return std::make_shared<UserInfo>(name, id);
}

std::shared_ptr<GameInfo> game(std::int32_t room, GameMode mode, std::int32_t stage) {
    // A new object each time, so a test can hand it over without touching the store's own game.
    auto info = std::make_shared<GameInfo>();
    info->update(room, mode, stage, Difficulty::Easy);
    return info;
}

// What the lobby sent, as "command" for extension requests and "join N" / "leave N" for rooms;
// keep-alives left out.
std::vector<std::string> summary(const std::vector<RecordedRequest>& sent) {
    // Reduces the recorded requests to short texts that a table row can list in order, which makes
    // a missing, extra or swapped request visible in one comparison.
    std::vector<std::string> lines;
    for (const auto& request : sent) {
        switch (request.type) {
            case RecordedRequest::Type::JoinRoom:
                // A request that names no room reads "join -1", so it cannot be mistaken for one
                // with the expected room.
                lines.push_back("join " + std::to_string(request.roomId.value_or(-1)));
                break;
            case RecordedRequest::Type::LeaveRoom:
                lines.push_back("leave " + std::to_string(request.roomId.value_or(-1)));
                break;
            default:
                // A keep-alive may fall inside any recording, depending on time and not on the
                // call under test, so it would make the lists unstable.
                if (request.command != "cmd_keep_alive") {
                    lines.push_back(request.command);
                }
        }
    }
    return lines;
}

// Tests the lobby against shared state: the DataManager singleton, the dialog makers and the
// dialog stack all outlive a single test. SetUp puts the store back to a known start, and TearDown
// removes the makers and empties the stack before the base fixture goes.
class LobbyCommandsTest : public SmartfoxLayerTest {
public:
    // The base fixture comes first. The store then starts idle, so that an invitation is not
    // refused as arriving in a match, and in Campaign, a mode for which showStageStartDialog opens
    // no room. A test that wants a room sets the store's mode itself.
    void SetUp() override {
        SmartfoxLayerTest::SetUp();
        DataManager& store = DataManager::getInstance();
        store.setUserState(UserState::Idle);
        store.getGameInfo()->update(1, GameMode::Campaign, 1, Difficulty::Easy);
        // The partner is emptied in place, so an id found there later was written by the test or
        // by the code it calls.
        store.getFriendInfo()->name.clear();
        store.getFriendInfo()->id.clear();
    }
    void TearDown() override {
        // Done first because the makers installed by the tests capture locals of the test body by
        // reference, and those are gone by now. The frames below must not be able to call them.
        LobbyDialogs::resetForTesting();
        // Settled and closed first: a scene torn down under a running dialog transition is
        // not what these tests are about.
        frames(40);
        // Closes the dialogs from the top down. The frames after each hide let it finish before
        // the next top is asked for; the loop ends when top() returns null.
        while (Dialog* open = top()) {
            open->hide();
            frames(40);
        }
        SmartfoxLayerTest::TearDown();
    }

    // A plain in-house dialog with the tag, shown on top and settled.
    engine::RefPtr<Dialog> showDialog(int tag) {
        // The returned reference keeps the dialog alive after it is hidden, so a test can still
        // ask it whether it is active.
        engine::RefPtr<Dialog> dialog(Dialog::create());
        dialog->setTag(tag);
        dialog->show(Dialog::TopLevel);
        // Lets the show transition finish, so that the dialog is settled before anything acts on
        // it.
        frames(40);
        return dialog;
    }

    // Null both when there is no dialog manager and when nothing is open, so the loops that close
    // dialogs need no other check.
    static Dialog* top() {
        const auto manager = qv::stagekit::LegacyDialogManager::getInstance();
        return manager ? manager->getTopDialog() : nullptr;
    }

    // Logged in and in a room of the server, so a leave has a room to name.
    void logInToARoom() {
        // Uses ASSERT, which leaves just this function on failure; the caller has to wrap the call
        // in ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_EQ(logIn(), std::vector<bool>{true});
        room_ = server_->createRoom();
        bool joined = false;
        // A refused join leaves joined false, so the wait below fails instead of going on without
        // a room.
        lobby_->requestJoinRoom(room_, [&](bool ok) { joined = ok; });
        ASSERT_TRUE(stepUntil([&] { return joined; }));
    }

    // The server's id for the joined room, set by logInToARoom and 0 until then. The invitation
    // test needs it for its expected "leave N" text.
    std::int32_t room_ = 0;
};

// ---------------------------------------------------------------------------------------------
// requests

TEST_F(LobbyCommandsTest, EachRequestCarriesItsKeysInOrderWithTheirTypes) {
    // The invite request is given no sender, so the id "1" set here is what must turn up as
    // ivt_sender further down.
    DataManager::getInstance().getMyInfo()->name = "Me";
    DataManager::getInstance().getMyInfo()->id = "1";
    const auto g = game(7, GameMode::PvP, 1002);
    const auto host = user("Host", "11");
    const auto guest = user("Guest", "22");
    // Shared by refusing and accepting, where the receiver comes before the sender. The invitation
    // itself has these two the other way round and therefore spells out its own shape.
    const Shape invitation = {{"k_g_info", SFSDataType::Object},
                              {"ivt_receipt", SFSDataType::Object},
                              {"ivt_sender", SFSDataType::Object}};
    // The call receives the layer as an argument, so most rows need no capture at all.
    struct Row {
        const char* command;
        std::function<void(SmartfoxLayer&)> call;
        Shape shape;
    };
    // Several rows pass {} for the callback: the request goes out with or without one. In the two
    // cmd_u_idle rows the flag decides how the name travels. With true "ace" goes as text; with
    // false the same key is sent as Null, although a name was given.
    const Row rows[] = {
        {"cmd_req_room_id", [](SmartfoxLayer& l) { l.requestRandomRoom({}); },
         {{"key_game_mode", SFSDataType::Int}, {"key_screen_resolution", SFSDataType::Float}}},
        {"cmd_req_create_room", [](SmartfoxLayer& l) { l.requestCreateRoom({}); }, {}},
        {"cmd_ivt", [&](SmartfoxLayer& l) { l.requestInviteFriend(g, guest); },
         {{"k_g_info", SFSDataType::Object}, {"ivt_sender", SFSDataType::Object}, {"ivt_receipt", SFSDataType::Object}}},
        {"cmd_refuse_ivt", [&](SmartfoxLayer& l) { l.requestRefuseInvite(g, host, guest); }, invitation},
        {"cmd_accept_ivt", [&](SmartfoxLayer& l) { l.requestAcceptInvite(g, host, guest); }, invitation},
        {"cmd_u_idle", [](SmartfoxLayer& l) { l.requestGetUser({}, true, "ace"); },
         {{"key_user_name", SFSDataType::UtfString}}},
        {"cmd_u_idle", [](SmartfoxLayer& l) { l.requestGetUser({}, false, "ace"); },
         {{"key_user_name", SFSDataType::Null}}},
        {"cmd_matching_update", [&](SmartfoxLayer& l) { l.requestMatchingStateUpdate(guest, MatchingState::Ready); },
         {{"k_u_i", SFSDataType::Object}, {"k_m_s", SFSDataType::Int}}},
        {"cmd_game_start", [](SmartfoxLayer& l) { l.requestGameStart(); }, {{"k_g_info", SFSDataType::Object}}},
        {"cmd_u_s", [](SmartfoxLayer& l) { l.requestUpdateUserState(UserState::Online); },
         {{"k_v", SFSDataType::Int}}},
    };
    for (const Row& row : rows) {
        const auto sent = recordedDuring([&] { row.call(*lobby_); });
        // ASSERT, because the lines below index sent[0].
        ASSERT_EQ(sent.size(), 1u) << row.command;
        EXPECT_EQ(sent[0].type, RecordedRequest::Type::Extension) << row.command;
        EXPECT_EQ(sent[0].command, row.command);
        EXPECT_FALSE(sent[0].roomId) << row.command << " names no room";
        EXPECT_EQ(shapeOf(*sent[0].params), row.shape) << row.command;
    }

    // The values that matter to the peer.
    auto sent = recordedDuring([&] { lobby_->requestRandomRoom({}); });
    EXPECT_EQ(sent[0].params->GetInt("key_game_mode"), 0);
    EXPECT_EQ(sent[0].params->GetFloat("key_screen_resolution"), 1.0f);
    sent = recordedDuring([&] { lobby_->requestInviteFriend(g, guest); });
    EXPECT_EQ(UserInfo::fromSFSObject(sent[0].params->GetSFSObject("ivt_sender"))->id, "1") << "the local user";
    EXPECT_EQ(UserInfo::fromSFSObject(sent[0].params->GetSFSObject("ivt_receipt"))->id, "22");
    // The stage handed to game() is read back as level, here 1002.
    EXPECT_EQ(GameInfo::newFromSFSObject(sent[0].params->GetSFSObject("k_g_info"))->level, 1002);
    sent = recordedDuring([&] { lobby_->requestRefuseInvite(g, host, guest); });
    // The sender stays the host who made the invitation, even though it is the guest who refuses
    // it.
    EXPECT_EQ(UserInfo::fromSFSObject(sent[0].params->GetSFSObject("ivt_sender"))->id, "11");
    EXPECT_EQ(UserInfo::fromSFSObject(sent[0].params->GetSFSObject("ivt_receipt"))->id, "22");
    sent = recordedDuring([&] { lobby_->requestGetUser({}, true, "ace"); });
    EXPECT_EQ(sent[0].params->GetUtfString("key_user_name"), "ace");
    // requestGameStart takes no game, so the store is given a level no other game here uses;
    // finding 9 in the request shows where it came from.
    DataManager::getInstance().getGameInfo()->update(5, GameMode::Companion, 9, Difficulty::Hard);
    sent = recordedDuring([&] { lobby_->requestGameStart(); });
    EXPECT_EQ(GameInfo::newFromSFSObject(sent[0].params->GetSFSObject("k_g_info"))->level, 9) << "the store's game";
    sent = recordedDuring([&] { lobby_->requestUpdateUserState(UserState::Online); });
    // The state travels as a plain number, 2 for Online, so the enum's value is part of what the
    // server sees.
    EXPECT_EQ(sent[0].params->GetInt("k_v"), 2);
    // The request also changes the local state, without waiting for an answer.
    EXPECT_EQ(DataManager::getInstance().getUserState(), UserState::Online);

    bool joinedAnswer = false;
    sent = recordedDuring([&] { lobby_->requestJoinRoom(42, [&](bool) { joinedAnswer = true; }); });
    EXPECT_EQ(summary(sent), std::vector<std::string>{"join 42"});
    // This test never logs in, so the answer is given by hand through the layer's own handler.
    lobby_->onRoomJoin(true);
    EXPECT_TRUE(joinedAnswer) << "the join's answer goes to the function given";
}

TEST_F(LobbyCommandsTest, TheIdleListAndTheRoomAnswersComeBackThroughTheServer) {
    ASSERT_EQ(logIn(), std::vector<bool>{true});
    bool listed = false;
    lobby_->requestGetUser([&](boost::shared_ptr<BaseEvent> event) {
        // An answer without the list leaves the flag false, and the wait below then fails.
        listed = event->Params()->GetSFSObject("params")->GetSFSArray("k_u_i") != nullptr;
    }, false, "");
    std::vector<std::pair<bool, int>> created;
    lobby_->requestCreateRoom([&](bool ok, int room) { created.emplace_back(ok, room); });
    // Both requests are under way together and the wait covers both, so the order of the answers
    // does not matter.
    ASSERT_TRUE(stepUntil([&] { return listed && !created.empty(); }));
    EXPECT_TRUE(created[0].first);
    // The id from the answer is looked up in the server itself, so a made-up number would not
    // pass.
    EXPECT_TRUE(server_->room(created[0].second)) << "a room of the server";
}

// ---------------------------------------------------------------------------------------------
// the matching state

TEST_F(LobbyCommandsTest, MatchingStateAnswersByWhatTheyHold) {
    // The answers below are delivered by the server, which needs a client that is logged in.
    ASSERT_EQ(logIn(), std::vector<bool>{true});
    // When reaches is false the callback must not run at all, and the row's userId and state are
    // not looked at.
    struct Row {
        const char* name;
        std::function<void(Sfs2X::ISFSObject&)> fill;
        bool reaches;
        std::string userId;  // empty: no user
        MatchingState state;
    };
    // A Null user is a valid answer meaning that nobody is there: it reaches the callback as a
    // null pointer with Preparing, even though k_m_s is 1, the same number that gives Ready next
    // to a record. A key that is absent, of another type, or a record without its name drops the
    // whole answer, and so does a state that is not an Int.
    const Row rows[] = {
        {"Null: no user, preparing", [](auto& p) { p.PutNull("k_u_i"); p.PutInt("k_m_s", 1); }, true, "", MatchingState::Preparing},
        {"a record and ready", [](auto& p) { p.PutSFSObject("k_u_i", UserInfo("Pal", "9").toSFSObject()); p.PutInt("k_m_s", 1); },
         true, "9", MatchingState::Ready},
        {"an Int in place of the record", [](auto& p) { p.PutInt("k_u_i", 3); p.PutInt("k_m_s", 1); }, false, "", {}},
        {"text in place of the record", [](auto& p) { p.PutUtfString("k_u_i", "x"); }, false, "", {}},
        {"no record at all", [](auto& p) { p.PutInt("k_m_s", 0); }, false, "", {}},
        {"a record without its name", [](auto& p) {
             // A record with an id but no name, built by hand because UserInfo is given both.
             auto r = Sfs2X::SFSObject::NewInstance(); r->PutUtfString("key_user_id", "9"); p.PutSFSObject("k_u_i", r); p.PutInt("k_m_s", 1); },
         false, "", {}},
        {"a record with a text state", [](auto& p) { p.PutSFSObject("k_u_i", UserInfo("Pal", "9").toSFSObject()); p.PutUtfString("k_m_s", "1"); },
         false, "", {}},
    };
    for (const Row& row : rows) {
        std::vector<std::pair<std::shared_ptr<UserInfo>, MatchingState>> calls;
        // Set anew for each row, since it writes into that row's own vector.
        lobby_->setMatchingStateCallback(
            [&](std::shared_ptr<UserInfo> who, MatchingState state) { calls.emplace_back(who, state); });
        auto params = Sfs2X::SFSObject::NewInstance();
        row.fill(*params);
        ASSERT_NO_FATAL_FAILURE(serverSends("cmd_matching_get", params));
        // ASSERT, so that calls[0] below exists whenever the row expects a call.
        ASSERT_EQ(calls.size(), row.reaches ? 1u : 0u) << row.name;
        if (row.reaches) {
            // A null user is compared as an empty id, which is how the rows write it.
            EXPECT_EQ(calls[0].first ? calls[0].first->id : "", row.userId) << row.name;
            EXPECT_EQ(calls[0].second, row.state) << row.name;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// the pre-match rooms

struct RoomMaker {
    // Grows in step with handed: entry i of both belongs to the i-th room asked for, so the size
    // of modes is also the number of rooms opened.
    std::vector<GameMode> modes;
    std::vector<LobbyDialogs::StartGameCallback> handed;
    // Holds a reference to the newest room; earlier ones are let go when it is replaced.
    engine::RefPtr<Dialog> last;

    // The maker captures this, so the RoomMaker has to stay alive for as long as the override can
    // be called, which is until resetForTesting or another override.
    void install() {
        LobbyDialogs::Makers makers;
        makers.preMatchRoom = [this](GameMode mode, std::shared_ptr<GameInfo>, const LobbyDialogs::StartGameCallback& f) {
            modes.push_back(mode);
            handed.push_back(f);
            // Stored before the raw pointer is returned, so the dialog has an owner whatever the
            // lobby does with it.
            last = Dialog::create();
            return last.get();
        };
        LobbyDialogs::overrideForTesting(makers);
    }
};

// Shows which input decides what: the last argument sets master and picks the partner, while the
// store's mode picks the room. The mode of the game passed in differs from the store's in the
// first two calls, so a mix-up would show.
TEST_F(LobbyCommandsTest, StageStartSetsMasterAndPartnerThenOpensTheRoomOfTheStoresMode) {
    RoomMaker maker;
    maker.install();
    int started = 0;
    // Set before any room opens, because the slot is handed over when the room is made.
    lobby_->setStartGameCallback([&] { ++started; });
    DataManager& store = DataManager::getInstance();
    const auto host = user("Host", "11");
    const auto guest = user("Guest", "22");

    // Neither companion nor PvP: the flags only.
    lobby_->showStageStartDialog(true, host, guest, game(3, GameMode::PvP, 1001), true);
    EXPECT_TRUE(store.master);
    // As master the local user is the host, so the partner is the guest, "22".
    EXPECT_EQ(store.getFriendInfo()->id, "22");
    EXPECT_TRUE(maker.modes.empty()) << "the store's mode decides, not the game's";
    EXPECT_EQ(top(), nullptr);

    store.getGameInfo()->mode = GameMode::PvP;
    lobby_->showStageStartDialog(true, host, guest, game(3, GameMode::Companion, 1), false);
    frames(40);
    EXPECT_FALSE(store.master);
    EXPECT_EQ(store.getFriendInfo()->id, "11") << "the guest's partner is the host";
    EXPECT_EQ(store.getFriendInfo()->name, "Host");
    // The game passed in says Companion and the store says PvP; the room follows the store.
    ASSERT_EQ(maker.modes, std::vector<GameMode>{GameMode::PvP});
    EXPECT_EQ(top(), maker.last.get());
    // The tag is how an arriving invitation later recognises a pre-match room on top and closes
    // it.
    EXPECT_EQ(maker.last->getTag(), SmartfoxLayer::kPreMatchRoomTag);
    ASSERT_TRUE(maker.handed[0]);
    // Calling what the room was handed must run the function set on the lobby, which raises
    // started from 0 to 1.
    maker.handed[0]();
    EXPECT_EQ(started, 1) << "the start-game slot handed to the room";

    lobby_->showStageStartCompanionDialog(true, host, guest, game(3, GameMode::Companion, 1));
    // The store still says PvP: this method asks for the companion room whatever the store's mode
    // is.
    EXPECT_EQ(maker.modes.back(), GameMode::Companion);
    EXPECT_EQ(maker.last->getTag(), SmartfoxLayer::kPreMatchRoomTag);

    // Without a room to make, nothing is shown and nothing breaks.
    LobbyDialogs::resetForTesting();
    const auto warnings = fortara_test::warningsOf(
        [&] { lobby_->showStageStartDialog(true, host, guest, game(3, GameMode::PvP, 1001), true); });
    // The missing dialog is reported once and the call returns normally.
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(LobbyCommandsTest, RestartCompanionReopensTheRoomOnlyWhenConnectedAndLoggedIn) {
    RoomMaker maker;
    maker.install();
    DataManager& store = DataManager::getInstance();
    store.getGameInfo()->mode = GameMode::Companion;
    store.getFriendInfo()->clone(user("Pal", "9"));
    int started = 0;

    // Without a login no room opens, but the function is kept, as the next checks show.
    lobby_->restartCompanion([&] { ++started; });
    EXPECT_TRUE(maker.modes.empty()) << "not logged in";
    ASSERT_TRUE(lobby_->getStartGameCallback()) << "stored all the same";

    ASSERT_EQ(logIn(), std::vector<bool>{true});
    // Both roles are run because showStageStartDialog takes the partner from the guest for a
    // master and from the host otherwise. Restarting must therefore put "Pal" in the right place
    // each time; swapped, the local user would become their own partner in the store.
    for (const bool master : {true, false}) {
        store.master = master;
        lobby_->restartCompanion([&] { ++started; });
        frames(40);
        EXPECT_EQ(store.master, master);
        EXPECT_EQ(store.getFriendInfo()->id, "9") << "the partner stays the partner";
    }
    // One room for each role and none for the call before the login.
    ASSERT_EQ(maker.modes.size(), 2u);
    maker.handed[1]();
    EXPECT_EQ(started, 1);
    // The method leaves its signature in the crash log on every call, including the one that
    // opened nothing: one before the login and two after it make 3. The text has to match the
    // signature exactly, so a changed parameter or namespace changes it too.
    const auto crumbs = crashLog();
    EXPECT_EQ(std::count(crumbs.begin(), crumbs.end(),
                         "void fortara::SmartfoxLayer::restartCompanion(const "
                         "fortara::SmartfoxLayer::StartGameCallback &)"),
              3);
}

// ---------------------------------------------------------------------------------------------
// an invitation arrives

enum class Top { None, Waiting, WaitingUnderAnother, PreMatchRoom, Incoming, Another };

// Runs the invitation handler over combinations of message, user state and top dialog, and checks
// four results for each: the requests sent, the toast, what became of the dialog on top, and
// whether a new invitation is shown.
TEST_F(LobbyCommandsTest, AnInvitationIsTakenRefusedOrReportedByWhatItHoldsAndWhatIsOnTop) {
    // The rows that expect a leave need a room to be left.
    ASSERT_NO_FATAL_FAILURE(logInToARoom());
    const std::string me = kAceUid;
    // A complete, successful invitation; sender and receiver vary so that the rows can address it
    // to or from the wrong user.
    const auto inviteFrom = [&](const std::string& sender, const std::string& receiver) {
        auto p = Sfs2X::SFSObject::NewInstance();
        p->PutBool("key_is_success", true);
        p->PutSFSObject("k_g_info", game(room_, GameMode::Companion, 1)->toSFSObject());
        p->PutSFSObject("ivt_sender", UserInfo("Host", sender).toSFSObject());
        p->PutSFSObject("ivt_receipt", UserInfo(kAceName, receiver).toSFSObject());
        return p;
    };
    // A failed answer holds just the flag and a code, with no game or users.
    const auto failure = [](std::int32_t code) {
        auto p = Sfs2X::SFSObject::NewInstance();
        p->PutBool("key_is_success", false);
        p->PutInt("k_e_c", code);
        return p;
    };
    // Copies a valid invitation without ivt_sender, so the missing record is its one defect.
    const auto withoutSender = [&] {
        auto p = inviteFrom("77", me);
        auto bare = Sfs2X::SFSObject::NewInstance();
        bare->PutBool("key_is_success", true);
        bare->PutSFSObject("k_g_info", p->GetSFSObject("k_g_info"));
        bare->PutSFSObject("ivt_receipt", p->GetSFSObject("ivt_receipt"));
        return bare;
    };
    const std::string leave = "leave " + std::to_string(room_);
    // Code 100 gives this text; the other code tried, 7, gives the general error below.
    const std::string busy = "popup_player_is_busy_key";
    const std::string error = "server_response_error_key";
    // Here dialogMade tells the maker whether to hand out a dialog, and topStays is checked just
    // when something was on top before the message.
    struct Row {
        const char* name;
        boost::shared_ptr<Sfs2X::ISFSObject> params;
        UserState state;
        Top top;
        bool dialogMade;
        std::string toast;  // empty: none
        std::vector<std::string> sent;
        bool topStays;      // the dialog that was on top is still shown
        bool incomingOnTop;  // a new incoming-invitation dialog is shown on top
    };
    // A failure closes the waiting dialog and leaves the room if that dialog is on top; under
    // another dialog it brings just the toast. A message that is incomplete or has the wrong users
    // is reported locally and not answered. A valid one that cannot be shown is refused without a
    // toast. With no dialog to show, a pre-match room on top stays open and joined; it is given up
    // when the invitation can really take its place.
    const Row rows[] = {
        {"busy, waiting on top", failure(100), UserState::Idle, Top::Waiting, true, busy, {leave}, false, false},
        {"other code, waiting on top", failure(7), UserState::Idle, Top::Waiting, true, error, {leave}, false, false},
        {"busy, waiting under another", failure(100), UserState::Idle, Top::WaitingUnderAnother, true, busy, {}, true, false},
        {"a record missing", withoutSender(), UserState::Idle, Top::None, true, error, {}, true, false},
        {"not to the local user", inviteFrom("77", "78"), UserState::Idle, Top::None, true, error, {}, true, false},
        {"from the local user", inviteFrom(me, me), UserState::Idle, Top::None, true, error, {}, true, false},
        {"in a match", inviteFrom("77", me), UserState::Online, Top::None, true, "", {"cmd_refuse_ivt"}, true, false},
        {"no dialog, none on top", inviteFrom("77", me), UserState::Idle, Top::None, false, "", {"cmd_refuse_ivt"}, true, false},
        {"no dialog, room on top", inviteFrom("77", me), UserState::Idle, Top::PreMatchRoom, false, "", {"cmd_refuse_ivt"}, true, false},
        {"none on top", inviteFrom("77", me), UserState::Idle, Top::None, true, "", {}, true, true},
        {"another dialog on top", inviteFrom("77", me), UserState::Idle, Top::Another, true, "", {}, true, true},
        {"a room on top: hidden and left", inviteFrom("77", me), UserState::Idle, Top::PreMatchRoom, true, "", {leave}, false, true},
        {"an invitation already on top", inviteFrom("77", me), UserState::Idle, Top::Incoming, true, "", {"cmd_refuse_ivt"}, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Declared ahead of the maker that captures it. It owns the dialogs of this row, as the
        // maker returns raw pointers.
        std::vector<engine::RefPtr<Dialog>> made;
        LobbyDialogs::Makers makers;
        makers.incomingInvite = [&](auto, auto, auto) -> Dialog* {
            if (!row.dialogMade) {
                return nullptr;
            }
            made.emplace_back(Dialog::create());
            return made.back().get();
        };
        LobbyDialogs::overrideForTesting(makers);
        DataManager::getInstance().setUserState(row.state);
        // Keeps the dialogs alive after the handler hides them, so that the raw pointer in before
        // can still be asked for isActive.
        std::vector<engine::RefPtr<Dialog>> shown;
        switch (row.top) {
            case Top::None: break;
            case Top::Waiting: shown.push_back(showDialog(SmartfoxLayer::kWaitingTag)); break;
            // The order matters: the waiting dialog is shown first, so that the one with tag 0
            // covers it.
            case Top::WaitingUnderAnother:
                shown.push_back(showDialog(SmartfoxLayer::kWaitingTag));
                shown.push_back(showDialog(0));
                break;
            case Top::PreMatchRoom: shown.push_back(showDialog(SmartfoxLayer::kPreMatchRoomTag)); break;
            case Top::Another: shown.push_back(showDialog(0)); break;
            case Top::Incoming:
                // The open invitation is produced by the handler itself, from another sender, and
                // not by a plain tagged dialog, so the row sees the state a first invitation
                // really leaves behind.
                lobby_->handleInviteFromHost(inviteFrom("76", me));
                frames(40);
                ASSERT_EQ(made.size(), 1u);
                shown.push_back(made[0]);
                break;
        }
        Dialog* const before = top();
        // This is 1 in the row that already has an invitation open and 0 in the others, so a
        // dialog made by the call under test can be told from the earlier one.
        const std::size_t madeBefore = made.size();
        // Toasts are told apart by address. Holding a reference to the old one keeps its memory in
        // use, so a new toast cannot land at the same address and look unchanged.
        const engine::RefPtr<MultilingualText> lastToast(PopupManager::getInstance().getPopupText("_invite_popup_"));
        const auto sent = recordedDuring([&] { lobby_->handleInviteFromHost(row.params); });
        // Gives the hide and show transitions time to finish before the dialogs are inspected.
        frames(40);

        EXPECT_EQ(summary(sent), row.sent);
        MultilingualText* toast = PopupManager::getInstance().getPopupText("_invite_popup_");
        if (row.toast.empty()) {
            // The same pointer as before means that nothing new was popped up; an old toast may
            // still be there from an earlier row.
            EXPECT_EQ(toast, lastToast.get()) << "no toast";
        } else {
            // ASSERT guards the getKey call below: it also stops when there is no toast now and
            // there was none before.
            ASSERT_NE(toast, lastToast.get());
            EXPECT_EQ(toast->getKey().value_or(""), row.toast);
        }
        if (before != nullptr) {
            EXPECT_EQ(before->isActive(), row.topStays);
        }
        // The size is compared first, so back() is not reached on an empty vector. A dialog that
        // was made but not shown, or that ended up beneath another, does not count.
        const bool incomingShown =
            made.size() > madeBefore && made.back()->isActive() && top() == made.back().get();
        EXPECT_EQ(incomingShown, row.incomingOnTop);

        // Clear the scene for the next row.
        while (Dialog* open = top()) {
            // Without this a dialog left open would be on top in the next row, and the rows that
            // expect none would start from the wrong state.
            open->hide();
            frames(40);
        }
        DataManager::getInstance().setUserState(UserState::Idle);
    }
}

}  // namespace
}  // namespace fortara::testing
