/*
 * Drives the server's extension points over real connections: command handlers, zone listeners and
 * the record of received requests. Handlers and listeners are registered on the server first, then
 * peers send commands, and the tests look at the answers, the log and the recorded events.
 * Handlers and listeners that throw are put in on purpose, to show that the server carries on. The
 * last test restarts the server with recording on and off to compare what is kept.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "GameServerFixture.h"
#include "android/log.h"
#include "android/log/LogCapture.h"
#include "gameserver/zone/Zone.h"
#include "sfs2x/protocol/FrameCodec.h"

namespace gameserver::testing {
namespace {

TEST_F(GameServerTest, AHandlerGetsTheSenderAndItsRequestAndAnswersThroughTheServer) {
    // A lobby-like handler: makes a room and answers its id.
    ASSERT_TRUE(server_->addCommandHandler(
        "cmd_req_create_room", [](ServerContext& server, std::int32_t sender, const RecordedRequest& request) {
            auto answer = Sfs2X::SFSObject::NewInstance();
            answer->PutBool("key_is_success", true);
            // The sender's uid goes into the room name, which lets the test see that the handler
            // was given the right user: guest id "host" becomes uid "guest-host".
            answer->PutInt("key_room_id", server.createRoom("by " + server.user(sender)->uid));
            // Echoes a number from the request, to show that its parameters reach the handler
            // unchanged.
            answer->PutInt("echo", request.params->GetInt("n"));
            server.send(sender, "cmd_req_create_room", answer);
        }));
    std::int32_t id = 0;
    auto peer = guest(id, "host");
    auto params = Sfs2X::SFSObject::NewInstance();
    params->PutInt("n", 42);
    ASSERT_TRUE(peer->send(request("cmd_req_create_room", params)));
    const auto answer = peer->receiveAs<P::ExtensionResponseMessage>();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->command, "cmd_req_create_room");
    EXPECT_EQ(answer->params->GetInt("echo"), 42);
    const auto room = server_->room(answer->params->GetInt("key_room_id"));
    ASSERT_TRUE(room.has_value());
    EXPECT_EQ(room->name, "by guest-host");
}

TEST_F(GameServerTest, TheServersOwnCommandsCannotBeTakenOverByAHandler) {
    const CommandHandler handler = [](ServerContext&, std::int32_t, const RecordedRequest&) {};
    // Refused because the server handles these two itself; the return value is the only sign of
    // it.
    EXPECT_FALSE(server_->addCommandHandler("cmd_keep_alive", handler));
    EXPECT_FALSE(server_->addCommandHandler("cmd_player_fire", handler));
    EXPECT_TRUE(server_->addCommandHandler("c_dg", handler));
    // A name can be taken once, so the second registration under "c_dg" fails and the first stays.
    EXPECT_FALSE(server_->addCommandHandler("c_dg", handler));
}

TEST_F(GameServerTest, DroppedRequestsAndFailingHandlersCostOneLineEachAndNothingElse) {
    server_.reset();
    startServer(/*quiet=*/false);
    ASSERT_TRUE(server_->addCommandHandler("cmd_throw", [](ServerContext&, std::int32_t, const RecordedRequest&) {
        throw std::runtime_error("handler broke");
    }));
    ASSERT_TRUE(server_->addCommandHandler("cmd_ping", [](ServerContext& server, std::int32_t sender,
                                                          const RecordedRequest&) {
        // Answers with no parameters; the client side still gets a response with the command name.
        server.send(sender, "cmd_pong", nullptr);
    }));
    // Connected but never logged in, for the case before log-in.
    auto stranger = connect();
    std::int32_t id = 0;
    auto peer = guest(id);

    const struct {
        const char* label;
        RawPeer* peer;
        const char* command;
        const char* logged;
    } cases[] = {
        {"before log-in", stranger.get(), "cmd_ping", "before log-in dropped"},
        {"no table names it", peer.get(), "cmd_no_such_thing", "unknown command"},
        {"the handler throws", peer.get(), "cmd_throw", "handler broke"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new capture for each case, opened after the log-ins, so the count below covers this
        // one request.
        android::ScopedLogCapture capture(/*echo=*/false);
        ASSERT_TRUE(c.peer->send(request(c.command)));
        // The next request of the same peer is served: the first is behind it.
        if (c.peer == peer.get()) {
            // The pong can come only after the failed request has been dealt with, so its log line
            // is already in the capture when it is read.
            ASSERT_TRUE(c.peer->send(request("cmd_ping")));
            const auto pong = c.peer->receiveAs<P::ExtensionResponseMessage>();
            ASSERT_TRUE(pong.has_value());
            EXPECT_EQ(pong->command, "cmd_pong");
        } else {
            // The stranger gets no answer to wait for, so the log line itself is the sign that the
            // request was handled. The check after it makes sure the drop is silent on the wire.
            ASSERT_TRUE(eventually([&] { return !capture.entries().empty(); }));
            EXPECT_TRUE(c.peer->nothingWithin());
        }
        const auto lines = capture.entries();
        // ASSERT rather than EXPECT, because the next line reads lines[0].
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].text.find(c.logged), std::string::npos) << lines[0].text;
    }
}

// Throws at every event after counting it.
class ThrowingListener : public ZoneListener {
public:
    void onUserLoggedIn(ServerContext&, std::int32_t) override { fail(); }
    void onUserJoinedRoom(ServerContext&, std::int32_t, std::int32_t) override { fail(); }
    void onUserLeftRoom(ServerContext&, std::int32_t, std::int32_t) override { fail(); }
    void onRoomClosed(ServerContext&, std::int32_t) override { fail(); }
    void onUserGone(ServerContext&, std::int32_t) override { fail(); }
    void onRelayed(ServerContext&, std::int32_t, std::int32_t, const RecordedRequest&) override { fail(); }
    // Atomic so that the test can read it whichever thread the server raises its events on.
    std::atomic<int> calls{0};

private:
    void fail() {
        // Counts before the throw, so an event is counted even though its handler never returns
        // normally.
        ++calls;
        throw std::runtime_error("listener broke");
    }
};

// Records the events as text, to see their order.
class RecordingListener : public ZoneListener {
public:
    void onUserLoggedIn(ServerContext&, std::int32_t user) override { add("login " + std::to_string(user)); }
    void onUserJoinedRoom(ServerContext& server, std::int32_t user, std::int32_t room) override {
        // Already in: the handler sees the room as the peers do.
        add("join " + std::to_string(user) + " " + std::to_string(room) + " of " +
            std::to_string(server.room(room)->userIds.size()));
    }
    void onUserLeftRoom(ServerContext&, std::int32_t user, std::int32_t room) override {
        add("leave " + std::to_string(user) + " " + std::to_string(room));
    }
    void onRoomClosed(ServerContext& server, std::int32_t room) override {
        // The room has to be out of the server's list by the time its closing is told; otherwise
        // the text gains " still there" and the comparison in the test fails.
        add("closed " + std::to_string(room) + (server.room(room) ? " still there" : ""));
        server.createRoom("made while told");  // changing the rooms mid-pass is safe
    }
    void onUserGone(ServerContext& server, std::int32_t user) override {
        // Here it is the other way round: the user can still be looked up during the call, so a
        // listener can read who is leaving, and the expected text ends in " listed".
        add("gone " + std::to_string(user) + (server.user(user) ? " listed" : ""));
    }
    void onRelayed(ServerContext&, std::int32_t user, std::int32_t room, const RecordedRequest& request) override {
        add("relay " + request.command + " " + std::to_string(user) + " " + std::to_string(room));
    }
    // Returns a copy made under the lock, so the caller can compare it while further events are
    // being added.
    std::vector<std::string> events() {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }

private:
    void add(const std::string& event) {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(event);
    }
    std::mutex mutex_;
    std::vector<std::string> events_;
};

TEST_F(GameServerTest, ListenersHearEachEventAfterTheFactInOrderAndOneThatThrowsStopsNothing) {
    auto thrower = std::make_shared<ThrowingListener>();
    auto recorder = std::make_shared<RecordingListener>();
    // The thrower is registered ahead of the recorder. If its exception ended the round of calls,
    // the recorder would miss that event.
    server_->addListener(thrower);
    server_->addListener(recorder);
    const std::int32_t room = server_->createRoom();
    const std::int32_t idle = server_->createRoom();
    std::int32_t id = 0;
    auto peer = guest(id);
    ASSERT_TRUE(peer->send(P::JoinRoomMessage{room}));
    ASSERT_TRUE(peer->receiveAs<P::RoomJoinedMessage>());
    ASSERT_TRUE(peer->send(request("cmd_player_fire")));
    ASSERT_TRUE(peer->receiveAs<P::ExtensionResponseMessage>());
    peer->close();
    // The server notices the closed connection in its own time. The empty user list shows that the
    // leave has been processed before the clock is moved.
    ASSERT_TRUE(eventually([&] { return server_->users().empty(); }));
    // Long enough for a room nobody has entered to be closed by the sweep. The joined room needs
    // no sweep: it closes when its last user leaves.
    clock_->advance(61.0);
    server_->sweep();
    const std::string r = std::to_string(room);
    const std::string u = std::to_string(id);
    // The ids run on, so the room made in onRoomClosed is idle + 1. The sweep's own two closings
    // make further rooms, but those are new at the moved clock and stay open, so the list ends
    // here.
    EXPECT_EQ(recorder->events(), (std::vector<std::string>{
                                      "login " + u, "join " + u + " " + r + " of 1",
                                      "relay cmd_player_fire " + u + " " + r, "leave " + u + " " + r,
                                      "closed " + r, "gone " + u + " listed", "closed " + std::to_string(idle),
                                      // made while room 1's end was told, as old as the idle one
                                      "closed " + std::to_string(idle + 1)}));
    // Six events up to the user's going and two rooms closed by the sweep.
    EXPECT_EQ(thrower->calls, 8);
    // The server goes on.
    auto next = guest(id);
    // guest() sets the id to 0 when the log-in fails.
    EXPECT_NE(id, 0);
}

}  // namespace
}  // namespace gameserver::testing

namespace gameserver::testing {
namespace {

// A keep-alive carrying nearly a whole frame of text.
P::ExtensionRequestMessage bulkyKeepAlive(std::int32_t seq) {
    // The 200 bytes held back from the largest body leave room for the envelope, the command name
    // and the other parameter, so the frame is still accepted.
    auto params = Sfs2X::SFSObject::NewInstance();
    params->PutInt("seq", seq);
    params->PutUtfString("pad", std::string(P::FrameCodec::kMaxBodyBytes - 200, 'k'));
    return request("cmd_keep_alive", params);
}

TEST_F(GameServerTest, KeptRequestsAreBoundedInBytesAndKeptOnlyWhenATestAsksForThem) {
    for (const bool recording : {true, false}) {
        SCOPED_TRACE(recording ? "recording" : "not recording");
        // Must be set before startServer, which copies it into the configuration of the new
        // server.
        recordRequests_ = recording;
        startServer(/*quiet=*/true);
        std::int32_t id = 0;
        auto peer = guest(id);
        constexpr std::int32_t kSent = 12;
        for (std::int32_t seq = 0; seq < kSent; ++seq) {
            ASSERT_TRUE(peer->send(bulkyKeepAlive(seq)));
        }
        // The server handles a connection's messages in order, so the refusal of this join shows
        // that all twelve keep-alives have been handled.
        ASSERT_TRUE(peer->send(P::JoinRoomMessage{999999}));
        ASSERT_TRUE(peer->receiveAs<P::JoinRoomErrorMessage>());
        const std::vector<RecordedRequest> kept = server_->requestsOf(id);
        if (!recording) {
            EXPECT_TRUE(kept.empty());
            continue;
        }
        // The newest, as many as the byte bound holds.
        ASSERT_FALSE(kept.empty());
        // Counts the padding alone, which is less than each request really takes, so a record
        // within the bound passes whatever the overhead is.
        EXPECT_LE(kept.size() * (P::FrameCodec::kMaxBodyBytes - 200), Zone::kRecordedBytesPerUser);
        // The oldest are dropped first: with 12 sent, numbered from 0, the last one kept must be
        // 11.
        EXPECT_EQ(kept.back().params->GetInt("seq"), kSent - 1);
    }
}

}  // namespace
}  // namespace gameserver::testing
