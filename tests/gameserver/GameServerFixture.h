// The game server in process on a free loopback port, with a manual clock and a verifier
// that knows two social accounts; raw peers connect to it.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "fixtures/gameserver/RawPeer.h"
#include "gameserver/GameServer.h"
#include "gameserver/ManualClock.h"

namespace gameserver::testing {

class GameServerTest : public ::testing::Test {
protected:
    void SetUp() override { startServer(true); }

    void startServer(bool quiet) {
        clock_ = std::make_shared<ManualClock>();
        GameServerConfig config;
        config.port = 0;
        config.clock = clock_;
        config.quiet = quiet;
        config.recordRequests = recordRequests_;
        config.maxConnections = maxConnections_;
        config.verifier = [this](const std::string& token) -> std::optional<SocialAccount> {
            ++verifierCalls_;
            const auto found = accounts_.find(token);
            if (found == accounts_.end()) {
                return std::nullopt;
            }
            return found->second;
        };
        server_ = std::make_unique<GameServer>(config);
        std::string error;
        ASSERT_TRUE(server_->start(&error)) << error;
    }

    std::unique_ptr<RawPeer> connect() { return std::make_unique<RawPeer>(server_->port()); }

    // A connected guest peer, logged in; its server id in id.
    std::unique_ptr<RawPeer> guest(std::int32_t& id, const std::string& guestId = {}) {
        auto peer = connect();
        const auto answer = peer->loginGuest(guestId);
        EXPECT_TRUE(answer.has_value());
        id = answer ? answer->userId : 0;
        return peer;
    }

    // Waits until the condition holds on the server, for state the peers cannot see.
    bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(3)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            if (condition()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return condition();
    }

    std::shared_ptr<ManualClock> clock_;
    std::unique_ptr<GameServer> server_;
    std::map<std::string, SocialAccount> accounts_{{"tok-alice", {"1001", "Alice"}}, {"tok-bob", {"1002", "Bob"}}};
    std::atomic<int> verifierCalls_{0};
    // Read by startServer.
    bool recordRequests_ = true;
    std::size_t maxConnections_ = GameServerConfig{}.maxConnections;
};

}  // namespace gameserver::testing
