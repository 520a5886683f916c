// Cuts a received byte stream into frames and decodes them, one at a time. A refused frame
// refuses the stream: after it the peer's framing cannot be trusted, so every later call
// answers Refused with the same reason and the owner closes the connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sfs2x/protocol/Message.h"

namespace Sfs2X {
namespace Protocol {

class FrameReader {
public:
    enum class Status {
        NeedMore,  // no whole frame buffered yet
        Ready,     // message holds the next frame's message
        Refused,   // reason says why; the stream is finished
    };

    // Adds received bytes; ignored once refused.
    void Append(const std::uint8_t* data, std::size_t size);
    // Takes the next frame out of the buffer. An oversized length is refused as soon as its
    // four bytes are there, before any of the body is buffered.
    Status Next(Message& message, std::string& reason);

    bool IsRefused() const { return refused_; }
    // Bytes received and not yet taken as frames.
    std::size_t Buffered() const { return buffer_.size() - start_; }

private:
    Status refuse(std::string& reason);

    std::vector<std::uint8_t> buffer_;
    std::size_t start_ = 0;  // first byte not yet taken
    bool refused_ = false;
    std::string refusal_;
};

}  // namespace Protocol
}  // namespace Sfs2X
