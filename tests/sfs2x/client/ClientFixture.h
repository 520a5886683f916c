// Clients of the game-server client stand-in against the stand-in server, in process on a free
// loopback port. EventLog is a listener that keeps every event it gets and the thread it got
// it on; pumpUntil drives ProcessEvents the way the connector's timer does.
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

#include "gameserver/GameServer.h"
#include "sfs2x/SmartFox.h"
#include "sfs2x/data/SFSObject.h"
#include "sfs2x/requests/LoginRequest.h"

namespace Sfs2X {
namespace testing {

using namespace std::chrono_literals;
using Core::BaseEvent;
using Core::SFSEvent;
using Util::EventListenerDelegate;

struct EventLog {
    std::vector<boost::shared_ptr<BaseEvent>> events;
    std::vector<std::thread::id> threads;

    static void On(EventListenerDelegate::Context context, boost::shared_ptr<BaseEvent> event) {
        auto* log = reinterpret_cast<EventLog*>(context);
        log->events.push_back(event);
        log->threads.push_back(std::this_thread::get_id());
    }
    EventListenerDelegate::Context context() { return reinterpret_cast<EventListenerDelegate::Context>(this); }
    boost::shared_ptr<EventListenerDelegate> delegate() {
        return boost::make_shared<EventListenerDelegate>(&EventLog::On, context());
    }
    void listen(SmartFox& client, const std::vector<boost::shared_ptr<std::string>>& types) {
        for (const auto& type : types) {
            client.AddEventListener(type, delegate());
        }
    }
    std::size_t count(const boost::shared_ptr<std::string>& type) const {
        std::size_t n = 0;
        for (const auto& event : events) {
            n += *event->Type() == *type ? 1 : 0;
        }
        return n;
    }
    std::vector<std::string> types() const {
        std::vector<std::string> names;
        for (const auto& event : events) {
            names.push_back(*event->Type());
        }
        return names;
    }
    // The last event of the type, or null.
    boost::shared_ptr<BaseEvent> last(const boost::shared_ptr<std::string>& type) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            if (*(*it)->Type() == *type) {
                return *it;
            }
        }
        return nullptr;
    }
};

// Every type the client gives.
inline std::vector<boost::shared_ptr<std::string>> allEventTypes() {
    return {SFSEvent::CONNECTION,         SFSEvent::CONNECTION_LOST, SFSEvent::LOGIN,
            SFSEvent::LOGIN_ERROR,        SFSEvent::EXTENSION_RESPONSE, SFSEvent::ROOM_JOIN,
            SFSEvent::ROOM_JOIN_ERROR,    SFSEvent::USER_ENTER_ROOM, SFSEvent::USER_EXIT_ROOM};
}

// Pumps the client until the condition holds; false on time-out.
inline bool pumpUntil(SmartFox& client, const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        client.ProcessEvents();
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

// Waits, without pumping, until the client has queued that many events.
inline bool queuedWithin(const SmartFox& client, std::size_t count, std::chrono::milliseconds timeout = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (client.QueuedEventCount() < count) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

inline boost::shared_ptr<Requests::LoginRequest> guestLogin() {
    auto params = SFSObject::NewInstance();
    params->PutUtfString("key_token", "");
    params->PutUtfString("key_type", "guest");
    params->PutUtfString("ky_guest_id", "");
    return boost::make_shared<Requests::LoginRequest>("name", "", "Tank", params);
}

class ClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        gameserver::GameServerConfig config;
        config.port = 0;
        config.quiet = true;
        config.recordRequests = true;
        server_ = std::make_unique<gameserver::GameServer>(config);
        std::string error;
        ASSERT_TRUE(server_->start(&error)) << error;
    }

    std::uint16_t port() const { return server_->port(); }

    // A client connected to the server, its events kept by log.
    boost::shared_ptr<SmartFox> connected(EventLog& log) {
        auto client = boost::make_shared<SmartFox>(false);
        client->ThreadSafeMode(true);
        log.listen(*client, allEventTypes());
        client->Connect("127.0.0.1", port());
        EXPECT_TRUE(pumpUntil(*client, [&] { return log.count(SFSEvent::CONNECTION) == 1; }));
        EXPECT_TRUE(log.last(SFSEvent::CONNECTION) && log.last(SFSEvent::CONNECTION)->Params()->GetBool("success"));
        return client;
    }

    // A client logged in as a guest; its server user id in userId.
    boost::shared_ptr<SmartFox> loggedIn(EventLog& log, std::int32_t& userId) {
        auto client = connected(log);
        client->Send(guestLogin());
        EXPECT_TRUE(pumpUntil(*client, [&] { return log.count(SFSEvent::LOGIN) == 1; }));
        const auto login = log.last(SFSEvent::LOGIN);
        const auto user = login ? login->Params()->GetUser("user") : nullptr;
        userId = user ? user->Id() : 0;
        return client;
    }

    std::unique_ptr<gameserver::GameServer> server_;
};

}  // namespace testing
}  // namespace Sfs2X
