// The state behind the remote_config functions and their test control. One lock guards it;
// it is never held while a future's callback runs or while the SDK thread is joined.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "firebase/Future.h"
#include "firebase/Variant.h"
#include "firebase/remote_config/RemoteConfig.h"
#include "firebase/testing/RemoteConfigControl.h"

namespace firebase {
namespace remote_config {
namespace detail {

class RemoteConfigService {
public:
    // Never destroyed: the app's configuration may terminate the service at process exit,
    // after static destructors have run.
    static RemoteConfigService& get();

    InitResult initialize();
    void terminate();
    void setDefaults(const ConfigKeyValueVariant* defaults, std::size_t count);
    void setConfigSetting(ConfigSetting setting, const char* value);
    Future<void> fetch();
    bool activateFetched();
    // The current value, else the default; nothing when the key has neither.
    Variant value(const char* key);
    ConfigInfo info();

    // test control
    void resetForTests();
    void setInitializeResult(InitResult result);
    void setFetchedValues(std::optional<std::map<std::string, Variant>> values);
    void setFetchMode(bool hold, bool atOnce, testing::FetchOutcome outcome);
    std::size_t heldFetchCount();
    void completeHeldFetches(testing::FetchOutcome outcome, testing::CallbackOrder order);

private:
    using Values = std::map<std::string, Variant>;
    enum class FetchMode { SdkThread, AtOnce, Held };
    struct PendingFetch {
        Future<void> future;
        std::string path;       // the remote-values file, chosen when the fetch started
        std::uint64_t session;  // fetches of an earlier Initialize bring nothing
    };

    RemoteConfigService() = default;
    // Ends the fetch with the outcome and hands back its callback, to run outside the lock.
    firebase::detail::FutureControl::Completion settle(const PendingFetch& fetch,
                                                       testing::FetchOutcome outcome);

    std::mutex mutex_;
    bool initialized_ = false;
    std::uint64_t session_ = 0;
    Values defaults_;
    Values active_;
    std::optional<Values> fetched_;  // received, not activated yet
    std::map<int, std::string> settings_;
    ConfigInfo info_;

    InitResult initializeResult_ = kInitResultSuccess;
    std::optional<Values> valuesInCode_;
    FetchMode mode_ = FetchMode::SdkThread;
    testing::FetchOutcome atOnceOutcome_ = testing::FetchOutcome::Success;
    std::vector<PendingFetch> held_;
};

}  // namespace detail
}  // namespace remote_config
}  // namespace firebase
