// SHA-1 (FIPS 180-4), for the integrity tags of saved values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv {

// The digest of the text's bytes as 40 lower-case hexadecimal characters.
std::string generateSha1(const std::string& text);

namespace detail {
// The 20-byte digest of `size` bytes.
void calc(const void* data, std::size_t size, unsigned char digest[20]);
// 40 hexadecimal characters, high half of each byte first, and a terminating zero byte.
void convertByteToHexString(const unsigned char digest[20], char hex[41]);
}  // namespace detail

}  // namespace qv
