// The configuration back-end over Firebase Remote Config: every operation goes to the
// toolkit's bridge, which stages defaults until a flush and answers the service's value (the
// default until a fetch has been activated). Made at launch in the full edition; it starts its
// one fetch while being made. Engine thread, but for the fetch's completion.
//
// Back-ends alive at the same time share one bridge: the service is process-wide, and a
// bridge's destruction stops it, so a replaced back-end would otherwise stop the service under
// the one that replaced it and leave that one reading nothing. The fetch runs once per bridge.
#pragma once

#include <memory>

#include "qv/firebase/remote_config/Bridge.h"
#include "services/ConfigInterface.h"

namespace fortara {

class FirebaseRemoteConfig : public ConfigInterface {
public:
    // Initialises the bridge and, when that succeeded and the bridge has not fetched yet,
    // starts one fetch with developer mode off. When it failed, no fetch is started and the
    // bridge answers its staged defaults.
    FirebaseRemoteConfig();
    // The last back-end of a bridge stops the service; a fetch still pending then reports false
    // during the destruction.
    ~FirebaseRemoteConfig() override;
    FirebaseRemoteConfig(const FirebaseRemoteConfig&) = delete;
    FirebaseRemoteConfig& operator=(const FirebaseRemoteConfig&) = delete;

    void setDefaultBool(const std::string& key, bool value) override;
    void setDefaultLong(const std::string& key, std::int64_t value) override;
    void setDefaultDouble(const std::string& key, double value) override;
    void setDefaultString(const std::string& key, const std::string& value) override;

    bool getBool(const std::string& key) const override;
    std::int64_t getLong(const std::string& key) const override;
    double getDouble(const std::string& key) const override;
    std::string getString(const std::string& key) const override;

    void flushDefaults() override;

private:
    // The fetch's completion, on a thread of the service: writes its crash-log line and
    // nothing else, so it may outlive this object and needs no lock.
    static void onFetchCompleted(bool activated) noexcept;

    struct SharedBridge;
    // The bridge of the back-ends alive now; none when there are none.
    static std::weak_ptr<SharedBridge>& liveBridge();

    bool initialized_ = false;
    std::shared_ptr<SharedBridge> shared_;
    qv::firebase::remote_config::Bridge* bridge_ = nullptr;  // shared_'s, for the forwarding calls
};

}  // namespace fortara
