/*
 * Checks who a connection becomes when it logs in, which user id it gets, and what happens to the
 * sessions and secrets around it. Most tests send log-in messages over real connections, read the
 * reply and then compare it with the server's own list of users. One exercises the id pool alone,
 * without a server. Since closing a connection reaches the server with a delay, tests that depend
 * on a log-out wait until the user is gone before they go on.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "GameServerFixture.h"
#include "android/log.h"
#include "android/log/LogCapture.h"
#include "gameserver/ErrorCodes.h"
#include "gameserver/zone/UserIdPool.h"

namespace gameserver::testing {
namespace {

// One log-in attempt and its outcome. A set refusal decides which kind of reply is expected; the
// uid and name then stay empty and are not looked at.
struct LoginCase {
    const char* label;
    P::LoginMessage message;
    // accepted: the uid and name answered; refused: the error code
    std::string uid;
    std::string name;
    std::optional<LoginErrorCode> refusal;
};

TEST_F(GameServerTest, ZoneLogInAnswersWhoTheVerifierOrTheGuestRulesSay) {
    P::LoginMessage named = loginMessage("facebook", "tok-alice");
    // The token belongs to Alice, so the answer has to name her whatever the request claims.
    named.userName = "Mallory";  // the request cannot choose who it is
    const LoginCase cases[] = {
        {"good token", loginMessage("facebook", "tok-alice"), "1001", "Alice", {}},
        {"request's user name ignored", named, "1001", "Alice", {}},
        {"unknown token", loginMessage("facebook", "tok-nobody"), "", "", LoginErrorCode::BadToken},
        {"empty token", loginMessage("facebook", ""), "", "", LoginErrorCode::BadToken},
        {"guest with an id", loginMessage("guest", "", "abc-1"), "guest-abc-1", "Guest abc-1", {}},
        {"guest naming a social uid", loginMessage("guest", "", "1002"), "guest-1002", "Guest 1002", {}},
        {"other type with a good token is a guest", loginMessage("twitter", "tok-bob", "x"), "guest-x", "Guest x", {}},
        {"guest id with a line break", loginMessage("guest", "", "a\nI/gameserver: forged"), "", "",
         LoginErrorCode::BadGuestId},
        {"zone other than Tank", loginMessage("facebook", "tok-alice", "", "Lobby"), "", "",
         LoginErrorCode::UnknownZone},
    };
    for (const LoginCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets its own connection, because a second log-in on one that is already logged
        // in is refused for that reason alone.
        auto peer = connect();
        ASSERT_TRUE(peer->send(c.message));
        const auto reply = peer->receive();
        ASSERT_TRUE(reply.has_value());
        if (c.refusal) {
            const auto* error = std::get_if<P::LoginErrorMessage>(&*reply);
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->code, static_cast<std::int32_t>(*c.refusal));
            // Holds because every accepted case before this one has waited for its user to leave.
            EXPECT_TRUE(server_->users().empty());
            continue;
        }
        const auto* answer = std::get_if<P::LoginAnswerMessage>(&*reply);
        ASSERT_NE(answer, nullptr);
        EXPECT_GE(answer->userId, 1);
        EXPECT_LE(answer->userId, UserIdPool::kMaxUserId);
        EXPECT_EQ(answer->userName, c.name);
        ASSERT_TRUE(answer->data);
        EXPECT_EQ(answer->data->GetUtfString("key_user_uid"), c.uid);
        EXPECT_EQ(answer->data->GetUtfString("key_user_name"), c.name);
        const auto seen = server_->user(answer->userId);
        ASSERT_TRUE(seen.has_value());
        EXPECT_EQ(seen->uid, c.uid);
        peer.reset();
        // Several cases log in as 1001. Without this wait the next one could meet the old session,
        // and a refused case could find a user still listed.
        ASSERT_TRUE(eventually([&] { return server_->users().empty(); }));
    }
}

// The guest who named "2" is shown as "Guest 2", and so is the second fresh guest. Shown names may
// therefore coincide; it is the uids that must differ, since they tell people apart.
TEST_F(GameServerTest, FreshGuestsGetDistinctUidsAndNeverOneAGuestNamed) {
    std::int32_t a = 0, b = 0, c = 0;
    auto named = guest(a, "2");
    auto first = guest(b);
    auto second = guest(c);
    const std::string uidB = server_->user(b)->uid;
    const std::string uidC = server_->user(c)->uid;
    EXPECT_EQ(server_->user(b)->name, "Guest 1");
    EXPECT_EQ(server_->user(c)->name, "Guest 2");
    EXPECT_NE(uidB, server_->user(a)->uid);
    EXPECT_NE(uidC, server_->user(a)->uid);
    EXPECT_NE(uidB, uidC);
    EXPECT_EQ(server_->users().size(), 3u);
}

TEST_F(GameServerTest, NoLogInCanNameAFreshGuestsUidAndTakeItsSessionOver) {
    std::int32_t victim = 0;
    auto fresh = guest(victim);
    const std::string uid = server_->user(victim)->uid;
    // Takes what follows the first '-' or ':' in the uid. With neither in it, find_first_of gives
    // npos, npos + 1 wraps to 0, and the whole uid is used.
    const std::string randomPart = uid.substr(uid.find_first_of("-:") + 1);
    // Whatever the attacker names: what the peers see of the victim, or its parts.
    for (const std::string& claim : {std::string("1"), randomPart, uid, "guest-" + randomPart}) {
        SCOPED_TRACE(claim);
        auto attacker = connect();
        ASSERT_TRUE(attacker->send(loginMessage("guest", "", claim)));
        const auto reply = attacker->receive();
        ASSERT_TRUE(reply.has_value());
        // Both a refusal and a log-in under some other uid are fine; what must not happen is an
        // answer with the victim's uid. The session is checked in either case.
        if (const auto* answer = std::get_if<P::LoginAnswerMessage>(&*reply)) {
            EXPECT_NE(answer->data->GetUtfString("key_user_uid"), uid);
        }
        ASSERT_TRUE(server_->user(victim).has_value()) << "the victim was taken over";
        EXPECT_EQ(server_->user(victim)->uid, uid);
    }
}

// The refusal must have no side effect: the user list still holds Alice alone with her first id,
// and Bob's uid 1002 is not known to the server.
TEST_F(GameServerTest, SecondLogInOnOneConnectionIsRefusedAndKeepsTheFirst) {
    auto peer = connect();
    const auto first = peer->loginFacebook("tok-alice");
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(peer->send(loginMessage("facebook", "tok-bob")));
    const auto error = peer->receiveAs<P::LoginErrorMessage>();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, static_cast<std::int32_t>(LoginErrorCode::AlreadyLoggedIn));
    const auto users = server_->users();
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].uid, "1001");
    EXPECT_EQ(users[0].id, first->userId);
    EXPECT_FALSE(server_->userByUid("1002").has_value());
}

TEST_F(GameServerTest, ALogInOfTheSameUidElsewhereClosesTheOlderConnectionFirst) {
    auto older = connect();
    const auto first = older->loginFacebook("tok-alice");
    ASSERT_TRUE(first.has_value());
    std::int32_t partnerId = 0;
    // The partner shares the room to witness the takeover from outside, as the older connection
    // can no longer report anything once closed.
    auto partner = guest(partnerId);
    const std::int32_t room = server_->createRoom();
    ASSERT_TRUE(older->send(P::JoinRoomMessage{room}));
    ASSERT_TRUE(older->receiveAs<P::RoomJoinedMessage>().has_value());
    ASSERT_TRUE(partner->send(P::JoinRoomMessage{room}));
    ASSERT_TRUE(partner->receiveAs<P::RoomJoinedMessage>().has_value());

    auto newer = connect();
    const auto second = newer->loginFacebook("tok-alice");
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(older->closedWithin());
    const auto left = partner->receiveAs<P::UserLeftRoomMessage>();
    ASSERT_TRUE(left.has_value());
    // The partner is told of the old id leaving, so the old session went through the normal way
    // out of the room.
    EXPECT_EQ(left->userId, first->userId);

    const auto alice = server_->userByUid("1001");
    ASSERT_TRUE(alice.has_value());
    EXPECT_EQ(alice->id, second->userId);
    // The new session does not inherit the room; its client would have to join again. The two
    // users left are the newer Alice and the partner.
    EXPECT_EQ(alice->roomId, 0);
    EXPECT_EQ(server_->users().size(), 2u);
}

TEST_F(GameServerTest, UserIdsStartAtOneAndTheLowestFreeIsReused) {
    std::int32_t a = 0, b = 0, c = 0;
    auto first = guest(a);
    auto second = guest(b);
    auto third = guest(c);
    EXPECT_EQ((std::vector<std::int32_t>{a, b, c}), (std::vector<std::int32_t>{1, 2, 3}));
    second.reset();
    // Until the server has noticed the closed connection, id 2 is still taken and the fourth guest
    // would get 4.
    ASSERT_TRUE(eventually([&] { return !server_->user(2).has_value(); }));
    std::int32_t d = 0;
    auto fourth = guest(d);
    EXPECT_EQ(d, 2);
}

// An empty pool answers 0, which cannot be mistaken for an id because ids start at 1. Of the
// returned 7 and 3, the 3 comes out first although it went in last: the lowest wins, not the
// oldest.
TEST(UserIdPool, GivesOneToTenThousandThenNothingAndReusesTheLowest) {
    UserIdPool pool;
    for (std::int32_t expected = 1; expected <= UserIdPool::kMaxUserId; ++expected) {
        ASSERT_EQ(pool.take(), expected);
    }
    EXPECT_EQ(pool.take(), 0);
    pool.give(7);
    pool.give(3);
    pool.give(0);      // never handed out: ignored
    pool.give(10001);  // likewise
    EXPECT_EQ(pool.take(), 3);
    EXPECT_EQ(pool.take(), 7);
    // Also shows that the 0 and the 10001 given above did not enter the pool.
    EXPECT_EQ(pool.take(), 0);
    pool.give(UserIdPool::kMaxUserId);
    EXPECT_EQ(pool.take(), UserIdPool::kMaxUserId);
}

TEST_F(GameServerTest, TheSocialTokenIsNeverLoggedAnsweredOrKept) {
    server_.reset();
    // The server is started anew with logging on, since a quiet one could pass without having
    // written a line.
    startServer(/*quiet=*/false);
    android::ScopedLogCapture capture(/*echo=*/false);
    const std::string known = "tok-alice";
    const std::string unknown = "tok-unknown-secret";
    auto good = connect();
    ASSERT_TRUE(good->send(loginMessage("facebook", known)));
    // Whole raw frames are read here, so the token would be found in any field of the reply and
    // not just in the ones a parsed message offers.
    const auto answerFrame = good->receiveFrame();
    auto bad = connect();
    ASSERT_TRUE(bad->send(loginMessage("facebook", unknown)));
    const auto refusalFrame = bad->receiveFrame();
    ASSERT_TRUE(answerFrame && refusalFrame);

    const auto holds = [](const std::vector<std::uint8_t>& bytes, const std::string& text) {
        return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
    };
    EXPECT_FALSE(holds(*answerFrame, known));
    EXPECT_FALSE(holds(*refusalFrame, unknown));
    const auto login = server_->lastLogin();
    ASSERT_TRUE(login.has_value());
    EXPECT_TRUE(login->hadToken);
    // The server remembers that a token came with the log-in, but the parameters it keeps must
    // have lost the token itself.
    EXPECT_FALSE(login->params->ContainsKey("key_token"));
    EXPECT_EQ(login->params->GetUtfString("key_type"), "facebook");
    // Stopping comes before the entries are read, so that lines written during the shutdown are
    // searched too.
    server_->stop();
    bool namedUser = false;
    for (const android::LogEntry& entry : capture.entries()) {
        // Both tokens begin with "tok-", so one search covers the accepted and the refused one,
        // even if cut short.
        EXPECT_EQ(entry.text.find("tok-"), std::string::npos) << entry.text;
        namedUser = namedUser || entry.text.find("uid 1001 (id 1)") != std::string::npos;
    }
    // Proves that the capture saw the log-in. With an empty log the search above would succeed
    // without showing anything.
    EXPECT_TRUE(namedUser);
}

}  // namespace
}  // namespace gameserver::testing
