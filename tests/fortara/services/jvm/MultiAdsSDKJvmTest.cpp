// The multi-network ads back-end over the four networks' Java stand-ins in the real JVM, the
// engine director on the manual clock: which networks each place tries and in what order, the
// start-up calls, the shows and their callbacks' threads, a second show while one is on screen,
// the ordered fallback under scripted outcomes, and the loading scene's ads step.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "android/jvm/JavaAdControl.h"
#include "android/jvm/JavaTestControl.h"
#include "fixtures/ads/CleanGuard.h"
#include "fixtures/engine/EngineFixture.h"
#include "managers/PlatformAgent.h"
#include "qv/core/Metrics.h"
#include "qv/core/UiThread.h"
#include "scenes/GameSplashLayer.h"
#include "services/ConfigDefaults.h"
#include "services/ConfigInterface.h"
#include "services/MultiAdsSDK.h"
#include "services/NullAds.h"
#include "services/ServiceLocator.h"

namespace fortara_test {
namespace {

using android::JavaAdControl;
using android::JavaTestControl;
using fortara::MultiAdsSDK;
using Place = fortara::AdsInterface::AdSpaceId;
using Strings = std::vector<std::string>;
namespace remote = fortara::config::remote;

// The texts a test sets, over the defaults the locator installs.
class ListConfig : public fortara::ConfigInterface {
public:
    explicit ListConfig(std::map<std::string, std::string> values) : values_(std::move(values)) {}
    void setDefaultBool(const std::string&, bool) override {}
    void setDefaultLong(const std::string&, std::int64_t) override {}
    void setDefaultDouble(const std::string&, double) override {}
    void setDefaultString(const std::string& key, const std::string& value) override { defaults_[key] = value; }
    bool getBool(const std::string&) const override { return false; }
    std::int64_t getLong(const std::string&) const override { return 0; }
    double getDouble(const std::string&) const override { return 0; }
    std::string getString(const std::string& key) const override {
        auto set = values_.find(key);
        if (set != values_.end()) {
            return set->second;
        }
        auto fallback = defaults_.find(key);
        return fallback == defaults_.end() ? std::string() : fallback->second;
    }
    void flushDefaults() override {}

private:
    std::map<std::string, std::string> values_;
    std::map<std::string, std::string> defaults_;
};

// The stand-ins' names of the networks, and the lists' names.
const char* const kNetworks[] = {"AdMob", "FacebookAds", "UnityAds", "IronSource"};

// The list name of the network a recorded tag belongs to.
std::string networkOf(const std::string& tag) {
    const std::pair<const char*, const char*> prefixes[] = {
        {"AdMob", "ADMOB"}, {"Facebook", "FACEBOOK"}, {"IronSource", "IRONSRC"}, {"UnityAds", "UNITY"}};
    for (const auto& prefix : prefixes) {
        if (tag.rfind(prefix.first, 0) == 0) {
            return prefix.second;
        }
    }
    return tag;
}

class MultiAdsSDKJvmTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        JavaTestControl::reset();
        qv_test::CleanGuard::settle();
        fortara::PlatformAgent::overrideReleaseForTesting(false);
        engineThread_ = std::this_thread::get_id();
    }

    void TearDown() override {
        ads_.reset();
        settle();
        fortara::ServiceLocator::deregisterAds();
        fortara::ServiceLocator::deregisterConfig();
        fortara::PlatformAgent::overrideReleaseForTesting(std::nullopt);
        JavaTestControl::reset();
        qv_test::CleanGuard::settle();
        EngineTest::TearDown();
    }

    // A new back-end over the lists; every network scripted as `script` (prompt by default).
    // `scripts` go over it per stand-in network name.
    void make(std::map<std::string, std::string> lists = {},
              const std::string& script = R"({"load_seconds":0,"show_seconds":0})",
              const std::map<std::string, std::string>& scripts = {}) {
        ads_.reset();
        settle();
        JavaTestControl::reset();
        qv_test::CleanGuard::settle();
        for (const char* network : kNetworks) {
            JavaAdControl::script(network, JavaAdControl::kAnyAd, script);
            auto own = scripts.find(network);
            if (own != scripts.end()) {
                JavaAdControl::script(network, JavaAdControl::kAnyAd, own->second);
            }
        }
        fortara::ServiceLocator::registerConfig(std::make_unique<ListConfig>(std::move(lists)));
        ads_ = std::make_unique<MultiAdsSDK>();
        settle();
    }

    static void settle() {
        for (int i = 0; i < 3; ++i) {
            JavaTestControl::awaitUiThread();
        }
    }

    // The networks asked, in order, by the calls recorded since the last clear.
    static Strings networksAsked() {
        Strings asked;
        for (const android::AdRecordEntry& entry : JavaAdControl::record()) {
            if (entry.what == "call") {
                asked.push_back(networkOf(entry.tag));
            }
        }
        return asked;
    }

    static Strings calls(const std::string& containing) {
        Strings found;
        for (const android::AdRecordEntry& entry : JavaAdControl::record()) {
            if (entry.what == "call" && entry.tag.find(containing) != std::string::npos) {
                found.push_back(entry.tag + (entry.message.empty() ? "" : " " + entry.message));
            }
        }
        return found;
    }

    // Shows place 2's interstitial and place 4's video; their ends are heard as
    // "<who> done" and "<who> true"/"<who> false".
    void showBoth(const std::string& who) {
        ads_->showInterstitialAd(Place::EndGameInterstitial, [this, who] { hear(who + " done"); });
        ads_->showRewardedVideoAd(Place::InGameVideo, [this, who](bool earned) { hear(who + (earned ? " true" : " false")); });
    }

    // A back-end whose AdMob ads of both kinds stay on screen once shown, with the video loaded.
    void makeStaying(const std::string& list) {
        make({{remote::kAdsInterstitialPriority, list}, {remote::kAdsVideoPriority, list}});
        JavaAdControl::script("AdMob", JavaAdControl::kAnyAd, R"({"show":"stays"})");
        ads_->loadRewardedVideoAd(Place::InGameVideo);
        settle();
    }

    void hear(const std::string& what) {
        std::lock_guard<std::mutex> guard(mutex_);
        heard_.push_back(what);
    }

    Strings heard() {
        std::lock_guard<std::mutex> guard(mutex_);
        return heard_;
    }

    std::unique_ptr<MultiAdsSDK> ads_;
    std::thread::id engineThread_;

private:
    std::mutex mutex_;
    Strings heard_;
};

TEST_F(MultiAdsSDKJvmTest, PriorityLists) {
    const Strings all = {"ADMOB", "FACEBOOK", "IRONSRC", "UNITY"};
    const struct {
        const char* name;
        std::map<std::string, std::string> lists;
        Strings interstitial;  // the networks place 2 asks, in order
        Strings video;         // the networks place 4 asks
    } cases[] = {
        {"the default lists", {}, all, all},
        {"Unity, then AdMob", {{remote::kAdsVideoPriority, "UNITY,ADMOB"}}, all, {"UNITY", "ADMOB"}},
        {"a blank before a name keeps it apart", {{remote::kAdsInterstitialPriority, "ADMOB, FACEBOOK"}}, {"ADMOB"}, all},
        {"two commas and a final comma", {{remote::kAdsVideoPriority, "ADMOB,,UNITY,"}}, all, {"ADMOB", "UNITY"}},
        {"names are case-sensitive; a repeated one is tried again",
         {{remote::kAdsVideoPriority, "admob,FACEBOOK,FACEBOOK"}}, all, {"FACEBOOK", "FACEBOOK"}},
        {"the empty interstitial list is the compiled-in order", {{remote::kAdsInterstitialPriority, ""}}, all, all},
        {"a list of no known network switches the place off", {{remote::kAdsInterstitialPriority, "NONE"}}, {}, all},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing ever loads: each question asks every network of the place.
        make(c.lists, R"({"load":"silent","load_seconds":3600})");
        JavaAdControl::clearRecord();
        EXPECT_FALSE(ads_->hasInterstitialAd(Place::EndGameInterstitial));
        EXPECT_EQ(networksAsked(), c.interstitial);
        JavaAdControl::clearRecord();
        EXPECT_FALSE(ads_->hasRewardedVideoAd(Place::InGameVideo));
        EXPECT_EQ(networksAsked(), c.video);
    }
}

// The start-up task: initialisations, test devices outside release builds, and the network
// ads created once per id, AdMob's and the audience network's first, whatever the lists say.
TEST_F(MultiAdsSDKJvmTest, StartUp) {
    const struct {
        const char* name;
        bool release;
        std::string testDevices;
        Strings devices;  // the hashes AdMob and the audience network are given, in order
        const char* unityTestMode;
    } cases[] = {
        {"no test devices listed", false, "", {"AdMob <emulator>", "FacebookAds <own>"}, "true"},
        {"two listed", false, "A1,B2", {"AdMob A1", "AdMob B2", "AdMob <emulator>", "FacebookAds <own>"}, "true"},
        {"a release build", true, "A1", {}, "false"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fortara::PlatformAgent::overrideReleaseForTesting(c.release);
        make({{remote::kTestDeviceIds, c.testDevices}, {remote::kAdsVideoPriority, "UNITY"}});
        std::string emulator;
        std::string own;
        Strings devices;
        for (const android::AdRecordEntry& entry : JavaAdControl::record()) {
            if (entry.tag == "AdMob_getEmulatorTestDeviceHash") {
                emulator = entry.answer;
            } else if (entry.tag == "FacebookAds_getTestDeviceHash") {
                own = entry.answer;
            } else if (entry.tag == "AdMob_addTestDevice" || entry.tag == "FacebookAds_addTestDevice") {
                const std::string network = entry.tag.substr(0, entry.tag.find('_'));
                devices.push_back(network + " " +
                                  (entry.message == emulator && !emulator.empty() ? "<emulator>"
                                   : entry.message == own && !own.empty()         ? "<own>"
                                                                                  : entry.message));
            }
        }
        EXPECT_EQ(devices, c.devices);
        EXPECT_EQ(calls("_initialize"),
                  (Strings{"AdMob_initialize 8463920146395507~7046281963", "IronSource_initialize 7e9a04be",
                           std::string(R"(UnityAds_initialize {"gameId":"8126057","testModeEnabled":")") +
                               c.unityTestMode + "\"}"}));
        EXPECT_EQ(calls("_create"),
                  (Strings{"AdMob_createInterstitialAd 8463920146395507/9730562816",
                           "AdMobInterstitialAd_createInternalAd_8463920146395507/9730562816",
                           "FacebookAds_createInterstitialAd 096121305712397_794619576038336",
                           "AdMob_createRewardVideoAd 8463920146395507/3046958213",
                           "AdMobRewardVideoAd_createInternalAd_8463920146395507/3046958213",
                           "FacebookAds_createRewardVideoAd 913072846130942_913075820493164"}));
    }
}

// A question asked the moment the back-end exists waits behind the start-up task: the place
// is built and all four networks are asked.
TEST_F(MultiAdsSDKJvmTest, QueuedBehindTheStartUp) {
    for (const char* network : kNetworks) {
        JavaAdControl::script(network, JavaAdControl::kAnyAd, R"({"load":"silent","load_seconds":3600})");
    }
    fortara::ServiceLocator::registerConfig(std::make_unique<ListConfig>(std::map<std::string, std::string>{}));
    ads_ = std::make_unique<MultiAdsSDK>();
    EXPECT_FALSE(ads_->hasRewardedVideoAd(Place::InGameVideo));
    const Strings asked = networksAsked();
    ASSERT_GE(asked.size(), 4u);
    EXPECT_EQ(Strings(asked.end() - 4, asked.end()), (Strings{"ADMOB", "FACEBOOK", "IRONSRC", "UNITY"}));
    EXPECT_EQ(calls("Ads_createRewardVideoAd").size(), 1u) << "the start-up task ran first";
}

// Every ad call on the UI thread; the interstitial callback on the engine thread after a frame,
// the rewarded one on the UI thread; places that do not exist or hold nothing.
TEST_F(MultiAdsSDKJvmTest, ShowsAndThreads) {
    make({}, R"({"load":"silent","load_seconds":3600})");
    auto onEngine = [this] { return std::this_thread::get_id() == engineThread_; };
    JavaAdControl::clearRecord();
    ads_->showRewardedVideoAd(Place::InGameVideo, [&](bool earned) {
        hear(std::string(earned ? "4 true" : "4 false") + (onEngine() ? " on the engine thread" : ""));
    });
    ads_->showInterstitialAd(Place::Banner, [&] { hear(std::string("0 done") + (onEngine() ? "" : " off the engine thread")); });
    ads_->hideNativeAd(Place::Native);
    ads_->showNativeAd(Place::Native, engine::Vec2(10, 20), engine::Size(30, 40));
    EXPECT_FALSE(ads_->hasNativeAd(Place::Native));
    EXPECT_FALSE(ads_->hasBannerAd(Place::Banner));
    EXPECT_EQ(ads_->getBannerAdSize(Place::Banner).width, 0.f);
    settle();
    EXPECT_EQ(heard(), Strings{"4 false"}) << "the interstitial callback waits for the engine's frame";
    frames(1);
    EXPECT_EQ(heard(), (Strings{"4 false", "0 done"}));
    EXPECT_TRUE(calls("show").empty());
    for (const android::AdRecordEntry& entry : JavaAdControl::record()) {
        EXPECT_EQ(entry.thread, "ui-thread") << entry.tag;
    }
    // On the UI thread a question answers at once.
    qv::core::runOnUiThreadAndWait([&] { EXPECT_FALSE(ads_->hasRewardedVideoAd(Place::FreeRewardVideo)); });
}

// One network of each kind able to show: the one that shows, the callbacks, and the place
// loading again after an interstitial.
TEST_F(MultiAdsSDKJvmTest, ShowingsEnd) {
    make({{remote::kAdsInterstitialPriority, "FACEBOOK,ADMOB"}, {remote::kAdsVideoPriority, "ADMOB,FACEBOOK"}});
    JavaAdControl::script("AdMob", JavaAdControl::kAnyAd, R"({"load":"failed"})");
    ads_->loadRewardedVideoAd(Place::DoubleRewardVideo);
    settle();
    ASSERT_TRUE(ads_->hasInterstitialAd(Place::EndGameInterstitial));
    ASSERT_TRUE(ads_->hasRewardedVideoAd(Place::DoubleRewardVideo));
    JavaAdControl::clearRecord();
    ads_->showInterstitialAd(Place::EndGameInterstitial, [&] { hear("done"); });
    ads_->showRewardedVideoAd(Place::DoubleRewardVideo, [&](bool earned) { hear(earned ? "true" : "false"); });
    settle();
    frames(1);
    EXPECT_EQ(heard(), (Strings{"true", "done"}));
    EXPECT_EQ(calls("show"), (Strings{"FacebookInterstitialAd_show_096121305712397_794619576038336",
                                      "FacebookAds_showRewardedVideo_913072846130942_913075820493164"}));
    EXPECT_EQ(calls("InterstitialAd_load_"), Strings{"FacebookInterstitialAd_load_096121305712397_794619576038336"})
        << "place 2 asks its networks to load again; the used ad is the one not loaded";
}

// A second show of a place whose ad is on screen answers at once; the first caller's end
// still reaches the first caller.
TEST_F(MultiAdsSDKJvmTest, SecondShowWhileOnScreen) {
    // The audience network has an ad of each kind loaded too, so the second requests find the
    // places loaded.
    makeStaying("ADMOB,FACEBOOK");
    showBoth("first");
    settle();
    ASSERT_TRUE(ads_->hasInterstitialAd(Place::EndGameInterstitial));
    ASSERT_TRUE(ads_->hasRewardedVideoAd(Place::InGameVideo));
    showBoth("second");
    settle();
    frames(1);
    EXPECT_EQ(heard(), (Strings{"second false", "second done"}));
    JavaAdControl::inject("AdMobRewardVideoAd_onReward_8463920146395507/3046958213", "");
    JavaAdControl::inject("AdMobRewardVideoAd_onClosed_8463920146395507/3046958213", "");
    JavaAdControl::inject("AdMobInterstitialAd_onClosed_8463920146395507/9730562816", "");
    settle();
    frames(1);
    EXPECT_EQ(heard(), (Strings{"second false", "second done", "first true", "first done"}));
}

// Tearing the back-end down while both kinds are on screen delivers their ends first.
TEST_F(MultiAdsSDKJvmTest, TeardownDeliversWhatIsOnScreen) {
    makeStaying("ADMOB");
    showBoth("first");
    settle();
    ads_.reset();
    frames(1);
    EXPECT_EQ(heard(), (Strings{"first false", "first done"}));
    qv::ads::MediationManager& guard = qv::ads::MediationManager::getInstance();
    EXPECT_FALSE(guard.isShowingInterstitialAd());
    EXPECT_FALSE(guard.isShowingRewardedVideo());
}

// The places built on request: the banner is AdMob's smart banner, loaded and kept hidden, one
// view however often it is built; the menu interstitial and the native place have no network.
TEST_F(MultiAdsSDKJvmTest, TheOtherPlaces) {
    const std::string bannerId = "8463920146395507/6053914267";
    const struct {
        const char* name;
        const char* bannerList;
        bool bannerLoaded;
    } cases[] = {{"the default list", "", true}, {"a list of no known network", "NONE", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make({{remote::kAdsBannerPriority, c.bannerList}});
        JavaAdControl::clearRecord();
        for (int twice = 0; twice < 2; ++twice) {
            ads_->buildPlace(Place::Banner);
            ads_->buildPlace(Place::Interstitial);
            ads_->buildPlace(Place::Native);
        }
        settle();
        EXPECT_EQ(calls("_create"), Strings{R"(AdMob_createBannerAd {"ad_id":")" + bannerId + R"(","ad_size":2})"});
        const auto view = nlohmann::json::parse(JavaAdControl::viewState("AdMob", "banner", bannerId), nullptr, false);
        ASSERT_TRUE(view.is_object());
        EXPECT_EQ(view.value("loaded", false), c.bannerLoaded);
        EXPECT_FALSE(view.value("visible", true));
        EXPECT_EQ(ads_->hasBannerAd(Place::Banner), c.bannerLoaded);
        EXPECT_FALSE(ads_->hasInterstitialAd(Place::Interstitial));
        EXPECT_FALSE(ads_->hasNativeAd(Place::Native));
        ads_->showInterstitialAd(Place::Interstitial, [this] { hear("1 done"); });
        settle();
        frames(1);
        EXPECT_EQ(heard().back(), "1 done");
        EXPECT_TRUE(calls("show").empty());
    }
}

// The banner's position reaches the Java side in pixels: design points times the frame's point
// ratio, truncated; the density of the device does not enter. Its size comes back in points.
TEST_F(MultiAdsSDKJvmTest, BannerGeometryInPixels) {
    const std::string bannerId = "8463920146395507/6053914267";
    const struct {
        float density;
        float ratio;  // pixels per design point
        int x, y;     // of the point (10.5, 20.75)
        float width, height;  // of the 320 x 50 pixel banner, in points
    } rows[] = {
        {1.0f, 1.0f, 10, 20, 320.f, 50.f},
        {2.0f, 2.0f, 21, 41, 160.f, 25.f},
        {3.0f, 3.375f, 35, 70, 320.f / 3.375f, 50.f / 3.375f},
        {2.625f, 1.0f, 10, 20, 320.f, 50.f},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE("density " + std::to_string(r.density) + ", ratio " + std::to_string(r.ratio));
        make({}, R"({"load_seconds":0})");
        JavaTestControl::deviceProfile(R"({"density":)" + std::to_string(r.density) + "}");
        qv::core::Metrics::initialize(r.ratio);
        ads_->buildPlace(Place::Banner);
        settle();
        ads_->showBannerAd(Place::Banner, engine::Vec2(10.5f, 20.75f));
        settle();
        const auto view = nlohmann::json::parse(JavaAdControl::viewState("AdMob", "banner", bannerId), nullptr, false);
        ASSERT_TRUE(view.is_object());
        EXPECT_EQ(view.value("x", -1), r.x);
        EXPECT_EQ(view.value("y", -1), r.y);
        EXPECT_TRUE(view.value("visible", false));
        const engine::Size size = ads_->getBannerAdSize(Place::Banner);
        EXPECT_FLOAT_EQ(size.width, r.width);
        EXPECT_FLOAT_EQ(size.height, r.height);
    }
    qv::core::Metrics::initialize(0.0f);
}

// How a network's ads go in one fallback case.
enum class Outcome { CreationRefused, NeverLoads, LoadFails, ShowRefused, ShowFails, Reward, NoReward };
constexpr Outcome kOutcomes[] = {Outcome::CreationRefused, Outcome::NeverLoads, Outcome::LoadFails,
                                 Outcome::ShowRefused,     Outcome::ShowFails,  Outcome::Reward,
                                 Outcome::NoReward};

// The stand-in's script of the outcome. Unity Ads and ironSource create nothing on the Java
// side and have no load of their own: there the first three are "never ready".
std::string scriptOf(const std::string& network, Outcome outcome) {
    const bool ownLoads = network == "AdMob" || network == "FacebookAds";
    switch (outcome) {
        case Outcome::CreationRefused:
            if (ownLoads) {
                return R"({"create":"refuse"})";
            }
            [[fallthrough]];
        case Outcome::NeverLoads:
        case Outcome::LoadFails:
            if (!ownLoads) {
                return network == "UnityAds" ? R"({"load_seconds":3600})" : R"({"load":"silent"})";
            }
            return outcome == Outcome::NeverLoads ? R"({"load":"silent"})" : R"({"load":"failed"})";
        case Outcome::ShowRefused:
            return R"({"show":"refused"})";
        case Outcome::ShowFails:
            return R"({"show":"fails"})";
        case Outcome::Reward:
            return R"({"reward":true})";
        case Outcome::NoReward:
            return R"({"reward":false})";
    }
    return "{}";
}

// Whether the network starts a showing: loaded and shown. ironSource's failed showing has
// started (its failure comes as the showing's end).
bool shows(const std::string& listName, Outcome outcome) {
    return outcome == Outcome::Reward || outcome == Outcome::NoReward ||
           (listName == "IRONSRC" && outcome == Outcome::ShowFails);
}

const std::map<std::string, std::string> kStandInOf = {
    {"ADMOB", "AdMob"}, {"FACEBOOK", "FacebookAds"}, {"UNITY", "UnityAds"}, {"IRONSRC", "IronSource"}};

// Every combination of outcomes for the four networks in the default order, and every
// thirteenth in two other orders: the first network able to show shows; the interstitial
// callback runs once on the engine thread, the rewarded one once with the right flag.
TEST_F(MultiAdsSDKJvmTest, OrderedFallback) {
    const struct {
        const char* list;
        int every;
    } orders[] = {{"ADMOB,FACEBOOK,IRONSRC,UNITY", 1}, {"UNITY,IRONSRC,FACEBOOK,ADMOB", 13}, {"FACEBOOK,UNITY,ADMOB,IRONSRC", 13}};
    const Strings names = {"ADMOB", "FACEBOOK", "IRONSRC", "UNITY"};  // the outcome digits' order
    int failures = 0;
    for (const auto& order : orders) {
        std::vector<std::string> listed;
        for (size_t from = 0, comma = 0; comma != std::string::npos; from = comma + 1) {
            comma = std::string(order.list).find(',', from);
            listed.push_back(std::string(order.list).substr(from, comma == std::string::npos ? comma : comma - from));
        }
        for (int code = 0; code < 7 * 7 * 7 * 7 && failures < 5; code += order.every) {
            std::map<std::string, Outcome> outcome;
            std::map<std::string, std::string> scripts;
            std::string name;
            for (int i = 0, rest = code; i < 4; ++i, rest /= 7) {
                outcome[names[i]] = kOutcomes[rest % 7];
                scripts[kStandInOf.at(names[i])] = scriptOf(kStandInOf.at(names[i]), kOutcomes[rest % 7]);
                name += std::to_string(rest % 7);
            }
            std::string expectedShow;
            for (const std::string& network : listed) {
                if (shows(network, outcome[network])) {
                    expectedShow = network;
                    break;
                }
            }
            const bool expectedReward = !expectedShow.empty() && outcome[expectedShow] == Outcome::Reward;

            make({{remote::kAdsInterstitialPriority, order.list}, {remote::kAdsVideoPriority, order.list}},
                 R"({"load_seconds":0,"show_seconds":0})", scripts);
            ads_->loadRewardedVideoAd(Place::FreeRewardVideo);
            settle();
            JavaAdControl::clearRecord();
            int done = 0;
            bool doneOnEngine = true;
            std::vector<bool> results;
            ads_->showInterstitialAd(Place::EndGameInterstitial, [&] {
                ++done;
                doneOnEngine = doneOnEngine && std::this_thread::get_id() == engineThread_;
            });
            ads_->showRewardedVideoAd(Place::FreeRewardVideo, [&](bool earned) { results.push_back(earned); });
            settle();
            frames(1);
            std::string shownInterstitial;
            std::string shownVideo;
            for (const android::AdRecordEntry& entry : JavaAdControl::record()) {
                const bool show = entry.tag.find("show") != std::string::npos || entry.tag.find("Show") != std::string::npos;
                if (entry.what != "call" || !show || entry.answer != "true") {
                    continue;
                }
                // Unity Ads shows both kinds with one call; the placement tells them apart.
                const bool rewarded = entry.tag.rfind("UnityAds", 0) == 0 ? entry.message == "rewardedVideo"
                                                                          : entry.tag.find("Reward") != std::string::npos;
                (rewarded ? shownVideo : shownInterstitial) = networkOf(entry.tag);
            }
            const bool ok = done == 1 && doneOnEngine && results == std::vector<bool>{expectedReward} &&
                            shownVideo == expectedShow && shownInterstitial == expectedShow;
            if (!ok) {
                ++failures;
                ADD_FAILURE() << order.list << " outcomes " << name << ": expected " << expectedShow << " reward "
                              << expectedReward << "; shown interstitial " << shownInterstitial << " video "
                              << shownVideo << ", done " << done << (doneOnEngine ? "" : " off the engine thread")
                              << ", results " << results.size() << (results.empty() || !results[0] ? " false" : " true");
            }
        }
    }
}

TEST_F(MultiAdsSDKJvmTest, LoadingSceneStep) {
    fortara::ServiceLocator::registerConfig(std::make_unique<ListConfig>(std::map<std::string, std::string>{}));
    const auto step = fortara::GameSplashLayer::startupSteps()[4];
    for (const char* instant : {"false", "true"}) {
        SCOPED_TRACE(instant);
        JavaTestControl::answer("Utils_isInstantApp", instant);
        fortara::ServiceLocator::deregisterAds();
        step();
        fortara::AdsInterface* ads = fortara::ServiceLocator::getAds();
        if (std::string(instant) == "true") {
            EXPECT_NE(dynamic_cast<fortara::NullAds*>(ads), nullptr);
        } else {
            EXPECT_NE(dynamic_cast<MultiAdsSDK*>(ads), nullptr);
        }
        settle();
    }
}

}  // namespace
}  // namespace fortara_test
