/*
 * Runs one connection as a chain of asio callbacks that check state_ first, since a callback may
 * still arrive after a timeout or a close. Start resolves and connects, finishAttempt reports the
 * outcome, and readMore and onRead then take turns to pass bytes through reader_ and handler_ into
 * queue_. Frames to send wait in writes_ and go out one at a time. Changes of state_ are made in
 * finishAttempt and lose, and each queues the event that belongs to the change.
 */
#include "sfs2x/core/Session.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/write.hpp>
#include <boost/make_shared.hpp>
#include <utility>

#include "sfs2x/core/SFSEvent.h"

namespace Sfs2X {
namespace Core {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

boost::shared_ptr<BaseEvent> connectionEvent(bool success) {
    auto params = boost::make_shared<EventParams>();
    params->Put("success", success);
    return boost::make_shared<SFSEvent>(SFSEvent::CONNECTION, params);
}

boost::shared_ptr<BaseEvent> connectionLostEvent(const std::string& reason) {
    auto params = boost::make_shared<EventParams>();
    params->Put("reason", reason);
    return boost::make_shared<SFSEvent>(SFSEvent::CONNECTION_LOST, params);
}

}  // namespace

Session::Session(asio::io_context& io, std::shared_ptr<EventQueue> queue, ServerMessageHandler handler,
                 Util::ClientLog log)
    : socket_(io),
      resolver_(io),
      timer_(io),
      queue_(std::move(queue)),
      handler_(std::move(handler)),
      log_(log) {}

void Session::Start(const std::string& host, std::uint16_t port) {
    if (state_ != State::Connecting) {
        return;  // closed before the network thread got to it; its outcome is queued already
    }
    // The callbacks hold self, so the session lives until the last one has run; a shared pointer
    // must own it before Start, or shared_from_this throws.
    auto self = shared_from_this();
    // One timer covers both resolving and connecting. When finishAttempt cancels it, the wait ends
    // with an error, and a wait that had already expired is stopped by the state check.
    timer_.expires_after(kConnectTimeout);
    timer_.async_wait([self](const boost::system::error_code& error) {
        if (!error && self->state_ == State::Connecting) {
            self->log_.warn("connection attempt timed out");
            self->finishAttempt(false);
        }
    });
    boost::system::error_code parseError;
    const auto address = asio::ip::make_address(host, parseError);
    if (!parseError) {
        connectTo(tcp::resolver::results_type::create(tcp::endpoint(address, port), host, std::to_string(port)));
        return;
    }
    resolver_.async_resolve(host, std::to_string(port),
                            [self](const boost::system::error_code& error, tcp::resolver::results_type results) {
                                // A timeout does not cancel the resolver, so its answer can come
                                // late; going on would open the closed socket again.
                                if (self->state_ != State::Connecting) {
                                    return;
                                }
                                if (error) {
                                    self->log_.warn("cannot resolve the server's address: " + error.message());
                                    self->finishAttempt(false);
                                    return;
                                }
                                self->connectTo(results);
                            });
}

void Session::connectTo(const tcp::resolver::results_type& endpoints) {
    auto self = shared_from_this();
    asio::async_connect(socket_, endpoints,
                        [self](const boost::system::error_code& error, const tcp::endpoint&) { self->onConnected(error); });
}

void Session::onConnected(const boost::system::error_code& error) {
    if (state_ != State::Connecting) {
        return;  // timed out or closed meanwhile
    }
    if (error) {
        log_.debug("connection attempt failed: " + error.message());
        finishAttempt(false);
        return;
    }
    boost::system::error_code optionError;
    // In-match commands are small and frequent: never hold one back to fill a segment.
    socket_.set_option(tcp::no_delay(true), optionError);
    // Queues the connection event before the first read starts, so it precedes the events of
    // server messages.
    finishAttempt(true);
    readMore();
}

void Session::finishAttempt(bool success) {
    timer_.cancel();
    if (success) {
        state_ = State::Connected;
    } else {
        closeSocket();
        state_ = State::Closed;
    }
    queue_->Push(connectionEvent(success));
}

void Session::Write(Frame frame) {
    if (state_ != State::Connected) {
        return;
    }
    writes_.push_back(std::move(frame));
    // A running write picks the frame up later: with A, B and C queued in a row, A is sent at
    // once, and B and C follow as each write completes. Two overlapping writes could mix their
    // bytes.
    if (!writing_) {
        writeNext();
    }
}

void Session::writeNext() {
    if (writes_.empty() || state_ != State::Connected) {
        writing_ = false;
        return;
    }
    writing_ = true;
    auto self = shared_from_this();
    const Frame& frame = writes_.front();
    asio::async_write(socket_, asio::buffer(*frame), [self](const boost::system::error_code& error, std::size_t) {
        // After lose, writes_ is already empty, so pop_front must not be reached.
        if (self->state_ != State::Connected) {
            return;
        }
        if (error) {
            self->lose(kReasonClosed);
            return;
        }
        self->writes_.pop_front();
        self->writeNext();
    });
}

void Session::readMore() {
    auto self = shared_from_this();
    socket_.async_read_some(asio::buffer(readBuffer_), [self](const boost::system::error_code& error, std::size_t size) {
        self->onRead(error, size);
    });
}

void Session::onRead(const boost::system::error_code& error, std::size_t size) {
    if (state_ != State::Connected) {
        return;
    }
    if (error) {
        log_.debug("the connection ended: " + error.message());
        lose(kReasonClosed);
        return;
    }
    reader_.Append(readBuffer_.data(), size);
    // One read may bring several frames or part of one: one and a half frames yield one event, and
    // the rest waits in reader_ for the next read.
    for (;;) {
        Protocol::Message message;
        std::string reason;
        const std::size_t before = reader_.Buffered();
        const auto status = reader_.Next(message, reason);
        if (status == Protocol::FrameReader::Status::NeedMore) {
            break;
        }
        boost::shared_ptr<BaseEvent> event;
        if (status == Protocol::FrameReader::Status::Refused || !handler_.Handle(std::move(message), event, reason)) {
            log_.warn("connection ended: the server sent a bad frame (" + reason + ")");
            lose(kReasonBadFrame);
            return;
        }
        // The fall in Buffered is the frame's size: 300 bytes before and 180 after count as 120.
        if (!queue_->Push(std::move(event), before - reader_.Buffered())) {
            log_.error("connection ended: more than " + std::to_string(EventQueue::kMaxEvents) + " events or " +
                       std::to_string(EventQueue::kMaxBytes) + " bytes wait for ProcessEvents");
            lose(kReasonBacklog);
            return;
        }
    }
    readMore();
}

void Session::Close(const std::string& reason) {
    switch (state_.load()) {
        case State::Connecting:
            // Closing during the attempt is reported as a failed connection, and the reason is not
            // passed on.
            resolver_.cancel();
            finishAttempt(false);
            break;
        case State::Connected:
            lose(reason);
            break;
        case State::Closed:
            break;
    }
}

void Session::lose(const std::string& reason) {
    // Makes the loss event come once, however many callbacks fail.
    if (state_ != State::Connected) {
        return;
    }
    closeSocket();
    // The managers are emptied before the loss event can be taken from the queue. The Push without
    // a size has no bounds, so the loss gets through even after a backlog.
    handler_.Reset();
    writes_.clear();
    state_ = State::Closed;
    queue_->Push(connectionLostEvent(reason));
}

void Session::closeSocket() {
    // Errors are ignored because the socket may never have been connected or opened.
    boost::system::error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
}

}  // namespace Core
}  // namespace Sfs2X
