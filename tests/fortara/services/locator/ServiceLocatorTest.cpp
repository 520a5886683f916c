// The service locator's slots, lookups and registrations, and the factories' type numbers,
// with spy back-ends in place of the platform's.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fortara/services/locator/ServiceSpies.h"
#include "services/AudioFactory.h"
#include "services/CommonAudio.h"
#include "services/ConfigDefaults.h"
#include "services/ConfigFactory.h"
#include "services/MessageFactory.h"
#include "services/MultiAnalytics.h"
#include "services/ServiceLocator.h"

namespace {

using fortara::ServiceLocator;
using fortara_test::Destruction;
using Log = std::vector<std::string>;
using Texts = std::vector<std::string>;

// Drives the locator's process-wide slots through register, lookup and deregister calls, and
// checks what the factories answer for their type numbers. The ads, audio, message and config
// slots hold one occupant each, so one table of type-erased operations puts all four through the
// same steps. Analytics is tested apart, because a registration there adds a back-end to a
// fan-out. The spies belong to the locator once registered, so the tests keep raw pointers only
// for comparison and read each result from records that outlive the spies.
constexpr const char* kAllNetworks = "ADMOB,FACEBOOK,IRONSRC,UNITY";

// The slots are static and outlast a single test, so whatever one test registers would be found by
// the next unless all five are emptied.
void emptyEverySlot() {
    ServiceLocator::deregisterAds();
    ServiceLocator::deregisterAnalytics();
    ServiceLocator::deregisterAudio();
    ServiceLocator::deregisterMessage();
    ServiceLocator::deregisterConfig();
}

// The spies write into the fixture's records, which outlive their destruction in TearDown.
class ServiceLocatorTest : public ::testing::Test {
protected:
    void SetUp() override { emptyEverySlot(); }
    void TearDown() override { emptyEverySlot(); }

    // One log shared by several analytics spies, so that the order between back-ends shows as well
    // as each one's own calls.
    Log log_;
    // One record for each spy that a test registers, so that the two destruction counts stay
    // apart.
    Destruction first_, second_;
};

// The four ad orders as the configuration answers them.
Texts adOrders(const fortara::ConfigInterface& config) {
    // The sequence here is banner, video, native, interstitial, and kAdOrders must keep the same
    // one because the two lists are compared by position.
    return {config.getString("ads_banner_priority"), config.getString("ads_video_priority"),
            config.getString("ads_native_priority"), config.getString("ads_interstitial_priority")};
}

// The third entry is the native order, the one that names a single network.
const Texts kAdOrders = {kAllNetworks, kAllNetworks, "ADMOB", kAllNetworks};

// ---- nothing registered

TEST_F(ServiceLocatorTest, AdsAreTheSameNullBackEndAtEveryLookup) {
    fortara::AdsInterface* ads = ServiceLocator::getAds();
    ASSERT_NE(ads, nullptr);
    EXPECT_NE(dynamic_cast<fortara::NullAds*>(ads), nullptr);
    EXPECT_EQ(ServiceLocator::getAds(), ads);
    bool closed = false;
    // The flag is captured by reference, so a callback kept for later would write to a dead local;
    // the check below therefore expects it to have run already.
    ads->showInterstitialAd(fortara::AdsInterface::AdSpaceId::EndGameInterstitial, [&] { closed = true; });
    EXPECT_TRUE(closed) << "no ad: the callback runs before the show returns";
}

TEST_F(ServiceLocatorTest, AnalyticsAreOneEmptyFanOutThatDropsEvents) {
    fortara::MultiAnalytics* analytics = ServiceLocator::getAnalytics();
    ASSERT_NE(analytics, nullptr);
    EXPECT_EQ(ServiceLocator::getAnalytics(), analytics);
    analytics->trackConversion("conversion_before");
    analytics->trackEvent(fortara::Bundle());

    ServiceLocator::registerAnalytics(std::make_unique<fortara_test::SpyAnalytics>("a", log_));
    EXPECT_EQ(ServiceLocator::getAnalytics(), analytics) << "registration appends to the same fan-out";
    analytics->trackConversion("conversion_after");
    // A single entry shows that the first conversion was not queued and replayed to the back-end
    // that came later.
    EXPECT_EQ(log_, Texts{"a conversion conversion_after"}) << "events before any back-end went nowhere";
}

TEST_F(ServiceLocatorTest, AudioAndMessageStayEmpty) {
    // Looked up twice because a lookup can itself fill a slot, as it does for ads and config; a
    // second null shows that this one does not.
    EXPECT_EQ(ServiceLocator::getAudio(), nullptr);
    EXPECT_EQ(ServiceLocator::getAudio(), nullptr);
    EXPECT_EQ(ServiceLocator::getMessage(), nullptr);

    // The locator takes ownership in the next statement. The raw pointer serves for the comparison
    // and is good only while the spy stays in the slot.
    auto* audio = new fortara_test::SpyAudio(first_);
    ServiceLocator::registerAudio(std::unique_ptr<fortara::AudioInterface>(audio));
    EXPECT_EQ(ServiceLocator::getAudio(), audio) << "the empty lookup left nothing in the slot";
}

TEST_F(ServiceLocatorTest, ConfigurationIsInMemoryWithTheFourAdOrdersSetOnce) {
    fortara::ConfigInterface* config = ServiceLocator::getConfig();
    ASSERT_NE(config, nullptr);
    // The config slot was empty, so this lookup made the object itself; the dynamic_cast shows
    // which class it chose.
    EXPECT_NE(dynamic_cast<fortara::NullConfig*>(config), nullptr);
    EXPECT_EQ(adOrders(*config), kAdOrders);
    EXPECT_EQ(config->getString("interstitial_ad_interval"), "") << "only the ad orders are set";
    EXPECT_EQ(config->getString("test_device_ids"), "");

    // A later lookup neither makes another nor sets the orders again over a changed one.
    config->setDefaultString("ads_native_priority", "UNITY");
    EXPECT_EQ(ServiceLocator::getConfig(), config);
    // ADMOB here would mean that the second lookup had written the default orders again.
    EXPECT_EQ(config->getString("ads_native_priority"), "UNITY");
}

// ---- registrations

// One slot seen through its spy: register, look up, deregister.
struct Slot {
    // Printed with each failed check, since all the slots run through the same lines of one loop.
    const char* name;
    std::function<const void*(Destruction&)> registerSpy;  // answers the spy
    // The address is that of the interface part of the object, the same form registerSpy answers
    // in, so the two can be compared as plain addresses.
    std::function<const void*()> lookup;
    // Ads and config are given nullptr directly, while audio and message are given a factory's
    // null answer, which ties the factories to the locator.
    std::function<void()> registerNull;
    std::function<void()> deregister;
    // What a lookup of the empty slot must answer, given that answer.
    std::function<bool(const void*)> isFirstUse;
};

// Analytics has no row, because its second registration adds to the first instead of replacing it.
const Slot kSlots[] = {
    {"ads",
     [](Destruction& d) {
         auto* spy = new fortara_test::SpyAds(d);
         ServiceLocator::registerAds(std::unique_ptr<fortara::AdsInterface>(spy));
         // The spy is cast to its interface before the type is erased: a derived object and its
         // base part may have different addresses, and lookup answers with the base.
         return static_cast<const void*>(static_cast<fortara::AdsInterface*>(spy));
     },
     [] { return static_cast<const void*>(ServiceLocator::getAds()); },
     [] { ServiceLocator::registerAds(nullptr); }, [] { ServiceLocator::deregisterAds(); },
     [](const void* p) {
         // A void pointer may only be cast back to the type it was made from, here the interface
         // that getAds returns. The const_cast undoes the const added for the table.
         auto* ads = static_cast<fortara::AdsInterface*>(const_cast<void*>(p));
         // SpyAds is itself a NullAds, so the NullAds cast alone would also accept a spy left in
         // the slot; the spy has to be ruled out first.
         return ads != nullptr && dynamic_cast<fortara_test::SpyAds*>(ads) == nullptr &&
                dynamic_cast<fortara::NullAds*>(ads) != nullptr;
     }},
    {"audio",
     [](Destruction& d) {
         auto* spy = new fortara_test::SpyAudio(d);
         ServiceLocator::registerAudio(std::unique_ptr<fortara::AudioInterface>(spy));
         return static_cast<const void*>(static_cast<fortara::AudioInterface*>(spy));
     },
     [] { return static_cast<const void*>(ServiceLocator::getAudio()); },
     [] { ServiceLocator::registerAudio(fortara::AudioFactory::create(fortara::AudioFactory::Type::None)); },
     [] { ServiceLocator::deregisterAudio(); }, [](const void* p) { return p == nullptr; }},
    {"message",
     [](Destruction& d) {
         auto* spy = new fortara_test::SpyMessage(d);
         ServiceLocator::registerMessage(std::unique_ptr<fortara::MessageInterface>(spy));
         return static_cast<const void*>(static_cast<fortara::MessageInterface*>(spy));
     },
     [] { return static_cast<const void*>(ServiceLocator::getMessage()); },
     [] {
         // The factory answers null for Default, so this registers an empty pointer, as the audio
         // row does with None.
         ServiceLocator::registerMessage(
             fortara::MessageFactory::create(fortara::MessageFactory::Type::Default));
     },
     [] { ServiceLocator::deregisterMessage(); }, [](const void* p) { return p == nullptr; }},
    {"config",
     [](Destruction& d) {
         auto* spy = new fortara_test::SpyConfig(d);
         ServiceLocator::registerConfig(std::unique_ptr<fortara::ConfigInterface>(spy));
         return static_cast<const void*>(static_cast<fortara::ConfigInterface*>(spy));
     },
     [] { return static_cast<const void*>(ServiceLocator::getConfig()); },
     [] { ServiceLocator::registerConfig(nullptr); }, [] { ServiceLocator::deregisterConfig(); },
     [](const void* p) {
         auto* config = static_cast<fortara::ConfigInterface*>(const_cast<void*>(p));
         // SpyConfig is ruled out by its type, because a spy that had been registered would hold
         // the right ad orders too. The orders then show that the fresh object was set up.
         return config != nullptr && dynamic_cast<fortara_test::SpyConfig*>(config) == nullptr &&
                adOrders(*config) == kAdOrders;
     }},
};

TEST_F(ServiceLocatorTest, ARegistrationReplacesAndDeletesThePreviousOccupant) {
    for (const Slot& slot : kSlots) {
        // Records local to one round, so every slot starts counting from zero. They must outlive
        // the spies that refer to them.
        Destruction first, second;
        const void* firstSpy = slot.registerSpy(first);
        EXPECT_EQ(slot.lookup(), firstSpy) << slot.name;
        EXPECT_EQ(slot.lookup(), firstSpy) << slot.name << ": kept";

        const void* secondSpy = slot.registerSpy(second);
        EXPECT_EQ(first.count, 1) << slot.name;
        // The first spy looked its slot up from its own destructor. Finding the second one there
        // means that the new occupant was stored before the old one was deleted.
        EXPECT_EQ(first.lookupDuring, secondSpy) << slot.name << ": the new one is in place first";
        EXPECT_EQ(slot.lookup(), secondSpy) << slot.name;

        slot.registerNull();
        EXPECT_EQ(second.count, 1) << slot.name << ": registering a null empties the slot";
        EXPECT_TRUE(slot.isFirstUse(slot.lookup())) << slot.name;

        Destruction third;
        // For ads and config the lookup above has already put a default object in the slot, so
        // this spy replaces that one, whereas for audio and message it enters an empty slot.
        slot.registerSpy(third);
        slot.deregister();
        EXPECT_EQ(third.count, 1) << slot.name;
        EXPECT_TRUE(slot.isFirstUse(slot.lookup())) << slot.name << ": after a deregistration";
        // Both counts are read again after the third spy has come and gone, so a late extra
        // destruction would make the sum 3.
        EXPECT_EQ(first.count + second.count, 2) << slot.name << ": each deleted once";
        // Runs while the three records are still in scope, so a spy left behind by a failed check
        // can still write to its own.
        emptyEverySlot();
    }
}

TEST_F(ServiceLocatorTest, AnalyticsRegistrationsAddBackEndsThatHearEachEventInOrder) {
    ServiceLocator::registerAnalytics(std::make_unique<fortara_test::SpyAnalytics>("first", log_));
    ServiceLocator::registerAnalytics(std::make_unique<fortara_test::SpyAnalytics>("second", log_));
    ServiceLocator::registerAnalytics(nullptr);  // refused
    ServiceLocator::getAnalytics()->trackScreen("scene_menu");
    // Two entries exactly: the null registration between them neither stopped the event nor added
    // a listener.
    EXPECT_EQ(log_, (Log{"first screen scene_menu", "second screen scene_menu"}));

    log_.clear();
    ServiceLocator::deregisterAnalytics();
    // The back-ends are expected to go in reverse, the last registered first.
    EXPECT_EQ(log_, (Log{"~second", "~first"})) << "the fan-out goes with its back-ends";
    ServiceLocator::getAnalytics()->trackScreen("scene_map");
    // The log still holds just the two destruction notes, so the event reached neither of the old
    // back-ends.
    EXPECT_EQ(log_.size(), 2u) << "the next lookup is a new, empty fan-out";
}

TEST_F(ServiceLocatorTest, ARegisteredConfigurationGetsTheAdOrdersAtOnce) {
    auto* spy = new fortara_test::SpyConfig(first_);
    ServiceLocator::registerConfig(std::unique_ptr<fortara::ConfigInterface>(spy));
    // The exact calls in their exact order, with the flush last so that it comes after all four
    // orders are set.
    const Texts kInitConfigs = {
        std::string("setDefaultString(ads_banner_priority,") + kAllNetworks + ")",
        std::string("setDefaultString(ads_video_priority,") + kAllNetworks + ")",
        "setDefaultString(ads_native_priority,ADMOB)",
        std::string("setDefaultString(ads_interstitial_priority,") + kAllNetworks + ")",
        "flushDefaults()",
    };
    EXPECT_EQ(spy->calls(), kInitConfigs);
    EXPECT_EQ(ServiceLocator::getConfig(), spy);
    EXPECT_EQ(spy->calls().size(), kInitConfigs.size()) << "a lookup of a registered one sets nothing";

    auto* next = new fortara_test::SpyConfig(second_);
    // This deletes the first spy, so its pointer must not be used from here on; its end is read
    // from first_ instead.
    ServiceLocator::registerConfig(std::unique_ptr<fortara::ConfigInterface>(next));
    EXPECT_EQ(next->calls(), kInitConfigs) << "every registration, not only the first";
    EXPECT_EQ(first_.count, 1);
}

// ---- factories

TEST(ServiceFactoriesTest, TypeNumbersMakeWhatTheyName) {
    using fortara::AudioFactory;
    using fortara::ConfigFactory;
    using fortara::MessageFactory;
    EXPECT_EQ(AudioFactory::create(AudioFactory::Type::None), nullptr);
    // The temporary unique_ptr lives until the end of the statement, so the raw pointer is valid
    // for the cast but must not be kept.
    EXPECT_NE(dynamic_cast<fortara::CommonAudio*>(AudioFactory::create(AudioFactory::Type::Common).get()), nullptr);
    EXPECT_EQ(MessageFactory::create(MessageFactory::Type::Default), nullptr);
    // A raw number cast to the type gives null as well, so a caller has to expect an empty answer
    // from create.
    EXPECT_EQ(MessageFactory::create(static_cast<MessageFactory::Type>(0)), nullptr);
    EXPECT_EQ(ConfigFactory::create(static_cast<ConfigFactory::Type>(2)), nullptr);

    const auto inMemory = ConfigFactory::create(ConfigFactory::Type::InMemory);
    // An ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(dynamic_cast<fortara::NullConfig*>(inMemory.get()), nullptr);
    EXPECT_EQ(adOrders(*inMemory), Texts(4, "")) << "made empty; the locator gives the orders";
}

}  // namespace
