// The interstitial and rewarded-video components over the scripted ads back-end: the ad rule
// (interval, ad-free flag, mode), what each path reports, the callback's once-only delivery on
// the engine thread, and late results reaching a component whose screen has gone.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Utils.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "fixtures/ads/ScriptedAds.h"
#include "fortara/frame/FrameFixture.h"
#include "managers/PopupManager.h"
#include "managers/Preferences.h"
#include "services/ConfigDefaults.h"
#include "services/InterstitialAdComponent.h"
#include "services/RewardedVideoAdComponent.h"
#include "services/ServiceLocator.h"
#include "sprites/MultilingualText.h"

namespace fortara_test {
namespace {

using fortara::InterstitialAdComponent;
using fortara::RewardedVideoAdComponent;
using fortara::Utils;
using Place = fortara::AdsInterface::AdSpaceId;
using Mode = RewardedVideoAdComponent::AdMode;
using Key = fortara::Bundle::Key;
using Log = std::vector<std::string>;

// A time well after the epoch; item 29 is set relative to it.
constexpr std::int64_t kNow = 1'700'000'000;

// Writes "pause" and "resume" of the music into the shared log.
class RecordingAudio : public fortara::AudioInterface {
public:
    explicit RecordingAudio(Log& log) : log_(log) {}

    bool isSoundEffectEnabled() const override { return true; }
    void setSoundEffectEnabled(bool) override {}
    std::int32_t playSoundEffect(fortara::SoundEffect) override { return 0; }
    void stopEffect(fortara::SoundEffect) override {}
    void stopEffect(int) override {}
    void stopAllSoundEffects() override {}
    void pauseAllSoundEffects() override {}
    void resumeAllSoundEffects() override {}
    bool isBackgroundMusicEnabled() const override { return true; }
    void setBackgroundMusicEnabled(bool) override {}
    void playBackgroundMusic(fortara::BackgroundMusic, bool) override {}
    void stopBackgroundMusic() override {}
    void pauseBackgroundMusic() override { log_.push_back("pause"); }
    void resumeBackgroundMusic() override { log_.push_back("resume"); }
    void pause() override {}
    void resume() override {}
    void preloadEffects(const std::vector<std::string>&) override {}
    void preloadBackgroundMusics(const std::vector<std::string>&) override {}
    void update(float) override {}

private:
    // Refers to a vector of the fixture, while the service locator owns this object. The vector
    // has to outlive the registration, which TearDown ends before the fixture's members are
    // destroyed.
    Log& log_;
};

// Writes "<category> <result>" of each watch event and "conversion <name>" into the log.
class RecordingAnalytics : public fortara::AnalyticsInterface {
public:
    explicit RecordingAnalytics(Log& log) : log_(log) {}

    void trackScreen(const std::string&) const override {}
    void trackEvent(const std::string&, const std::string&, const std::string&, float) const override {}
    void trackEvent(const fortara::Bundle& bundle) override {
        // Other events are left out, so tests can compare the whole log with an exact list.
        if (bundle.getDataByKey(Key::Action) == "track_watch") {
            log_.push_back(bundle.getDataByKey(Key::Category) + " " + bundle.getDataByKey(Key::Result));
        }
    }
    void trackGameStart(const std::string&, const std::string&) const override {}
    void trackGameEnd(const std::string&, const std::string&, std::int32_t) const override {}
    void trackConversion(const std::string& name) const override { log_.push_back("conversion " + name); }
    void setUserProperty(const std::string&, const std::string&) const override {}

private:
    Log& log_;
};

// What one run of a screen's callback saw.
struct Delivery {
    bool earned = false;
    bool onEngineThread = false;
    int covers = 0;  // loading covers over the scene while it ran
};

// Puts one owner node in a running scene and registers scripted ads plus the two recorders. Tests
// attach components to the owner, end the ad through ads_, and run frames to let the result
// arrive. The logs and the delivery list are then compared, order included.
class AdComponentsTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        gameSwitcher();
        scene_ = engine::Scene::create();
        director_->runWithScene(scene_.get());
        owner_ = engine::Node::create();
        scene_->addChild(owner_.get());
        frames(1);

        auto ads = std::make_unique<ScriptedAds>();
        // The raw pointer is taken before ownership moves to the service locator. It stays usable
        // until deregisterAds in TearDown.
        ads_ = ads.get();
        fortara::ServiceLocator::registerAds(std::move(ads));
        fortara::ServiceLocator::registerAudio(std::make_unique<RecordingAudio>(music_));
        fortara::ServiceLocator::registerAnalytics(std::make_unique<RecordingAnalytics>(reports_));
        // Sixty seconds is the interval that the 59 and 60 second cases lie on either side of.
        fortara::ServiceLocator::getConfig()->setDefaultLong(fortara::config::remote::kInterstitialAdInterval,
                                                             60);
        setNow(kNow);
        // SetUp runs on the same thread that later drives the frames, so this id is what callbacks
        // are measured against.
        engineThread_ = std::this_thread::get_id();
    }
    void TearDown() override {
        // The fixture gives up its nodes first and the services go last, so the ads, audio and
        // analytics are still registered while the base class tears down.
        owner_ = nullptr;
        scene_ = nullptr;
        FrameTest::TearDown();
        fortara::ServiceLocator::deregisterAds();
        fortara::ServiceLocator::deregisterAudio();
        fortara::ServiceLocator::deregisterAnalytics();
        fortara::ServiceLocator::deregisterConfig();
    }

    // Puts the clock at the very end of the given second. Code that cuts to whole seconds still
    // reads exactly that second, while rounding would read one more: kNow + 59 is really 59.999999
    // s after kNow and must still count as 59.
    void setNow(std::int64_t seconds) { clock_.setWallClockMicros(seconds * 1'000'000 + 999'999); }
    // Saved item in whole seconds, shared by both kinds of ad, which is how a video can hold back
    // an interstitial.
    void setLastFullScreenAd(std::int64_t seconds) { qv::set<fortara::saved::LastInterstitialTime>(seconds); }
    std::int64_t lastFullScreenAd() const { return qv::get<fortara::saved::LastInterstitialTime>(); }

    int covers() const { return coversUnder(scene_.get()); }
    // Counts by node name through the whole subtree, the starting node included, so a cover is
    // found however deep it was added.
    static int coversUnder(engine::Node* node) {
        int count = node->getName() == Utils::kLoadingLayerName ? 1 : 0;
        for (engine::Node* child : node->getChildren()) {
            count += coversUnder(child);
        }
        return count;
    }

    // Called from inside the callbacks, because the cover count at that moment cannot be recovered
    // once showAd or the frame has finished.
    Delivery seen(bool earned) { return {earned, std::this_thread::get_id() == engineThread_, covers()}; }

    // Name and callback are set before the component is attached, so both are in place when onAdd
    // runs. The returned raw pointer is for use while the component stays attached; a test that
    // detaches it early must hold a RefPtr.
    InterstitialAdComponent* attachInterstitial(Place place = Place::EndGameInterstitial) {
        auto* component = InterstitialAdComponent::create(place);
        component->setScreenName("scene_game");
        component->setCallback([this] {
            delivered_.push_back(seen(false));
            // The callback goes into the same log as the music calls, which lets a test check its
            // place between pause and resume.
            music_.push_back("callback");
        });
        owner_->addComponent(component);
        return component;
    }
    RewardedVideoAdComponent* attachVideo(Mode mode, Place place = Place::FreeRewardVideo) {
        auto* component = RewardedVideoAdComponent::create(place, mode);
        component->setScreenName("scene_result");
        component->setCallback([this](bool earned) {
            delivered_.push_back(seen(earned));
            music_.push_back(earned ? "callback true" : "callback false");
        });
        owner_->addComponent(component);
        return component;
    }

    engine::RefPtr<engine::Scene> scene_;
    engine::RefPtr<engine::Node> owner_;
    ScriptedAds* ads_ = nullptr;
    Log music_;    // the music calls and the callbacks, in order
    Log reports_;  // watch events and conversions, in order
    std::vector<Delivery> delivered_;
    std::thread::id engineThread_;
};

TEST_F(AdComponentsTest, NamesCarryThePlaceNumber) {
    EXPECT_EQ(InterstitialAdComponent::create(Place::EndGameInterstitial)->getName(),
              "interstitial_ad_component_2");
    EXPECT_EQ(RewardedVideoAdComponent::create(Place::InGameVideo, Mode::Interval)->getName(),
              "rewarded_video_ad_component_4");
}

enum class Kind { Interstitial, Video };

TEST_F(AdComponentsTest, TheIntervalTheAdFreeFlagAndTheModeDecideWhetherAnAdShows) {
    // clang-format off
    const struct {
        const char* what;
        Kind kind;
        // Read only for the video rows; the interstitial rows carry a filler value.
        Mode mode;
        bool adFree;
        // A negative value puts the saved time in the future: -5 stores kNow + 5, and such an ad
        // is refused instead of being treated as long overdue.
        std::int64_t sinceLastAd;  // now minus item 29, seconds
        bool shows;
    } cases[] = {
        {"interstitial at t + 59",         Kind::Interstitial, Mode::Anytime,  false, 59,    false},
        {"interstitial at t + 60",         Kind::Interstitial, Mode::Anytime,  false, 60,    true},
        {"interstitial, item 29 ahead",    Kind::Interstitial, Mode::Anytime,  false, -5,    false},
        {"interstitial, ad-free",          Kind::Interstitial, Mode::Anytime,  true,  3600,  false},
        {"interval video at t + 59",       Kind::Video,        Mode::Interval, false, 59,    false},
        {"interval video at t + 60",       Kind::Video,        Mode::Interval, false, 60,    true},
        {"interval video, ad-free",        Kind::Video,        Mode::Interval, true,  3600,  false},
        {"other mode values are Interval", Kind::Video,        Mode(7),        false, 59,    false},
        {"anytime video at t + 59",        Kind::Video,        Mode::Anytime,  false, 59,    true},
        {"anytime video, ad-free",         Kind::Video,        Mode::Anytime,  true,  0,     true},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        delivered_.clear();
        // Takes away the previous row's component, so its callback cannot add to this row's count.
        owner_->removeAllComponents();
        const Place place = c.kind == Kind::Interstitial ? Place::EndGameInterstitial : Place::InGameVideo;
        qv::set<fortara::saved::AdFree>(c.adFree);
        // With the 60 s interval, 59 stores kNow - 59 and is refused, while 60 stores kNow - 60
        // and shows, so the limit itself is allowed.
        setLastFullScreenAd(kNow - c.sinceLastAd);
        // Nothing loaded where the rule refuses: a refusal must not even ask for a load.
        ads_->setInterstitialLoaded(place, c.shows);
        ads_->setVideoLoaded(place, c.shows);
        // Both kinds are driven through the interstitial type, the base of the video component, so
        // showAd picks the right behaviour by virtual call.
        InterstitialAdComponent* component =
            c.kind == Kind::Interstitial ? attachInterstitial(place) : attachVideo(c.mode, place);
        // A copy, taken after attaching, because attaching with nothing loaded asks for a load of
        // its own. The differences below then count only what showAd did.
        const ScriptedAds::Calls before = ads_->calls(place);

        EXPECT_EQ(component->showAd(), c.shows);

        const ScriptedAds::Calls& after = ads_->calls(place);
        EXPECT_EQ(after.loadInterstitial + after.loadVideo, before.loadInterstitial + before.loadVideo);
        EXPECT_EQ(after.showInterstitial + after.showVideo - before.showInterstitial - before.showVideo,
                  c.shows ? 1 : 0);
        EXPECT_EQ(delivered_.size(), c.shows ? 0u : 1u) << "a refused ad calls back inside showAd";
        // The saved time moves to now as soon as the ad is shown, before it is closed. A refusal
        // must leave it alone, or refused attempts would keep pushing the next ad away.
        EXPECT_EQ(lastFullScreenAd(), c.shows ? kNow : kNow - c.sinceLastAd);
        // Also runs for the refused rows, where no ad is up; the count after the frame must still
        // be one.
        c.kind == Kind::Interstitial ? ads_->closeInterstitial() : ads_->endVideo(true);
        frames(1);
        EXPECT_EQ(delivered_.size(), 1u);
    }
}

TEST_F(AdComponentsTest, AWatchedVideoRestartsTheInterstitialInterval) {
    ads_->setVideoLoaded(Place::FreeRewardVideo, true);
    ads_->setInterstitialLoaded(Place::EndGameInterstitial, true);
    // Anytime mode skips the interval check for the video itself, yet showing it still writes the
    // shared time. That time is kNow, so the interstitial is refused at kNow + 59 and allowed at
    // kNow + 60.
    RewardedVideoAdComponent* video = attachVideo(Mode::Anytime);
    InterstitialAdComponent* interstitial = attachInterstitial();
    ASSERT_TRUE(video->showAd());
    ads_->endVideo(true);
    frames(1);

    setNow(kNow + 59);
    EXPECT_FALSE(interstitial->showAd());
    setNow(kNow + 60);
    EXPECT_TRUE(interstitial->showAd());
    ads_->closeInterstitial();
    frames(1);
}

TEST_F(AdComponentsTest, AVideoAllowedButNotLoadedReportsLoadsShowsTheNoticeAndCallsBackFalse) {
    RewardedVideoAdComponent* video = attachVideo(Mode::Anytime);
    // Read after attaching, which has already asked for one load because nothing was loaded. The
    // next load counted is the one made by showAd.
    const int loadsBefore = ads_->calls(Place::FreeRewardVideo).loadVideo;

    EXPECT_FALSE(video->showAd());

    // An exact list, so it also proves that no watch_show was reported for a video that never
    // started.
    EXPECT_EQ(reports_, (Log{"scene_result watch_no_ads"}));
    EXPECT_EQ(ads_->calls(Place::FreeRewardVideo).loadVideo, loadsBefore + 1);
    EXPECT_EQ(ads_->calls(Place::FreeRewardVideo).showVideo, 0);
    ASSERT_EQ(delivered_.size(), 1u);
    EXPECT_FALSE(delivered_[0].earned);
    // Counted during the callback, so a cover put up and quickly removed again would be caught
    // too.
    EXPECT_EQ(delivered_[0].covers, 0);
    auto* notice = fortara::PopupManager::getInstance().getPopupText("no_ad");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getParent(), scene_.get());
    EXPECT_EQ(notice->getKey(), std::optional<std::string>("info_dialog_no_ads_key"));
    EXPECT_EQ(notice->getPosition(), engine::Vec2(240, 160));
    EXPECT_EQ(music_, (Log{"callback false"})) << "no music paused for an ad that never showed";
}

// The counter goes up only for an earned video, and the new total decides on the conversion. From
// 4 an earned video gives 5 and sends it; a skipped one stays at 4, sends nothing and reports
// watch_error. Totals 3 and 21 are not milestones.
TEST_F(AdComponentsTest, WatchedVideosAreCountedAndSendTheConversionAtMilestones) {
    // clang-format off
    const struct {
        std::uint64_t watchedBefore;
        bool earned;
        std::uint64_t watchedAfter;
        Log reports;
    } cases[] = {
        {0,  true,  1,  {"scene_result watch_show", "conversion conversion_watch_ad_1_times", "scene_result watch_done"}},
        {2,  true,  3,  {"scene_result watch_show", "scene_result watch_done"}},
        {4,  true,  5,  {"scene_result watch_show", "conversion conversion_watch_ad_5_times", "scene_result watch_done"}},
        {19, true,  20, {"scene_result watch_show", "conversion conversion_watch_ad_20_times", "scene_result watch_done"}},
        {20, true,  21, {"scene_result watch_show", "scene_result watch_done"}},
        {4,  false, 4,  {"scene_result watch_show", "scene_result watch_error"}},
    };
    // clang-format on
    RewardedVideoAdComponent* video = attachVideo(Mode::Anytime);
    // One component serves all rows while the clock stands still, so it must be able to show again
    // after each result. Anytime mode matters here: in Interval mode the first row's saved time
    // would refuse the second.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.watchedBefore << (c.earned ? " earned" : " skipped"));
        qv::set<fortara::saved::RewardedVideos>(c.watchedBefore);
        ads_->setVideoLoaded(Place::FreeRewardVideo, true);
        reports_.clear();
        delivered_.clear();

        ASSERT_TRUE(video->showAd());
        ads_->endVideo(c.earned);
        frames(1);

        // The order counts as well: the conversion goes out after watch_show and before
        // watch_done.
        EXPECT_EQ(reports_, c.reports);
        EXPECT_EQ(qv::get<fortara::saved::RewardedVideos>(), c.watchedAfter);
        ASSERT_EQ(delivered_.size(), 1u);
        EXPECT_EQ(delivered_[0].earned, c.earned);
    }
}

TEST_F(AdComponentsTest, TheCallbackRunsBeforeTheCoverGoesAndTheMusicResumes) {
    ads_->setVideoLoaded(Place::FreeRewardVideo, true);
    ads_->setInterstitialLoaded(Place::EndGameInterstitial, true);
    RewardedVideoAdComponent* video = attachVideo(Mode::Anytime);
    ASSERT_TRUE(video->showAd());
    EXPECT_EQ(covers(), 1);
    ads_->endVideo(true);
    frames(1);
    ASSERT_EQ(delivered_.size(), 1u);
    // This count was taken inside the callback, the next one after the frame; together they show
    // that the cover goes only once the screen has reacted.
    EXPECT_EQ(delivered_[0].covers, 1) << "the cover is still up while the screen reacts";
    EXPECT_EQ(covers(), 0);
    EXPECT_EQ(music_, (Log{"pause", "callback true", "resume"}));

    music_.clear();
    // The video above saved kNow as the last ad time, so the clock has to move by the full
    // interval before the interstitial may show.
    setNow(kNow + 60);
    ASSERT_TRUE(attachInterstitial()->showAd());
    EXPECT_EQ(covers(), 0) << "an interstitial puts up no cover";
    ads_->closeInterstitial();
    frames(1);
    EXPECT_EQ(music_, (Log{"pause", "callback", "resume"}));
}

TEST_F(AdComponentsTest, TheCallbackRunsOnceOnTheEngineThreadOnEveryPath) {
    enum class End { None, Close, Earn, Skip };
    // clang-format off
    const struct {
        const char* what;
        Kind kind;
        bool loaded;
        // Refused means the back-end has an ad loaded but does not put it up when asked, which is
        // a different path from having nothing loaded.
        ScriptedAds::Show show;
        End end;
        bool earned;
    } cases[] = {
        {"interstitial not loaded",     Kind::Interstitial, false, ScriptedAds::Show::OnScreen, End::None,  false},
        {"interstitial refused",        Kind::Interstitial, true,  ScriptedAds::Show::Refused,  End::None,  false},
        {"interstitial closed",         Kind::Interstitial, true,  ScriptedAds::Show::OnScreen, End::Close, false},
        {"video not loaded",            Kind::Video,        false, ScriptedAds::Show::OnScreen, End::None,  false},
        {"video refused",               Kind::Video,        true,  ScriptedAds::Show::Refused,  End::None,  false},
        {"video watched",               Kind::Video,        true,  ScriptedAds::Show::OnScreen, End::Earn,  true},
        {"video skipped",               Kind::Video,        true,  ScriptedAds::Show::OnScreen, End::Skip,  false},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        delivered_.clear();
        music_.clear();
        owner_->removeAllComponents();
        // A last ad time of zero lies far in the past, so the interval never decides the outcome
        // of these rows.
        setLastFullScreenAd(0);
        ads_->setShow(c.show);
        ads_->setInterstitialLoaded(Place::EndGameInterstitial, c.loaded);
        ads_->setVideoLoaded(Place::FreeRewardVideo, c.loaded);
        InterstitialAdComponent* component =
            c.kind == Kind::Interstitial ? attachInterstitial() : attachVideo(Mode::Anytime);

        const bool shown = component->showAd();

        // The result follows the loaded flag even in the refused rows: showAd returns true once it
        // has asked for a loaded ad, whether or not the back-end then opens it.
        EXPECT_EQ(shown, c.loaded);
        EXPECT_EQ(delivered_.size(), shown ? 0u : 1u) << "inside showAd exactly when nothing showed";
        if (c.end == End::Close) {
            ads_->closeInterstitial();
        } else if (c.end != End::None) {
            ads_->endVideo(c.end == End::Earn);
        }
        // Ending the ad must not run the callback by itself; the result waits for a frame. A
        // refused show waits in the same way.
        EXPECT_EQ(delivered_.size(), shown ? 0u : 1u) << "a shown ad calls back in a later frame";
        // More frames than one delivery needs, so a second, unwanted delivery would have time to
        // appear in the count.
        frames(3);
        ASSERT_EQ(delivered_.size(), 1u);
        EXPECT_TRUE(delivered_[0].onEngineThread);
        EXPECT_EQ(delivered_[0].earned, c.earned);
        EXPECT_EQ(covers(), 0);
        // Pause and resume must pair up. A refused show has already paused the music, so it too
        // needs exactly one resume.
        EXPECT_EQ(std::count(music_.begin(), music_.end(), "pause"), shown ? 1 : 0);
        EXPECT_EQ(std::count(music_.begin(), music_.end(), "resume"), shown ? 1 : 0);
    }
}

TEST_F(AdComponentsTest, AttachingAsksForALoadOnlyWhenNothingIsLoaded) {
    for (const bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "loaded" : "nothing loaded");
        // Attaching is the step under test, so each round starts with no component on the owner.
        owner_->removeAllComponents();
        ads_->setInterstitialLoaded(Place::EndGameInterstitial, loaded);
        ads_->setVideoLoaded(Place::InGameVideo, loaded);
        // Copies, because the counters run on across both rounds and only the difference made by
        // attaching matters.
        const ScriptedAds::Calls interstitialBefore = ads_->calls(Place::EndGameInterstitial);
        const ScriptedAds::Calls videoBefore = ads_->calls(Place::InGameVideo);

        attachInterstitial();
        attachVideo(Mode::Interval, Place::InGameVideo);

        EXPECT_EQ(
            ads_->calls(Place::EndGameInterstitial).loadInterstitial - interstitialBefore.loadInterstitial,
            loaded ? 0 : 1);
        EXPECT_EQ(ads_->calls(Place::InGameVideo).loadVideo - videoBefore.loadVideo, loaded ? 0 : 1);
    }
}

// The screen goes while its ad is on screen: the owner node leaves the scene and is freed, and
// the component with it unless something else holds it.
TEST_F(AdComponentsTest, ALateResultAfterTheScreenWentUncoversTheSceneAndResumesTheMusic) {
    // clang-format off
    const struct {
        const char* what;
        Kind kind;
        bool componentKept;
    } cases[] = {
        {"interstitial released", Kind::Interstitial, false},
        {"interstitial kept",     Kind::Interstitial, true},
        {"video released",        Kind::Video,        false},
        {"video kept",            Kind::Video,        true},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        delivered_.clear();
        music_.clear();
        setLastFullScreenAd(0);
        // Each row needs its own screen, since the row before it has given its owner away. The
        // attach helpers use whatever owner_ points to.
        owner_ = engine::Node::create();
        scene_->addChild(owner_.get());
        ads_->setInterstitialLoaded(Place::EndGameInterstitial, true);
        ads_->setVideoLoaded(Place::FreeRewardVideo, true);
        // This reference keeps the component alive apart from its node, so the rows can choose
        // whether it outlives the screen.
        engine::RefPtr<InterstitialAdComponent> component(
            c.kind == Kind::Interstitial ? attachInterstitial() : attachVideo(Mode::Anytime));
        ASSERT_TRUE(component->showAd());
        frames(1);

        // Leaving the scene and clearing owner_ drop the two holds on the node. In the released
        // rows the component's own reference goes as well, before the ad has ended.
        owner_->removeFromParent();
        owner_ = nullptr;
        if (!c.componentKept) {
            component = nullptr;
        }
        frames(1);
        c.kind == Kind::Interstitial ? ads_->closeInterstitial() : ads_->endVideo(true);
        frames(2);

        EXPECT_TRUE(delivered_.empty()) << "the screen's callback is dropped";
        EXPECT_EQ(covers(), 0);
        // The test callback would also write to this log, so the exact list confirms again that it
        // did not run, even where the component was kept alive.
        EXPECT_EQ(music_, (Log{"pause", "resume"}));
    }
}

TEST_F(AdComponentsTest, AThrowingCallbackStillUncoversTheSceneAndResumesTheMusic) {
    ads_->setVideoLoaded(Place::FreeRewardVideo, true);
    RewardedVideoAdComponent* video = attachVideo(Mode::Anytime);
    // Replaces the callback set by attachVideo, which is why no callback entry is expected in the
    // music log. The exception must be stopped before it leaves the frame, or frames(1) would
    // throw into the test.
    video->setCallback([](bool) { throw std::runtime_error("screen fault"); });
    ASSERT_TRUE(video->showAd());
    ads_->endVideo(true);
    frames(1);
    EXPECT_EQ(covers(), 0);
    EXPECT_EQ(music_, (Log{"pause", "resume"}));
    // The video was loaded before attaching, so attaching asked for nothing and the single load
    // counted here came after the show.
    EXPECT_EQ(ads_->calls(Place::FreeRewardVideo).loadVideo, 1) << "the reload after the video";
}

TEST_F(AdComponentsTest, TheStepsLeaveBreadcrumbsExceptInTheInstantAppEdition) {
    // Full function signatures in the order they are entered, from create to the saving of the
    // time. Renaming a function, changing its parameters or reordering the steps changes these
    // lines.
    const Log interstitial = {
        "static fortara::InterstitialAdComponent* "
        "fortara::InterstitialAdComponent::create(fortara::AdsInterface::AdSpaceId)",
        "virtual bool fortara::InterstitialAdComponent::initWithParams(fortara::AdsInterface::AdSpaceId)",
        "virtual void fortara::InterstitialAdComponent::onAdd()",
        "virtual bool fortara::InterstitialAdComponent::showAd()",
        "virtual bool fortara::InterstitialAdComponent::canShowAd()",
        "void fortara::InterstitialAdComponent::updateLastTimeInterstialDisplayed()",
    };
    // The last two lines name the interstitial class because the video component uses those
    // functions from its base. Interval mode is used below so that canShowAd is part of the path.
    const Log video = {
        "static fortara::RewardedVideoAdComponent* "
        "fortara::RewardedVideoAdComponent::create(fortara::AdsInterface::AdSpaceId, AdMode)",
        "virtual bool fortara::RewardedVideoAdComponent::initWithParams(fortara::AdsInterface::AdSpaceId, "
        "AdMode)",
        "virtual void fortara::RewardedVideoAdComponent::onAdd()",
        "virtual bool fortara::RewardedVideoAdComponent::showAd()",
        "virtual bool fortara::InterstitialAdComponent::canShowAd()",
        "void fortara::InterstitialAdComponent::updateLastTimeInterstialDisplayed()",
    };
    for (const bool instantApp : {false, true}) {
        SCOPED_TRACE(instantApp ? "instant app" : "full game");
        javaSide().answer("Utils_isInstantApp", instantApp ? "true" : "false");
        for (const Kind kind : {Kind::Interstitial, Kind::Video}) {
            owner_->removeAllComponents();
            // The ad shown in the previous round saved the current time, which would make the
            // interval refuse this one.
            setLastFullScreenAd(0);
            ads_->setInterstitialLoaded(Place::EndGameInterstitial, true);
            ads_->setVideoLoaded(Place::InGameVideo, true);
            // Taken before the component is created, so the lines from create and initWithParams
            // fall inside the compared range.
            const std::size_t before = crashLines().size();

            const bool shown = kind == Kind::Interstitial
                                   ? attachInterstitial()->showAd()
                                   : attachVideo(Mode::Interval, Place::InGameVideo)->showAd();
            ASSERT_TRUE(shown);

            const Log lines = crashLines();
            // In the instant app the ad still shows, but the expected list is empty.
            const Log& expected = instantApp ? Log{} : kind == Kind::Interstitial ? interstitial : video;
            EXPECT_EQ(Log(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()), expected);
            // Ends the ad that is up, so the next round starts with none on screen.
            kind == Kind::Interstitial ? ads_->closeInterstitial() : ads_->endVideo(true);
            frames(1);
        }
    }
}

}  // namespace
}  // namespace fortara_test
