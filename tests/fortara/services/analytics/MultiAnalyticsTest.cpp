// The fan-out, the factory and the key names, without a JVM.
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "firebase/testing/TestControl.h"
#include "fixtures/qv/FakePlatformBridge.h"
#include "services/AnalyticsFactory.h"
#include "services/FirebaseAnalytics.h"
#include "services/MultiAnalytics.h"
#include "services/NullAnalytics.h"

namespace {

using fortara::AnalyticsFactory;
using fortara::AnalyticsInterface;
using fortara::Bundle;
using fortara::MultiAnalytics;
using Key = fortara::config::analytics::defaultvalue::KEYS;
using Log = std::vector<std::string>;

// Writes "<id> <operation>(<arguments>)" for every call it gets, and "~<id>" when destroyed.
class RecordingAnalytics : public AnalyticsInterface {
public:
    // The log is held by reference and shared by the recorders of a test, so one list shows the
    // order of calls across back-ends. It must outlive the recorder, whose destructor still writes
    // to it.
    RecordingAnalytics(std::string id, Log& log) : id_(std::move(id)), log_(log) {}
    ~RecordingAnalytics() override { log_.push_back("~" + id_); }

    void trackScreen(const std::string& name) const override { write("trackScreen(" + name + ")"); }
    void trackEvent(const std::string& category, const std::string& action, const std::string& label,
                    float value) const override {
        write("trackEvent(" + category + "," + action + "," + label + "," + std::to_string(value) + ")");
    }
    // Keys are written as numbers and the value comes last with six decimals: a bundle with Action
    // "track_open" and no value gives "trackEvent(bundle,1=track_open,0.000000)".
    void trackEvent(const Bundle& bundle) override {
        std::string text = "trackEvent(bundle";
        for (const auto& pair : bundle.getAllStringData()) {
            text += "," + std::to_string(static_cast<int>(pair.first)) + "=" + pair.second;
        }
        write(text + "," + std::to_string(bundle.getValue()) + ")");
        // The hook is empty unless a test sets it, and calling an empty std::function would throw.
        if (onBundle_) {
            onBundle_();
        }
    }
    void trackGameStart(const std::string& type, const std::string& difficulty) const override {
        write("trackGameStart(" + type + "," + difficulty + ")");
    }
    void trackGameEnd(const std::string& type, const std::string& difficulty,
                      std::int32_t rank) const override {
        write("trackGameEnd(" + type + "," + difficulty + "," + std::to_string(rank) + ")");
    }
    void trackConversion(const std::string& name) const override { write("trackConversion(" + name + ")"); }
    void setUserProperty(const std::string& name, const std::string& value) const override {
        write("setUserProperty(" + name + "," + value + ")");
    }

    // Runs inside every bundle event, after it is written.
    std::function<void()> onBundle_;

private:
    // Const, because it is called from const operations; the log can still grow since only the
    // reference belongs to this object.
    void write(const std::string& call) const { log_.push_back(id_ + " " + call); }

    std::string id_;
    Log& log_;
};

// One entry per forwarded operation, overloads included. The text is what a recorder writes after
// its id and a space, so it must match the formatting in RecordingAnalytics exactly.
const struct {
    const char* call;
    std::function<void(MultiAnalytics&)> make;
} kOperations[] = {
    {"trackScreen(scene_menu)", [](MultiAnalytics& a) { a.trackScreen("scene_menu"); }},
    {"trackEvent(shop,free,vo_dich,1.000000)",
     [](MultiAnalytics& a) { a.trackEvent("shop", "free", "vo_dich", 1.0f); }},
    {"trackEvent(bundle,0=scene_map,1=track_click,13=Menu button,2=7,0.000000)",
     [](MultiAnalytics& a) {
         // The keys come as 0, 1, 13, 2, so a fan-out that sorted the pairs by key would fail
         // here.
         a.trackEvent(Bundle()
                          .setData(Key::Category, "scene_map")
                          .setData(Key::Action, "track_click")
                          .setData(Key::ButtonName, "Menu button")
                          .setData(Key::Level, "7"));
     }},
    {"trackGameStart(campaign,hard)", [](MultiAnalytics& a) { a.trackGameStart("campaign", "hard"); }},
    {"trackGameEnd(pvp,easy,-1)", [](MultiAnalytics& a) { a.trackGameEnd("pvp", "easy", -1); }},
    {"trackConversion(conversion_clicked_ad)",
     [](MultiAnalytics& a) { a.trackConversion("conversion_clicked_ad"); }},
    {"setUserProperty(rank,3)", [](MultiAnalytics& a) { a.setUserProperty("rank", "3"); }},
};

TEST(MultiAnalyticsTest, EachOperationReachesEveryBackEndInRegistrationOrder) {
    Log log;
    {
        // The inner scope destroys the fan-out while the log is still alive, which lets the
        // destructor lines be read afterwards.
        MultiAnalytics fanOut;
        for (const char* id : {"first", "second", "third"}) {
            fanOut.addAnalytics(std::make_unique<RecordingAnalytics>(id, log));
        }
        for (const auto& o : kOperations) {
            // Each operation starts from an empty log, so the comparison below also catches an
            // operation that is forwarded twice.
            log.clear();
            o.make(fanOut);
            EXPECT_EQ(log, (Log{std::string("first ") + o.call, std::string("second ") + o.call,
                                std::string("third ") + o.call}));
        }
        // Removes the lines of the last operation, leaving only what the destructors write.
        log.clear();
    }
    // The fan-out owns its back-ends and lets them go in the reverse of registration order.
    EXPECT_EQ(log, (Log{"~third", "~second", "~first"}));
}

// There is nothing to compare here: the test passes if no operation crashes on an empty list.
TEST(MultiAnalyticsTest, WithoutBackEndsEveryOperationIsDropped) {
    MultiAnalytics fanOut;
    for (const auto& o : kOperations) {
        o.make(fanOut);
    }
}

// A back-end registering another while a call is forwarded: the list may move under the walk.
TEST(MultiAnalyticsTest, ABackEndAddedMidCallHearsTheNextCall) {
    Log log;
    MultiAnalytics fanOut;
    auto first = std::make_unique<RecordingAnalytics>("first", log);
    // Taken before ownership moves into the fan-out. Moving the unique_ptr leaves the recorder at
    // the same address, so the reference stays valid as long as the fan-out lives.
    RecordingAnalytics& adder = *first;
    fanOut.addAnalytics(std::move(first));
    fanOut.addAnalytics(std::make_unique<RecordingAnalytics>("second", log));
    bool added = false;
    adder.onBundle_ = [&] {
        // The hook runs on every bundle event the first back-end gets, so this flag limits the
        // additions to the first one.
        if (added) {
            return;
        }
        added = true;
        for (const char* id : {"late 1", "late 2", "late 3"}) {  // enough to outgrow any capacity
            fanOut.addAnalytics(std::make_unique<RecordingAnalytics>(id, log));
        }
    };
    fanOut.trackEvent(Bundle().setData(Key::Action, "track_open"));
    // The back-ends added during the call are missing here: an event goes to those registered when
    // it began, and "second" must still be reached after the list has grown.
    EXPECT_EQ(log, (Log{"first trackEvent(bundle,1=track_open,0.000000)",
                        "second trackEvent(bundle,1=track_open,0.000000)"}));
    log.clear();
    fanOut.trackConversion("conversion_clicked_ad");
    // Two original back-ends and three late ones make five lines, with the last one registered
    // writing last.
    EXPECT_EQ(log.size(), 5u);
    EXPECT_EQ(log.back(), "late 3 trackConversion(conversion_clicked_ad)");
}

TEST(MultiAnalyticsTest, ANullBackEndIsRefusedWithAnAssertionLine) {
    Log log;
    MultiAnalytics fanOut;
    {
        android::ScopedLogCapture capture(false);
        fanOut.addAnalytics(nullptr);
        // A null pointer is reported as one error line, and the program carries on.
        EXPECT_EQ(capture.entries(ANDROID_LOG_ERROR, "qvkit").size(), 1u);
    }
    // The refused null must not stay in the list, or forwarding the next call would run into it.
    fanOut.addAnalytics(std::make_unique<RecordingAnalytics>("only", log));
    fanOut.trackScreen("scene_menu");
    EXPECT_EQ(log, Log{"only trackScreen(scene_menu)"});
}

TEST(AnalyticsFactoryTest, OneIsFirebaseAndEveryOtherTypeTheNoOpBackEnd) {
    qv_test::FakePlatformBridge platform;
    platform.answer("Utils_isInstantApp", "true");  // no breadcrumb: the crash log is not started here
    // clang-format off
    const struct {
        // A raw number that is cast to the type below, so that values such as 2 and -1 can be
        // tried as well.
        std::int32_t type;
        bool firebase;
    } kTypes[] = {
        {0,  false},
        {1,  true},
        {2,  false},
        {-1, false},
    };
    // clang-format on
    for (const auto& t : kTypes) {
        const auto backEnd = AnalyticsFactory::create(static_cast<AnalyticsFactory::Type>(t.type));
        ASSERT_NE(backEnd, nullptr) << t.type;
        // Both casts are checked, so a back-end that is neither class, or one derived from the
        // wrong one, fails too.
        EXPECT_EQ(dynamic_cast<fortara::FirebaseAnalytics*>(backEnd.get()) != nullptr, t.firebase) << t.type;
        EXPECT_EQ(dynamic_cast<fortara::NullAnalytics*>(backEnd.get()) != nullptr, !t.firebase) << t.type;
    }
}

TEST(AnalyticsFactoryTest, TheNoOpBackEndSendsNothingAnywhere) {
    qv_test::FakePlatformBridge platform;
    // The recorded Firebase calls are global to the program, so those of earlier tests have to go
    // before the check for an empty list.
    firebase::testing::reset();
    MultiAnalytics fanOut;
    fanOut.addAnalytics(AnalyticsFactory::create(AnalyticsFactory::Type::Null));
    for (const auto& o : kOperations) {
        o.make(fanOut);
    }
    EXPECT_TRUE(firebase::testing::calls().empty());
    EXPECT_TRUE(platform.sent("FirebaseCrashlytics_log").empty());
}

TEST(AnalyticsKeysTest, ParameterNamesByKey) {
    // clang-format off
    const struct {
        std::int32_t key;
        const char* name;
    } kNames[] = {
        {0,  "category"},      {1,  "action"},       {2,  "level"},         {3,  "label"},
        {4,  "value"},         {5,  "character"},    {6,  "result"},        {7,  "sink_type"},
        {8,  "upgrade_type"},  {9,  "upgrade_level"},{10, "item_name"},     {11, "iap_name"},
        {12, "booster_name"},  {13, "button_name"},  {14, "reward_name"},   {15, "share_type"},
        {16, "source_type"},   {17, "level_version"},{18, ""},              {19, "tank_name"},
        {20, ""},              {-1, ""},             {1000, ""},
    };
    // clang-format on
    for (const auto& n : kNames) {
        // Numbers without a name, the gaps 18 and 20 as well as -1 and 1000, must give an empty
        // text.
        EXPECT_EQ(fortara::FirebaseAnalytics::getParamName(static_cast<Key>(n.key)), n.name) << n.key;
    }
}

}  // namespace
