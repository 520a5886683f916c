// The one way the owned-tank table changes, over the game's saved items in a folder of each
// test's own: each change lands on the table as stored at that moment and touches one row.
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "PreferencesFixture.h"
#include "constants/TankCatalogue.h"
#include "managers/SavedTables.h"
#include "managers/TankOwnership.h"

namespace fortara_test {
namespace {

namespace saved = fortara::saved;
using fortara::TankOwnership;
using fortara::UpgradeType;
using nlohmann::json;

// Each test begins with the table that launch() leaves in the preferences. The assertions go
// through stored(), which parses the saved text anew on each call, so they judge what was written
// and not a copy held by the test.
class TankOwnershipTest : public PreferencesTest {
protected:
    void SetUp() override {
        PreferencesTest::SetUp();
        launch();
    }
    static json stored() { return json::parse(qv::get<saved::TankOwners>()); }
    static void store(const json& table) { qv::set<saved::TankOwners>(fortara::SavedTables::store(table)); }
};

TEST_F(TankOwnershipTest, UnlockChangesOneRowOfTheStoredTableOnce) {
    // Another writer's change since the caller last read the table stays.
    json table = stored();
    // These two edits stand for the other writer. If unlockTank wrote back an older copy of the
    // table, tank 9 and tank 0's Power would fall back and the whole-table comparison below would
    // fail.
    table[9]["IsUnlock"] = true;
    table[0]["Power"] = 3;
    store(table);

    EXPECT_TRUE(TankOwnership::unlockTank(7));
    json expected = table;
    expected[7]["IsUnlock"] = true;
    EXPECT_EQ(stored(), expected);
    // The parsed comparison above cannot see spacing or key order, so the raw text is compared as
    // well.
    EXPECT_EQ(qv::get<saved::TankOwners>(), fortara::SavedTables::store(expected)) << "compact, keys sorted";

    const struct {
        const char* what;
        // Tank 7 is refused because the call above has just unlocked it, so the order matters.
        // Index 21 is the first one past the player tanks.
        int tank;
    } refusals[] = {{"owned already", 7}, {"owned from the first run", 0}, {"past the player tanks", 21}, {"negative", -1}};
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.what);
        EXPECT_FALSE(TankOwnership::unlockTank(r.tank));
        EXPECT_EQ(stored(), expected);
    }
}

TEST_F(TankOwnershipTest, RaiseAddsOneLevelUpToTheMaximumOfAnOwnedTank) {
    const int tank = 0;
    const std::int32_t start = fortara::TankStartSpeed[tank];
    const std::int32_t most = fortara::TankMaxSpeed[tank];
    // With equal limits the loop below would run no round and prove nothing.
    ASSERT_LT(start, most);
    for (std::int32_t level = start + 1; level <= most; ++level) {
        // Each raise is saved, so the next call builds on it. Were the start 1 and the maximum 4,
        // the calls would return 2, 3 and 4, and the one after the loop nothing.
        EXPECT_EQ(TankOwnership::raiseLevel(tank, UpgradeType::Speed), level);
    }
    EXPECT_EQ(TankOwnership::raiseLevel(tank, UpgradeType::Speed), std::nullopt) << "at its maximum";
    json table = stored();
    EXPECT_EQ(table[tank]["Speed"], most);
    EXPECT_EQ(table[tank]["HitPoint"], fortara::TankStartHitPoint[tank]) << "the other stats stay";

    // Kept as text, so a refused raise may not even rewrite the table in another layout.
    const std::string before = qv::get<saved::TankOwners>();
    EXPECT_EQ(TankOwnership::raiseLevel(5, UpgradeType::Power), std::nullopt) << "a locked tank";
    EXPECT_EQ(TankOwnership::raiseLevel(21, UpgradeType::Power), std::nullopt) << "no player tank";
    EXPECT_EQ(qv::get<saved::TankOwners>(), before);
}

TEST_F(TankOwnershipTest, AHandEditedLevelIsReadAndRaisedClamped) {
    const int tank = 1;
    const std::int32_t start = fortara::TankStartHitPoint[tank];
    const std::int32_t most = fortara::TankMaxHitPoint[tank];
    // A stored zero counts as out of range only when the tank's starting level is above zero,
    // hence the condition in that row's flag.
    const struct {
        std::int64_t stored;
        std::int32_t read;
        bool logged;
    } rows[] = {
        {-3, start, true},
        {0, start, start > 0},
        {start, start, false},
        {most, most, false},
        {most + 5, most, true},
        {1000000000, most, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stored);
        // Reading the table again is harmless to the next row, since HitPoint is overwritten each
        // time.
        json table = stored();
        table[tank]["HitPoint"] = row.stored;
        android::ScopedLogCapture log(false);
        EXPECT_EQ(TankOwnership::levelOf(table, tank, UpgradeType::HitPoint), row.read);
        // Counted before raiseLevel runs, so only levelOf's own error line is judged, although the
        // capture lasts to the end of the round.
        EXPECT_EQ(log.entries(ANDROID_LOG_ERROR).size(), row.logged ? 1u : 0u);

        store(table);
        const auto raised = TankOwnership::raiseLevel(tank, UpgradeType::HitPoint);
        // The raise starts from the clamped level: a stored -3 becomes start + 1, not -2, and most
        // + 5 is refused like most itself.
        if (row.read < most) {
            EXPECT_EQ(raised, row.read + 1);
            EXPECT_EQ(stored()[tank]["HitPoint"], row.read + 1);
        } else {
            EXPECT_EQ(raised, std::nullopt);
        }
    }
}

}  // namespace
}  // namespace fortara_test
