#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qv/stagekit/language/Language.h"
#include "qv/stagekit/language/Switcher.h"

namespace {

using qv::language::Language;

TEST(LanguageTest, ConstantsCarryTheirCodes) {
    struct Case {
        const Language& language;
        const char* code;
    };
    const std::vector<Case> cases = {
        {Language::China, "cn"},      {Language::English, "en"},   {Language::Frane, "fr"},
        {Language::German, "de"},     {Language::Indonesia, "id"}, {Language::Italya, "it"},
        {Language::Japan, "jp"},      {Language::Korean, "kr"},    {Language::Portuguese, "br"},
        {Language::Russian, "ru"},    {Language::Spanish, "es"},   {Language::Thailand, "th"},
        {Language::Vietnamese, "vi"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.language.getCode(), c.code);
        // Both ways: a value made from the code is that constant.
        EXPECT_EQ(Language::create(c.code), c.language) << c.code;
    }
}

TEST(LanguageTest, EqualExactlyWhenCodesAreByteForByteEqual) {
    EXPECT_TRUE(Language::create("en") == Language::English);
    EXPECT_FALSE(Language::create("EN") == Language::English);
    EXPECT_FALSE(Language::create("en ") == Language::English);
    // The ISO codes are other languages as far as the toolkit knows.
    EXPECT_FALSE(Language::create("zh") == Language::China);
    EXPECT_FALSE(Language::create("pt") == Language::Portuguese);
    // Any code is a language; nothing checks it.
    EXPECT_EQ(Language::create("").getCode(), "");
    EXPECT_EQ(Language("tr").getCode(), "tr");
}

TEST(LanguageTest, ComparatorOrdersByCodeBytesPrefixFirst) {
    struct Case {
        const char* a;
        const char* b;
        bool aBeforeB;
    };
    const std::vector<Case> cases = {
        {"de", "en", true},       {"en", "de", false}, {"en", "en", false},
        {"e", "en", true},                                                  // a prefix comes first
        {"en", "e", false},       {"", "a", true},     {"EN", "en", true},  // upper case bytes are lower
        {"zz", "\xc3\xa9", true},                                           // bytes compare unsigned
    };
    const qv::language::Switcher::LanguageComparator before;
    for (const Case& c : cases) {
        EXPECT_EQ(before(Language::create(c.a), Language::create(c.b)), c.aBeforeB) << c.a << " / " << c.b;
    }
}

}  // namespace
