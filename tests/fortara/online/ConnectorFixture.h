// The connector against the stand-in game server in process: the engine director stepped on
// the manual clock, the client sent to the server's free port through the endpoint override.
// The sockets run in real time, so waits are bounded by wall time, not by frames.
#pragma once

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/director/Scheduler.h"
#include "fixtures/engine/EngineFixture.h"
#include "gameserver/GameServer.h"
#include "online/ServerConnector.h"
#include "sfs2x/core/SFSEvent.h"
#include "sfs2x/data/SFSObject.h"
#include "sfs2x/requests/ExtensionRequest.h"
#include "sfs2x/requests/LoginRequest.h"
#include "sfs2x/util/ClientTestControl.h"

namespace fortara::testing {

using namespace std::chrono_literals;
using Sfs2X::Core::BaseEvent;
using Sfs2X::Core::SFSEvent;
using Sfs2X::Util::ClientTestControl;
using Sfs2X::Util::EventListenerDelegate;

// A listener the test records through the connector, as the lobby does: it keeps every event
// it hears and runs an optional hook with each.
struct SpyListener {
    std::vector<boost::shared_ptr<BaseEvent>> events;
    std::function<void(const boost::shared_ptr<BaseEvent>&)> hook;

    static void On(EventListenerDelegate::Context context, boost::shared_ptr<BaseEvent> event) {
        auto* spy = reinterpret_cast<SpyListener*>(context);
        spy->events.push_back(event);
        if (spy->hook) {
            spy->hook(event);
        }
    }
    ServerConnector::Listener delegate() {
        return boost::make_shared<EventListenerDelegate>(
            &SpyListener::On, reinterpret_cast<EventListenerDelegate::Context>(this));
    }
    std::size_t count(const boost::shared_ptr<std::string>& type) const {
        std::size_t n = 0;
        for (const auto& event : events) {
            n += *event->Type() == *type ? 1 : 0;
        }
        return n;
    }
};

class ConnectorTest : public engine::testing::EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        gameserver::GameServerConfig config;
        config.port = 0;
        config.quiet = true;
        config.recordRequests = true;
        server_ = std::make_unique<gameserver::GameServer>(config);
        std::string error;
        ASSERT_TRUE(server_->start(&error)) << error;
        pointAtServer();
    }

    void TearDown() override {
        ServerConnector::DestroyInstance();
        ClientTestControl::StopRecording();
        ClientTestControl::ClearEndpointOverride();
        server_.reset();
        EngineTest::TearDown();
    }

    static ServerConnector* connector() { return ServerConnector::GetInstance(); }
    engine::Scheduler* scheduler() const { return director_->getScheduler(); }
    bool retryPending() const { return scheduler()->isScheduled(ServerConnector::kRetryKey, connector()); }

    void pointAtServer() { ClientTestControl::SetEndpointOverride("127.0.0.1", server_->port()); }
    // Sends the client to a loopback port nothing listens on: every attempt is refused at once.
    void pointAtClosedPort() {
        gameserver::GameServerConfig config;
        config.port = 0;
        config.quiet = true;
        config.recordRequests = true;
        gameserver::GameServer gone(config);
        ASSERT_TRUE(gone.start());
        const std::uint16_t port = gone.port();
        gone.stop();
        ClientTestControl::SetEndpointOverride("127.0.0.1", port);
    }

    // Steps frames until the condition holds; false when the wall-time limit passes first.
    bool stepUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            frames(1);
            if (condition()) {
                return true;
            }
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    // Waits in real time, without a frame, until the current client has an event queued, so
    // the next frame dispatches it.
    bool waitQueued(std::size_t count = 1, std::chrono::milliseconds limit = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (connector()->getSmartFox()->QueuedEventCount() < count) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // Delivers the outcome of the running attempt in one frame.
    void deliverOutcome() {
        ASSERT_TRUE(connector()->connecting);
        ASSERT_TRUE(waitQueued());
        frames(1);
        ASSERT_FALSE(connector()->connecting);
    }

    // Frames until the connector starts an attempt; their count, or -1 past the limit.
    int framesUntilAttempt(int limit) {
        for (int frame = 1; frame <= limit; ++frame) {
            frames(1);
            if (connector()->connecting) {
                return frame;
            }
        }
        return -1;
    }

    // Connects the current client and logs it in to the zone as a guest, playing the lobby's
    // part: the connector's log-in flag and user id are set from the LOGIN event.
    std::int32_t connectAndLogIn(SpyListener& login) {
        connector()->addEventListener(SFSEvent::LOGIN, login.delegate());
        EXPECT_TRUE(stepUntil([] { return connector()->connected; }));
        const std::size_t before = login.count(SFSEvent::LOGIN);
        auto params = Sfs2X::SFSObject::NewInstance();
        params->PutUtfString("key_type", "guest");
        connector()->getSmartFox()->Send(
            boost::make_shared<Sfs2X::Requests::LoginRequest>("", "", "Tank", params));
        EXPECT_TRUE(stepUntil([&] { return login.count(SFSEvent::LOGIN) > before; }));
        const auto user = login.events.empty() ? nullptr : login.events.back()->Params()->GetUser("user");
        connector()->loggedIn = user != nullptr;
        connector()->myUserId = user ? user->Id() : 0;
        return connector()->myUserId;
    }

    // The keep-alives the server has had from the user, once a marker request sent after them
    // has arrived (requests arrive in the order they were sent).
    std::size_t keepAlivesAtServer(std::int32_t userId, const std::string& marker) {
        connector()->getSmartFox()->Send(boost::make_shared<Sfs2X::Requests::ExtensionRequest>(marker));
        std::size_t keepAlives = 0;
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < deadline) {
            const auto requests = server_->requestsOf(userId);
            if (!requests.empty() && requests.back().command == marker) {
                for (const auto& request : requests) {
                    keepAlives += request.command == ServerConnector::kKeepAliveCommand ? 1 : 0;
                }
                return keepAlives;
            }
            std::this_thread::sleep_for(1ms);
        }
        ADD_FAILURE() << "the marker " << marker << " never reached the server";
        return keepAlives;
    }

    std::unique_ptr<gameserver::GameServer> server_;
};

// Frames in a span of seconds at 60 frames per second.
constexpr int framesIn(float seconds) {
    return static_cast<int>(seconds * 60.f + 0.5f);
}

}  // namespace fortara::testing
