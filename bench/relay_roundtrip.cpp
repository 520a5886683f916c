// The in-match relay's round trip through the client stand-in and the stand-in server, against
// the floor of a bare TCP echo of the same bytes over loopback.
//
// BM_RelayRoundTrip: a client alone in a room sends an in-match command of about 200 bytes
// and pumps its events until the server's relay of it comes back.
// BM_AsioEchoFloor: a Boost.Asio echo server on its own thread; the client writes a frame of
// the same size and reads it back, blocking.
// Target: the relay's median at most 3 times the floor's.
#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "AsioEchoFloor.h"
#include "gameserver/GameServer.h"
#include "sfs2x/SmartFox.h"
#include "sfs2x/data/SFSObject.h"
#include "sfs2x/protocol/FrameCodec.h"
#include "sfs2x/requests/ExtensionRequest.h"
#include "sfs2x/requests/JoinRoomRequest.h"
#include "sfs2x/requests/LoginRequest.h"

namespace {

using namespace Sfs2X;
using Core::BaseEvent;
using Core::SFSEvent;
using Util::EventListenerDelegate;

// A position update as the online level sends it, padded to about 200 bytes on the wire.
boost::shared_ptr<ISFSObject> positionUpdate() {
    auto params = SFSObject::NewInstance();
    params->PutLong("delta_time", 123456);
    params->PutInt("key_user_id", 1);
    params->PutFloat("x", 312.5f);
    params->PutFloat("y", 208.25f);
    params->PutInt("direction", 2);
    params->PutBool("moving", true);
    params->PutUtfString("state", std::string(40, 's'));
    return params;
}

std::size_t frameBytes(const boost::shared_ptr<ISFSObject>& params) {
    std::vector<std::uint8_t> frame;
    std::string reason;
    Protocol::FrameCodec::Encode(Protocol::ExtensionRequestMessage{"cmd_player_update_position", params, std::nullopt},
                                 frame, reason);
    return frame.size();
}

struct Counter {
    int responses = 0;
    bool joined = false;
    bool loggedIn = false;
    bool connected = false;
    static void On(EventListenerDelegate::Context context, boost::shared_ptr<BaseEvent> event) {
        auto* counter = reinterpret_cast<Counter*>(context);
        const std::string& type = *event->Type();
        if (type == *SFSEvent::EXTENSION_RESPONSE) {
            ++counter->responses;
        } else if (type == *SFSEvent::ROOM_JOIN) {
            counter->joined = true;
        } else if (type == *SFSEvent::LOGIN) {
            counter->loggedIn = true;
        } else if (type == *SFSEvent::CONNECTION) {
            counter->connected = event->Params()->GetBool("success");
        }
    }
};

template <typename Condition>
bool pumpUntil(SmartFox& client, Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        client.ProcessEvents();
    }
    return true;
}

void BM_RelayRoundTrip(benchmark::State& state) {
    gameserver::GameServerConfig config;
    config.port = 0;
    config.quiet = true;
    gameserver::GameServer server(config);
    if (!server.start()) {
        state.SkipWithError("the server cannot listen");
        return;
    }
    Counter counter;
    auto client = boost::make_shared<SmartFox>(false);
    auto delegate = boost::make_shared<EventListenerDelegate>(&Counter::On, reinterpret_cast<std::uintptr_t>(&counter));
    for (const auto& type : {SFSEvent::CONNECTION, SFSEvent::LOGIN, SFSEvent::ROOM_JOIN, SFSEvent::EXTENSION_RESPONSE}) {
        client->AddEventListener(type, delegate);
    }
    client->Connect("127.0.0.1", server.port());
    pumpUntil(*client, [&] { return counter.connected; });
    auto login = SFSObject::NewInstance();
    login->PutUtfString("key_type", "guest");
    client->Send(boost::make_shared<Requests::LoginRequest>("name", "", "Tank", login));
    pumpUntil(*client, [&] { return counter.loggedIn; });
    client->Send(boost::make_shared<Requests::JoinRoomRequest>(server.createRoom()));
    if (!pumpUntil(*client, [&] { return counter.joined; })) {
        state.SkipWithError("no room");
        return;
    }
    const auto params = positionUpdate();
    for (auto _ : state) {
        const int before = counter.responses;
        client->Send(boost::make_shared<Requests::ExtensionRequest>("cmd_player_update_position", params));
        if (!pumpUntil(*client, [&] { return counter.responses > before; })) {
            state.SkipWithError("no echo");
            break;
        }
    }
    state.counters["frame_bytes"] = static_cast<double>(frameBytes(params));
}
BENCHMARK(BM_RelayRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_AsioEchoFloor(benchmark::State& state) {
    fortara_bench::AsioEchoFloor floor(frameBytes(positionUpdate()));
    for (auto _ : state) {
        floor.roundTrip();
    }
    state.counters["frame_bytes"] = static_cast<double>(floor.frameBytes());
}
BENCHMARK(BM_AsioEchoFloor)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
