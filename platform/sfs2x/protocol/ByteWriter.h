// Appends big-endian numbers and raw bytes to a buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Sfs2X {
namespace Protocol {

class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void WriteU8(std::uint8_t value) { out_.push_back(value); }
    void WriteU16(std::uint16_t value);
    void WriteU32(std::uint32_t value);
    void WriteU64(std::uint64_t value);
    void WriteBytes(const std::string& bytes);
    // Overwrites four bytes at offset with a big-endian value (a length known only afterwards).
    void PatchU32(std::size_t offset, std::uint32_t value);

    std::size_t Size() const { return out_.size(); }

private:
    std::vector<std::uint8_t>& out_;
};

}  // namespace Protocol
}  // namespace Sfs2X
