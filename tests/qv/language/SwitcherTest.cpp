/*
 * Drives a Switcher through its public calls: templates are loaded per language and looked up by
 * key, and observers are told of language changes. CallLog turns observer calls into "name:code"
 * strings, so order and count are compared as one vector. Log captures count the assertion lines a
 * call writes, because a missing key, or a change made while another is being announced, is
 * reported there while the call still returns. Every test builds its own Switcher and shares no
 * state with the others.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "AssertionLines.h"
#include "engine/base/Value.h"
#include "engine/platform/FileUtils.h"
#include "qv/stagekit/language/Switcher.h"

namespace {

using engine::Value;
using engine::ValueMap;
using qv::language::Language;
using qv::language::Switcher;
using qv::language::testing::assertionLines;
using qv::language::testing::namesFunction;

// Records which observers were called, with what, in order.
struct CallLog {
    std::vector<std::string> calls;

    // The returned function keeps a pointer to this log, so the log must stay in place for as long
    // as a switcher may call it. The name is copied, since callers pass temporaries made from
    // literals.
    Switcher::Observer observer(const std::string& name) {
        return [this, name](const Language& language) { calls.push_back(name + ":" + language.getCode()); };
    }
};

TEST(SwitcherTest, NewSwitcherIsEnglishWithoutTemplates) {
    Switcher switcher;
    EXPECT_EQ(switcher.getCurrentLanguage(), Language::English);
    EXPECT_TRUE(switcher.getSupportedLanguages().empty());

    android::ScopedLogCapture capture(false);
    const auto& formatter = switcher.getFormatter(Language::English, "title");
    EXPECT_EQ(formatter.format(), "{null}");
    const auto lines = assertionLines(capture);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(namesFunction(lines[0], "getFormatter")) << lines[0];
    EXPECT_EQ(formatter.format({"x"}), "_invalid_argument");
}

TEST(SwitcherTest, LoadLanguageKeepsTheFirstTemplateOfAKey) {
    Switcher switcher;
    switcher.loadLanguage(Language::English,
                          ValueMap{{"title", Value("Fortara")}, {"score", Value("Score: %")}});
    // A second load adds to the first: "title" stays "Fortara", while the new key "lives" is taken
    // in.
    switcher.loadLanguage(Language::English, ValueMap{{"title", Value("Other")}, {"lives", Value(3)}});
    switcher.loadLanguage(Language::Russian, ValueMap{{"title", Value("Фортара")}});

    struct Case {
        Language language;
        const char* key;
        std::vector<std::string> arguments;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {Language::English, "title", {}, "Fortara"},
        {Language::English, "score", {"12"}, "Score: 12"},
        {Language::English, "lives", {}, "3"},  // a number is taken as its text
        {Language::Russian, "title", {}, "Фортара"},
    };
    android::ScopedLogCapture capture(false);
    for (const Case& c : cases) {
        EXPECT_EQ(switcher.getFormatter(c.language, c.key).format(c.arguments), c.expected) << c.key;
    }
    EXPECT_TRUE(assertionLines(capture).empty());

    // A key one language has is missing in another; a language never loaded has nothing.
    EXPECT_EQ(switcher.getFormatter(Language::Russian, "score").format(), "{null}");
    EXPECT_EQ(switcher.getFormatter(Language::Thailand, "title").format(), "{null}");
    // The capture has run since before the table, whose hits wrote nothing, so these two lines
    // belong to the two misses, one each.
    EXPECT_EQ(assertionLines(capture).size(), 2u);
}

TEST(SwitcherTest, LoadsAStringTableReadFromAPropertyList) {
    // Each single % takes the next argument in order, and %% gives one literal percent sign:
    // "Stage % of %" with 3 and 250 becomes "Stage 3 of 250", and "-50%% today" needs no argument.
    const std::string plist =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\"><dict>\n"
        "  <key>stage</key><string>Stage % of %</string>\n"
        "  <key>sale</key><string>-50%% today</string>\n"
        "</dict></plist>\n";
    const ValueMap table = engine::FileUtils::getInstance()->getValueMapFromData(plist.data(), plist.size());
    Switcher switcher;
    switcher.loadLanguage(Language::Vietnamese, table);
    EXPECT_EQ(switcher.getFormatter(Language::Vietnamese, "stage").format({"3", "250"}), "Stage 3 of 250");
    EXPECT_EQ(switcher.getFormatter(Language::Vietnamese, "sale").format(), "-50% today");
}

TEST(SwitcherTest, ChangeLanguageCallsEveryObserverInByteOrderOfIds) {
    Switcher switcher;
    CallLog log;
    // Added out of order on purpose of the check below: ids compare as bytes, not as numbers, so
    // "10" comes before "9" ('1' is below '9') and "A" before "a".
    for (const char* id : {"9", "10", "b", "A", "a"}) {
        EXPECT_TRUE(switcher.addObserver(id, log.observer(id)));
    }
    switcher.changeLanguage(Language::Thailand);
    EXPECT_EQ(switcher.getCurrentLanguage(), Language::Thailand);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"10:th", "9:th", "A:th", "a:th", "b:th"}));

    // The current language again still tells everyone.
    log.calls.clear();
    switcher.changeLanguage(Language::Thailand);
    EXPECT_EQ(log.calls.size(), 5u);
}

TEST(SwitcherTest, ObserverIdsAreUnique) {
    Switcher switcher;
    CallLog log;
    EXPECT_TRUE(switcher.addObserver("x", log.observer("first")));
    // A taken id is refused and the first observer stays in place, which is why only "first:de" is
    // logged below.
    EXPECT_FALSE(switcher.addObserver("x", log.observer("second")));
    EXPECT_FALSE(switcher.removeObserver("y"));
    switcher.changeLanguage(Language::German);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"first:de"}));

    EXPECT_TRUE(switcher.removeObserver("x"));
    EXPECT_FALSE(switcher.removeObserver("x"));
    switcher.changeLanguage(Language::English);
    EXPECT_EQ(log.calls.size(), 1u);
}

// Observers that change the observer set while a change is announced.
TEST(SwitcherTest, ChangesToObserversDuringAPassDoNotCorruptIt) {
    Switcher switcher;
    CallLog log;
    // Removing "1" takes away the very function that is running, and its captures are still used
    // afterwards, so the switcher must keep a running observer alive until it returns.
    switcher.addObserver("1", [&](const Language& language) {
        log.calls.push_back("1:" + language.getCode());
        switcher.removeObserver("1");  // itself
        switcher.removeObserver("3");  // one still to come
        switcher.removeObserver("4");  // one still to come, added again at once
        // The id "4" now names a different observer. The pass must tell it from the one it started
        // with, so checking that the id is still present would not be enough.
        switcher.addObserver("4", log.observer("4-new"));
        switcher.addObserver("0", log.observer("0-new"));  // before the current one in order
        switcher.addObserver("5", log.observer("5-new"));  // after it
    });
    switcher.addObserver("2", log.observer("2"));
    switcher.addObserver("3", log.observer("3"));
    switcher.addObserver("4", log.observer("4-old"));

    android::ScopedLogCapture capture(false);
    switcher.changeLanguage(Language::Korean);
    // Removals count at once and additions wait: "3" and the old "4" are skipped, and none of the
    // three new observers is called. The six lines below are three removes and three adds.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"1:kr", "2:kr"}));
    // Each add and remove inside the pass is still reported.
    EXPECT_EQ(assertionLines(capture).size(), 6u);

    // The next change sees the set as the pass left it.
    log.calls.clear();
    capture.clear();
    switcher.changeLanguage(Language::Japan);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"0-new:jp", "2:jp", "4-new:jp", "5-new:jp"}));
    EXPECT_TRUE(assertionLines(capture).empty());
}

TEST(SwitcherTest, ChangeFromInsideAnObserverLeavesEveryObserverOnTheNewestLanguage) {
    Switcher switcher;
    // Holds only the last language per id, because a nested change may tell one observer more than
    // once and just the final state matters.
    std::map<std::string, std::string> shown;  // observer id to the last language it was told
    auto remember = [&shown](const std::string& id) {
        return [&shown, id](const Language& language) { shown[id] = language.getCode(); };
    };
    switcher.addObserver("a", remember("a"));
    bool nested = false;
    switcher.addObserver("b", [&](const Language& language) {
        // Stored before the nested change. Stored after it, the outer "ru" would overwrite the
        // "es" written by the inner call.
        shown["b"] = language.getCode();
        // The nested change calls this observer again; without the flag it would recurse without
        // end.
        if (!nested) {
            nested = true;
            switcher.changeLanguage(Language::Spanish);
        }
    });
    switcher.addObserver("c", remember("c"));
    switcher.addObserver("d", remember("d"));

    android::ScopedLogCapture capture(false);
    switcher.changeLanguage(Language::Russian);
    // "c" and "d" come after "b", so the outer pass must not go on to tell them "ru" once the
    // inner one has told them "es".
    EXPECT_EQ(shown, (std::map<std::string, std::string>{{"a", "es"}, {"b", "es"}, {"c", "es"}, {"d", "es"}}));
    EXPECT_EQ(switcher.getCurrentLanguage(), Language::Spanish);
    const auto lines = assertionLines(capture);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(namesFunction(lines[0], "changeLanguage")) << lines[0];

    // Once both are over, the switcher is no longer marked as changing, and later changes reach all.
    capture.clear();
    switcher.removeObserver("d");
    switcher.changeLanguage(Language::Russian);
    // "d" was removed and keeps its old "es". The flag is still set, so "b" starts no further
    // change.
    EXPECT_EQ(shown, (std::map<std::string, std::string>{{"a", "ru"}, {"b", "ru"}, {"c", "ru"}, {"d", "es"}}));
    EXPECT_TRUE(assertionLines(capture).empty());
}

}  // namespace
