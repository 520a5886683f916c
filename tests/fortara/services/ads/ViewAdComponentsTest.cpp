// The banner and native-ad components over a back-end that notes their calls and answers
// whether a place is loaded as the test says, frames on the manual clock: when they show, poll,
// load, refresh and hide, the ad-free flag, a missing target and the dialog on top.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "fortara/frame/FrameFixture.h"
#include "managers/Preferences.h"
#include "qv/stagekit/Dialog.h"
#include "services/BannerAdComponent.h"
#include "services/NativeAdComponent.h"
#include "services/NullAds.h"
#include "services/ServiceLocator.h"

namespace fortara_test {
namespace {

using fortara::BannerAdComponent;
using fortara::NativeAdComponent;
using Place = fortara::AdsInterface::AdSpaceId;
using Log = std::vector<std::string>;

std::string number(float value) {
    return std::to_string(static_cast<int>(value));
}

// Notes "show banner 0 at X,Y", "hide banner 0", "show native 6 at X,Y size WxH",
// "hide native 6", "load native 6".
class ViewAds : public fortara::NullAds {
public:
    ViewAds(Log& log, std::set<Place>& loaded) : log_(log), loaded_(loaded) {}

    bool hasBannerAd(Place place) const override { return loaded_.count(place) != 0; }
    bool hasNativeAd(Place place) const override { return loaded_.count(place) != 0; }
    void showBannerAd(Place place, const engine::Vec2& at) override {
        log_.push_back("show banner " + name(place) + " at " + number(at.x) + "," + number(at.y));
    }
    void hideBannerAd(Place place) override { log_.push_back("hide banner " + name(place)); }
    void showNativeAd(Place place, const engine::Vec2& at, const engine::Size& size) override {
        log_.push_back("show native " + name(place) + " at " + number(at.x) + "," + number(at.y) + " size " +
                       number(size.width) + "x" + number(size.height));
    }
    void hideNativeAd(Place place) override { log_.push_back("hide native " + name(place)); }
    void loadNativeAd(Place place) override { log_.push_back("load native " + name(place)); }

private:
    static std::string name(Place place) { return std::to_string(static_cast<int>(place)); }

    Log& log_;
    std::set<Place>& loaded_;
};

class ViewAdComponentsTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        scene_ = engine::Scene::create();
        director_->runWithScene(scene_.get());
        owner_ = engine::Node::create();
        scene_->addChild(owner_.get());
        // The target's box reaches past its own size through a child.
        target_ = engine::Node::create();
        target_->setContentSize(engine::Size(100, 50));
        engine::Node* badge = engine::Node::create();
        badge->setContentSize(engine::Size(30, 60));
        badge->setPosition(engine::Vec2(90, 0));
        target_->addChild(badge);
        owner_->addChild(target_.get());
        frames(1);
        fortara::ServiceLocator::registerAds(std::make_unique<ViewAds>(log_, loaded_));
        qv::set<fortara::saved::AdFree>(false);
    }
    void TearDown() override {
        target_ = nullptr;
        owner_ = nullptr;
        scene_ = nullptr;
        fortara::ServiceLocator::deregisterAds();
        FrameTest::TearDown();
    }

    void run(float seconds) { frames(static_cast<int>(seconds * 60.f + 0.5f)); }

    BannerAdComponent* attachBanner() {
        auto* component = BannerAdComponent::create(Place::Banner, engine::Vec2(240, 0));
        owner_->addComponent(component);
        return component;
    }
    NativeAdComponent* attachNative(engine::Node* owner, engine::Node* target) {
        auto* component = NativeAdComponent::create(Place::Native, target, engine::Vec2(40, 60));
        owner->addComponent(component);
        return component;
    }

    engine::RefPtr<engine::Scene> scene_;
    engine::RefPtr<engine::Node> owner_;
    engine::RefPtr<engine::Node> target_;
    std::set<Place> loaded_;
    Log log_;
};

TEST_F(ViewAdComponentsTest, NamesAndTimerKeysCarryThePlaceNumber) {
    auto* banner = BannerAdComponent::create(Place::Banner, engine::Vec2());
    auto* native = NativeAdComponent::create(Place::Native, nullptr, engine::Vec2());
    EXPECT_EQ(banner->getName(), "banner_ad_component_0");
    EXPECT_EQ(banner->pollingKey(), "banner_ad_component_0_polling");
    EXPECT_EQ(native->getName(), "native_ad_component_6");
    EXPECT_EQ(native->refreshingKey(), "native_ad_component_6_refreshing");
}

// The banner: shown at once when loaded; otherwise not before the first poll, 3 s after
// attaching, and then at the first poll that finds it loaded; never with the ad-free flag.
TEST_F(ViewAdComponentsTest, TheBannerShowsWhenLoadedAtAttachingOrAtAPoll) {
    const std::string shown = "show banner 0 at 240,0";
    const struct {
        const char* name;
        bool loadedAtAttach;
        bool adFree;
        Log atAttach, by2_9s, by3_1s, afterLoadBy6_1s, by20s;
    } cases[] = {
        {"loaded", true, false, {shown}, {shown}, {shown}, {shown}, {shown}},
        {"loaded between the polls at 3 s and 6 s", false, false, {}, {}, {}, {shown}, {shown}},
        {"ad-free", true, true, {}, {}, {}, {}, {}},
        {"ad-free, loaded later", false, true, {}, {}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log_.clear();
        loaded_.clear();
        qv::set<fortara::saved::AdFree>(c.adFree);
        if (c.loadedAtAttach) {
            loaded_.insert(Place::Banner);
        }
        BannerAdComponent* banner = attachBanner();
        EXPECT_EQ(log_, c.atAttach);
        run(2.9f);
        EXPECT_EQ(log_, c.by2_9s);
        run(0.2f);
        EXPECT_EQ(log_, c.by3_1s);
        loaded_.insert(Place::Banner);
        run(3.f);
        EXPECT_EQ(log_, c.afterLoadBy6_1s);
        run(14.f);
        EXPECT_EQ(log_, c.by20s) << "the poll stops once it has shown the banner";
        owner_->removeComponent(banner);
    }
}

// Detaching hides the ad and stops the timers; nothing comes after.
TEST_F(ViewAdComponentsTest, DetachingHidesAndStopsTheTimers) {
    BannerAdComponent* banner = attachBanner();
    ASSERT_TRUE(owner_->isScheduled(banner->pollingKey()));
    const std::string bannerKey = banner->pollingKey();
    owner_->removeComponent(banner);
    EXPECT_EQ(log_, Log{"hide banner 0"});
    EXPECT_FALSE(owner_->isScheduled(bannerKey));

    for (const bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "native, shown" : "native, polling");
        log_.clear();
        loaded_ = loaded ? std::set<Place>{Place::Native} : std::set<Place>{};
        NativeAdComponent* native = attachNative(owner_.get(), target_.get());
        const std::string polling = native->pollingKey();
        const std::string refreshing = native->refreshingKey();
        EXPECT_EQ(owner_->isScheduled(loaded ? refreshing : polling), true);
        owner_->removeComponent(native);
        EXPECT_FALSE(owner_->isScheduled(polling));
        EXPECT_FALSE(owner_->isScheduled(refreshing));
        log_.clear();
        loaded_.insert(Place::Native);
        run(61.f);
        EXPECT_EQ(log_, Log{});
    }
}

// The native ad: polls ask for a load until one is there, then it shows over the target's box
// (its child's reach included) and is put up again every 30 s. A null target never shows or loads.
TEST_F(ViewAdComponentsTest, TheNativeAdPollsLoadsShowsAndRefreshes) {
    const std::string shown = "show native 6 at 40,60 size 120x60";
    NativeAdComponent* first = attachNative(owner_.get(), target_.get());
    run(6.1f);
    EXPECT_EQ(log_, (Log{"load native 6", "load native 6"}));
    loaded_.insert(Place::Native);
    log_.clear();
    run(3.f);
    EXPECT_EQ(log_, Log{shown});
    log_.clear();
    run(29.8f);
    EXPECT_EQ(log_, Log{}) << "no poll after the show, no refresh before 30 s";
    run(0.4f);
    EXPECT_EQ(log_, (Log{"hide native 6", shown}));
    run(30.f);
    EXPECT_EQ(log_, (Log{"hide native 6", shown, "hide native 6", shown}));
    owner_->removeComponent(first);

    engine::RefPtr<engine::Node> other = engine::Node::create();
    scene_->addChild(other.get());
    for (const bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "null target, loaded" : "null target, nothing loaded");
        loaded_ = loaded ? std::set<Place>{Place::Native} : std::set<Place>{};
        log_.clear();
        NativeAdComponent* native = attachNative(other.get(), nullptr);
        run(61.f);
        native->refreshNativeAd(0);
        EXPECT_EQ(log_, Log{});
        other->removeComponent(native);
        EXPECT_EQ(log_, Log{});
    }
}

// A refresh while a dialog other than the owner is on top does nothing; with the owner on top it
// hides and shows the ad again.
TEST_F(ViewAdComponentsTest, ARefreshWaitsForTheOwnerOnTop) {
    loaded_.insert(Place::Native);
    engine::RefPtr<qv::stagekit::Dialog> owner = qv::stagekit::Dialog::create();
    owner->show(qv::stagekit::Dialog::TopLevel);
    frames(2);
    NativeAdComponent* native = attachNative(owner.get(), target_.get());
    log_.clear();
    native->refreshNativeAd(0);
    EXPECT_EQ(log_, (Log{"hide native 6", "show native 6 at 40,60 size 120x60"}));

    engine::RefPtr<qv::stagekit::Dialog> over = qv::stagekit::Dialog::create();
    over->show(qv::stagekit::Dialog::TopLevel);
    frames(2);
    log_.clear();
    native->refreshNativeAd(0);
    EXPECT_EQ(log_, Log{});
    owner->removeComponent(native);
}

}  // namespace
}  // namespace fortara_test
