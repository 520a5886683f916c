// The one place where the game finds its replaceable services: ads, analytics, audio, message
// and configuration. Each slot owns its object alone; a lookup hands out a plain pointer that
// stays valid until the next registration or deregistration of that slot. What a lookup makes
// when nothing is registered is what the game sees early in start-up and in the instant-app
// edition. Engine thread only; the slots are not locked.
#pragma once

#include <memory>

#include "services/AdsInterface.h"
#include "services/AnalyticsInterface.h"
#include "services/AudioInterface.h"
#include "services/ConfigInterface.h"
#include "services/MessageInterface.h"
#include "services/MultiAnalytics.h"

namespace fortara {

class ServiceLocator {
public:
    ServiceLocator() = delete;

    // lookups

    // Never null: the null ads back-end when nothing is registered, kept in the slot.
    static AdsInterface* getAds();
    // Never null: the fan-out, made empty on first use; events to an empty one go nowhere.
    static MultiAnalytics* getAnalytics();
    // Null until an audio service is registered.
    static AudioInterface* getAudio();
    // Null: no message service exists.
    static MessageInterface* getMessage();
    // Never null: when nothing is registered, the in-memory configuration, stored first and
    // then given the four ad orders (initConfigs).
    static ConfigInterface* getConfig();

    // registrations: each takes the caller's owner; the previous occupant is deleted

    static void registerAds(std::unique_ptr<AdsInterface> ads);
    // Appends to the fan-out (made if need be); earlier back-ends stay. A null is refused
    // with an assertion line.
    static void registerAnalytics(std::unique_ptr<AnalyticsInterface> analytics);
    static void registerAudio(std::unique_ptr<AudioInterface> audio);
    static void registerMessage(std::unique_ptr<MessageInterface> message);
    // Then gives the new back-end the four ad orders at once (initConfigs).
    static void registerConfig(std::unique_ptr<ConfigInterface> config);

    // deregistrations: empty the slot and delete its occupant; the next lookup behaves as on
    // first use. Nothing in the game calls them.

    static void deregisterAds();
    // Deletes the fan-out with all its back-ends.
    static void deregisterAnalytics();
    static void deregisterAudio();
    static void deregisterMessage();
    static void deregisterConfig();
};

}  // namespace fortara
