// The data handler chain and the typed values over it.
#include <locale>
#include <stdexcept>
#include <string>
#include <vector>

#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include "qv/stagekit/QVDataHandler.h"

namespace qv {
namespace {

// The numeric values end up in stored texts and keys, Hard as "2" for example, so changing them
// changes what is written.
enum class Difficulty { Easy = 0, Medium = 1, Hard = 2 };

using StageScore = DataInfo<5, unsigned int, unsigned int, Difficulty>;
using PlayerName = DataInfo<7, std::string>;
using Lives = DataInfo<3, int>;
using Sound = DataInfo<1, bool>;

// A handler that keeps values in a map, as the store does.
struct MapHandler {
    // Constructing the handler is enough to put it in the chain; no separate registration is
    // needed. The callbacks capture this, so a MapHandler must stay where it was built and not be
    // copied. The wrapper types SetCallback and GetCallback state which of the two callbacks is
    // being set.
    explicit MapHandler(int priority) : handler(priority) {
        handler.setCallback(DataHandler::SetCallback([this](DataId id, const std::string& key, const std::string& v) {
            values[std::to_string(id) + key] = v;
            journal.push_back("set " + std::to_string(id) + key);
        }));
        handler.setCallback(DataHandler::GetCallback([this](DataId id, const std::string& key, std::string& v) {
            auto it = values.find(std::to_string(id) + key);
            if (it == values.end()) {
                // False means that this handler has no value, and the read goes on to the next one
                // in the chain.
                return false;
            }
            v = it->second;
            return true;
        }));
    }
    DataHandler handler;
    std::map<std::string, std::string> values;
    std::vector<std::string> journal;
};

TEST(DataHandlerTest, WritesReachEveryHandlerInPriorityOrder) {
    std::vector<std::string> order;
    // The handlers are created in the reverse of the expected order, so the result can come from
    // sorting by priority and not from the order of creation. Lower numbers go first.
    DataHandler observer(DataHandler::LowestPriority);
    observer.setCallback(DataHandler::SetCallback([&](DataId, const std::string&, const std::string&) {
        order.push_back("observer");
    }));
    DataHandler store(0);
    store.setCallback(DataHandler::SetCallback([&](DataId, const std::string&, const std::string&) {
        order.push_back("store");
    }));
    DataHandler early(-5);
    early.setCallback(DataHandler::SetCallback([&](DataId, const std::string&, const std::string&) {
        order.push_back("early");
    }));
    set<Lives>(3);
    EXPECT_EQ(order, (std::vector<std::string>{"early", "store", "observer"}));

    // Changing the priority moves a handler that is already in the chain. It now ties with
    // observer, and the check below looks at the front alone, leaving the order of equals open.
    early.setPriority(DataHandler::LowestPriority + 0);
    order.clear();
    set<Lives>(3);
    EXPECT_EQ(order.front(), "store");
}

TEST(DataHandlerTest, AReadStopsAtTheFirstHandlerThatAnswers) {
    MapHandler first(0);
    MapHandler second(10);
    // Lives has id 3 and no key types, so its suffix is empty and the map key is just "3".
    second.values["3"] = "9";
    int asked = 0;
    DataHandler last(20);
    last.setCallback(DataHandler::GetCallback([&](DataId, const std::string&, std::string&) {
        ++asked;
        return false;
    }));
    EXPECT_EQ(get<Lives>(), 9) << "the first has no value; the second answers";
    EXPECT_EQ(asked, 0) << "nobody after the answering handler is asked";
    first.values["3"] = "4";
    EXPECT_EQ(get<Lives>(), 4);
}

TEST(DataHandlerTest, ADestroyedHandlerIsNeverCalled) {
    MapHandler store(0);
    {
        MapHandler observer(DataHandler::LowestPriority);
        set<PlayerName>(std::string("ann"));
        EXPECT_EQ(observer.journal.size(), 1u);
    }
    // The inner handler left the chain when its scope ended. This write reaches store alone, which
    // then holds two journal entries, one for each name.
    set<PlayerName>(std::string("bob"));
    EXPECT_EQ(store.journal.size(), 2u);
    EXPECT_EQ(get<PlayerName>(), "bob");
}

TEST(DataHandlerTest, KeySuffixes) {
    // Each key argument adds "___" and its text, with enums written as their number. No arguments
    // give an empty suffix.
    EXPECT_EQ(DataFormat<>::createKey(), "");
    EXPECT_EQ(DataFormat<unsigned int>::createKey(1), "___1");
    EXPECT_EQ((DataFormat<unsigned int, Difficulty>::createKey(3, Difficulty::Hard)), "___3___2");
    EXPECT_EQ(DataFormat<int>::createKey(-12), "___-12");
    EXPECT_EQ(DataFormat<std::string>::createKey("tank"), "___tank");

    MapHandler store(0);
    // In DataInfo the id comes first, then the value type, then the key types. 1200 is therefore
    // the value, and 7 and Medium form the suffix after id 5.
    set<StageScore>(1200, 7u, Difficulty::Medium);
    EXPECT_EQ(store.values.count("5___7___1"), 1u);
    EXPECT_EQ(get<StageScore>(7, Difficulty::Medium), 1200u);
}

TEST(DataHandlerTest, ValueTexts) {
    EXPECT_EQ(DataTraits<bool>::store(true), "1");
    EXPECT_EQ(DataTraits<bool>::store(false), "0");
    EXPECT_TRUE(DataTraits<bool>::load("1"));
    EXPECT_FALSE(DataTraits<bool>::load("0"));
    // The bool parser takes exactly "0" or "1", unlike the int parser further down, which skips
    // leading spaces and ignores trailing text. The exception is caught by hand so that its
    // message can be compared as well.
    for (const char* bad : {"true", "01", "", " 1"}) {
        SCOPED_TRACE(bad);
        try {
            DataTraits<bool>::load(bad);
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "DataTraits<bool>");
        }
    }
    EXPECT_EQ(DataTraits<unsigned int>::load("4294967295"), 4294967295u);
    try {
        // One past the largest 32-bit value. Where unsigned long has 64 bits, a plain parse to
        // that type would accept it, so the narrower range has to be checked separately.
        DataTraits<unsigned int>::load("4294967296");
        ADD_FAILURE() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "data_traits_unsigned_int");
    }
    EXPECT_EQ(DataTraits<int>::load("  42abc"), 42) << "parsing stops at the first non-digit";
    EXPECT_EQ(DataTraits<int>::store(-7), "-7");
    EXPECT_THROW(DataTraits<int>::load("abc"), std::invalid_argument);
    EXPECT_THROW(DataTraits<int>::load("99999999999"), std::out_of_range);
    EXPECT_EQ(DataTraits<unsigned long long>::load("-1"), 18446744073709551615ull) << "unsigned parses wrap";
    EXPECT_EQ(DataTraits<Difficulty>::store(Difficulty::Hard), "2");
    EXPECT_EQ(DataTraits<Difficulty>::load("1"), Difficulty::Medium);
    // The stored text must carry enough digits to bring back the same number; a short fixed
    // precision would lose digits of 1.0 / 3.
    EXPECT_FLOAT_EQ(DataTraits<float>::load(DataTraits<float>::store(0.1f)), 0.1f);
    EXPECT_DOUBLE_EQ(DataTraits<double>::load(DataTraits<double>::store(1.0 / 3)), 1.0 / 3);

    MapHandler store(0);
    // -1 is converted to the value type before it is written, giving 2^64 - 1 and not the text
    // "-1".
    set<DataInfo<9, unsigned long long>>(-1);
    EXPECT_EQ(store.values["9"], "18446744073709551615") << "a signed value is converted first";
}

TEST(DataHandlerTest, NoHandlerAndUnreadableValues) {
    std::string text = "x";
    EXPECT_FALSE(detail::get0(7, "", text));
    EXPECT_EQ(get<PlayerName>(), "");

    // A damaged number reads as its default when a handler offers one, else as zero; one error line each.
    android::ScopedLogCapture capture(false);
    MapHandler store(0);
    store.values["3"] = "garbage";
    // The exception from parsing does not reach the caller of get: it is turned into a log line
    // and a zero value.
    EXPECT_EQ(get<Lives>(), 0);
    store.handler.setDefaultCallback([](DataId, const std::string&, std::string& v) {
        v = "5";
        return true;
    });
    EXPECT_EQ(get<Lives>(), 5);
    store.values["1"] = "yes";
    // The default callback offers "5" here too, but that is no valid bool either, so the result
    // falls back to false. The failed read still logs one line, which makes three with the two
    // reads of Lives.
    EXPECT_FALSE(get<Sound>());
    EXPECT_EQ(capture.entries(ANDROID_LOG_ERROR, "qvkit").size(), 3u);
}

TEST(DataHandlerTest, AnUnreadableValueIsLoggedByKeyAndLengthNotWhole) {
    MapHandler store(0);
    // 6 + 100000 = 100006 bytes, the length expected in the message. The recognisable start shows
    // whether any leading part of the value leaks into the log.
    store.values["5___7___1"] = "secret" + std::string(100000, 'x');
    android::ScopedLogCapture capture(false);
    EXPECT_EQ(get<StageScore>(7u, Difficulty::Medium), 0u);
    const auto errors = capture.entries(ANDROID_LOG_ERROR, "qvkit");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].text.find("5___7___1"), std::string::npos) << errors[0].text;
    EXPECT_NE(errors[0].text.find("100006 bytes"), std::string::npos) << errors[0].text;
    EXPECT_EQ(errors[0].text.find("secret"), std::string::npos);
    EXPECT_LT(errors[0].text.size(), 400u);
}

// A user locale that groups thousands and writes a decimal comma.
struct GroupingPunctuation : std::numpunct<char> {
    char do_thousands_sep() const override { return ','; }
    char do_decimal_point() const override { return ','; }
    // Groups of three digits: under this locale a stream would write 1234567 as 1,234,567 and 0.5
    // as 0,5.
    std::string do_grouping() const override { return "\3"; }
};

TEST(DataHandlerTest, KeysAndValuesIgnoreTheGlobalLocale) {
    // Set before the write, because a stream takes the global locale at the time it is
    // constructed. The locale object owns the facet made with new and deletes it.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new GroupingPunctuation));
    MapHandler store(0);
    // Key types no other test uses, so no stream made earlier under the classic locale hides the fault.
    using Big = DataInfo<6, double, unsigned long, short>;
    set<Big>(0.5, 1234567ul, static_cast<short>(-7654));
    // Restored ahead of the expectations so that the changed locale does not carry over into other
    // tests.
    std::locale::global(previous);
    EXPECT_EQ(store.values.count("6___1234567___-7654"), 1u);
    EXPECT_EQ(store.values["6___1234567___-7654"], "0.5");
}

}  // namespace
}  // namespace qv
