/*
 * Funnels the fixed-width reads through one big-endian loop and copies byte runs out as strings; a
 * read that finds too few bytes returns false and leaves both the position and the output
 * untouched.
 */
#include "sfs2x/protocol/ByteReader.h"

namespace Sfs2X {
namespace Protocol {

// Shifts each byte in from the right, so 0x01 then 0x02 gives 0x0102, which is 258. The length
// check comes before the first byte is taken, so a short read consumes nothing.
bool ByteReader::readBigEndian(int bytes, std::uint64_t& value) {
    if (Remaining() < static_cast<std::size_t>(bytes)) {
        return false;
    }
    value = 0;
    for (int i = 0; i < bytes; ++i) {
        value = (value << 8) | data_[position_++];
    }
    return true;
}

bool ByteReader::ReadU8(std::uint8_t& value) {
    std::uint64_t wide = 0;
    if (!readBigEndian(1, wide)) {
        return false;
    }
    value = static_cast<std::uint8_t>(wide);
    return true;
}

bool ByteReader::ReadU16(std::uint16_t& value) {
    std::uint64_t wide = 0;
    if (!readBigEndian(2, wide)) {
        return false;
    }
    value = static_cast<std::uint16_t>(wide);
    return true;
}

bool ByteReader::ReadU32(std::uint32_t& value) {
    std::uint64_t wide = 0;
    if (!readBigEndian(4, wide)) {
        return false;
    }
    value = static_cast<std::uint32_t>(wide);
    return true;
}

bool ByteReader::ReadU64(std::uint64_t& value) { return readBigEndian(8, value); }

bool ByteReader::ReadBytes(std::size_t count, std::string& bytes) {
    if (Remaining() < count) {
        return false;
    }
    bytes.assign(reinterpret_cast<const char*>(data_ + position_), count);
    position_ += count;
    return true;
}

}  // namespace Protocol
}  // namespace Sfs2X
