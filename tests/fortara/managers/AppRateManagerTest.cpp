// The rate-prompt bookkeeping over the game's saved items, on the engine's manual clock: starts
// of the app under version codes, the player's answers, and when the prompt may show.
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PreferencesFixture.h"
#include "engine/platform/UrlOpener.h"
#include "managers/AppRateManager.h"

namespace fortara_test {
namespace {

namespace saved = fortara::saved;
using fortara::AppRate;

constexpr std::int64_t kDay = 86'400;
// Every script starts its clock here, in seconds, and writes its other times as offsets from it,
// so a failed check reads as a distance from the first start.
constexpr std::int64_t kT0 = 1'700'000'000;
// The two ends of the signed 64-bit range, held as text because an Edit step writes an item's raw
// text.
constexpr const char* kMin64 = "-9223372036854775808";
constexpr const char* kMax64 = "9223372036854775807";

// One step of a script: a start of the app, an answer, the clock, a raw edit of the file's
// item, or a check.
struct Step {
    // The kind decides which of the fields below run() reads; the others keep their defaults and
    // are ignored.
    enum Kind { Start, Answer, ClockAt, Edit, Shows, Items } kind;
    std::string text;                   // Start: the version code; Edit: the item's text
    std::int64_t number = 0;            // ClockAt: seconds; Edit: the item; Items: item 6
    AppRate rate = AppRate::Undecided;  // Answer; Items: item 7
    bool shows = false;
    std::uint64_t starts = 0;  // Items: item 5
    std::uint64_t later = 0;   // Items: item 8
};

// These helpers fill Step by position: kind, text, number, rate, shows, starts, later. Fields left
// off the end take their defaults, so inserting or reordering fields in Step means changing each
// helper too.
Step start(const std::string& version) {
    return {Step::Start, version};
}
Step answer(AppRate rate) {
    return {Step::Answer, "", 0, rate};
}
Step at(std::int64_t seconds) {
    return {Step::ClockAt, "", seconds};
}
// The item's number goes into the number field and is cast to a qv::DataId when the step runs.
Step edit(std::int64_t item, const std::string& text) {
    return {Step::Edit, text, item};
}
Step shows(bool expected) {
    return {Step::Shows, "", 0, AppRate::Undecided, expected};
}
// Items 5 to 8 as the saved data holds them.
Step items(std::uint64_t starts, std::int64_t decided, AppRate state, std::uint64_t later) {
    // The arguments follow the item numbers, not the order of Step's fields: the decision time
    // lands in number and the state in rate, while false only fills the unused shows so that the
    // two counts reach their places.
    return {Step::Items, "", decided, state, false, starts, later};
}

class AppRateManagerTest : public PreferencesTest {
protected:
    // The base fixture comes first because the Java side and the clock used here belong to it. The
    // launcher records each command line and reports success, so a test can count the pages opened
    // without a browser starting.
    void SetUp() override {
        PreferencesTest::SetUp();
        javaSide().answer("Utils_getVersionCode", "12");
        engine::UrlOpener::setLauncherForTesting([this](const std::vector<std::string>& argv) {
            opened_.push_back(argv);
            return true;
        });
        setClock(kT0);
    }
    // The launcher captures this fixture, so it is taken out before the fixture goes away. The
    // manager is dropped while the base fixture is still set up.
    void TearDown() override {
        engine::UrlOpener::setLauncherForTesting({});
        manager_.reset();
        PreferencesTest::TearDown();
    }

    // The engine's clock counts microseconds while the scripts count seconds. A script may go
    // below zero: at(-10) sets -10,000,000 microseconds, ten seconds before the epoch.
    void setClock(std::int64_t seconds) { clock_.setWallClockMicros(seconds * 1'000'000); }

    // A new process: the saved data reopens from its file and a new manager starts.
    fortara::AppRateManager& startApp(const std::string& version) {
        // The version has to be answered before initialize(), which compares it with the saved one
        // and counts the start. The returned reference lasts until the next startApp() or until
        // manager_ is reset.
        javaSide().answer("Utils_getVersionCode", version);
        launch();
        manager_ = std::make_unique<fortara::AppRateManager>();
        manager_->initialize();
        return *manager_;
    }

    // Plays the steps in order against the one current manager. Answer and Shows steps use
    // manager_ directly, so a script has to begin with a Start step. The trace gives the script's
    // name and the step's index from 0, which is how a failure inside the shared loop is found.
    void run(const char* name, const std::vector<Step>& script) {
        for (std::size_t i = 0; i < script.size(); ++i) {
            const Step& step = script[i];
            SCOPED_TRACE(std::string(name) + ", step " + std::to_string(i));
            switch (step.kind) {
                case Step::Start:
                    startApp(step.text);
                    break;
                case Step::Answer:
                    manager_->setRate(step.rate);
                    break;
                case Step::ClockAt:
                    setClock(step.number);
                    break;
                case Step::Edit:
                    // This goes round the manager, so a script can store values that setRate() is
                    // not asked for here, such as state 4 or a decision time at the end of the
                    // 64-bit range.
                    writeItem(static_cast<qv::DataId>(step.number), "", step.text);
                    break;
                case Step::Shows:
                    EXPECT_EQ(manager_->canShow(), step.shows);
                    break;
                case Step::Items:
                    // The items are read from the saved data, not from the manager, so the check
                    // covers what was stored rather than what the manager may remember.
                    EXPECT_EQ(qv::get<saved::LaunchesOfVersion>(), step.starts);
                    EXPECT_EQ(qv::get<saved::RateDecisionTime>(), step.number);
                    EXPECT_EQ(qv::get<saved::RateState>(), step.rate);
                    EXPECT_EQ(qv::get<saved::RateLaterCount>(), step.later);
                    break;
            }
        }
    }

    std::unique_ptr<fortara::AppRateManager> manager_;
    std::vector<std::vector<std::string>> opened_;
};

// Each case is a whole script, so a new rule is covered by adding a row. Most scripts check just
// before and just at a limit, or repeat a check after a restart, to show that the answer comes
// from the saved items.
TEST_F(AppRateManagerTest, StartsAndAnswersDecideWhenThePromptShows) {
    // In the remind-later script the prompt is still hidden at t + 86,399 seconds and shows at t +
    // 86,400. The second answer, given at that moment, moves item 6 there and makes the later
    // count 2, so t + 2 * kDay - 1 is again one second short of a full day.
    const std::int64_t t = kT0 + 5000;  // a remind-later answer
    const struct {
        const char* name;
        std::vector<Step> script;
    } cases[] = {
        // Item 6 is written by the start itself, not by its first read later on.
        {"first start ever", {start("12"), at(kT0 + 5), items(1, kT0, AppRate::Undecided, 0), shows(true)}},
        {"second start of the same version",
         {start("12"), at(kT0 + 50), answer(AppRate::RemindLater), at(kT0 + 100), start("12"),
          items(2, kT0 + 50, AppRate::RemindLater, 1)}},
        {"a new version forgets the answer, not the later count",
         {start("12"), at(kT0 + 10), answer(AppRate::RemindLater), at(kT0 + 20), answer(AppRate::Declined),
          start("12"), shows(false), at(kT0 + 30), start("13"), items(1, kT0 + 30, AppRate::Undecided, 1),
          shows(true)}},
        {"remind later waits one whole day",
         {start("12"), at(t), answer(AppRate::RemindLater), items(1, t, AppRate::RemindLater, 1),
          at(t + kDay - 1), shows(false), at(t + kDay), shows(true), answer(AppRate::RemindLater),
          items(1, t + kDay, AppRate::RemindLater, 2), at(t + 2 * kDay - 1), shows(false)}},
        {"rated stays rated until another version",
         {start("12"), answer(AppRate::Rated), at(kT0 + 400 * kDay), shows(false), start("12"), shows(false),
          start("13"), shows(true)}},
        {"declined stays declined until another version",
         {start("12"), answer(AppRate::Declined), at(kT0 + 400 * kDay), shows(false), start("12"),
          shows(false), start("13"), shows(true)}},
        {"a clock set back hides an undecided prompt until it passes again",
         {start("12"), at(kT0 - 1), shows(false), at(kT0 - kDay), shows(false), at(kT0), shows(true)}},
        // Differences that do not fit 64 bits count as far past or far future by their sign.
        {"a decision at the earliest time is far past",
         {start("12"), edit(6, kMin64), shows(true), edit(7, "2"), shows(true)}},
        {"a decision at the latest time is far future",
         {start("12"), edit(6, kMax64), shows(false), at(-10), shows(false), edit(7, "2"), shows(false)}},
        {"before the epoch, a decision at the earliest time is still past",
         {start("12"), at(-10), edit(6, kMin64), shows(true)}},
        {"an answer no prompt gives never shows",
         {start("12"), edit(7, "4"), shows(false), edit(7, "-1"), shows(false), edit(7, "0"), shows(true)}},
    };
    for (const auto& c : cases) {
        // Each script starts on a fresh install: no saved file, no backup.
        store_.reset();
        // The saved data and the manager are let go before their files are removed, so neither
        // carries the last script's items into the next one.
        manager_.reset();
        for (const auto& file : std::filesystem::directory_iterator(folder_)) {
            std::filesystem::remove_all(file.path());
        }
        // A script may leave the clock far ahead, as the rated one does at 400 days, and the next
        // one counts its times from kT0.
        setClock(kT0);
        run(c.name, c.script);
    }
}

// One manager takes the three answers in turn, so the test also shows that an answer replaces the
// one before it in the saved state.
TEST_F(AppRateManagerTest, OnlyARatingOpensTheStorePageOnce) {
    const struct {
        AppRate rate;
        std::size_t opens;
    } cases[] = {
        {AppRate::Rated, 1},
        {AppRate::RemindLater, 0},
        {AppRate::Declined, 0},
    };
    fortara::AppRateManager& manager = startApp("12");
    for (const auto& c : cases) {
        // Cleared for each answer, so the count belongs to that answer alone. The last row opens
        // nothing, which leaves the list empty for the single openUrl() check after the loop; a
        // row that opens the page must not be put last.
        opened_.clear();
        manager.setRate(c.rate);
        EXPECT_EQ(opened_.size(), c.opens) << static_cast<int>(c.rate);
        EXPECT_EQ(qv::get<saved::RateState>(), c.rate);
    }
    manager.openUrl();
    ASSERT_EQ(opened_.size(), 1u);
    // The program and the page are separate arguments, not one shell command line.
    EXPECT_EQ(opened_[0], (std::vector<std::string>{"xdg-open", fortara::settings::FORTARA_STORE_PAGE}));
}

// The assertion lines this manager wrote.
std::size_t assertionLines(const android::ScopedLogCapture& capture) {
    std::size_t count = 0;
    for (const auto& entry : capture.entries(ANDROID_LOG_ERROR, "qvkit")) {
        // The line has to begin with the assertion text and also name AppRateManager, so
        // assertions from other code under the same log tag are not counted.
        if (entry.text.find("assertion failed") == 0 &&
            entry.text.find("AppRateManager") != std::string::npos) {
            ++count;
        }
    }
    return count;
}

TEST_F(AppRateManagerTest, BeforeInitializeEachCallWritesOneAssertionLineAndStillWorks) {
    // Opens the saved data without startApp(), which would initialize the manager.
    launch();
    fortara::AppRateManager manager;
    android::ScopedLogCapture capture(false);

    EXPECT_TRUE(manager.canShow());
    // The capture spans the whole test, so the expected counts add up: 1, 2, then 3, one more for
    // each call.
    EXPECT_EQ(assertionLines(capture), 1u);

    setClock(kT0 + 7);
    manager.setRate(AppRate::RemindLater);
    EXPECT_EQ(assertionLines(capture), 2u);
    EXPECT_EQ(qv::get<saved::RateState>(), AppRate::RemindLater);
    EXPECT_EQ(qv::get<saved::RateDecisionTime>(), kT0 + 7);
    EXPECT_EQ(qv::get<saved::RateLaterCount>(), 1u);
    // The clock still stands at the moment of the remind-later answer, so none of the one-day wait
    // has passed.
    EXPECT_FALSE(manager.canShow());
    EXPECT_EQ(assertionLines(capture), 3u);
}

TEST_F(AppRateManagerTest, ASecondInitializeWritesOneAssertionLineAndChangesNothing) {
    fortara::AppRateManager& manager = startApp("12");
    manager.setRate(AppRate::Declined);
    // Were it counted, the changed version would reset the answer.
    javaSide().answer("Utils_getVersionCode", "13");
    // Begun after startApp() and setRate(), so the one line counted below can only come from the
    // second initialize().
    android::ScopedLogCapture capture(false);

    manager.initialize();

    EXPECT_EQ(assertionLines(capture), 1u);
    // The saved version is still 12 and the start count still 1, so the second call did not take
    // in the new version at all.
    EXPECT_EQ(qv::get<saved::LastVersionCode>(), "12");
    EXPECT_EQ(qv::get<saved::LaunchesOfVersion>(), 1u);
    EXPECT_EQ(qv::get<saved::RateState>(), AppRate::Declined);
    EXPECT_FALSE(manager.canShow());
}

}  // namespace
}  // namespace fortara_test
