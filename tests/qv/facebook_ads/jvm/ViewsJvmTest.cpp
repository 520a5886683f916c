// The audience network's banner and native views against the Java part's view stand-in, every
// operation on the UI thread: creation and its refusal, the load bookkeeping, the native ad's
// new Java-side ad before every load but the first, and the two destructors' orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/ads/NetworkJvmFixture.h"
#include "qv/ads/NullAdView.h"
#include "qv/core/MessageBridge.h"
#include "qv/facebook_ads/Bridge.h"

namespace {

using android::JavaAdControl;
using android::JavaTestControl;
using Strings = std::vector<std::string>;

// Tags in the trace lose "Facebook": "BannerAd_load_V", "Ads_createNativeAd ...".
class FacebookViewsJvmTest : public qv_test::NetworkJvmFixture<qv::facebook_ads::Bridge> {
protected:
    FacebookViewsJvmTest() : NetworkJvmFixture("FacebookAds", "Facebook") {}
    void initialize() override {}

    void TearDown() override {
        onUi([this] { view_.reset(); });
        NetworkJvmFixture::TearDown();
    }

    // No view (it must go before the plug-in that made it), then a fresh plug-in.
    void restart() {
        onUi([this] { view_.reset(); });
        fresh();
    }

    // The view "V" of the kind, its callbacks noted.
    void create(bool banner) {
        onUi([&] {
            view_ = banner ? plugin_->createBannerAd("V", qv::facebook_ads::BannerAdSize::Rectangle250)
                           : plugin_->createNativeAd("V", "native_layout", {{"title", "headline_view"}});
            view_->setLoadCallback([this](bool loaded) { seen(loaded ? "loaded" : "failed"); });
            view_->setOnClickedCallback([this] { seen("clicked"); });
        });
    }

    // "load", "load load" (in one task), "script {...}", "wait", "mark".
    void steps(const Strings& list) {
        for (const std::string& step : list) {
            if (step == "load" || step == "load load") {
                onUi([&] {
                    view_->load();
                    if (step == "load load") {
                        view_->load();
                    }
                });
            } else if (step.rfind("script ", 0) == 0) {
                JavaAdControl::script(network_, "V", step.substr(7));
            } else if (step == "wait") {
                settle();
            } else if (step == "mark") {
                mark();
            } else {
                FAIL() << "unknown step " << step;
            }
        }
        settle();
    }

    static std::string prefix(bool banner) { return banner ? "FacebookBannerAd_" : "FacebookNativeAd_"; }

    std::shared_ptr<qv::ads::IAdView> view_;
};

TEST_F(FacebookViewsJvmTest, CreationSendsTheIdTheSizeOrTheLayoutAndARefusalGivesTheNullView) {
    for (const bool refused : {false, true}) {
        for (const bool banner : {true, false}) {
            SCOPED_TRACE(std::string(banner ? "banner" : "native") + (refused ? ", refused" : ""));
            restart();
            if (refused) {
                JavaAdControl::script(network_, "V", R"({"create":"refuse"})");
            }
            create(banner);
            const std::string answer = refused ? " -> false" : " -> true";
            EXPECT_EQ(trace(), Strings{banner ? R"(Ads_createBannerAd {"ad_id":"V","ad_size":2})" + answer
                                              : R"(Ads_createNativeAd {"ad_id":"V","identifiers":{"title":)"
                                                R"("headline_view"},"layout_name":"native_layout"})" + answer});
            EXPECT_EQ(dynamic_cast<qv::ads::NullAdView*>(view_.get()) != nullptr, refused);
            onUi([this] { view_.reset(); });
        }
    }
}

// A load while one is out sends nothing (the native ad still writes its line); a failed load
// can be followed by another; every native load after the first drops the Java side's ad and
// makes a new one first.
TEST_F(FacebookViewsJvmTest, Loads) {
    const struct {
        const char* name;
        bool banner;
        Strings steps;
        Strings trace;  // from "mark"
        Strings lines;  // the native ad's debug lines from "mark"
    } cases[] = {
        {"banner: a load while loading", true,
         {R"(script {"load":"silent"})", "mark", "load load"}, {"BannerAd_load_V"}, {}},
        {"native: a load while loading", false,
         {R"(script {"load":"silent"})", "mark", "load load"},
         {"NativeAd_load_V"},
         {"virtual void qv::facebook_ads::NativeAd::load(): loading = false",
          "virtual void qv::facebook_ads::NativeAd::load(): loading = true"}},
        {"banner: failed, then loaded", true,
         {R"(script {"load":"failed"})", "mark", "load", "wait", R"(script {"load":"loaded"})", "load"},
         {"BannerAd_load_V", "[BannerAd_onFailedToLoad_V No fill]", "(failed)", "BannerAd_load_V",
          "[BannerAd_onLoaded_V]", "(loaded)"},
         {}},
        {"native: failed, then loaded from a new Java-side ad", false,
         {R"(script {"load":"failed"})", "load", "wait", "mark", R"(script {"load":"loaded"})", "load"},
         {"NativeAd_destroyInternalAd_V -> true", "NativeAd_createInternalAd_V -> true", "NativeAd_load_V",
          "[NativeAd_onLoaded_V]", "(loaded)"},
         {"virtual void qv::facebook_ads::NativeAd::load(): loading = false"}},
        {"native: the first load makes nothing, the second drops the ad first", false,
         {"mark", "load", "wait", "load"},
         {"NativeAd_load_V", "[NativeAd_onLoaded_V]", "(loaded)", "NativeAd_destroyInternalAd_V -> true",
          "NativeAd_createInternalAd_V -> true", "NativeAd_load_V", "[NativeAd_onLoaded_V]", "(loaded)"},
         {"virtual void qv::facebook_ads::NativeAd::load(): loading = false",
          "virtual void qv::facebook_ads::NativeAd::load(): loading = false"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        create(c.banner);
        steps(c.steps);
        EXPECT_EQ(trace(), c.trace);
        EXPECT_EQ(lines(), c.lines);
    }
}

// The Java side calls the click handler while it answers the destroy message: the banner's
// handlers are still there then, the native ad's are gone already; both are gone afterwards.
TEST_F(FacebookViewsJvmTest, TheDestructorsOrders) {
    for (const bool banner : {true, false}) {
        SCOPED_TRACE(banner ? "banner" : "native");
        restart();
        JavaTestControl::relay(banner ? "FacebookAds_destroyBannerAd" : "FacebookAds_destroyNativeAd",
                               prefix(banner) + "onClicked_V");
        create(banner);
        mark();
        onUi([this] { view_.reset(); });
        settle();
        const Strings trace = this->trace();
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "(clicked)"), banner ? 1 : 0);
        for (const char* event : {"onLoaded", "onFailedToLoad", "onClicked"}) {
            EXPECT_FALSE(qv::core::MessageBridge::getInstance().findHandler(prefix(banner) + event + "_V")) << event;
        }
    }
}

}  // namespace
