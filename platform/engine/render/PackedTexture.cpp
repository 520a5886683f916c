/*
 * Packs RGBA pixels into a small container and unpacks them again. Encoding compresses with zlib,
 * optionally XORs the result with a key stream, then writes a little-endian header in front;
 * decoding checks the header and undoes those steps in reverse. The header carries a key check, to
 * tell a wrong key from damaged data, and a CRC of the raw pixels. A process-wide key, set in four
 * parts under a mutex, serves decode, while decodeWithKey and encode take theirs as an argument.
 */
#include "engine/render/PackedTexture.h"

#include <zlib.h>

#include <cstring>
#include <mutex>

namespace engine {

namespace {
constexpr std::uint8_t kMagic[4] = {'F', 'P', 'K', 'T'};
// Flags are separate bits, so a file that is both enciphered and premultiplied carries 3.
constexpr std::uint16_t kFlagEnciphered = 1;
constexpr std::uint16_t kFlagPremultiplied = 2;
// Keeps a hostile header from asking for gigabytes.
constexpr std::uint32_t kMaxDimension = 16384;

// Guards both processKey and keyPartsSet, which must change together.
std::mutex keyMutex;
PackedTexture::Key processKey{};
// Bit i is set once part i has been stored, and 0xF means the key is complete. Zero is a legal
// part value, so the key itself cannot show what is missing.
unsigned keyPartsSet = 0;

// Built byte by byte, so host byte order and alignment do not matter: bytes 01 02 00 00 read as
// 513.
std::uint32_t readU32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t readU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
void writeU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}
void writeU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

// XXTEA on one 64-bit block.
void xxteaEncrypt(std::uint32_t v[2], const PackedTexture::Key& k) {
    constexpr std::uint32_t kDelta = 0x9e3779b9;
    constexpr int n = 2;
    // With two words this gives 6 + 26 = 32 rounds.
    std::uint32_t rounds = 6 + 52 / n;
    std::uint32_t sum = 0;
    std::uint32_t z = v[n - 1];
    while (rounds-- > 0) {
        sum += kDelta;
        const std::uint32_t e = (sum >> 2) & 3;
        for (int p = 0; p < n; ++p) {
            const std::uint32_t y = v[(p + 1) % n];
            // Works in place: z becomes the word just updated, and the next step mixes it in.
            // Changing the order would change the output and make existing files unreadable.
            z = v[p] += (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
        }
    }
}

std::uint32_t keyCheck(const PackedTexture::Key& key, std::uint64_t nonce) {
    // Encrypts the nonce itself and folds both halves into 32 bits, so the key can be tested
    // without storing it.
    std::uint32_t block[2] = {static_cast<std::uint32_t>(nonce), static_cast<std::uint32_t>(nonce >> 32)};
    xxteaEncrypt(block, key);
    // Zero marks a plain file; a key whose check is zero still differs from "no check".
    return (block[0] ^ block[1]) | 1u;
}

// XORs the key stream over the payload (enciphering and deciphering are the same).
void applyKeyStream(std::uint8_t* data, std::size_t size, const PackedTexture::Key& key, std::uint64_t nonce) {
    // Starts at 1 because 0 would give the very block that keyCheck encrypts, and a value derived
    // from that block is stored in the header.
    std::uint64_t counter = 1;
    for (std::size_t offset = 0; offset < size; offset += 8, ++counter) {
        std::uint32_t block[2] = {static_cast<std::uint32_t>(nonce),
                                  static_cast<std::uint32_t>(nonce >> 32) ^ static_cast<std::uint32_t>(counter)};
        // The upper half of the counter is zero for the first 2^32 - 1 blocks, so this changes
        // nothing for payloads whose size fits the 32-bit header field.
        block[0] ^= static_cast<std::uint32_t>(counter >> 32) * 0x85ebca6bu;
        xxteaEncrypt(block, key);
        std::uint8_t stream[8];
        writeU32(stream, block[0]);
        writeU32(stream + 4, block[1]);
        // The last block may be partial: with 13 bytes, the second round uses only 5 of its 8
        // stream bytes.
        const std::size_t count = std::min<std::size_t>(8, size - offset);
        for (std::size_t i = 0; i < count; ++i) {
            data[offset + i] ^= stream[i];
        }
    }
}

bool inflateExactly(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return false;
    }
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    // Demands a finished stream, a full output buffer and no input left over, so both missing
    // pixels and trailing bytes count as corrupt. The caller must size out beforehand.
    const bool ok = result == Z_STREAM_END && stream.avail_out == 0 && stream.avail_in == 0;
    inflateEnd(&stream);
    return ok;
}
}  // namespace

void PackedTexture::setKeyPart(int index, std::uint32_t value) {
    if (index < 0 || index > 3) {
        return;
    }
    std::lock_guard<std::mutex> lock(keyMutex);
    processKey[static_cast<std::size_t>(index)] = value;
    keyPartsSet |= 1u << index;
}

void PackedTexture::setKey(const Key& key) {
    for (int i = 0; i < 4; ++i) {
        setKeyPart(i, key[static_cast<std::size_t>(i)]);
    }
}

void PackedTexture::clearKey() {
    std::lock_guard<std::mutex> lock(keyMutex);
    processKey = {};
    keyPartsSet = 0;
}

std::optional<PackedTexture::Key> PackedTexture::getKey() {
    std::lock_guard<std::mutex> lock(keyMutex);
    // A partly set key counts as no key at all. Otherwise the caller gets a copy, which later
    // changes do not affect.
    if (keyPartsSet != 0xF) {
        return std::nullopt;
    }
    return processKey;
}

bool PackedTexture::isPacked(const std::uint8_t* data, std::size_t size) {
    // Requiring the whole header here lets the callers read its fields at fixed offsets without
    // further length checks.
    return data && size >= kHeaderSize && std::memcmp(data, kMagic, 4) == 0;
}

bool PackedTexture::isEnciphered(const std::uint8_t* data, std::size_t size) {
    return isPacked(data, size) && (readU16(data + 6) & kFlagEnciphered) != 0;
}

bool PackedTexture::decode(const std::uint8_t* data, std::size_t size, Decoded& out, std::string& error) {
    return decodeWithKey(data, size, getKey(), out, error);
}

bool PackedTexture::decodeWithKey(const std::uint8_t* data, std::size_t size, const std::optional<Key>& key,
                                  Decoded& out, std::string& error) {
    // Reset first, so every failure leaves an empty result. The error text is written only on
    // failure.
    out = Decoded{};
    if (!isPacked(data, size)) {
        error = "not a packed texture";
        return false;
    }
    const std::uint16_t version = readU16(data + 4);
    const std::uint16_t flags = readU16(data + 6);
    const std::uint32_t width = readU32(data + 8);
    const std::uint32_t height = readU32(data + 12);
    const std::uint32_t payloadSize = readU32(data + 16);
    const std::uint32_t check = readU32(data + 20);
    const std::uint64_t nonce = std::uint64_t(readU32(data + 24)) | std::uint64_t(readU32(data + 28)) << 32;
    const std::uint32_t crc = readU32(data + 32);
    if (version != kVersion) {
        error = "unsupported packed texture version " + std::to_string(version);
        return false;
    }
    // An unknown bit could mean a different payload layout, so the file is refused rather than
    // misread.
    if ((flags & ~(kFlagEnciphered | kFlagPremultiplied)) != 0) {
        error = "unknown packed texture flags";
        return false;
    }
    if (width == 0 || height == 0 || width > kMaxDimension || height > kMaxDimension) {
        error = "packed texture size out of range";
        return false;
    }
    // The subtraction cannot wrap, because isPacked has already required at least kHeaderSize
    // bytes.
    if (payloadSize != size - kHeaderSize) {
        error = "packed texture payload is truncated or too long";
        return false;
    }
    const std::uint8_t* payload = data + kHeaderSize;
    std::vector<std::uint8_t> deciphered;
    if (flags & kFlagEnciphered) {
        if (!key) {
            error = "packed texture is enciphered and no key was set";
            return false;
        }
        // Tested before any deciphering, so a wrong key gets its own message instead of looking
        // like a corrupt payload.
        if (keyCheck(*key, nonce) != check) {
            error = "wrong key for the enciphered packed texture";
            return false;
        }
        // The input is const and belongs to the caller, so deciphering works on a copy.
        deciphered.assign(payload, payload + payloadSize);
        applyKeyStream(deciphered.data(), deciphered.size(), *key, nonce);
        payload = deciphered.data();
    }
    // Allocated only after the size checks, which limit it to 16384 * 16384 * 4 bytes, or 1 GiB.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    if (!inflateExactly(payload, payloadSize, pixels)) {
        error = "packed texture payload is corrupt";
        return false;
    }
    if (crc32(0L, pixels.data(), static_cast<uInt>(pixels.size())) != crc) {
        error = "packed texture checksum mismatch";
        return false;
    }
    out.pixels = std::move(pixels);
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.premultiplied = (flags & kFlagPremultiplied) != 0;
    return true;
}

// Returns an empty vector on bad arguments or a zlib error. The premultiplied argument is only
// recorded, not applied. The key stream depends on key and nonce alone, so files sharing a key
// need different nonces to get different streams.
std::vector<std::uint8_t> PackedTexture::encode(const std::uint8_t* rgba, int width, int height, bool premultiplied,
                                                const std::optional<Key>& key, std::uint64_t nonce,
                                                int compressionLevel) {
    if (!rgba || width <= 0 || height <= 0 || static_cast<std::uint32_t>(width) > kMaxDimension ||
        static_cast<std::uint32_t>(height) > kMaxDimension) {
        return {};
    }
    const std::size_t rawSize = static_cast<std::size_t>(width) * height * 4;
    // Holds the worst-case size going into compress2 and the actual size coming out, which the
    // resize then trims to.
    uLongf compressedSize = compressBound(static_cast<uLong>(rawSize));
    std::vector<std::uint8_t> out(kHeaderSize + compressedSize);
    if (compress2(out.data() + kHeaderSize, &compressedSize, rgba, static_cast<uLong>(rawSize), compressionLevel) !=
        Z_OK) {
        return {};
    }
    out.resize(kHeaderSize + compressedSize);
    std::uint16_t flags = premultiplied ? kFlagPremultiplied : 0;
    std::uint32_t check = 0;
    if (key) {
        flags |= kFlagEnciphered;
        check = keyCheck(*key, nonce);
        // Enciphering follows compression because enciphered bytes hardly compress.
        applyKeyStream(out.data() + kHeaderSize, compressedSize, *key, nonce);
    }
    std::memcpy(out.data(), kMagic, 4);
    writeU16(out.data() + 4, kVersion);
    writeU16(out.data() + 6, flags);
    writeU32(out.data() + 8, static_cast<std::uint32_t>(width));
    writeU32(out.data() + 12, static_cast<std::uint32_t>(height));
    writeU32(out.data() + 16, static_cast<std::uint32_t>(compressedSize));
    writeU32(out.data() + 20, check);
    writeU32(out.data() + 24, static_cast<std::uint32_t>(nonce));
    writeU32(out.data() + 28, static_cast<std::uint32_t>(nonce >> 32));
    // Covers the raw pixels, not the payload, matching what decodeWithKey checks after inflating.
    writeU32(out.data() + 32, static_cast<std::uint32_t>(crc32(0L, rgba, static_cast<uInt>(rawSize))));
    return out;
}

}  // namespace engine
