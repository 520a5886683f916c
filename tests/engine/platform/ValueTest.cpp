/*
 * Pins down how a Value behaves as a variant type: what each as...() reader returns for the kinds
 * it can hold, how numbers turn into text and back, when two values are equal, and what copying
 * and moving leave behind. The conversion rules sit in one table of rows that a single loop
 * checks. The remaining tests build small values and nested containers directly and compare them
 * with exact results.
 */
#include "engine/base/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

// One table row: a value and what the readers must return for it. The float result has no column
// because the loop derives it from asDouble.
struct ConversionCase {
    const char* label;
    Value value;
    int asInt;
    unsigned int asUnsigned;
    double asDouble;
    bool asBool;
    const char* asString;
};

TEST(Value, ConvertsBetweenKinds) {
    const double inf = std::numeric_limits<double>::infinity();
    // Out-of-range results follow two rules. Integers wrap modulo 2^32, so -7 reads as 4294967296
    // - 7 = 4294967289, and unsigned 4294967295 reads as int -1. Doubles lose their fraction
    // first, so -2.75 becomes -2 and then 4294967294, while 1e20 stops at the largest int or
    // unsigned. Text is read as its leading number, so "12px" gives 12, yet its bool goes by the
    // wording: "abc" and "1e-999" are true although both read as 0.
    const ConversionCase cases[] = {
        // label                 value                        int          unsigned     double        bool   string
        {"null",                 Value(),                     0,           0U,          0.0,          false, ""},
        {"true",                 Value(true),                 1,           1U,          1.0,          true,  "true"},
        {"false",                Value(false),                0,           0U,          0.0,          false, "false"},
        {"int",                  Value(-7),                   -7,          4294967289U, -7.0,         true,  "-7"},
        {"unsigned max",         Value(4294967295U),          -1,          4294967295U, 4294967295.0, true,  "4294967295"},
        {"float",                Value(1.5F),                 1,           1U,          1.5,          true,  "1.5"},
        {"float tenth",          Value(0.1F),                 0,           0U,          double(0.1F), true,  "0.1"},
        {"double negative",      Value(-2.75),                -2,          4294967294U, -2.75,        true,  "-2.75"},
        {"double too big",       Value(1e20),                 2147483647,  4294967295U, 1e20,         true,  "1e+20"},
        {"double nan",           Value(std::nan("")),         0,           0U,          std::nan(""), true,  "nan"},
        {"text int",             Value("42"),                 42,          42U,         42.0,         true,  "42"},
        {"text blanks and plus", Value(" +42 \n"),            42,          42U,         42.0,         true,  " +42 \n"},
        {"text negative",        Value("-1"),                 -1,          4294967295U, -1.0,         true,  "-1"},
        {"text fraction",        Value("3.75"),               3,           3U,          3.75,         true,  "3.75"},
        {"text exponent",        Value("2e3"),                2000,        2000U,       2000.0,       true,  "2e3"},
        {"text leading number",  Value("12px"),               12,          12U,         12.0,         true,  "12px"},
        {"text huge int",        Value("99999999999999999999"), 2147483647, 4294967295U, 1e20,       true,  "99999999999999999999"},
        {"text overflowing",     Value("1e999"),              2147483647,  4294967295U, inf,          true,  "1e999"},
        {"text underflowing",    Value("1e-999"),             0,           0U,          0.0,          true,  "1e-999"},
        {"text word",            Value("abc"),                0,           0U,          0.0,          true,  "abc"},
        {"text zero",            Value("0"),                  0,           0U,          0.0,          false, "0"},
        {"text FALSE",           Value("FALSE"),              0,           0U,          0.0,          false, "FALSE"},
        {"text empty",           Value(""),                   0,           0U,          0.0,          false, ""},
        {"vector",               Value(ValueVector{Value(1)}), 0,          0U,          0.0,          false, ""},
        {"map",                  Value(ValueMap{{"a", Value(1)}}), 0,      0U,          0.0,          false, ""},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.value.asInt(), c.asInt);
        EXPECT_EQ(c.value.asUnsignedInt(), c.asUnsigned);
        // NaN is not equal to itself, so EXPECT_EQ would fail even on the right answer.
        if (std::isnan(c.asDouble)) {
            EXPECT_TRUE(std::isnan(c.value.asDouble()));
        } else {
            EXPECT_EQ(c.value.asDouble(), c.asDouble);
            // The cast applies the same rounding to the expected side: 4294967295.0 does not fit a
            // float's 24-bit significand and becomes 4294967296.
            EXPECT_EQ(c.value.asFloat(), static_cast<float>(c.asDouble));
        }
        EXPECT_EQ(c.value.asBool(), c.asBool);
        EXPECT_EQ(c.value.asString(), c.asString);
    }
}

TEST(Value, NumbersPrintInTheirShortestFormThatReadsBack) {
    // These include a value without a finite binary form, a repeating fraction and 5e-324, the
    // smallest positive double, where a lost digit or a flush to zero would show.
    for (const double d : {0.1, 1.0 / 3.0, 123456789.125, -0.5, 5e-324}) {
        // Goes from double to text to a string Value and back to double, and demands the identical
        // number, not a near one.
        EXPECT_EQ(Value(Value(d).asString()).asDouble(), d) << Value(d).asString();
    }
    // A whole double prints without a decimal point, so its text alone does not tell it from an
    // integer.
    EXPECT_EQ(Value(3.0).asString(), "3");
    // 1e300 is far above the float maximum of about 3.4e38, so the narrowing read gives infinity.
    EXPECT_EQ(Value(1e300).asFloat(), std::numeric_limits<float>::infinity());
}

TEST(Value, TypesAndEquality) {
    EXPECT_TRUE(Value().isNull());
    EXPECT_TRUE(Value::Null.isNull());
    EXPECT_EQ(Value(1).getType(), Value::Type::INTEGER);
    EXPECT_EQ(Value(1U).getType(), Value::Type::UNSIGNED);
    EXPECT_EQ(Value(1.0F).getType(), Value::Type::FLOAT);
    EXPECT_EQ(Value(1.0).getType(), Value::Type::DOUBLE);
    // A string literal is a pointer, which C++ would readily convert to bool; this checks that it
    // lands in the string kind instead.
    EXPECT_EQ(Value("x").getType(), Value::Type::STRING);
    EXPECT_EQ(Value(engine::ValueMapIntKey{{3, Value("c")}}).getType(), Value::Type::INT_KEY_MAP);

    EXPECT_EQ(Value(1), Value(1));
    EXPECT_NE(Value(1), Value(1U));  // equal only within one kind
    EXPECT_NE(Value(1.5F), Value(1.5));
    // Value keeps the floating-point rule that NaN differs from everything, itself included.
    EXPECT_NE(Value(std::nan("")), Value(std::nan("")));
    EXPECT_EQ(Value(), Value());
    // The comparison goes down through map and vector: the unequal pair below differs only in the
    // last element, 2 against 3.
    const Value nested(ValueMap{{"list", Value(ValueVector{Value("a"), Value(2)})}});
    EXPECT_EQ(nested, Value(ValueMap{{"list", Value(ValueVector{Value("a"), Value(2)})}}));
    EXPECT_NE(nested, Value(ValueMap{{"list", Value(ValueVector{Value("a"), Value(3)})}}));
}

TEST(Value, CopiesAreDeepAndAssignmentFromOwnChildIsSafe) {
    Value original(ValueMap{{"inner", Value(ValueVector{Value(1), Value(2)})}});
    Value copy = original;
    // Overwriting the original with a number must not disturb the list held by the copy.
    original = Value(5);
    ASSERT_EQ(copy.asValueMap().at("inner").asValueVector().size(), 2U);

    // Assigning a value its own child replaces it with a copy of that child.
    copy = copy.asValueMap().at("inner");
    ASSERT_EQ(copy.getType(), Value::Type::VECTOR);
    // The new content came from inside the map being replaced, so it must be secured before the
    // old map is let go; the surviving 2 shows that it was.
    EXPECT_EQ(copy.asValueVector()[1].asInt(), 2);

    Value moved = std::move(copy);
    EXPECT_EQ(moved.asValueVector().size(), 2U);
    EXPECT_TRUE(copy.isNull());  // NOLINT(bugprone-use-after-move): moved-from is null by contract

    // Wrong-kind container reads give an empty container, not a crash.
    EXPECT_TRUE(Value(7).asValueMap().empty());
    EXPECT_TRUE(Value("x").asValueVector().empty());
    // The map with integer keys is a kind of its own and needs its own empty fallback.
    EXPECT_TRUE(Value().asIntKeyMap().empty());
}

}  // namespace
