// The in-memory configuration's texts and typed reads, and the order in which the two init
// functions install the defaults.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "fortara/services/locator/ServiceSpies.h"
#include "services/ConfigDefaults.h"
#include "services/NullConfig.h"
#include "services/ServiceLocator.h"

namespace {

using fortara::NullConfig;
// Serves two rows: the largest long stored as it is, and the value a long read is expected to stop
// at when twenty digits of text do not fit.
constexpr std::int64_t kMaxLong = std::numeric_limits<std::int64_t>::max();

// Each row sets at most one key on a new configuration and then reads that same key in four ways.
// Because the setters store text, a typed read parses whatever text is there: 0.1234567 is kept as
// "0.123457", so the double read gives 0.123457 and not the number that was set.
TEST(NullConfigTest, StoredTextsAndTheirTypedReads) {
    // clang-format off
    const struct {
        const char* name;
        // An empty body leaves the key unset, which is how the rows for the table's own defaults
        // reach them.
        std::function<void(NullConfig&)> set;  // on the key "k" unless the row names another
        const char* key;
        // The text read back exactly as stored. It stays empty for an unset key even where the
        // number reads have a default: player_lives reads "" but 2 and 2.0.
        const char* text;
        // Only the exact text "true" counts as set, so both "TRUE" and "1" read false here.
        bool flag;
        // Parsing stops at the first character that cannot belong to a whole number: "12abc" gives
        // 12, "1.500000" gives 1 and "-2.250000" gives -2, cut towards zero rather than rounded
        // down to -3.
        std::int64_t integer;
        // Kept apart from the integer because the two reads may differ for one key: an unset
        // player_tank_move_speed_modifier is 1.5 here but 1 as a long.
        double real;
    } kCases[] = {
        {"bool true",        [](NullConfig& c) { c.setDefaultBool("k", true); },         "k", "true",      true,  0,   0.0},
        {"bool false",       [](NullConfig& c) { c.setDefaultBool("k", false); },        "k", "false",     false, 0,   0.0},
        {"TRUE is no flag",  [](NullConfig& c) { c.setDefaultString("k", "TRUE"); },     "k", "TRUE",      false, 0,   0.0},
        {"1 is no flag",     [](NullConfig& c) { c.setDefaultString("k", "1"); },        "k", "1",         false, 1,   1.0},
        {"long",             [](NullConfig& c) { c.setDefaultLong("k", -42); },          "k", "-42",       false, -42, -42.0},
        {"largest long",     [](NullConfig& c) { c.setDefaultLong("k", kMaxLong); },     "k", "9223372036854775807", false, kMaxLong, 9223372036854775807.0},
        {"double, 6 places", [](NullConfig& c) { c.setDefaultDouble("k", 1.5); },        "k", "1.500000",  false, 1,   1.5},
        {"double rounded",   [](NullConfig& c) { c.setDefaultDouble("k", 0.1234567); },  "k", "0.123457",  false, 0,   0.123457},
        {"negative double",  [](NullConfig& c) { c.setDefaultDouble("k", -2.25); },      "k", "-2.250000", false, -2,  -2.25},
        {"replaced",         [](NullConfig& c) { c.setDefaultBool("k", true); c.setDefaultLong("k", 7); },
                                                                                          "k", "7",         false, 7,   7.0},
        {"leading number",   [](NullConfig& c) { c.setDefaultString("k", "12abc"); },    "k", "12abc",     false, 12,  12.0},
        {"too large",        [](NullConfig& c) { c.setDefaultString("k", "99999999999999999999"); },
                                                                                          "k", "99999999999999999999", false, kMaxLong, 1e20},
        // no number: the table's default, 0 for a key without one
        {"never set",        [](NullConfig&) {},                                          "k", "",          false, 0,   0.0},
        {"not a number",     [](NullConfig& c) { c.setDefaultString("k", "abc"); },      "k", "abc",       false, 0,   0.0},
        {"lives never set",  [](NullConfig&) {},                                          "player_lives", "", false, 2, 2.0},
        {"lives empty",      [](NullConfig& c) { c.setDefaultString("player_lives", ""); },
                                                                                          "player_lives", "", false, 2, 2.0},
        {"lives abc",        [](NullConfig& c) { c.setDefaultString("player_lives", "abc"); },
                                                                                          "player_lives", "abc", false, 2, 2.0},
        {"lives set",        [](NullConfig& c) { c.setDefaultLong("player_lives", 5); },
                                                                                          "player_lives", "5", false, 5, 5.0},
        {"modifier never set", [](NullConfig&) {},                                        "player_tank_move_speed_modifier", "", false, 1, 1.5},
        {"shoot modifier",   [](NullConfig&) {},                                          "player_tank_shoot_rate_modifier", "", false, 1, 1.5},
        {"interval",         [](NullConfig&) {},                                          "interstitial_ad_interval", "", false, 60, 60.0},
        {"a text key",       [](NullConfig& c) { c.setDefaultString("ads_banner_priority", "ADMOB"); },
                                                                                          "ads_banner_priority", "ADMOB", false, 0, 0.0},
        {"no default",       [](NullConfig&) {},                                          "test_device_ids", "", false, 0, 0.0},
    };
    // clang-format on
    for (const auto& c : kCases) {
        // Made anew for each row, since most rows share the key "k" and the unset rows would
        // otherwise see what an earlier row stored.
        NullConfig config;
        c.set(config);
        EXPECT_EQ(config.getString(c.key), c.text) << c.name;
        EXPECT_EQ(config.getBool(c.key), c.flag) << c.name;
        EXPECT_EQ(config.getLong(c.key), c.integer) << c.name;
        // Compares within a few units in the last place, which suits values that went through
        // decimal text and back.
        EXPECT_DOUBLE_EQ(config.getDouble(c.key), c.real) << c.name;
    }
}

// Runs the two init functions against a recording spy and compares the whole list of calls, so a
// missing, extra or swapped default fails the test.
TEST(ConfigDefaultsTest, TheLaunchInstallsTenDefaultsInItsOrderAfterTheAdOrders) {
    fortara::ServiceLocator::deregisterConfig();
    // Declared before the spy that is built over it, and still in scope when the configuration is
    // deregistered at the end.
    fortara_test::Destruction destruction;
    // The raw pointer is kept only for reading the recorded calls. Ownership goes to the locator
    // on the next line, so the pointer must not be used after the final deregistration.
    auto* spy = new fortara_test::SpyConfig(destruction);
    fortara::ServiceLocator::registerConfig(std::unique_ptr<fortara::ConfigInterface>(spy));
    // Registration may record calls of its own. Their count marks where the launch's calls begin.
    const std::size_t afterRegistration = spy->calls().size();
    fortara::initRemoteConfigDefaultValue();
    fortara::initDefaultTestDeviceIds();
    const std::vector<std::string> launch(
        spy->calls().begin() + static_cast<std::ptrdiff_t>(afterRegistration), spy->calls().end());
    // Ten setters and then one flush. Doubles are written with six decimals, so 1.5 has to appear
    // as 1.500000.
    const std::vector<std::string> kLaunch = {
        "setDefaultString(ads_banner_priority,ADMOB,FACEBOOK,IRONSRC,UNITY)",
        "setDefaultString(ads_native_priority,ADMOB)",
        "setDefaultString(ads_video_priority,ADMOB,FACEBOOK,IRONSRC,UNITY)",
        "setDefaultLong(interstitial_ad_interval,60)",
        "setDefaultLong(rating_reminder_interval,2)",
        "setDefaultLong(interstitial_rewarded_interval,4)",
        "setDefaultLong(notification_interval,2)",
        "setDefaultDouble(player_tank_move_speed_modifier,1.500000)",
        "setDefaultDouble(player_tank_shoot_rate_modifier,1.500000)",
        "setDefaultLong(player_lives,2)",
        "flushDefaults()",
    };
    EXPECT_EQ(launch, kLaunch) << "nothing for the interstitial order or the test devices";
    // Leaves the locator without the spy, so that later tests in the process do not find it
    // registered.
    fortara::ServiceLocator::deregisterConfig();
}

}  // namespace
