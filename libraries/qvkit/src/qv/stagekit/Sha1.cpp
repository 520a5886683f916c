/*
 * Computes SHA-1 over a byte buffer and prints it as hexadecimal. Whole 64-byte blocks are hashed
 * straight from the input, then the padded tail; five state words carry the result from block to
 * block, so blocks must be processed in order.
 */
#include "qv/stagekit/Sha1.h"

#include <cstring>

namespace qv {

namespace {
// Needs bits between 1 and 31: with 0 the right shift would be by 32, which is undefined. The
// callers use 1, 5 and 30.
std::uint32_t rotl(std::uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }

void processBlock(const unsigned char block[64], std::uint32_t h[5]) {
    std::uint32_t w[80];
    // Words are assembled high byte first, so the result doesn't depend on the machine's byte
    // order.
    for (int i = 0; i < 16; ++i) {
        w[i] = (std::uint32_t{block[i * 4]} << 24) | (std::uint32_t{block[i * 4 + 1]} << 16) |
               (std::uint32_t{block[i * 4 + 2]} << 8) | std::uint32_t{block[i * 4 + 3]};
    }
    // Each further word mixes four earlier ones: w[16] comes from w[13], w[8], w[2] and w[0].
    for (int i = 16; i < 80; ++i) {
        w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    }
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int i = 0; i < 80; ++i) {
        std::uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999u;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCu;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        const std::uint32_t temp = rotl(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = rotl(b, 30);
        b = a;
        a = temp;
    }
    // The block's result is added to the state it started from, modulo 2^32 by unsigned
    // wrap-around.
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
}
}  // namespace

namespace detail {

void calc(const void* data, std::size_t size, unsigned char digest[20]) {
    std::uint32_t h[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t offset = 0;
    for (; offset + 64 <= size; offset += 64) {
        processBlock(bytes + offset, h);
    }
    // The tail, the 0x80 marker and the message length in bits, in one or two blocks.
    unsigned char tail[128] = {};
    const std::size_t rest = size - offset;
    // Skipped for an empty rest, so memcpy never sees a null pointer when the input is null with
    // size 0.
    if (rest > 0) {
        std::memcpy(tail, bytes + offset, rest);
    }
    tail[rest] = 0x80;
    // The marker takes 1 byte and the length 8. A rest of 55 fills exactly 64 bytes; a rest of 56
    // needs 65 and so a second block.
    const std::size_t tailLength = rest + 1 + 8 <= 64 ? 64 : 128;
    const std::uint64_t bits = static_cast<std::uint64_t>(size) * 8u;
    // Stores the length with its lowest byte last: 3 input bytes are 24 bits, so tail[63] becomes
    // 0x18 and the seven bytes before it 0.
    for (int i = 0; i < 8; ++i) {
        tail[tailLength - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
    }
    processBlock(tail, h);
    if (tailLength == 128) {
        processBlock(tail + 64, h);
    }
    for (int i = 0; i < 5; ++i) {
        digest[i * 4] = static_cast<unsigned char>(h[i] >> 24);
        digest[i * 4 + 1] = static_cast<unsigned char>(h[i] >> 16);
        digest[i * 4 + 2] = static_cast<unsigned char>(h[i] >> 8);
        digest[i * 4 + 3] = static_cast<unsigned char>(h[i]);
    }
}

void convertByteToHexString(const unsigned char digest[20], char hex[41]) {
    static const char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < 20; ++i) {
        // The byte 0xa9 becomes the characters 'a' and '9'.
        hex[i * 2] = kDigits[digest[i] >> 4];
        hex[i * 2 + 1] = kDigits[digest[i] & 0x0f];
    }
    hex[40] = '\0';
}

}  // namespace detail

std::string generateSha1(const std::string& text) {
    unsigned char digest[20];
    char hex[41];
    detail::calc(text.data(), text.size(), digest);
    detail::convertByteToHexString(digest, hex);
    return hex;
}

}  // namespace qv
