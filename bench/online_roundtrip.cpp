// The in-match round trip as the game makes it: the game's client (the connector's, logged in
// through the lobby) sends "cmd_player_update_position" to the stand-in server, which relays it
// to the room; the client is pumped directly until the lobby has handed the echo to the online
// level. Against the floor of a bare Boost.Asio TCP echo of the same bytes over loopback, timed
// in the same run, round trip and floor taking turns.
// Target: the round trip's median at most 4 times the floor's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "AsioEchoFloor.h"
#include "fortara/sprites/online/LevelCompanionServerFixture.h"
#include "sfs2x/protocol/FrameCodec.h"
#include "sfs2x/requests/ExtensionRequest.h"

namespace fortara::bench {
namespace {

using Clock = std::chrono::steady_clock;

class RoundTrip : public testing::LevelCompanionServerTest {
public:
    void TestBody() override {}
};

RoundTrip* field = nullptr;

double median(std::vector<double> samples) {
    if (samples.empty()) {
        return 0.0;
    }
    const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
    std::nth_element(samples.begin(), middle, samples.end());
    return *middle;
}

std::size_t frameBytes(const boost::shared_ptr<Sfs2X::ISFSObject>& params) {
    std::vector<std::uint8_t> frame;
    std::string reason;
    Sfs2X::Protocol::FrameCodec::Encode(
        Sfs2X::Protocol::ExtensionRequestMessage{"cmd_player_update_position", params, std::nullopt}, frame, reason);
    return frame.size();
}

void BM_OnlineRoundTrip(benchmark::State& state) {
    auto params = Sfs2X::SFSObject::NewInstance();
    params->PutLong("delta_time", 5);
    params->PutInt("id", field->me_);
    params->PutFloat("x", 200.f);
    params->PutFloat("y", 120.f);
    params->PutInt("dir", 1);
    fortara_bench::AsioEchoFloor floor(frameBytes(params));
    auto client = ServerConnector::GetInstance()->getSmartFox();
    std::vector<double> trips;
    std::vector<double> floors;
    for (auto _ : state) {
        const std::size_t before = field->handled_;
        const auto start = Clock::now();
        client->Send(boost::make_shared<Sfs2X::Requests::ExtensionRequest>("cmd_player_update_position", params));
        const auto deadline = start + std::chrono::seconds(5);
        while (field->handled_ == before && Clock::now() < deadline) {
            client->ProcessEvents();
        }
        const double spent = std::chrono::duration<double>(Clock::now() - start).count();
        if (field->handled_ == before) {
            state.SkipWithError("no echo");
            break;
        }
        state.SetIterationTime(spent);
        trips.push_back(spent);
        floors.push_back(floor.timedRoundTrip());
    }
    const double trip = median(trips);
    const double bare = median(floors);
    state.counters["trip_median_us"] = trip * 1e6;
    state.counters["floor_median_us"] = bare * 1e6;
    state.counters["trip_to_floor"] = bare > 0.0 ? trip / bare : 0.0;
    state.counters["frame_bytes"] = static_cast<double>(floor.frameBytes());
}
BENCHMARK(BM_OnlineRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

TEST(OnlineRoundTrip, ThroughTheServer) {
    RoundTrip fixture;
    fixture.SetUp();
    if (!::testing::Test::HasFatalFailure()) {
        fixture.joinNewRoom();
        if (fixture.startMatch(fixture.me_, {21}) != nullptr) {
            field = &fixture;
            benchmark::RunSpecifiedBenchmarks();
            field = nullptr;
        }
    }
    fixture.TearDown();
}

}  // namespace fortara::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
