// The AdMob interstitial and rewarded video against the Java part's stand-in: scripted loads
// and showings, the end of a showing through the full-screen ad guard, the threads events
// arrive on, and one whole life as the stand-in recorded it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "qv/ads/MediationManager.h"
#include "qv/admob/jvm/AdMobJvmFixture.h"

namespace {

using android::JavaAdControl;

// One ad of either kind, driven by the steps of a case.
struct Ad {
    // create() fills one of the two pointers, according to rewarded_.
    std::shared_ptr<qv::ads::IInterstitialAd> interstitial;
    std::shared_ptr<qv::ads::IRewardedVideo> rewarded;

    // The interstitial pointer decides where a call goes. An Ad that create() has not filled must
    // not be used, as the call would go through a null rewarded pointer.
    void load() { interstitial ? interstitial->load() : rewarded->load(); }
    bool show() { return interstitial ? interstitial->show() : rewarded->show(); }
    bool isLoaded() const { return interstitial ? interstitial->isLoaded() : rewarded->isLoaded(); }
};

// Runs ads by short text steps, so that a case can be written as a table row. Ad operations are
// carried out on the UI thread. In the resulting trace, plain entries are messages to the Java
// side, square brackets hold events, and round brackets hold what the test itself noted, such as
// answers and callbacks.
class FullScreenAdJvmTest : public qv_test::AdMobJvmFixture {
protected:
    void TearDown() override {
        // The ads go before the base class resets the plug-in, because an ad sends its destroy
        // message through it when released.
        onUi([this] { ads_.clear(); });
        AdMobJvmFixture::TearDown();
    }

    // No ad, no script but the prompt defaults, nothing recorded.
    void fresh() {
        // Old ads are released and settled before the reset, so that their destroy messages land
        // in the old record and are wiped with it.
        onUi([this] { ads_.clear(); });
        settle();
        android::JavaTestControl::reset();
        // The reset also drops scripts, so the prompt defaults have to be set again after it.
        JavaAdControl::script(kNetwork, android::JavaAdControl::kAnyAd, R"({"load_seconds":0,"show_seconds":0})");
    }

    // Names ads the way shortForm does: "done" for the ad "U", "V done" for the ad "V".
    static std::string label(const std::string& id, const std::string& text) {
        return id == "U" ? text : id + " " + text;
    }

    void create(const std::string& id) {
        onUi([&] {
            Ad& ad = ads_[id];
            if (rewarded_) {
                ad.rewarded = plugin_->createRewardedVideo(id);
                // The callbacks take the id by value because they outlive this call. They also
                // hold this, which is sound as the ads are cleared while the fixture still exists.
                ad.rewarded->setResultCallback([this, id](bool earned) {
                    seen(label(id, earned ? "result true" : "result false"));
                });
                ad.rewarded->setOnClickedCallback([this, id] { seen(label(id, "clicked")); });
            } else {
                ad.interstitial = plugin_->createInterstitialAd(id);
                ad.interstitial->setResultCallback([this, id] { seen(label(id, "done")); });
                ad.interstitial->setOnClickedCallback([this, id] { seen(label(id, "clicked")); });
            }
        });
    }

    // Asks the process-wide guard, which knows only the kind of ad and not which one is on screen.
    // It is therefore true for "U" also while "V" is showing.
    bool held() const {
        qv::ads::MediationManager& guard = qv::ads::MediationManager::getInstance();
        return rewarded_ ? guard.isShowingRewardedVideo() : guard.isShowingInterstitialAd();
    }

    // "[ad:]operation[ argument]"; the ad is "U" unless named. Answers are noted inside the
    // UI thread's task, before any event the operation posted can run.
    void run(const std::string& step) {
        std::string id = "U";
        std::string rest = step;
        // Ids are a single letter: "V:inject onClosed" gives the id "V", the operation "inject"
        // and the argument "onClosed". A colon further along, as in a script's JSON, is not taken
        // for a separator.
        if (rest.size() > 2 && rest[1] == ':') {
            id = rest.substr(0, 1);
            rest = rest.substr(2);
        }
        // Splits at the first space only, so an argument may contain spaces. Without a space,
        // substr(0, npos) takes the whole step as the operation.
        const size_t space = rest.find(' ');
        const std::string op = rest.substr(0, space);
        const std::string arg = space == std::string::npos ? std::string() : rest.substr(space + 1);
        const char* prefix = rewarded_ ? "AdMobRewardVideoAd_" : "AdMobInterstitialAd_";
        if (op == "new") {
            create(id);
        } else if (op == "load") {
            // at() throws for an id that was not created, where [] would add an empty Ad.
            onUi([&] { ads_.at(id).load(); });
        } else if (op == "show") {
            // show() runs before its answer is noted, so whatever happens inside the call comes
            // earlier in the trace: a failure reads "[onFailedToShow]", then "(show false)".
            onUi([&] { note(label(id, ads_.at(id).show() ? "show true" : "show false")); });
        } else if (op == "loaded") {
            onUi([&] { note(label(id, ads_.at(id).isLoaded() ? "loaded true" : "loaded false")); });
        } else if (op == "held") {
            onUi([&] { note(held() ? "held true" : "held false"); });
        } else if (op == "destroy") {
            // The map holds the ad's last reference, so erasing the entry runs the destructor here
            // on the UI thread.
            onUi([&] { ads_.erase(id); });
        } else if (op == "wait") {
            settle();
        } else if (op == "mark") {
            mark();
        } else if (op == "inject") {
            // Builds the event's full name, for example "AdMobInterstitialAd_onClosed_U", and
            // waits for it to be handled before the next step.
            JavaAdControl::inject(prefix + arg + "_" + id, "");
            settle();
        } else if (op == "script") {
            // Applies to this one ad, on top of the script for any ad.
            JavaAdControl::script(kNetwork, id, arg);
        } else {
            FAIL() << "unknown step " << step;
        }
    }

    // Has to be set before create(), which picks the kind by it, and holds for all ads of a case.
    // fresh() does not change it.
    bool rewarded_ = false;
    std::map<std::string, Ad> ads_;
};

struct Outcome {
    const char* name;
    bool rewarded;
    const char* script;  // over the prompt defaults, for every ad
    std::vector<std::string> steps;
    std::vector<std::string> trace;  // after the ad was made, or the last "mark", once all is settled
};

TEST_F(FullScreenAdJvmTest, ScriptedOutcomes) {
    // A close replaces the inner Java-side ad before the result is reported, so a result callback
    // finds a new, unloaded ad in place.
    const std::vector<std::string> closed = {"[onClosed]", "destroyInternalAd -> true", "createInternalAd -> true"};
    auto concat = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The common course of a showing that succeeds, without reward or click; the cases append the
    // callback they expect.
    const std::vector<std::string> showsThenCloses = concat({"isLoaded -> true", "show -> true", "(show true)"}, closed);
    // In the first case the second load only asks isLoaded, because a load is already under way.
    // In the cases with "V", the mark after "V:show" leaves the other ad's start out of the trace;
    // "U" then asks whether it is loaded but sends no show until "V" has closed. An ad released on
    // screen has two destroyInternalAd entries: the first belongs to the completion, which also
    // makes a new inner ad, and the second to the destructor.
    const Outcome outcomes[] = {
        {"two loads before an answer send one load message", false, R"({"load":"silent"})",
         {"load", "load"},
         {"isLoaded -> false", "load", "isLoaded -> false"}},
        {"a load on a loaded ad sends only the question", false, "{}",
         {"load", "wait", "mark", "load"},
         {"isLoaded -> true"}},
        {"a failed load then a load sends again", false, R"({"load":"failed","load_error":"No fill"})",
         {"load", "wait", "load"},
         {"isLoaded -> false", "load", "[onFailedToLoad No fill]", "isLoaded -> false", "load",
          "[onFailedToLoad No fill]"}},
        {"a show on an unloaded ad sends only the question", false, "{}",
         {"show"},
         {"isLoaded -> false", "(show false)"}},
        {"a failure reported inside the show call", false, R"({"show":"fails"})",
         {"load", "wait", "mark", "show", "held", "wait"},
         {"isLoaded -> true", "show -> false", "[onFailedToShow]", "(show false)", "(held false)"}},
        {"a rewarded failure reported inside the show call", true, R"({"show":"fails"})",
         {"load", "wait", "mark", "show", "held", "wait"},
         {"isLoaded -> true", "show -> false", "[onFailedToShow]", "(show false)", "(held false)"}},
        {"a close recreates the Java-side ad, then reports", false, "{}",
         {"load", "wait", "mark", "show", "wait", "held", "loaded"},
         concat(showsThenCloses, {"(done)", "(held false)", "isLoaded -> false", "(loaded false)"})},
        {"a click while on screen", false, R"({"click":true})",
         {"load", "wait", "mark", "show", "wait"},
         concat({"isLoaded -> true", "show -> true", "(show true)", "[onClicked]", "(clicked)"},
                concat(closed, {"(done)"}))},
        {"a rewarded video has no click event", true, R"({"click":true})",
         {"load", "wait", "mark", "show", "wait"},
         concat({"isLoaded -> true", "show -> true", "(show true)", "[onReward]"}, concat(closed, {"(result true)"}))},
        {"a reward then the close gives true", true, "{}",
         {"load", "wait", "mark", "show", "wait"},
         concat({"isLoaded -> true", "show -> true", "(show true)", "[onReward]"}, concat(closed, {"(result true)"}))},
        {"the close alone gives false", true, R"({"reward":false})",
         {"load", "wait", "mark", "show", "wait"},
         concat(showsThenCloses, {"(result false)"})},
        {"a showing without reward after a rewarded one gives false", true, "{}",
         {"load", "wait", "show", "wait", R"(script {"reward":false})", "load", "wait", "mark", "show", "wait"},
         concat(showsThenCloses, {"(result false)"})},
        {"a close with nothing held changes nothing", false, "{}",
         {"load", "wait", "mark", "inject onClosed", "loaded", "held"},
         {"[onClosed]", "isLoaded -> true", "(loaded true)", "(held false)"}},
        {"a rewarded close with nothing held changes nothing", true, "{}",
         {"load", "wait", "mark", "inject onClosed", "loaded", "held"},
         {"[onClosed]", "isLoaded -> true", "(loaded true)", "(held false)"}},
        // The Java side answers the show call with anything but "true" and reports nothing.
        {"a showing the Java side does not start", false, R"({"show":"refused"})",
         {"load", "wait", "mark", "show", "held", "wait"},
         {"isLoaded -> true", "show -> false", "(show false)", "(held false)"}},
        {"a rewarded showing the Java side does not start", true, R"({"show":"refused"})",
         {"load", "wait", "mark", "show", "held", "wait"},
         {"isLoaded -> true", "show -> false", "(show false)", "(held false)"}},
        // While another ad of the kind is on screen: no show message; the first still gets its end.
        {"a show while another interstitial is on screen", false, "{}",
         {"V:new", R"(V:script {"show":"stays"})", "load", "V:load", "wait", "V:show", "mark", "show", "held",
          "V:inject onClosed", "show", "wait"},
         concat({"isLoaded -> true", "(show false)", "(held true)", "[V:onClosed]", "V:destroyInternalAd -> true",
                 "V:createInternalAd -> true", "(V done)"},
                concat(showsThenCloses, {"(done)"}))},
        {"a show while another rewarded video is on screen", true, R"({"reward":false})",
         {"V:new", R"(V:script {"show":"stays"})", "load", "V:load", "wait", "V:show", "mark", "show", "held",
          "V:inject onClosed", "show", "wait"},
         concat({"isLoaded -> true", "(show false)", "(held true)", "[V:onClosed]", "V:destroyInternalAd -> true",
                 "V:createInternalAd -> true", "(V result false)"},
                concat(showsThenCloses, {"(result false)"}))},
        // Released while on screen: the held completion runs first, on the whole ad.
        {"an interstitial released on screen", false, R"({"show":"stays"})",
         {"load", "wait", "show", "held", "mark", "destroy", "held"},
         {"destroyInternalAd -> true", "createInternalAd -> true", "(done)", "destroyInternalAd -> true",
          "AdMob_destroyInterstitialAd U -> true", "(held false)"}},
        {"a rewarded video released on screen", true, R"({"show":"stays"})",
         {"load", "wait", "show", "held", "mark", "destroy", "held"},
         {"destroyInternalAd -> true", "createInternalAd -> true", "(result false)", "destroyInternalAd -> true",
          "AdMob_destroyRewardVideoAd U -> true", "(held false)"}},
    };
    for (const Outcome& o : outcomes) {
        SCOPED_TRACE(o.name);
        fresh();
        // The script must be in place before the ad is made, as creation is subject to it too.
        JavaAdControl::script(kNetwork, android::JavaAdControl::kAnyAd, o.script);
        rewarded_ = o.rewarded;
        create("U");
        // Leaves the creation out of the compared trace. Steps with a "mark" of their own move the
        // start further on.
        mark();
        for (const std::string& step : o.steps) {
            run(step);
        }
        // Events posted by the last step still belong to the expected trace.
        settle();
        EXPECT_EQ(trace(), o.trace);
    }
}

TEST_F(FullScreenAdJvmTest, ALoadWritesItsLinesOnlyWhenItIsNotLoaded) {
    struct Case {
        const char* script;
        std::vector<std::string> steps;
        std::vector<std::string> lines;
    };
    // The expected text holds the full signature of the logging method, "virtual" included, so
    // renaming a method or changing its parameters breaks these comparisons.
    const std::string load = "virtual void qv::admob::InterstitialAd::load(): loading = ";
    const std::string failed =
        "void qv::admob::InterstitialAd::onFailedToLoad(const std::string&): message = No fill loading = true";
    // In the silent case the second load finds the first still open and writes "loading = true".
    // After a failure the flag is down again: the failure line still shows true, since it is
    // written before the flag is cleared, and the next load writes false. A loaded ad returns
    // before it writes anything.
    const Case cases[] = {
        {R"({"load":"silent"})", {"load", "load"}, {load + "false", load + "true"}},
        {"{}", {"load", "wait", "mark", "load"}, {}},
        {R"({"load":"failed","load_error":"No fill"})",
         {"load", "wait", "load"},
         {load + "false", failed, load + "false", failed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        fresh();
        JavaAdControl::script(kNetwork, "U", c.script);
        create("U");
        mark();
        for (const std::string& step : c.steps) {
            run(step);
        }
        settle();
        EXPECT_EQ(lines(), c.lines);
    }
}

TEST_F(FullScreenAdJvmTest, EventsReachTheirHandlersOnTheUiThreadInALaterTurnThanTheirCause) {
    struct Case {
        bool rewarded;
        const char* script;
        size_t events;
    };
    // After a failed load the show step sends nothing, so one event remains. A failed showing
    // gives two: the load's event and the failure.
    const Case cases[] = {
        {false, R"({"click":true})", 3},  // loaded, clicked, closed
        {true, "{}", 3},                  // loaded, reward, closed
        {false, R"({"load":"failed"})", 1},
        {false, R"({"show":"fails"})", 2},
        {true, R"({"show":"fails"})", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rewarded ? "rewarded " : "interstitial ") + c.script);
        fresh();
        JavaAdControl::script(kNetwork, "U", c.script);
        rewarded_ = c.rewarded;
        mark();
        for (const char* step : {"new", "load", "wait", "show", "wait"}) {
            run(step);
        }
        const std::vector<android::AdRecordEntry> record = JavaAdControl::record();
        const std::string prefix = c.rewarded ? "AdMobRewardVideoAd_" : "AdMobInterstitialAd_";
        size_t events = 0;
        // For each event, looks for the call that caused it and compares the UI thread turns in
        // which the two ran.
        for (size_t i = 0; i < record.size(); ++i) {
            const android::AdRecordEntry& event = record[i];
            if (event.what != "event") {
                continue;
            }
            ++events;
            SCOPED_TRACE(event.tag);
            EXPECT_EQ(event.thread, "ui-thread");
            // The capital L matters: "Load" is found in onLoaded and onFailedToLoad, while
            // onFailedToShow, onClosed, onClicked and onReward fall to the show call.
            const bool ofLoad = event.tag.find("Load") != std::string::npos;
            const std::string cause = prefix + (ofLoad ? "load" : "show") + "_U";
            const android::AdRecordEntry* call = nullptr;
            // Walks back from the entry before the event to entry 0, so the nearest matching call
            // is taken. The test and the decrement in one expression keep the unsigned index from
            // wrapping: with i = 0 the body does not run.
            for (size_t j = i; j-- > 0;) {
                if (record[j].what == "call" && record[j].tag == cause) {
                    call = &record[j];
                    break;
                }
            }
            // Has to stop the test here, because call is dereferenced next.
            ASSERT_NE(call, nullptr) << "no " << cause << " before the event";
            // A failed showing is the exception: it is reported during the show call and shares
            // its turn. The other events must come in a strictly later turn, so that the caller
            // has its answer before any callback runs.
            if (event.tag == prefix + "onFailedToShow_U") {
                EXPECT_EQ(event.turn, call->turn) << "reported inside the show call";
            } else {
                EXPECT_GT(event.turn, call->turn);
            }
        }
        // Without this count the loop would also pass if no event had been recorded.
        EXPECT_EQ(events, c.events);
    }
}

TEST_F(FullScreenAdJvmTest, OneWholeLifeAsTheStandInRecordedIt) {
    struct Case {
        bool rewarded;
        std::vector<std::string> trace;
        std::vector<std::string> lines;
    };
    // Builds the trace for either kind of ad. The course is the same apart from the names, the
    // final result and the "[onReward]" entry, which comes before the close.
    auto life = [](const char* create, const char* destroy, const char* result, bool reward) {
        std::vector<std::string> trace = {std::string(create) + " U -> true", "createInternalAd -> true",
                                          "isLoaded -> false", "load", "[onLoaded]", "isLoaded -> true",
                                          "show -> true", "(show true)"};
        if (reward) {
            trace.push_back("[onReward]");
        }
        for (const char* rest : {"[onClosed]", "destroyInternalAd -> true", "createInternalAd -> true"}) {
            trace.push_back(rest);
        }
        trace.push_back(result);
        trace.push_back("destroyInternalAd -> true");
        trace.push_back(std::string(destroy) + " U -> true");
        return trace;
    };
    // Builds the log lines of the same life. The inner ad is destroyed twice and created twice:
    // once around the close, and once each at the start and the end of the ad.
    auto linesOf = [](const std::string& cls, const std::string& base, const char* create, const char* destroy,
                    bool reward) {
        const std::string ad = "qv::admob::" + cls;
        std::vector<std::string> result = {
            "std::shared_ptr<qv::ads::" + base + "> qv::admob::Bridge::" + create + "(const std::string&): id = U",
            ad + "::" + cls +
                "(qv::core::IMessageBridge&, qv::core::Logger&, qv::admob::Bridge*, const std::string&)",
            "bool " + ad + "::createInternalAd()",
            "virtual void " + ad + "::load(): loading = false",
            "void " + ad + "::onLoaded(): loading = true",
            "virtual bool " + ad + "::show()"};
        if (reward) {
            result.push_back("void " + ad + "::onReward()");
        }
        result.push_back("void " + ad + "::onClosed()");
        result.push_back("bool " + ad + "::destroyInternalAd()");
        result.push_back("bool " + ad + "::createInternalAd()");
        if (reward) {
            // Written with "this = P" because the real address is replaced below before the
            // comparison.
            result.push_back("void qv::ads::IRewardedVideo::setResult(bool): this = P result = true has callback = true");
        }
        result.push_back("virtual " + ad + "::~" + cls + "()");
        result.push_back("bool " + ad + "::destroyInternalAd()");
        result.push_back(std::string("bool qv::admob::Bridge::") + destroy + "(const std::string&): id = U");
        return result;
    };
    const Case cases[] = {
        {false, life("AdMob_createInterstitialAd", "AdMob_destroyInterstitialAd", "(done)", false),
         linesOf("InterstitialAd", "IInterstitialAd", "createInterstitialAd", "destroyInterstitialAd", false)},
        {true, life("AdMob_createRewardVideoAd", "AdMob_destroyRewardVideoAd", "(result true)", true),
         linesOf("RewardedVideo", "IRewardedVideo", "createRewardedVideo", "destroyRewardedVideo", true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rewarded ? "rewarded video" : "interstitial");
        fresh();
        rewarded_ = c.rewarded;
        // Set before "new", unlike in the cases above, so that the creation is part of the trace.
        mark();
        for (const char* step : {"new", "load", "wait", "show", "wait", "destroy"}) {
            run(step);
        }
        EXPECT_EQ(trace(), c.trace);
        std::vector<std::string> written = lines();
        for (std::string& line : written) {
            // The address differs from run to run: "this = 0x7f10" becomes "this = P".
            line = std::regex_replace(line, std::regex("this = 0x[0-9a-f]+"), "this = P");
        }
        EXPECT_EQ(written, c.lines);
    }
}

// Without a script the stand-in plays the desktop game's ads: fills after 0.3 s, shows for
// 1.5 s, earns the reward; the device profile's "ads" member changes those defaults.
TEST_F(FullScreenAdJvmTest, TheDesktopDefaultsAndTheDeviceProfilesAdsMember) {
    using Clock = std::chrono::steady_clock;
    struct Case {
        const char* profile;
        double loadSeconds;   // at least; negative: never loads
        const char* loadError;
        double showSeconds;   // at least, when it loads
        const char* result;
    };
    // The first row leaves the defaults alone, the second makes loads fail, and the third changes
    // both times and withholds the reward.
    const Case cases[] = {
        {"{}", 0.3, nullptr, 1.5, "(result true)"},
        {R"({"ads":{"load":"failed"}})", -1, "No fill", 0, nullptr},
        {R"({"ads":{"load_seconds":0.6,"show_seconds":0.2,"reward":false}})", 0.6, nullptr, 0.2, "(result false)"},
    };
    // Far above any of the times above, for a loaded machine.
    const auto patience = std::chrono::seconds(20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        fresh();
        android::JavaTestControl::reset();  // no prompt script: the profile's defaults answer
        android::JavaTestControl::deviceProfile(c.profile);
        rewarded_ = true;
        create("U");
        mark();
        // Taken before the load is sent, so the measured time cannot come out shorter than the
        // scripted one.
        const Clock::time_point loadStart = Clock::now();
        run("load");
        // Polls every 10 ms. The limit counts from the start of the load and not from this call,
        // so loading and showing share the 20 seconds. The last done() asks once more, in case the
        // event came just as the time ran out.
        auto waitFor = [&](const std::function<bool()>& done) {
            while (!done() && Clock::now() - loadStart < patience) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return done();
        };
        // Looks for the event in the record because settle() does not help here: it waits only for
        // events already due, not for one scheduled for later.
        auto eventSeen = [&](const std::string& tag) {
            for (const android::AdRecordEntry& entry : JavaAdControl::record()) {
                if (entry.what == "event" && entry.tag == tag) {
                    return true;
                }
            }
            return false;
        };
        if (c.loadSeconds < 0) {
            ASSERT_TRUE(waitFor([&] { return eventSeen("AdMobRewardVideoAd_onFailedToLoad_U"); }));
            // The event may be on record before its handler has finished, so the UI thread is
            // settled before the trace is read.
            settle();
            EXPECT_EQ(trace(), (std::vector<std::string>{"isLoaded -> false", "load",
                                                         std::string("[onFailedToLoad ") + c.loadError + "]"}));
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return eventSeen("AdMobRewardVideoAd_onLoaded_U"); }));
        // Only a lower bound is checked, as a busy machine may take longer.
        EXPECT_GE(std::chrono::duration<double>(Clock::now() - loadStart).count(), c.loadSeconds);
        const Clock::time_point showStart = Clock::now();
        run("show");
        ASSERT_TRUE(waitFor([&] { return eventSeen("AdMobRewardVideoAd_onClosed_U"); }));
        EXPECT_GE(std::chrono::duration<double>(Clock::now() - showStart).count(), c.showSeconds);
        // The result callback runs after the close event is recorded and the inner ad renewed, so
        // without this wait the last entry might not be there yet.
        settle();
        const std::vector<std::string> seen = trace();
        EXPECT_EQ(seen.back(), c.result);
    }
}

TEST_F(FullScreenAdJvmTest, AScriptMemberThatIsNotUnderstoodKeepsTheValueBelowIt) {
    // These cover an unknown word, wrong types, numbers out of range and an unknown member name.
    const char* const scripts[] = {
        R"({"load":"sometimes"})",  R"({"load":true})",          R"({"load_seconds":-1})",
        R"({"load_seconds":1e9})",  R"({"load_seconds":"0.1"})", R"({"load_error":7})",
        R"({"loads":"loaded"})",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        fresh();
        // The layer below makes loads fail, unlike the prompt defaults, so the trace shows which
        // value was used. If a bad member were accepted or fell back to the defaults, the "No
        // fill" failure would not appear as expected.
        JavaAdControl::script(kNetwork, android::JavaAdControl::kAnyAd, R"({"load":"failed","load_error":"No fill"})");
        JavaAdControl::script(kNetwork, "U", script);
        create("U");
        mark();
        run("load");
        settle();
        EXPECT_EQ(trace(), (std::vector<std::string>{"isLoaded -> false", "load", "[onFailedToLoad No fill]"}));
    }
    // A bad member is passed over quietly, but a text that is not one whole JSON object is refused
    // with an exception: an array, a bare string, a cut-off object or two objects in a row.
    for (const char* notAnObject : {"", "[]", "\"loaded\"", "{\"load\":", "{} {}"}) {
        EXPECT_THROW(JavaAdControl::script(kNetwork, "U", notAnObject), std::runtime_error) << notAnObject;
    }
}

}  // namespace
