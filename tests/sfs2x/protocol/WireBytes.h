// Builds raw wire bytes by hand, for frames the encoder would never write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Sfs2X {
namespace Protocol {

struct WireBytes {
    std::vector<std::uint8_t> bytes;

    WireBytes& u8(std::uint32_t v) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    WireBytes& u16(std::uint32_t v) { return u8(v >> 8).u8(v); }
    WireBytes& u32(std::uint32_t v) { return u16(v >> 16).u16(v & 0xffff); }
    WireBytes& raw(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    // A key with its two-byte length.
    WireBytes& key(const std::string& s) { return u16(static_cast<std::uint32_t>(s.size())).raw(s); }
    // A text value (tag 5) with its four-byte length.
    WireBytes& text(const std::string& s) { return u8(5).u32(static_cast<std::uint32_t>(s.size())).raw(s); }
    WireBytes& append(const WireBytes& other) {
        bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
        return *this;
    }

    // These bytes as the body of a frame whose length says exactly how long they are.
    std::vector<std::uint8_t> frame() const {
        WireBytes out;
        out.u32(static_cast<std::uint32_t>(bytes.size()));
        out.append(*this);
        return out.bytes;
    }
};

}  // namespace Protocol
}  // namespace Sfs2X
