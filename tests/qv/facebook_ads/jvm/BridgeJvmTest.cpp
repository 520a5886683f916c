// The audience-network plug-in against the Java part's stand-in: loads, showings of both
// kinds and how they end at the full-screen ad guard, the recreation of the Java-side objects,
// refused creations and showings, and two live ads of one placement.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fixtures/ads/NetworkJvmFixture.h"
#include "qv/ads/MultiInterstitialAd.h"
#include "qv/core/PlatformBridge.h"
#include "qv/facebook_ads/Bridge.h"
#include "qv/facebook_ads/InterstitialAd.h"

namespace {

using android::JavaAdControl;
using Strings = std::vector<std::string>;

// Tags in the trace lose "Facebook": the interstitial's are "InterstitialAd_..._<id>", the
// rest "Ads_...".
class FacebookAdsJvmTest : public qv_test::NetworkJvmFixture<qv::facebook_ads::Bridge> {
protected:
    // The trace drops the second argument from the front of a tag, so
    // FacebookAds_showRewardedVideo_R reads Ads_showRewardedVideo_R. JavaAdControl::record() still
    // gives the full tags.
    FacebookAdsJvmTest() : NetworkJvmFixture("FacebookAds", "Facebook") {}
    // Registers the device under the hash the Java side reports for it. The hash is an argument,
    // so that question goes out before the addTestDevice message.
    void initialize() override { plugin_->addTestDevice(plugin_->getTestDeviceHash()); }
};

// The first list is taken by value and extended as a copy, so the shared pieces such as showsR
// stay unchanged and can be used in several rows.
Strings concat(Strings a, const Strings& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Case {
    const char* name;
    // Small commands run in order. "is I" and "rv R" make an interstitial and a rewarded video
    // under the name that is also their placement; "script" sets how the Java side behaves for it,
    // "inject" delivers events by hand, "other is" and "other rv" occupy the guard as another
    // network would, and "held" notes the guard's state.
    Strings steps;
    Strings trace;  // from the last "mark", once all is settled
};

// A trace has three kinds of line. "tag -> answer" is a question to the Java side with its reply,
// or the bare tag where there is none; a line in square brackets is an event coming back from it;
// a line in round brackets is noted by the test, such as what show() returned or a callback that
// ran.
TEST_F(FacebookAdsJvmTest, Outcomes) {
    // show() asks whether the ad is loaded before it sends the show message. A "false" to the
    // question ends it there, and a "false" to the show itself means not shown, with the guard
    // left free.
    const Strings showsR = {"Ads_hasRewardedVideo_R -> true", "Ads_showRewardedVideo_R -> true", "(R show true)"};
    const Strings showsI = {"InterstitialAd_isLoaded_I -> true", "InterstitialAd_show_I -> true", "(I show true)"};
    // The old Java-side video is destroyed before its successor is created under the same
    // placement. This pair follows the end of a showing and also a failed load, whereas a failed
    // interstitial load recreates nothing.
    const Strings recreateR = {"Ads_destroyInternalVideo_R -> true", "Ads_createInternalVideo_R -> true"};
    // The interstitial's pair comes before its done callback. Releasing it while on screen runs
    // the pair as well, then reports done, and only then sends destroyInterstitialAd. A rewarded
    // video released on screen runs its own pair and delivers false, with no further message.
    const Strings recreateI = {"InterstitialAd_destroyInternalAd_I -> true", "InterstitialAd_createInternalAd_I -> true"};
    // Two rows are easily misread. In the one with a reward event before the opened event, opening
    // clears the reward, so rewarded, opened, closed delivers false, while opened, rewarded,
    // closed delivers true. In the repeated loads, the interstitial asks isLoaded each time and
    // sends load once, giving three lines; the rewarded video asks nothing while loading, so its
    // single load message is the whole trace.
    const Case cases[] = {
        {"a rewarded showing that earns",
         {"rv R", "load R", "wait", "mark", "show R", "held"},
         concat(concat(showsR, {"[Ads_Video_onOpened_R]", "[Ads_Video_onRewarded_R]", "[Ads_Video_onClosed_R]"}),
                concat(recreateR, {"(R result true)", "(held is false rv false)"}))},
        {"a rewarded video closed without a reward event delivers false",
         {"rv R", R"(script R {"reward":false})", "load R", "wait", "mark", "show R"},
         concat(concat(showsR, {"[Ads_Video_onOpened_R]", "[Ads_Video_onClosed_R]"}),
                concat(recreateR, {"(R result false)"}))},
        {"a reward event before the opened event is cleared by it",
         {"rv R", R"(script R {"show":"stays"})", "load R", "wait", "show R", "wait", "mark",
          "inject Ads_Video_onRewarded_R | Ads_Video_onOpened_R | Ads_Video_onClosed_R"},
         concat({"[Ads_Video_onRewarded_R]", "[Ads_Video_onOpened_R]", "[Ads_Video_onClosed_R]"},
                concat(recreateR, {"(R result false)"}))},
        {"an interstitial showing recreates the Java-side ad, then reports done",
         {"is I", R"(script I {"click":true})", "load I", "wait", "mark", "show I", "held"},
         concat(concat(showsI, {"[InterstitialAd_onClicked_I]", "(I clicked)", "[InterstitialAd_onClosed_I]"}),
                concat(recreateI, {"(I done)", "(held is false rv false)"}))},
        {"a second interstitial load while loading sends nothing",
         {"is I", R"(script I {"load":"silent"})", "mark", "load I", "load I"},
         {"InterstitialAd_isLoaded_I -> false", "InterstitialAd_load_I", "InterstitialAd_isLoaded_I -> false"}},
        {"a second rewarded load while loading sends nothing",
         {"rv R", R"(script R {"load":"silent"})", "mark", "load R", "load R"},
         {"Ads_loadRewardedVideo_R"}},
        {"an interstitial load on a loaded ad sends only the question",
         {"is I", "load I", "wait", "mark", "load I"},
         {"InterstitialAd_isLoaded_I -> true"}},
        {"after a showing the new Java-side ad is not loaded until it loads",
         {"is I", "load I", "wait", "show I", "wait", "mark", "loaded I", "load I", "wait", "loaded I"},
         {"InterstitialAd_isLoaded_I -> false", "(I loaded false)", "InterstitialAd_isLoaded_I -> false",
          "InterstitialAd_load_I", "[InterstitialAd_onLoaded_I]", "InterstitialAd_isLoaded_I -> true",
          "(I loaded true)"}},
        {"the same after a rewarded showing",
         {"rv R", "load R", "wait", "show R", "wait", "mark", "loaded R", "load R", "wait", "loaded R"},
         {"Ads_hasRewardedVideo_R -> false", "(R loaded false)", "Ads_loadRewardedVideo_R", "[Ads_Video_onLoaded_R]",
          "Ads_hasRewardedVideo_R -> true", "(R loaded true)"}},
        {"a failed rewarded load recreates the Java-side video, and the next load goes out",
         {"rv R", R"(script R {"load":"failed","load_error":"No fill"})", "mark", "load R", "wait", "load R"},
         concat(concat({"Ads_loadRewardedVideo_R", "[Ads_Video_onFailedToLoad_R No fill]"}, recreateR),
                {"Ads_loadRewardedVideo_R", "[Ads_Video_onFailedToLoad_R No fill]",
                 "Ads_destroyInternalVideo_R -> true", "Ads_createInternalVideo_R -> true"})},
        {"a failed interstitial load recreates nothing, and the next load goes out",
         {"is I", R"(script I {"load":"failed"})", "mark", "load I", "wait", "load I"},
         {"InterstitialAd_isLoaded_I -> false", "InterstitialAd_load_I", "[InterstitialAd_onFailedToLoad_I No fill]",
          "InterstitialAd_isLoaded_I -> false", "InterstitialAd_load_I", "[InterstitialAd_onFailedToLoad_I No fill]"}},
        {"a refused creation gives the null ad",
         {R"(script I {"create":"refuse"})", R"(script R {"create":"refuse"})", "mark", "is I", "rv R", "load I",
          "load R", "show I", "show R", "loaded I", "loaded R", "held"},
         {"Ads_createInterstitialAd I -> false", "Ads_createRewardVideoAd R -> false", "(I show false)",
          "(R show false)", "(I loaded false)", "(R loaded false)", "(held is false rv false)"}},
        {"an interstitial show the Java side does not start is not shown and holds nothing",
         {"is I", R"(script I {"show":"refused"})", "load I", "wait", "mark", "show I", "held"},
         {"InterstitialAd_isLoaded_I -> true", "InterstitialAd_show_I -> false", "(I show false)",
          "(held is false rv false)"}},
        {"a rewarded show the Java side does not start is not shown and holds nothing",
         {"rv R", R"(script R {"show":"refused"})", "load R", "wait", "mark", "show R", "held"},
         {"Ads_hasRewardedVideo_R -> true", "Ads_showRewardedVideo_R -> false", "(R show false)",
          "(held is false rv false)"}},
        {"a show with nothing loaded sends only the question",
         {"is I", "rv R", "mark", "show I", "show R"},
         {"InterstitialAd_isLoaded_I -> false", "(I show false)", "Ads_hasRewardedVideo_R -> false", "(R show false)"}},
        {"a show while the guard holds an ad of the kind sends nothing",
         {"is I", "rv R", "load I", "load R", "wait", "other is", "other rv", "mark", "show I", "show R", "held"},
         {"(I show false)", "(R show false)", "(held is true rv true)"}},
        {"closes of ads not on screen leave another network's ads held",
         {"is I", "rv R", "other is", "other rv", "mark", "inject InterstitialAd_onClosed_I | Ads_Video_onClosed_R",
          "held"},
         {"[InterstitialAd_onClosed_I]", "[Ads_Video_onClosed_R]", "(held is true rv true)"}},
        {"releasing an interstitial on screen ends it first, then drops the Java-side ad",
         {"is I", R"(script I {"show":"stays"})", "load I", "wait", "show I", "wait", "mark", "destroy I", "held"},
         concat(recreateI, {"(I done)", "Ads_destroyInterstitialAd I -> true", "(held is false rv false)"})},
        {"releasing a rewarded video on screen ends it with false and tells the Java side nothing more",
         {"rv R", R"(script R {"show":"stays"})", "load R", "wait", "show R", "wait", "mark", "destroy R", "held"},
         concat(recreateR, {"(R result false)", "(held is false rv false)"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        runAll(c.steps);
        // The whole trace is compared, so an extra message fails a row as surely as a missing one.
        // That is how the rows about sending nothing get their meaning.
        EXPECT_EQ(trace(), c.trace);
    }
}

// One rewarded showing, message by message, with the guard's state at the result: everything
// on the UI thread, the guard done before the Java-side video is replaced.
TEST_F(FacebookAdsJvmTest, RewardedShowingInOrder) {
    runAll({"rv R", "load R", "wait"});
    // Callbacks are set on the UI thread, the thread on which the ad's events arrive. This one
    // takes the place of the fixture's own, so the trace ends with "(result true held false)" and
    // not "(R result true)".
    onUi([this] {
        ads_.at("R").rewarded->setResultCallback([this](bool earned) {
            // The guard is asked from inside the callback, which shows its state at that very
            // moment: it must already be free, so that a game can start another showing from its
            // result handler.
            seen(std::string("result ") + (earned ? "true" : "false") + " held " +
                 (qv::ads::MediationManager::getInstance().isShowingRewardedVideo() ? "true" : "false"));
        });
    });
    // Leaves the messages of creating and loading out of both the trace and the thread check
    // below.
    mark();
    runAll({"show R"});
    // The replacement of the Java-side video comes after the closed event and before the result,
    // so a load started from the result callback would go to the new video.
    EXPECT_EQ(trace(), (Strings{"Ads_hasRewardedVideo_R -> true", "Ads_showRewardedVideo_R -> true", "(R show true)",
                                "[Ads_Video_onOpened_R]", "[Ads_Video_onRewarded_R]", "[Ads_Video_onClosed_R]",
                                "Ads_destroyInternalVideo_R -> true", "Ads_createInternalVideo_R -> true",
                                "(result true held false)"}));
    // The thread is checked for each recorded entry, the questions sent to the Java side as well
    // as the events from it.
    for (const android::AdRecordEntry& entry : JavaAdControl::record()) {
        EXPECT_EQ(entry.thread, "ui-thread") << entry.tag;
    }
}

// initialize() is called directly here, and the mark before it means the record holds just what
// this block sends: the hash question, the registration and the clearing.
TEST_F(FacebookAdsJvmTest, TestDevices) {
    mark();
    onUi([this] {
        initialize();
        plugin_->clearTestDevices();
    });
    const std::vector<android::AdRecordEntry> record = JavaAdControl::record();
    // Stops the test if an entry is missing, before the indexed reads that follow.
    ASSERT_EQ(record.size(), 3u);
    EXPECT_EQ(record[0].tag, "FacebookAds_getTestDeviceHash");
    // An empty hash would also equal an empty message, so without this check the comparison two
    // lines down could pass for nothing.
    EXPECT_FALSE(record[0].answer.empty());
    EXPECT_EQ(record[1].tag, "FacebookAds_addTestDevice");
    EXPECT_EQ(record[1].message, record[0].answer);
    EXPECT_EQ(record[2].tag, "FacebookAds_clearTestDevices");
}

// The interstitial's load and load events write the loading flag; a load on a loaded ad
// writes nothing.
TEST_F(FacebookAdsJvmTest, LoadLines) {
    // One failing load gives two log lines, one from load() and one from the failure event.
    runAll({"is I", R"(script I {"load":"failed","load_error":"No fill"})", "mark", "load I", "wait"});
    const Strings failed = lines();
    ASSERT_EQ(failed.size(), 2u);
    // The line shows the flag as it was before the call changed it: false when the load starts,
    // and true in the failure line, because the load was still under way when the event arrived.
    EXPECT_NE(failed[0].find("InterstitialAd::load(): loading = false"), std::string::npos) << failed[0];
    EXPECT_NE(failed[1].find("InterstitialAd::onFailedToLoad("), std::string::npos) << failed[1];
    EXPECT_NE(failed[1].find("): message = No fill loading = true"), std::string::npos) << failed[1];
    // Continues with the same ad. The failure cleared the loading flag, so this load goes out and
    // succeeds; the mark then drops its lines, and the last load finds the ad loaded and returns
    // without writing one.
    runAll({R"(script I {"load":"loaded"})", "load I", "wait", "mark", "load I"});
    EXPECT_EQ(lines(), Strings{});
}

// A null ad from a refused creation comes first in the ordered fallback, and is passed over.
TEST_F(FacebookAdsJvmTest, FallbackPassesOverRefusedCreation) {
    // The script has to be set before "is A", since it decides the answer to the creation. B is
    // loaded, so the fallback has one ad it can show.
    runAll({R"(script A {"create":"refuse"})", "is A", "is B", "load B", "wait", "mark"});
    auto multi = std::make_shared<qv::ads::MultiInterstitialAd>();
    onUi([&] {
        // A is added first and is therefore tried first. With B in front, the null ad would never
        // be reached and the test would prove nothing.
        multi->addItem(ads_.at("A").interstitial);
        multi->addItem(ads_.at("B").interstitial);
        multi->setResultCallback([this] { seen("multi done"); });
        note(multi->show() ? "multi show true" : "multi show false");
    });
    // The close event arrives after show() has returned, so the trace is read only when everything
    // has settled.
    settle();
    // No line mentions A: the null ad refuses by itself, without a question to the Java side. The
    // done callback of the whole group comes after B has replaced its Java-side ad.
    EXPECT_EQ(trace(), (Strings{"InterstitialAd_isLoaded_B -> true", "InterstitialAd_show_B -> true",
                                "(multi show true)", "[InterstitialAd_onClosed_B]",
                                "InterstitialAd_destroyInternalAd_B -> true",
                                "InterstitialAd_createInternalAd_B -> true", "(multi done)"}));
    // Releases the group on the UI thread, where it was filled and shown, and before the fixture
    // takes down the ads in it.
    onUi([&] { multi.reset(); });
}

// Of two live ads of one placement the first made gets the events; the second gets none.
TEST_F(FacebookAdsJvmTest, TwoAdsOfOnePlacement) {
    // The click script makes the showing produce two kinds of event, so both the clicked and the
    // done callbacks of the two ads are put to the test.
    runAll({"is I", R"(script I {"click":true})", "load I", "wait"});
    std::unique_ptr<qv::facebook_ads::InterstitialAd> second;
    onUi([&] {
        // Built directly and not through a step, because the steps find their ads by name and "I"
        // is already taken. It uses the same placement, so its tags are identical to those of the
        // first ad.
        second = std::make_unique<qv::facebook_ads::InterstitialAd>(qv::core::getPlatformBridge(), logger_,
                                                                     plugin_.get(), "I");
        // These notes exist to be missing: if an event reached the second ad, "(second done)" or
        // "(second clicked)" would appear in the trace.
        second->setResultCallback([this] { seen("second done"); });
        second->setOnClickedCallback([this] { seen("second clicked"); });
    });
    mark();
    runAll({"show I"});
    // One click, one close and one replacement of the Java-side ad. If both ads reacted to the
    // close, the destroy and create pair would appear twice.
    EXPECT_EQ(trace(), concat({"InterstitialAd_isLoaded_I -> true", "InterstitialAd_show_I -> true", "(I show true)",
                               "[InterstitialAd_onClicked_I]", "(I clicked)", "[InterstitialAd_onClosed_I]"},
                              {"InterstitialAd_destroyInternalAd_I -> true",
                               "InterstitialAd_createInternalAd_I -> true", "(I done)"}));
    // The second ad was given the plug-in as a raw pointer, so it has to go before the fixture
    // destroys the plug-in. It is released on the UI thread, where it was made.
    onUi([&] { second.reset(); });
}

}  // namespace
