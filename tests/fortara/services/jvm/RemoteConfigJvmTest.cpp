// The remote configuration over the Firebase stand-in, as the launch registers it, beside the
// in-memory one of the instant-app edition. The app glue takes the thread's JNI environment
// and the activity handed over at load, hence the real JVM; the crash log and the edition
// question go to a seam Java side.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "firebase/testing/RemoteConfigControl.h"
#include "firebase/testing/TestControl.h"
#include "fixtures/qv/FakePlatformBridge.h"
#include "managers/CrashlyticsAgent.h"
#include "services/ConfigDefaults.h"
#include "services/ConfigFactory.h"
#include "services/FirebaseRemoteConfig.h"
#include "services/NullConfig.h"
#include "services/ServiceLocator.h"

namespace {

namespace testing = firebase::testing;
using fortara::ConfigFactory;
using fortara::ServiceLocator;
using Outcome = testing::FetchOutcome;
using Texts = std::vector<std::string>;

constexpr const char* kAllNetworks = "ADMOB,FACEBOOK,IRONSRC,UNITY";
constexpr const char* kConstructed = "fortara::FirebaseRemoteConfig::FirebaseRemoteConfig()";
constexpr const char* kFetchedTrue =
    "static void fortara::FirebaseRemoteConfig::onFetchCompleted(bool): "
    "[FirebaseRemoteConfig] Fetched result = true";
constexpr const char* kFetchedFalse =
    "static void fortara::FirebaseRemoteConfig::onFetchCompleted(bool): "
    "[FirebaseRemoteConfig] Fetched result = false";

struct CrashLine {
    std::string line;
    std::thread::id thread;
};

class RemoteConfigJvmTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Kept to the end of the process: the crash-log agent holds it from initialize on.
        static auto* platform = new qv_test::FakePlatformBridge;
        platform_ = platform;
        if (!fortara::CrashlyticsAgent::getInstance().isInitialized()) {
            fortara::CrashlyticsAgent::getInstance().initialize();
        }
        platform_->answer("FirebaseCrashlytics_log", [](const std::string& line) {
            std::lock_guard<std::mutex> lock(crashMutex());
            crashLines().push_back(CrashLine{line, std::this_thread::get_id()});
            return std::string();
        });
    }

    void SetUp() override {
        // A file that is never there: values come from the test control or not at all.
        setenv("FORTARA_REMOTE_CONFIG", "/nonexistent/remote_config.json", 1);
        setInstantApp(false);
        ServiceLocator::deregisterConfig();
        testing::reset();
        clearCrashLines();
    }
    void TearDown() override {
        ServiceLocator::deregisterConfig();
        testing::reset();
        unsetenv("FORTARA_REMOTE_CONFIG");
    }

    static void setInstantApp(bool instantApp) {
        platform_->answer("Utils_isInstantApp", instantApp ? "true" : "false");
    }

    // Launch step 14 of the full edition.
    static void registerAtLaunch() {
        ServiceLocator::registerConfig(ConfigFactory::create(ConfigFactory::Type::Remote));
        fortara::initRemoteConfigDefaultValue();
    }

    static std::vector<CrashLine> takeCrashLines() {
        std::lock_guard<std::mutex> lock(crashMutex());
        std::vector<CrashLine> lines;
        lines.swap(crashLines());
        return lines;
    }
    static Texts takeCrashTexts() {
        Texts texts;
        for (const CrashLine& line : takeCrashLines()) {
            texts.push_back(line.line);
        }
        return texts;
    }
    static void clearCrashLines() { takeCrashLines(); }

    static std::size_t fetchCount() { return testing::callsNamed("remote_config::Fetch").size(); }

    static qv_test::FakePlatformBridge* platform_;

private:
    static std::vector<CrashLine>& crashLines() {
        static std::vector<CrashLine> lines;
        return lines;
    }
    static std::mutex& crashMutex() {
        static std::mutex mutex;
        return mutex;
    }
};

qv_test::FakePlatformBridge* RemoteConfigJvmTest::platform_ = nullptr;

// What the readers across the game ask of the configuration, and what they must get before
// any fetch has completed.
struct Read {
    const char* key;
    std::string (*read)(const fortara::ConfigInterface&, const char*);
    const char* expected;
};
std::string readLong(const fortara::ConfigInterface& c, const char* key) {
    return std::to_string(c.getLong(key));
}
std::string readDouble(const fortara::ConfigInterface& c, const char* key) {
    return std::to_string(c.getDouble(key));
}
std::string readString(const fortara::ConfigInterface& c, const char* key) {
    return c.getString(key);
}
const Read kDefaults[] = {
    {"player_lives", readLong, "2"},
    {"player_tank_move_speed_modifier", readDouble, "1.500000"},
    {"player_tank_shoot_rate_modifier", readDouble, "1.500000"},
    {"interstitial_ad_interval", readLong, "60"},
    {"rating_reminder_interval", readLong, "2"},
    {"interstitial_rewarded_interval", readLong, "4"},
    {"notification_interval", readLong, "2"},
    {"ads_native_priority", readString, "ADMOB"},
    {"ads_banner_priority", readString, kAllNetworks},
    {"ads_video_priority", readString, kAllNetworks},
    {"ads_interstitial_priority", readString, kAllNetworks},
    {"test_device_ids", readString, ""},
};

void expectDefaults(const char* context) {
    const fortara::ConfigInterface& config = *ServiceLocator::getConfig();
    for (const Read& r : kDefaults) {
        EXPECT_EQ(r.read(config, r.key), r.expected) << context << ": " << r.key;
    }
}

TEST_F(RemoteConfigJvmTest, BothEditionsAnswerTheDefaultsBeforeAnyFetch) {
    // Full edition: the remote back-end registered and given its defaults; its fetch is held.
    testing::holdFetches();
    registerAtLaunch();
    ASSERT_NE(dynamic_cast<fortara::FirebaseRemoteConfig*>(ServiceLocator::getConfig()), nullptr);
    EXPECT_EQ(testing::heldFetchCount(), 1u);
    EXPECT_EQ(testing::callsNamed("remote_config::SetDefaults").size(), 2u)
        << "the registration's flush and the launch's";
    expectDefaults("full edition");
    EXPECT_EQ(takeCrashTexts(), Texts{kConstructed});

    // Instant-app edition: the launch registers nothing; the first lookup makes the in-memory one.
    ServiceLocator::deregisterConfig();
    EXPECT_EQ(takeCrashTexts(), Texts{kFetchedFalse}) << "the held fetch ends with its back-end";
    testing::reset();
    setInstantApp(true);
    ASSERT_NE(dynamic_cast<fortara::NullConfig*>(ServiceLocator::getConfig()), nullptr);
    expectDefaults("instant-app edition");
    EXPECT_TRUE(testing::calls().empty()) << "the in-memory one never reaches the service";
    EXPECT_TRUE(takeCrashTexts().empty());
}

TEST_F(RemoteConfigJvmTest, ACompletedFetchWritesOnlyItsLineAndTheFetchedKeysAnswerTheirValues) {
    // clang-format off
    const struct {
        const char* name;
        bool instantApp;
        Outcome outcome;
        bool valuesInCode;
        Texts lines;             // written by the completion
        const char* lives;       // then read
        const char* native;
    } kCases[] = {
        {"values",          false, Outcome::Success,   true,  {kFetchedTrue},  "5", "UNITY"},
        {"nothing new",     false, Outcome::Success,   false, {kFetchedFalse}, "2", "ADMOB"},
        {"failed",          false, Outcome::Failure,   true,  {kFetchedFalse}, "2", "ADMOB"},
        {"throttled",       false, Outcome::Throttled, true,  {kFetchedFalse}, "2", "ADMOB"},
        {"invalid",         false, Outcome::Invalid,   true,  {kFetchedFalse}, "2", "ADMOB"},
        {"instant app",     true,  Outcome::Success,   true,  {},              "5", "UNITY"},
    };
    // clang-format on
    for (const auto& c : kCases) {
        testing::reset();
        if (c.valuesInCode) {
            testing::setFetchedValues({{"player_lives", firebase::Variant(std::int64_t{5})},
                                       {"ads_native_priority", firebase::Variant(std::string("UNITY"))}});
        }
        setInstantApp(c.instantApp);
        testing::holdFetches();
        registerAtLaunch();
        fortara::ConfigInterface* registered = ServiceLocator::getConfig();
        clearCrashLines();
        const std::size_t callsBefore = testing::calls().size();

        testing::completeHeldFetches(c.outcome);
        testing::awaitSdkThread();
        const std::vector<CrashLine> lines = takeCrashLines();
        Texts texts;
        for (const CrashLine& line : lines) {
            texts.push_back(line.line);
            EXPECT_NE(line.thread, std::this_thread::get_id())
                << c.name << ": written on the service's thread";
        }
        EXPECT_EQ(texts, c.lines) << c.name;
        Texts serviceCalls;
        const auto calls = testing::calls();
        for (std::size_t i = callsBefore; i < calls.size(); ++i) {
            serviceCalls.push_back(calls[i].name);
        }
        // A future that ended, well or not, is activated; an invalid one is dropped unrun.
        const bool activates = c.outcome != Outcome::Invalid;
        EXPECT_EQ(serviceCalls, activates ? Texts{"remote_config::ActivateFetched"} : Texts{})
            << c.name << ": the completion touches nothing else";
        EXPECT_EQ(ServiceLocator::getConfig(), registered) << c.name;

        const fortara::ConfigInterface& config = *registered;
        EXPECT_EQ(std::to_string(config.getLong("player_lives")), c.lives) << c.name;
        EXPECT_EQ(config.getString("ads_native_priority"), c.native) << c.name;
        EXPECT_EQ(config.getDouble("player_tank_move_speed_modifier"), 1.5) << c.name << ": not fetched";
        EXPECT_EQ(config.getString("ads_banner_priority"), kAllNetworks) << c.name << ": not fetched";

        // Later lookups, registrations' defaults and a second launch do not fetch again.
        fortara::initConfigs();
        fortara::initRemoteConfigDefaultValue();
        EXPECT_EQ(fetchCount(), 1u) << c.name;
        ServiceLocator::deregisterConfig();
        EXPECT_TRUE(takeCrashTexts().empty()) << c.name << ": a completed fetch reports once";
    }
}

TEST_F(RemoteConfigJvmTest, WithoutTheServiceNoFetchStartsAndTheStagedDefaultsAnswer) {
    const struct {
        const char* name;
        bool hideApp;
    } kCases[] = {{"no Firebase app", true}, {"the service refuses", false}};
    for (const auto& c : kCases) {
        testing::reset();
        testing::hideDefaultApp(c.hideApp);
        if (!c.hideApp) {
            testing::setInitializeResult(firebase::remote_config::kInitResultFailedMissingDependency);
        }
        registerAtLaunch();
        EXPECT_EQ(fetchCount(), 0u) << c.name;
        EXPECT_TRUE(testing::callsNamed("remote_config::SetDefaults").empty()) << c.name;
        expectDefaults(c.name);
        ServiceLocator::deregisterConfig();
        EXPECT_EQ(takeCrashTexts(), Texts{kConstructed}) << c.name << ": no fetch line, not even false";
        testing::hideDefaultApp(false);
    }
}

// The service is process-wide and a bridge's destruction stops it: a back-end that replaces
// another must not be left reading a stopped service.
TEST_F(RemoteConfigJvmTest, ASecondRemoteBackEndKeepsTheServiceAndGetsTheAdOrders) {
    testing::holdFetches();
    registerAtLaunch();
    ServiceLocator::getConfig()->setDefaultString("ads_native_priority", "FACEBOOK");
    ServiceLocator::registerConfig(ConfigFactory::create(ConfigFactory::Type::Remote));
    EXPECT_TRUE(testing::callsNamed("remote_config::Terminate").empty());
    EXPECT_EQ(ServiceLocator::getConfig()->getString("ads_native_priority"), "ADMOB")
        << "the registration re-applied the ad orders";
    expectDefaults("after the second registration");
    EXPECT_EQ(fetchCount(), 1u) << "one fetch for the run";

    testing::setFetchedValues({{"player_lives", firebase::Variant(std::int64_t{4})}});
    testing::completeHeldFetches(Outcome::Success);
    testing::awaitSdkThread();
    EXPECT_EQ(ServiceLocator::getConfig()->getLong("player_lives"), 4);
    EXPECT_EQ(takeCrashTexts(), (Texts{kConstructed, kConstructed, kFetchedTrue}));

    ServiceLocator::deregisterConfig();
    EXPECT_EQ(testing::callsNamed("remote_config::Terminate").size(), 1u) << "the last one stops it";
}

// A fetch that never completes: the back-end's destruction reports it once, on the engine
// thread, and a completion that comes later finds nothing to call.
TEST_F(RemoteConfigJvmTest, AFetchStillPendingReportsFalseOnceWhenItsBackEndGoes) {
    testing::holdFetches();
    registerAtLaunch();
    clearCrashLines();
    ServiceLocator::registerConfig(ConfigFactory::create(ConfigFactory::Type::InMemory));
    const std::vector<CrashLine> lines = takeCrashLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].line, kFetchedFalse);
    EXPECT_EQ(lines[0].thread, std::this_thread::get_id());

    testing::completeHeldFetches(Outcome::Success);
    testing::awaitSdkThread();
    EXPECT_TRUE(takeCrashTexts().empty());
    expectDefaults("the in-memory one that replaced it");
}

// The slots go with the process: a fetch still pending then reports during static
// destruction, through what outlives it, and the process ends normally.
TEST_F(RemoteConfigJvmTest, AtProcessExitAPendingFetchReportsAndTheProcessEndsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // re-run in a new process: the JVM has threads
    EXPECT_EXIT(
        {
            platform_->answer("FirebaseCrashlytics_log", [](const std::string& line) {
                std::fprintf(stderr, "crash log: %s\n", line.c_str());
                return std::string();
            });
            testing::holdFetches();
            registerAtLaunch();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "Fetched result = false");
}

}  // namespace
