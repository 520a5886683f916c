#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "GameServerFixture.h"
#include "android/log.h"
#include "android/log/LogCapture.h"
#include "gameserver/zone/Zone.h"
#include "sfs2x/protocol/FrameCodec.h"

namespace gameserver::testing {
namespace {

// A header announcing the largest body, then all of it but the last byte.
std::vector<std::uint8_t> unfinishedFrame() {
    const std::uint32_t length = P::FrameCodec::kMaxBodyBytes;
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
                                    static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
    bytes.resize(P::FrameCodec::kHeaderBytes + length - 1, 0);
    return bytes;
}

// A message the server answers before and after log-in (a join of no room): once its answer is
// in, everything sent before it has been read.
std::vector<std::uint8_t> barrierFrame() {
    return frameOf(P::JoinRoomMessage{999999});
}

TEST_F(GameServerTest, AnonymousAndUnfinishedPeersAreClosedOnTheZonesClock) {
    struct Case {
        const char* label;
        bool logIn;
        bool unfinished;  // then sends most of a frame, never its end
        double limit;     // seconds after the last whole message
    };
    const Case cases[] = {
        {"silent, never logged in", false, false, Zone::kLoginSeconds},
        {"unfinished frame before log-in", false, true, Zone::kUnfinishedFrameSeconds},
        {"unfinished frame once logged in", true, true, Zone::kUnfinishedFrameSeconds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto peer = connect();
        if (c.logIn) {
            ASSERT_TRUE(peer->loginGuest());
        }
        std::vector<std::uint8_t> bytes = barrierFrame();
        if (c.unfinished) {
            const std::vector<std::uint8_t> tail = unfinishedFrame();
            bytes.insert(bytes.end(), tail.begin(), tail.end());
        }
        ASSERT_TRUE(peer->sendBytes(bytes));
        ASSERT_TRUE(peer->receiveAs<P::JoinRoomErrorMessage>());

        clock_->advance(c.limit - 0.5);
        server_->sweep();
        EXPECT_FALSE(peer->closedWithin(std::chrono::milliseconds(50))) << "closed before its time";
        clock_->advance(0.5);
        server_->sweep();
        EXPECT_TRUE(peer->closedWithin());
        ASSERT_TRUE(eventually([&] { return server_->users().empty(); }));
    }
}

TEST_F(GameServerTest, ConnectionsPastTheCapAreClosedWithOneLogLineAndAFreedPlaceTakesANewOne) {
    maxConnections_ = 2;
    startServer(/*quiet=*/false);
    android::ScopedLogCapture capture(/*echo=*/false);
    auto first = connect();
    auto second = connect();
    ASSERT_TRUE(first->loginGuest());
    ASSERT_TRUE(second->sendBytes(barrierFrame()));
    ASSERT_TRUE(second->receiveAs<P::JoinRoomErrorMessage>());
    for (int refused = 0; refused < 3; ++refused) {
        auto extra = connect();
        EXPECT_TRUE(extra->closedWithin()) << "connection " << refused + 3;
    }
    const auto warnings = capture.entries(ANDROID_LOG_WARN);
    const auto refusals = std::count_if(warnings.begin(), warnings.end(), [](const android::LogEntry& entry) {
        return entry.text.find("connection refused") != std::string::npos;
    });
    EXPECT_EQ(refusals, 1);
    EXPECT_FALSE(first->closedWithin(std::chrono::milliseconds(50)));

    second.reset();
    // Once the server has seen it go, the place is free again.
    std::unique_ptr<RawPeer> next;
    ASSERT_TRUE(eventually([&] {
        next = connect();
        return next->loginGuest().has_value();
    }));
}

}  // namespace
}  // namespace gameserver::testing
