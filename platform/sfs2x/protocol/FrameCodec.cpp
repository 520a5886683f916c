/*
 * Wraps an encoded envelope in a length header and undoes that. Encoding appends to the caller's
 * buffer and trims it back on failure; decoding checks the header before the body. Decode takes a
 * complete frame, while ReadBodyLength and DecodeBody serve a caller that receives the bytes
 * piecemeal.
 */
#include "sfs2x/protocol/FrameCodec.h"

#include "sfs2x/protocol/ByteReader.h"
#include "sfs2x/protocol/ByteWriter.h"
#include "sfs2x/protocol/Envelope.h"
#include "sfs2x/protocol/ObjectCodec.h"

namespace Sfs2X {
namespace Protocol {

bool FrameCodec::Encode(const Message& message, std::vector<std::uint8_t>& frame, std::string& reason) {
    // Frames already in the buffer stay in front, so offsets below count from here.
    const std::size_t start = frame.size();
    ByteWriter writer(frame);
    // Placeholder for the length, which is known only after the body is encoded; PatchU32 fills it
    // in.
    writer.WriteU32(0);
    if (!ObjectCodec::Encode(*Envelope::FromMessage(message), frame, reason)) {
        frame.resize(start);
        return false;
    }
    // With start 10 and a final size of 34, the body is 34 - 10 - 4 = 20 bytes.
    const std::size_t body = frame.size() - start - kHeaderBytes;
    if (body > kMaxBodyBytes) {
        frame.resize(start);
        reason = "message of " + std::to_string(body) + " bytes exceeds the frame limit of " +
                 std::to_string(kMaxBodyBytes);
        return false;
    }
    writer.PatchU32(start, static_cast<std::uint32_t>(body));
    return true;
}

bool FrameCodec::ReadBodyLength(const std::uint8_t* header, std::uint32_t& length, std::string& reason) {
    ByteReader reader(header, kHeaderBytes);
    // Cannot fail: the reader spans exactly the four bytes the caller must supply.
    reader.ReadU32(length);
    if (length == 0) {
        reason = "empty frame";
        return false;
    }
    if (length > kMaxBodyBytes) {
        reason = "frame length " + std::to_string(length) + " exceeds the limit of " + std::to_string(kMaxBodyBytes);
        return false;
    }
    return true;
}

bool FrameCodec::DecodeBody(const std::uint8_t* body, std::size_t size, Message& message, std::string& reason) {
    ByteReader reader(body, size);
    boost::shared_ptr<SFSObject> envelope = ObjectCodec::DecodeFrom(reader, reason);
    if (!envelope) {
        return false;
    }
    // Leftover bytes mean the declared length and the object disagree, so the body is refused.
    if (reader.Remaining() > 0) {
        reason = std::to_string(reader.Remaining()) + " bytes left after the envelope";
        return false;
    }
    return Envelope::ToMessage(*envelope, message, reason);
}

bool FrameCodec::Decode(const std::uint8_t* data, std::size_t size, Message& message, std::string& reason) {
    if (size < kHeaderBytes) {
        reason = "truncated: frame length";
        return false;
    }
    std::uint32_t length = 0;
    if (!ReadBodyLength(data, length, reason)) {
        return false;
    }
    // Cannot wrap below zero, because size was checked against the header above.
    const std::size_t present = size - kHeaderBytes;
    if (present < length) {
        reason = "truncated: frame of " + std::to_string(length) + " bytes, " + std::to_string(present) + " present";
        return false;
    }
    if (present > length) {
        reason = std::to_string(present - length) + " bytes left after the envelope";
        return false;
    }
    return DecodeBody(data + kHeaderBytes, length, message, reason);
}

}  // namespace Protocol
}  // namespace Sfs2X
