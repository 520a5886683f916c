/*
 * Cuts the bytes of a descriptor into bounded lines. A call to next first serves what is already
 * buffered, then makes at most one poll and one read and tries again. End of input, or a failure
 * other than an interruption, sets ended_; from then on next only drains the buffer.
 */
#include "CommandReader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace host {

bool CommandReader::takeLine(std::string& line, Result& result) {
    const std::size_t end = buffer_.find('\n');
    if (end == std::string::npos) {
        // Dropping the bytes at once bounds the buffer: a read happens only with at most 4096
        // bytes held and adds at most 4096 more. dropping_ remembers that the rest of this line is
        // refused too.
        if (buffer_.size() > kMaxLineBytes) {
            buffer_.clear();
            dropping_ = true;
        }
        return false;
    }
    // An over-long line can also arrive complete in the buffer, without dropping_ ever being set.
    // The length counts a trailing '\r', which is removed only later.
    const bool refused = dropping_ || end > kMaxLineBytes;
    line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    dropping_ = false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    result = refused ? Result::TooLong : Result::Line;
    if (refused) line.clear();
    return true;
}

CommandReader::Result CommandReader::next(std::string& line, int timeoutMs) {
    Result result = Result::Waiting;
    if (takeLine(line, result)) {
        return result;
    }
    if (ended_) {
        // A last line without its end still counts, once.
        if (!buffer_.empty() && !dropping_) {
            line = buffer_;
            buffer_.clear();
            return Result::Line;
        }
        return Result::End;
    }
    pollfd entry{fd_, POLLIN, 0};
    const int ready = ::poll(&entry, 1, timeoutMs);
    if (ready < 0) {
        if (errno == EINTR) return Result::Waiting;
        ended_ = true;
        return next(line, 0);
    }
    if (ready == 0) {
        return Result::Waiting;
    }
    char chunk[4096];
    // A hang-up also wakes poll; read then returns 0 or an error, which ends the input.
    const ssize_t got = ::read(fd_, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) {
        return Result::Waiting;
    }
    if (got <= 0) {
        ended_ = true;
    } else {
        buffer_.append(chunk, static_cast<std::size_t>(got));
    }
    if (takeLine(line, result)) {
        return result;
    }
    // With ended_ set, the nested call returns before it polls, so it goes one level deep.
    return ended_ ? next(line, 0) : Result::Waiting;
}

}  // namespace host
