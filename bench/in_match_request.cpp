// One in-match request on the engine thread, as the battlefield sends it: the parameter object
// built and stamped, handed to the connector's client (connected and logged in to the stand-in
// server in process), against the floor of building the same object without sending, in the
// same run.
//
// BM_BulletHitPlayerBuild / BM_BulletHitPlayerSend: the commonest hit, six keys.
// BM_BulletHitWallBuild / BM_BulletHitWallSend: the largest, with the tile-change text.
// Target: a median of at most 10 us for each send.
#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "engine/base/Clock.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "gameserver/GameServer.h"
#include "online/InMatchRequests.h"
#include "online/ServerConnector.h"
#include "sfs2x/data/SFSObject.h"
#include "sfs2x/requests/LoginRequest.h"
#include "sfs2x/util/ClientTestControl.h"

namespace {

using fortara::InMatchRequests;

constexpr float kFrame = 1.f / 60.f;

// A connector logged in as a guest to a server of its own; error() says why when it is not.
class LoggedInConnector {
public:
    LoggedInConnector() {
        engine::Clock::install(&clock_);
        gameserver::GameServerConfig config;
        config.port = 0;
        config.quiet = true;
        server_ = std::make_unique<gameserver::GameServer>(config);
        if (!server_->start()) {
            error_ = "the server cannot listen";
            return;
        }
        Sfs2X::Util::ClientTestControl::SetEndpointOverride("127.0.0.1", server_->port());
        ServerConnector::CreateInstance();
        ServerConnector* connector = ServerConnector::GetInstance();
        if (!passUntil([&] { return connector->connected; })) {
            error_ = "no connection";
            return;
        }
        auto params = Sfs2X::SFSObject::NewInstance();
        params->PutUtfString("key_type", "guest");
        connector->getSmartFox()->Send(boost::make_shared<Sfs2X::Requests::LoginRequest>("", "", "Tank", params));
        if (!passUntil([&] { return server_->users().size() == 1; })) {
            error_ = "no log-in";
            return;
        }
        connector->myUserId = server_->users().front().id;
        connector->matchStartTick = clock_.wallClockMicros() / 1000 - 5000;
    }

    ~LoggedInConnector() {
        ServerConnector::DestroyInstance();
        Sfs2X::Util::ClientTestControl::ClearEndpointOverride();
        server_.reset();
        engine::Clock::install(nullptr);
    }

    const std::string& error() const { return error_; }

private:
    template <typename Condition>
    bool passUntil(Condition condition) {
        engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            scheduler->update(kFrame);
            if (condition()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    engine::ManualClock clock_;
    std::unique_ptr<gameserver::GameServer> server_;
    std::string error_;
};

// The tile-change record of a brick hit upwards: two clears and one overlay.
nlohmann::json brickHitRecord() {
    return {{"x0", nlohmann::json::array()},
            {"x1", {{{"a", "Terrain-1"}, {"b", 20.0}, {"c", 7.0}, {"d", 0}},
                    {{"a", "Terrain-1-z"}, {"b", 20.0}, {"c", 7.0}, {"d", 0}}}},
            {"x2", {{{"b", 20.0}, {"c", 43.0}, {"f", 35u}}}}};
}

void BM_BulletHitPlayerBuild(benchmark::State& state) {
    LoggedInConnector setup;
    if (!setup.error().empty()) {
        state.SkipWithError(setup.error().c_str());
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(InMatchRequests::bulletHitPlayer(10003, 7, 1, 2.5f, false));
    }
}

void BM_BulletHitPlayerSend(benchmark::State& state) {
    LoggedInConnector setup;
    if (!setup.error().empty()) {
        state.SkipWithError(setup.error().c_str());
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(InMatchRequests::sendBulletHitPlayer(10003, 7, 1, 2.5f, false));
    }
}

void BM_BulletHitWallBuild(benchmark::State& state) {
    LoggedInConnector setup;
    if (!setup.error().empty()) {
        state.SkipWithError(setup.error().c_str());
        return;
    }
    const nlohmann::json record = brickHitRecord();
    for (auto _ : state) {
        benchmark::DoNotOptimize(InMatchRequests::bulletHitWall(10004, 7, 164.5f, 60.25f, 0, record));
    }
}

void BM_BulletHitWallSend(benchmark::State& state) {
    LoggedInConnector setup;
    if (!setup.error().empty()) {
        state.SkipWithError(setup.error().c_str());
        return;
    }
    const nlohmann::json record = brickHitRecord();
    for (auto _ : state) {
        benchmark::DoNotOptimize(InMatchRequests::sendBulletHitWall(10004, 7, 164.5f, 60.25f, 0, record));
    }
}

BENCHMARK(BM_BulletHitPlayerBuild)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_BulletHitPlayerSend)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_BulletHitWallBuild)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_BulletHitWallSend)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kNanosecond);

}  // namespace
