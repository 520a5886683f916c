/*
 * Loads font files into shared FreeType faces and turns characters into cached coverage bitmaps
 * and metrics. A face is looked up by its resolved path in a process-wide registry; one not found
 * there is read, parsed from memory and stored. A FreeType face has one active size at a time, so
 * glyphs, kerning and line metrics go through setSize() before measuring. FreeType gives these
 * distances in 1/64 pixel, hence the divisions by 64.
 */
#include "engine/render/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <cmath>
#include <cstring>
#include <mutex>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {
// Enough glyphs for every text on screen at a few sizes; past it the cache starts over.
constexpr std::size_t kMaxCachedGlyphs = 4096;

// The initialiser runs once, so a failed start is remembered as null and load() then refuses every
// font.
FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            logError("FontFace: FreeType cannot start");
            return static_cast<FT_Library>(nullptr);
        }
        return l;
    }();
    return lib;
}

struct Registry {
    std::unordered_map<std::string, std::shared_ptr<FontFace>> faces;
    std::string regularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string boldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
};

// Never deleted, so static destructors at exit do not tear down the shared faces.
Registry& registry() {
    static auto* r = new Registry();
    return *r;
}

FT_Face asFace(void* face) { return static_cast<FT_Face>(face); }

void copyBitmap(const FT_Bitmap& bitmap, FontFace::Glyph& glyph) {
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.coverage.assign(static_cast<std::size_t>(glyph.width) * glyph.height, 0);
    for (int row = 0; row < glyph.height; ++row) {
        // The pitch is the byte step between FreeType's rows and may exceed the width, while
        // coverage is packed. With width 5 and pitch 8, row 2 is read from byte 16 and written at
        // byte 10.
        const unsigned char* src = bitmap.buffer + row * bitmap.pitch;
        std::memcpy(glyph.coverage.data() + static_cast<std::size_t>(row) * glyph.width, src,
                    static_cast<std::size_t>(glyph.width));
    }
}
}  // namespace

// The body runs before data_ is destroyed, which matters because the face reads from that buffer
// until FT_Done_Face. After a failed load() face_ is still null.
FontFace::~FontFace() {
    if (face_) {
        FT_Done_Face(asFace(face_));
    }
}

std::shared_ptr<FontFace> FontFace::fromFile(const std::string& fontFile) {
    Registry& r = registry();
    const std::string full = FileUtils::getInstance()->fullPathForFilename(fontFile);
    // Keying by the resolved path lets different names for one file share a face.
    const std::string key = full.empty() ? fontFile : full;
    if (auto it = r.faces.find(key); it != r.faces.end()) {
        return it->second;
    }
    std::vector<std::uint8_t> data = full.empty() ? std::vector<std::uint8_t>{} : FileUtils::getInstance()->getDataFromFile(full);
    // Failures are not stored, so the next request tries the file again.
    if (data.empty()) {
        return nullptr;
    }
    std::shared_ptr<FontFace> face(new FontFace());
    if (!face->load(key, std::move(data))) {
        return nullptr;
    }
    r.faces[key] = face;
    return face;
}

std::shared_ptr<FontFace> FontFace::system(bool bold) {
    Registry& r = registry();
    return fromFile(bold ? r.boldPath : r.regularPath);
}

void FontFace::setSystemFontFiles(const std::string& regular, const std::string& bold) {
    registry().regularPath = regular;
    registry().boldPath = bold;
}

// Drops only the registry's references: a face held elsewhere stays valid, and the next fromFile()
// loads a new one.
void FontFace::purge() { registry().faces.clear(); }

bool FontFace::load(const std::string& path, std::vector<std::uint8_t> data) {
    if (!library()) {
        return false;
    }
    path_ = path;
    // FreeType does not copy the bytes, so they must stay in place, unchanged, for as long as the
    // face lives.
    data_ = std::move(data);
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library(), data_.data(), static_cast<FT_Long>(data_.size()), 0, &face) != 0) {
        logError("FontFace: '%s' is not a font FreeType reads", path.c_str());
        return false;
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    face_ = face;
    return true;
}

bool FontFace::setSize(int pixelSize) {
    if (pixelSize == currentSize_) {
        return true;
    }
    if (FT_Set_Pixel_Sizes(asFace(face_), 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        return false;
    }
    // Recorded only after success, so a refused size is tried again on the next call.
    currentSize_ = pixelSize;
    return true;
}

bool FontFace::hasGlyph(std::uint32_t codepoint) const { return FT_Get_Char_Index(asFace(face_), codepoint) != 0; }

const FontFace::Glyph& FontFace::glyph(std::uint32_t codepoint, int pixelSize, int outlinePixels) {
    // Size takes the top 16 bits, outline the next 16 and the codepoint the low 32. Size 24,
    // outline 2 and 'A' (0x41) give 0x0018000200000041.
    const std::uint64_t key = std::uint64_t(pixelSize & 0xFFFF) << 48 | std::uint64_t(outlinePixels & 0xFFFF) << 32 |
                              codepoint;
    if (auto it = glyphs_.find(key); it != glyphs_.end()) {
        return it->second;
    }
    // Clearing ends every reference handed out earlier, so callers must finish with a glyph before
    // asking for another.
    if (glyphs_.size() >= kMaxCachedGlyphs) {
        glyphs_.clear();
    }
    // The entry exists before loading, so a glyph that fails is cached empty with advance 0 and is
    // not tried again until the cache clears.
    Glyph& out = glyphs_[key];
    FT_Face face = asFace(face_);
    if (!setSize(pixelSize) || FT_Load_Char(face, codepoint, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) {
        return out;
    }
    // Set before the outline branch, so an outlined glyph keeps the plain glyph's advance.
    out.advance = static_cast<float>(face->glyph->advance.x) / 64.f;
    if (outlinePixels <= 0) {
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
            copyBitmap(face->glyph->bitmap, out);
            out.left = face->glyph->bitmap_left;
            out.top = face->glyph->bitmap_top;
        }
        return out;
    }
    FT_Glyph glyph = nullptr;
    FT_Stroker stroker = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph) == 0 && FT_Stroker_New(library(), &stroker) == 0) {
        // The radius is in 1/64 pixel too: 2 pixels become 128. The 0 passed to
        // FT_Glyph_StrokeBorder picks the outside border, so the letter shape grows outward. The
        // final 1 in both conversions frees the old glyph and puts the new one in its place.
        FT_Stroker_Set(stroker, outlinePixels * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
        if (glyph->format == FT_GLYPH_FORMAT_OUTLINE && FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1) == 0 &&
            FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
            auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
            copyBitmap(bitmapGlyph->bitmap, out);
            out.left = bitmapGlyph->left;
            out.top = bitmapGlyph->top;
        }
    }
    if (stroker) {
        FT_Stroker_Done(stroker);
    }
    // Whichever glyph the steps above left here is freed once, whether they succeeded or stopped
    // halfway.
    if (glyph) {
        FT_Done_Glyph(glyph);
    }
    return out;
}

float FontFace::kerning(std::uint32_t left, std::uint32_t right, int pixelSize) {
    FT_Face face = asFace(face_);
    if (!FT_HAS_KERNING(face) || !setSize(pixelSize)) {
        return 0.f;
    }
    FT_Vector delta{};
    if (FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right), FT_KERNING_DEFAULT,
                       &delta) != 0) {
        return 0.f;
    }
    return static_cast<float>(delta.x) / 64.f;
}

float FontFace::ascender(int pixelSize) {
    // The requested size stands in for the metric when FreeType refuses it, so layout still gets a
    // usable height.
    if (!setSize(pixelSize)) {
        return static_cast<float>(pixelSize);
    }
    return static_cast<float>(asFace(face_)->size->metrics.ascender) / 64.f;
}

float FontFace::lineHeight(int pixelSize) {
    if (!setSize(pixelSize)) {
        return static_cast<float>(pixelSize);
    }
    return static_cast<float>(asFace(face_)->size->metrics.height) / 64.f;
}

}  // namespace engine
