// The remote-configuration keys, their types and their compiled-in defaults: one table, read
// by the two functions that install defaults and by the in-memory configuration for keys it
// holds no number for. The key texts are what the remote service knows them by.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fortara {
namespace config {
namespace remote {

// keys

constexpr const char* kAdsBannerPriority = "ads_banner_priority";
constexpr const char* kAdsVideoPriority = "ads_video_priority";
constexpr const char* kAdsNativePriority = "ads_native_priority";
constexpr const char* kAdsInterstitialPriority = "ads_interstitial_priority";
constexpr const char* kInterstitialAdInterval = "interstitial_ad_interval";
constexpr const char* kRatingReminderInterval = "rating_reminder_interval";
constexpr const char* kInterstitialRewardedInterval = "interstitial_rewarded_interval";
constexpr const char* kNotificationIntervalDays = "notification_interval";
constexpr const char* kPlayerTankMoveSpeedModifier = "player_tank_move_speed_modifier";
constexpr const char* kPlayerTankShootRateModifier = "player_tank_shoot_rate_modifier";
constexpr const char* kPlayerLives = "player_lives";
constexpr const char* kTestDeviceIds = "test_device_ids";

// the table

enum class ValueType { Text, Integer, Real };

struct KeyDefault {
    const char* key;
    ValueType type;
    bool hasDefault;
    const char* text;      // Text keys
    std::int64_t integer;  // Integer keys
    double real;           // Real keys
};

// Every ad network, in the order they are tried unless the remote order says otherwise.
constexpr const char* kAllAdNetworks = "ADMOB,FACEBOOK,IRONSRC,UNITY";
// Native ads come from AdMob alone: the other networks' native views are not built.
constexpr const char* kNativeAdNetworks = "ADMOB";

// clang-format off
constexpr KeyDefault kKeyDefaults[] = {
    // key                            type                hasDefault  text               integer  real
    {kAdsBannerPriority,              ValueType::Text,    true,       kAllAdNetworks,    0,       0.0},
    {kAdsVideoPriority,               ValueType::Text,    true,       kAllAdNetworks,    0,       0.0},
    {kAdsNativePriority,              ValueType::Text,    true,       kNativeAdNetworks, 0,       0.0},
    {kAdsInterstitialPriority,        ValueType::Text,    true,       kAllAdNetworks,    0,       0.0},
    {kInterstitialAdInterval,         ValueType::Integer, true,       nullptr,           60,      0.0},
    {kRatingReminderInterval,         ValueType::Integer, true,       nullptr,           2,       0.0},
    {kInterstitialRewardedInterval,   ValueType::Integer, true,       nullptr,           4,       0.0},
    {kNotificationIntervalDays,       ValueType::Integer, true,       nullptr,           2,       0.0},
    {kPlayerTankMoveSpeedModifier,    ValueType::Real,    true,       nullptr,           0,       1.5},
    {kPlayerTankShootRateModifier,    ValueType::Real,    true,       nullptr,           0,       1.5},
    {kPlayerLives,                    ValueType::Integer, true,       nullptr,           2,       0.0},
    {kTestDeviceIds,                  ValueType::Text,    false,      nullptr,           0,       0.0},
};

// What initConfigs sets, in its order: the ad orders, which every configuration must hold.
constexpr const char* kAdOrderKeys[] = {
    kAdsBannerPriority,
    kAdsVideoPriority,
    kAdsNativePriority,
    kAdsInterstitialPriority,
};

// What initRemoteConfigDefaultValue sets at launch, in its order: neither the interstitial
// order (initConfigs has set it) nor the test devices (no default).
constexpr const char* kLaunchKeys[] = {
    kAdsBannerPriority,
    kAdsNativePriority,
    kAdsVideoPriority,
    kInterstitialAdInterval,
    kRatingReminderInterval,
    kInterstitialRewardedInterval,
    kNotificationIntervalDays,
    kPlayerTankMoveSpeedModifier,
    kPlayerTankShootRateModifier,
    kPlayerLives,
};
// clang-format on
static_assert(sizeof(kKeyDefaults) / sizeof(kKeyDefaults[0]) == 12, "twelve keys");
static_assert(sizeof(kAdOrderKeys) / sizeof(kAdOrderKeys[0]) == 4, "four ad orders");
static_assert(sizeof(kLaunchKeys) / sizeof(kLaunchKeys[0]) == 10, "ten launch defaults");

// The key's row; null for a key not in the table.
const KeyDefault* findKeyDefault(const char* key);

}  // namespace remote
}  // namespace config

// Sets the four ad orders on the configuration of the moment (ServiceLocator::getConfig) and
// flushes. Run by the locator at every registration and at the first lookup.
void initConfigs();
// The launch's defaults, after the remote back-end is registered: the ten keys in the table's
// launch order, then a flush, each on the configuration of the moment.
void initRemoteConfigDefaultValue();
// Sets nothing: the test devices have no default.
void initDefaultTestDeviceIds();

}  // namespace fortara
