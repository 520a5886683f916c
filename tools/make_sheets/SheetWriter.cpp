/*
 * Turns a manifest's frames into finished files held in memory. Every frame is first rendered to
 * its own pixel buffer, so a drawing error stops the build before anything is encoded. The buffers
 * then go one of two ways: each is encoded as a picture of its own, or all are packed into one
 * atlas whose texture and plist come out as a pair. Each step returns false with the reason in
 * `error`, and results are appended to the caller's `files`.
 */
#include "SheetWriter.h"

#include <algorithm>
#include <pugixml.hpp>
#include <sstream>

#include "AtlasPacker.h"
#include "Canvas.h"
#include "JpegWriter.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Image.h"

namespace sheets {

namespace {

// FNV-1a over the pixels: a nonce that differs between atlases and repeats for the same one.
std::uint64_t nonceOf(const std::vector<std::uint8_t>& data) {
    // The hash is unsigned, so the multiplication simply wraps at 64 bits.
    std::uint64_t hash = 1469598103934665603ull;
    for (std::uint8_t byte : data) {
        hash = (hash ^ byte) * 1099511628211ull;
    }
    return hash;
}

// A plist dict is a flat run of keys and values, so each call must be followed at once by exactly
// one value node in the same dict.
void addKey(pugi::xml_node dict, const std::string& key) {
    dict.append_child("key").text().set(key.c_str());
}
void addString(pugi::xml_node dict, const std::string& key, const std::string& value) {
    addKey(dict, key);
    dict.append_child("string").text().set(value.c_str());
}

// Gives "{10,4}" without spaces; rect() nests two of these, as in "{{10,4},{16,16}}".
std::string pair(int a, int b) {
    return "{" + std::to_string(a) + "," + std::to_string(b) + "}";
}
std::string rect(int x, int y, int w, int h) {
    return "{" + pair(x, y) + "," + pair(w, h) + "}";
}

// One drawn frame. The pixels are 4 bytes each in rows without padding, which the row copy in
// sheetFiles() relies on.
struct Rendered {
    std::string name;
    int width = 0, height = 0;  // pixels
    std::vector<std::uint8_t> pixels;
};

bool render(const Manifest& manifest, int scale, const std::string& fontFolder, std::vector<Rendered>& out,
            std::string& error) {
    // Only the frames listed here are drawn; `battlefieldArt` is not looked at, so frames from
    // that source must already be in the list.
    for (const Frame& frame : manifest.frames) {
        Canvas canvas(frame.width, frame.height, scale);
        if (!canvas.draw(frame, fontFolder, error)) {
            error = "frame \"" + frame.name + "\": " + error;
            return false;
        }
        out.push_back(Rendered{frame.name, canvas.width(), canvas.height(), canvas.pixels()});
    }
    return true;
}

bool pictures(const std::vector<Rendered>& frames, std::vector<SheetWriter::File>& files, std::string& error) {
    for (const Rendered& frame : frames) {
        // The length test keeps the subtraction from wrapping on short names. The match is
        // case-sensitive, and every other name is encoded as PNG.
        if (frame.name.size() > 4 && frame.name.compare(frame.name.size() - 4, 4, ".jpg") == 0) {
            std::vector<std::uint8_t> jpeg = JpegWriter::encode(frame.pixels, frame.width, frame.height, error);
            // An empty result is the sign of failure. Pictures encoded before it stay in `files`,
            // so the caller must ignore the list when false comes back.
            if (jpeg.empty()) {
                error = frame.name + ": " + error;
                return false;
            }
            files.push_back(SheetWriter::File{frame.name, std::move(jpeg)});
            continue;
        }
        engine::RefPtr<engine::Image> image(new engine::Image());
        image->release();
        std::vector<std::uint8_t> png;
        if (image->initWithRawData(frame.pixels.data(), frame.pixels.size(), frame.width, frame.height, 8, true)) {
            png = image->encodePng(false);
        }
        if (png.empty()) {
            error = "cannot encode " + frame.name;
            return false;
        }
        files.push_back(SheetWriter::File{frame.name, std::move(png)});
    }
    return true;
}

bool sheetFiles(const std::string& sheet, std::vector<Rendered>& frames, const engine::PackedTexture::Key& key,
                std::vector<SheetWriter::File>& files, std::string& error) {
    // Sorting comes before the names and sizes are gathered, because index i must mean the same
    // frame in `frames`, `names`, `sizes` and `placed`. The order is by character, so
    // "coin-10.png" precedes "coin-2.png".
    std::sort(frames.begin(), frames.end(), [](const Rendered& a, const Rendered& b) { return a.name < b.name; });
    std::vector<std::string> names;
    std::vector<std::pair<int, int>> sizes;
    for (const Rendered& frame : frames) {
        names.push_back(frame.name);
        sizes.emplace_back(frame.width, frame.height);
    }
    std::vector<AtlasPacker::Placed> placed;
    // With no frames the packer is skipped and the sheet becomes a blank 8 by 8 atlas with an
    // empty frame table.
    int width = 8, height = 8;
    if (!frames.empty() && !AtlasPacker::pack(names, sizes, placed, width, height, error)) {
        error = sheet + ": " + error;
        return false;
    }
    // The cast makes the whole product a size_t. Zero filling leaves the gaps between frames
    // transparent.
    std::vector<std::uint8_t> atlas(static_cast<std::size_t>(width) * height * 4, 0);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        for (int y = 0; y < frames[i].height; ++y) {
            // Copies one row. In an atlas 64 wide, row 2 of a frame 16 wide placed at (10, 4) is
            // read from byte 2 * 16 * 4 = 128 and written at (6 * 64 + 10) * 4 = 1576.
            std::copy_n(frames[i].pixels.begin() + static_cast<std::ptrdiff_t>(y) * frames[i].width * 4,
                        frames[i].width * 4,
                        atlas.begin() + (static_cast<std::ptrdiff_t>(placed[i].y + y) * width + placed[i].x) * 4);
        }
    }

    const std::string textureName = sheet + ".pvr.ccz";
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node plist = document.append_child("plist");
    plist.append_attribute("version") = "1.0";
    pugi::xml_node root = plist.append_child("dict");
    addKey(root, "frames");
    pugi::xml_node table = root.append_child("dict");
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Rendered& f = frames[i];
        addKey(table, f.name);
        pugi::xml_node entry = table.append_child("dict");
        addString(entry, "frame", rect(placed[i].x, placed[i].y, f.width, f.height));
        // Zero offset, a full colour rect and a source size equal to the frame all say that
        // nothing was trimmed; they have to change together if trimming is ever added.
        addString(entry, "offset", pair(0, 0));
        addKey(entry, "rotated");
        entry.append_child("false");
        addString(entry, "sourceColorRect", rect(0, 0, f.width, f.height));
        addString(entry, "sourceSize", pair(f.width, f.height));
    }
    addKey(root, "metadata");
    pugi::xml_node metadata = root.append_child("dict");
    addKey(metadata, "format");
    metadata.append_child("integer").text().set(2);
    addString(metadata, "realTextureFileName", textureName);
    addString(metadata, "size", pair(width, height));
    addString(metadata, "textureFileName", textureName);
    std::ostringstream text;
    document.save(text, "\t", pugi::format_default, pugi::encoding_utf8);

    // The nonce is taken from the plain atlas pixels, so it must be computed after all frames are
    // copied in.
    const std::vector<std::uint8_t> packed =
        engine::PackedTexture::encode(atlas.data(), width, height, true, key, nonceOf(atlas));
    if (packed.empty()) {
        error = "cannot pack " + textureName;
        return false;
    }
    const std::string atlasText = text.str();
    // Both files are added only once packing has succeeded, so a failed sheet adds neither. The
    // texture's name must match the one written in the plist metadata.
    files.push_back(SheetWriter::File{textureName, packed});
    files.push_back(SheetWriter::File{sheet + ".plist", std::vector<std::uint8_t>(atlasText.begin(), atlasText.end())});
    return true;
}

}  // namespace

bool SheetWriter::build(const Manifest& manifest, int scale, const std::string& fontFolder,
                        const engine::PackedTexture::Key& key, std::vector<File>& files, std::string& error) {
    std::vector<Rendered> frames;
    if (!render(manifest, scale, fontFolder, frames, error)) {
        return false;
    }
    // An empty sheet name alone selects loose pictures; the key is used only for a sheet.
    return manifest.sheet.empty() ? pictures(frames, files, error) : sheetFiles(manifest.sheet, frames, key, files, error);
}

}  // namespace sheets
