/*
 * Turns a TCP socket into whole messages for the owner and a queue of frames for the peer. One
 * read is pending at a time: readMore arms it, onRead feeds the bytes to the reader, hands over
 * each complete message and arms the next. On the way out, send queues a frame and writeNext keeps
 * one write in flight until the queue is empty. Pending handlers hold a shared reference, so a
 * shared_ptr must own the object before start, and closed_ tells late handlers to do nothing.
 */
#include "gameserver/net/Connection.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <utility>

namespace gameserver {

using Sfs2X::Protocol::FrameReader;

Connection::Connection(boost::asio::ip::tcp::socket socket, std::uint64_t id, ConnectionOwner& owner,
                       std::shared_ptr<const Clock> clock)
    : socket_(std::move(socket)), id_(id), owner_(&owner), clock_(std::move(clock)) {}

void Connection::start() {
    boost::system::error_code ignored;
    // In-match messages are small and latency matters more than packing them.
    socket_.set_option(boost::asio::ip::tcp::no_delay(true), ignored);
    readMore();
}

void Connection::readMore() {
    if (closed_) {
        return;
    }
    auto self = shared_from_this();
    socket_.async_read_some(boost::asio::buffer(readBuffer_),
                            [self](const boost::system::error_code& error, std::size_t size) {
                                self->onRead(error, size);
                            });
}

void Connection::onRead(const boost::system::error_code& error, std::size_t size) {
    if (closed_) {
        return;
    }
    // The end of the stream arrives as an error too, so a peer that hangs up ends here, without a
    // fault report.
    if (error) {
        close();
        return;
    }
    // Dated only when nothing was buffered: later pieces of the same frame must not move the date,
    // or a peer sending a byte at a time would never look late.
    if (reader_.Buffered() == 0) {
        unfinishedSince_ = clock_->monotonicSeconds();
    }
    reader_.Append(readBuffer_.data(), size);
    for (;;) {
        Sfs2X::Protocol::Message message;
        std::string reason;
        // With 50 bytes buffered and a frame of 30, Buffered drops to 20 and lastFrameBytes_
        // becomes 30, ready for onMessage to ask.
        const std::size_t before = reader_.Buffered();
        const FrameReader::Status status = reader_.Next(message, reason);
        if (status == FrameReader::Status::NeedMore) {
            break;
        }
        lastFrameBytes_ = before - reader_.Buffered();
        // The next frame's clock starts with this read: its first bytes came in it.
        unfinishedSince_ = reader_.Buffered() == 0 ? -1.0 : clock_->monotonicSeconds();
        if (status == FrameReader::Status::Refused) {
            if (owner_ != nullptr) {
                owner_->onFault(*this, "broken frame: " + reason);
            }
            close();
            return;
        }
        if (owner_ != nullptr) {
            owner_->onMessage(*this, std::move(message));
        }
        // The owner may have closed the connection while handling the message; whatever is still
        // buffered is then dropped.
        if (closed_) {
            return;
        }
    }
    readMore();
}

void Connection::send(Frame frame) {
    // Once overflowed_ is set nothing more is queued, so the closing task is posted only once.
    if (closed_ || overflowed_ || !frame || frame->empty()) {
        return;
    }
    if (dropUntil_ >= 0.0 && clock_->monotonicSeconds() < dropUntil_) {
        return;
    }
    if (queuedBytes_ + frame->size() > kMaxQueuedBytes) {
        // Closing here would change the owner's lists while it may be walking them (a
        // fan-out): the close runs as a task of its own.
        overflowed_ = true;
        auto self = shared_from_this();
        boost::asio::post(socket_.get_executor(), [self] {
            if (self->owner_ != nullptr && !self->closed_) {
                self->owner_->onFault(*self, "more than 16 MiB of output queued: the peer does not read");
            }
            self->close();
        });
        return;
    }
    queuedBytes_ += frame->size();
    queue_.push_back(std::move(frame));
    if (!writing_) {
        writeNext();
    }
}

void Connection::writeNext() {
    if (closed_ || queue_.empty()) {
        writing_ = false;
        return;
    }
    // Stays set until the queue runs empty, so send never starts a second write whose bytes could
    // mix with this one's.
    writing_ = true;
    auto self = shared_from_this();
    // The handler holds the frame: close() empties the queue while a write may be in flight.
    Frame front = queue_.front();
    boost::asio::async_write(socket_, boost::asio::buffer(*front),
                             [self, front](const boost::system::error_code& error, std::size_t) {
                                 // close() has emptied the queue by then, so there is no front
                                 // element to take off.
                                 if (self->closed_) {
                                     return;
                                 }
                                 self->queuedBytes_ -= self->queue_.front()->size();
                                 self->queue_.pop_front();
                                 if (error) {
                                     self->close();
                                     return;
                                 }
                                 self->writeNext();
                             });
}

void Connection::close() {
    if (closed_) {
        return;
    }
    // The owner usually drops its reference in onClosed; this one keeps the object alive
    // until close returns.
    auto self = shared_from_this();
    closed_ = true;
    boost::system::error_code ignored;
    socket_.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
    queue_.clear();
    queuedBytes_ = 0;
    if (owner_ != nullptr) {
        ConnectionOwner* owner = owner_;
        // Cleared before the call, so the owner hears of the close once even if it calls close or
        // detach from inside onClosed.
        owner_ = nullptr;
        owner->onClosed(*this);
    }
}

void Connection::detach() {
    // With no owner left, close skips the onClosed call.
    owner_ = nullptr;
    close();
}

}  // namespace gameserver
