// The floor of an in-match round trip: a bare Boost.Asio echo server on its own thread and a
// client that writes a frame of the given size and reads it back, blocking, over loopback.
// Shared by the benchmarks that set a round trip against it.
#pragma once

#include <boost/asio.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

namespace fortara_bench {

class AsioEchoFloor {
public:
    explicit AsioEchoFloor(std::size_t frameBytes)
        : acceptor_(io_, tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0)),
          socket_(io_),
          frame_(frameBytes, 0x5a),
          back_(frameBytes) {
        echo_ = std::thread([this] {
            tcp::socket peer(io_);
            acceptor_.accept(peer);
            peer.set_option(tcp::no_delay(true));
            std::vector<std::uint8_t> buffer(64 * 1024);
            boost::system::error_code error;
            for (;;) {
                const std::size_t n = peer.read_some(boost::asio::buffer(buffer), error);
                if (error) {
                    return;
                }
                boost::asio::write(peer, boost::asio::buffer(buffer.data(), n), error);
                if (error) {
                    return;
                }
            }
        });
        socket_.connect(acceptor_.local_endpoint());
        socket_.set_option(tcp::no_delay(true));
    }
    ~AsioEchoFloor() {
        socket_.close();
        echo_.join();
    }
    AsioEchoFloor(const AsioEchoFloor&) = delete;
    AsioEchoFloor& operator=(const AsioEchoFloor&) = delete;

    // One frame there and back.
    void roundTrip() {
        boost::asio::write(socket_, boost::asio::buffer(frame_));
        boost::asio::read(socket_, boost::asio::buffer(back_));
    }
    // The same, timed, in seconds.
    double timedRoundTrip() {
        const auto start = std::chrono::steady_clock::now();
        roundTrip();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::size_t frameBytes() const { return frame_.size(); }

private:
    using tcp = boost::asio::ip::tcp;

    boost::asio::io_context io_;
    tcp::acceptor acceptor_;
    tcp::socket socket_;
    std::vector<std::uint8_t> frame_;
    std::vector<std::uint8_t> back_;
    std::thread echo_;
};

}  // namespace fortara_bench
