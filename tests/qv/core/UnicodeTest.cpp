/*
 * Checks the conversions between UTF-8 and UTF-16 in both directions against fixed bytes and
 * units. The two treat bad input differently: malformed UTF-8 raises std::range_error, while an
 * unpaired surrogate in UTF-16 is replaced by U+FFFD and the rest of the text is kept.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "qv/core/Unicode.h"

namespace {

using qv::core::utf16ToUtf8;
using qv::core::utf8ToUtf16;

// Passes the length along with the pointer, so a zero unit inside the text does not end it.
std::string toUtf8(const std::u16string& units) {
    return utf16ToUtf8(units.data(), units.size());
}

TEST(UnicodeTest, ConvertsEveryPlaneBothWays) {
    const struct {
        const char* utf8;
        std::u16string utf16;
    } cases[] = {
        {"", u""},
        {"Tank 42", u"Tank 42"},
        {"Caf\xC3\xA9 \xC3\x9C", u"Caf\u00E9 \u00DC"},
        {"\xE5\x9D\xA6\xE5\x85\x8B", u"\u5766\u514B"},
        {"\xF0\x9F\x98\x80!", u"\U0001F600!"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    };
    // The rows cover characters of one to four UTF-8 bytes, up to the last code point, U+10FFFF.
    // Those of four bytes take two UTF-16 units: U+1F600 is D83D DE00.
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(toUtf8(c.utf16), c.utf8);
    }
    // The explicit length keeps the zero byte and the b; built from the literal alone, the string
    // would end after the a.
    const std::string withZero("a\0b", 3);
    EXPECT_EQ(toUtf8(utf8ToUtf16(withZero)), withZero);
}

TEST(UnicodeTest, MalformedUtf8RaisesRangeError) {
    const char* cases[] = {
        "\xC3",              // truncated two-byte character
        "\xE5\x9D",          // truncated three-byte character
        "\xF0\x9F\x98",      // truncated four-byte character
        "\x80",              // stray continuation byte
        "\xC3\x28",          // continuation byte missing
        "\xC0\xAF",          // overlong slash
        "\xE0\x80\xAF",      // overlong slash, three bytes
        "\xED\xA0\xBD",      // an encoded surrogate, as the JVM's modified UTF-8 writes them
        "\xF4\x90\x80\x80",  // past U+10FFFF
        "\xFF",
    };
    for (const char* text : cases) {
        // The valid "ok" in front shows that a good beginning does not lead to a partial result.
        EXPECT_THROW(utf8ToUtf16(std::string("ok") + text), std::range_error) << testing::PrintToString(text);
    }
}

TEST(UnicodeTest, UnpairedSurrogatesBecomeReplacementCharacters) {
    EXPECT_EQ(toUtf8(std::u16string{0xD83D}), "\xEF\xBF\xBD");
    EXPECT_EQ(toUtf8(std::u16string{0xDE00, u'x'}), "\xEF\xBF\xBDx");
    // The first D83D is followed by x and is replaced, while x itself survives. The second one is
    // followed by DE00, so the two form U+1F600 and give four bytes.
    EXPECT_EQ(toUtf8(std::u16string{0xD83D, u'x', 0xD83D, 0xDE00}), "\xEF\xBF\xBDx\xF0\x9F\x98\x80");
}

}  // namespace
