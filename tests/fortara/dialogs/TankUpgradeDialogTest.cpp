// Whether some stat upgrade is affordable, over a wallet of the test's own and owned-tank tables
// shaped from the first-run table.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "constants/TankCatalogue.h"
#include "dialogs/TankUpgradeDialog.h"
#include "fortara/iap/WalletFixture.h"
#include "managers/SavedTables.h"

namespace fortara_test {
namespace {

using fortara::TankUpgradeDialog;
using fortara::UpgradeType;
using Table = nlohmann::json;

// The order is fixed by maxedExcept, which pairs key s with maxima[s]. Moving a key without moving
// its table of maxima would write one stat's cap into another stat.
constexpr const char* kStatKeys[] = {"HitPoint", "Power", "ShootRate", "Speed"};

// The first-run table with every stat of every owned tank at its maximum except `keep`.
Table maxedExcept(const char* keep) {
    // Each call starts from the first-run table again, so a change made for one case can't reach
    // the next.
    Table table = fortara::SavedTables::firstRunTankOwners();
    // Pointers to whole per-tank arrays: (*maxima[s])[i] reads the cap of stat s for tank i. That
    // needs the table to have no more rows than fortara::TankCount.
    const std::array<std::int32_t, fortara::TankCount>* maxima[] = {&fortara::TankMaxHitPoint, &fortara::TankMaxPower,
                                                                     &fortara::TankMaxShootRate,
                                                                     &fortara::TankMaxSpeed};
    for (std::size_t i = 0; i < table.size(); ++i) {
        for (std::size_t s = 0; s < 4; ++s) {
            // The null test has to come first, because a std::string can't be compared with a null
            // pointer. The std::string also makes this a comparison of text and not of addresses.
            if (keep == nullptr || std::string(kStatKeys[s]) != keep) {
                // IsUnlock is not looked at, so locked rows are raised as well. A case about a
                // locked tank's low level has to write that level afterwards.
                table[i][kStatKeys[s]] = (*maxima[s])[i];
            }
        }
    }
    return table;
}

class TankUpgradeDialogTest : public WalletTest {
protected:
    void SetUp() override {
        WalletTest::SetUp();
        launch();
    }
    // Empties the balance before giving, so the result is exactly `dollars` whatever was held.
    // Without the take, 799 followed by 800 would leave 1,599.
    void setDollars(std::int32_t dollars) {
        wallet_->takeItemBalance(kDollar, wallet_->getItemBalance(kDollar));
        wallet_->giveItemBalance(kDollar, dollars);
    }
};

// Pins the price from both sides: 799 is refused and 800 accepted. The level is asserted first
// because the price is only meant for a tank still at level 1.
TEST_F(TankUpgradeDialogTest, FirstRunHitPointsCostEightHundredDollars) {
    const Table firstRun = fortara::SavedTables::firstRunTankOwners();
    ASSERT_EQ(firstRun[0]["HitPoint"], 1);
    setDollars(799);
    EXPECT_FALSE(TankUpgradeDialog::canUpgrade(UpgradeType::HitPoint, *wallet_, firstRun));
    setDollars(800);
    EXPECT_TRUE(TankUpgradeDialog::canUpgrade(UpgradeType::HitPoint, *wallet_, firstRun));
}

// Each table starts with everything at its maximum and then opens one level, so a true answer can
// only come from that level. Row 5 is used twice, with and without IsUnlock, to show that
// ownership alone flips the answer.
TEST_F(TankUpgradeDialogTest, OnlyAnOwnedTankBelowItsMaximumCounts) {
    const auto lockedTankWithLowLevels = [] {
        Table table = maxedExcept(nullptr);
        table[5]["HitPoint"] = 1;
        return table;
    };
    const auto ownedTankOfInterest = [] {
        Table table = maxedExcept(nullptr);
        table[5]["IsUnlock"] = true;
        table[5]["HitPoint"] = 1;
        return table;
    };
    // A hand-edited level is read clamped to the tank's start to maximum range.
    const auto editedLevel = [](std::int64_t level) {
        Table table = maxedExcept(nullptr);
        table[1]["HitPoint"] = level;
        return table;
    };
    const struct {
        const char* name;
        Table table;
        // A plain integer and not an UpgradeType, so that rows can carry 4 and -1; the cast
        // happens at the call.
        std::int32_t type;
        bool expected;
    } cases[] = {
        {"every owned stat at its maximum", maxedExcept(nullptr), 0, false},
        {"a locked tank's low level", lockedTankWithLowLevels(), 0, false},
        {"the same tank owned", ownedTankOfInterest(), 0, true},
        {"power open, asked for power", maxedExcept("Power"), 1, true},
        {"power open, asked for hit points", maxedExcept("Power"), 0, false},
        {"fire rate open, asked for fire rate", maxedExcept("ShootRate"), 2, true},
        {"speed open, asked for speed", maxedExcept("Speed"), 3, true},
        {"speed open, asked for power", maxedExcept("Speed"), 1, false},
        {"a stat above 3 answers as hit points: open", maxedExcept("HitPoint"), 4, true},
        {"a stat above 3 answers as hit points: shut", maxedExcept("Power"), 4, false},
        {"a negative stat answers as hit points", maxedExcept("HitPoint"), -1, true},
        {"a level of -3 reads as the start level", editedLevel(-3), 0, true},
        {"a level of 0 reads as the start level", editedLevel(0), 0, true},
        {"a level past the maximum reads as the maximum", editedLevel(fortara::TankMaxHitPoint[1] + 5), 0, false},
        {"a level of a billion reads as the maximum", editedLevel(1000000000), 0, false},
        {"a table that is not an array", Table::object(), 0, false},
    };
    // Enough money that price never decides a row: a false answer has to come from levels,
    // ownership or the table's shape.
    setDollars(1000000);
    for (const auto& c : cases) {
        EXPECT_EQ(TankUpgradeDialog::canUpgrade(static_cast<UpgradeType>(c.type), *wallet_, c.table), c.expected)
            << c.name;
    }
}

}  // namespace
}  // namespace fortara_test
