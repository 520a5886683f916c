// Small map files made in the tests: map text around given layers, tile sets and object
// groups, layer data in each encoding (compressed with zlib here, not pasted), tile pictures
// written as PNG files, and a capture of the engine's error lines.
#pragma once

#include <zlib.h>

#include <boost/archive/iterators/base64_from_binary.hpp>
#include <boost/archive/iterators/transform_width.hpp>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Image.h"

namespace enginetest {

// Collects engine log lines for one scope.
class LogCapture {
public:
    LogCapture() {
        // The sink holds a pointer to this object, so it must not stay installed after the object
        // is gone; the destructor sees to that.
        engine::setLogSink([this](bool isError, const std::string& line) {
            // Other lines are dropped, so errors.size() counts error lines alone.
            if (isError) {
                errors.push_back(line);
            }
        });
    }
    // Clears the sink instead of restoring an earlier one, so captures should follow one another
    // and not be nested.
    ~LogCapture() { engine::setLogSink(nullptr); }
    // A copy would clear the sink when it is destroyed, while the sink still feeds the original.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> errors;
};

// `<map>` text: orthogonal unless `mapAttributes` says otherwise, `body` inside.
inline std::string mapXml(int width, int height, int tile, const std::string& body,
                          const std::string& mapAttributes = "orientation=\"orthogonal\"") {
    // One `tile` value serves as width and height, so tiles are square. `mapAttributes` replaces
    // the default text, so a caller passing its own must include the orientation.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.2\" " + mapAttributes + " width=\"" +
           std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" tilewidth=\"" + std::to_string(tile) +
           "\" tileheight=\"" + std::to_string(tile) + "\">\n" + body + "</map>\n";
}

inline std::string tilesetXml(int firstGid, int tile, const std::string& image, int imageWidth, int imageHeight) {
    // A gid minus `firstGid` is the tile's index in the picture. Strings go in unescaped, so names
    // must not contain quotes or markup.
    return "<tileset firstgid=\"" + std::to_string(firstGid) + "\" name=\"tiles\" tilewidth=\"" + std::to_string(tile) +
           "\" tileheight=\"" + std::to_string(tile) + "\">\n <image source=\"" + image + "\" width=\"" +
           std::to_string(imageWidth) + "\" height=\"" + std::to_string(imageHeight) + "\"/>\n</tileset>\n";
}

inline std::string layerXml(const std::string& name, int width, int height, const std::string& data,
                            const std::string& extra = "") {
    // `extra` follows the closing quote directly and must begin with a space, as in `
    // visible="0"`. `data` may also hold a properties block ahead of the data element.
    return "<layer name=\"" + name + "\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\"" + extra + ">\n" + data + "</layer>\n";
}

inline std::string csvData(const std::vector<std::uint32_t>& gids, int width) {
    std::string text = "<data encoding=\"csv\">\n";
    for (std::size_t i = 0; i < gids.size(); ++i) {
        text += std::to_string(gids[i]);
        if (i + 1 < gids.size()) {
            // A line ends after each full row and the last gid gets no comma: {1, 2, 2, 0} at
            // width 2 gives "1,2," and then "2,0". The width must not be 0, as it is the divisor.
            text += (i + 1) % static_cast<std::size_t>(width) == 0 ? ",\n" : ",";
        }
    }
    return text + "\n</data>\n";
}

inline std::string littleEndian(const std::vector<std::uint32_t>& gids) {
    std::string bytes;
    for (std::uint32_t gid : gids) {
        // Shifting makes the byte order independent of the host: 0x80000001 becomes 01 00 00 80,
        // lowest byte first.
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<char>((gid >> shift) & 0xFF));
        }
    }
    return bytes;
}

inline std::string base64(const std::string& bytes) {
    using namespace boost::archive::iterators;
    using Encoder = base64_from_binary<transform_width<std::string::const_iterator, 6, 8>>;
    std::string text(Encoder(bytes.cbegin()), Encoder(bytes.cend()));
    // The Boost iterators add no padding. 16 bytes leave a remainder of 1, so two '=' are added;
    // the outer % 3 turns the 3 of an exact multiple into 0.
    text.append((3 - bytes.size() % 3) % 3, '=');
    return text;
}

// zlib's own wrapper, or gzip's.
inline std::string deflated(const std::string& bytes, bool gzip) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer in place of its own.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? MAX_WBITS + 16 : MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound() gives an upper limit for the compressed size, so one deflate() call with
    // Z_FINISH can complete the stream.
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    // Cuts the buffer down to the bytes written; the unused tail of zeros would otherwise be
    // encoded as data.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Data text with line breaks and indentation around and inside, as editors write it.
inline std::string base64Data(const std::string& bytes, const std::string& compression) {
    std::string text = base64(bytes);
    // Shorter texts get no inner break, since insert() needs position 8 to lie within the string.
    // Four gids make 16 bytes and 24 characters, enough to get one.
    if (text.size() > 8) {
        text.insert(8, "\n   ");
    }
    return "<data encoding=\"base64\"" + (compression.empty() ? std::string() : " compression=\"" + compression + "\"") +
           ">\n   " + text + "\n  </data>\n";
}

// A PNG picture whose pixels come from a function of (x, y), y from the top.
inline bool writePng(const std::string& fullPath, int w, int h,
                     const std::function<engine::Color4B(int, int)>& colourAt) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const engine::Color4B c = colourAt(x, y);
            // Four bytes a pixel, rows from the top: at width 16, pixel (3, 1) starts at byte (16
            // + 3) * 4 = 76. The cast keeps the product out of int range limits.
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    std::error_code ignored;
    // The error code keeps this from throwing; a folder that could not be made shows up as a
    // failed save below.
    std::filesystem::create_directories(std::filesystem::path(fullPath).parent_path(), ignored);
    engine::RefPtr<engine::Image> image(new engine::Image());
    // The new image starts with one reference and the RefPtr adds its own, so the first is given
    // back and the holder is left as sole owner.
    image->release();
    image->initWithPixels(std::move(px), w, h, engine::PixelFormat::RGBA8888, false);
    return image->saveToFile(fullPath, false);
}

}  // namespace enginetest
