// The game's saved items: defaults on a fresh install, key texts, refused numbers, the
// memory-only item and the high-score rows.
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "PreferencesFixture.h"
#include "sprites/CrateItem.h"

namespace fortara_test {
namespace {

namespace saved = fortara::saved;
using fortara::Difficulty;
using fortara::HiscoreRow;

// Serves twice: as the text createDefaultDataCrates() returns and as what item 46 must read and
// keep in the file, so the two can't drift apart. The literals join into one text with nothing
// between them.
const std::string kCrates =
    R"([{"a0":0,"a1":false,"a2":0,"a3":0,"a4":0},{"a0":0,"a1":false,"a2":0,"a3":0,"a4":1},)"
    R"({"a0":0,"a1":false,"a2":0,"a3":0,"a4":2},{"a0":0,"a1":false,"a2":0,"a3":0,"a4":3},)"
    R"({"a0":5,"a1":true,"a2":10801,"a3":0,"a4":4}])";
const std::string kCrateKeys = "[0,0,0,0,0]";
const std::string kCrateSlots = "[6,6,6,6,5]";
const std::string kEmptyRow = R"({"0":"","1":0})";

// Limited to the qvkit tag, so error lines under another tag don't change the counts.
std::vector<android::LogEntry> errors(const android::ScopedLogCapture& capture) {
    return capture.entries(ANDROID_LOG_ERROR, "qvkit");
}

TEST(CrateDefaultsTest, TheThreeFirstRunTexts) {
    EXPECT_EQ(fortara::CrateItem::createDefaultDataCrates(), kCrates);
    EXPECT_EQ(fortara::CrateItem::createDefaultDataCrateKeys(), kCrateKeys);
    EXPECT_EQ(fortara::CrateItem::createDefaultDataOccupiedSlots(), kCrateSlots);
}

// Reading an unset item is what stores its default: the loop reads each listed item once and the
// frame then writes the file. Item 24 is the exception, reading 0 and still staying out of the
// file.
TEST_F(PreferencesTest, AFreshInstallReadsEveryDefaultAndKeepsIt) {
    // The engine clock is manual and stands still until advanced, so item 6, whose default is the
    // current time in whole seconds, must equal this text.
    const std::string now = std::to_string(clock_.wallClockMicros() / 1000000);
    // The three tables are made by the first launch (their own tests check their rows).
    launch();
    const std::string kOwners = qv::get<saved::TankOwners>();
    const std::string kAchievements = qv::get<saved::Achievements>();
    const std::string kBots = qv::get<saved::Bots>();
    ASSERT_EQ(kOwners.front(), '[');
    ASSERT_EQ(kAchievements.front(), '[');
    ASSERT_EQ(kBots.front(), '[');
    // Plain keeps the value as it is, Tagged adds the integrity tag and Absent leaves no key. Item
    // 9 with value 1 is kept as 1_ followed by the tag of "91", the key and value run together.
    enum Kept { Plain, Tagged, Absent };
    const struct {
        qv::DataId id;
        const char* suffix;
        std::string value;
        Kept kept;
    } items[] = {
        // clang-format off
        {0, "", "1", Plain},        {1, "", "1", Plain},         {2, "", "", Absent},
        {3, "", "0", Plain},        {4, "", "", Plain},          {5, "", "0", Plain},
        {6, "", now, Plain},        {7, "", "0", Plain},         {8, "", "0", Plain},
        {9, "", "1", Tagged},       {10, "", "0", Tagged},       {11, "", "3", Tagged},
        {12, "", "0", Tagged},      {13, "", "1", Tagged},       {14, "", "0", Tagged},
        {15, "", "g", Plain},       {16, "", "0", Plain},        {17, "", "0", Plain},
        {18, "", "0", Plain},       {19, "", "1", Plain},        {20, "", "en", Plain},
        {21, "___4", kEmptyRow, Plain},                          {22, "", "0", Plain},
        {23, "___7", "0", Plain},   {24, "", "0", Absent},       {25, "", "0", Plain},
        {26, "", "0", Plain},       {27, "", "0", Plain},        {28, "", "0", Plain},
        {29, "", "0", Plain},       {30, "", "0", Plain},        {31, "___7___2", "0", Plain},
        {32, "", "0", Plain},       {33, "", kOwners, Plain},    {34, "", "0", Plain},
        {35, "", kAchievements, Plain},                          {36, "", "0", Plain},
        {37, "", "", Absent},       {38, "", "0", Plain},        {39, "", "0", Plain},
        {40, "", kBots, Plain},
        {41, "", "0", Plain},       {42, "", "0", Plain},        {43, "", "0", Plain},
        {44, "", "0", Plain},       {45, "", "0", Plain},        {46, "", kCrates, Plain},
        {47, "", kCrateKeys, Plain}, {48, "", kCrateSlots, Plain}, {49, "", "", Absent},
        {50, "", "", Absent},       {1000, "___1", "", Absent},
        // clang-format on
    };
    for (const auto& item : items) {
        EXPECT_EQ(readItem(item.id, item.suffix), item.value) << "item " << item.id;
    }
    frame();

    // Stage 1 is open from the start.
    Entries expected{{"23___1", "1"}};
    for (const auto& item : items) {
        const std::string key = std::to_string(item.id) + item.suffix;
        if (item.kept != Absent) {
            expected[key] = item.kept == Tagged ? tagged(key, item.value) : item.value;
        }
    }
    // Whole maps are compared, so a key that shouldn't be there fails just as a missing one does.
    // The StageOpen reads come afterwards, since reading stage 2 would store its default and add
    // 23___2.
    EXPECT_EQ(fileEntries(), expected);
    EXPECT_TRUE(qv::get<saved::StageOpen>(1u));
    EXPECT_FALSE(qv::get<saved::StageOpen>(2u));
}

TEST_F(PreferencesTest, TheFirstReadOfTheRateTimeKeepsThatTime) {
    launch();
    const std::int64_t first = clock_.wallClockMicros() / 1000000;
    EXPECT_EQ(qv::get<saved::RateDecisionTime>(), first);
    clock_.advance(3600.5);
    EXPECT_EQ(qv::get<saved::RateDecisionTime>(), first);
    frame();
    launch();
    EXPECT_EQ(qv::get<saved::RateDecisionTime>(), first) << "kept across launches";
}

// A key is the item's number, then ___ and each further key in turn: stage 12 at difficulty 1 of
// item 31 gives 31___12___1. The value true is kept as 1 and an enum as its number.
TEST_F(PreferencesTest, KeyTexts) {
    const struct {
        const char* key;
        std::function<void()> write;
        const char* value;
    } cases[] = {
        {"23___5", [] { qv::set<saved::StageOpen>(true, 5u); }, "1"},
        {"31___12___1", [] { qv::set<saved::StagePassed>(true, 12u, static_cast<Difficulty>(1)); }, "1"},
        {"21___3", [] { qv::set<saved::Hiscore>(HiscoreRow("2024-05-01", 1200), 3u); },
         R"({"0":"2024-05-01","1":1200})"},
        {"36", [] { qv::set<saved::SelectedTank>(17); }, "17"},
        {"18", [] { qv::set<saved::ChosenDifficulty>(static_cast<Difficulty>(2)); }, "2"},
        {"20", [] { qv::set<saved::LanguageCode>(std::string("vi")); }, "vi"},
    };
    for (const auto& c : cases) {
        launch();
        c.write();
        frame();
        const Entries entries = fileEntries();
        const auto found = entries.find(c.key);
        ASSERT_NE(found, entries.end()) << c.key;
        EXPECT_EQ(found->second, c.value) << c.key;
    }
}

TEST_F(PreferencesTest, RefusedNumbersLeaveTheFileAsItWas) {
    leaveFile({{"0", "0"}, {"9", tagged("9", "4")}});
    for (qv::DataId id : {2u, 37u, 49u}) {
        launch();
        // Lets the launch's own writes reach the file first; otherwise they would show up as a
        // change after before is taken.
        frame();
        const std::string before = fileText();
        // The Java side lives for the whole process and may hold lines from earlier tests, so new
        // ones are counted from here.
        const std::size_t crashLinesBefore = crashLines().size();
        android::ScopedLogCapture capture(false);

        writeItem(id, "", "1");
        frame();
        ASSERT_EQ(errors(capture).size(), 1u) << "item " << id;
        EXPECT_NE(errors(capture)[0].text.find("assertion failed"), std::string::npos)
            << errors(capture)[0].text;
        // The refused read gives an empty text, not readItem's starting "untouched", and brings
        // the second error line: one for the write, one for this.
        EXPECT_EQ(readItem(id), "") << "item " << id;
        frame();
        EXPECT_EQ(errors(capture).size(), 2u) << "item " << id;

        EXPECT_EQ(fileText(), before) << "item " << id;
        const std::vector<std::string> lines = crashLines();
        ASSERT_EQ(lines.size(), crashLinesBefore + 2) << "item " << id;
        // onSaving is reported for the write and getDefaultValue for the read. The pattern leaves
        // the parameters and the line number open, so moving code within that source doesn't break
        // it.
        const std::regex line(
            R"(file: Classes/managers/Preferences function: .*fortara::Preferences::(onSaving|getDefaultValue)\(.*\)( const)? line:\d+)");
        for (std::size_t i = crashLinesBefore; i < lines.size(); ++i) {
            EXPECT_TRUE(std::regex_match(lines[i], line)) << lines[i];
        }
    }
}

TEST_F(PreferencesTest, TheInstantAppEditionSendsNoCrashLineForARefusedNumber) {
    launch();
    // Changed after the launch and still obeyed, so the edition is asked about when a refusal
    // happens, not remembered from the start. SetUp puts the answer back to false for the next
    // test.
    javaSide().answer("Utils_isInstantApp", "true");
    const std::size_t crashLinesBefore = crashLines().size();
    android::ScopedLogCapture capture(false);
    writeItem(37, "", "1");
    EXPECT_EQ(readItem(2), "");
    EXPECT_EQ(errors(capture).size(), 2u) << "the assertion lines stay";
    EXPECT_EQ(crashLines().size(), crashLinesBefore);
}

TEST_F(PreferencesTest, DeveloperModeLastsUntilTheNextLaunchAndStaysOutOfTheFile) {
    launch();
    EXPECT_FALSE(qv::get<saved::DeveloperMode>());
    qv::set<saved::DeveloperMode>(true);
    qv::set<saved::SoundOn>(false);  // something for the frame to write
    frame();
    EXPECT_TRUE(qv::get<saved::DeveloperMode>());
    EXPECT_EQ(fileEntries().count("24"), 0u);

    launch();
    // This read answers with the default, which for most items would also store it; the count
    // after the frame shows that item 24 is left out even then.
    EXPECT_FALSE(qv::get<saved::DeveloperMode>());
    frame();
    EXPECT_EQ(fileEntries().count("24"), 0u);
}

// A row is usable when it is an object with a text under 0 and a whole number of at least 0 under
// 1. Other keys are dropped and the layout is redone, so { "1": 7, "0": "x", "2": true } reads as
// {"0":"x","1":7}. The unusable rows here read as the empty row, with one error line.
TEST_F(PreferencesTest, AStoredHiscoreRowIsReencodedAndNeverRaises) {
    const struct {
        const char* stored;
        std::string reads;
        bool errorLine;
    } cases[] = {
        {R"({"0":"2024-05-01","1":1200})", R"({"0":"2024-05-01","1":1200})", false},
        {R"({ "1": 7, "0": "x", "2": true })", R"({"0":"x","1":7})", false},
        {R"({"0":"2024-05-01","1":12)", kEmptyRow, true},  // cut short
        {R"([ "2024-05-01", 1200 ])", kEmptyRow, true},
        {R"({"0":5,"1":3})", kEmptyRow, true},
        {R"({"0":"d","1":-4})", kEmptyRow, true},
        {R"({"0":"d","1":1.5})", kEmptyRow, true},
        {R"({"0":"d"})", kEmptyRow, true},
        {"", kEmptyRow, true},
    };
    for (const auto& c : cases) {
        leaveFile({{"21___2", c.stored}});
        launch();
        frame();
        const std::string before = fileText();
        android::ScopedLogCapture capture(false);
        EXPECT_EQ(readItem(21, "___2"), c.reads) << c.stored;
        EXPECT_EQ(errors(capture).size(), c.errorLine ? 1u : 0u) << c.stored;
        EXPECT_EQ(qv::DataTraits<HiscoreRow>::store(qv::get<saved::Hiscore>(2u)), c.reads) << c.stored;
        frame();
        EXPECT_EQ(fileText(), before) << c.stored << ": a read writes nothing back";
    }
}

TEST_F(PreferencesTest, AWriteOfARowThatIsNotAPairIsRefused) {
    launch();
    qv::set<saved::Hiscore>(HiscoreRow("2024-05-01", 1200), 0u);
    frame();
    const std::string before = fileText();
    for (const char* value : {"1200", R"({"0":"2024-05-02"})", R"({"0":"x","1":)"}) {
        android::ScopedLogCapture capture(false);
        // writeItem goes past the typed layer, whose HiscoreRow couldn't express these texts. 1200
        // is valid JSON but no object, the second lacks its number and the third is cut short.
        writeItem(21, "___0", value);
        EXPECT_EQ(errors(capture).size(), 1u) << value;
        frame();
        EXPECT_EQ(fileText(), before) << value;
    }
}

// The items start at values that differ from the reset ones, so a skipped write shows. Stage isn't
// among the six items the reset writes and keeps 12. Two lives is the count with no configuration
// registered.
TEST_F(PreferencesTest, ResetDataStartsAFreshRun) {
    launch();
    qv::set<saved::Lives>(7);
    qv::set<saved::Score>(4200);
    qv::set<saved::BulletsInFlight>(3);
    qv::set<saved::Amphibious>(true);
    qv::set<saved::SuperPowerLevel>(2);
    qv::set<saved::RunSaved>(true);
    qv::set<saved::Stage>(12);
    store_->resetData();
    EXPECT_EQ(qv::get<saved::Lives>(), 2u);
    EXPECT_EQ(qv::get<saved::Score>(), 0u);
    EXPECT_EQ(qv::get<saved::BulletsInFlight>(), 1u);
    EXPECT_FALSE(qv::get<saved::Amphibious>());
    EXPECT_EQ(qv::get<saved::SuperPowerLevel>(), 0u);
    EXPECT_FALSE(qv::get<saved::RunSaved>());
    EXPECT_EQ(qv::get<saved::Stage>(), 12u) << "the campaign's stage stays";
}

}  // namespace
}  // namespace fortara_test
