// The AdMob banner and native ad against the Java part's view stand-in, every operation on the
// UI thread: the geometry that only the Java side keeps, replies that are not what a view
// answers, the load bookkeeping and the events, and destruction.
#include <gtest/gtest.h>

#include <android/log.h>
#include <android/log/LogCapture.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "qv/admob/BannerAd.h"
#include "qv/admob/NativeAd.h"
#include "qv/admob/jvm/AdMobJvmFixture.h"
#include "qv/ads/MultiAdView.h"
#include "qv/core/MessageBridge.h"

namespace {

using android::JavaAdControl;
using android::JavaTestControl;

struct Steps {
    const char* name;
    std::vector<std::string> steps;
    std::vector<std::string> trace;  // after the last "mark", once all is settled
};

class ViewAdJvmTest : public qv_test::AdMobJvmFixture {
protected:
    void TearDown() override {
        onUi([this] { view_.reset(); });
        AdMobJvmFixture::TearDown();
    }

    // No view, no script but the prompt defaults, nothing recorded.
    void fresh() {
        onUi([this] { view_.reset(); });
        settle();
        JavaTestControl::reset();
        JavaAdControl::script(kNetwork, JavaAdControl::kAnyAd, R"({"load_seconds":0})");
        mark();
    }

    const char* kind() const { return banner_ ? "banner" : "native"; }
    std::string prefix() const { return banner_ ? "AdMobBannerAd_" : "AdMobNativeAd_"; }

    // The view "U" of the test's kind, its callbacks noted.
    void create() {
        onUi([&] {
            std::shared_ptr<qv::ads::IAdView> view =
                banner_ ? plugin_->createBannerAd("U", qv::admob::BannerAdSize::SmartBanner)
                        : plugin_->createNativeAd("U", "native_layout", {{"headline", "title_view"}});
            view->setLoadCallback([this](bool loaded) { seen(loaded ? "loaded" : "failed"); });
            view->setOnClickedCallback([this] { seen("clicked"); });
            view_ = view;
        });
    }

    // Steps on the view "U", the answers noted inside the UI thread's task: "new", "load",
    // "load load" (both in one task), "loaded", "pos", "size", "anchor X Y", "setpos X Y",
    // "setsize W H", "show", "hide", "destroy"; on the Java side "move X Y", "resize W H",
    // "viewsize W H" (of new views), "inject EVENT", "script {...}"; "wait", "mark".
    void run(const std::string& step) {
        std::istringstream in(step);
        std::string op;
        in >> op;
        float a = 0;
        float b = 0;
        if (op == "new") {
            create();
        } else if (op == "load") {
            const bool twice = step == "load load";
            onUi([&] {
                view().load();
                if (twice) {
                    view().load();
                }
            });
        } else if (op == "loaded") {
            onUi([&] { note(view().isLoaded() ? "is loaded" : "not loaded"); });
        } else if (op == "pos" || op == "size") {
            onUi([&] {
                const std::pair<int, int> value = op == "pos" ? view().getPosition() : view().getSize();
                note(op + " " + std::to_string(value.first) + " " + std::to_string(value.second));
            });
        } else if (op == "anchor" && in >> a >> b) {
            onUi([&] { view().setAnchor(a, b); });
        } else if (op == "setpos" && in >> a >> b) {
            onUi([&] { view().setPosition(static_cast<int>(a), static_cast<int>(b)); });
        } else if (op == "setsize" && in >> a >> b) {
            onUi([&] { view().setSize(static_cast<int>(a), static_cast<int>(b)); });
        } else if (op == "show" || op == "hide") {
            onUi([&] { view().setVisible(op == "show"); });
        } else if (op == "destroy") {
            onUi([&] { view_.reset(); });
        } else if (op == "move" && in >> a >> b) {
            JavaAdControl::moveView(kNetwork, kind(), "U", static_cast<int>(a), static_cast<int>(b));
        } else if (op == "resize" && in >> a >> b) {
            JavaAdControl::resizeView(kNetwork, kind(), "U", static_cast<int>(a), static_cast<int>(b));
        } else if (op == "viewsize" && in >> a >> b) {
            JavaAdControl::setViewSize(kNetwork, static_cast<int>(a), static_cast<int>(b));
        } else if (op == "inject") {
            std::string event;
            in >> event;
            JavaAdControl::inject(prefix() + event + "_U", "");
            settle();
        } else if (op == "script") {
            JavaAdControl::script(kNetwork, "U", step.substr(op.size() + 1));
        } else if (op == "wait") {
            settle();
        } else if (op == "mark") {
            mark();
        } else {
            FAIL() << "unknown step " << step;
        }
    }

    void runAll(const std::vector<std::string>& steps) {
        for (const std::string& step : steps) {
            run(step);
        }
        settle();
    }

    // Each case on a fresh banner, then on a fresh native ad.
    template <size_t N>
    void runCases(const Steps (&cases)[N]) {
        for (const bool banner : {true, false}) {
            for (const Steps& c : cases) {
                SCOPED_TRACE(std::string(banner ? "banner: " : "native: ") + c.name);
                fresh();
                banner_ = banner;
                runAll(c.steps);
                EXPECT_EQ(trace(), c.trace);
            }
        }
    }

    qv::ads::IAdView& view() { return *view_; }

    bool banner_ = true;
    std::shared_ptr<qv::ads::IAdView> view_;
};

const char* const kSize = R"(getSize -> {"height":50,"width":320})";

TEST_F(ViewAdJvmTest, GeometryIsReadFromTheJavaSideAndOnlyTheAnchorIsKeptHere) {
    const Steps cases[] = {
        {"anchor (0.5, 1) on a 320 x 50 view at (10, 20)",
         {"new", "anchor 0.5 1", "move 10 20", "mark", "pos", "setpos 170 70"},
         {kSize, R"(getPosition -> {"x":10,"y":20})", "(pos 170 70)", kSize, R"(setPosition {"x":10,"y":20} -> true)"}},
        {"an anchor moved from (0, 0) to (1, 1) keeps the anchored point",
         {"new", "move 10 20", "mark", "anchor 1 1", "pos"},
         {kSize, R"(getPosition -> {"x":10,"y":20})", R"(setPosition {"x":-310,"y":-30} -> true)", kSize,
          R"(getPosition -> {"x":-310,"y":-30})", "(pos 10 20)"}},
        {"a resize at anchor (0.5, 0.5) moves the corner first",
         {"new", "anchor 0.5 0.5", "move 10 20", "mark", "setsize 640 100", "pos"},
         {kSize, R"(getPosition -> {"x":10,"y":20})", R"(setPosition {"x":-150,"y":-5} -> true)",
          R"(setSize {"height":100,"width":640} -> true)", R"(getSize -> {"height":100,"width":640})",
          R"(getPosition -> {"x":-150,"y":-5})", "(pos 170 45)"}},
        // Truncated toward zero after the corner is added: -49.5 is -49.
        {"a negative corner with a half pixel", {"new", "anchor 0.5 0", "resize 101 50", "move -100 0", "mark", "pos"},
         {R"(getSize -> {"height":50,"width":101})", R"(getPosition -> {"x":-100,"y":0})", "(pos -49 0)"}},
        {"a move and a resize on the Java side are seen at the next read",
         {"new", "mark", "pos", "move 30 40", "resize 100 20", "pos", "size"},
         {kSize, R"(getPosition -> {"x":0,"y":0})", "(pos 0 0)", R"(getSize -> {"height":20,"width":100})",
          R"(getPosition -> {"x":30,"y":40})", "(pos 30 40)", R"(getSize -> {"height":20,"width":100})",
          "(size 100 20)"}},
        {"a new view takes the size set for new views", {"viewsize 300 250", "new", "mark", "size"},
         {R"(getSize -> {"height":250,"width":300})", "(size 300 250)"}},
        {"visibility travels as true and false", {"new", "mark", "show", "hide"},
         {"setVisible true -> true", "setVisible false -> true"}},
    };
    runCases(cases);
}

TEST_F(ViewAdJvmTest, OnlyTheExactAnswerTrueMeansLoaded) {
    const std::pair<const char*, bool> answers[] = {
        {"true", true}, {"", false}, {"TRUE", false}, {"true ", false}, {"false", false}, {"1", false},
    };
    create();
    for (const auto& [answer, loaded] : answers) {
        SCOPED_TRACE(std::string("\"") + answer + "\"");
        JavaTestControl::answer("AdMobBannerAd_isLoaded_U", answer);
        bool seenLoaded = !loaded;
        onUi([&] { seenLoaded = view().isLoaded(); });
        EXPECT_EQ(seenLoaded, loaded);
    }
}

// The Java side never sends these; each reads as (0, 0) with one warning line naming the tag.
TEST_F(ViewAdJvmTest, AReplyThatIsNotAnObjectOfIntegersReadsAsZero) {
    const std::string position = "AdMobBannerAd_getPosition_U";
    const std::string size = "AdMobBannerAd_getSize_U";
    const std::pair<std::string, std::string> replies[] = {
        {position, "not json"},
        {position, "[10,20]"},
        {position, ""},
        {position, "null"},
        {position, R"({"x":"10","y":20})"},
        {position, R"({"x":10})"},
        {position, R"({"x":10.5,"y":20})"},
        {position, R"({"x":2147483648,"y":0})"},
        {position, R"({"x":10,"y":20} trailing)"},
        {size, "[320,50]"},
        {size, R"({"height":50,"width":true})"},
        {size, R"({"width":320})"},
        {size, R"({"height":-2147483649,"width":320})"},
        {size, R"({"height":50,"width":320,"pad":")" + std::string(300, ' ') + R"("})"},
    };
    create();
    for (const auto& [tag, reply] : replies) {
        SCOPED_TRACE(tag + " answered " + reply);
        JavaTestControl::answer(tag, reply);
        std::pair<int, int> value{-1, -1};
        android::ScopedLogCapture log(false);
        onUi([&] { value = tag == size ? view().getSize() : view().getPosition(); });
        EXPECT_EQ(value, std::make_pair(0, 0));
        const std::vector<android::LogEntry> warnings = log.entries(ANDROID_LOG_WARN);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].text.find("\"" + tag + "\""), std::string::npos) << warnings[0].text;
        EXPECT_TRUE(log.entries(ANDROID_LOG_ERROR).empty());
    }
}

TEST_F(ViewAdJvmTest, ALoadIsSentOnceUntilItsEventArrives) {
    const Steps cases[] = {
        {"two loads in one go: one load message, one callback", {"new", "mark", "load load", "wait", "loaded"},
         {"load", "[onLoaded]", "(loaded)", "isLoaded -> true", "(is loaded)"}},
        {"a failed load, then a load sends again",
         {"new", R"(script {"load":"failed","load_error":"No fill"})", "mark", "load", "wait", "load", "wait"},
         {"load", "[onFailedToLoad No fill]", "(failed)", "load", "[onFailedToLoad No fill]", "(failed)"}},
        {"a loaded view loads again without asking first", {"new", "load", "wait", "mark", "load", "wait"},
         {"load", "[onLoaded]", "(loaded)"}},
        // Kept: a Java side that never answers gets no second load message, ever.
        {"a load never answered blocks every later one",
         {"new", R"(script {"load":"silent"})", "mark", "load", "wait", "load", "load", "wait", "loaded"},
         {"load", "isLoaded -> false", "(not loaded)"}},
        {"a scripted click once the loaded view is on screen",
         {"new", R"(script {"click":true})", "load", "wait", "mark", "show", "wait", "hide", "show", "wait"},
         {"setVisible true -> true", "[onClicked]", "(clicked)", "setVisible false -> true", "setVisible true -> true",
          "[onClicked]", "(clicked)"}},
        {"a click event reaches the callback set on the ad", {"new", "mark", "inject onClicked"},
         {"[onClicked]", "(clicked)"}},
    };
    runCases(cases);
}

TEST_F(ViewAdJvmTest, AClickInsideAMultiViewReachesTheCallbackTheMultiViewHandedDown) {
    std::shared_ptr<qv::ads::MultiAdView> multi;
    onUi([&] {
        multi = std::make_shared<qv::ads::MultiAdView>();
        for (const char* id : {"A", "B"}) {
            multi->addItem(plugin_->createBannerAd(id, qv::admob::BannerAdSize::SmartBanner));
        }
        multi->setOnClickedCallback([this] { seen("multi clicked"); });
    });
    mark();
    JavaAdControl::inject("AdMobBannerAd_onClicked_B", "");
    settle();
    EXPECT_EQ(trace(), (std::vector<std::string>{"[B:onClicked]", "(multi clicked)"}));
    onUi([&] { multi.reset(); });
}

TEST_F(ViewAdJvmTest, OneWholeLifeAsTheStandInRecordedIt) {
    struct Case {
        bool banner;
        std::vector<std::string> trace;
        std::vector<std::string> lines;
    };
    const std::string native = "qv::admob::NativeAd::";
    const Case cases[] = {
        {true,
         {R"(AdMob_createBannerAd {"ad_id":"U","ad_size":2} -> true)", "load", "[onFailedToLoad No fill]", "(failed)",
          "load", "[onLoaded]", "(loaded)", "setVisible true -> true", "AdMob_destroyBannerAd U -> true"},
         {"std::shared_ptr<qv::ads::IAdView> qv::admob::Bridge::createBannerAd(const std::string&, "
          "qv::admob::BannerAdSize): id = U",
          "bool qv::admob::Bridge::destroyBannerAd(const std::string&): id = U"}},
        {false,
         {R"(AdMob_createNativeAd {"ad_id":"U","identifiers":{"headline":"title_view"},"layout_name":"native_layout"} -> true)",
          "load", "[onFailedToLoad No fill]", "(failed)", "load", "[onLoaded]", "(loaded)", "setVisible true -> true",
          "AdMob_destroyNativeAd U -> true"},
         {"std::shared_ptr<qv::ads::IAdView> qv::admob::Bridge::createNativeAd(const std::string&, const "
          "std::string&, const qv::admob::NativeAdLayout&): id = U",
          native + "NativeAd(qv::core::IMessageBridge&, qv::core::Logger&, qv::admob::Bridge*, const std::string&)",
          "virtual void " + native + "load(): loading = false",
          "void " + native + "onFailedToLoad(const std::string&): message = No fill loading = true",
          "virtual void " + native + "load(): loading = false", "void " + native + "onLoaded(): loading = true",
          "virtual " + native + "~NativeAd()", "bool qv::admob::Bridge::destroyNativeAd(const std::string&): id = U"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.banner ? "banner" : "native");
        fresh();
        banner_ = c.banner;
        JavaAdControl::script(kNetwork, "U", R"({"load":"failed","load_error":"No fill"})");
        runAll({"new", "load", "wait", R"(script {"load":"loaded"})", "load", "wait", "show", "wait"});
        EXPECT_EQ(JavaAdControl::viewState(kNetwork, kind(), "U"),
                  R"({"height":50,"loaded":true,"loading":false,"visible":true,"width":320,"x":0,"y":0})");
        run("destroy");
        EXPECT_EQ(trace(), c.trace);
        EXPECT_EQ(lines(), c.lines);
        EXPECT_EQ(JavaAdControl::viewState(kNetwork, kind(), "U"), "");
        // Each event came from the UI thread, in a later turn than the load message it answers.
        const std::vector<android::AdRecordEntry> record = JavaAdControl::record();
        for (size_t i = 0; i < record.size(); ++i) {
            if (record[i].what != "event") {
                continue;
            }
            SCOPED_TRACE(record[i].tag);
            EXPECT_EQ(record[i].thread, "ui-thread");
            ASSERT_GT(i, 0u);
            EXPECT_EQ(record[i - 1].tag, prefix() + "load_U");
            EXPECT_GT(record[i].turn, record[i - 1].turn);
        }
    }
}

// The Java side calls the click handler while it answers the destroy message: the handlers are
// still there then, and gone once the ad is.
TEST_F(ViewAdJvmTest, DestructionSendsTheDestroyMessageBeforeTheHandlersGo) {
    for (const bool banner : {true, false}) {
        SCOPED_TRACE(banner ? "banner" : "native");
        fresh();
        banner_ = banner;
        const std::string destroyTag = banner ? "AdMob_destroyBannerAd" : "AdMob_destroyNativeAd";
        JavaTestControl::relay(destroyTag, prefix() + "onClicked_U");
        runAll({"new", "mark", "destroy"});
        EXPECT_EQ(trace(), std::vector<std::string>{"(clicked)"});
        for (const char* event : {"onLoaded", "onFailedToLoad", "onClicked"}) {
            EXPECT_FALSE(qv::core::MessageBridge::getInstance().findHandler(prefix() + event + "_U")) << event;
        }
    }
}

}  // namespace
