/*
 * Forwards configuration calls to one bridge that the live back-ends hold together. The first
 * back-end makes the bridge and leaves a weak reference for later ones; the last to go takes the
 * bridge with it. Construction also starts the bridge and its single fetch.
 */
#include "services/FirebaseRemoteConfig.h"

#include "managers/Breadcrumb.h"
#include "qv/core/Logger.h"

namespace fortara {

// The flag sits beside the bridge so that both end together: a new bridge may fetch again.
struct FirebaseRemoteConfig::SharedBridge {
    qv::firebase::remote_config::Bridge bridge;
    bool fetchStarted = false;
};

std::weak_ptr<FirebaseRemoteConfig::SharedBridge>& FirebaseRemoteConfig::liveBridge() {
    // Weak, so this static does not itself keep the bridge alive; lock gives null once the last
    // back-end is gone.
    static std::weak_ptr<SharedBridge> live;
    return live;
}

FirebaseRemoteConfig::FirebaseRemoteConfig() {
    FORTARA_BREADCRUMB();
    shared_ = liveBridge().lock();
    if (!shared_) {
        shared_ = std::make_shared<SharedBridge>();
        liveBridge() = shared_;
    }
    bridge_ = &shared_->bridge;
    initialized_ = bridge_->initialize();
    if (!initialized_) {
        qv::core::Logger::getSystemLogger().warn(
            "%s: remote configuration did not start; the defaults stay in use", __PRETTY_FUNCTION__);
        return;
    }
    if (!shared_->fetchStarted) {
        // Set before the result is known, so a failed fetch is not tried again by a back-end that
        // joins this bridge.
        shared_->fetchStarted = true;
        bridge_->fetch(false, &FirebaseRemoteConfig::onFetchCompleted);
    }
}

FirebaseRemoteConfig::~FirebaseRemoteConfig() = default;

void FirebaseRemoteConfig::onFetchCompleted(bool activated) noexcept {
    FORTARA_BREADCRUMB_DETAIL("[FirebaseRemoteConfig] Fetched result = %s", activated ? "true" : "false");
}

// Like the other forwarding calls, this does not check initialized_, so defaults can still be
// staged and read after a failed start.
void FirebaseRemoteConfig::setDefaultBool(const std::string& key, bool value) {
    bridge_->setDefaultBool(key, value);
}

void FirebaseRemoteConfig::setDefaultLong(const std::string& key, std::int64_t value) {
    bridge_->setDefaultLong(key, value);
}

void FirebaseRemoteConfig::setDefaultDouble(const std::string& key, double value) {
    bridge_->setDefaultDouble(key, value);
}

void FirebaseRemoteConfig::setDefaultString(const std::string& key, const std::string& value) {
    bridge_->setDefaultString(key, value);
}

bool FirebaseRemoteConfig::getBool(const std::string& key) const {
    return bridge_->getBool(key);
}

std::int64_t FirebaseRemoteConfig::getLong(const std::string& key) const {
    return bridge_->getLong(key);
}

double FirebaseRemoteConfig::getDouble(const std::string& key) const {
    return bridge_->getDouble(key);
}

std::string FirebaseRemoteConfig::getString(const std::string& key) const {
    return bridge_->getString(key);
}

void FirebaseRemoteConfig::flushDefaults() {
    bridge_->flushDefaults();
}

}  // namespace fortara
