// A one-connection server over a plain loopback socket that writes whatever bytes a test gives
// and reads back the frames the client sends: for what the real server never does (broken
// frames, messages out of place) and for seeing exactly what reaches the wire.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "sfs2x/protocol/FrameCodec.h"
#include "sfs2x/protocol/Message.h"

namespace Sfs2X {
namespace testing {

// Listens on a loopback port picked by the kernel and talks to one client at the level of bytes
// and frames. A test has the client connect to port(), calls accept(), and only then uses write()
// and receive(), which both work on the accepted socket. Received bytes gather in a buffer from
// which receive() cuts one frame at a time. The object owns both sockets and closes them when
// destroyed.
class ScriptedServer {
public:
    // backlog: pending connections the kernel completes before anyone accepts.
    explicit ScriptedServer(int backlog = 1) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port is 0 and bind picks a free one. getsockname then writes the chosen
        // port back into the same struct.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(listener_, backlog) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            throw std::runtime_error("ScriptedServer: cannot listen");
        }
        port_ = ntohs(address.sin_port);
    }
    ~ScriptedServer() {
        if (peer_ >= 0) {
            ::close(peer_);
        }
        ::close(listener_);
    }
    // A copy would close the same descriptors a second time.
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    std::uint16_t port() const { return port_; }

    bool accept(std::chrono::milliseconds timeout = std::chrono::seconds(3)) {
        pollfd poller{listener_, POLLIN, 0};
        // Polling first bounds the wait: accept on its own would block for as long as no client
        // came. A timeout and a poll error both give false.
        if (::poll(&poller, 1, static_cast<int>(timeout.count())) <= 0) {
            return false;
        }
        peer_ = ::accept(listener_, nullptr, nullptr);
        return peer_ >= 0;
    }

    bool write(const std::vector<std::uint8_t>& bytes) {
        // MSG_NOSIGNAL makes a send to a closed connection return -1 instead of raising SIGPIPE,
        // which would end the test process. A partial send also counts as failure.
        return ::send(peer_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

    static std::vector<std::uint8_t> frameOf(const Protocol::Message& message) {
        std::vector<std::uint8_t> frame;
        std::string reason;
        if (!Protocol::FrameCodec::Encode(message, frame, reason)) {
            throw std::runtime_error("ScriptedServer: " + reason);
        }
        return frame;
    }

    // The next message the client sent, within the time.
    std::optional<Protocol::Message> receive(std::chrono::milliseconds timeout = std::chrono::seconds(3)) {
        // Fixed once for the whole call, so a frame arriving in small pieces cannot stretch the
        // wait.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (buffer_.size() >= 4) {
                // The length is big-endian and leaves out its own four bytes: 00 00 01 02 means
                // 258, so the frame is complete at 262 buffered bytes.
                const std::size_t length = (std::size_t{buffer_[0]} << 24) | (std::size_t{buffer_[1]} << 16) |
                                           (std::size_t{buffer_[2]} << 8) | std::size_t{buffer_[3]};
                if (buffer_.size() >= 4 + length) {
                    Protocol::Message message;
                    std::string reason;
                    const bool decoded = Protocol::FrameCodec::Decode(buffer_.data(), 4 + length, message, reason);
                    // Removed before the result is looked at, so the next call starts at the
                    // following frame even after a throw.
                    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<long>(4 + length));
                    if (!decoded) {
                        throw std::runtime_error("ScriptedServer: the client sent a broken frame: " + reason);
                    }
                    return message;
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd poller{peer_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&poller, 1, static_cast<int>(left.count())) <= 0) {
                return std::nullopt;
            }
            std::uint8_t chunk[4096];
            const ssize_t n = ::recv(peer_, chunk, sizeof chunk, 0);
            // 0 means the client closed the connection and -1 an error. Both look like a timeout
            // to the caller.
            if (n <= 0) {
                return std::nullopt;
            }
            // One read may bring part of a frame or several, so the loop checks the buffer again
            // before it waits for more.
            buffer_.insert(buffer_.end(), chunk, chunk + n);
        }
    }

private:
    int listener_ = -1;
    int peer_ = -1;
    std::uint16_t port_ = 0;
    std::vector<std::uint8_t> buffer_;
};

}  // namespace testing
}  // namespace Sfs2X
