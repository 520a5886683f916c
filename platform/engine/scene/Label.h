// Text drawn from a TrueType font through FreeType, or from the system font. The text is laid
// out and rasterised on the CPU into one texture (fill, outline and shadow composed there) and
// drawn as one quad tinted by the node's colour and opacity.
//
// Layout: UTF-8 text; lines break at "\n" and, with wrapping on and a width set, at spaces
// (anywhere with line-break-without-space). Overflow with a box: NONE lets the text spill
// out, CLAMP cuts it at the box, SHRINK lowers the font size until it fits, RESIZE_HEIGHT
// makes the box as tall as the text. Font sizes are in points.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Node.h"

namespace engine {

class FontFace;
class Texture2D;

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12.f;
    // Outline width in points (0: none).
    int outlineSize = 0;

    TTFConfig() = default;
    TTFConfig(std::string path, float size, int outline = 0)
        : fontFilePath(std::move(path)), fontSize(size), outlineSize(outline) {}
};

class Label : public Node {
public:
    enum class Overflow { NONE, CLAMP, SHRINK, RESIZE_HEIGHT };

    static Label* create();
    // A missing or unreadable font file falls back to the system font (one error line).
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithTTF(const TTFConfig& config, const std::string& text,
                                TextHAlignment hAlignment = TextHAlignment::LEFT, float maxLineWidth = 0.f);
    // The system font; a name with "Bold" in it picks the bold face.
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    ~Label() override;

    // text and font

    virtual void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    // Characters (code points) in the text.
    std::size_t getStringLength() const { return codepoints_.size(); }
    int getStringNumLines() const { return static_cast<int>(lines_.size()); }
    bool setTTFConfig(const TTFConfig& config);
    const TTFConfig& getTTFConfig() const { return ttfConfig_; }
    void setSystemFontName(const std::string& font);
    const std::string& getSystemFontName() const { return systemFontName_; }
    void setSystemFontSize(float size);
    float getSystemFontSize() const { return ttfConfig_.fontSize; }
    // The size drawn with: the font size, or less after shrinking.
    float getRenderingFontSize() const { return renderingFontSize_; }
    // Whether the system font draws this label (no font file, or it could not be read).
    bool isUsingSystemFont() const { return usingSystemFont_; }

    // effects

    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }
    // Outline width in points.
    void enableOutline(const Color4B& color, int outlineSize = -1);
    // Offset in points; blur softens it by that many points.
    void enableShadow(const Color4B& color = Color4B(0, 0, 0, 255), const Size& offset = Size(2, -2), int blurRadius = 0);
    void disableEffect();

    // box, wrapping and alignment

    // A zero width or height leaves that side to the text.
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return dimensions_; }
    void setWidth(float width) { setDimensions(width, dimensions_.height); }
    void setHeight(float height) { setDimensions(dimensions_.width, height); }
    // Wraps at this width when no box width is set.
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return maxLineWidth_; }
    void setOverflow(Overflow overflow);
    Overflow getOverflow() const { return overflow_; }
    void enableWrap(bool enable);
    bool isWrapEnabled() const { return wrap_; }
    void setLineBreakWithoutSpace(bool breakWithoutSpace);
    void setAlignment(TextHAlignment hAlignment);
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setHorizontalAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, vAlignment_); }
    void setVerticalAlignment(TextVAlignment vAlignment) { setAlignment(hAlignment_, vAlignment); }
    TextHAlignment getHorizontalAlignment() const { return hAlignment_; }
    TextVAlignment getVerticalAlignment() const { return vAlignment_; }

    // drawing

    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    Texture2D* getTexture() const { return texture_.get(); }
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

protected:
    Label();

private:
    struct PlacedGlyph {
        std::uint32_t codepoint;
        FontFace* face;
        float penX;  // pixels from the line's start
        float advance;
    };
    struct Line {
        std::vector<PlacedGlyph> glyphs;
        float width = 0.f;  // pixels
    };

    void chooseFace();
    FontFace* faceFor(std::uint32_t codepoint) const;
    // Breaks the text into lines at the pixel size; a width <= 0 means no wrapping.
    std::vector<Line> layout(int pixelSize, float wrapWidth) const;
    bool fits(const std::vector<Line>& lines, int pixelSize, const Size& boxPixels) const;
    void updateContent();
    void rasterise(const std::vector<Line>& lines, int pixelSize, const Size& boxPixels);
    void updateColor();

    std::string text_;
    std::vector<std::uint32_t> codepoints_;
    TTFConfig ttfConfig_;
    std::string systemFontName_;
    std::shared_ptr<FontFace> face_;
    std::shared_ptr<FontFace> fallback_;
    bool usingSystemFont_ = false;
    float renderingFontSize_ = 12.f;

    Color4B textColor_{255, 255, 255, 255};
    bool outline_ = false;
    Color4B outlineColor_;
    int outlineSize_ = 0;
    bool shadow_ = false;
    Color4B shadowColor_;
    Size shadowOffset_;
    int shadowBlur_ = 0;

    Size dimensions_;
    float maxLineWidth_ = 0.f;
    Overflow overflow_ = Overflow::NONE;
    bool wrap_ = true;
    bool breakWithoutSpace_ = false;
    TextHAlignment hAlignment_ = TextHAlignment::LEFT;
    TextVAlignment vAlignment_ = TextVAlignment::TOP;
    std::vector<Line> lines_;

    RefPtr<Texture2D> texture_;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
    V3F_C4B_T2F_Quad quad_;
    QuadCommand command_;
    bool building_ = false;
};

}  // namespace engine
