/*
 * Checks typed reads of a Variant against a table, then exact round trips and equality. Each row
 * gives a value, the text it must turn into and what the three typed reads must return, so a
 * number and a text with the same characters are expected to read alike. Equality is stricter than
 * the reads: there the type counts as well.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "firebase/Variant.h"

namespace {

using firebase::Variant;

// The service carries every value as text; each typed read goes through that text.
// clang-format off
const struct ReadCase {
    const char* name;
    Variant value;
    const char* text;
    // In these rows only the texts "1" and "true" read as true; 3, 42 and "TRUE" do not.
    bool asBool;
    // Decimals are cut toward zero, so -2.75 gives -2, and 1e30 stops at the largest value. A text
    // that is not a number from end to end, such as "7x" or " 7", gives 0.
    std::int64_t asInt64;
    double asDouble;
} kReads[] = {
    // name              value                   text        bool   int64  double
    {"nothing",          Variant(),              "",         false, 0,     0.0},
    {"true",             Variant(true),          "true",     true,  0,     0.0},
    {"false",            Variant(false),         "false",    false, 0,     0.0},
    {"one",              Variant(1),             "1",        true,  1,     1.0},
    {"three",            Variant(3),             "3",        false, 3,     3.0},
    {"negative",         Variant(-42),           "-42",      false, -42,   -42.0},
    {"a half and one",   Variant(1.5),           "1.5",      false, 1,     1.5},
    {"negative decimal", Variant(-2.75),         "-2.75",    false, -2,    -2.75},
    {"tenth",            Variant(0.1),           "0.1",      false, 0,     0.1},
    {"number text",      Variant("42"),          "42",       false, 42,    42.0},
    {"decimal text",     Variant("2.5"),         "2.5",      false, 2,     2.5},
    {"text one",         Variant("1"),           "1",        true,  1,     1.0},
    {"text true",        Variant("true"),        "true",     true,  0,     0.0},
    {"capital TRUE",     Variant("TRUE"),        "TRUE",     false, 0,     0.0},
    {"padded number",    Variant(" 7"),          " 7",       false, 0,     0.0},
    {"trailing junk",    Variant("7x"),          "7x",       false, 0,     0.0},
    {"empty text",       Variant(""),            "",         false, 0,     0.0},
    {"not a number",     Variant("nan"),         "nan",      false, 0,     0.0},
    {"huge decimal",     Variant("1e30"),        "1e30",     false, std::numeric_limits<std::int64_t>::max(), 1e30},
};
// clang-format on

TEST(VariantTest, TypedReadsFollowTheTextRule) {
    for (const ReadCase& c : kReads) {
        EXPECT_EQ(c.value.asString(), c.text) << c.name;
        EXPECT_EQ(c.value.asBool(), c.asBool) << c.name;
        EXPECT_EQ(c.value.asInt64(), c.asInt64) << c.name;
        // This comparison allows a few units in the last place; the next test asks for equality.
        EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble) << c.name;
    }
}

TEST(VariantTest, DoublesReadBackExactlyThroughTheirText) {
    // A text cut to six digits, such as 0.333333 for the first value, would fail here.
    for (double value : {1.0 / 3.0, 1e-300, 123456789.123456789, -0.0}) {
        EXPECT_EQ(Variant(value).asDouble(), value) << Variant(value).asString();
        EXPECT_EQ(Variant(Variant(value).asString()).asDouble(), value);
    }
    const std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    // No double holds 2^63 - 1, so the integer must not pass through one.
    EXPECT_EQ(Variant(largest).asInt64(), largest);
}

TEST(VariantTest, EqualityNeedsTheSameTypeAndValue) {
    EXPECT_EQ(Variant(3), Variant(std::int64_t{3}));
    EXPECT_NE(Variant(3), Variant(3.0));
    EXPECT_NE(Variant(3), Variant("3"));
    EXPECT_NE(Variant(true), Variant(1));
    EXPECT_EQ(Variant(), Variant());
}

}  // namespace
