/*
 * Checks the remote config bridge against a scripted service: defaults and typed reads, fetches
 * with their activation, and destruction while fetches are out. Controls that are global to the
 * process choose whether the service starts and how and when a fetch ends, so they are set before
 * the step they affect and reset between cases. A fetch's callback can run on the caller's thread,
 * on the SDK thread or inside the bridge's destructor. Tests that cross threads therefore wait for
 * the SDK thread or for a promise before they read results.
 */
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "firebase/remote_config/RemoteConfig.h"
#include "firebase/testing/RemoteConfigControl.h"
#include "firebase/testing/TestControl.h"
#include "qv/firebase/FinishesWithin.h"
#include "qv/firebase/remote_config/Bridge.h"

namespace {

namespace testing = firebase::testing;
using qv::firebase::remote_config::Bridge;
using qv::firebase::remote_config::FetchFailureReason;
using qv::firebase::remote_config::FetchStatus;
using Outcome = firebase::testing::FetchOutcome;

// Upper bound for any single wait; it is reached only when a callback is lost or a call deadlocks.
constexpr std::chrono::seconds kWaitLimit{10};
// Enough rounds for the SDK thread's completions to meet each step of a destruction.
constexpr int kRaceRounds = 300;

// The states a bridge can be in after initialize: it returns true for Initialised and false for
// the other two.
enum class Start { NoApp, ServiceRefuses, Initialised };
const Start kStarts[] = {Start::NoApp, Start::ServiceRefuses, Start::Initialised};

const char* nameOf(Start start) {
    switch (start) {
        case Start::NoApp:
            return "no app";
        case Start::ServiceRefuses:
            return "service refuses";
        case Start::Initialised:
            return "initialised";
    }
    return "";
}

// Records a fetch callback's answers and the threads they came on.
struct FetchSpy {
    // Atomic because the callback may run on the SDK thread while the test thread reads the count.
    std::atomic<int> calls{0};
    std::atomic<bool> last{false};
    // Lets a test block until the first answer instead of polling the count.
    std::promise<bool> first;

    // The returned function keeps a plain pointer to this spy, so the spy has to live until its
    // last fetch has answered. Several functions may be taken from one spy; they share its count.
    std::function<void(bool)> callback() {
        return [this](bool activated) {
            // Stored before the count goes up, so a reader that sees the new count also sees the
            // answer that belongs to it.
            last = activated;
            // fetch_add returns the old count, so 0 marks the first call. A promise accepts one
            // value and throws on a second, so later calls only count.
            if (calls.fetch_add(1) == 0) {
                first.set_value(activated);
            }
        };
    }
};

// Gives each test clean service controls and a temporary folder of its own for the remote values
// file.
class RemoteConfigBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::reset();
        // Has to be a writable array: mkdtemp replaces the six X characters in place with the name
        // it chose.
        char folder[] = "/tmp/remote_config_test_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        valuesFile_ = folder_ + "/remote_config.json";
        // Names a file that does not exist yet; a fetch finds values there only after writeValues
        // has made it.
        setenv("FORTARA_REMOTE_CONFIG", valuesFile_.c_str(), 1);
    }
    void TearDown() override {
        testing::reset();
        unsetenv("FORTARA_REMOTE_CONFIG");
        std::remove(valuesFile_.c_str());
        // rmdir removes only an empty folder, so the values file has to go first.
        rmdir(folder_.c_str());
    }

    // Makes a bridge in the asked state. The obstacles are in place only while initialize runs and
    // are lifted before returning, so a test can make a refused bridge first and a working one
    // after it.
    std::unique_ptr<Bridge> makeBridge(Start start) {
        testing::hideDefaultApp(start == Start::NoApp);
        if (start == Start::ServiceRefuses) {
            testing::setInitializeResult(firebase::remote_config::kInitResultFailedMissingDependency);
        }
        auto bridge = std::make_unique<Bridge>();
        EXPECT_EQ(bridge->initialize(), start == Start::Initialised) << nameOf(start);
        testing::hideDefaultApp(false);
        testing::setInitializeResult(firebase::remote_config::kInitResultSuccess);
        return bridge;
    }

    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before a later fetch opens it.
    void writeValues(const std::string& text) { std::ofstream(valuesFile_) << text; }

    // One string per SetDefaults call, its arguments joined by spaces, such as "a=int:1
    // b=string:x". The size of the result is thus the number of flushes that reached the service.
    static std::vector<std::string> sentDefaults() {
        std::vector<std::string> flat;
        for (const auto& call : testing::callsNamed("remote_config::SetDefaults")) {
            std::string joined;
            for (const std::string& arg : call.args) {
                joined += (joined.empty() ? "" : " ") + arg;
            }
            flat.push_back(joined);
        }
        return flat;
    }

    std::string folder_;
    std::string valuesFile_;
};

// ---- defaults and typed reads

enum class Read { Bool, Long, Double, String };

// Turns each typed read into text so that one table can hold all expectations.
std::string read(const Bridge& bridge, Read how, const std::string& key) {
    char number[32];
    switch (how) {
        case Read::Bool:
            return bridge.getBool(key) ? "true" : "false";
        case Read::Long:
            return std::to_string(bridge.getLong(key));
        case Read::Double:
            // %g drops trailing zeros, so 42.0 gives "42", 1.5 gives "1.5" and an unset key gives
            // "0".
            std::snprintf(number, sizeof number, "%g", bridge.getDouble(key));
            return number;
        case Read::String:
            return bridge.getString(key);
    }
    return "";
}

// Both paths answer alike: the service's, and the default table's when it did not start.
TEST_F(RemoteConfigBridgeTest, DefaultsReadBackAlikeWhetherOrNotTheServiceStarted) {
    // clang-format off
    const struct {
        Read how;
        const char* key;
        const char* expected;
    } kReads[] = {
        {Read::Long,   "lives",  "3"},
        {Read::String, "lives",  "3"},
        {Read::String, "unset",  ""},
        {Read::Bool,   "unset",  "false"},
        {Read::Long,   "unset",  "0"},
        {Read::Double, "unset",  "0"},
        {Read::Long,   "switch", "7"},      // set as a bool, then as a long
        {Read::Bool,   "switch", "false"},  // 7 is not a true text
        {Read::Long,   "count",  "42"},     // number texts read as numbers
        {Read::Double, "count",  "42"},
        {Read::Bool,   "flag",   "true"},   // "1" reads as true
        {Read::String, "speed",  "1.5"},
        {Read::Long,   "speed",  "1"},
        {Read::Double, "speed",  "1.5"},
        {Read::String, "on",     "true"},
        {Read::Long,   "on",     "0"},
        {Read::Bool,   "TRUE",   "false"},
    };
    // clang-format on
    for (Start start : kStarts) {
        // Without this the calls recorded for one start state would still be there for the next.
        testing::reset();
        auto bridge = makeBridge(start);
        bridge->setDefaultLong("lives", 3);
        bridge->setDefaultBool("switch", true);
        // The later set replaces the value and its type: the key goes out as int:7, and no trace
        // of the bool is left.
        bridge->setDefaultLong("switch", 7);
        bridge->setDefaultString("count", "42");
        bridge->setDefaultString("flag", "1");
        bridge->setDefaultDouble("speed", 1.5);
        bridge->setDefaultBool("on", true);
        bridge->setDefaultString("TRUE", "TRUE");
        bridge->flushDefaults();
        for (const auto& r : kReads) {
            EXPECT_EQ(read(*bridge, r.how, r.key), r.expected) << nameOf(start) << ": " << r.key;
        }
        if (start == Start::Initialised) {
            // One call carries all seven keys in byte order, which puts the upper-case "TRUE"
            // ahead of "count". "switch" was set twice but appears once.
            EXPECT_EQ(sentDefaults(),
                      std::vector<std::string>{"TRUE=string:TRUE count=string:42 flag=string:1 lives=int:3 "
                                               "on=bool:true speed=double:1.5 switch=int:7"});
        }
    }
}

TEST_F(RemoteConfigBridgeTest, FlushSendsTheWholeTableOnlyWhenInitialisedAndChanged) {
    auto refused = makeBridge(Start::ServiceRefuses);
    refused->setDefaultLong("a", 1);
    refused->flushDefaults();
    EXPECT_TRUE(sentDefaults().empty());

    auto bridge = makeBridge(Start::Initialised);
    bridge->flushDefaults();
    EXPECT_TRUE(sentDefaults().empty()) << "nothing set yet";
    bridge->setDefaultString("b", "x");
    bridge->setDefaultLong("a", 1);
    bridge->setDefaultDouble("c", 0.5);
    bridge->flushDefaults();
    // Nothing has changed since the flush before it, so this one must not reach the service; the
    // list below has one entry, not two.
    bridge->flushDefaults();
    EXPECT_EQ(sentDefaults(), std::vector<std::string>{"a=int:1 b=string:x c=double:0.5"});
    // Changing one key sends all three again: the second entry below repeats b and c unchanged
    // beside a=int:2.
    bridge->setDefaultLong("a", 2);
    bridge->flushDefaults();
    EXPECT_EQ(sentDefaults(), (std::vector<std::string>{"a=int:1 b=string:x c=double:0.5",
                                                        "a=int:2 b=string:x c=double:0.5"}));
    EXPECT_EQ(bridge->getLong("a"), 2);
}

TEST_F(RemoteConfigBridgeTest, DeveloperModeIsSetBeforeTheFetch) {
    for (bool developerMode : {true, false}) {
        testing::reset();
        // The fetch stays pending, so no completion work runs on the SDK thread while the call
        // list is read.
        testing::holdFetches();
        auto bridge = makeBridge(Start::Initialised);
        bridge->fetch(developerMode, nullptr);
        const auto calls = testing::calls();
        // Positions in the call list; -1 means the call was not found.
        int setting = -1;
        int fetch = -1;
        for (size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].name == "remote_config::SetConfigSetting") {
                setting = static_cast<int>(i);
                EXPECT_EQ(calls[i].args, (std::vector<std::string>{"0", developerMode ? "1" : "0"}));
            } else if (calls[i].name == "remote_config::Fetch") {
                fetch = static_cast<int>(i);
            }
        }
        EXPECT_NE(setting, -1);
        // Also proves that a fetch was sent: if none was, fetch stays -1 and no found position is
        // below it.
        EXPECT_LT(setting, fetch) << developerMode;
    }
}

// ---- fetches

TEST_F(RemoteConfigBridgeTest, FetchesOnABridgeThatDidNotStartCallBackAtOnceHere) {
    for (Start start : {Start::NoApp, Start::ServiceRefuses}) {
        auto bridge = makeBridge(start);
        FetchSpy spy;
        std::thread::id caller;
        bridge->fetch(true, [&](bool activated) {
            // Takes a new function from the spy for this call and runs it at once, so the spy
            // still counts while the thread is noted beside it.
            spy.callback()(activated);
            caller = std::this_thread::get_id();
        });
        EXPECT_EQ(spy.calls, 1) << nameOf(start);
        EXPECT_FALSE(spy.last);
        EXPECT_EQ(caller, std::this_thread::get_id());

        int fetchedOnly = 0;
        bridge->fetchOnly([&] { ++fetchedOnly; });
        EXPECT_EQ(fetchedOnly, 1) << nameOf(start);
        bridge->fetch(false, nullptr);  // an empty callback is allowed
        EXPECT_FALSE(bridge->activateFetched());
    }
    // Covers both start states, as nothing is reset inside the loop.
    EXPECT_TRUE(testing::callsNamed("remote_config::Fetch").empty());
}

TEST_F(RemoteConfigBridgeTest, TwoFetchesRunInOrderInTheFirstWalkThatFindsBothComplete) {
    testing::holdFetches();
    testing::setFetchedValues({{"lives", firebase::Variant(5)}});
    auto bridge = makeBridge(Start::Initialised);
    // The recorders run on the SDK thread, so they append under a lock.
    std::mutex mutex;
    std::vector<std::string> order;
    auto recorder = [&](const char* name) {
        return [&, name](bool activated) {
            std::lock_guard<std::mutex> lock(mutex);
            order.push_back(std::string(name) + (activated ? " true" : " false"));
        };
    };
    bridge->fetch(false, recorder("first"));
    bridge->fetch(false, recorder("second"));
    ASSERT_EQ(testing::heldFetchCount(), 2u);
    // Both end first; the second's report comes first and its walk runs both, by id.
    testing::completeHeldFetches(Outcome::Success, testing::CallbackOrder::NewestFirst);
    // Returns once the SDK thread has done its work, so the order can then be read without the
    // lock.
    testing::awaitSdkThread();
    // The first activation takes the fetched values; the second finds nothing new.
    EXPECT_EQ(order, (std::vector<std::string>{"first true", "second false"}));
    EXPECT_EQ(bridge->getLong("lives"), 5);
}

TEST_F(RemoteConfigBridgeTest, EveryFetchOutcomeButNewValuesEndsWithFalse) {
    // clang-format off
    const struct {
        const char* name;
        Outcome outcome;
        // Whether setFetchedValues is called for the row; without it a fetch can succeed and still
        // have nothing to activate.
        bool valuesInCode;
        // Expected callback answer, which also decides the value read afterwards: 5 from the
        // service when true, the default 2 when false.
        bool activated;
        // The status expected from getInfo afterwards. An invalid future never counts as a
        // finished fetch, so its row stays at Pending.
        FetchStatus status;
        FetchFailureReason reason;
    } kOutcomes[] = {
        {"new values",   Outcome::Success,   true,  true,  FetchStatus::Success, FetchFailureReason::Invalid},
        {"nothing new",  Outcome::Success,   false, false, FetchStatus::Success, FetchFailureReason::Invalid},
        {"failure",      Outcome::Failure,   true,  false, FetchStatus::Failure, FetchFailureReason::Error},
        {"throttled",    Outcome::Throttled, true,  false, FetchStatus::Failure, FetchFailureReason::Throttled},
        {"invalid",      Outcome::Invalid,   true,  false, FetchStatus::Pending, FetchFailureReason::Invalid},
    };
    // clang-format on
    for (const auto& c : kOutcomes) {
        testing::reset();
        testing::holdFetches();
        if (c.valuesInCode) {
            testing::setFetchedValues({{"lives", firebase::Variant(5)}});
        }
        auto bridge = makeBridge(Start::Initialised);
        bridge->setDefaultLong("lives", 2);
        bridge->flushDefaults();
        FetchSpy spy;
        bridge->fetch(false, spy.callback());
        int fetchedOnly = 0;
        // A second fetch held beside the first. Its callback gets no answer, so the test checks
        // just that it runs once whatever the outcome.
        bridge->fetchOnly([&] { ++fetchedOnly; });
        EXPECT_EQ(spy.calls, 0) << c.name << ": still pending";
        testing::completeHeldFetches(c.outcome);
        testing::awaitSdkThread();
        EXPECT_EQ(spy.calls, 1) << c.name;
        EXPECT_EQ(spy.last, c.activated) << c.name;
        EXPECT_EQ(fetchedOnly, 1) << c.name;
        EXPECT_EQ(bridge->getLong("lives"), c.activated ? 5 : 2) << c.name;

        const auto info = bridge->getInfo();
        EXPECT_EQ(info.lastFetchStatus, c.status) << c.name;
        EXPECT_EQ(info.lastFetchFailureReason, c.reason) << c.name;
        // Compares two truth values: an end time is present exactly in the throttled row. The next
        // check does the same for the fetch time and success.
        EXPECT_EQ(info.throttledEndTime > 0, c.outcome == Outcome::Throttled) << c.name;
        EXPECT_EQ(info.fetchTime > 0, c.outcome == Outcome::Success) << c.name;
    }
}

TEST_F(RemoteConfigBridgeTest, FetchCompletedBeforeFetchReturnsEndsWithoutDeadlock) {
    // Has to be set before the fetch: the future is then complete when the bridge attaches its
    // completion, which runs that completion on this thread, inside the call.
    testing::completeFetchesAtOnce(Outcome::Success);
    testing::setFetchedValues({{"lives", firebase::Variant(4)}});
    auto bridge = makeBridge(Start::Initialised);
    FetchSpy spy;
    int fetchedOnly = 0;
    // A lock still held by fetch while its own completion runs would hang here, so the calls run
    // on a thread with a time limit.
    qv_test::finishesWithin(
        kWaitLimit,
        [&] {
            bridge->fetch(false, spy.callback());
            EXPECT_EQ(spy.calls, 1) << "completed inside fetch";
            bridge->fetchOnly([&] { ++fetchedOnly; });
            EXPECT_EQ(fetchedOnly, 1) << "completed inside fetchOnly";
        },
        "a fetch whose future completed at once");
    EXPECT_TRUE(spy.last);
    EXPECT_EQ(bridge->getLong("lives"), 4);
}

TEST_F(RemoteConfigBridgeTest, DestructionCallsPendingFetchesBackOnceAndLateCompletionsDoNothing) {
    testing::holdFetches();
    testing::setFetchedValues({{"lives", firebase::Variant(5)}});
    auto bridge = makeBridge(Start::Initialised);
    FetchSpy spy;
    int fetchedOnly = 0;
    bridge->fetch(false, spy.callback());
    bridge->fetchOnly([&] { ++fetchedOnly; });
    EXPECT_EQ(spy.calls, 0);
    // Both fetches are still held, so only the destructor can make the calls counted next.
    bridge.reset();
    EXPECT_EQ(spy.calls, 1) << "false once, during the destruction";
    EXPECT_FALSE(spy.last);
    EXPECT_EQ(fetchedOnly, 1);
    EXPECT_EQ(testing::callsNamed("remote_config::Terminate").size(), 1u);

    // The futures report to the destroyed scheduler; the sanitizer sees any use of it.
    testing::completeHeldFetches(Outcome::Success);
    testing::awaitSdkThread();
    EXPECT_EQ(spy.calls, 1);
    EXPECT_EQ(fetchedOnly, 1);
}

TEST_F(RemoteConfigBridgeTest, FetchReadsTheRemoteValuesFileOnTheSdkThread) {
    // clang-format off
    const struct {
        const char* name;
        const char* file;  // null: no file
        bool activated;
        long long lives;
        size_t errorLines;
    } kFiles[] = {
        {"values",    R"({"player_lives": 5, "player_tank_move_speed_modifier": 1.75})", true, 5, 0},
        {"malformed", R"({"player_lives": 5,)",                                          false, 2, 1},
        {"wrong kind", R"({"player_lives": [5]})",                                       false, 2, 1},
        {"no file",   nullptr,                                                           false, 2, 0},
    };
    // clang-format on
    for (const auto& c : kFiles) {
        testing::reset();
        // The previous row's file would otherwise still be there for the row that expects none.
        std::remove(valuesFile_.c_str());
        if (c.file != nullptr) {
            writeValues(c.file);
        }
        auto bridge = makeBridge(Start::Initialised);
        bridge->setDefaultLong("player_lives", 2);
        bridge->setDefaultDouble("player_tank_move_speed_modifier", 1.5);
        bridge->flushDefaults();
        android::ScopedLogCapture log(false);
        FetchSpy spy;
        std::thread::id completion;
        bridge->fetch(false, [&](bool activated) {
            // Written before the spy fulfils its promise, so the test thread can read it once the
            // future is ready.
            completion = std::this_thread::get_id();
            spy.callback()(activated);
        });
        auto answered = spy.first.get_future();
        // Stops the test on a time-out, because get would otherwise block for good.
        ASSERT_EQ(answered.wait_for(kWaitLimit), std::future_status::ready) << c.name;
        EXPECT_EQ(answered.get(), c.activated) << c.name;
        EXPECT_NE(completion, std::this_thread::get_id()) << c.name << ": on the SDK thread";
        EXPECT_EQ(bridge->getLong("player_lives"), c.lives) << c.name;
        EXPECT_DOUBLE_EQ(bridge->getDouble("player_tank_move_speed_modifier"), c.activated ? 1.75 : 1.5)
            << c.name;
        EXPECT_EQ(log.entries(ANDROID_LOG_ERROR, "firebase").size(), c.errorLines) << c.name;
    }
}

TEST_F(RemoteConfigBridgeTest, InfoBeforeInitialisationIsZerosWithoutAskingTheService) {
    auto bridge = makeBridge(Start::ServiceRefuses);
    // The text is compared whole, so key order and spacing count as well as the zeros.
    EXPECT_EQ(
        bridge->getInfoJsb(),
        R"({"fetch_time":0,"last_fetch_failure_reason":0,"last_fetch_status":0,"throttled_end_time":0})");
    EXPECT_EQ(bridge->getInfo().fetchTime, 0u);
    EXPECT_TRUE(testing::callsNamed("remote_config::GetInfo").empty());

    // The fetch ends inside the call, so the info read right after it is already final.
    testing::completeFetchesAtOnce(Outcome::Throttled);
    auto started = makeBridge(Start::Initialised);
    started->fetch(false, nullptr);
    const auto info = started->getInfo();
    // A throttled fetch leaves fetch_time at 0. The end time is not known beforehand, so it is
    // taken from getInfo and spliced into the expected text.
    EXPECT_EQ(started->getInfoJsb(),
              "{\"fetch_time\":0,\"last_fetch_failure_reason\":1,\"last_fetch_status\":1,"
              "\"throttled_end_time\":" +
                  std::to_string(info.throttledEndTime) + "}");
}

// Completions on the SDK thread meet the engine thread's destruction at every step.
TEST_F(RemoteConfigBridgeTest, CompletionsRacingTheDestructionCallBackExactlyOnce) {
    testing::setFetchedValues({{"lives", firebase::Variant(5)}});
    for (int round = 0; round < kRaceRounds; ++round) {
        // Even rounds let the SDK thread complete each fetch by itself; odd rounds hold all three
        // and release them together just before the destruction.
        const bool held = round % 2 == 1;
        if (held) {
            testing::holdFetches();
        } else {
            testing::completeFetchesOnSdkThread();
        }
        auto bridge = std::make_unique<Bridge>();
        ASSERT_TRUE(bridge->initialize());
        FetchSpy first;
        FetchSpy second;
        std::atomic<int> fetchedOnly{0};
        bridge->fetch(false, first.callback());
        bridge->fetch(true, second.callback());
        bridge->fetchOnly([&] { ++fetchedOnly; });
        if (held) {
            // Among the odd rounds, 1, 5 and 9 report newest first, and 3, 7 and 11 oldest first.
            testing::completeHeldFetches(Outcome::Success, round % 4 == 1
                                                               ? testing::CallbackOrder::NewestFirst
                                                               : testing::CallbackOrder::OldestFirst);
        }
        // Gives the SDK thread a chance to get ahead in rounds 0, 3, 6 and so on, which takes in
        // even and odd rounds alike.
        if (round % 3 == 0) {
            std::this_thread::yield();
        }
        // Destroyed by hand here, while the spies and the counter that the callbacks point to are
        // still alive.
        bridge.reset();
        // A completion still under way could call back a second time, so the counts are read only
        // after the SDK thread has finished.
        testing::awaitSdkThread();
        ASSERT_EQ(first.calls, 1) << "round " << round;
        ASSERT_EQ(second.calls, 1) << "round " << round;
        ASSERT_EQ(fetchedOnly, 1) << "round " << round;
        // Both may be false when the destruction wins the race, but both true would mean the same
        // values were activated twice.
        EXPECT_FALSE(first.last && second.last) << "one activation brings the values";
    }
}

}  // namespace
