// The game-server connector's per-frame event pump, run as the engine runs it: one scheduler
// pass holding the connector's timers (the pump every frame, the keep-alive every 2 s), with
// the connector connected and logged in to the stand-in server in process.
//
// BM_ConnectorPumpEmpty: nothing queued. Target: a median of at most 1 us, as it runs every frame.
// BM_ConnectorPumpSixtyResponses: 60 extension responses queued, dispatched to a listener that
// does nothing; only the pass is timed, the server refills the queue between passes.
#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/base/Clock.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "gameserver/GameServer.h"
#include "online/ServerConnector.h"
#include "sfs2x/core/SFSEvent.h"
#include "sfs2x/data/SFSObject.h"
#include "sfs2x/requests/LoginRequest.h"
#include "sfs2x/util/ClientTestControl.h"

namespace {

using Sfs2X::Core::BaseEvent;
using Sfs2X::Core::SFSEvent;
using Sfs2X::Util::EventListenerDelegate;

constexpr float kFrame = 1.f / 60.f;
constexpr int kQueuedResponses = 60;

void ignoreEvent(EventListenerDelegate::Context, boost::shared_ptr<BaseEvent>) {}

// A connector logged in as a guest to a server of its own; Skip() says why when it is not.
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
        connector->addEventListener(SFSEvent::EXTENSION_RESPONSE,
                                    boost::make_shared<EventListenerDelegate>(&ignoreEvent, 0));
        if (!passUntil([&] { return connector->connected; })) {
            error_ = "no connection";
            return;
        }
        auto params = Sfs2X::SFSObject::NewInstance();
        params->PutUtfString("key_type", "guest");
        connector->getSmartFox()->Send(
            boost::make_shared<Sfs2X::Requests::LoginRequest>("", "", "Tank", params));
        if (!passUntil([&] { return server_->users().size() == 1; })) {
            error_ = "no log-in";
            return;
        }
        userId_ = server_->users().front().id;
        passes(2);  // the log-in answer
    }

    ~LoggedInConnector() {
        ServerConnector::DestroyInstance();
        Sfs2X::Util::ClientTestControl::ClearEndpointOverride();
        server_.reset();
        engine::Clock::install(nullptr);
    }

    const std::string& error() const { return error_; }
    engine::Scheduler* scheduler() const { return engine::Director::getInstance()->getScheduler(); }

    void passes(int count) {
        for (int i = 0; i < count; ++i) {
            scheduler()->update(kFrame);
        }
    }

    // Queues kQueuedResponses extension responses on the client; false when they do not come.
    bool queueResponses() {
        server_->withContext([&](gameserver::ServerContext& context) {
            for (int i = 0; i < kQueuedResponses; ++i) {
                context.send(userId_, "c_bench", nullptr);
            }
        });
        const auto client = ServerConnector::GetInstance()->getSmartFox();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (client->QueuedEventCount() < static_cast<std::size_t>(kQueuedResponses)) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            std::this_thread::yield();
        }
        return true;
    }

private:
    template <typename Condition>
    bool passUntil(Condition condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            passes(1);
            if (condition()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    engine::ManualClock clock_;
    std::unique_ptr<gameserver::GameServer> server_;
    std::int32_t userId_ = 0;
    std::string error_;
};

void BM_ConnectorPumpEmpty(benchmark::State& state) {
    LoggedInConnector setup;
    if (!setup.error().empty()) {
        state.SkipWithError(setup.error().c_str());
        return;
    }
    engine::Scheduler* scheduler = setup.scheduler();
    for (auto _ : state) {
        scheduler->update(kFrame);
    }
}
BENCHMARK(BM_ConnectorPumpEmpty)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kNanosecond);

void BM_ConnectorPumpSixtyResponses(benchmark::State& state) {
    LoggedInConnector setup;
    if (!setup.error().empty()) {
        state.SkipWithError(setup.error().c_str());
        return;
    }
    engine::Scheduler* scheduler = setup.scheduler();
    for (auto _ : state) {
        if (!setup.queueResponses()) {
            state.SkipWithError("the responses did not arrive");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        scheduler->update(kFrame);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["events_per_pass"] = kQueuedResponses;
}
BENCHMARK(BM_ConnectorPumpSixtyResponses)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
