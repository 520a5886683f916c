// Back-ends of each service that note their destruction and what the locator's lookup of
// their slot answered while they were being destroyed.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "services/AnalyticsInterface.h"
#include "services/AudioInterface.h"
#include "services/MessageInterface.h"
#include "services/NullAds.h"
#include "services/NullConfig.h"
#include "services/ServiceLocator.h"

namespace fortara_test {

struct Destruction {
    int count = 0;
    const void* lookupDuring = nullptr;  // the slot's lookup while the spy was destroyed
};

// Derives from NullAds, so ad calls keep the null behaviour and only the destruction is watched. A
// dynamic_cast to NullAds therefore succeeds on this spy too.
class SpyAds : public fortara::NullAds {
public:
    explicit SpyAds(Destruction& destruction) : destruction_(destruction) {}
    ~SpyAds() override {
        ++destruction_.count;
        // The lookup returns the interface pointer, so the stored address can be compared with one
        // that was cast through AdsInterface.
        destruction_.lookupDuring = fortara::ServiceLocator::getAds();
    }

private:
    Destruction& destruction_;
};

// Built on the bare interface, so every operation needs a stub here: the queries give fixed
// answers and the rest do nothing.
class SpyAudio : public fortara::AudioInterface {
public:
    explicit SpyAudio(Destruction& destruction) : destruction_(destruction) {}
    ~SpyAudio() override {
        ++destruction_.count;
        destruction_.lookupDuring = fortara::ServiceLocator::getAudio();
    }

    bool isSoundEffectEnabled() const override { return true; }
    void setSoundEffectEnabled(bool) override {}
    // The same number for every effect, so it cannot be used to tell one played effect from
    // another.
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
    void pauseBackgroundMusic() override {}
    void resumeBackgroundMusic() override {}
    void pause() override {}
    void resume() override {}
    void preloadEffects(const std::vector<std::string>&) override {}
    void preloadBackgroundMusics(const std::vector<std::string>&) override {}
    void update(float) override {}

private:
    Destruction& destruction_;
};

// Only the destructor is overridden; the interface leaves no other function that a concrete class
// must supply.
class SpyMessage : public fortara::MessageInterface {
public:
    explicit SpyMessage(Destruction& destruction) : destruction_(destruction) {}
    ~SpyMessage() override {
        ++destruction_.count;
        destruction_.lookupDuring = fortara::ServiceLocator::getMessage();
    }

private:
    Destruction& destruction_;
};

// Also writes every call it gets: "setDefaultString(key,text)", "setDefaultLong(key,n)", ...
class SpyConfig : public fortara::NullConfig {
public:
    using Calls = std::vector<std::string>;

    explicit SpyConfig(Destruction& destruction) : destruction_(destruction) {}
    ~SpyConfig() override {
        ++destruction_.count;
        // Runs in the destructor's body, before the members are destroyed, so the recorded calls
        // still exist if the lookup leads back to this object.
        destruction_.lookupDuring = fortara::ServiceLocator::getConfig();
    }

    void setDefaultBool(const std::string& key, bool value) override {
        calls_.push_back("setDefaultBool(" + key + "," + (value ? "true" : "false") + ")");
        // The qualified call goes straight to the base version; an unqualified one would be
        // dispatched back here without end. Forwarding keeps the value readable through the
        // getters.
        NullConfig::setDefaultBool(key, value);
    }
    void setDefaultLong(const std::string& key, std::int64_t value) override {
        calls_.push_back("setDefaultLong(" + key + "," + std::to_string(value) + ")");
        NullConfig::setDefaultLong(key, value);
    }
    void setDefaultDouble(const std::string& key, double value) override {
        // std::to_string writes a double with six decimals, so 0.5 is recorded as 0.500000.
        calls_.push_back("setDefaultDouble(" + key + "," + std::to_string(value) + ")");
        NullConfig::setDefaultDouble(key, value);
    }
    void setDefaultString(const std::string& key, const std::string& value) override {
        calls_.push_back("setDefaultString(" + key + "," + value + ")");
        NullConfig::setDefaultString(key, value);
    }
    // Recorded but not forwarded, unlike the setters.
    void flushDefaults() override { calls_.push_back("flushDefaults()"); }

    // A reference into the spy, so it dies with the spy; a test has to read it before the slot is
    // given to another.
    const Calls& calls() const { return calls_; }

private:
    Destruction& destruction_;
    Calls calls_;
};

// Writes "<id> <operation>" for the calls the tests send, and "~<id>" when destroyed.
class SpyAnalytics : public fortara::AnalyticsInterface {
public:
    SpyAnalytics(std::string id, std::vector<std::string>& log) : id_(std::move(id)), log_(log) {}
    // The id is still alive in the destructor's body, and the order of these notes is the order of
    // destruction.
    ~SpyAnalytics() override { log_.push_back("~" + id_); }

    void trackScreen(const std::string& name) const override { log_.push_back(id_ + " screen " + name); }
    // Only the action reaches the log, so two events that differ in their other arguments leave
    // the same text.
    void trackEvent(const std::string&, const std::string& action, const std::string&, float) const override {
        log_.push_back(id_ + " event " + action);
    }
    // The bundle's content is not written, only that one arrived.
    void trackEvent(const fortara::Bundle&) override { log_.push_back(id_ + " bundle"); }
    void trackGameStart(const std::string&, const std::string&) const override {}
    void trackGameEnd(const std::string&, const std::string&, std::int32_t) const override {}
    void trackConversion(const std::string& name) const override {
        log_.push_back(id_ + " conversion " + name);
    }
    void setUserProperty(const std::string&, const std::string&) const override {}

private:
    std::string id_;
    // A reference member, which is what lets the const track functions append: their constness
    // covers the reference, not the vector behind it.
    std::vector<std::string>& log_;
};

}  // namespace fortara_test
