// One TCP connection of the client to the game server, living on the client's network thread:
// the connection attempt with its time limit, the frames read and turned into queued events,
// the frames written in the order they were handed over. Nothing here holds the SmartFox
// object, so its last reference is never dropped on the network thread.
//
// Every connection gives its events in this order: one CONNECTION; when it succeeded, the
// server's events; then one CONNECTION_LOST, the last.
#pragma once

#include <array>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/shared_ptr.hpp>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "sfs2x/core/EventQueue.h"
#include "sfs2x/core/ServerMessageHandler.h"
#include "sfs2x/protocol/FrameReader.h"
#include "sfs2x/util/ClientLog.h"

namespace Sfs2X {
namespace Core {

class Session : public std::enable_shared_from_this<Session> {
public:
    using Frame = std::shared_ptr<const std::vector<std::uint8_t>>;

    // A connection attempt that has not succeeded by then gives up: long enough for a slow
    // mobile network, short enough that the connector's retries keep the player waiting little.
    static constexpr std::chrono::seconds kConnectTimeout{5};
    // Bytes read per receive call: many in-match frames at once.
    static constexpr std::size_t kReadChunkBytes = 16 * 1024;

    // The reasons of CONNECTION_LOST.
    static constexpr const char* kReasonManual = "manual";
    static constexpr const char* kReasonBadFrame = "bad frame";
    static constexpr const char* kReasonClosed = "connection closed";
    static constexpr const char* kReasonBacklog = "event backlog";

    enum class State { Connecting, Connected, Closed };

    Session(boost::asio::io_context& io, std::shared_ptr<EventQueue> queue, ServerMessageHandler handler,
            Util::ClientLog log);

    // Read from any thread.
    State GetState() const { return state_.load(); }
    bool IsActive() const { return state_.load() != State::Closed; }

    // On the network thread:
    void Start(const std::string& host, std::uint16_t port);
    // Queues a whole frame for writing; dropped unless connected.
    void Write(Frame frame);
    // Ends the attempt (CONNECTION false) or the connection (CONNECTION_LOST with the reason).
    void Close(const std::string& reason);

private:
    void connectTo(const boost::asio::ip::tcp::resolver::results_type& endpoints);
    void onConnected(const boost::system::error_code& error);
    void finishAttempt(bool success);
    void readMore();
    void onRead(const boost::system::error_code& error, std::size_t size);
    void writeNext();
    // Ends a running connection once: the managers forget it, then CONNECTION_LOST is queued.
    void lose(const std::string& reason);
    void closeSocket();

    boost::asio::ip::tcp::socket socket_;
    boost::asio::ip::tcp::resolver resolver_;
    boost::asio::steady_timer timer_;
    std::shared_ptr<EventQueue> queue_;
    ServerMessageHandler handler_;
    Util::ClientLog log_;
    std::atomic<State> state_{State::Connecting};
    Protocol::FrameReader reader_;
    std::array<std::uint8_t, kReadChunkBytes> readBuffer_{};
    std::deque<Frame> writes_;
    bool writing_ = false;
};

}  // namespace Core
}  // namespace Sfs2X
