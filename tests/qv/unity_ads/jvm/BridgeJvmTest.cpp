// The Unity Ads plug-in against the Java part's stand-in: readiness by placement, the three
// ends of a showing and what each reports through the full-screen ad guard, an error while
// the show call is answered, and the initialisation message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/ads/NetworkJvmFixture.h"
#include "qv/unity_ads/Bridge.h"

namespace {

// Replays short scripts of steps against the bridge and compares what was recorded, line by line,
// with an expected trace. A trace mixes calls to the Java side with their answers, the ends it
// reports in square brackets, and what the game side gets in round ones, so the order between the
// three is checked as well. The table test drives everything through steps; the message test calls
// the plug-in directly.
class UnityAdsJvmTest : public qv_test::NetworkJvmFixture<qv::unity_ads::Bridge> {
protected:
    UnityAdsJvmTest() : NetworkJvmFixture("UnityAds", "UnityAds_") {}
    // The id and the flag come back in the expected initialize lines of the table below, so a
    // change here has to be made there too.
    void initialize() override { plugin_->initialize("8126057", true); }
};

// Where a row puts its "mark" decides how much it compares: a mark before "show R" takes in the
// whole showing, one after it leaves only the later events.
struct Case {
    const char* name;
    std::vector<std::string> steps;
    std::vector<std::string> trace;  // from the last "mark", once all is settled
};

TEST_F(UnityAdsJvmTest, Showings) {
    // The lines of a showing that starts: readiness is asked again at the show call, then the show
    // is sent, and only then does the caller get its answer.
    const std::vector<std::string> showsR = {"isRewardedVideoReady R -> true", "showRewardedVideo R -> true",
                                             "(R show true)"};
    // An interstitial uses the same two rewarded-video calls as a video. The kinds differ at the
    // end: a video reports a result of true or false, an interstitial just "done".
    const std::vector<std::string> showsV = {"isRewardedVideoReady V -> true",
                                             "showRewardedVideo V -> true", "(V show true)"};
    // The first list is taken by value, so the shared openings stay intact for the other rows.
    auto concat = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The moment of an error decides its outcome. During the show call, [onError R] comes before
    // "(R show false)": the show counts as refused, no result follows and nothing is held. After
    // the start the same error ends the video with "(R result false)". The "held" step prints the
    // guard's state for interstitial and rewarded video, so "(held is false rv true)" after a late
    // or wrongly named end shows that the ad on screen kept its place.
    const Case cases[] = {
        {"a finished video earns",
         {"init", "rv R", "wait", "mark", "show R"},
         concat(showsR, {"[onFinished R]", "(R result true)"})},
        {"a skipped video does not",
         {"init", "rv R", R"(script R {"reward":false})", "wait", "mark", "show R"},
         concat(showsR, {"[onSkipped R]", "(R result false)"})},
        {"a finished interstitial is done",
         {"init", "is V", "wait", "mark", "show V"},
         concat(showsV, {"[onFinished V]", "(V done)"})},
        {"a skipped interstitial is done",
         {"init", "is V", R"(script V {"reward":false})", "wait", "mark", "show V"},
         concat(showsV, {"[onSkipped V]", "(V done)"})},
        {"an error during the show call: not shown, nothing held, a later end finds nothing",
         {"init", "rv R", R"(script R {"show":"fails"})", "wait", "mark", "show R", "held", "inject onFinished R",
          "held"},
         {"isRewardedVideoReady R -> true", "showRewardedVideo R -> false",
          "[onError R]", "(R show false)", "(held is false rv false)", "[onFinished R]",
          "(held is false rv false)"}},
        {"an error after the start ends the video without reward",
         {"init", "rv R", R"(script R {"show":"stays"})", "wait", "show R", "wait", "mark", "inject onError R"},
         {"[onError R]", "(R result false)"}},
        {"an error after a showing has ended changes nothing",
         {"init", "rv R", "wait", "show R", "wait", "other rv", "mark", "inject onError R", "held"},
         {"[onError R]", "(held is false rv true)"}},
        {"a showing the Java side does not start holds nothing",
         {"init", "rv R", R"(script R {"show":"refused"})", "wait", "mark", "show R", "held"},
         {"isRewardedVideoReady R -> true", "showRewardedVideo R -> false",
          "(R show false)", "(held is false rv false)"}},
        {"a placement is ready after the initialisation and again after its showing",
         {"rv R", "mark", "loaded R", "init", "wait", "loaded R", "show R", "wait", "loaded R"},
         concat({"isRewardedVideoReady R -> false", "(R loaded false)", R"(initialize {"gameId":"8126057","testModeEnabled":"true"})",
                 "isRewardedVideoReady R -> true", "(R loaded true)"},
                concat(showsR, {"[onFinished R]", "(R result true)", "isRewardedVideoReady R -> true",
                                "(R loaded true)"}))},
        {"both kinds of one placement answer the same readiness; loads send nothing",
         {"rv P", "is P", "mark", "loaded P", "init", "wait", "load P", "loaded P"},
         {"isRewardedVideoReady P -> false", "(P loaded false)", R"(initialize {"gameId":"8126057","testModeEnabled":"true"})",
          "isRewardedVideoReady P -> true", "(P loaded true)"}},
        {"a show while another network's rewarded video is held sends nothing",
         {"init", "rv R", "wait", "other rv", "mark", "show R", "held"},
         {"(R show false)", "(held is false rv true)"}},
        {"a show while another network's interstitial is held sends nothing",
         {"init", "is V", "wait", "other is", "mark", "show V", "held"},
         {"(V show false)", "(held is true rv false)"}},
        // This network's end never reaches another network's ad held at the guard.
        {"a Unity video's end leaves another network's interstitial on screen",
         {"init", "rv R", "wait", "other is", "mark", "show R", "held"},
         concat(showsR, {"[onFinished R]", "(R result true)", "(held is true rv false)"})},
        {"a Unity interstitial's end leaves another network's rewarded video on screen",
         {"init", "is V", R"(script V {"reward":false})", "wait", "other rv", "mark", "show V", "held"},
         concat(showsV, {"[onSkipped V]", "(V done)", "(held is false rv true)"})},
        {"an end naming another placement changes nothing",
         {"init", "rv R", R"(script R {"show":"stays"})", "wait", "show R", "wait", "mark", "inject onFinished X",
          "held"},
         {"[onFinished X]", "(held is false rv true)"}},
        {"releasing a video on screen ends it with false; its late end reaches nobody",
         {"init", "rv R", R"(script R {"show":"stays"})", "wait", "show R", "wait", "mark", "destroy R", "other rv",
          "inject onFinished R", "held"},
         {"(R result false)", "[onFinished R]", "(held is false rv true)"}},
        {"a second ad for a placement is the null ad",
         {"init", "rv R", "wait", "mark", "rv R", "show R", "loaded R"},
         {"(R show false)", "(R loaded false)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows reuse the placements R and V, and a second ad for a placement is the null ad, so a
        // row cannot build on the state the last one left.
        fresh();
        runAll(c.steps);
        // EXPECT lets the remaining rows run after a mismatch; SCOPED_TRACE puts the row's name
        // into the failure.
        EXPECT_EQ(trace(), c.trace);
    }
}

// The flag is a bool in the call but travels as the quoted text "true" or "false".
TEST_F(UnityAdsJvmTest, InitializationMessage) {
    const struct {
        bool testMode;
        const char* message;
    } cases[] = {{true, R"({"gameId":"8126057","testModeEnabled":"true"})"},
                 {false, R"({"gameId":"8126057","testModeEnabled":"false"})"}};
    for (const auto& c : cases) {
        // Restarts the trace; otherwise the second round would also see the first round's message
        // and the one-line comparison would fail.
        mark();
        // The lambda captures by reference and the trace is read straight after, so this relies on
        // onUi having run it before returning.
        onUi([&] { plugin_->initialize("8126057", c.testMode); });
        EXPECT_EQ(trace(), std::vector<std::string>{std::string("initialize ") + c.message});
    }
}

}  // namespace
