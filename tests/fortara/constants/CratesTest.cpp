/*
 * Checks the crate tables kind by kind, the draw that decides whether a crate grants a tank, and
 * the list of crates given for stages. The crate tables are looked up by CrateType and throw for a
 * kind they lack, which is how an empty slot can have pictures but no content or price. The draw
 * tests take the chances from those same tables, so changing a chance also changes the expected
 * number of winning draws. The stage list is an ordered sequence in which stage 1 sits at index 0.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "constants/Crates.h"
#include "constants/StageCrateRewards.h"

namespace fortara {
namespace {

// One kind's expected entry in each crate table, gathered into a row so that a kind can be read
// and edited in one place.
struct CrateRow {
    CrateType kind;
    std::string_view image, openImage, keyImage;
    // A range of {0, 0} means the crate holds none of that content.
    CrateAmountRange dollars, coins, boosters;
    // The chance is a fraction of one, so 0.005f is 5 in 1000. It stays a float because the
    // comparison below is exact and the double 0.005 is a different value.
    float tankChance;
    std::string_view tankClass;
    // The paid kinds in Rows have a price in one currency and 0 in the other. Unlock times are in
    // seconds: 3600 is one hour and 86400 a full day.
    std::uint32_t dollarCost, coinCost, getNowCost, unlockSeconds;
    std::string_view sceneKey;
};

// clang-format off
const CrateRow Rows[] = {
    // kind, closed, open and key pictures,
    //     dollars, coins, boosters, tank chance and class, dollar cost, coin cost, get-now cost, unlock s, name key
    {CrateType::Bronze, "crate-bronze.png", "crate-bronze-open.png", "key-bronze.png",
        {0, 0}, {4, 5}, {0, 1}, 0.005f, "B", 26000, 0, 5, 3600, "crate_scene_bronze_crate_key"},
    {CrateType::Silver, "crate-silver.png", "crate-silver-open.png", "key-silver.png",
        {0, 0}, {13, 16}, {1, 2}, 0.004f, "A", 80000, 0, 15, 10800, "crate_scene_silver_crate_key"},
    {CrateType::Diamond, "crate-diamond.png", "crate-diamond-open.png", "key-diamond.png",
        {140000, 174000}, {0, 0}, {6, 8}, 0.001f, "SS", 0, 200, 50, 43200, "crate_scene_diamond_crate_key"},
    {CrateType::Platinum, "crate-platinum.png", "crate-platinum-open.png", "key-platinum.png",
        {300000, 374000}, {0, 0}, {13, 17}, 0.001f, "SSS", 0, 420, 100, 86400, "crate_scene_platinum_crate_key"},
    // The free crate: no boosters, no key (its entry is the bronze key), no tank, nothing to pay.
    {CrateType::Free, "crate-free.png", "crate-free-open.png", "key-bronze.png",
        {3200, 4000}, {0, 0}, {0, 0}, 0.0f, "B", 0, 0, 0, 10800, "crate_scene_free_crate_key"},
};
// clang-format on

TEST(CratesTest, KindsAsListed) {
    // The kind's number goes into the failure message, because most of the values compared below
    // do not name their crate.
    for (const CrateRow& row : Rows) {
        SCOPED_TRACE(static_cast<int>(row.kind));
        EXPECT_EQ(CrateImages.at(row.kind), row.image);
        EXPECT_EQ(CrateOpenImages.at(row.kind), row.openImage);
        EXPECT_EQ(CrateKeyImages.at(row.kind), row.keyImage);
        EXPECT_EQ(CrateDollarContent.at(row.kind), row.dollars);
        EXPECT_EQ(CrateCoinContent.at(row.kind), row.coins);
        EXPECT_EQ(CrateBoosterContent.at(row.kind), row.boosters);
        EXPECT_EQ(CrateTankDrop.at(row.kind).first, row.tankChance);
        EXPECT_EQ(CrateTankDrop.at(row.kind).second, row.tankClass);
        EXPECT_EQ(CrateDollarCost.at(row.kind), row.dollarCost);
        EXPECT_EQ(CrateCoinCost.at(row.kind), row.coinCost);
        EXPECT_EQ(CrateGetNowCost.at(row.kind), row.getNowCost);
        EXPECT_EQ(CrateUnlockSeconds.at(row.kind), row.unlockSeconds);
        EXPECT_EQ(CrateSceneKeys.at(row.kind), row.sceneKey);
    }
    // Gold, between the rows above.
    EXPECT_EQ(CrateCoinContent.at(CrateType::Gold), (CrateAmountRange{38, 47}));
    EXPECT_EQ(CrateBoosterContent.at(CrateType::Gold), (CrateAmountRange{3, 4}));
    EXPECT_EQ(CrateTankDrop.at(CrateType::Gold).first, 0.002f);
    EXPECT_EQ(CrateDollarCost.at(CrateType::Gold), 216000u);
    EXPECT_EQ(CrateGetNowCost.at(CrateType::Gold), 25u);
    EXPECT_EQ(CrateUnlockSeconds.at(CrateType::Gold), 21600u);
}

// None is a valid key for the three picture tables, where it shares the free crate's closed and
// open pictures and the bronze key. The other tables leave it out, so code that handles a slot has
// to rule out None before it asks for content, cost or unlock time.
TEST(CratesTest, EmptySlotHasPicturesOnly) {
    EXPECT_EQ(CrateImages.at(CrateType::None), "crate-free.png");
    EXPECT_EQ(CrateOpenImages.at(CrateType::None), "crate-free-open.png");
    EXPECT_EQ(CrateKeyImages.at(CrateType::None), "key-bronze.png");

    EXPECT_THROW(CrateDollarContent.at(CrateType::None), std::out_of_range);
    EXPECT_THROW(CrateCoinContent.at(CrateType::None), std::out_of_range);
    EXPECT_THROW(CrateBoosterContent.at(CrateType::None), std::out_of_range);
    EXPECT_THROW(CrateTankDrop.at(CrateType::None), std::out_of_range);
    EXPECT_THROW(CrateDollarCost.at(CrateType::None), std::out_of_range);
    EXPECT_THROW(CrateCoinCost.at(CrateType::None), std::out_of_range);
    EXPECT_THROW(CrateGetNowCost.at(CrateType::None), std::out_of_range);
    EXPECT_THROW(CrateUnlockSeconds.at(CrateType::None), std::out_of_range);
    EXPECT_THROW(CrateSceneKeys.at(CrateType::None), std::out_of_range);
}

// Seven is the first number after the listed kinds. A number cast from elsewhere is caught by at()
// and does not read a neighbouring entry.
TEST(CratesTest, KindOutsideTheEnumerationIsRefused) {
    EXPECT_THROW(CrateImages.at(static_cast<CrateType>(7)), std::out_of_range);
    EXPECT_THROW(CrateKeyImages.at(static_cast<CrateType>(-1)), std::out_of_range);
}

// A draw wins when it is no greater than the chance times 1000. The product has to stay in float:
// in double, 0.005f x 1000 is about 4.9999999 and draw 5 would lose. Since the limit itself wins,
// draw 0 is granted even for a chance of 0.
TEST(CratesTest, TankDropInSinglePrecision) {
    struct Case {
        float chance;
        std::int32_t draw;
        bool granted;
    };
    // 0.005f x 1000 rounds to exactly 5 in float, so the boundary draw 5 still wins.
    const Case cases[] = {
        {0.005f, 0, true},  {0.005f, 5, true}, {0.005f, 6, false}, {0.004f, 4, true},
        {0.004f, 5, false}, {0.002f, 2, true}, {0.002f, 3, false}, {0.001f, 1, true},
        {0.001f, 2, false}, {0.0f, 0, true},   {0.0f, 1, false},   {0.005f, 1000, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tankDropGranted(c.chance, c.draw), c.granted) << c.chance << " " << c.draw;
    }
}

// Draws run from 0 to 1000 with both ends included, 1001 values in all. Because 0 counts as well,
// a chance of 0.005f wins on 0 to 5, six draws and not five, and the free crate's chance of 0 wins
// on one.
TEST(CratesTest, WinningDrawsOutOfTheThousandAndOne) {
    const std::pair<CrateType, int> expected[] = {{CrateType::Bronze, 6},   {CrateType::Silver, 5},
                                                  {CrateType::Gold, 3},     {CrateType::Diamond, 2},
                                                  {CrateType::Platinum, 2}, {CrateType::Free, 1}};
    for (const auto& [kind, wins] : expected) {
        int granted = 0;
        for (std::int32_t draw = 0; draw <= 1000; ++draw) {
            granted += tankDropGranted(CrateTankDrop.at(kind).first, draw) ? 1 : 0;
        }
        EXPECT_EQ(granted, wins) << static_cast<int>(kind);
    }
}

TEST(StageCrateRewardsTest, SpotChecks) {
    struct Case {
        std::size_t stage;
        CrateType kind;
    };
    const Case cases[] = {
        {1, CrateType::Bronze},   {4, CrateType::Silver},     {9, CrateType::Gold},
        {12, CrateType::Diamond}, {17, CrateType::Platinum},  {20, CrateType::Silver},
        {28, CrateType::Diamond}, {56, CrateType::Platinum},  {62, CrateType::Gold},
        {78, CrateType::Diamond}, {85, CrateType::Platinum},  {90, CrateType::Silver},
        {99, CrateType::Gold},    {100, CrateType::Platinum},
    };
    for (const Case& c : cases) {
        // Stages count from 1 and the list from 0, so stage 100 reads index 99, the last one.
        EXPECT_EQ(StageCrateRewards.at(c.stage - 1), c.kind) << c.stage;
    }
    // Stage 101 gives no crate.
    EXPECT_THROW(StageCrateRewards.at(100), std::out_of_range);
}

// Comparing whole maps also proves that no other kind, such as Free or None, appears in the list,
// since it would add a key. The expected counts add up to 100, one for each stage.
TEST(StageCrateRewardsTest, KindCounts) {
    std::map<CrateType, int> counts;
    for (const CrateType kind : StageCrateRewards) {
        // A kind seen for the first time starts at 0, because operator[] on the map inserts a
        // zeroed count.
        ++counts[kind];
    }
    const std::map<CrateType, int> expected = {{CrateType::Bronze, 69},
                                               {CrateType::Silver, 12},
                                               {CrateType::Gold, 9},
                                               {CrateType::Diamond, 4},
                                               {CrateType::Platinum, 6}};
    EXPECT_EQ(counts, expected);
}

}  // namespace
}  // namespace fortara
