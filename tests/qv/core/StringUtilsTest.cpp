/*
 * Checks printf-style formatting, ASCII lower-casing, the texts of floats and bools, and the
 * joining of several streamed values into one text. The formatting tests go through both the
 * variadic form and the va_list form, and cover growth of the buffer as well as an encoding
 * failure. The streaming tests run calls one after another, because text or an error flag left by
 * one call could show up in the next.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "qv/core/StringUtils.h"

namespace {

using qv::core::format;

// Hands its arguments on as a va_list so that the list form of format can be tested. The list
// stays valid until va_end, which comes after format has returned a string of its own.
std::string formatList(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = format(fmt, args);
    va_end(args);
    return text;
}

TEST(FormatTest, FormatsLikePrintf) {
    EXPECT_EQ(format(""), "");
    EXPECT_EQ(format("%d-%s", 7, "ab"), "7-ab");
    EXPECT_EQ(format("100%%"), "100%");
    EXPECT_EQ(format("%.2f", 2.5), "2.50");
    // A literal 0 or nullptr must not be taken for an argument list.
    EXPECT_EQ(format("%d", 0), "0");
    // The C library chooses the text for a null pointer; "(nil)" is the form glibc prints.
    EXPECT_EQ(format("%p", nullptr), "(nil)");
}

TEST(FormatTest, GrowsUntilTheWholeTextFits) {
    // "%s" starts with 4 bytes: 3 characters fit, 4 need a second attempt.
    for (size_t length : {0u, 1u, 3u, 4u, 5u, 1000u, 100000u}) {
        const std::string text(length, 'x');
        EXPECT_EQ(format("%s", text.c_str()), text) << "length " << length;
        // A vsnprintf call uses up its va_list, so a second attempt needs a fresh copy. Lengths
        // from 4 upwards exercise that here.
        EXPECT_EQ(formatList("%s", text.c_str()), text) << "list form, length " << length;
    }
}

TEST(FormatTest, EncodingFailureGivesTheEmptyTextInsteadOfGrowingForever) {
    // An unpaired surrogate cannot be converted in the C locale: vsnprintf fails every time.
    const wchar_t unpaired[] = {0xD800, 0};
    EXPECT_EQ(format("%ls", unpaired), "");
}

TEST(TextHelpersTest, LowerCaseTouchesOnlyAsciiLetters) {
    // The bytes C3 89 encode one accented capital and must come through unchanged; altering either
    // would turn it into another character or into malformed UTF-8.
    EXPECT_EQ(qv::core::str_tolower("ABC-xyz-\xC3\x89-Z9"), "abc-xyz-\xC3\x89-z9");
}

TEST(TextHelpersTest, FloatText) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {1.5f, "1.5"},       {100.0f, "100"}, {0.1f, "0.1"}, {1234567.0f, "1.23457e+06"},
        {0.00001f, "1e-05"}, {2.5f, "2.5"},   {3.0f, "3"},   {-0.5f, "-0.5"},
    };
    for (const auto& c : cases) {
        // The texts keep at most six significant digits and drop trailing zeros: 1234567 becomes
        // 1.23457e+06, and 100.0 becomes 100.
        EXPECT_EQ(qv::core::toString(c.value), c.text) << c.value;
    }
}

TEST(TextHelpersTest, BoolTexts) {
    EXPECT_EQ(qv::core::toString(true), "true");
    EXPECT_EQ(qv::core::toString(false), "false");
    EXPECT_TRUE(qv::core::toBool("true"));
    // Only the exact text "true" counts, so other letter case, a stray space, a longer word and
    // the empty text all give false.
    for (const char* text : {"True", "TRUE", "1", "true ", " true", "truex", "", "false"}) {
        EXPECT_FALSE(qv::core::toBool(text)) << '"' << text << '"';
    }
}

struct MaybeFailing {
    bool fail;
};
// Writes nothing, and on request sets failbit, which makes a stream ignore later output until its
// state is cleared.
std::ostream& operator<<(std::ostream& out, const MaybeFailing& value) {
    if (value.fail) {
        out.setstate(std::ios::failbit);
    }
    return out;
}

TEST(LabelTextTest, StreamsEveryValueInOrder) {
    int stage = 305;
    EXPECT_EQ(qv::toString(42), "42");
    EXPECT_EQ(qv::toString(stage), "305");
    EXPECT_EQ(qv::toString(12, "/", std::uint64_t{20}), "12/20");
    EXPECT_EQ(qv::toString("+", 150, "$"), "+150$");
    EXPECT_EQ(qv::toString(), "");
}

TEST(LabelTextTest, ReusedStreamKeepsNothingOfTheLastCall) {
    // The longer text goes first, so anything left over from it would show up in the shorter
    // result of the next call.
    EXPECT_EQ(qv::toString(123456, "abc"), "123456abc");
    EXPECT_EQ(qv::toString(7, "d"), "7d");
}

TEST(LabelTextTest, FailedOutputSpoilsOnlyItsOwnCall) {
    EXPECT_EQ(qv::toString(MaybeFailing{true}, 1), "");  // nothing after the failure is written
    // If failbit survived from the call before, this 1 would be dropped and the result would be
    // empty.
    EXPECT_EQ(qv::toString(MaybeFailing{false}, 1), "1");
}

}  // namespace
