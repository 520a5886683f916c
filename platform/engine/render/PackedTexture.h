// The engine's packed texture format (files named ".pvr.ccz"): RGBA pixels compressed with
// zlib and, optionally, enciphered with a 128-bit key given in four 32-bit parts.
//
// Layout (little-endian):
//   0  4  magic "FPKT"
//   4  2  version (1)
//   6  2  flags: bit 0 enciphered, bit 1 premultiplied alpha
//   8  4  width in pixels
//  12  4  height in pixels
//  16  4  length of the payload that follows the header
//  20  4  key check: a value only the right key reproduces (0 when plain)
//  24  8  nonce of the cipher stream
//  32  4  CRC-32 of the uncompressed pixels
//  36  …  payload: the zlib stream of width * height * 4 bytes of RGBA, rows top to bottom,
//         enciphered when flagged
//
// The cipher is XXTEA on 64-bit counter blocks (nonce, block number) used as a key stream;
// block 0 gives the key check, so a wrong key is refused before anything is decoded. The CRC
// catches the rest (a corrupt payload).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class PackedTexture {
public:
    using Key = std::array<std::uint32_t, 4>;

    static constexpr std::size_t kHeaderSize = 36;
    static constexpr std::uint16_t kVersion = 1;

    struct Decoded {
        std::vector<std::uint8_t> pixels;  // RGBA8888
        int width = 0;
        int height = 0;
        bool premultiplied = false;
    };

    // the process-wide key (set at launch, before any enciphered texture is read; thread-safe)

    static void setKeyPart(int index, std::uint32_t value);
    static void setKey(const Key& key);
    // Forgets the key (tests).
    static void clearKey();
    // The key once all four parts are set.
    static std::optional<Key> getKey();

    static bool isPacked(const std::uint8_t* data, std::size_t size);
    static bool isEnciphered(const std::uint8_t* data, std::size_t size);

    // Decodes with the process-wide key. False with the reason on a bad header, a missing or
    // wrong key, or a corrupt payload; `out` is then left empty.
    static bool decode(const std::uint8_t* data, std::size_t size, Decoded& out, std::string& error);
    static bool decodeWithKey(const std::uint8_t* data, std::size_t size, const std::optional<Key>& key,
                              Decoded& out, std::string& error);

    // Packs RGBA pixels; with a key the payload is enciphered. `nonce` makes the stream unique
    // per file (the writer tool derives it from the pixels, so builds are reproducible).
    static std::vector<std::uint8_t> encode(const std::uint8_t* rgba, int width, int height, bool premultiplied,
                                            const std::optional<Key>& key, std::uint64_t nonce,
                                            int compressionLevel = 9);
};

}  // namespace engine
