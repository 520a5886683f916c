// The platform queries and the density against the real JVM and the Java part's desktop
// device profile.
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "android/jvm/JavaTestControl.h"
#include "fixtures/qv/FakePlatformBridge.h"
#include "qv/core/MessageBridge.h"
#include "qv/core/Metrics.h"
#include "qv/core/PlatformUtils.h"
#include "qv/core/UiThread.h"

namespace {

using android::JavaTestControl;
using qv::core::Metrics;
namespace core = qv::core;

// One snapshot of the platform answers, so that a whole device profile can be compared in a single
// step.
struct Answers {
    std::string versionName, versionCode, applicationName;
    bool tablet, connected, instantApp, installed;
    core::SafeInset inset;
    float density;
};

// Asks all the queries afresh. The order must match the members of Answers: neighbours share a
// type, so two swapped strings or bools would still compile. The installed flag is about
// com.example.friend, which the tablet profile lists and the desktop default does not.
Answers ask() {
    return Answers{core::getVersionName(),
                   core::getVersionCode(),
                   core::getApplicationName(),
                   core::isTablet(),
                   core::testConnection(),
                   core::isInstantApp(),
                   core::isApplicationInstalled("com.example.friend"),
                   core::getSafeInset(),
                   Metrics::getDensity()};
}

// Compares a, the actual answers, with e, the expected ones, member by member. EXPECT lets the
// comparison go on after a mismatch, so one run reports all the answers that differ, with the
// profile's name.
void expectAnswers(const Answers& a, const Answers& e, const char* profile) {
    EXPECT_EQ(a.versionName, e.versionName) << profile;
    EXPECT_EQ(a.versionCode, e.versionCode) << profile;
    EXPECT_EQ(a.applicationName, e.applicationName) << profile;
    EXPECT_EQ(a.tablet, e.tablet) << profile;
    EXPECT_EQ(a.connected, e.connected) << profile;
    EXPECT_EQ(a.instantApp, e.instantApp) << profile;
    EXPECT_EQ(a.installed, e.installed) << profile;
    EXPECT_EQ(a.inset.left, e.inset.left) << profile;
    EXPECT_EQ(a.inset.right, e.inset.right) << profile;
    EXPECT_EQ(a.inset.top, e.inset.top) << profile;
    EXPECT_EQ(a.inset.bottom, e.inset.bottom) << profile;
    EXPECT_FLOAT_EQ(a.density, e.density) << profile;
}

// The answers when no profile is set. Tests of partial profiles copy this value and change just
// the members they override.
const Answers kDesktop{"1.0.0", "1", "Fortara", false, true, false, false, {0, 0, 0, 0}, 1.0f};

// Changes all the answers in Answers except the left and right insets, so a member that was not
// read would show up as its default. The version code is a JSON number here but comes back as the
// text "57".
constexpr const char* kTabletProfile = R"({
    "version_name": "2.4.1", "version_code": 57, "application_name": "Fortara HD",
    "tablet": true, "connected": false, "instant_app": true,
    "installed_applications": ["com.example.friend"],
    "safe_inset": {"left": 0, "right": 0, "top": 44, "bottom": 34},
    "density": 2.75, "device_id": "tablet-7"
})";
const Answers kTablet{"2.4.1", "57", "Fortara HD", true, false, true, true, {0, 0, 44, 34}, 2.75f};

class PlatformJvmTest : public ::testing::Test {
protected:
    void SetUp() override { JavaTestControl::reset(); }
    void TearDown() override {
        // Waiting first keeps late UI-thread work of this test from running after the reset, when
        // it could disturb the next test.
        JavaTestControl::awaitUiThread();
        JavaTestControl::reset();
        for (const std::string& path : files_) {
            std::remove(path.c_str());
        }
    }

    // Writes a profile file and notes its path for removal. The process id in the name keeps test
    // processes that run at the same time apart. The temporary stream is destroyed at the end of
    // its statement, so the content is written and the file closed before the path is used. A
    // repeated name overwrites the earlier file.
    std::string file(const std::string& name, const std::string& content) {
        const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "-" + name;
        std::ofstream(path) << content;
        files_.push_back(path);
        return path;
    }

    std::vector<std::string> files_;
};

TEST_F(PlatformJvmTest, DesktopProfileAndItsOverrides) {
    {
        // The capture covers just this block: the defaults must not log any error, under any tag.
        android::ScopedLogCapture capture(false);
        expectAnswers(ask(), kDesktop, "defaults");
        EXPECT_TRUE(capture.entries(ANDROID_LOG_ERROR).empty());
    }
    JavaTestControl::deviceProfile(kTabletProfile);
    expectAnswers(ask(), kTablet, "tablet");
    Metrics::initialize(2.0f);
    // The profile's density is 2.75, so 4 dip are 4 * 2.75 = 11 pixels.
    EXPECT_FLOAT_EQ(Metrics::fromDip(4.0f).toPixel(), 11.0f);
    // With the 2.0 given to initialize, 11 points are 22 pixels, and 22 / 2.75 = 8 dip.
    EXPECT_FLOAT_EQ(Metrics::fromPoint(11.0f).toDip(), 8.0f);
    // Replaces the 2.0 so that it does not carry over into later tests.
    Metrics::initialize(0.0f);

    JavaTestControl::deviceProfileFile(file("tablet.json", kTabletProfile));
    expectAnswers(ask(), kTablet, "tablet file");
    // This file follows the tablet profile, yet the other answers are expected to be the desktop
    // ones: a new profile replaces the old one as a whole and is not merged into it.
    JavaTestControl::deviceProfileFile(file("offline.json", R"({"connected": false})"));
    Answers offline = kDesktop;
    offline.connected = false;
    expectAnswers(ask(), offline, "offline file: the other members keep their defaults");
    // The number 57.0 must come back as "57" without its fraction, and 2e0 as a density of 2.
    JavaTestControl::deviceProfile(R"({"tablet": null, "version_code": 57.0, "density": 2e0})");
    Answers numbers = kDesktop;
    numbers.versionCode = "57";
    numbers.density = 2.0f;
    expectAnswers(ask(), numbers, "a null member keeps its default; numbers in any JSON form");
    // Texts a lenient reader would take: the profile is read strictly.
    for (const char* bad : {"{\"tablet\": tru", "[1, 2]", "", "{tablet: true}", "{'tablet': true}",
                            "{\"tablet\": true} {\"connected\": false}", "{\"tablet\": true} x",
                            "{\"tablet\": true, \"density\": NaN}"}) {
        JavaTestControl::deviceProfileFile(file("bad.json", bad));
        // A profile that cannot be read is dropped whole. Several of these texts contain a
        // readable "tablet": true, and still the tablet answer must stay false.
        expectAnswers(ask(), kDesktop, bad);
    }
    JavaTestControl::deviceProfileFile(::testing::TempDir() + "no-such-profile.json");
    expectAnswers(ask(), kDesktop, "missing file");
}

TEST_F(PlatformJvmTest, RequestsAreRecordedNotCarriedOut) {
    JavaTestControl::deviceProfile(R"({"installed_applications": ["com.example.friend"]})");
    // Watching a tag records its messages while the device profile goes on answering, which is why
    // the calls below can still return true or false.
    for (const char* tag : {"Utils_sendMail", "Utils_showInstallPrompt", "Utils_openApplication"}) {
        JavaTestControl::watch(tag);
    }
    EXPECT_TRUE(core::sendMail("a", "b", "c"));
    EXPECT_TRUE(core::openApplication("com.example.friend"));
    EXPECT_FALSE(core::openApplication("com.example.absent"));
    core::showInstallPrompt("https://example.com/fortara", "instant");
    using Messages = std::vector<std::optional<std::string>>;
    // The arguments are recipient, subject and body, but the JSON library sorts object keys by
    // name, so body comes first in the text.
    EXPECT_EQ(JavaTestControl::received("Utils_sendMail"),
              Messages{R"({"body":"c","recipient":"a","subject":"b"})"});
    EXPECT_EQ(JavaTestControl::received("Utils_showInstallPrompt"),
              Messages{R"({"referrer":"instant","url":"https://example.com/fortara"})"});
    EXPECT_EQ(JavaTestControl::received("Utils_openApplication"),
              (Messages{"com.example.friend", "com.example.absent"}));
    // Unlike received, which is asked tag by tag, this list holds the requests of all tags in the
    // order they were made, including the one for an application that is not installed.
    EXPECT_EQ(JavaTestControl::actions(),
              (std::vector<std::string>{
                  R"(sendMail {"body":"c","recipient":"a","subject":"b"})",
                  "openApplication com.example.friend",
                  "openApplication com.example.absent (not installed)",
                  R"(showInstallPrompt {"referrer":"instant","url":"https://example.com/fortara"})",
              }));
    JavaTestControl::deviceProfile(R"({"can_send_mail": false})");
    EXPECT_FALSE(core::sendMail("a", "b", "c")) << "no mail app";
}

// The id is not returned but handed to a callback on the UI thread. Two requests with the same
// callback check that each gets a tag of its own and is answered once.
TEST_F(PlatformJvmTest, DeviceIdArrivesLaterOnTheUiThread) {
    JavaTestControl::deviceProfile(kTabletProfile);
    JavaTestControl::watch("Utils_getDeviceId");
    const auto caller = std::this_thread::get_id();
    std::mutex mutex;
    std::vector<std::string> ids;
    // Counts the callbacks that ran on a thread other than the caller's and were told by Java that
    // it is the main one. It is atomic because the callbacks run while the test's own thread goes
    // on.
    std::atomic<int> offCallerOnUi{0};
    auto callback = [&](const std::string& id) {
        offCallerOnUi += std::this_thread::get_id() != caller && core::isMainThread();
        std::lock_guard<std::mutex> guard(mutex);
        ids.push_back(id);
    };
    core::getDeviceId(callback);
    core::getDeviceId(callback);
    {
        std::lock_guard<std::mutex> guard(mutex);
        // The callbacks may run before or after this point, so 0, 1 and 2 are all valid here; more
        // than 2 would mean a request was answered twice.
        EXPECT_LE(ids.size(), 2u);
    }
    // After this wait both callbacks have run, so ids can be read without the lock.
    JavaTestControl::awaitUiThread();
    EXPECT_EQ(ids, (std::vector<std::string>{"tablet-7", "tablet-7"}));
    EXPECT_EQ(offCallerOnUi.load(), 2);

    const auto received = JavaTestControl::received("Utils_getDeviceId");
    ASSERT_EQ(received.size(), 2u);
    std::vector<std::string> tags;
    for (const auto& message : received) {
        // With false as the last argument, a malformed text gives a discarded value instead of an
        // exception. That value is not an object, so the assertion below reports it.
        const auto json = nlohmann::json::parse(message.value_or(""), nullptr, false);
        ASSERT_TRUE(json.is_object() && json.size() == 1 && json["callback_id"].is_string()) << *message;
        tags.push_back(json["callback_id"]);
        EXPECT_EQ(*message, "{\"callback_id\":\"" + tags.back() + "\"}");
        EXPECT_FALSE(core::MessageBridge::getInstance().findHandler(tags.back())) << "deregistered after use";
    }
    // The two requests came one after the other with nothing between them that takes a tag, so
    // their numbers must be neighbours.
    EXPECT_EQ(qv_test::tagNumber(tags[1]), qv_test::tagNumber(tags[0]) + 1);
    // The handler was removed after its first use. A second answer to the same tag therefore gets
    // the empty text and adds no third id.
    EXPECT_EQ(JavaTestControl::callNative(tags[1], "again"), std::optional<std::string>(""));
    EXPECT_EQ(ids.size(), 2u);
}

TEST_F(PlatformJvmTest, BooleanRepliesThroughTheRealBridge) {
    const struct {
        const char* reply;
        bool expected;
    } replies[] = {{"true", true}, {"false", false}, {"True", false}, {"true ", false}, {"", false}};
    for (const auto& r : replies) {
        // The scripted answer takes the place of the one the device profile would give for this
        // tag.
        JavaTestControl::answer("Utils_isTablet", r.reply);
        EXPECT_EQ(core::isTablet(), r.expected) << "\"" << r.reply << "\"";
    }
    // A null reply becomes the empty text, which does not count as true. The desktop default for
    // this query is true, so the false must come from the null.
    JavaTestControl::answerNull("Utils_testConnection");
    EXPECT_FALSE(core::testConnection());
}

TEST_F(PlatformJvmTest, BrokenRepliesFallBackWithAnErrorLine) {
    // The scripts are function pointers, which works because their lambdas capture nothing. Each
    // one sets both tags, so it also replaces what the round before had scripted.
    const struct {
        const char* name;
        void (*script)();
    } scripts[] = {
        {"empty", [] {
             JavaTestControl::answer("Utils_getSafeInset", "");
             JavaTestControl::answer("Metrics_getDensity", "");
         }},
        {"malformed", [] {
             JavaTestControl::answer("Utils_getSafeInset", "{\"left\":1,");
             JavaTestControl::answer("Metrics_getDensity", "dense");
         }},
        {"Java exception", [] {
             JavaTestControl::throwException("Utils_getSafeInset", "no window");
             JavaTestControl::throwException("Metrics_getDensity", "no display");
         }},
    };
    for (const auto& s : scripts) {
        s.script();
        // The capture starts after the script has run, so it counts just what the two queries log.
        android::ScopedLogCapture capture(false);
        const core::SafeInset inset = core::getSafeInset();
        EXPECT_EQ(inset.left + inset.right + inset.top + inset.bottom, 0) << s.name;
        EXPECT_FLOAT_EQ(Metrics::getDensity(), 1.0f) << s.name;
        // The inset query and the density query log one line each when their reply cannot be used,
        // which makes two per round, also when Java threw an exception.
        EXPECT_EQ(capture.entries(ANDROID_LOG_ERROR, "qvkit").size(), 2u) << s.name;
    }
}

}  // namespace
