// One client's TCP connection: cuts what arrives into messages (in arrival order) and writes
// queued frames one after another. Lives on the server's network thread; its owner decides
// what each message means and when the connection ends.
#pragma once

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "gameserver/Clock.h"
#include "sfs2x/protocol/FrameReader.h"
#include "sfs2x/protocol/Message.h"

namespace gameserver {

class Connection;

class ConnectionOwner {
public:
    virtual ~ConnectionOwner() = default;
    // A whole message of the peer, in arrival order.
    virtual void onMessage(Connection& connection, Sfs2X::Protocol::Message&& message) = 0;
    // The peer broke the framing or cannot keep up; the owner logs and closes.
    virtual void onFault(Connection& connection, const std::string& reason) = 0;
    // The connection has closed, whoever closed it; called once.
    virtual void onClosed(Connection& connection) = 0;
};

class Connection : public std::enable_shared_from_this<Connection> {
public:
    using Frame = std::shared_ptr<const std::vector<std::uint8_t>>;

    // Output waiting for a peer that does not read, beyond which it is closed: thousands of
    // in-match messages, far more than a live peer ever lags behind.
    static constexpr std::size_t kMaxQueuedBytes = 16 * 1024 * 1024;
    // Bytes read per receive call.
    static constexpr std::size_t kReadChunkBytes = 16 * 1024;

    // The clock dates when a frame began to arrive (see unfinishedFrameSince).
    Connection(boost::asio::ip::tcp::socket socket, std::uint64_t id, ConnectionOwner& owner,
               std::shared_ptr<const Clock> clock);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    std::uint64_t id() const { return id_; }
    bool isOpen() const { return !closed_; }
    // Monotonic seconds at which the bytes now buffered, short of a whole frame, began to
    // arrive; negative when nothing is buffered.
    double unfinishedFrameSince() const { return unfinishedSince_; }
    // The size on the wire of the message being handled (header and body), during onMessage.
    std::size_t lastFrameBytes() const { return lastFrameBytes_; }

    void start();
    // Queues a whole frame; frames leave in the order queued. Ignored once closed, and while
    // deliveries are dropped.
    void send(Frame frame);
    // test control: frames sent before this monotonic time are dropped, as a network that
    // loses them while the session survives.
    void dropUntil(double monotonicSeconds) { dropUntil_ = monotonicSeconds; }
    // Closes at once (queued output is dropped) and tells the owner. Idempotent.
    void close();
    // Closes without telling the owner: the server is stopping.
    void detach();

private:
    void readMore();
    void onRead(const boost::system::error_code& error, std::size_t size);
    void writeNext();

    boost::asio::ip::tcp::socket socket_;
    std::uint64_t id_;
    ConnectionOwner* owner_;  // null once detached
    std::shared_ptr<const Clock> clock_;
    double unfinishedSince_ = -1.0;
    std::size_t lastFrameBytes_ = 0;
    Sfs2X::Protocol::FrameReader reader_;
    std::array<std::uint8_t, kReadChunkBytes> readBuffer_{};
    std::deque<Frame> queue_;
    std::size_t queuedBytes_ = 0;
    bool writing_ = false;
    bool overflowed_ = false;
    bool closed_ = false;
    double dropUntil_ = -1.0;
};

}  // namespace gameserver
