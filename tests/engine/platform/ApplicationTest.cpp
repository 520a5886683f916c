/*
 * Checks the life of the application object, its background and language state, and which links
 * are handed to the system's opener. Most link tests replace the launcher with a recorder, so no
 * process starts, while the last one runs a small script found through PATH. The application
 * instance, launcher, log sink and environment belong to the whole process. Scoped objects and
 * TearDown therefore put them back, or one test would change the outcome of the next.
 */
#include "engine/platform/Application.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TempFolder.h"
#include "engine/base/Log.h"
#include "engine/platform/UrlOpener.h"

namespace {

using engine::Application;
using engine::Platform;
using engine::UrlOpener;
using enginetest::ScopedEnv;
using enginetest::TempFolder;

// Writes the two change hooks into one list in the order they ran, so a test can compare the whole
// sequence and not just how often each was called.
class TestApplication : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
    std::vector<std::string> calls;
};

TEST(Application, IsTheInstanceWhileItLives) {
    // Holds only if no other test has left an application alive. The inner scope below then ends
    // the object's life before the last check.
    EXPECT_EQ(Application::getInstance(), nullptr);
    {
        TestApplication app;
        EXPECT_EQ(Application::getInstance(), &app);
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
}

// A new application counts as being in the foreground. A notice that does not change the state is
// dropped, so the five calls here leave two entries.
TEST(Application, BackgroundAndForegroundHooksRunOncePerChange) {
    TestApplication app;
    app.notifyWillEnterForeground();  // already in the foreground
    app.notifyDidEnterBackground();
    app.notifyDidEnterBackground();
    EXPECT_TRUE(app.isInBackground());
    app.notifyWillEnterForeground();
    app.notifyWillEnterForeground();
    EXPECT_EQ(app.calls, (std::vector<std::string>{"background", "foreground"}));
}

// LC_ALL is asked before LC_MESSAGES, and that before LANG. The first one that is not empty
// decides even when it names no language: "C" in LC_ALL gives "en" although LANG says "tr_TR". The
// code is the part before the underscore in lower case, so "pt_BR.UTF-8@euro" gives "pt", and a
// single letter falls back to "en".
TEST(Application, LanguageCodeComesFromTheLocaleVariables) {
    const std::optional<std::string> unset;
    const struct {
        std::optional<std::string> lcAll;
        std::optional<std::string> lcMessages;
        std::optional<std::string> lang;
        const char* expected;
    } cases[] = {
        {unset, unset, std::string("ru_RU.UTF-8"), "ru"},
        {unset, std::string("th_TH"), std::string("ru_RU.UTF-8"), "th"},
        {std::string("pt_BR.UTF-8@euro"), std::string("th_TH"), std::string("ru_RU"), "pt"},
        {std::string(""), unset, std::string("VI"), "vi"},          // an empty variable does not count
        {unset, unset, std::string("fil_PH"), "fil"},
        {unset, unset, std::string("C.UTF-8"), "en"},
        {unset, unset, std::string("POSIX"), "en"},
        {std::string("C"), unset, std::string("tr_TR"), "en"},     // the first set variable decides
        {unset, unset, std::string("x"), "en"},
        {unset, unset, unset, "en"},
    };
    // One application serves every row, so the language has to be worked out anew at each call as
    // long as none was set explicitly.
    TestApplication app;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // A null value stands for a variable that is not set, which is a different case from an
        // empty one. The guards end with each round, so no row sees the values of the row before.
        ScopedEnv all("LC_ALL", c.lcAll ? c.lcAll->c_str() : nullptr);
        ScopedEnv messages("LC_MESSAGES", c.lcMessages ? c.lcMessages->c_str() : nullptr);
        ScopedEnv lang("LANG", c.lang ? c.lang->c_str() : nullptr);
        EXPECT_EQ(app.getCurrentLanguageCode(), c.expected);
    }

    ScopedEnv lang("LANG", "ru_RU");
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv messages("LC_MESSAGES", nullptr);
    // An explicit code wins over the environment, and an empty one gives the choice back to it.
    app.setCurrentLanguageCode("es");
    EXPECT_EQ(app.getCurrentLanguageCode(), "es");
    app.setCurrentLanguageCode("");
    EXPECT_EQ(app.getCurrentLanguageCode(), "ru");
}

TEST(Application, ReportsLinuxUnlessOverridden) {
    TestApplication app;
    EXPECT_EQ(app.getTargetPlatform(), Platform::LINUX);
    app.setTargetPlatformForTesting(Platform::ANDROID);
    EXPECT_EQ(app.getTargetPlatform(), Platform::ANDROID);
    // An empty optional removes the override, so the real platform is reported again.
    app.setTargetPlatformForTesting(std::nullopt);
    EXPECT_EQ(app.getTargetPlatform(), Platform::LINUX);
}

// Records each argument list the launcher is given and answers with `answer_`, which lets a test
// play an opener that fails to start. Logged errors are only counted.
class UrlOpenerTest : public testing::Test {
protected:
    void SetUp() override {
        UrlOpener::setLauncherForTesting([this](const std::vector<std::string>& argv) {
            launched_.push_back(argv);
            return answer_;
        });
        engine::setLogSink([this](bool isError, const std::string&) { errors_ += isError ? 1 : 0; });
    }
    void TearDown() override {
        // Both hooks capture this fixture, so they have to go before it is destroyed.
        UrlOpener::setLauncherForTesting(nullptr);
        engine::setLogSink(nullptr);
    }

    std::vector<std::vector<std::string>> launched_;
    bool answer_ = true;
    int errors_ = 0;
};

TEST_F(UrlOpenerTest, HandsOnOnlyWebAndGameAppLinks) {
    const struct {
        std::string url;
        bool handedOn;
    } cases[] = {
        {"https://play.google.com/store/apps/details?id=com.example.tank", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM/a", true},
        {"https://example.com/$(id)`id`;|&", true},  // no shell sees it
        {"fb://page/123456789", true},
        {"twitter://user?id=42", true},
        {"market://details?id=com.example.tank", true},
        {"https:/example.com", false},
        {"https:///etc/passwd", false},
        {"http:", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"intent://scan#Intent;end", false},
        {"ftp://example.com", false},
        {"example.com", false},
        {"", false},
        {"-https://example.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--help", false},
        {"https://example.com/\x7f", false},
        {std::string("https://example.com/\0x", 21), false},
        {"https://example.com/" + std::string(UrlOpener::kMaxUrlLength, 'a'), false},
    };
    TestApplication app;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Cleared for each row, so the checks below count one link alone: one launch when it is
        // handed on, or no launch and one logged error when it is refused.
        launched_.clear();
        errors_ = 0;
        EXPECT_EQ(UrlOpener::isAllowed(c.url), c.handedOn);
        EXPECT_EQ(app.openURL(c.url), c.handedOn);
        if (c.handedOn) {
            ASSERT_EQ(launched_.size(), 1U);
            EXPECT_EQ(launched_[0], (std::vector<std::string>{"xdg-open", c.url}));
        } else {
            EXPECT_TRUE(launched_.empty());
            EXPECT_EQ(errors_, 1);
        }
    }
}

TEST_F(UrlOpenerTest, ReportsAnOpenerThatCouldNotStart) {
    // The link itself is allowed, so the launcher is called once. Its false becomes the result,
    // without a second try.
    answer_ = false;
    EXPECT_FALSE(UrlOpener::open("https://example.com"));
    EXPECT_EQ(launched_.size(), 1U);
}

// Starts a real process: a stand-in xdg-open on PATH that records its arguments.
TEST(UrlOpenerProcess, StartsTheOpenerWithTheLinkAsOneArgument) {
    TempFolder bin;
    const std::string record = bin.path() + "args.txt";
    // The script prints each argument in its own brackets, so a link split in two would show as
    // two lines. It writes to a side file and renames that when complete, so the loop below never
    // reads half a record. mv needs its full path because PATH holds only this folder.
    const std::string opener = bin.put("xdg-open", "#!/bin/sh\nprintf '[%s]\\n' \"$@\" > '" + record +
                                                       ".part' && /bin/mv '" + record + ".part' '" + record + "'\n");
    ASSERT_EQ(::chmod(opener.c_str(), 0755), 0);
    ScopedEnv path("PATH", bin.path().c_str());

    // A shell would expand the $(...) part and end the command at the semicolon, so the recorded
    // text would no longer match. ${IFS} takes the place of a space, which would get the link
    // refused.
    const std::string url = "https://example.com/a?b=1&c=$(touch${IFS}" + bin.path() + "pwned);d";
    ASSERT_TRUE(UrlOpener::open(url));
    std::string recorded;
    // The script runs in a process of its own and may finish after open() has returned, so the
    // record is polled for up to 500 times 10 ms, or 5 s.
    for (int i = 0; i < 500 && recorded.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        recorded = TempFolder::read(record);
    }
    EXPECT_EQ(recorded, "[" + url + "]\n");
    EXPECT_FALSE(std::filesystem::exists(bin.path() + "pwned"));

    // No opener can be found in this folder, and the failed start has to come back as false. This
    // guard ends before the outer one, so PATH returns to its first value in two steps.
    ScopedEnv noOpener("PATH", "/nonexistent");
    engine::setLogSink([](bool, const std::string&) {});
    EXPECT_FALSE(UrlOpener::open("https://example.com"));
    engine::setLogSink(nullptr);
}

}  // namespace
