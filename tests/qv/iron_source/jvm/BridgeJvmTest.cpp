// The ironSource plug-in against the Java part's stand-in: the SDK-wide readiness, showings
// of both kinds and how they end at the full-screen ad guard, clicks, the close timeout, and
// events that arrive on two Java threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/ads/NetworkJvmFixture.h"
#include "qv/iron_source/Bridge.h"

namespace {

using android::JavaAdControl;

// The second constructor argument is the prefix of the Java event names: the trace's "[onFailed]"
// is "IronSource_onFailed" where events are injected by hand. The key given to initialize comes
// back in the trace as "initialize 7e9a04be".
class IronSourceJvmTest : public qv_test::NetworkJvmFixture<qv::iron_source::Bridge> {
protected:
    IronSourceJvmTest() : NetworkJvmFixture("IronSource", "IronSource_") {}
    void initialize() override { plugin_->initialize("7e9a04be"); }
};

// One row of the table. In a trace, a bare line is a call into the Java part with its answer,
// square brackets hold an event coming back from Java, and round brackets hold what the caller or
// a callback of the ad saw.
struct Case {
    const char* name;
    std::vector<std::string> steps;
    std::vector<std::string> trace;  // from the last "mark", once all is settled
};

// The rows pin down when a reward counts. An opened event clears an earlier reward, so onRewarded,
// onOpened, onClosed ends with false. The result is read when the closing runs and not when the
// closed event arrives, so onClosed followed by onRewarded still ends with true. A failed showing
// ends with false.
TEST_F(IronSourceJvmTest, Showings) {
    // Each show first asks the Java part whether an ad is ready, then starts it, then answers its
    // caller. These three lines therefore come before the events of a showing that starts.
    const std::vector<std::string> showsR = {"hasRewardedVideo -> true", "showRewardedVideo R -> true", "(R show true)"};
    const std::vector<std::string> showsI = {"hasInterstitial -> true", "showInterstitial I -> true", "(I show true)"};
    // The first list is taken by value, so appending to it leaves showsR and showsI unchanged for
    // the rows that follow.
    auto concat = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {"a rewarded showing that earns",
         {"init", "rv R", "wait", "mark", "show R"},
         concat(showsR, {"[onOpened]", "[onRewarded R]", "[onClosed]", "(R result true)"})},
        {"a rewarded showing without the reward",
         {"init", "rv R", R"(script R {"reward":false})", "wait", "mark", "show R"},
         concat(showsR, {"[onOpened]", "[onClosed]", "(R result false)"})},
        {"a reward before the last opened event does not count",
         {"init", "rv R", R"(script R {"show":"stays"})", "wait", "show R", "wait", "mark",
          "inject onRewarded R | onOpened | onClosed"},
         {"[onRewarded R]", "[onOpened]", "[onClosed]", "(R result false)"}},
        {"a reward after the closed event, before the closing has run, counts",
         {"init", "rv R", R"(script R {"show":"stays"})", "wait", "show R", "wait", "mark", "inject onClosed | onRewarded R"},
         {"[onClosed]", "[onRewarded R]", "(R result true)"}},
        {"a reward of an earlier showing does not carry over to the next",
         {"init", "rv R", "wait", "show R", "wait", R"(script R {"reward":false})", "mark", "show R"},
         concat(showsR, {"[onOpened]", "[onClosed]", "(R result false)"})},
        {"a failed rewarded showing ends at once with false",
         {"init", "rv R", R"(script R {"show":"fails"})", "wait", "mark", "show R", "held"},
         concat(showsR, {"[onFailed]", "(R result false)", "(held is false rv false)"})},
        {"rewarded videos are available after the initialisation and again after a showing",
         {"rv R", "mark", "loaded R", "init", "wait", "loaded R", "show R", "wait", "loaded R"},
         {"hasRewardedVideo -> false", "(R loaded false)", "initialize 7e9a04be", "hasRewardedVideo -> true",
          "(R loaded true)", "hasRewardedVideo -> true", "showRewardedVideo R -> true", "(R show true)",
          "[onOpened]", "[onRewarded R]", "[onClosed]", "(R result true)", "hasRewardedVideo -> true",
          "(R loaded true)"}},
        {"every rewarded video answers the SDK's readiness",
         {"rv A", "rv B", "init", "wait", "mark", "loaded A", "loaded B"},
         {"hasRewardedVideo -> true", "(A loaded true)", "hasRewardedVideo -> true", "(B loaded true)"}},
        {"an interstitial showing asks for the next one, then reports done",
         {"init", "is I", "load I", "wait", "mark", "show I", "held"},
         concat(showsI, {"[onInterstitialOpened]", "[onInterstitialClosed]", "loadInterstitial",
                         "(I done)", "(held is false rv false)"})},
        {"a failed interstitial showing reloads and reports done",
         {"init", "is I", R"(script I {"show":"fails"})", "load I", "wait", "mark", "show I"},
         concat(showsI, {"[onInterstitialFailed]", "loadInterstitial", "(I done)"})},
        {"a show with nothing ready sends only the question",
         {"init", "is I", "mark", "show I", "held"},
         {"hasInterstitial -> false", "(I show false)", "(held is false rv false)"}},
        {"a showing the Java side does not start holds nothing",
         {"init", "rv R", R"(script R {"show":"refused"})", "wait", "mark", "show R", "held"},
         {"hasRewardedVideo -> true", "showRewardedVideo R -> false", "(R show false)", "(held is false rv false)"}},
        {"a show while another network's rewarded video is held sends nothing",
         {"init", "rv R", "wait", "other rv", "mark", "show R", "held"},
         {"(R show false)", "(held is false rv true)"}},
        // This network's end never reaches another network's ad held at the guard.
        {"an ironSource video's end leaves another network's interstitial on screen",
         {"init", "rv R", "wait", "other is", "mark", "show R", "held"},
         concat(showsR, {"[onOpened]", "[onRewarded R]", "[onClosed]", "(R result true)", "(held is true rv false)"})},
        {"an ironSource interstitial's end leaves another network's rewarded video on screen",
         {"init", "is I", "load I", "wait", "other rv", "mark", "show I", "held"},
         concat(showsI, {"[onInterstitialOpened]", "[onInterstitialClosed]", "loadInterstitial",
                         "(I done)", "(held is false rv true)"})},
        {"ends with nothing of this network on screen change nothing",
         {"init", "other is", "other rv", "mark", "inject onClosed | onFailed | onInterstitialClosed", "held"},
         {"[onClosed]", "[onFailed]", "[onInterstitialClosed]", "(held is true rv true)"}},
        {"a click of the placement shown",
         {"init", "rv R", R"(script R {"click":true})", "wait", "mark", "show R"},
         concat(showsR, {"[onOpened]", "[onRewardClicked]", "(R clicked)", "[onRewarded R]", "[onClosed]",
                         "(R result true)"})},
        {"clicks before any show reach nobody",
         {"init", "rv R", "is I", "mark", "inject onRewardClicked | onInterstitialClicked"},
         {"[onRewardClicked]", "[onInterstitialClicked]"}},
        {"a click of a kind the current placement has no ad of reaches nobody",
         {"init", "rv R", "is I", R"(script I {"show":"stays"})", "load I", "wait", "show I", "wait", "mark",
          "inject onRewardClicked | onInterstitialClicked"},
         {"[onRewardClicked]", "[onInterstitialClicked]", "(I clicked)"}},
        {"a second ad for a placement is the null ad",
         {"init", "rv R", "wait", "mark", "rv R", "show R", "loaded R"},
         {"(R show false)", "(R loaded false)"}},
        {"the released video's placement has an ad again",
         {"init", "rv R", "wait", "destroy R", "rv R", "mark", "show R"},
         concat(showsR, {"[onOpened]", "[onRewarded R]", "[onClosed]", "(R result true)"})},
        {"releasing a video on screen ends it with false; its late close reaches nobody",
         {"init", "rv R", R"(script R {"show":"stays"})", "wait", "show R", "wait", "mark", "destroy R", "held",
          "other rv", "inject onClosed", "held"},
         {"(R result false)", "(held is false rv false)", "[onClosed]", "(held is false rv true)"}},
    };
    // Some rows finish with an ad still held at the guard, for example after "other rv". The call
    // to fresh() therefore has to come before the steps, or the next row's show could be turned
    // down.
    for (const Case& c : cases) {
        // Puts the row's name into a failure message, as all rows share the one comparison below.
        SCOPED_TRACE(c.name);
        fresh();
        runAll(c.steps);
        // EXPECT rather than ASSERT, so a row that fails does not keep the later ones from
        // running.
        EXPECT_EQ(trace(), c.trace);
    }
}

// The setter raises anything below one second to 1, so 0.5, 0 and -2 all read back as 1, while 3
// and 1.5 are kept. NaN is ignored and leaves the stored value alone.
TEST_F(IronSourceJvmTest, CloseTimeout) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Zero is the value before the first set. Setting 0 stores 1, so the setter cannot bring this
    // state back.
    EXPECT_EQ(plugin_->getCloseTimeout(), 0.0f);
    // The order of the rows matters: the 1.5 expected after NaN is what the row before it stored.
    // A row put between the two changes that expectation.
    const struct {
        float set;
        float stored;
    } cases[] = {{0.5f, 1.0f}, {3.0f, 3.0f}, {0.0f, 1.0f}, {-2.0f, 1.0f}, {1.5f, 1.5f}, {nan, 1.5f}};
    // All rows work on the same plug-in, with no reset in between, so each starts from the value
    // the last one left.
    for (const auto& c : cases) {
        plugin_->setCloseTimeout(c.set);
        EXPECT_EQ(plugin_->getCloseTimeout(), c.stored) << "set " << c.set;
    }
}

// A timeout once set holds the end back: the showing is still held right after the closed event.
TEST_F(IronSourceJvmTest, CloseTimeoutDelaysTheEnd) {
    plugin_->setCloseTimeout(1.0f);
    // With "stays" the showing does not close by itself, so the injected onClosed is the one that
    // starts the timeout. The opened event came before "mark" and is therefore not in the trace.
    runAll({"init", "rv R", R"(script R {"show":"stays"})", "wait", "show R", "wait", "mark", "inject onClosed", "held"});
    EXPECT_EQ(trace(), (std::vector<std::string>{"[onClosed]", "(held is false rv true)"}));
    // The wait has to be longer than the one second set above; 300 ms are left over for a slow
    // machine. A longer timeout in this test needs a longer sleep.
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    settle();
    // The mark has not moved, so the trace repeats its first two lines and adds the result. It is
    // false because no reward event arrived during the showing.
    EXPECT_EQ(trace(), (std::vector<std::string>{"[onClosed]", "(held is false rv true)", "(R result false)"}));
}

// Both kinds on screen; their ends, and stray ones, arrive on two Java threads at once while
// the completions run and come back into the plug-in: each completion runs once, with the
// flag as the events left it, and nothing spins for ever.
TEST_F(IronSourceJvmTest, EventsFromTwoThreads) {
    // The counters are atomic because the callbacks need not run on the test's own thread, which
    // reads them at the end.
    std::atomic<int> done{0};
    std::atomic<int> results{0};
    std::atomic<int> earned{0};
    std::atomic<int> clicks{0};
    // The script for "*" covers both placements, so neither showing ends before the injected
    // events do it.
    runAll({"init", "rv R", "is I", R"(script * {"show":"stays"})", "load I", "wait"});
    // The callbacks are set on the UI thread and before either show, so they are in place when the
    // first event arrives.
    onUi([&] {
        ads_.at("R").rewarded->setOnClickedCallback([&] { ++clicks; });
        // This completion calls back into the plug-in and also asks the other ad for its state. If
        // the plug-in held a plain lock while running completions, the call would never return.
        // The 20 ms pause gives the other thread's events time to arrive in the middle of it.
        ads_.at("I").interstitial->setResultCallback([&] {
            ++done;
            plugin_->setCloseTimeout(2.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ads_.at("R").rewarded->isLoaded();
        });
        // The same from the video's side, asking the interstitial in turn, so the two completions
        // reach across to each other's ad.
        ads_.at("R").rewarded->setResultCallback([&](bool reward) {
            ++results;
            earned += reward ? 1 : 0;
            plugin_->getCloseTimeout();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ads_.at("I").interstitial->isLoaded();
        });
    });
    runAll({"show I", "show R"});
    // Both showings must be held before the events go out, otherwise the counts below would say
    // nothing about two ends competing.
    ASSERT_TRUE(qv::ads::MediationManager::getInstance().isShowingInterstitialAd());
    ASSERT_TRUE(qv::ads::MediationManager::getInstance().isShowingRewardedVideo());
    // Each showing is ended twice, once from each thread: the interstitial by a close and a
    // failure, the video by two failures. Whichever comes first ends it and the other must find
    // nothing left to end. The reward follows a failure on its own thread, and a failed video
    // reports false, so earned stays 0.
    JavaAdControl::injectFromTwoThreads(
        {{"IronSource_onInterstitialClosed", ""}, {"IronSource_onFailed", ""}, {"IronSource_onRewardClicked", ""}},
        {{"IronSource_onFailed", ""}, {"IronSource_onRewarded", "R"}, {"IronSource_onInterstitialFailed", ""}});
    settle();
    EXPECT_EQ(done.load(), 1);
    EXPECT_EQ(results.load(), 1);
    EXPECT_EQ(earned.load(), 0);
    EXPECT_EQ(clicks.load(), 1);
    // The 2 was set inside the interstitial's completion, so reading it here shows that the call
    // back into the plug-in went through.
    EXPECT_EQ(plugin_->getCloseTimeout(), 2.0f);
    qv::ads::MediationManager& guard = qv::ads::MediationManager::getInstance();
    EXPECT_FALSE(guard.isShowingInterstitialAd());
    EXPECT_FALSE(guard.isShowingRewardedVideo());
}

}  // namespace
