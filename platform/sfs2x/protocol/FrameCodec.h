// A frame: a four-byte big-endian body length, then the body, which is exactly one encoded
// object, the message's envelope (README.md, "Frames").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sfs2x/protocol/Message.h"

namespace Sfs2X {
namespace Protocol {

class FrameCodec {
public:
    // Bytes of the length in front of each body.
    static constexpr std::size_t kHeaderBytes = 4;
    // Largest body accepted: far above any message the game sends (a few hundred bytes; a
    // resynchronisation state some kilobytes), small enough that a hostile length cannot make a
    // peer buffer much.
    static constexpr std::uint32_t kMaxBodyBytes = 1024 * 1024;

    // Appends the whole frame of message to frame. False, with frame as it was and the reason,
    // when the message cannot travel (see ObjectCodec::Encode) or its body exceeds the limit.
    static bool Encode(const Message& message, std::vector<std::uint8_t>& frame, std::string& reason);

    // Decodes exactly one whole frame: size must be the header plus the declared length.
    static bool Decode(const std::uint8_t* data, std::size_t size, Message& message, std::string& reason);

    // Reads the body length from a frame's first four bytes; false with the reason when it is
    // 0 or above the limit, so an oversized frame is refused before its body arrives.
    static bool ReadBodyLength(const std::uint8_t* header, std::uint32_t& length, std::string& reason);
    // Decodes a body of exactly size bytes.
    static bool DecodeBody(const std::uint8_t* body, std::size_t size, Message& message, std::string& reason);
};

}  // namespace Protocol
}  // namespace Sfs2X
