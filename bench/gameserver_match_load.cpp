// The game server under match load: 200 guests in 100 rooms (the lobby installed, as the
// program runs it), each sending in-match commands at a steady rate (30 a second for 5 s; 20 a
// second for 60 s), every command relayed to both users of its room. One thread drives all 200 raw codec peers over loopback with
// poll; each command carries its sender, a sequence number and its send time, so the
// receiver measures delivery latency and checks that nothing is lost or reordered.
//
// Reported: p50, p99 and max latency (µs), the server's CPU time per delivered message (µs:
// the process's CPU time less this thread's), the delivered, lost and reordered counts, and
// the process's resident memory when the load begins and when it ends (MiB; the server is in
// this process, whose own buffers are touched before the first figure).
// Targets: p99 at most 10 ms; resident memory growing less than 10 MB over the 60 s run.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "gameserver/GameServer.h"
#include "gameserver/lobby/LobbyExtension.h"
#include "sfs2x/data/SFSObject.h"
#include "sfs2x/protocol/FrameCodec.h"

namespace {

namespace P = Sfs2X::Protocol;
using Clock = std::chrono::steady_clock;

// The load the targets name; the rate and the length are the benchmark's arguments.
constexpr int kClients = 200;
// Time allowed after the load for the last deliveries before the rest counts as lost.
constexpr double kDrainSeconds = 3.0;

std::int64_t nowNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The process's resident set, from /proc/self/statm, in MiB.
double residentMiB() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double cpuSeconds(clockid_t clock) {
    timespec spec{};
    clock_gettime(clock, &spec);
    return static_cast<double>(spec.tv_sec) + static_cast<double>(spec.tv_nsec) * 1e-9;
}

std::vector<std::uint8_t> frameOf(const P::Message& message) {
    std::vector<std::uint8_t> frame;
    std::string reason;
    if (!P::FrameCodec::Encode(message, frame, reason)) {
        throw std::runtime_error(reason);
    }
    return frame;
}

// One raw peer: a socket and what has arrived of its next frame.
struct Peer {
    int fd = -1;
    int index = 0;
    std::vector<std::uint8_t> in;
    std::vector<std::uint8_t> out;  // written when the socket takes it
    std::vector<std::int32_t> lastSeqFrom;  // per sender index: the last sequence seen
};

void sendAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            throw std::runtime_error("send failed");
        }
        sent += static_cast<std::size_t>(n);
    }
}

// Cuts whole frames off the peer's input; false when none is complete.
bool nextFrame(Peer& peer, P::Message& message) {
    if (peer.in.size() < P::FrameCodec::kHeaderBytes) {
        return false;
    }
    const std::size_t length = (std::size_t{peer.in[0]} << 24) | (std::size_t{peer.in[1]} << 16) |
                               (std::size_t{peer.in[2]} << 8) | std::size_t{peer.in[3]};
    const std::size_t whole = P::FrameCodec::kHeaderBytes + length;
    if (peer.in.size() < whole) {
        return false;
    }
    std::string reason;
    if (!P::FrameCodec::Decode(peer.in.data(), whole, message, reason)) {
        throw std::runtime_error("broken frame: " + reason);
    }
    peer.in.erase(peer.in.begin(), peer.in.begin() + static_cast<long>(whole));
    return true;
}

bool readSome(Peer& peer) {
    std::uint8_t chunk[65536];
    const ssize_t n = ::recv(peer.fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n > 0) {
        peer.in.insert(peer.in.end(), chunk, chunk + n);
        return true;
    }
    return false;
}

// Blocks until the peer's next message arrives.
P::Message awaitMessage(Peer& peer) {
    P::Message message;
    while (!nextFrame(peer, message)) {
        pollfd poller{peer.fd, POLLIN, 0};
        if (::poll(&poller, 1, 5000) <= 0 || !readSome(peer)) {
            throw std::runtime_error("setup: no answer from the server");
        }
    }
    return message;
}

int connectTo(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error("cannot connect");
    }
    const int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    return fd;
}

void BM_LobbyServerMatchLoad(benchmark::State& state) {
    const auto kCommandsPerSecond = static_cast<int>(state.range(0));
    const auto kLoadSeconds = static_cast<double>(state.range(1));
    gameserver::GameServerConfig config;
    config.port = 0;
    config.quiet = true;
    gameserver::GameServer server(config);
    if (!gameserver::LobbyExtension::install(server) || !server.start()) {
        state.SkipWithError("the server did not start");
        return;
    }

    // Setup: log in, pair into rooms.
    std::vector<Peer> peers(kClients);
    for (int i = 0; i < kClients; ++i) {
        Peer& peer = peers[static_cast<std::size_t>(i)];
        peer.fd = connectTo(server.port());
        peer.index = i;
        peer.lastSeqFrom.assign(kClients, -1);
        auto params = Sfs2X::SFSObject::NewInstance();
        params->PutUtfString("key_type", "guest");
        params->PutUtfString("ky_guest_id", "load-" + std::to_string(i));
        sendAll(peer.fd, frameOf(P::LoginMessage{"Tank", "name", "", params}));
        (void)std::get<P::LoginAnswerMessage>(awaitMessage(peer));
    }
    for (int room = 0; room < kClients / 2; ++room) {
        const std::int32_t roomId = server.createRoom();
        Peer& first = peers[static_cast<std::size_t>(2 * room)];
        Peer& second = peers[static_cast<std::size_t>(2 * room + 1)];
        sendAll(first.fd, frameOf(P::JoinRoomMessage{roomId}));
        (void)std::get<P::RoomJoinedMessage>(awaitMessage(first));
        sendAll(second.fd, frameOf(P::JoinRoomMessage{roomId}));
        (void)std::get<P::RoomJoinedMessage>(awaitMessage(second));
        (void)std::get<P::UserEnteredRoomMessage>(awaitMessage(first));
    }
    for (Peer& peer : peers) {
        ::fcntl(peer.fd, F_SETFL, ::fcntl(peer.fd, F_GETFL) | O_NONBLOCK);
    }

    const std::int64_t interval = static_cast<std::int64_t>(1e9 / kCommandsPerSecond);
    std::vector<double> latencies;
    // Touched now, so its pages count before the first figure of resident memory.
    latencies.assign(static_cast<std::size_t>(kClients * kCommandsPerSecond * kLoadSeconds * 2.2), 0.0);
    latencies.clear();
    std::int64_t sent = 0;
    std::int64_t reordered = 0;
    std::vector<pollfd> pollers(kClients);

    for (auto _ : state) {
        const double residentStart = residentMiB();
        const double processStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double threadStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const std::int64_t start = nowNanos();
        const std::int64_t loadEnd = start + static_cast<std::int64_t>(kLoadSeconds * 1e9);
        const std::int64_t drainEnd = loadEnd + static_cast<std::int64_t>(kDrainSeconds * 1e9);
        // Senders spread evenly over one interval, as independent phones would be.
        std::vector<std::int64_t> due(kClients);
        std::vector<std::int32_t> seq(kClients, 0);
        for (int i = 0; i < kClients; ++i) {
            due[static_cast<std::size_t>(i)] = start + interval * i / kClients;
        }
        for (;;) {
            const std::int64_t now = nowNanos();
            if (now >= drainEnd || (now >= loadEnd && static_cast<std::int64_t>(latencies.size()) == 2 * sent)) {
                break;
            }
            std::int64_t nextDue = drainEnd;
            for (int i = 0; i < kClients; ++i) {
                Peer& peer = peers[static_cast<std::size_t>(i)];
                std::int64_t& when = due[static_cast<std::size_t>(i)];
                while (when <= now && when < loadEnd) {
                    auto params = Sfs2X::SFSObject::NewInstance();
                    params->PutLong("delta_time", (when - start) / 1000000);
                    params->PutInt("id", i);
                    params->PutInt("seq", seq[static_cast<std::size_t>(i)]++);
                    params->PutLong("sent", nowNanos());
                    params->PutFloat("x", 208.0f);
                    params->PutFloat("y", 96.5f);
                    params->PutInt("dir", i % 4);
                    const auto frame = frameOf(P::ExtensionRequestMessage{"cmd_player_update_position", params, {}});
                    peer.out.insert(peer.out.end(), frame.begin(), frame.end());
                    ++sent;
                    when += interval;
                }
                if (when < loadEnd) {
                    nextDue = std::min(nextDue, when);
                }
                if (!peer.out.empty()) {
                    const ssize_t n = ::send(peer.fd, peer.out.data(), peer.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                    if (n > 0) {
                        peer.out.erase(peer.out.begin(), peer.out.begin() + n);
                    }
                }
                pollers[static_cast<std::size_t>(i)] = pollfd{peer.fd, static_cast<short>(POLLIN | (peer.out.empty() ? 0 : POLLOUT)), 0};
            }
            // To the nanosecond: a millisecond poll would spin through the last one.
            const std::int64_t waitNanos = std::clamp<std::int64_t>(nextDue - nowNanos(), 0, 50'000'000);
            const timespec wait{0, static_cast<long>(waitNanos)};
            if (::ppoll(pollers.data(), pollers.size(), &wait, nullptr) <= 0) {
                continue;
            }
            for (int i = 0; i < kClients; ++i) {
                if ((pollers[static_cast<std::size_t>(i)].revents & POLLIN) == 0) {
                    continue;
                }
                Peer& peer = peers[static_cast<std::size_t>(i)];
                while (readSome(peer)) {
                }
                P::Message message;
                while (nextFrame(peer, message)) {
                    const std::int64_t arrived = nowNanos();
                    const auto* response = std::get_if<P::ExtensionResponseMessage>(&message);
                    if (response == nullptr || response->command != "cmd_player_update_position") {
                        continue;
                    }
                    const std::int32_t from = response->params->GetInt("id");
                    const std::int32_t number = response->params->GetInt("seq");
                    std::int32_t& last = peer.lastSeqFrom[static_cast<std::size_t>(from)];
                    if (number != last + 1) {
                        ++reordered;
                    }
                    last = number;
                    latencies.push_back(static_cast<double>(arrived - response->params->GetLong("sent")) / 1000.0);
                }
            }
        }
        const double residentEnd = residentMiB();
        const double threadCpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadStart;
        const double processCpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;
        const double serverCpu = std::max(0.0, processCpu - threadCpu);

        std::sort(latencies.begin(), latencies.end());
        const auto at = [&](double fraction) {
            if (latencies.empty()) {
                return 0.0;
            }
            return latencies[std::min(latencies.size() - 1, static_cast<std::size_t>(fraction * latencies.size()))];
        };
        const auto delivered = static_cast<double>(latencies.size());
        state.counters["p50_us"] = at(0.50);
        state.counters["p99_us"] = at(0.99);
        state.counters["max_us"] = latencies.empty() ? 0.0 : latencies.back();
        state.counters["server_cpu_us_per_msg"] = delivered > 0 ? serverCpu * 1e6 / delivered : 0.0;
        state.counters["sent"] = static_cast<double>(sent);
        state.counters["delivered"] = delivered;
        state.counters["lost"] = static_cast<double>(2 * sent) - delivered;
        state.counters["reordered"] = static_cast<double>(reordered);
        state.counters["rss_start_mib"] = residentStart;
        state.counters["rss_end_mib"] = residentEnd;
        const bool whole = 2 * sent == static_cast<std::int64_t>(latencies.size()) && reordered == 0;
        const bool flat = (residentEnd - residentStart) * 1024.0 * 1024.0 < 10e6;
        state.SetLabel(std::string(at(0.99) <= 10000.0 ? "p99 within 10 ms" : "p99 ABOVE 10 ms") +
                       (whole ? ", nothing lost or reordered" : ", LOST OR REORDERED") +
                       (flat ? ", memory growth under 10 MB" : ", MEMORY GREW 10 MB OR MORE"));
    }
    for (Peer& peer : peers) {
        ::close(peer.fd);
    }
}

// Arguments: commands a second per client, seconds of load.
BENCHMARK(BM_LobbyServerMatchLoad)
    ->Args({30, 5})
    ->Args({20, 60})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
