// The event builder: what each operation sends to the analytics service, as a recording
// back-end registered through the service locator hears it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fortara/managers/PreferencesFixture.h"
#include "services/ServiceLocator.h"
#include "services/TrackHelper.h"

namespace fortara_test {
namespace {

using fortara::Bundle;
using fortara::TrackHelper;
using Key = fortara::config::analytics::defaultvalue::KEYS;
using Pairs = std::vector<Bundle::Pair>;

// Keeps a copy of every event it is handed.
class RecordingAnalytics : public fortara::AnalyticsInterface {
public:
    // The events go into a vector of the fixture because the back-end itself is handed over to the
    // service locator and is out of the test's reach.
    explicit RecordingAnalytics(std::vector<Bundle>& events) : events_(events) {}

    // The operations other than the bundle event do nothing. If the builder used one of them, the
    // event would be missing from the list and the size check would fail.
    void trackScreen(const std::string&) const override {}
    void trackEvent(const std::string&, const std::string&, const std::string&, float) const override {}
    // A copy is needed, since the bundle is passed by reference and may be gone when the test
    // looks at it.
    void trackEvent(const Bundle& bundle) override { events_.push_back(bundle); }
    void trackGameStart(const std::string&, const std::string&) const override {}
    void trackGameEnd(const std::string&, const std::string&, std::int32_t) const override {}
    void trackConversion(const std::string&) const override {}
    void setUserProperty(const std::string&, const std::string&) const override {}

private:
    std::vector<Bundle>& events_;
};

// Puts a recording back-end behind the service locator for the length of one test, on top of the
// saved items that the base fixture provides.
class TrackHelperTest : public PreferencesTest {
protected:
    void SetUp() override {
        PreferencesTest::SetUp();
        launch();
        fortara::ServiceLocator::registerAnalytics(std::make_unique<RecordingAnalytics>(events_));
    }
    void TearDown() override {
        // The locator is global and its back-end refers to this fixture's vector, so it has to be
        // removed before the fixture goes away.
        fortara::ServiceLocator::deregisterAnalytics();
        PreferencesTest::TearDown();
    }

    // Writes the saved stage, from which the builder takes the level of those events whose caller
    // passes none.
    void setStage(std::uint64_t stage) { qv::set<fortara::saved::Stage>(stage); }

    std::vector<Bundle> events_;
};

TEST_F(TrackHelperTest, EachOperationSendsItsNamePairsInOrderAndValue) {
    const TrackHelper& track = TrackHelper::getInstance();
    // Each case holds a call and the exact event it must produce. The pairs are compared as a
    // list, so a change in their order fails just like a change in their content.
    const struct {
        const char* what;
        std::function<void()> call;
        Pairs pairs;
        double value;
    } cases[] = {
        {"iap",
         [&] {
             // The number 40 becomes the value of the event, while the level "12" is not an
             // argument: it comes from the saved stage.
             track.trackEventIAP("dialog_shop_coin", "iap_buy_done", "sink_money", "source_coin",
                                 "coin_pack_2", 40);
         },
         {{Key::Category, "dialog_shop_coin"},
          {Key::Action, "track_iap"},
          {Key::Result, "iap_buy_done"},
          {Key::Level, "12"},
          {Key::SinkType, "sink_money"},
          {Key::SourceType, "source_coin"},
          {Key::IapName, "coin_pack_2"}},
         40},
        // The achievement and daily rewards pass no sink type.
        {"iap without a sink type",
         [&] {
             // The empty sink type leaves no SinkType pair at all, so SourceType directly follows
             // Level.
             track.trackEventIAP("dialog_daily_reward", "reward_claim", "", "source_coin", "daily_reward", 5);
         },
         {{Key::Category, "dialog_daily_reward"},
          {Key::Action, "track_iap"},
          {Key::Result, "reward_claim"},
          {Key::Level, "12"},
          {Key::SourceType, "source_coin"},
          {Key::IapName, "daily_reward"}},
         5},
        {"soft currency",
         [&] {
             // A negative amount is sent as it is: -3 stays -3.
             track.trackEventSoftCurrency("dialog_shop_coin", "soft_currency_done", "sink_coin",
                                          "source_dollar", -3);
         },
         {{Key::Category, "dialog_shop_coin"},
          {Key::Action, "track_soft_currency"},
          {Key::Result, "soft_currency_done"},
          {Key::Level, "12"},
          {Key::SinkType, "sink_coin"},
          {Key::SourceType, "source_dollar"}},
         -3},
        {"item",
         [&] {
             // The same pairs as a purchase with a sink type, except that the last one is stored
             // under ItemName instead of IapName.
             track.trackEventItem("dialog_shop_tank", "item_buy_done", "sink_coin", "source_tank",
                                  "tank_index_3", 1);
         },
         {{Key::Category, "dialog_shop_tank"},
          {Key::Action, "track_item"},
          {Key::Result, "item_buy_done"},
          {Key::Level, "12"},
          {Key::SinkType, "sink_coin"},
          {Key::SourceType, "source_tank"},
          {Key::ItemName, "tank_index_3"}},
         1},
        // The caller's level, not the current stage; the source type is the builder's own.
        {"booster",
         [&] {
             // The 3 is the level, not the value, so the event says "3" although the saved stage
             // is 12, and its value stays 0.
             track.trackEventBooster("dialog_shop_bonus", "booster_used", "sink_booster", "dong_bang", 3);
         },
         {{Key::Category, "dialog_shop_bonus"},
          {Key::Action, "track_booster"},
          {Key::Result, "booster_used"},
          {Key::Level, "3"},
          {Key::SinkType, "sink_booster"},
          {Key::SourceType, "source_booster"},
          {Key::BoosterName, "dong_bang"}},
         0},
        {"play",
         [&] { track.trackEventPlay("scene_game", "play_pvp_win", 27); },
         {{Key::Category, "scene_game"},
          {Key::Action, "track_play"},
          {Key::Result, "play_pvp_win"},
          {Key::Level, "27"}},
         0},
        {"watch",
         [&] { track.trackEventWatch("scene_result", "watch_done"); },
         {{Key::Category, "scene_result"},
          {Key::Action, "track_watch"},
          {Key::Result, "watch_done"},
          {Key::Level, "12"}},
         0},
        {"upgrade",
         [&] {
             // The upgrade level "4" has a key of its own and does not replace Level, which still
             // holds the stage. The tank name is the last argument and also the last pair.
             track.trackEventUpgrade("dialog_tank_upgrade", "upgrade_done", "sink_coin", "armor", "4",
                                     "tiger");
         },
         {{Key::Category, "dialog_tank_upgrade"},
          {Key::Action, "track_upgrade"},
          {Key::Result, "upgrade_done"},
          {Key::Level, "12"},
          {Key::SinkType, "sink_coin"},
          {Key::UpgradeType, "armor"},
          {Key::UpgradeLevel, "4"},
          {Key::TankName, "tiger"}},
         0},
        {"reward",
         [&] { track.trackEventReward("dialog_rankup", "reward_claim", "rankup_reward", 250); },
         {{Key::Category, "dialog_rankup"},
          {Key::Action, "track_reward"},
          {Key::Result, "reward_claim"},
          {Key::Level, "12"},
          {Key::RewardName, "rankup_reward"}},
         250},
        // The button comes before the level.
        {"click",
         [&] { track.trackEventClick("scene_setting", "Sound ON button"); },
         {{Key::Category, "scene_setting"},
          {Key::Action, "track_click"},
          {Key::ButtonName, "Sound ON button"},
          {Key::Level, "12"}},
         0},
        {"open",
         [&] { track.trackEventOpen("scene_menu", "dialog_privacy"); },
         {{Key::Category, "scene_menu"},
          {Key::Action, "track_open"},
          {Key::Label, "dialog_privacy"},
          {Key::Level, "12"}},
         0},
        {"error",
         [&] { track.trackEventError("scene_map", "no_stage"); },
         {{Key::Category, "scene_map"}, {Key::Action, "track_error"}, {Key::Label, "no_stage"}},
         0},
        {"generic",
         [&] { track.trackEvent("shop", "free", "bat_tu", 1.f); },
         {{Key::Category, "shop"}, {Key::Action, "free"}, {Key::Label, "bat_tu"}},
         1},
        {"generic without a value",
         [&] { track.trackEvent("shop", "free", "bat_tu", -1.f); },
         {{Key::Category, "shop"}, {Key::Action, "free"}, {Key::Label, "bat_tu"}},
         0},
        {"generic without a label",
         [&] { track.trackEvent("shop", "free", "", 2.5f); },
         {{Key::Category, "shop"}, {Key::Action, "free"}},
         2.5},
    };
    // Setting the stage after the table is built is early enough, because the lambdas only run
    // inside the loop.
    setStage(12);
    for (const auto& c : cases) {
        // Leaves the event of the current case alone at index 0.
        events_.clear();
        c.call();
        // Has to be an ASSERT, since the next lines read events_[0]. On failure it ends the whole
        // test, so later cases are not tried.
        ASSERT_EQ(events_.size(), 1u) << c.what;
        EXPECT_EQ(events_[0].getAllStringData(), c.pairs) << c.what;
        // An exact comparison works because the values used, 2.5 among them, have an exact binary
        // form. The sign is treated by operation: soft currency keeps -3, while the generic event
        // takes -1 as no value and sends 0.
        EXPECT_EQ(events_[0].getValue(), c.value) << c.what;
    }
}

// The builder is a shared instance, so a stage remembered from the first call would show up as "3"
// in the second event.
TEST_F(TrackHelperTest, TheLevelIsTheStageAtTheMomentOfEachCall) {
    setStage(3);
    TrackHelper::getInstance().trackEventOpen("scene_map", "dialog_stage_start");
    setStage(4);
    TrackHelper::getInstance().trackEventClick("scene_map", "Player button");
    ASSERT_EQ(events_.size(), 2u);
    EXPECT_EQ(events_[0].getDataByKey(Key::Level), "3");
    EXPECT_EQ(events_[1].getDataByKey(Key::Level), "4");
}

// No stage is set here, so the level has to come from the default of the saved item.
TEST_F(TrackHelperTest, AFreshInstallIsOnStageOne) {
    TrackHelper::getInstance().trackEventWatch("scene_result", "watch_show");
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0].getDataByKey(Key::Level), "1");
}

}  // namespace
}  // namespace fortara_test
