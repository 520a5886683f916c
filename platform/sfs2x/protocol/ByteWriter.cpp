/*
 * Serialises integers most significant byte first at the end of a vector it holds by reference, so
 * other code may append to the same vector between writes.
 */
#include "sfs2x/protocol/ByteWriter.h"

namespace Sfs2X {
namespace Protocol {

void ByteWriter::WriteU16(std::uint16_t value) {
    out_.push_back(static_cast<std::uint8_t>(value >> 8));
    out_.push_back(static_cast<std::uint8_t>(value));
}

void ByteWriter::WriteU32(std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out_.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void ByteWriter::WriteU64(std::uint64_t value) {
    for (int shift = 56; shift >= 0; shift -= 8) {
        out_.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void ByteWriter::WriteBytes(const std::string& bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }

// The four bytes at offset must already exist, because indexing does not grow the buffer. A value
// of 258 is stored as 00 00 01 02.
void ByteWriter::PatchU32(std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out_[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
}

}  // namespace Protocol
}  // namespace Sfs2X
