/*
 * Checks how a template is split at its "%" signs and filled again. A single "%" is a place, "%%"
 * is a literal percent sign, and arguments go into the places from left to right. A wrong number
 * of arguments gives a fixed error text and one line in the log, and leaves the formatter usable.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AssertionLines.h"
#include "qv/stagekit/language/Formatter.h"

namespace {

using qv::language::Formatter;
using qv::language::testing::assertionLines;
using qv::language::testing::namesFunction;

struct Case {
    const char* format;
    std::size_t places;
    std::vector<std::string> arguments;
    const char* expected;
};

// Signs are paired from the left: in "%%%" the first two make a literal "%" and the third is a
// place, so "x" gives "%x".
TEST(FormatterTest, FillsPlacesInOrder) {
    const std::vector<Case> cases = {
        {"", 0, {}, ""},
        {"plain text", 0, {}, "plain text"},
        {"100%%", 0, {}, "100%"},
        {"%%%%", 0, {}, "%%"},
        {"%", 1, {"x"}, "x"},
        {"%%%", 1, {"x"}, "%x"},
        {"a % b % c", 2, {"1", "2"}, "a 1 b 2 c"},
        {"%,%", 2, {"", "y"}, ",y"},
        // The character after a place stays text: a printf-style "%d" keeps its "d".
        {"%d coins", 1, {"5"}, "5d coins"},
        // Arguments go in unchanged; a "%" in one is not a place.
        {"got %!", 1, {"50%%"}, "got 50%%!"},
        {"{null}", 0, {}, "{null}"},
    };
    for (const Case& c : cases) {
        android::ScopedLogCapture capture(false);
        const Formatter formatter(c.format);
        EXPECT_EQ(formatter.getFormat(), c.format);
        EXPECT_EQ(formatter.getArgumentCount(), c.places) << c.format;
        EXPECT_EQ(formatter.format(c.arguments), c.expected) << c.format;
        EXPECT_TRUE(assertionLines(capture).empty()) << c.format;
    }
}

// Too many arguments are refused just like too few, even for a template without places. The places
// column is not checked in this loop.
TEST(FormatterTest, WrongNumberOfArgumentsGivesInvalidArgumentWithOneAssertionLine) {
    const std::vector<Case> cases = {
        {"{null}", 0, {"x"}, "_invalid_argument"},
        {"a%b%", 2, {"1"}, "_invalid_argument"},
        {"a%b%", 2, {"1", "2", "3"}, "_invalid_argument"},
        {"%", 1, {}, "_invalid_argument"},
    };
    for (const Case& c : cases) {
        android::ScopedLogCapture capture(false);
        const Formatter formatter(c.format);
        EXPECT_EQ(formatter.format(c.arguments), c.expected) << c.format;
        const auto lines = assertionLines(capture);
        // ASSERT, because the next line reads lines[0].
        ASSERT_EQ(lines.size(), 1u) << c.format;
        EXPECT_TRUE(namesFunction(lines[0], "format")) << lines[0];
    }
    // The formatter is unchanged by a bad call.
    android::ScopedLogCapture capture(false);
    const Formatter formatter("a%b%");
    formatter.format({"1"});
    EXPECT_EQ(formatter.format({"1", "2"}), "a1b2");
}

TEST(FormatterTest, SetFormatReplacesTheTemplateWhole) {
    Formatter formatter("% and %");
    // The count goes from 2 to 0 and then to 1, so no place of an earlier template is left behind.
    formatter.setFormat("only %%");
    EXPECT_EQ(formatter.getArgumentCount(), 0u);
    EXPECT_EQ(formatter.format(), "only %");
    formatter.setFormat("[%]");
    EXPECT_EQ(formatter.getArgumentCount(), 1u);
    EXPECT_EQ(formatter.format({"z"}), "[z]");
}

}  // namespace
