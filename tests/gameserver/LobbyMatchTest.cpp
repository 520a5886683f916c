#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "LobbyFixture.h"

namespace gameserver::testing {
namespace {

class LobbyMatchTest : public LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        host_ = player("host");
        guest_ = player("guest");
        room_ = pair(host_, guest_);
    }
    // The state the server reports of the player's partner: its uid ("" for none) and state.
    std::pair<std::string, std::int32_t> partnerSeenBy(Player& p) {
        send(p, "cmd_matching_get");
        const Object answer = expect(p, "cmd_matching_get");
        if (!answer) {
            return {"?", -1};
        }
        const auto user = answer->GetSFSObject("k_u_i");
        return {user ? user->GetUtfString("key_user_id") : "", answer->GetInt("k_m_s")};
    }
    // The player's ready state, once the partner has been told of it.
    void readyAsSeen(Player& p, std::int32_t state) {
        ready(p, state);
        ASSERT_TRUE(expect(&p == &guest_ ? host_ : guest_, "cmd_matching_get"));
    }
    void startMatch() {
        ready(guest_);
        ASSERT_TRUE(expect(host_, "cmd_matching_get"));
        start(host_, room_);
        for (Player* p : {&host_, &guest_}) {
            ASSERT_TRUE(expect(*p, "cmd_set_master"));
            ASSERT_TRUE(expect(*p, "cmd_start_game"));
        }
    }

    Player host_;
    Player guest_;
    std::int32_t room_ = 0;
};

TEST_F(LobbyMatchTest, AReadyStateIsTheSendersOwnAndReachesOnlyItsPartner) {
    EXPECT_EQ(partnerSeenBy(host_), std::make_pair(guest_.uid, 0));
    // The guest's update names the host: only the guest's own state changes.
    auto params = object();
    params->PutSFSObject("k_u_i", userInfo(host_));
    params->PutInt("k_m_s", 1);
    send(guest_, "cmd_matching_update", params);
    const Object told = expect(host_, "cmd_matching_get");
    ASSERT_TRUE(told);
    EXPECT_EQ(told->GetSFSObject("k_u_i")->GetUtfString("key_user_id"), guest_.uid);
    EXPECT_EQ(told->GetSFSObject("k_u_i")->GetUtfString("key_user_name"), guest_.name);
    EXPECT_EQ(told->GetInt("k_m_s"), 1);
    EXPECT_TRUE(drain(guest_).empty());
    EXPECT_EQ(partnerSeenBy(host_), std::make_pair(guest_.uid, 1));
    EXPECT_EQ(partnerSeenBy(guest_), std::make_pair(host_.uid, 0));

    // Alone, or in no room: no partner, as Null and 0.
    Player loner = player("loner");
    for (const bool inRoom : {false, true}) {
        SCOPED_TRACE(inRoom ? "alone in a room" : "in no room");
        if (inRoom) {
            join(loner, createRoom(loner));
        }
        send(loner, "cmd_matching_get");
        const Object answer = expect(loner, "cmd_matching_get");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->GetType("k_u_i"), Sfs2X::SFSDataType::Null);
        EXPECT_EQ(answer->GetType("k_m_s"), Sfs2X::SFSDataType::Int);
        EXPECT_EQ(answer->GetInt("k_m_s"), 0);
    }

    // A partner who leaves takes its state along; one who joins starts at 0.
    ASSERT_TRUE(guest_.peer->send(P::LeaveRoomMessage{room_}));
    ASSERT_TRUE(host_.peer->receiveAs<P::UserLeftRoomMessage>());
    Player next = player("next");
    invitedJoin(host_, next, room_);
    ASSERT_TRUE(host_.peer->receiveAs<P::UserEnteredRoomMessage>());
    EXPECT_EQ(partnerSeenBy(host_), std::make_pair(next.uid, 0));
}

TEST_F(LobbyMatchTest, AStartIsRefusedToItsSenderAloneUntilThePartnerIsReady) {
    Player loner = player("loner");
    Player outside = player("outside");
    const std::int32_t lonerRoom = createRoom(loner);
    join(loner, lonerRoom);
    auto noGame = object();

    const struct {
        const char* label;
        Player* sender;
        std::function<void()> before;
        Object params;
    } cases[] = {
        {"in no room", &outside, [] {}, nullptr},
        {"alone in its room", &loner, [] {}, nullptr},
        {"the partner not ready", &host_, [] {}, nullptr},
        {"only the sender ready", &host_, [&] { ready(host_); }, nullptr},
        {"the partner ready, then preparing again", &host_, [&] { readyAsSeen(guest_, 1); readyAsSeen(guest_, 0); },
         nullptr},
        {"no game settings", &host_, [&] { readyAsSeen(guest_, 1); }, noGame},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.before();
        Object params = c.params;
        if (!params) {
            params = object();
            params->PutSFSObject("k_g_info", gameInfo(room_));
        }
        send(*c.sender, "cmd_game_start", params);
        std::vector<P::Message> got = drain(*c.sender);
        // Ready states the partner sent on the way are not the answer.
        const P::ExtensionResponseMessage* answer = nullptr;
        for (const P::Message& message : got) {
            const auto* response = std::get_if<P::ExtensionResponseMessage>(&message);
            if (response && response->command != "cmd_matching_get") {
                EXPECT_EQ(answer, nullptr) << "two answers";
                answer = response;
            }
        }
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->command, "cmd_start_game");
        EXPECT_FALSE(answer->params->GetBool("key_is_success"));
        drain(guest_);
        EXPECT_FALSE(matchRunning(room_));
    }
    for (Player* p : {&host_, &guest_, &loner}) {
        EXPECT_EQ(server_->user(p->id)->state, 1);
    }
}

TEST_F(LobbyMatchTest, OneStartPerMatchTellsBothTheMasterThenTheGameOfTheRoom) {
    ready(guest_);
    ASSERT_TRUE(expect(host_, "cmd_matching_get"));
    ready(host_);
    ASSERT_TRUE(expect(guest_, "cmd_matching_get"));
    // The guest starts, with another room's id in its settings: the owner is still the master.
    auto params = object();
    params->PutSFSObject("k_g_info", gameInfo(room_ + 7, 4, 1004, 2));
    send(guest_, "cmd_game_start", params);
    for (Player* p : {&host_, &guest_}) {
        SCOPED_TRACE(p->uid);
        const Object master = expect(*p, "cmd_set_master");
        ASSERT_TRUE(master);
        EXPECT_EQ(master->GetInt("key_user_id"), host_.id);
        const Object started = expect(*p, "cmd_start_game");
        ASSERT_TRUE(started);
        EXPECT_TRUE(started->GetBool("key_is_success"));
        const Object game = started->GetSFSObject("k_g_info");
        EXPECT_EQ(game->GetInt("key_room_id"), room_);
        EXPECT_EQ(game->GetInt("k_mode"), 4);
        EXPECT_EQ(game->GetInt("k_m_i"), 1004);
        EXPECT_EQ(game->GetInt("k_m_d"), 2);
        EXPECT_EQ(server_->user(p->id)->state, 2);
    }
    // The host's client asks too once it sees the guest ready: ignored, for both.
    start(host_, room_);
    start(guest_, room_);
    EXPECT_TRUE(drain(host_).empty());
    EXPECT_TRUE(drain(guest_).empty());
    EXPECT_TRUE(matchRunning(room_));
    // Ready states went back to preparing.
    EXPECT_EQ(partnerSeenBy(host_), std::make_pair(guest_.uid, 0));
    EXPECT_EQ(partnerSeenBy(guest_), std::make_pair(host_.uid, 0));
}

TEST_F(LobbyMatchTest, TheFirstEndGameOrALeaveEndsTheMatchAndTheNextMastersTheRemainingUser) {
    startMatch();
    auto end = object();
    end->PutBool("pass", true);
    send(host_, "cmd_end_game", end);
    ASSERT_TRUE(expect(host_, "cmd_end_game"));
    ASSERT_TRUE(expect(guest_, "cmd_end_game"));
    EXPECT_FALSE(matchRunning(room_));
    // Both are idle again, so either can be invited.
    EXPECT_EQ(server_->user(host_.id)->state, 1);
    EXPECT_EQ(server_->user(guest_.id)->state, 1);
    send(guest_, "cmd_end_game", end);  // the other side's end: nothing more to end
    ASSERT_TRUE(expect(host_, "cmd_end_game"));
    ASSERT_TRUE(expect(guest_, "cmd_end_game"));

    // A replay, then the owner goes mid-match.
    startMatch();
    host_.peer->close();
    ASSERT_TRUE(guest_.peer->receiveAs<P::UserLeftRoomMessage>());
    EXPECT_FALSE(matchRunning(room_));
    EXPECT_EQ(server_->user(guest_.id)->state, 1);
    Player next = player("next");
    invitedJoin(guest_, next, room_);  // the owner now
    ASSERT_TRUE(guest_.peer->receiveAs<P::UserEnteredRoomMessage>());
    ready(next);
    ASSERT_TRUE(expect(guest_, "cmd_matching_get"));
    start(guest_, room_);
    const Object master = expect(next, "cmd_set_master");
    ASSERT_TRUE(master);
    EXPECT_EQ(master->GetInt("key_user_id"), guest_.id);
}

TEST_F(LobbyMatchTest, AStateAnswerReachesOnlyAnAskerWithTheServersSuccessFlag) {
    startMatch();
    auto ask = object();
    ask->PutUtfString("k_a", "ask_game_state");
    send(host_, "cmd_game_state", ask);
    send(host_, "cmd_game_state", ask);  // a resync asks twice
    for (int i = 0; i < 2; ++i) {
        const Object relayed = expect(guest_, "cmd_game_state");
        ASSERT_TRUE(relayed);
        EXPECT_EQ(relayed->GetKeys(), std::vector<std::string>{"k_a"});
    }
    EXPECT_TRUE(drain(host_).empty());

    // The answering client puts no flag; a forged false is overruled.
    auto answer = object();
    answer->PutUtfString("k_a", "answer_game_state");
    answer->PutUtfString("k_g_state", "{\"level\":{}}");
    auto forged = LobbyRecords::copyOf(*answer);
    forged->PutBool("key_is_success", false);
    for (const Object& sent : {answer, forged}) {
        send(guest_, "cmd_game_state", sent);
        const Object delivered = expect(host_, "cmd_game_state");
        ASSERT_TRUE(delivered);
        EXPECT_EQ(delivered->GetUtfString("k_g_state"), "{\"level\":{}}");
        EXPECT_TRUE(delivered->GetBool("key_is_success"));
    }
    // Both asks are answered: a third answer, and one to a side that never asked, go nowhere.
    send(guest_, "cmd_game_state", answer);
    send(host_, "cmd_game_state", answer);
    EXPECT_TRUE(drain(host_).empty());
    EXPECT_TRUE(drain(guest_).empty());
    // The server's flag was added to its own copy: the request as recorded is unchanged.
    const auto requests = server_->requestsOf(guest_.id);
    const auto first = std::find_if(requests.begin(), requests.end(),
                                    [](const RecordedRequest& r) { return r.command == "cmd_game_state"; });
    ASSERT_NE(first, requests.end());
    EXPECT_EQ(first->params->GetType("key_is_success"), std::nullopt);
}

TEST_F(LobbyMatchTest, AMapUpdatePassesUnchangedToThePartnerOnly) {
    auto map = object();
    map->PutUtfString("k_a", "k_a_answer");
    map->PutIntArray("enemy_indexes", {1, 2, 3, 4});
    map->PutInt("k_m_i", 17);
    send(host_, "c_m_update", map);
    const Object passed = expect(guest_, "c_m_update");
    ASSERT_TRUE(passed);
    EXPECT_EQ(passed->GetDump(), map->GetDump());
    EXPECT_TRUE(drain(host_).empty());
}

TEST_F(LobbyMatchTest, ARandomRoomIsTheOldestWithAFreePlaceForTheModeElseANewOne) {
    const auto randomRoom = [&](Player& p, std::int32_t mode) {
        auto params = object();
        params->PutInt("key_game_mode", mode);
        params->PutFloat("key_screen_resolution", 1.0f);
        send(p, "cmd_req_room_id", params);
        const Object answer = expect(p, "cmd_req_room_id");
        EXPECT_TRUE(answer && answer->GetBool("key_is_success"));
        return answer ? answer->GetInt("key_room_id") : 0;
    };
    Player a = player("a");
    Player b = player("b");
    Player c = player("c");
    Player d = player("d");
    const std::int32_t first = randomRoom(a, 0);
    EXPECT_NE(first, room_);  // a host's room is not for random play
    EXPECT_EQ(randomRoom(b, 0), first);  // before a has even joined it
    EXPECT_NE(randomRoom(c, 1), first);  // another mode
    join(a, first);
    join(b, first);
    const std::int32_t second = randomRoom(d, 0);
    EXPECT_NE(second, first);  // full
    join(d, second);
    EXPECT_EQ(randomRoom(d, 0), second + 1);  // its own room is not one to find
}

}  // namespace
}  // namespace gameserver::testing
