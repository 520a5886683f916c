/*
 * Lays text out in pixels and bakes it, with its outline and shadow, into one texture drawn as a
 * single quad. Text is decoded to code points, chooseFace picks the fonts, and updateContent runs
 * layout, settles the font size and box, then has rasterise build the texture and quad. Setters
 * store their value and end in updateContent, which does nothing while building_ is set, so a
 * batch of changes costs one pass. Sizes are kept in points and multiplied by the content scale
 * for pixel work. Node colour and opacity touch only the quad's vertices.
 */
#include "engine/scene/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/FontFace.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {
constexpr std::uint32_t kReplacement = 0xFFFD;

// Code points of UTF-8 text; a malformed sequence becomes U+FFFD and decoding goes on.
std::vector<std::uint32_t> decodeUtf8(const std::string& text) {
    std::vector<std::uint32_t> out;
    // Unsigned bytes keep values above 0x7F from turning negative in the comparisons and shifts
    // below.
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        int extra = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        int k = 1;
        // Each continuation byte adds six bits: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
        // For E2 82 41 the loop stops with k at 2, so two bytes are skipped and 41 is decoded next
        // as 'A'.
        for (; k <= extra; ++k) {
            if (i + k >= n || (s[i + k] & 0xC0) != 0x80) {
                break;
            }
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (k <= extra) {
            // One replacement for the broken sequence; decoding resumes at the byte that broke it.
            out.push_back(kReplacement);
            i += static_cast<std::size_t>(k);
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

bool namesBold(const std::string& name) { return name.find("Bold") != std::string::npos || name.find("bold") != std::string::npos; }

float contentScale() { return Director::getInstance()->getContentScaleFactor(); }

// Premultiplied "over" of a colour with coverage onto one RGBA pixel.
void blend(std::uint8_t* dst, const Color4B& color, unsigned coverage) {
    const unsigned a = color.a * coverage / 255;
    if (a == 0) {
        return;
    }
    const unsigned inv = 255 - a;
    // Rounded source plus truncated remainder: opaque white at coverage 128 on an empty pixel
    // gives a = 128 and 128 in all four channels. The source part is at most a and the rest at
    // most 255 - a, so the sum fits a byte.
    dst[0] = static_cast<std::uint8_t>((color.r * a + 127) / 255 + dst[0] * inv / 255);
    dst[1] = static_cast<std::uint8_t>((color.g * a + 127) / 255 + dst[1] * inv / 255);
    dst[2] = static_cast<std::uint8_t>((color.b * a + 127) / 255 + dst[2] * inv / 255);
    dst[3] = static_cast<std::uint8_t>(a + dst[3] * inv / 255);
}

// A box blur of a coverage mask, rows then columns.
void blurMask(std::vector<std::uint8_t>& mask, int w, int h, int radius) {
    if (radius <= 0) {
        return;
    }
    // The row pass writes to a second buffer because each output needs unblurred neighbours; the
    // column pass then reads that buffer and writes back.
    std::vector<std::uint8_t> tmp(mask.size());
    const int span = 2 * radius + 1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned sum = 0;
            for (int k = -radius; k <= radius; ++k) {
                const int xx = x + k;
                if (xx >= 0 && xx < w) {
                    sum += mask[static_cast<std::size_t>(y) * w + xx];
                }
            }
            // Always divided by the full span, so pixels beyond the edge count as zero: with
            // radius 1 a row of 0, 255, 0 becomes 85, 85, 85, and coverage at the border fades.
            tmp[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(sum / span);
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned sum = 0;
            for (int k = -radius; k <= radius; ++k) {
                const int yy = y + k;
                if (yy >= 0 && yy < h) {
                    sum += tmp[static_cast<std::size_t>(yy) * w + x];
                }
            }
            mask[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(sum / span);
        }
    }
}
}  // namespace

Label::Label() { setAnchorPoint(Vec2::ANCHOR_MIDDLE); }

Label::~Label() = default;

Label* Label::create() {
    auto* label = new Label();
    label->chooseFace();
    label->autorelease();
    return label;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* label = new Label();
    label->building_ = true;
    label->ttfConfig_ = TTFConfig(fontFile, fontSize);
    label->dimensions_ = dimensions;
    label->hAlignment_ = hAlignment;
    label->vAlignment_ = vAlignment;
    label->text_ = text;
    label->codepoints_ = decodeUtf8(text);
    label->chooseFace();
    label->building_ = false;
    label->updateContent();
    label->autorelease();
    return label;
}

Label* Label::createWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment hAlignment,
                            float maxLineWidth) {
    // The delegated call leaves a finished label; line width and outline are then added under
    // building_, and a second updateContent takes them in.
    Label* label = createWithTTF(text, config.fontFilePath, config.fontSize, Size::ZERO, hAlignment);
    label->building_ = true;
    label->maxLineWidth_ = maxLineWidth;
    if (config.outlineSize > 0) {
        label->enableOutline(Color4B(0, 0, 0, 255), config.outlineSize);
    }
    label->ttfConfig_.outlineSize = config.outlineSize;
    label->building_ = false;
    label->updateContent();
    return label;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* label = new Label();
    label->building_ = true;
    label->systemFontName_ = font;
    label->ttfConfig_ = TTFConfig("", fontSize);
    label->dimensions_ = dimensions;
    label->hAlignment_ = hAlignment;
    label->vAlignment_ = vAlignment;
    label->text_ = text;
    label->codepoints_ = decodeUtf8(text);
    label->chooseFace();
    label->building_ = false;
    label->updateContent();
    label->autorelease();
    return label;
}

// Picks face_ and fallback_ from the current config but does not lay the text out again, so a font
// change needs updateContent after it. face_ ends null only when no system font could be had
// either.
void Label::chooseFace() {
    usingSystemFont_ = ttfConfig_.fontFilePath.empty();
    face_ = nullptr;
    if (!usingSystemFont_) {
        face_ = FontFace::fromFile(ttfConfig_.fontFilePath);
        if (!face_) {
            logError("Label: font '%s' cannot be read; using the system font", ttfConfig_.fontFilePath.c_str());
            usingSystemFont_ = true;
        }
    }
    if (usingSystemFont_) {
        // When a font file failed, its own name decides the weight, so a missing 'Title-Bold.ttf'
        // is replaced by the bold system face; otherwise the system font name decides. The match
        // covers 'Bold' and 'bold' only.
        face_ = FontFace::system(namesBold(usingSystemFont_ && !ttfConfig_.fontFilePath.empty()
                                               ? ttfConfig_.fontFilePath
                                               : systemFontName_));
    }
    fallback_ = FontFace::system(false);
    if (!face_) {
        face_ = fallback_;
    }
    if (!face_) {
        logError("Label: no font at all (the system font is missing); nothing is drawn");
    }
}

// Chosen per code point, so one line can mix fonts. With the glyph in neither font the main face
// is returned, and null comes back only when chooseFace found no font at all.
FontFace* Label::faceFor(std::uint32_t codepoint) const {
    if (face_ && face_->hasGlyph(codepoint)) {
        return face_.get();
    }
    if (fallback_ && fallback_->hasGlyph(codepoint)) {
        return fallback_.get();
    }
    return face_.get();
}

// text and font

void Label::setString(const std::string& text) {
    if (text == text_) {
        return;
    }
    text_ = text;
    codepoints_ = decodeUtf8(text);
    updateContent();
}

// False means the system font is in use, because the path was empty or the file could not be read;
// the label is rebuilt either way.
bool Label::setTTFConfig(const TTFConfig& config) {
    ttfConfig_ = config;
    systemFontName_.clear();
    chooseFace();
    if (config.outlineSize > 0) {
        building_ = true;
        enableOutline(outline_ ? outlineColor_ : Color4B(0, 0, 0, 255), config.outlineSize);
        building_ = false;
    }
    updateContent();
    return !usingSystemFont_;
}

void Label::setSystemFontName(const std::string& font) {
    systemFontName_ = font;
    ttfConfig_.fontFilePath.clear();
    chooseFace();
    updateContent();
}

void Label::setSystemFontSize(float size) {
    ttfConfig_.fontSize = size;
    updateContent();
}

// effects

void Label::setTextColor(const Color4B& color) {
    // The colour is baked into the pixels, so a change needs a full rebuild, unlike the node
    // colour handled in updateColor.
    textColor_ = color;
    updateContent();
}

void Label::enableOutline(const Color4B& color, int outlineSize) {
    outline_ = outlineSize != 0;
    outlineColor_ = color;
    if (outlineSize > 0) {
        outlineSize_ = outlineSize;
    }
    outline_ = outlineSize_ > 0;
    updateContent();
}

void Label::enableShadow(const Color4B& color, const Size& offset, int blurRadius) {
    shadow_ = true;
    shadowColor_ = color;
    shadowOffset_ = offset;
    shadowBlur_ = std::max(0, blurRadius);
    updateContent();
}

void Label::disableEffect() {
    outline_ = false;
    // The width is cleared along with the flag because enableOutline derives the flag from the
    // stored width.
    outlineSize_ = 0;
    shadow_ = false;
    updateContent();
}

// box, wrapping and alignment

void Label::setDimensions(float width, float height) {
    dimensions_ = Size(std::max(0.f, width), std::max(0.f, height));
    updateContent();
}

void Label::setMaxLineWidth(float width) {
    maxLineWidth_ = std::max(0.f, width);
    updateContent();
}

void Label::setOverflow(Overflow overflow) {
    overflow_ = overflow;
    updateContent();
}

void Label::enableWrap(bool enable) {
    wrap_ = enable;
    updateContent();
}

void Label::setLineBreakWithoutSpace(bool breakWithoutSpace) {
    breakWithoutSpace_ = breakWithoutSpace;
    updateContent();
}

void Label::setAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, vAlignment_); }

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    hAlignment_ = hAlignment;
    vAlignment_ = vAlignment;
    updateContent();
}

// layout

std::vector<Label::Line> Label::layout(int pixelSize, float wrapWidth) const {
    // Walks the code points with a pen in pixels and breaks lines as it goes, placing glyphs from
    // zero on each line; alignment is left to rasterise. Advances are asked for without an
    // outline, so an outline never changes the line breaks.
    std::vector<Line> lines;
    Line current;
    float pen = 0.f;
    std::uint32_t previous = 0;
    FontFace* previousFace = nullptr;
    int lastSpace = -1;
    auto finishLine = [&lines](Line& line) {
        float width = 0.f;
        for (const PlacedGlyph& g : line.glyphs) {
            // Spaces are left out of the width, so trailing ones do not shift centred or
            // right-aligned text.
            if (g.codepoint != ' ') {
                width = std::max(width, g.penX + g.advance);
            }
        }
        line.width = width;
        lines.push_back(std::move(line));
        line = Line();
    };
    for (const std::uint32_t cp : codepoints_) {
        if (cp == '\n') {
            finishLine(current);
            pen = 0.f;
            previous = 0;
            lastSpace = -1;
            continue;
        }
        FontFace* face = faceFor(cp);
        if (!face) {
            continue;
        }
        const float advance = face->glyph(cp, pixelSize, 0).advance;
        // Kerning applies only within one face, as a pair from two fonts has no entry in either;
        // previous is 0 at the start and after a newline.
        float x = pen + (previous && face == previousFace ? face->kerning(previous, cp, pixelSize) : 0.f);
        // Half a pixel of slack absorbs rounding. A space never triggers a wrap, and the first
        // glyph of a line is kept even when too wide, otherwise an over-wide glyph would produce
        // empty lines.
        if (wrapWidth > 0.f && cp != ' ' && x + advance > wrapWidth + 0.5f && !current.glyphs.empty()) {
            if (lastSpace >= 0) {
                // Wrap at the last space, which is dropped. With advances of 10, no kerning and a
                // limit of 42, 'ab cd' overflows at d: 'ab' is finished, c moves from 30 to 0, the
                // pen goes to 10, and d lands there.
                std::vector<PlacedGlyph> tail(current.glyphs.begin() + lastSpace + 1, current.glyphs.end());
                current.glyphs.resize(static_cast<std::size_t>(lastSpace));
                finishLine(current);
                const float shift = tail.empty() ? 0.f : tail.front().penX;
                for (PlacedGlyph& g : tail) {
                    g.penX -= shift;
                }
                pen = tail.empty() ? 0.f : tail.back().penX + tail.back().advance;
                current.glyphs = std::move(tail);
                lastSpace = -1;
                x = pen;
            } else if (breakWithoutSpace_) {
                // A single long word is cut before this glyph; without the flag it runs past the
                // limit.
                finishLine(current);
                pen = 0.f;
                x = 0.f;
            }
        }
        if (cp == ' ') {
            lastSpace = static_cast<int>(current.glyphs.size());
        }
        current.glyphs.push_back({cp, face, x, advance});
        pen = x + advance;
        previous = cp;
        previousFace = face;
    }
    // Runs for empty text too, so there is at least one line and an empty label keeps one line's
    // height.
    finishLine(current);
    return lines;
}

// A box side of zero or less sets no limit. face_ must not be null, which updateContent checks
// before calling.
bool Label::fits(const std::vector<Line>& lines, int pixelSize, const Size& boxPixels) const {
    float width = 0.f;
    for (const Line& line : lines) {
        width = std::max(width, line.width);
    }
    const float height = static_cast<float>(lines.size()) * face_->lineHeight(pixelSize);
    return (boxPixels.width <= 0.f || width <= boxPixels.width + 0.5f) &&
           (boxPixels.height <= 0.f || height <= boxPixels.height + 0.5f);
}

void Label::updateContent() {
    if (building_) {
        return;
    }
    if (!face_) {
        lines_.clear();
        setContentSize(Size::ZERO);
        texture_ = nullptr;
        return;
    }
    const float scale = contentScale();
    int pixelSize = std::max(1, static_cast<int>(std::lround(ttfConfig_.fontSize * scale)));
    const Size box = dimensions_ * scale;
    // A box width wins over maxLineWidth_; zero reaches layout as no wrapping.
    const float wrapWidth = wrap_ ? (box.width > 0.f ? box.width : maxLineWidth_ * scale) : 0.f;
    std::vector<Line> lines = layout(pixelSize, wrapWidth);
    if (overflow_ == Overflow::SHRINK && (box.width > 0.f || box.height > 0.f)) {
        // The text is laid out again for each smaller size because wrapping changes with it. The
        // loop ends at one pixel even if the text still does not fit.
        while (pixelSize > 1 && !fits(lines, pixelSize, box)) {
            --pixelSize;
            lines = layout(pixelSize, wrapWidth);
        }
    }
    renderingFontSize_ = static_cast<float>(pixelSize) / scale;
    float naturalWidth = 0.f;
    for (const Line& line : lines) {
        naturalWidth = std::max(naturalWidth, line.width);
    }
    const float naturalHeight = static_cast<float>(lines.size()) * face_->lineHeight(pixelSize);
    // A fixed side is taken as given, a free one is rounded up from the text. With RESIZE_HEIGHT
    // the box height is only a minimum: for a box of 40, text of 55 gives 55 and text of 30 gives
    // 40.
    Size boxPixels(box.width > 0.f ? box.width : std::ceil(naturalWidth),
                   box.height > 0.f && overflow_ != Overflow::RESIZE_HEIGHT ? box.height : std::ceil(naturalHeight));
    if (overflow_ == Overflow::RESIZE_HEIGHT && box.height > boxPixels.height) {
        boxPixels.height = box.height;
    }
    lines_ = lines;
    setContentSize(boxPixels / scale);
    rasterise(lines, pixelSize, boxPixels);
}

void Label::rasterise(const std::vector<Line>& lines, int pixelSize, const Size& boxPixels) {
    // Works in box pixels with y running down from the box's top edge; node space runs up, hence
    // the sign changes below.
    const float scale = contentScale();
    const int outlinePixels = outline_ ? std::max(1, static_cast<int>(std::lround(outlineSize_ * scale))) : 0;
    const float lineHeight = face_->lineHeight(pixelSize);
    const float ascender = face_->ascender(pixelSize);
    const float blockHeight = static_cast<float>(lines.size()) * lineHeight;
    float top = 0.f;
    if (vAlignment_ == TextVAlignment::CENTER) {
        top = (boxPixels.height - blockHeight) / 2.f;
    } else if (vAlignment_ == TextVAlignment::BOTTOM) {
        top = boxPixels.height - blockHeight;
    }
    // Rounded pen position of one glyph. The pointer leads into the lines argument, so it must not
    // outlive this call.
    struct Ink {
        int x;
        int y;
        const PlacedGlyph* glyph;
    };
    std::vector<Ink> inks;
    float minX = 0.f, minY = 0.f, maxX = boxPixels.width, maxY = boxPixels.height;
    // With an overflow mode set the canvas is exactly the box and stamp cuts what sticks out; with
    // NONE it grows around glyphs, outline and shadow.
    const bool clip = overflow_ != Overflow::NONE;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        float lineX = 0.f;
        if (hAlignment_ == TextHAlignment::CENTER) {
            lineX = (boxPixels.width - line.width) / 2.f;
        } else if (hAlignment_ == TextHAlignment::RIGHT) {
            lineX = boxPixels.width - line.width;
        }
        const float baseline = top + ascender + static_cast<float>(i) * lineHeight;
        for (const PlacedGlyph& g : line.glyphs) {
            const int penX = static_cast<int>(std::lround(lineX + g.penX));
            const int penY = static_cast<int>(std::lround(baseline));
            inks.push_back({penX, penY, &g});
            if (!clip) {
                const FontFace::Glyph& bitmap = g.face->glyph(g.codepoint, pixelSize, 0);
                const float x0 = static_cast<float>(penX + bitmap.left - outlinePixels);
                const float y0 = static_cast<float>(penY - bitmap.top - outlinePixels);
                minX = std::min(minX, x0);
                minY = std::min(minY, y0);
                maxX = std::max(maxX, x0 + bitmap.width + 2.f * outlinePixels);
                maxY = std::max(maxY, y0 + bitmap.height + 2.f * outlinePixels);
            }
        }
    }
    const int shadowDx = shadow_ ? static_cast<int>(std::lround(shadowOffset_.width * scale)) : 0;
    // Node space offsets point up and canvas rows run down, so an offset height of -2 at scale 1
    // becomes +2 rows, a shadow below the text.
    const int shadowDy = shadow_ ? static_cast<int>(std::lround(-shadowOffset_.height * scale)) : 0;
    const int blurPixels = shadow_ ? static_cast<int>(std::lround(shadowBlur_ * scale)) : 0;
    if (!clip && shadow_) {
        minX = std::min(minX, minX + shadowDx - blurPixels);
        minY = std::min(minY, minY + shadowDy - blurPixels);
        maxX = std::max(maxX, maxX + shadowDx + blurPixels);
        maxY = std::max(maxY, maxY + shadowDy + blurPixels);
    }
    // Floor here and ceil below widen the canvas to whole pixels; originX and originY are the box
    // position of canvas pixel (0, 0), negative when ink sticks out to the left or top.
    const int originX = static_cast<int>(std::floor(minX));
    const int originY = static_cast<int>(std::floor(minY));
    const int width = static_cast<int>(std::ceil(maxX)) - originX;
    const int height = static_cast<int>(std::ceil(maxY)) - originY;
    // The content size set by updateContent stays, so empty text still takes up room.
    if (inks.empty() || width <= 0 || height <= 0) {
        texture_ = nullptr;
        return;
    }
    const std::size_t count = static_cast<std::size_t>(width) * height;
    std::vector<std::uint8_t> fill(count, 0);
    std::vector<std::uint8_t> border(outlinePixels > 0 ? count : 0, 0);
    // Keeps the stronger coverage where glyphs overlap, so the blank part of one bitmap does not
    // erase its neighbour.
    auto stamp = [&](std::vector<std::uint8_t>& mask, const FontFace::Glyph& bitmap, int penX, int penY) {
        const int x0 = penX + bitmap.left - originX;
        const int y0 = penY - bitmap.top - originY;
        for (int row = 0; row < bitmap.height; ++row) {
            const int y = y0 + row;
            if (y < 0 || y >= height) {
                continue;
            }
            for (int col = 0; col < bitmap.width; ++col) {
                const int x = x0 + col;
                if (x < 0 || x >= width) {
                    continue;
                }
                std::uint8_t& m = mask[static_cast<std::size_t>(y) * width + x];
                m = std::max(m, bitmap.coverage[static_cast<std::size_t>(row) * bitmap.width + col]);
            }
        }
    };
    for (const Ink& ink : inks) {
        stamp(fill, ink.glyph->face->glyph(ink.glyph->codepoint, pixelSize, 0), ink.x, ink.y);
        if (outlinePixels > 0) {
            stamp(border, ink.glyph->face->glyph(ink.glyph->codepoint, pixelSize, outlinePixels), ink.x, ink.y);
        }
    }
    std::vector<std::uint8_t> pixels(count * 4, 0);
    // Painted back to front: shadow, outline, then text, each blended over the last.
    if (shadow_) {
        std::vector<std::uint8_t> shadow(count, 0);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int sx = x - shadowDx;
                const int sy = y - shadowDy;
                if (sx < 0 || sy < 0 || sx >= width || sy >= height) {
                    continue;
                }
                const std::size_t from = static_cast<std::size_t>(sy) * width + sx;
                shadow[static_cast<std::size_t>(y) * width + x] =
                    std::max(fill[from], border.empty() ? std::uint8_t{0} : border[from]);
            }
        }
        blurMask(shadow, width, height, blurPixels);
        for (std::size_t i = 0; i < count; ++i) {
            blend(&pixels[i * 4], shadowColor_, shadow[i]);
        }
    }
    if (!border.empty()) {
        for (std::size_t i = 0; i < count; ++i) {
            blend(&pixels[i * 4], outlineColor_, border[i]);
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        blend(&pixels[i * 4], textColor_, fill[i]);
    }
    if (!texture_) {
        texture_ = Texture2D::create();
    }
    texture_->initWithData(pixels.data(), pixels.size(), PixelFormat::RGBA8888, width, height,
                           Size(static_cast<float>(width), static_cast<float>(height)));
    // blend stores colours already multiplied by alpha, and the texture has to say so to be
    // blended correctly.
    texture_->setPremultipliedAlpha(true);
    // The canvas in node space (points, y up); the box's lower-left corner is the origin.
    const float left = static_cast<float>(originX) / scale;
    const float right = static_cast<float>(originX + width) / scale;
    // With a box 40 high, originY -2, 44 rows and scale 2 the quad spans y from 21 down to -1.
    const float upper = (boxPixels.height - static_cast<float>(originY)) / scale;
    const float lower = (boxPixels.height - static_cast<float>(originY + height)) / scale;
    quad_.bl.x = quad_.tl.x = left;
    quad_.br.x = quad_.tr.x = right;
    quad_.bl.y = quad_.br.y = lower;
    quad_.tl.y = quad_.tr.y = upper;
    quad_.tl.u = quad_.bl.u = 0.f;
    quad_.tr.u = quad_.br.u = 1.f;
    // The first pixel row is the top of the text, so v is 0 at the upper corners.
    quad_.tl.v = quad_.tr.v = 0.f;
    quad_.bl.v = quad_.br.v = 1.f;
    updateColor();
}

// drawing

void Label::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    updateColor();
}

void Label::updateDisplayedColor(const Color3B& parentColor) {
    Node::updateDisplayedColor(parentColor);
    updateColor();
}

// Vertex colours are premultiplied to match the texture: red 200 at opacity 128 becomes 100. Fades
// and tints therefore change only the quad and leave the texture alone.
void Label::updateColor() {
    const Color3B& c = getDisplayedColor();
    const std::uint8_t a = getDisplayedOpacity();
    const Color4B color(static_cast<std::uint8_t>(c.r * a / 255), static_cast<std::uint8_t>(c.g * a / 255),
                        static_cast<std::uint8_t>(c.b * a / 255), a);
    quad_.bl.color = quad_.br.color = quad_.tl.color = quad_.tr.color = color;
}

void Label::draw(Renderer* renderer, const Mat4& transform, std::uint32_t) {
    if (!texture_) {
        return;
    }
    if (!getGLProgramState()) {
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
        if (!getGLProgramState()) {
            return;
        }
    }
    // command_ and quad_ are members, so the addresses handed over stay valid after draw returns.
    command_.init(getGlobalZOrder(), texture_.get(), getGLProgramState(), blend_, &quad_, 1, transform);
    renderer->addCommand(&command_);
}

}  // namespace engine
