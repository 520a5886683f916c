// The game's language switcher: the first run's choice, the saved language on later runs, the
// repair of a saved code none of the tables has, texts by key and the language walk.
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FrameFixture.h"
#include "managers/LanguageSwitcher.h"
#include "managers/Preferences.h"
#include "qv/stagekit/QVDataHandler.h"

namespace fortara_test {
namespace {

using fortara::LanguageSwitcher;
using fortara::saved::LanguageCode;
using fortara::saved::LaunchCount;

// Plays whole runs of the game against one saved file and checks which language, font and text
// come out. A run reopens the store, sets the device's language, makes and sets up the switcher,
// keeps the font and a sample text in the fixture, raises the launch count, passes a frame and
// returns the language code. Tests that need a known starting state write the file before the run.
// Others work on a switcher directly, where a table has to be loaded before its texts can be
// found.
class LanguageSwitcherTest : public FrameTest {
protected:
    // A run of the game: a new store over the last one's file, the switcher made and set up.
    std::string run(const std::string& deviceLanguage) {
        // The store must be open and the device's language set before the switcher is made: its
        // constructor already reads the saved code, and initialize may need the device's.
        launch();
        application_.setCurrentLanguageCode(deviceLanguage);
        LanguageSwitcher switcher;
        switcher.initialize();
        font_ = switcher.getSuitableFontName();
        text_ = switcher.getText("button_ok_key");
        // What the launch does after the languages.
        qv::set<LaunchCount>(qv::get<LaunchCount>() + 1);
        // Stored values reach the file with the frame; the next run and fileEntries both read them
        // from there.
        frame();
        return switcher.getCurrentLanguage().getCode();
    }

    std::string font_;
    std::string text_;
};

TEST_F(LanguageSwitcherTest, FirstRunTakesTheDeviceLanguageAndLaterRunsKeepIt) {
    EXPECT_EQ(run("th"), "th");
    EXPECT_EQ(font_, "Mitr Bold.ttf");
    EXPECT_EQ(text_, "ตกลง");
    EXPECT_EQ(fileEntries()["20"], "th");

    // The first run raised the launch count, so this one counts as a later run and the saved "th"
    // wins over the device's "ru".
    EXPECT_EQ(run("ru"), "th") << "the saved language stays when the device's changes";
    EXPECT_EQ(font_, "Mitr Bold.ttf");
}

TEST_F(LanguageSwitcherTest, FirstRunOnAnUnsupportedDeviceLanguageGivesEnglish) {
    struct Case {
        const char* device;
        const char* language;
        const char* font;
    };
    const Case cases[] = {
        {"fr", "en", "Press Start.ttf"},
        {"TR", "en", "Press Start.ttf"},  // codes compare exactly
        {"", "en", "Press Start.ttf"},
        {"vi", "vi", "Arial Bold.ttf"},
    };
    for (const Case& c : cases) {
        // An empty file makes every row a first run. Without it the "en" saved by the "fr" row
        // would still be there, and the "vi" row would give "en".
        leaveFile({});
        EXPECT_EQ(run(c.device), c.language) << c.device;
        EXPECT_EQ(font_, c.font) << c.device;
    }
}

TEST_F(LanguageSwitcherTest, ASavedCodeNoTableHasBecomesEnglishOnALaterRun) {
    // The entry "3" makes this a later run, so the unknown code is repaired to English instead of
    // being replaced by the device's "th".
    leaveFile({{"3", "4"}, {"20", "klingon"}});
    EXPECT_EQ(run("th"), "en") << "not the device's language: this is not the first run";
    EXPECT_EQ(text_, "OK");
    // The repair is written back to the file, not just held by the switcher.
    EXPECT_EQ(fileEntries()["20"], "en");

    leaveFile({{"3", "4"}, {"20", "es"}});
    EXPECT_EQ(run("th"), "es");
}

TEST_F(LanguageSwitcherTest, ConstructionTakesTheSavedCodeBeforeAnyTable) {
    leaveFile({{"20", "pt"}});
    launch();
    android::ScopedLogCapture capture(false);
    // With initialize left out, the language comes from the saved code alone and every text lookup
    // must fail.
    LanguageSwitcher switcher;
    EXPECT_EQ(switcher.getCurrentLanguage(), LanguageSwitcher::Portugal);
    EXPECT_EQ(switcher.getText("button_ok_key"), "{null}") << "no table loaded yet";
}

TEST_F(LanguageSwitcherTest, TextsByKeyWithTheirFailures) {
    LanguageSwitcher switcher;
    switcher.initialize();
    // Loading adds to the English table rather than replacing it: "button_claim_key" from the
    // resources still answers below.
    switcher.loadLanguage(LanguageSwitcher::English,
                          engine::ValueMap{{"test_stage_key", engine::Value("Stage % of %")}});
    android::ScopedLogCapture capture(false);
    struct Case {
        const char* key;
        std::vector<std::string> arguments;
        const char* text;
    };
    // The number of arguments must equal the number of % marks. "Stage % of %" takes "3" and "250"
    // in order; one argument is too few for it, and one is too many for "Claim", which has no
    // mark.
    const Case cases[] = {
        {"button_claim_key", {}, "Claim"},
        {"OK", {}, "OK"},
        {"Cancel", {}, "Cancel"},
        {"test_stage_key", {"3", "250"}, "Stage 3 of 250"},
        {"test_stage_key", {"3"}, "_invalid_argument"},
        {"button_claim_key", {"3"}, "_invalid_argument"},
        {"no_such_key", {}, "{null}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(switcher.getText(c.key, c.arguments), c.text) << c.key;
    }
    EXPECT_EQ(switcher.getText("test_stage_key"), "_invalid_argument");

    switcher.changeLanguage(LanguageSwitcher::Turkish);
    EXPECT_EQ(switcher.getText("button_claim_key"), "Ödülü al");
    // A key missing from the current language does not fall back to the English table.
    EXPECT_EQ(switcher.getText("test_stage_key"), "{null}") << "English only";
}

TEST_F(LanguageSwitcherTest, AMissingTableReadsNullInItsLanguageOnly) {
    namespace fs = std::filesystem;
    const fs::path root = folder_ / "resources";
    // The new root gets the English table and no other, so the remaining six languages have
    // nothing to load.
    fs::create_directories(root / "configs/en.lproj");
    fs::copy_file(fs::path(FORTARA_TEST_RESOURCES) / "configs/en.lproj/strings.plist",
                  root / "configs/en.lproj/strings.plist");
    engine::FileUtils::getInstance()->setDefaultResourceRootPath(root.string());
    // Paths found under the earlier root must be forgotten before initialize looks for the tables,
    // or the old files could still answer.
    engine::FileUtils::getInstance()->purgeCachedEntries();

    LanguageSwitcher switcher;
    android::ScopedLogCapture capture(false);
    switcher.initialize();
    // The list of supported codes does not depend on which tables were found.
    EXPECT_EQ(switcher.getSupportedLanguageCodes(),
              (std::vector<std::string>{"en", "pt", "ru", "es", "th", "tr", "vi"}));
    EXPECT_EQ(switcher.getText("button_ok_key"), "OK");
    switcher.changeLanguage(LanguageSwitcher::Russian);
    EXPECT_EQ(switcher.getText("button_ok_key"), "{null}");
}

TEST_F(LanguageSwitcherTest, ChangeLanguageStoresTheCodeAndPicksTheFont) {
    // No table is loaded here: the font and the stored code follow from the language itself.
    LanguageSwitcher switcher;
    struct Case {
        const LanguageSwitcher::Language& language;
        const char* font;
    };
    const Case cases[] = {
        {LanguageSwitcher::English, "Press Start.ttf"},   {LanguageSwitcher::Portugal, "Arial Bold.ttf"},
        {LanguageSwitcher::Russian, "Arial Bold.ttf"},    {LanguageSwitcher::Spanish, "Arial Bold.ttf"},
        {LanguageSwitcher::Thai, "Mitr Bold.ttf"},        {LanguageSwitcher::Turkish, "Arial Bold.ttf"},
        {LanguageSwitcher::Vietnamese, "Arial Bold.ttf"},
    };
    for (const Case& c : cases) {
        switcher.changeLanguage(c.language);
        EXPECT_EQ(switcher.getSuitableFontName(), c.font) << c.language.getCode();
        EXPECT_EQ(qv::get<LanguageCode>(), c.language.getCode());
    }
}

TEST_F(LanguageSwitcherTest, TheSettingsWalkGoesThroughTheSevenAndWraps) {
    std::vector<std::string> walk;
    const LanguageSwitcher::Language* language = &LanguageSwitcher::English;
    // Seven languages take eight steps, so the last entry shows the wrap from "vi" back to "en".
    for (int i = 0; i < 8; ++i) {
        walk.push_back(language->getCode());
        language = &LanguageSwitcher::nextLanguage(*language);
    }
    EXPECT_EQ(walk, (std::vector<std::string>{"en", "pt", "ru", "es", "th", "tr", "vi", "en"}));
    EXPECT_EQ(LanguageSwitcher::Unknown.getCode(), "unknown");
    // Unknown is outside the cycle, and stepping on from it enters the cycle at English.
    EXPECT_EQ(LanguageSwitcher::nextLanguage(LanguageSwitcher::Unknown), LanguageSwitcher::English);
    EXPECT_EQ(LanguageSwitcher::languages().size(), 7u);
}

}  // namespace
}  // namespace fortara_test
