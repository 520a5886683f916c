// Reads big-endian numbers and byte runs from a buffer it does not own, never past its end:
// every read reports whether the bytes were there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Sfs2X {
namespace Protocol {

class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool ReadU8(std::uint8_t& value);
    bool ReadU16(std::uint16_t& value);
    bool ReadU32(std::uint32_t& value);
    bool ReadU64(std::uint64_t& value);
    // Reads count bytes as text; false, with nothing allocated, when fewer are left.
    bool ReadBytes(std::size_t count, std::string& bytes);

    std::size_t Remaining() const { return size_ - position_; }
    std::size_t Position() const { return position_; }

private:
    bool readBigEndian(int bytes, std::uint64_t& value);

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

}  // namespace Protocol
}  // namespace Sfs2X
