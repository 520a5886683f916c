/*
 * Forwards the remote configuration calls and their test controls to the one RemoteConfigService.
 * The typed getters record the read first, then take a Variant by key and convert it through its
 * text, so one value can be read as several types. The testing functions reduce setFetchMode to
 * three modes: fetches end on the SDK thread, at once, or when completeHeldFetches is called.
 */
#include "firebase/remote_config/RemoteConfig.h"

#include "firebase/CallLog.h"
#include "firebase/SdkThread.h"
#include "firebase/remote_config/RemoteConfigService.h"
#include "firebase/testing/RemoteConfigControl.h"

namespace firebase {
namespace remote_config {

namespace {

detail::RemoteConfigService& service() {
    return detail::RemoteConfigService::get();
}

void recordRead(const char* function, const char* key) {
    // A null key is logged as empty text, but the getters pass the key on to the service
    // unchanged.
    firebase::detail::recordCall(function, {key != nullptr ? key : ""});
}

}  // namespace

InitResult Initialize(const App& /*app: the one default app*/) {
    return service().initialize();
}

void Terminate() {
    service().terminate();
}

void SetDefaults(const ConfigKeyValueVariant* defaults, std::size_t count) {
    service().setDefaults(defaults, count);
}

void SetConfigSetting(ConfigSetting setting, const char* value) {
    service().setConfigSetting(setting, value);
}

Future<void> Fetch() {
    return service().fetch();
}

bool ActivateFetched() {
    return service().activateFetched();
}

bool GetBoolean(const char* key) {
    recordRead("remote_config::GetBoolean", key);
    return service().value(key).asBool();
}

std::int64_t GetLong(const char* key) {
    recordRead("remote_config::GetLong", key);
    // The text "2.9" gives 2 and "abc" gives 0, so a 0 does not prove that a zero was stored.
    return service().value(key).asInt64();
}

double GetDouble(const char* key) {
    recordRead("remote_config::GetDouble", key);
    return service().value(key).asDouble();
}

std::string GetString(const char* key) {
    recordRead("remote_config::GetString", key);
    return service().value(key).asString();
}

ConfigInfo GetInfo() {
    return service().info();
}

}  // namespace remote_config

namespace testing {

void setInitializeResult(remote_config::InitResult result) {
    remote_config::detail::RemoteConfigService::get().setInitializeResult(result);
}

void setFetchedValues(const std::map<std::string, Variant>& values) {
    remote_config::detail::RemoteConfigService::get().setFetchedValues(values);
}

void clearFetchedValues() {
    // Passes no set of values at all, which the service can tell from an empty map.
    remote_config::detail::RemoteConfigService::get().setFetchedValues(std::nullopt);
}

void completeFetchesOnSdkThread() {
    remote_config::detail::RemoteConfigService::get().setFetchMode(false, false, FetchOutcome::Success);
}

void completeFetchesAtOnce(FetchOutcome outcome) {
    remote_config::detail::RemoteConfigService::get().setFetchMode(false, true, outcome);
}

void holdFetches() {
    remote_config::detail::RemoteConfigService::get().setFetchMode(true, false, FetchOutcome::Success);
}

std::size_t heldFetchCount() {
    return remote_config::detail::RemoteConfigService::get().heldFetchCount();
}

void completeHeldFetches(FetchOutcome outcome, CallbackOrder order) {
    remote_config::detail::RemoteConfigService::get().completeHeldFetches(outcome, order);
}

void awaitSdkThread() {
    // Waits for an empty queue, so jobs posted meanwhile can prolong it; called from a job, it
    // returns at once.
    firebase::detail::SdkThread::get().awaitIdle();
}

}  // namespace testing
}  // namespace firebase
