// Turns the text of a layer's data element into gids: CSV, or base64 of little-endian 32-bit
// numbers, optionally zlib or gzip compressed. Every form must give exactly the expected
// number of gids; inflating stops at that size, so a small file cannot claim a huge buffer.
// Nothing here throws; a refusal comes back as false with the reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class TileDataDecoder {
public:
    enum class Compression { NONE, ZLIB, GZIP };

    // Whole numbers separated by commas; white space and line breaks anywhere between them,
    // one trailing comma allowed.
    static bool decodeCsv(const std::string& text, std::size_t count, std::vector<std::uint32_t>& gids,
                          std::string& error);
    static bool decodeBase64(const std::string& text, Compression compression, std::size_t count,
                             std::vector<std::uint32_t>& gids, std::string& error);

    // The bytes of base64 text (white space ignored, padding required); false when it is not base64.
    static bool base64Decode(const std::string& text, std::string& bytes);
    // Inflates `in` into exactly `expected` bytes; more, fewer or a broken stream fail.
    static bool inflateExactly(const std::string& in, Compression compression, std::size_t expected,
                               std::string& out, std::string& error);
};

}  // namespace engine
