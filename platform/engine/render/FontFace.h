// A TrueType face through FreeType: glyph coverage bitmaps (plain or outlined), advances,
// kerning and line metrics at a pixel size. Faces are shared by font file. The system face
// (DejaVu Sans on the desktop, from the fonts-dejavu-core package) stands in when a font file
// cannot be read and for characters a face lacks. Engine thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class FontFace {
public:
    struct Glyph {
        int width = 0;
        int height = 0;
        int left = 0;      // from the pen to the bitmap's left edge, pixels
        int top = 0;       // from the baseline up to the bitmap's top edge, pixels
        float advance = 0.f;
        std::vector<std::uint8_t> coverage;  // width * height, rows top to bottom
    };

    ~FontFace();

    // The face of a font file found through the search paths; none when it cannot be read.
    static std::shared_ptr<FontFace> fromFile(const std::string& fontFile);
    // The system face, bold or regular; none when the machine has no such font.
    static std::shared_ptr<FontFace> system(bool bold);
    // Where the system faces are looked for (the desktop host or a test may point elsewhere).
    static void setSystemFontFiles(const std::string& regular, const std::string& bold);
    // Forgets every shared face (tests).
    static void purge();

    bool hasGlyph(std::uint32_t codepoint) const;
    // The glyph at the pixel size; an outline > 0 gives the stroked border of that width.
    const Glyph& glyph(std::uint32_t codepoint, int pixelSize, int outlinePixels);
    float kerning(std::uint32_t left, std::uint32_t right, int pixelSize);
    // Baseline to top of the tallest glyph, and line to line, in pixels.
    float ascender(int pixelSize);
    float lineHeight(int pixelSize);
    const std::string& path() const { return path_; }

private:
    FontFace() = default;
    bool load(const std::string& path, std::vector<std::uint8_t> data);
    bool setSize(int pixelSize);

    std::string path_;
    std::vector<std::uint8_t> data_;
    void* face_ = nullptr;  // FT_Face
    int currentSize_ = 0;
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
};

}  // namespace engine
