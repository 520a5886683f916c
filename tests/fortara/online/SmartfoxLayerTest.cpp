// The lobby object against the stand-in game server in process, with its lobby extension, the
// connector and the director on the manual clock, and a seam Java side whose social session
// holds a token of the server's accounts.
#include "LobbyFixture.h"

namespace fortara::testing {
namespace {

// ---------------------------------------------------------------------------------------------
// log-in

TEST_F(SmartfoxLayerTest, LogInStoresTheUserAsksForTheGiftThenAnswersTrue) {
    // Set inside the answer: a gift callback already stored at that moment shows that the gift was
    // asked for before the caller heard of the log-in.
    bool giftAskedBeforeAnswer = false;
    std::vector<bool> answers;
    ::testing::internal::CaptureStderr();
    lobby_->requestLoginZone(LoginType::Facebook, [&](bool ok) {
        answers.push_back(ok);
        giftAskedBeforeAnswer = static_cast<bool>(lobby_->getDailyGiftCallback());
    });
    const bool answered = stepUntil([&] { return !answers.empty(); });
    // The capture is ended before the first ASSERT. An early return with the capture still open
    // would make the next CaptureStderr abort the program.
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(answered);
    // Comparing the whole vector also proves that the answer came once.
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_TRUE(giftAskedBeforeAnswer);
    EXPECT_NE(log.find("==OnLogin"), std::string::npos);
    EXPECT_EQ(log.find(kGoodToken), std::string::npos) << "the token is never logged";

    const auto login = server_->lastLogin();
    ASSERT_TRUE(login);
    EXPECT_EQ(login->zone, "Tank");
    EXPECT_EQ(login->userName, "name");
    EXPECT_EQ(login->params->GetUtfString("key_type"), "facebook");
    EXPECT_TRUE(login->hadToken);
    EXPECT_EQ(login->params->GetUtfString("ky_guest_id"), "");

    const auto me = server_->userByUid(kAceUid);
    ASSERT_TRUE(me);
    EXPECT_TRUE(connector()->loggedIn);
    EXPECT_EQ(connector()->myUserId, me->id);
    EXPECT_EQ(DataManager::getInstance().getMyInfo()->name, kAceName);
    EXPECT_EQ(DataManager::getInstance().getMyInfo()->id, kAceUid);

    // The gift's state arrives after the answer and is stored.
    ASSERT_TRUE(stepUntil([] { return DataManager::getInstance().hasDailyGiftInfo; }));
    EXPECT_EQ(DataManager::getInstance().lastGiftTime, 0);
    EXPECT_EQ(DataManager::getInstance().getServerTime(), static_cast<std::int64_t>(kServerSeconds));
    const auto requests = server_->requestsOf(me->id);
    // The log-in's own gift request has to be the first one the server got from this user; the
    // list is checked first because front() needs an element.
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().command, "c_dg");
    EXPECT_EQ(requests.front().params->GetUtfString("k_a"), "c_dg_i");
}

// A log-in asked for while disconnected shows a popup and starts a connection attempt on a new
// client. The log-in itself is not kept for later, so its callback does not run when that attempt
// fails.
void disconnectedToastsAndReconnectsOnce(SmartfoxLayerTest& t) {
    t.pointAtClosedPort();
    ASSERT_NO_FATAL_FAILURE(t.freshConnectorRefused());
    const auto before = t.connector()->getSmartFox();
    int answers = 0;
    t.lobby_->requestLoginZone(LoginType::Facebook, [&](bool) { ++answers; });
    EXPECT_NE(t.connector()->getSmartFox(), before) << "a new client";
    EXPECT_TRUE(t.connector()->connecting);
    EXPECT_NE(PopupManager::getInstance().getPopupText("_server_"), nullptr);
    ASSERT_NO_FATAL_FAILURE(t.deliverOutcome());
    t.frames(5);
    EXPECT_EQ(answers, 0);
    // This row stands first in the table, before a row has logged in, so the server has no log-in
    // to show.
    EXPECT_FALSE(t.server_->lastLogin());
}

void loggedInAnswersTrueAtOnceAndSendsNothing(SmartfoxLayerTest& t) {
    ASSERT_EQ(t.logIn(), std::vector<bool>{true});
    std::vector<bool> answers;
    ::testing::internal::CaptureStderr();
    // recordedDuring collects the requests made inside the call instead of letting them go out, so
    // an empty result means that no second log-in was made.
    const auto sent = t.recordedDuring(
        [&] { t.lobby_->requestLoginZone(LoginType::Facebook, [&](bool ok) { answers.push_back(ok); }); });
    const std::string log = ::testing::internal::GetCapturedStderr();
    // No frame is stepped between the call and this check, so the answer must have come before
    // requestLoginZone returned.
    EXPECT_EQ(answers, std::vector<bool>{true}) << "inside the call";
    EXPECT_TRUE(sent.empty());
    EXPECT_NE(log.find("===SmartfoxLayer::requestLoginZone: already login"), std::string::npos);
}

// The Java side would hand out a good token in this row too; a guest log-in must not attach it.
void guestSendsGuestTypeAndNoToken(SmartfoxLayerTest& t) {
    ASSERT_EQ(t.logIn(LoginType::Guest), std::vector<bool>{true});
    const auto login = t.server_->lastLogin();
    ASSERT_TRUE(login);
    EXPECT_EQ(login->params->GetUtfString("key_type"), "guest");
    EXPECT_FALSE(login->hadToken) << "the social token stays home";
    // rfind with position 0 tests for a prefix: the id must start with "guest:".
    EXPECT_EQ(DataManager::getInstance().getMyInfo()->id.rfind("guest:", 0), 0u);
}

// Replaces the good token that the table's loop has just set with one the server does not know.
// The loop sets the good one again before the next row.
void refusedAnswersFalse(SmartfoxLayerTest& t) {
    javaSide().answer("Facebook_getAccessToken", sessionAnswer("tok-unknown"));
    EXPECT_EQ(t.logIn(), std::vector<bool>{false});
    EXPECT_FALSE(t.connector()->loggedIn);
    EXPECT_FALSE(t.lobby_->isLoginInFlight());
}

// A second request during a log-in sends nothing but takes over the callback slot, so the one
// answer goes to the second caller and the first caller is not told.
void twiceInFlightSendsOneLogIn(SmartfoxLayerTest& t) {
    Journal answers;
    t.lobby_->requestLoginZone(LoginType::Facebook, [&](bool ok) { answers.push_back(ok ? "first true" : "first false"); });
    const auto second = t.recordedDuring([&] {
        t.lobby_->requestLoginZone(LoginType::Facebook,
                                   [&](bool ok) { answers.push_back(ok ? "second true" : "second false"); });
    });
    EXPECT_TRUE(second.empty());
    ASSERT_TRUE(t.stepUntil([&] { return !answers.empty(); }));
    // Ten more frames leave room for a late answer to the first caller, which would add a line to
    // the journal.
    t.frames(10);
    EXPECT_EQ(answers, Journal{"second true"});
}

void unansweredFlightEndsAfterTenSeconds(SmartfoxLayerTest& t) {
    // The first log-in is kept from the server, so it is never answered.
    const auto first = t.recordedDuring([&] { t.lobby_->requestLoginZone(LoginType::Facebook, {}); });
    ASSERT_EQ(first.size(), 1u);
    // 9.9 s is still in flight and 9.9 + 0.1 = 10 s is not. The suppressed call between them must
    // not restart the ten seconds, or the last call would send nothing.
    t.clock_.advance(9.9);
    EXPECT_TRUE(t.recordedDuring([&] { t.lobby_->requestLoginZone(LoginType::Facebook, {}); }).empty());
    t.clock_.advance(0.1);
    const auto again = t.recordedDuring([&] { t.lobby_->requestLoginZone(LoginType::Facebook, {}); });
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].type, RecordedRequest::Type::Login);
}

// The rows share one fixture, so the loop restores what a row may have changed before the next one
// runs.
TEST_F(SmartfoxLayerTest, RequestLoginZoneCases) {
    const struct {
        const char* name;
        void (*run)(SmartfoxLayerTest&);
    } rows[] = {
        {"disconnected", disconnectedToastsAndReconnectsOnce},
        {"logged in", loggedInAnswersTrueAtOnceAndSendsNothing},
        {"guest", guestSendsGuestTypeAndNoToken},
        {"refused", refusedAnswersFalse},
        {"twice in flight", twiceInFlightSendsOneLogIn},
        {"unanswered for 10 s", unansweredFlightEndsAfterTenSeconds},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        javaSide().answer("Facebook_getAccessToken", sessionAnswer(kGoodToken));
        // The address is chosen before the fresh connector is made, because a row may have left
        // the closed port selected.
        pointAtServer();
        ASSERT_NO_FATAL_FAILURE(freshConnector());
        // An ASSERT inside a scenario leaves that function alone; the loop goes on with the
        // remaining rows.
        row.run(*this);
        // The callbacks refer to the scenario's local variables, which are gone once it returns,
        // so the slot is emptied before another log-in could run it.
        lobby_->setLoginZoneCallback({});
    }
}

// ---------------------------------------------------------------------------------------------
// dispatch of extension responses

boost::shared_ptr<Sfs2X::ISFSObject> object(const std::function<void(Sfs2X::ISFSObject&)>& fill = {}) {
    // Without a fill function the parameter object stays empty, which serves the commands whose
    // parameters do not matter.
    auto params = Sfs2X::SFSObject::NewInstance();
    if (fill) {
        fill(*params);
    }
    return params;
}

TEST_F(SmartfoxLayerTest, EachCommandReachesSlotSevenFirstThenItsOwnRow) {
    ASSERT_EQ(logIn(), std::vector<bool>{true});
    // The log-in asks for the gift itself. Its answer must be in before the callbacks are set, or
    // it would add c_dg lines to a later row's journal.
    ASSERT_TRUE(stepUntil([] { return DataManager::getInstance().hasDailyGiftInfo; })) << "the log-in's own answer";
    const std::int32_t me = connector()->myUserId;
    Journal journal;
    auto note = [&journal](const std::string& line) { journal.push_back(line); };
    // Each journal line opens with its slot's number, so comparing the journal checks both which
    // slots ran and in what order.
    lobby_->setExtensionResponseCallback([&](boost::shared_ptr<BaseEvent> e) { note("7 " + e->Params()->GetString("cmd")); });
    lobby_->setStartGameSmartfoxCallback([&](auto p) {
        // The tick is read inside the slot, so it matches only if the connector's matchStartTick
        // was stamped before the callback ran.
        note("2 tick " + std::to_string(connector()->matchStartTick) + (p ? "" : " null"));
    });
    lobby_->setGetRandomRoomCallback([&](bool ok, int id) { note("5 " + std::to_string(ok) + " " + std::to_string(id)); });
    lobby_->setCreateRoomCallback([&](bool ok, int id) { note("6 " + std::to_string(ok) + " " + std::to_string(id)); });
    lobby_->setUserIdleCallback([&](boost::shared_ptr<BaseEvent> e) { note("10 " + e->Params()->GetString("cmd")); });
    lobby_->setMapUpdateCallback([&](auto p) { note("11 " + std::to_string(p->GetInt("stage"))); });
    lobby_->setDailyGiftCallback([&](auto p) { note("14 " + p->GetUtfString("k_a")); });
    // No row expects a "13", not even the cmd_set_master ones, so this slot running during the
    // table would fail the row.
    lobby_->setUpdateMasterCallback([&](auto) { note("13"); });
    DataManager& store = DataManager::getInstance();
    // Moves the clock on so that the tick expected for cmd_start_game is taken at a new time.
    clock_.advance(12.5);
    const std::string tick = std::to_string(Utils::getTickCount());

    // A refused room answer gives -1 even when a room id of 12 came with it, while cmd_start_game
    // reaches its slot although it says no success. The two cmd_set_master rows depend on their
    // order: the local user's id sets master to true, then me + 1 must turn it back to false. The
    // last two commands reach slot 7 alone.
    const struct {
        const char* command;
        boost::shared_ptr<Sfs2X::ISFSObject> params;
        Journal expected;
        std::function<bool()> effect;
    } rows[] = {
        {"cmd_req_room_id", object([](auto& o) { o.PutBool("key_is_success", true); o.PutInt("key_room_id", 12); }),
         {"7 cmd_req_room_id", "5 1 12"}, {}},
        {"cmd_req_room_id", object([](auto& o) { o.PutBool("key_is_success", false); o.PutInt("key_room_id", 12); }),
         {"7 cmd_req_room_id", "5 0 -1"}, {}},
        {"cmd_req_create_room", object([](auto& o) { o.PutBool("key_is_success", true); o.PutInt("key_room_id", 3); }),
         {"7 cmd_req_create_room", "6 1 3"}, {}},
        {"cmd_req_create_room", object([](auto& o) { o.PutBool("key_is_success", false); }),
         {"7 cmd_req_create_room", "6 0 -1"}, {}},
        {"cmd_start_game", object([](auto& o) { o.PutBool("key_is_success", false); }),
         {"7 cmd_start_game", "2 tick " + tick}, {}},
        {"cmd_set_master", object([me](auto& o) { o.PutInt("key_user_id", me); }),
         {"7 cmd_set_master"}, [&store] { return store.master; }},
        {"cmd_set_master", object([me](auto& o) { o.PutInt("key_user_id", me + 1); }),
         {"7 cmd_set_master"}, [&store] { return !store.master; }},
        {"cmd_u_idle", object(), {"7 cmd_u_idle", "10 cmd_u_idle"}, {}},
        {"c_m_update", object([](auto& o) { o.PutInt("stage", 40); }), {"7 c_m_update", "11 40"}, {}},
        {"c_dg", object([](auto& o) { o.PutUtfString("k_a", "c_dg_i"); }), {"7 c_dg", "14 c_dg_i"}, {}},
        {"c_s_r", object(), {"7 c_s_r"}, [&store] { return store.getShouldResume(); }},
        {"cmd_spawn_enemy", object(), {"7 cmd_spawn_enemy"}, {}},
        {"no_such_command", object(), {"7 no_such_command"}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.command);
        // Emptied per row, so the comparison covers this command's calls alone.
        journal.clear();
        ASSERT_NO_FATAL_FAILURE(serverSends(row.command, row.params));
        EXPECT_EQ(journal, row.expected);
        if (row.effect) {
            EXPECT_TRUE(row.effect());
        }
    }
}

// ---------------------------------------------------------------------------------------------
// rooms and listeners

TEST_F(SmartfoxLayerTest, JoinAndLeaveRunTheirSlotsAndLeaveSendsOnlyFromARoom) {
    Journal journal;
    lobby_->setJoinRoomCallback([&](bool joined) { journal.push_back(joined ? "3 joined" : "3 refused"); });

    // Not logged in: nothing to leave, one warning.
    auto warnings = ::fortara_test::warningsOf([&] {
        EXPECT_TRUE(recordedDuring([&] { lobby_->requestLeaveRoom(); }).empty());
    });
    EXPECT_EQ(warnings.size(), 1u);

    ASSERT_EQ(logIn(), std::vector<bool>{true});
    const std::int32_t me = connector()->myUserId;
    // Being logged in is not enough: without a joined room there is nothing to leave, so no
    // request goes out.
    EXPECT_TRUE(recordedDuring([&] { lobby_->requestLeaveRoom(); }).empty()) << "in no room";

    const std::int32_t room = server_->createRoom();
    connector()->getSmartFox()->Send(boost::make_shared<Sfs2X::Requests::JoinRoomRequest>(room));
    // No room has the id room + 100, so this join is refused and gives the second journal line.
    // The user stays in the first room, which the leave below relies on.
    connector()->getSmartFox()->Send(boost::make_shared<Sfs2X::Requests::JoinRoomRequest>(room + 100));
    ASSERT_TRUE(stepUntil([&] { return journal.size() == 2; }));
    EXPECT_EQ(journal, (Journal{"3 joined", "3 refused"}));

    journal.clear();
    lobby_->setLeaveRoomThenReplayCallback([&](int id) { journal.push_back("8 " + std::to_string(id)); });
    // One exit event serves two slots: this request's callback as slot 4 first, then slot 8 that
    // was set beforehand. The user pointer may be null, which would be journaled as -1.
    lobby_->requestLeaveRoom([&](boost::shared_ptr<Sfs2X::Entities::User> user) {
        journal.push_back("4 " + std::to_string(user ? user->Id() : -1));
    });
    ASSERT_TRUE(stepUntil([&] { return journal.size() == 2; }));
    EXPECT_EQ(journal, (Journal{"4 " + std::to_string(me), "8 " + std::to_string(me)})) << "the local user too";
    // The server may drop a room once it is empty, so either no room or a room without users
    // counts as left.
    const auto left = server_->room(room);
    EXPECT_TRUE(!left || left->userIds.empty());

    // After a reconnection the local user is gone from the client: nothing is sent.
    connector()->reconnect();
    warnings = ::fortara_test::warningsOf([&] {
        EXPECT_TRUE(recordedDuring([&] { lobby_->requestLeaveRoom(); }).empty());
    });
    // The one warning tells a refused leave from one that was quietly ignored.
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(SmartfoxLayerTest, ListenersAreAddedOnceAndFollowEveryNewClient) {
    const std::vector<std::string> lobbyTypes = {*SFSEvent::LOGIN, *SFSEvent::EXTENSION_RESPONSE,
                                                 *SFSEvent::ROOM_JOIN, *SFSEvent::ROOM_JOIN_ERROR,
                                                 *SFSEvent::USER_EXIT_ROOM, *SFSEvent::LOGIN_ERROR};
    // The connector puts its own CONNECTION and CONNECTION_LOST listeners on a client; these are
    // left out so that the lobby's types remain.
    auto lobbyListenersOn = [&](const Sfs2X::SmartFox& client) {
        std::vector<std::string> added;
        for (const auto& type : client.AddedListenerTypes()) {
            if (type != *SFSEvent::CONNECTION && type != *SFSEvent::CONNECTION_LOST) {
                added.push_back(type);
            }
        }
        return added;
    };
    // One recorded entry for each of the six lobby types. These records are what the connector
    // replays on a new client.
    EXPECT_EQ(connector()->listeners.size(), 6u);
    const std::size_t before = connector()->getSmartFox()->AddedListenerTypes().size();
    lobby_->registerListener();
    EXPECT_EQ(connector()->getSmartFox()->AddedListenerTypes().size(), before) << "a second call adds nothing";

    connector()->reconnect();
    auto sorted = [](std::vector<std::string> v) { std::sort(v.begin(), v.end()); return v; };
    // The new client gets its listeners in order of type, not in the order listed above, so both
    // sides are sorted. A type added twice would still make the lists differ.
    EXPECT_EQ(sorted(lobbyListenersOn(*connector()->getSmartFox())), sorted(lobbyTypes));
    // And they answer there: a refused log-in reaches slot 9 on the new client.
    ASSERT_TRUE(stepUntil([] { return connector()->connected; }));
    javaSide().answer("Facebook_getAccessToken", sessionAnswer("tok-unknown"));
    EXPECT_EQ(logIn(), std::vector<bool>{false});
}

// ---------------------------------------------------------------------------------------------
// handlers at their boundary

TEST_F(SmartfoxLayerTest, ASlotThatClearsItselfFinishesItsCall) {
    // The handlers take the lobby's address as a number in their first argument, so they can be
    // called here directly without going through a client.
    const auto context = reinterpret_cast<unsigned long long>(lobby_);
    // The captured text lives in the function object: were it run in place, clearing the slot
    // would free it under the running call.
    std::string seen;
    // 64 characters do not fit into the usual in-place buffer of std::string, so the text sits in
    // memory that the function object owns and frees.
    const std::string captured(64, 'x');
    lobby_->setExtensionResponseCallback([this, captured, &seen](boost::shared_ptr<BaseEvent>) {
        lobby_->setExtensionResponseCallback({});
        seen = captured;
    });
    OnExtensionResponse(context, makeEvent(SFSEvent::EXTENSION_RESPONSE, [](EventParams& p) {
        p.Put("cmd", std::string("cmd_spawn_enemy"));
        p.Put("params", boost::shared_ptr<Sfs2X::ISFSObject>(Sfs2X::SFSObject::NewInstance()));
    }));
    EXPECT_EQ(seen, captured);
    // The slot stays empty after the call: the handler must not store back the function it ran.
    EXPECT_FALSE(lobby_->getExtensionResponseCallback());

    seen.clear();
    // The same demand on the other handler, which runs a slot taking a user instead of an event.
    lobby_->setLeaveRoomCallback([this, captured, &seen](boost::shared_ptr<Sfs2X::Entities::User>) {
        lobby_->setLeaveRoomCallback({});
        seen = captured;
    });
    OnUserExitRoom(context, makeEvent(SFSEvent::USER_EXIT_ROOM, [](EventParams& p) {
        p.Put("user", boost::make_shared<Sfs2X::Entities::User>(7, "seven"));
    }));
    EXPECT_EQ(seen, captured);
}

TEST_F(SmartfoxLayerTest, EventsMissingTheirPartsAreDroppedWithAWarning) {
    const auto context = reinterpret_cast<unsigned long long>(lobby_);
    // One counter for the four slots, because none of these events may reach a caller.
    int slotRuns = 0;
    lobby_->setExtensionResponseCallback([&](auto) { ++slotRuns; });
    lobby_->setLoginZoneCallback([&](bool) { ++slotRuns; });
    lobby_->setLeaveRoomCallback([&](auto) { ++slotRuns; });
    lobby_->setLeaveRoomThenReplayCallback([&](int) { ++slotRuns; });
    const boost::shared_ptr<Sfs2X::ISFSObject> params = Sfs2X::SFSObject::NewInstance();
    const auto user = boost::make_shared<Sfs2X::Entities::User>(3, "three");
    const struct {
        const char* name;
        void (*handler)(unsigned long long, boost::shared_ptr<BaseEvent>);
        boost::shared_ptr<BaseEvent> event;
    } rows[] = {
        {"response without cmd", &OnExtensionResponse,
         makeEvent(SFSEvent::EXTENSION_RESPONSE, [&](EventParams& p) { p.Put("params", params); })},
        {"response with a number for cmd", &OnExtensionResponse, makeEvent(SFSEvent::EXTENSION_RESPONSE, [&](EventParams& p) {
             // A value of the wrong type has to be treated like a missing one, without an
             // exception leaving the handler.
             p.Put("cmd", std::int32_t{5});
             p.Put("params", params);
         })},
        {"response without params", &OnExtensionResponse,
         makeEvent(SFSEvent::EXTENSION_RESPONSE, [](EventParams& p) { p.Put("cmd", std::string("c_s_r")); })},
        {"log-in without user", &OnLogin, makeEvent(SFSEvent::LOGIN, [&](EventParams& p) { p.Put("data", params); })},
        {"log-in without data", &OnLogin, makeEvent(SFSEvent::LOGIN, [&](EventParams& p) { p.Put("user", user); })},
        {"user exit without user", &OnUserExitRoom, makeEvent(SFSEvent::USER_EXIT_ROOM, [](EventParams&) {})},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each handler is called directly with its broken event, so the single warning can come
        // from that handler alone.
        const auto warnings = ::fortara_test::warningsOf([&] { row.handler(context, row.event); });
        EXPECT_EQ(warnings.size(), 1u);
    }
    EXPECT_EQ(slotRuns, 0);
    // Dropping an event also means leaving the state alone: the incomplete log-ins must not set
    // loggedIn, and the c_s_r response without parameters must not set the resume flag.
    EXPECT_FALSE(connector()->loggedIn);
    EXPECT_FALSE(DataManager::getInstance().getShouldResume());
}

TEST_F(SmartfoxLayerTest, WithoutAConnectorRequestsSendNothingAndWarnOnce) {
    // The listeners are taken off while the connector still exists; the lobby then starts the
    // table with none registered.
    lobby_->unregisterListener();
    ServerConnector::DestroyInstance();
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"registerListener", [&] { lobby_->registerListener(); }},
        {"requestLoginZone", [&] { lobby_->requestLoginZone(LoginType::Facebook, {}); }},
        {"requestLeaveRoom", [&] { lobby_->requestLeaveRoom(); }},
        {"requestLeaveRoom with callback", [&] { lobby_->requestLeaveRoom(SmartfoxLayer::LeaveRoomCallback()); }},
        {"requestDailyGiftInfo", [&] { lobby_->requestDailyGiftInfo({}); }},
        {"requestDailyGiftGetReward", [&] { lobby_->requestDailyGiftGetReward({}); }},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.first);
        // Declared outside the lambda because warningsOf returns just the warning lines, while the
        // requests of the same call are checked too.
        std::vector<RecordedRequest> sent;
        const auto warnings = ::fortara_test::warningsOf([&] { sent = recordedDuring(call.second); });
        EXPECT_EQ(warnings.size(), 1u);
        EXPECT_TRUE(sent.empty());
    }
    // The first row called registerListener without a connector. Had that call marked the
    // listeners as registered, a later one would take them for added and do nothing.
    EXPECT_FALSE(lobby_->areListenersRegistered()) << "a later call registers";
}

// ---------------------------------------------------------------------------------------------
// closing the lobby's dialogs

TEST_F(SmartfoxLayerTest, CloseAllDialogHidesTheLobbysDialogsFromTheTopDown) {
    Journal journal;
    // Holds a reference to each dialog, so one that has been hidden can still be used by the test.
    std::vector<engine::RefPtr<qv::stagekit::Dialog>> held;
    // The order is the stack from bottom to top: a foreign 77, the pre-match room, a foreign 0,
    // the invitation and the waiting dialog.
    for (const int tag : {77, SmartfoxLayer::kPreMatchRoomTag, 0, SmartfoxLayer::kInviteFriendTag,
                          SmartfoxLayer::kWaitingTag}) {
        auto* dialog = qv::stagekit::Dialog::create();
        dialog->setTag(tag);
        dialog->addDialogWillHideCallback([&journal](qv::stagekit::Dialog* d) {
            journal.push_back("hide " + std::to_string(d->getTag()));
        }, 0);
        held.emplace_back(dialog);
    }
    // The pre-match room (level 2) lies under a dialog of another kind: only the top two go now.
    for (const auto& dialog : held) {
        dialog->show(qv::stagekit::Dialog::TopLevel);
        // Each dialog gets two frames to come up before the next one is shown over it.
        frames(2);
    }
    const auto manager = qv::stagekit::LegacyDialogManager::getInstance();
    ASSERT_EQ(manager->getLevel(), 5u);

    bool ran = false;
    lobby_->closeAllDialog([&] { ran = true; });
    // The call only queues its work: nothing is hidden and the function has not run until frames
    // are stepped.
    EXPECT_FALSE(ran) << "from the engine's queue, not inside the call";
    EXPECT_TRUE(journal.empty());
    frames(10);
    EXPECT_TRUE(ran);
    // The waiting dialog on top goes first, then the invitation under it. The pass stops at the
    // dialog tagged 0, so the pre-match room below it stays and three levels remain.
    EXPECT_EQ(journal, (Journal{"hide 123458", "hide 123457"}));
    EXPECT_EQ(manager->getLevel(), 3u);
    EXPECT_EQ(manager->getTopDialog()->getTag(), 0) << "a dialog of another kind stays";

    // Its own kind below a kept dialog is hidden once the kept one goes.
    manager->getTopDialog()->hide();
    frames(10);
    // Two levels went although just one was hidden by hand: the pre-match room followed without
    // another closeAllDialog, leaving the dialog tagged 77.
    EXPECT_EQ(manager->getLevel(), 1u);
    EXPECT_EQ(manager->getTopDialog()->getTag(), 77);

    // No lobby dialog at all: the function still runs, on the next frame.
    ran = false;
    held[0]->hide();
    frames(10);
    lobby_->closeAllDialog([&] { ran = true; });
    EXPECT_FALSE(ran);
    frames(1);
    EXPECT_TRUE(ran);
}

// ---------------------------------------------------------------------------------------------
// breadcrumbs

TEST_F(SmartfoxLayerTest, BreadcrumbsExactlyAndNoneInTheInstantAppEdition) {
    // Calls the lobby's methods in the order of the expected lines, and again for the instant app
    // so that the two runs can be compared.
    const auto writeAll = [this] {
        lobby_->registerListener();
        lobby_->unregisterListener();
        lobby_->registerListener();
        lobby_->requestLoginZone(LoginType::Guest, {});
        // The typed empty callback selects the overload with a parameter, which is the one that
        // writes a line.
        lobby_->requestLeaveRoom(SmartfoxLayer::LeaveRoomCallback());
        lobby_->requestLeaveRoomThenReplay(SmartfoxLayer::LeaveRoomThenReplayCallback());
        lobby_->loginFacebook();
        // This overload and requestDailyGiftInfo have no line in the expected list, so they must
        // write none.
        lobby_->requestLeaveRoom();
        lobby_->requestDailyGiftInfo({});
    };
    // The crash log keeps growing, so the lines written before the calls are counted and skipped
    // in the comparison.
    std::size_t before = crashLog().size();
    recordedDuring(writeAll);
    const auto lines = crashLog();
    // The lines are full signatures with their parameter types and spacing. A change to one of
    // these methods' signatures has to be carried over here.
    EXPECT_EQ(Journal(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()),
              (Journal{
                  "void fortara::SmartfoxLayer::registerListener()",
                  "void fortara::SmartfoxLayer::unregisterListener()",
                  "void fortara::SmartfoxLayer::registerListener()",
                  "void fortara::SmartfoxLayer::requestLoginZone(fortara::LoginType, const "
                  "fortara::SmartfoxLayer::LoginZoneCallback &)",
                  "void fortara::SmartfoxLayer::requestLeaveRoom(const fortara::SmartfoxLayer::LeaveRoomCallback &)",
                  "void fortara::SmartfoxLayer::requestLeaveRoomThenReplay(const "
                  "fortara::SmartfoxLayer::LeaveRoomThenReplayCallback &)",
                  "void fortara::SmartfoxLayer::loginFacebook()",
              }));

    javaSide().answer("Utils_isInstantApp", "true");
    // Counted anew, since the first run added its lines.
    before = crashLog().size();
    recordedDuring(writeAll);
    EXPECT_EQ(crashLog().size(), before);
}

// ---------------------------------------------------------------------------------------------
// the daily gift

boost::shared_ptr<Sfs2X::ISFSObject> giftAnswer(const char* action, bool success, std::int32_t serverTime,
                                                std::int32_t lastGift) {
    // The times are whole seconds on the server's clock.
    return object([&](Sfs2X::ISFSObject& o) {
        o.PutUtfString("k_a", action);
        o.PutBool("key_is_success", success);
        o.PutInt("k_s_t", serverTime);
        o.PutInt("k_lt", lastGift);
    });
}

// More than 86399 whole seconds means at least 86400, a full day: 100000 - 13600 = 86400 is due,
// 100000 - 13601 = 86399 is not. Without a stored gift state nothing is due, whatever the times
// say.
bool giftDue() {
    const DataManager& store = DataManager::getInstance();
    return store.hasDailyGiftInfo && store.getServerTime() - store.lastGiftTime > 86399;
}

TEST_F(SmartfoxLayerTest, DailyGiftAnswers) {
    DataManager& store = DataManager::getInstance();
    // A granted claim stores the new time before its callback, which sees 200000. A refused
    // claim's callback still sees the old 5, though 100000 is stored by the end. An unknown action
    // stores the times and runs no callback: 400000 - 300000 = 100000, so the gift is due. A
    // refused state stores nothing.
    const struct {
        const char* name;
        boost::shared_ptr<Sfs2X::ISFSObject> answer;
        bool claimCallback;
        // What the claim callback saw of the store (-1: it did not run), and what is stored.
        Journal claim;
        bool has;
        std::int64_t lastGift;
        std::int64_t serverTime;
        bool due;
    } rows[] = {
        {"state, a day passed", giftAnswer("c_dg_i", true, 100000, 13600), true, {}, true, 13600, 100000, true},
        {"state, a second short", giftAnswer("c_dg_i", true, 100000, 13601), true, {}, true, 13601, 100000, false},
        {"granted claim", giftAnswer("c_dg_g_r", true, 200000, 200000), true, {"true 200000"}, true, 200000, 200000,
         false},
        {"refused claim", giftAnswer("c_dg_g_r", false, 150000, 100000), true, {"false 5"}, true, 100000, 150000,
         false},
        {"claim without callback", giftAnswer("c_dg_g_r", true, 300000, 300000), false, {}, true, 300000, 300000,
         false},
        {"unknown action", giftAnswer("c_dg_x", true, 400000, 300000), true, {}, true, 300000, 400000, true},
        {"refused state", giftAnswer("c_dg_i", false, 900000, 1), true, {}, false, 5, 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // These starting values appear in no answer, so a row that expects 5 and 0 afterwards
        // proves that the store was left alone.
        store.hasDailyGiftInfo = false;
        store.lastGiftTime = 5;
        store.setServerTime(0);
        Journal claim;
        // The previous row's callback refers to that row's journal, which no longer exists, so it
        // is removed even where this row sets none.
        lobby_->setDailyGiftGetRewardCallback({});
        if (row.claimCallback) {
            lobby_->setDailyGiftGetRewardCallback([&](bool ok) {
                claim.push_back(std::string(ok ? "true " : "false ") + std::to_string(store.lastGiftTime));
            });
        }
        // Called directly, without the server, so the store and the callback can be checked as
        // soon as it returns.
        lobby_->handleDailyGift(row.answer);
        EXPECT_EQ(claim, row.claim);
        EXPECT_EQ(store.hasDailyGiftInfo, row.has);
        EXPECT_EQ(store.lastGiftTime, row.lastGift);
        EXPECT_EQ(store.getServerTime(), row.serverTime);
        EXPECT_EQ(giftDue(), row.due);
    }

    // A second short of a day is due one client second later.
    lobby_->handleDailyGift(giftAnswer("c_dg_i", true, 100000, 13601));
    EXPECT_FALSE(giftDue());
    // The stored server time runs on with the client's clock: 100001 - 13601 = 86400, which is due
    // without another answer from the server.
    clock_.advance(1.0);
    EXPECT_TRUE(giftDue());
}

TEST_F(SmartfoxLayerTest, AClaimKeepsTheStateCallbackAndItsAnswerComesBackThroughIt) {
    ASSERT_EQ(logIn(), std::vector<bool>{true});
    // The log-in's gift answer has to arrive first, so that the answer awaited further down is the
    // claim's.
    ASSERT_TRUE(stepUntil([] { return DataManager::getInstance().hasDailyGiftInfo; }));
    // This claim is recorded and not sent, so the server has granted nothing when the real one is
    // made below.
    const auto sent = recordedDuring([&] { lobby_->requestDailyGiftGetReward({}); });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, "c_dg");
    EXPECT_EQ(sent[0].params->GetUtfString("k_a"), "c_dg_g_r");
    // The claim's answer is a c_dg response too and comes in through this callback, so asking for
    // a claim must not replace or clear it.
    EXPECT_TRUE(lobby_->getDailyGiftCallback()) << "the state callback stays";

    // The real claim: never given before, so granted; stored through the log-in's callback.
    std::vector<bool> claims;
    lobby_->requestDailyGiftGetReward([&](bool ok) {
        claims.push_back(ok);
        // Checked inside the callback: the caller may read the new gift time as soon as it is told
        // of the grant.
        EXPECT_EQ(DataManager::getInstance().lastGiftTime, static_cast<std::int64_t>(kServerSeconds));
    });
    ASSERT_TRUE(stepUntil([&] { return !claims.empty(); }));
    EXPECT_EQ(claims, std::vector<bool>{true});
    // The gift was stored as given at the server's present time, so a full day has to pass before
    // the next one.
    EXPECT_FALSE(giftDue());
}

}  // namespace
}  // namespace fortara::testing
