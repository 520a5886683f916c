/*
 * Converts text between UTF-8 and UTF-16 by decoding one character at a time to a code point and
 * encoding that again. The two directions treat bad input differently: utf8ToUtf16 throws with the
 * offset of the bad byte, while utf16ToUtf8 puts in a replacement character and goes on. Both
 * write through a raw pointer with no bounds check, so the worst-case buffer sizes must hold for
 * every branch. The final resize cuts the buffer to what was written.
 */
#include "qv/core/Unicode.h"

#include <stdexcept>

namespace qv {
namespace core {

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

[[noreturn]] void malformed(size_t offset) {
    throw std::range_error("malformed UTF-8 at byte " + std::to_string(offset));
}

// Writes c at out and returns the end; out has room for four bytes.
char* putUtf8(char* out, char32_t c) {
    // The lead byte takes the top bits and each following byte six more: U+20AC becomes E2 82 AC.
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace

// Bridge messages are mostly ASCII: the converters write into a buffer sized for the worst
// case and shrink it once, instead of growing character by character.
std::u16string utf8ToUtf16(const std::string& text) {
    const size_t size = text.size();
    std::u16string out(size, u'\0');  // never more units than bytes
    char16_t* put = &out[0];
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            *put++ = lead;
            ++i;
            continue;
        }
        size_t length = 0;
        char32_t c = 0;
        // The smallest code point that needs this length. C0 80 decodes to 0, below the 0x80 of
        // two bytes, and so is refused as overlong.
        char32_t minimum = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            c = lead & 0x1F;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            c = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            c = lead & 0x07;
            minimum = 0x10000;
        } else {
            malformed(i);
        }
        // Catches a sequence cut off by the end of the text before the loop below reads past it; i
        // < size keeps the subtraction from wrapping.
        if (size - i < length) {
            malformed(i);
        }
        for (size_t k = 1; k < length; ++k) {
            const unsigned char next = bytes[i + k];
            if ((next & 0xC0) != 0x80) {
                malformed(i + k);
            }
            c = (c << 6) | (next & 0x3F);
        }
        if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            malformed(i);
        }
        if (c < 0x10000) {
            *put++ = static_cast<char16_t>(c);
        } else {
            // U+1F600 leaves 0xF600, whose upper ten bits give D83D and lower ten DE00. Four bytes
            // became two units, within the buffer's bound.
            c -= 0x10000;
            *put++ = static_cast<char16_t>(0xD800 + (c >> 10));
            *put++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        }
        i += length;
    }
    out.resize(static_cast<size_t>(put - out.data()));
    return out;
}

std::string utf16ToUtf8(const char16_t* text, size_t length) {
    std::string out(3 * length, '\0');  // a unit gives at most three bytes, a pair four
    char* put = &out[0];
    for (size_t i = 0; i < length; ++i) {
        const char16_t unit = text[i];
        if (unit < 0x80) {
            *put++ = static_cast<char>(unit);
        } else if (unit < 0xD800 || unit > 0xDFFF) {
            put = putUtf8(put, unit);
        } else if (unit <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            put = putUtf8(put,
                          0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            // Skips the low half just used; read again, it would count as unpaired and add a
            // U+FFFD.
            ++i;
        } else {
            put = putUtf8(put, kReplacementCharacter);
        }
    }
    out.resize(static_cast<size_t>(put - out.data()));
    return out;
}

}  // namespace core
}  // namespace qv
