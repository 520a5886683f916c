/*
 * Turns the text of a layer into tile numbers by one of two routes. CSV text is cut at its commas
 * and parsed value by value; base64 text becomes bytes in base64Decode, passes through
 * inflateExactly when a compression is given, and is then put together four bytes at a time. The
 * functions share no state: results and reasons travel through the reference parameters. The
 * output counts only when the return value is true, since a refused call can leave it partly
 * filled.
 */
#include "engine/tilemap/TileDataDecoder.h"

#include <zlib.h>

#include <boost/archive/iterators/binary_from_base64.hpp>
#include <boost/archive/iterators/transform_width.hpp>
#include <charconv>
#include <climits>
#include <exception>

namespace engine {

namespace {

// Compares with fixed characters, so unlike std::isspace the answer does not depend on the locale
// and a negative char is allowed.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// '=' is left out on purpose of the check in base64Decode: padding anywhere but at the end is
// refused.
bool isBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Works on the half-open range [from, to). A range of nothing but white space gives an empty
// string, which decodeCsv takes as a missing value.
std::string trimmed(const std::string& text, std::size_t from, std::size_t to) {
    while (from < to && isSpace(text[from])) {
        ++from;
    }
    while (to > from && isSpace(text[to - 1])) {
        --to;
    }
    return text.substr(from, to - from);
}

}  // namespace

bool TileDataDecoder::decodeCsv(const std::string& text, std::size_t count, std::vector<std::uint32_t>& gids,
                                std::string& error) {
    gids.clear();
    gids.reserve(count);
    std::size_t start = 0;
    // With "5,6," start reaches 4, the size of the text; the token there is empty and last, so the
    // loop ends with two gids.
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        const bool last = comma == std::string::npos;
        if (last) {
            comma = text.size();
        }
        const std::string token = trimmed(text, start, comma);
        if (token.empty()) {
            // Only the end may be empty: after a trailing comma, or a layer with nothing at all.
            if (!last) {
                error = "empty value in CSV data";
                return false;
            }
            break;
        }
        // Checked before the value is parsed and stored, so the list never outgrows the space
        // reserved for it.
        if (gids.size() == count) {
            error = "CSV data holds more than " + std::to_string(count) + " tiles";
            return false;
        }
        std::uint32_t gid = 0;
        // Parsing as unsigned refuses a minus sign, and a number beyond 32 bits sets ec. Comparing
        // end catches leftovers: "7 8", with its comma missing, stops at the space and is refused.
        const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), gid);
        if (ec != std::errc() || end != token.data() + token.size()) {
            error = "malformed CSV value '" + token.substr(0, 32) + "'";
            return false;
        }
        gids.push_back(gid);
        if (last) {
            break;
        }
        start = comma + 1;
    }
    if (gids.size() != count) {
        error = "CSV data holds " + std::to_string(gids.size()) + " tiles, want " + std::to_string(count);
        return false;
    }
    return true;
}

bool TileDataDecoder::base64Decode(const std::string& text, std::string& bytes) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        if (!isSpace(c)) {
            clean.push_back(c);
        }
    }
    // Four symbols carry three bytes, so only whole groups of four are accepted. Empty text passes
    // and gives no bytes.
    if (clean.size() % 4 != 0) {
        return false;
    }
    std::size_t padding = 0;
    while (padding < 2 && padding < clean.size() && clean[clean.size() - 1 - padding] == '=') {
        ++padding;
    }
    for (std::size_t i = 0; i + padding < clean.size(); ++i) {
        if (!isBase64Char(clean[i])) {
            return false;
        }
    }
    // The iterators know no padding: decode zero bits in its place and drop the bytes they give.
    clean.replace(clean.size() - padding, padding, padding, 'A');
    using namespace boost::archive::iterators;
    using Decoder = transform_width<binary_from_base64<std::string::const_iterator>, 8, 6>;
    // An exception from the iterators or from allocation ends here as a plain false.
    try {
        bytes.assign(Decoder(clean.cbegin()), Decoder(clean.cend()));
    } catch (const std::exception&) {
        return false;
    }
    // "QQ==" has padding 2 and is decoded as "QQAA" into three bytes; 4 / 4 * 3 - 2 keeps the one
    // real byte.
    bytes.resize(clean.size() / 4 * 3 - padding);
    return true;
}

bool TileDataDecoder::inflateExactly(const std::string& in, Compression compression, std::size_t expected,
                                     std::string& out, std::string& error) {
    // zlib counts its input and output in uInt; larger sizes would be cut short by the casts
    // below.
    if (in.size() > UINT_MAX || expected > UINT_MAX) {
        error = "compressed data too large";
        return false;
    }
    z_stream stream{};
    // 16 added to the window bits asks zlib for the gzip wrapper instead of the zlib one.
    const int windowBits = compression == Compression::GZIP ? MAX_WBITS + 16 : MAX_WBITS;
    if (inflateInit2(&stream, windowBits) != Z_OK) {
        error = "cannot start inflating";
        return false;
    }
    out.assign(expected, '\0');
    // zlib's input pointer may be declared non-const, but inflate only reads through it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    stream.avail_in = static_cast<uInt>(in.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(expected);
    int rc = inflate(&stream, Z_FINISH);
    if (rc != Z_STREAM_END && stream.avail_out == 0) {
        // The buffer is full: the stream may only have its end left, or more than fits.
        Bytef spare = 0;
        stream.next_out = &spare;
        stream.avail_out = 1;
        rc = inflate(&stream, Z_FINISH);
        // A filled spare byte proves there is at least one byte more than expected. If it stays
        // empty, rc tells whether the stream ended properly.
        if (stream.avail_out == 0) {
            inflateEnd(&stream);
            error = "inflated data exceeds " + std::to_string(expected) + " bytes";
            return false;
        }
    }
    // The size and message are taken before inflateEnd releases the stream; msg is null when zlib
    // has no text to give.
    const std::size_t produced = static_cast<std::size_t>(stream.total_out);
    const std::string message = stream.msg ? stream.msg : "";
    inflateEnd(&stream);
    // Input that breaks off early also ends here, as inflate never reports the end of the stream.
    if (rc != Z_STREAM_END) {
        error = "broken compressed data" + (message.empty() ? std::string() : " (" + message + ")");
        return false;
    }
    if (produced != expected) {
        error = "inflated data holds " + std::to_string(produced) + " bytes, want " + std::to_string(expected);
        return false;
    }
    return true;
}

bool TileDataDecoder::decodeBase64(const std::string& text, Compression compression, std::size_t count,
                                   std::vector<std::uint32_t>& gids, std::string& error) {
    std::string bytes;
    if (!base64Decode(text, bytes)) {
        error = "malformed base64 data";
        return false;
    }
    const std::size_t expected = count * 4;
    if (compression != Compression::NONE) {
        std::string inflated;
        if (!inflateExactly(bytes, compression, expected, inflated, error)) {
            return false;
        }
        bytes.swap(inflated);
    }
    // Inflated data already has this size; the check matters for uncompressed data.
    if (bytes.size() != expected) {
        error = "layer data holds " + std::to_string(bytes.size()) + " bytes, want " + std::to_string(expected);
        return false;
    }
    gids.assign(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + i * 4);
        // Shifting byte by byte gives the same number whatever the byte order of the machine:
        // bytes 1, 2, 0, 0 give 1 + 512 = 513.
        gids[i] = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
    }
    return true;
}

}  // namespace engine
