#include <gtest/gtest.h>

#include <stdexcept>

#include "GameServerFixture.h"
#include "android/log.h"
#include "android/log/LogCapture.h"

namespace gameserver::testing {
namespace {

TEST_F(GameServerTest, AHandlerGetsTheSenderAndItsRequestAndAnswersThroughTheServer) {
    // A lobby-like handler: makes a room and answers its id.
    ASSERT_TRUE(server_->addCommandHandler(
        "cmd_req_create_room", [](ServerContext& server, std::int32_t sender, const RecordedRequest& request) {
            auto answer = Sfs2X::SFSObject::NewInstance();
            answer->PutBool("key_is_success", true);
            answer->PutInt("key_room_id", server.createRoom("by " + server.user(sender)->uid));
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
    EXPECT_FALSE(server_->addCommandHandler("cmd_keep_alive", handler));
    EXPECT_FALSE(server_->addCommandHandler("cmd_player_fire", handler));
    EXPECT_TRUE(server_->addCommandHandler("c_dg", handler));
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
        server.send(sender, "cmd_pong", nullptr);
    }));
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
        android::ScopedLogCapture capture(/*echo=*/false);
        ASSERT_TRUE(c.peer->send(request(c.command)));
        // The next request of the same peer is served: the first is behind it.
        if (c.peer == peer.get()) {
            ASSERT_TRUE(c.peer->send(request("cmd_ping")));
            const auto pong = c.peer->receiveAs<P::ExtensionResponseMessage>();
            ASSERT_TRUE(pong.has_value());
            EXPECT_EQ(pong->command, "cmd_pong");
        } else {
            ASSERT_TRUE(eventually([&] { return !capture.entries().empty(); }));
            EXPECT_TRUE(c.peer->nothingWithin());
        }
        const auto lines = capture.entries();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].text.find(c.logged), std::string::npos) << lines[0].text;
    }
}

}  // namespace
}  // namespace gameserver::testing
