#include "services/ServiceLocator.h"

#include <utility>

#include "services/AdsBuilder.h"
#include "services/AudioFactory.h"
#include "services/ConfigDefaults.h"
#include "services/ConfigFactory.h"

namespace fortara {

namespace {

// Each slot is made on first touch and destroyed when the process ends.
std::unique_ptr<AdsInterface>& adsSlot() {
    static std::unique_ptr<AdsInterface> slot;
    return slot;
}

std::unique_ptr<MultiAnalytics>& analyticsSlot() {
    static std::unique_ptr<MultiAnalytics> slot;
    return slot;
}

std::unique_ptr<AudioInterface>& audioSlot() {
    static std::unique_ptr<AudioInterface> slot;
    return slot;
}

std::unique_ptr<MessageInterface>& messageSlot() {
    static std::unique_ptr<MessageInterface> slot;
    return slot;
}

std::unique_ptr<ConfigInterface>& configSlot() {
    static std::unique_ptr<ConfigInterface> slot;
    return slot;
}

// The slot holds the new occupant before the old one is deleted, so a destructor that looks
// its own service up finds the new one rather than a half-destroyed object.
template <typename Service>
void replace(std::unique_ptr<Service>& slot, std::unique_ptr<Service> occupant) {
    std::unique_ptr<Service> previous = std::exchange(slot, std::move(occupant));
    previous.reset();
}

}  // namespace

AdsInterface* ServiceLocator::getAds() {
    std::unique_ptr<AdsInterface>& slot = adsSlot();
    if (!slot) {
        slot = AdsBuilder(AdsBuilder::Type::Null).build();
    }
    return slot.get();
}

MultiAnalytics* ServiceLocator::getAnalytics() {
    std::unique_ptr<MultiAnalytics>& slot = analyticsSlot();
    if (!slot) {
        slot = std::make_unique<MultiAnalytics>();
    }
    return slot.get();
}

AudioInterface* ServiceLocator::getAudio() {
    std::unique_ptr<AudioInterface>& slot = audioSlot();
    if (!slot) {
        slot = AudioFactory::create(AudioFactory::Type::None);
    }
    return slot.get();
}

MessageInterface* ServiceLocator::getMessage() {
    return messageSlot().get();
}

ConfigInterface* ServiceLocator::getConfig() {
    std::unique_ptr<ConfigInterface>& slot = configSlot();
    if (!slot) {
        // Stored before initConfigs runs: it looks the configuration up again and must find
        // this one, not make another.
        slot = ConfigFactory::create(ConfigFactory::Type::InMemory);
        initConfigs();
    }
    return slot.get();
}

void ServiceLocator::registerAds(std::unique_ptr<AdsInterface> ads) {
    replace(adsSlot(), std::move(ads));
}

void ServiceLocator::registerAnalytics(std::unique_ptr<AnalyticsInterface> analytics) {
    // The fan-out refuses a null with an assertion line.
    getAnalytics()->addAnalytics(std::move(analytics));
}

void ServiceLocator::registerAudio(std::unique_ptr<AudioInterface> audio) {
    replace(audioSlot(), std::move(audio));
}

void ServiceLocator::registerMessage(std::unique_ptr<MessageInterface> message) {
    replace(messageSlot(), std::move(message));
}

void ServiceLocator::registerConfig(std::unique_ptr<ConfigInterface> config) {
    const bool registered = config != nullptr;
    replace(configSlot(), std::move(config));
    // A null empties the slot; the next lookup makes the in-memory configuration and gives it
    // the ad orders then.
    if (registered) {
        initConfigs();
    }
}

void ServiceLocator::deregisterAds() {
    replace(adsSlot(), {});
}

void ServiceLocator::deregisterAnalytics() {
    replace(analyticsSlot(), {});
}

void ServiceLocator::deregisterAudio() {
    replace(audioSlot(), {});
}

void ServiceLocator::deregisterMessage() {
    replace(messageSlot(), {});
}

void ServiceLocator::deregisterConfig() {
    replace(configSlot(), {});
}

}  // namespace fortara
