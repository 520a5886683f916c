/*
 * Checks three groups of small parallel tables: the player colours, the boosters and the
 * notification texts and ids. Entries at the same index belong together, so each row below reads
 * one index across its group, and an entry added or moved in one table has to be added or moved in
 * the others. The colour and booster tables must refuse the first index past their end.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string_view>

#include "constants/Boosters.h"
#include "constants/Notifications.h"
#include "constants/PlayerColors.h"

namespace fortara {
namespace {

TEST(PlayerColorsTest, BothColoursAsListed) {
    struct Row {
        std::size_t index;
        std::string_view sprite;
        std::string_view letter;
        engine::Color3B color;
        std::string_view key;
    };
    // Colour 0 is drawn red with the red key, yet its picture and letter are the "g" ones.
    const Row rows[] = {
        {0, "tank-gp01_1.png", "g", {255, 0, 0}, "setting_red_key"},
        {1, "tank-yp01_1.png", "y", {255, 255, 0}, "setting_yellow_key"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(PlayerTankSprites.at(row.index), row.sprite);
        EXPECT_EQ(PlayerColorLetters.at(row.index), row.letter);
        // This check reports only true or false, so the traced index is what tells which colour
        // failed.
        EXPECT_TRUE(PlayerColors.at(row.index) == row.color);
        EXPECT_EQ(PlayerColorKeys.at(row.index), row.key);
    }
}

TEST(PlayerColorsTest, ThirdColourIsRefused) {
    EXPECT_THROW(PlayerTankSprites.at(2), std::out_of_range);
    EXPECT_THROW(PlayerColorLetters.at(2), std::out_of_range);
    EXPECT_THROW(PlayerColors.at(2), std::out_of_range);
    EXPECT_THROW(PlayerColorKeys.at(2), std::out_of_range);
}

TEST(BoostersTest, AllSevenAsListed) {
    struct Row {
        std::size_t index;
        std::string_view itemId;
        BonusType type;
        std::string_view image;
    };
    // The bonus kind does not follow the booster index.
    const Row rows[] = {
        {0, "bonus_helmet_id_key", BonusType::Helmet, "bonus-helmet.png"},
        {1, "bonus_shovel_id_key", BonusType::Shovel, "bonus-shovel.png"},
        {2, "bonus_tank_id_key", BonusType::Tank, "bonus-tank.png"},
        {3, "bonus_timer_id_key", BonusType::Timer, "bonus-timer.png"},
        {4, "bonus_ship_id_key", BonusType::Ship, "bonus-ship.png"},
        {5, "bonus_small_id_key", BonusType::Small, "bonus-small.png"},
        {6, "bonus_grenade_id_key", BonusType::Grenade, "bonus-grenade.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(BonusItemIds.at(row.index), row.itemId);
        EXPECT_EQ(BonusItemTypes.at(row.index), row.type);
        EXPECT_EQ(BonusItemImages.at(row.index), row.image);
        // This table maps each index to itself, so booster 3 must hold 3.
        EXPECT_EQ(BonusItemIndices.at(row.index), static_cast<std::int32_t>(row.index));
    }
}

// The row test above compares enumerators by name and would still pass if BonusType were
// renumbered. These casts pin three of the actual numbers, including Grenade, which is booster 6
// but kind 0.
TEST(BoostersTest, BonusKindNumbersAreTheStoredOnes) {
    EXPECT_EQ(static_cast<int>(BonusItemTypes.at(0)), 1);
    EXPECT_EQ(static_cast<int>(BonusItemTypes.at(5)), 10);
    EXPECT_EQ(static_cast<int>(BonusItemTypes.at(6)), 0);
}

TEST(BoostersTest, EighthBoosterIsRefused) {
    EXPECT_THROW(BonusItemIds.at(7), std::out_of_range);
    EXPECT_THROW(BonusItemTypes.at(7), std::out_of_range);
    EXPECT_THROW(BonusItemImages.at(7), std::out_of_range);
    EXPECT_THROW(BonusItemIndices.at(7), std::out_of_range);
}

TEST(NotificationsTest, TextKeysAndIds) {
    EXPECT_EQ(NotificationTextKeys.at(0), "notification_text_1");
    EXPECT_EQ(NotificationTextKeys.at(1), "notification_text_2");
    EXPECT_EQ(NotificationTextKeys.at(2), "notification_text_3");
    // Requires every id to equal its position. Together with the last id being 10, this fixes the
    // list at eleven ids without a gap.
    for (std::size_t i = 0; i < NotificationIds.size(); ++i) {
        EXPECT_EQ(NotificationIds[i], static_cast<std::int32_t>(i));
    }
    // Unscheduling every id reaches the daily-gift (3), comeback (4 to 8) and upgrade (9) reminders too.
    EXPECT_EQ(NotificationIds.front(), 0);
    EXPECT_EQ(NotificationIds.back(), 10);
}

}  // namespace
}  // namespace fortara
