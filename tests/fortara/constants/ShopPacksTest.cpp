/*
 * Checks the shop's pack tables and the daily tank offers. Pack tables are parallel, with one
 * index giving a pack's id, icon and, for dollars, amount. The offer tests join three sources: the
 * range of tanks an offer covers, its discount, and the catalogue price of each tank, which
 * discountedTankPrice combines into the price to pay.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "constants/DailyTankOffers.h"
#include "constants/ShopPacks.h"
#include "constants/TankCatalogue.h"

namespace fortara {
namespace {

TEST(ShopPacksTest, BoosterPacks) {
    // Ids count from 1 but these icons count from 0, so pack 1 shows icon 0. The dollar icons
    // below count from 1 like their ids.
    const std::pair<std::string_view, std::string_view> packs[] = {
        {"bonus_pack_1_id", "shop-icon-bonus-0.png"},
        {"bonus_pack_2_id", "shop-icon-bonus-1.png"},
        {"bonus_pack_3_id", "shop-icon-bonus-2.png"},
        {"bonus_pack_4_id", "shop-icon-bonus-3.png"},
    };
    for (std::size_t k = 0; k < BonusPackCount; ++k) {
        EXPECT_EQ(BonusPackIds.at(k), packs[k].first);
        EXPECT_EQ(BonusPackIcons.at(k), packs[k].second);
    }
    EXPECT_THROW(BonusPackIds.at(4), std::out_of_range);
}

TEST(ShopPacksTest, DollarPacks) {
    struct Row {
        std::string_view id;
        std::int32_t amount;
        std::string_view icon;
    };
    const Row packs[] = {
        {"dollar_pack_1_id", 50000, "shop-icon-dollar-1.png"},
        {"dollar_pack_2_id", 100000, "shop-icon-dollar-2.png"},
        {"dollar_pack_3_id", 500000, "shop-icon-dollar-3.png"},
        {"dollar_pack_4_id", 2000000, "shop-icon-dollar-4.png"},
    };
    for (std::size_t k = 0; k < DollarPackCount; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(DollarPackIds.at(k), packs[k].id);
        EXPECT_EQ(DollarPackAmounts.at(k), packs[k].amount);
        EXPECT_EQ(DollarPackIcons.at(k), packs[k].icon);
    }
    EXPECT_THROW(DollarPackAmounts.at(4), std::out_of_range);
}

TEST(ShopPacksTest, CoinPictures) {
    // The first coin picture comes from a different series of names; from index 1 on, the checked
    // icons carry their index as number.
    EXPECT_EQ(CoinPackIcons.at(0), "coin-2.png");
    EXPECT_EQ(CoinPackIcons.at(1), "shop-icon-coin-1.png");
    EXPECT_EQ(CoinPackIcons.at(3), "shop-icon-coin-3.png");
    EXPECT_EQ(CoinPackIcons.at(5), "shop-icon-coin-5.png");
    EXPECT_THROW(CoinPackIcons.at(6), std::out_of_range);
}

TEST(DailyTankOffersTest, OffersAndTheirPrices) {
    struct Row {
        std::int32_t first;
        std::int32_t last;
        std::int32_t percentOff;
        std::int32_t offerPrice;
    };
    // Each offer covers one class above C; with the catalogue's prices every discount divides evenly.
    const Row offers[] = {
        {3, 6, 20, 40}, {7, 10, 30, 140}, {11, 14, 50, 500}, {15, 18, 70, 1500}, {19, 20, 80, 2000},
    };
    for (std::size_t k = 0; k < DailyTankOfferCount; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(DailyTankPackRanges.at(k).first, offers[k].first);
        EXPECT_EQ(DailyTankPackRanges.at(k).second, offers[k].last);
        EXPECT_EQ(DailyTankPackDiscounts.at(k), offers[k].percentOff);
        // Every tank in the range is priced, so a single tank whose catalogue price differs from
        // its class fails here, with its index in the message.
        for (std::int32_t tank = offers[k].first; tank <= offers[k].last; ++tank) {
            EXPECT_EQ(
                discountedTankPrice(TankPrices.at(static_cast<std::size_t>(tank)), offers[k].percentOff),
                offers[k].offerPrice)
                << tank;
        }
    }
    EXPECT_THROW(DailyTankPackRanges.at(5), std::out_of_range);
}

// The fraction is dropped from the amount taken off, not from the final price. For 199 at 30
// percent the discount is 59.7, cut to 59, which leaves 140 and not 139; for 1 at 50 percent it is
// cut to 0 and the price stays 1.
TEST(DailyTankOffersTest, DiscountDropsTheFraction) {
    struct Case {
        std::int32_t price;
        std::int32_t percentOff;
        std::int32_t offerPrice;
    };
    const Case cases[] = {{199, 30, 140}, {1, 50, 1}, {99, 1, 99}, {100, 0, 100}, {100, 100, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(discountedTankPrice(c.price, c.percentOff), c.offerPrice) << c.price << " " << c.percentOff;
    }
}

}  // namespace
}  // namespace fortara
