/*
 * Builds the XML text of a map in one pass: declaration, map attributes, embedded tile set, tile
 * layers, then the object group. A layer's gids come from layout.layerGids() and take one of two
 * paths into the text: csv() alone, or littleEndian(), compress() and base64() in that order. The
 * attributes written beside the data must name the same path, since a reader picks its decoder
 * from them. Nothing is kept between calls. A zlib failure in one layer abandons the whole
 * document, and write() returns an empty string.
 */
#include "TmxWriter.h"

#include <zlib.h>

#include <boost/archive/iterators/base64_from_binary.hpp>
#include <boost/archive/iterators/transform_width.hpp>
#include <cstdint>
#include <pugixml.hpp>
#include <sstream>
#include <vector>

namespace stagemaps {

namespace {

constexpr int kCells = StageLayout::kCells;
constexpr int kTilePixels = StageLayout::kCellPoints;
// Entry squares are one tank, four cells a side.
constexpr int kEntrySize = 4 * StageLayout::kCellPoints;
// zlib's window bits; adding 16 asks for a gzip wrapper instead (with no name and time 0, so
// the bytes stay the same from run to run).
constexpr int kWindowBits = 15;
constexpr int kGzipWrapper = 16;
constexpr int kMemoryLevel = 8;

// Spells out the byte order by shifting, so the result does not depend on the machine: gid 258
// (0x102) becomes the bytes 02 01 00 00. A layer of 52 x 52 cells gives 10816 bytes.
std::string littleEndian(const std::vector<std::uint32_t>& gids) {
    std::string bytes;
    bytes.reserve(gids.size() * 4);
    for (std::uint32_t gid : gids) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<char>((gid >> shift) & 0xFFu));
        }
    }
    return bytes;
}

// Deflates with a zlib or gzip wrapper; false when zlib fails.
bool compress(const std::string& raw, bool gzip, std::string& out) {
    // The zeroed stream leaves the allocator hooks null, which makes zlib use its own. With gzip
    // set, the window bits passed below are 15 + 16 = 31.
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kWindowBits + (gzip ? kGzipWrapper : 0),
                     kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
        return false;
    }
    // The whole output must fit at once, because deflate() is called a single time with Z_FINISH.
    // deflateBound() gives the worst case for this stream's settings and needs the initialised
    // stream, so it comes after deflateInit2().
    out.assign(deflateBound(&stream, static_cast<uLong>(raw.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    stream.avail_in = static_cast<uInt>(raw.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // Anything but Z_STREAM_END means the stream was not finished, so the result is kept until the
    // stream has been released.
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END;
}

std::string base64(const std::string& bytes) {
    using Encoder = boost::archive::iterators::base64_from_binary<
        boost::archive::iterators::transform_width<std::string::const_iterator, 6, 8>>;
    std::string text(Encoder(bytes.begin()), Encoder(bytes.end()));
    // The Boost iterators only regroup 8-bit bytes into 6-bit digits and add no padding. One
    // leftover byte needs (3 - 1) % 3 = 2 signs, two need 1, and a multiple of three needs (3 - 0)
    // % 3 = 0; the outer remainder keeps that last case from giving 3.
    text.append((3 - bytes.size() % 3) % 3, '=');
    return text;
}

std::string csv(const std::vector<std::uint32_t>& gids) {
    std::string text = "\n";
    for (std::size_t i = 0; i < gids.size(); ++i) {
        text += std::to_string(gids[i]);
        if (i + 1 < gids.size()) {
            text += ',';
        }
        // The comma is added before the line break, so each row but the last ends in a comma, and
        // the last gid of the layer has none.
        if ((i + 1) % kCells == 0) {
            text += '\n';
        }
    }
    return text;
}

}  // namespace

// Stage 250 leaves 1 and gets zlib, while duel stage 1001 leaves 2 and gets gzip through the
// default branch.
LayerEncoding TmxWriter::encodingForStage(int stage) {
    switch (stage % 3) {
        case 0:
            return LayerEncoding::Csv;
        case 1:
            return LayerEncoding::Base64Zlib;
        default:
            return LayerEncoding::Base64Gzip;
    }
}

std::string TmxWriter::write(const StageLayout& layout, LayerEncoding encoding) {
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";

    constexpr int kLayerCount = static_cast<int>(TerrainLayer::Count);
    pugi::xml_node map = document.append_child("map");
    map.append_attribute("version") = "1.2";
    map.append_attribute("orientation") = "orthogonal";
    map.append_attribute("renderorder") = "right-down";
    map.append_attribute("width") = kCells;
    map.append_attribute("height") = kCells;
    map.append_attribute("tilewidth") = kTilePixels;
    map.append_attribute("tileheight") = kTilePixels;
    map.append_attribute("infinite") = 0;
    // Tile layers take ids 1 to kLayerCount and the object group takes the one after, so the next
    // free id is kLayerCount + 2: with six layers, 8.
    map.append_attribute("nextlayerid") = kLayerCount + 2;
    map.append_attribute("nextobjectid") = static_cast<int>(layout.entries.size()) + 1;

    pugi::xml_node tileset = map.append_child("tileset");
    // Gid 0 means an empty cell in this format, so the set's 256 tiles are numbered 1 to 256.
    tileset.append_attribute("firstgid") = 1;
    tileset.append_attribute("name") = "terrain-classic";
    tileset.append_attribute("tilewidth") = kTilePixels;
    tileset.append_attribute("tileheight") = kTilePixels;
    tileset.append_attribute("tilecount") = kTilesPerRow * kTileRows;
    tileset.append_attribute("columns") = kTilesPerRow;
    pugi::xml_node image = tileset.append_child("image");
    image.append_attribute("source") = kImageSource;
    image.append_attribute("width") = kTilesPerRow * kTilePixels;
    image.append_attribute("height") = kTileRows * kTilePixels;

    for (int i = 0; i < kLayerCount; ++i) {
        const TerrainLayer which = static_cast<TerrainLayer>(i);
        pugi::xml_node layer = map.append_child("layer");
        layer.append_attribute("id") = i + 1;
        layer.append_attribute("name") = layerName(which);
        layer.append_attribute("width") = kCells;
        layer.append_attribute("height") = kCells;
        pugi::xml_node data = layer.append_child("data");
        const std::vector<std::uint32_t> gids = layout.layerGids(which);
        // CSV data carries no compression attribute, so this branch finishes the layer itself and
        // skips the packing below.
        if (encoding == LayerEncoding::Csv) {
            data.append_attribute("encoding") = "csv";
            data.append_child(pugi::node_pcdata).set_value(csv(gids).c_str());
            continue;
        }
        const bool gzip = encoding == LayerEncoding::Base64Gzip;
        std::string packed;
        if (!compress(littleEndian(gids), gzip, packed)) {
            return {};
        }
        data.append_attribute("encoding") = "base64";
        data.append_attribute("compression") = gzip ? "gzip" : "zlib";
        data.append_child(pugi::node_pcdata).set_value(base64(packed).c_str());
    }

    pugi::xml_node group = map.append_child("objectgroup");
    group.append_attribute("id") = kLayerCount + 1;
    group.append_attribute("name") = "EntryPoints";
    int id = 1;
    for (const EntryPoint& entry : layout.entries) {
        pugi::xml_node object = group.append_child("object");
        object.append_attribute("id") = id;
        object.append_attribute("name") = ("entry-" + std::to_string(id)).c_str();
        // Only y is flipped. With 52 cells of 8 points the map is 416 high and an entry square is
        // 32, so an entry at y 0 is written as 416 - 0 - 32 = 384.
        object.append_attribute("x") = entry.x;
        // The file counts y down from the top edge to the object's top.
        object.append_attribute("y") = kCells * kTilePixels - entry.y - kEntrySize;
        object.append_attribute("width") = kEntrySize;
        object.append_attribute("height") = kEntrySize;
        ++id;
    }

    std::ostringstream text;
    document.save(text, " ", pugi::format_default, pugi::encoding_utf8);
    return text.str();
}

}  // namespace stagemaps
