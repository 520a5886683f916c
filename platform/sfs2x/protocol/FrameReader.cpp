/*
 * Buffers received bytes and hands out one decoded message per call. The owner appends what
 * arrived, then calls Next until it answers NeedMore or Refused, since one append may complete
 * several frames.
 */
#include "sfs2x/protocol/FrameReader.h"

#include "sfs2x/protocol/FrameCodec.h"

namespace Sfs2X {
namespace Protocol {

void FrameReader::Append(const std::uint8_t* data, std::size_t size) {
    if (refused_ || size == 0) {
        return;
    }
    // Drop the frames already taken before growing, so the buffer holds at most one partial
    // frame plus what arrived since.
    if (start_ > 0) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), data, data + size);
}

// Releases the buffer's memory too, as nothing in it will be read again.
FrameReader::Status FrameReader::refuse(std::string& reason) {
    refused_ = true;
    buffer_.clear();
    buffer_.shrink_to_fit();
    start_ = 0;
    reason = refusal_;
    return Status::Refused;
}

FrameReader::Status FrameReader::Next(Message& message, std::string& reason) {
    if (refused_) {
        reason = refusal_;
        return Status::Refused;
    }
    if (Buffered() < FrameCodec::kHeaderBytes) {
        return Status::NeedMore;
    }
    const std::uint8_t* frame = buffer_.data() + start_;
    std::uint32_t length = 0;
    // The reason goes into refusal_ rather than straight to the caller, so later calls can repeat
    // it.
    if (!FrameCodec::ReadBodyLength(frame, length, refusal_)) {
        return refuse(reason);
    }
    if (Buffered() - FrameCodec::kHeaderBytes < length) {
        return Status::NeedMore;
    }
    if (!FrameCodec::DecodeBody(frame + FrameCodec::kHeaderBytes, length, message, refusal_)) {
        return refuse(reason);
    }
    // Advancing an offset avoids shifting the buffer for each frame; a 20-byte body moves it by
    // 24.
    start_ += FrameCodec::kHeaderBytes + length;
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    return Status::Ready;
}

}  // namespace Protocol
}  // namespace Sfs2X
