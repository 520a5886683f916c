// The client's test controls (recording, endpoint override) and the typed event parameters.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "sfs2x/client/ClientFixture.h"
#include "sfs2x/data/SFSArray.h"
#include "sfs2x/requests/ExtensionRequest.h"
#include "sfs2x/requests/JoinRoomRequest.h"
#include "sfs2x/requests/LeaveRoomRequest.h"
#include "sfs2x/util/ClientTestControl.h"

namespace Sfs2X {
namespace testing {
namespace {

using Util::ClientTestControl;
using Util::RecordedRequest;

// Checks the switches that ClientTestControl puts on a client, then the typed getters of event
// parameters. While recording is on, requests given to Send are kept for inspection and do not
// reach the server; an endpoint override, set by call or taken from the environment, replaces the
// address given to Connect. These switches are static and outlive a test, so each test has to put
// them back. Recording does that in its destructor, which also runs when a failed ASSERT returns
// early. The last test needs neither client nor server.
struct Recording {
    Recording() { ClientTestControl::StartRecording(); }
    ~Recording() { ClientTestControl::StopRecording(); }
};

TEST(ClientRecording, KeepsEachRequestWithItsCommandKeysTypesAndRoomAsSentNoServerNeeded) {
    Recording recording;
    SmartFox client(false);
    auto params = SFSObject::NewInstance();
    // Too large for 32 bits, so a record that narrowed it to an int would show a different value.
    params->PutLong("delta_time", 1234567890123LL);
    params->PutInt("bullet_id", 10001);
    params->PutFloat("damage", 1.5f);
    params->PutBool("shield", true);
    params->PutUtfString("changed_tile", "[]");
    params->PutNull("key_user_name");
    params->PutSFSObject("k_g_info", SFSObject::NewInstance());
    params->PutIntArray("ids", {1, 2});
    client.Send(boost::make_shared<Requests::ExtensionRequest>("cmd_bullet_player", params));
    params->PutInt("bullet_id", 1);  // changed after the call: the record keeps what was sent
    client.Send(boost::make_shared<Requests::ExtensionRequest>("cmd_keep_alive"));
    auto room = boost::make_shared<Entities::Room>(5, "r", 2);
    client.Send(boost::make_shared<Requests::ExtensionRequest>("cmd_room", nullptr, room));
    client.Send(guestLogin());
    client.Send(boost::make_shared<Requests::JoinRoomRequest>(7));
    client.Send(boost::make_shared<Requests::LeaveRoomRequest>(room));
    client.Send(boost::make_shared<Requests::LeaveRoomRequest>(nullptr));  // names no room: not kept

    const auto recorded = ClientTestControl::Recorded();
    // Seven requests were sent, and the leave without a room is the one left out.
    ASSERT_EQ(recorded.size(), 6u);
    const auto& first = recorded[0];
    EXPECT_EQ(first.type, RecordedRequest::Type::Extension);
    EXPECT_EQ(first.command, "cmd_bullet_player");
    EXPECT_FALSE(first.roomId.has_value());
    // The later PutInt on bullet_id changed a value and no key, so the live object still has the
    // keys that were sent.
    EXPECT_EQ(first.params->GetKeys(), params->GetKeys());
    const std::vector<std::pair<const char*, SFSDataType>> types = {
        {"delta_time", SFSDataType::Long},       {"bullet_id", SFSDataType::Int},
        {"damage", SFSDataType::Float},          {"shield", SFSDataType::Bool},
        {"changed_tile", SFSDataType::UtfString}, {"key_user_name", SFSDataType::Null},
        {"k_g_info", SFSDataType::Object},       {"ids", SFSDataType::IntArray},
    };
    for (const auto& [key, type] : types) {
        EXPECT_EQ(first.params->GetType(key), type) << key;
    }
    EXPECT_EQ(first.params->GetLong("delta_time"), 1234567890123LL);
    EXPECT_EQ(first.params->GetInt("bullet_id"), 10001);

    EXPECT_EQ(recorded[1].command, "cmd_keep_alive");
    // The request was made without params, yet the record holds an empty object and not null.
    ASSERT_TRUE(recorded[1].params);
    EXPECT_EQ(recorded[1].params->Size(), 0u);
    // roomId is an optional. An empty one compares unequal to 5, so this also checks that a room
    // was recorded.
    EXPECT_EQ(recorded[2].roomId, 5);
    EXPECT_EQ(recorded[3].type, RecordedRequest::Type::Login);
    EXPECT_EQ(recorded[3].command, "Tank");
    EXPECT_EQ(recorded[3].params->GetUtfString("key_type"), "guest");
    EXPECT_EQ(recorded[4].type, RecordedRequest::Type::JoinRoom);
    EXPECT_EQ(recorded[4].roomId, 7);
    EXPECT_EQ(recorded[5].type, RecordedRequest::Type::LeaveRoom);
    EXPECT_EQ(recorded[5].roomId, 5);
}

TEST_F(ClientTest, WhileRecordingAConnectedClientSendsNothing) {
    EventLog log;
    std::int32_t me = 0;
    auto client = loggedIn(log, me);
    {
        // The inner scope ends the recording before the next Send, which has to reach the server.
        Recording recording;
        client->Send(boost::make_shared<Requests::ExtensionRequest>("cmd_u_s"));
        EXPECT_EQ(ClientTestControl::Recorded().size(), 1u);
    }
    client->Send(boost::make_shared<Requests::ExtensionRequest>("cmd_after"));
    // cmd_u_s was given to Send first, so had it gone out it would stand at index 0, ahead of
    // cmd_after.
    ASSERT_TRUE(pumpUntil(*client, [&] { return server_->requestsOf(me).size() == 1; }));
    EXPECT_EQ(server_->requestsOf(me)[0].command, "cmd_after");
}

TEST_F(ClientTest, TheEndpointOverrideSendsEveryConnectToTheGivenServer) {
    ClientTestControl::SetEndpointOverride("127.0.0.1", port());
    EventLog log;
    SmartFox client(false);
    log.listen(client, allEventTypes());
    client.Connect("192.0.2.1", 1);  // an address that answers nothing
    const bool answered = pumpUntil(client, [&] { return log.count(SFSEvent::CONNECTION) == 1; });
    // Cleared before the assertion, since a failed ASSERT_TRUE returns from the test and would
    // leave the override on for the tests that follow.
    ClientTestControl::ClearEndpointOverride();
    ASSERT_TRUE(answered);
    EXPECT_TRUE(log.last(SFSEvent::CONNECTION)->Params()->GetBool("success"));
}

TEST(ClientEndpoint, TheEnvironmentGivesTheOverrideWhenNoneIsSet) {
    struct Case {
        const char* text;
        bool valid;
        const char* host;
        std::uint16_t port;
    };
    // The port has to be a whole number from 1 to 65535 with nothing after it, and the host may
    // not be empty. 65535 and 65536 sit on either side of the upper limit. Host and port of the
    // invalid rows are never compared.
    const Case cases[] = {
        {"127.0.0.1:9933", true, "127.0.0.1", 9933}, {"game.example:1", true, "game.example", 1},
        {"host:65535", true, "host", 65535},         {"host:65536", false, "", 0},
        {"host:0", false, "", 0},                    {"host:", false, "", 0},
        {":9933", false, "", 0},                     {"host", false, "", 0},
        {"host:99x", false, "", 0},                  {"host:-1", false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ::setenv(ClientTestControl::kEndpointVariable, c.text, 1);
        // Asked again for each case, so the variable has to be read on each call and not
        // remembered from the first.
        const auto endpoint = ClientTestControl::EndpointOverride();
        // Has to stop the test on a mismatch, because the lines below dereference the optional.
        ASSERT_EQ(endpoint.has_value(), c.valid);
        if (c.valid) {
            EXPECT_EQ(endpoint->host, c.host);
            EXPECT_EQ(endpoint->port, c.port);
        }
    }
    // The variable still holds the last case, host:-1, which gives no endpoint, so the answer
    // below can come only from this call.
    ClientTestControl::SetEndpointOverride("10.0.0.1", 5);
    EXPECT_EQ(ClientTestControl::EndpointOverride()->host, "10.0.0.1");
    ClientTestControl::ClearEndpointOverride();
    ::unsetenv(ClientTestControl::kEndpointVariable);
    // With both the set override and the variable gone, there is no endpoint at all.
    EXPECT_FALSE(ClientTestControl::EndpointOverride().has_value());
}

TEST(ClientEventParams, AValueReadAsAnotherTypeIsZeroOrNull) {
    // Every value stored here differs from its getter's zero value, so a getter that finds its own
    // type cannot be mistaken for one that found nothing.
    Core::EventParams params;
    params.Put("success", true);
    params.Put("errorCode", 12);
    // Wrapped in std::string because a bare literal is a pointer, which C++ converts to bool in
    // preference to a class type.
    params.Put("cmd", std::string("c_dg"));
    params.Put("params", boost::shared_ptr<ISFSObject>(SFSObject::NewInstance()));
    params.Put("user", boost::make_shared<Entities::User>(3, "Guest 3"));
    params.Put("room", boost::make_shared<Entities::Room>(4, "r", 2));

    // Each getter against every name: only the name stored with its type answers.
    const std::vector<std::pair<const char*, std::function<bool(const char*)>>> getters = {
        {"success", [&](const char* name) { return params.GetBool(name); }},
        {"errorCode", [&](const char* name) { return params.GetInt(name) != 0; }},
        {"cmd", [&](const char* name) { return !params.GetString(name).empty(); }},
        {"params", [&](const char* name) { return params.GetSFSObject(name) != nullptr; }},
        {"user", [&](const char* name) { return params.GetUser(name) != nullptr; }},
        {"room", [&](const char* name) { return params.GetRoom(name) != nullptr; }},
    };
    // Six getters times seven names makes 42 reads, of which six may answer. GetInt on "success",
    // for example, has to give 0 and not 1.
    for (const auto& [own, get] : getters) {
        for (const char* name : {"success", "errorCode", "cmd", "params", "user", "room", "missing"}) {
            EXPECT_EQ(get(name), std::string(name) == own) << "getter of " << own << " reading " << name;
        }
    }
    // The loop reduced each read to answered or not. These lines check the values themselves.
    EXPECT_TRUE(params.GetBool("success"));
    EXPECT_EQ(params.GetInt("errorCode"), 12);
    EXPECT_EQ(params.GetString("cmd"), "c_dg");
    EXPECT_EQ(params.GetUser("user")->Id(), 3);
    EXPECT_EQ(params.GetRoom("room")->Id(), 4);
    EXPECT_TRUE(params.GetSFSObject("params"));
}

}  // namespace
}  // namespace testing
}  // namespace Sfs2X
