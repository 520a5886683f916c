// The main menu's status row from its layout file: the rank and its progress, the balances on
// their shop buttons, what redraws them, the player's picture and the badges.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "constants/MilitaryRanks.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "fortara/scenes/MenuStatusFixture.h"
#include "sprites/CrateItem.h"
#include "sprites/MultilingualText.h"

namespace fortara_test {
namespace {

using fortara::MenuLayer;

// Opens the menu once and then only writes saved values, so each check relies on the writes
// redrawing the row. Progress is the stars less the stars at which the rank starts, over the span
// to the next one.
TEST_F(MenuStatusTest, RankShowsItsBadgeNameProgressAndBarFromTheSavedRankAndStars) {
    MenuLayer* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->getProgressText(), nullptr);
    ASSERT_NE(menu->getProgressBar(), nullptr);
    ASSERT_NE(menu->getRankText(), nullptr);
    struct Case {
        std::int64_t rank;
        std::int64_t stars;
        const char* text;
        float barWidth;
        int shownRank;
    };
    // The bar is 70 wide when full. Rank 2 starts at 20 stars, so 30 stars read 10/25 and the bar
    // is 10 / 25 * 70 = 28. The text may leave its range while the bar is held to it: 780/700
    // stays at 70 and -60/90 at 0. A rank outside the tables is shown as the nearest end, so rank
    // 40 with 3500 stars counts from rank 15's 3420 and gives 80/700, a width of 8.
    const Case cases[] = {
        {2, 30, "10/25", 28.f, 2},
        {0, 0, "0/5", 0.f, 0},
        {15, 4200, "780/700", 70.f, 15},
        {5, 100, "-60/90", 0.f, 5},  // the saved rank ahead of the stars
        {-3, 2, "2/5", 28.f, 0},     // an edited file: below the tables reads as the first rank
        {40, 3500, "80/700", 8.f, 15},  // and past them as the last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("rank " + std::to_string(c.rank) + ", " + std::to_string(c.stars) + " stars");
        setStars(c.stars);
        setRank(c.rank);
        EXPECT_EQ(menu->getProgressText()->getString(), c.text);
        EXPECT_FLOAT_EQ(menu->getProgressBar()->getContentSize().width, c.barWidth);
        EXPECT_FLOAT_EQ(menu->getProgressBar()->getContentSize().height, 3.8f);
        EXPECT_TRUE(shows(menu->getRankSprite(), std::string(fortara::RankImages[c.shownRank])));
        // The key is optional, so it must be known to be set before the next line dereferences it.
        ASSERT_TRUE(menu->getRankText()->getKey().has_value());
        EXPECT_EQ(*menu->getRankText()->getKey(), "rank_user_" + std::to_string(c.shownRank));
    }
    // The names come from the string tables, in the current language.
    setRank(14);
    EXPECT_EQ(menu->getRankText()->getString(), "General");
}

// The button's width follows from the text's length: 35 plus 10 for each character, so "999" gives
// 65 and "1.5K" gives 75.
TEST_F(MenuStatusTest, BalancesShowTheirShortTextOnShopButtonsTenPointsWiderPerCharacter) {
    struct Case {
        std::int32_t balance;
        const char* text;
        float width;
    };
    // The order makes the text grow and then shrink, from four characters to one. A width added to
    // the previous one instead of computed afresh would fail at "0", which must come back to 45.
    const Case cases[] = {
        {999, "999", 65.f},
        {1500, "1.5K", 75.f},
        {0, "0", 45.f},
        {2000000, "2M", 55.f},
    };
    MenuLayer* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->getCoinShopButton(), nullptr);
    ASSERT_NE(menu->getDollarShopButton(), nullptr);
    // Taken before the first balance is set, so a later resize that also changed the height would
    // show against it.
    const float height = menu->getCoinShopButton()->getContentSize().height;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        setBalance(kCoins, c.balance);
        setBalance(kDollars, c.balance);
        // Both currencies hold the same balance, so one expected text and width serve the coin
        // pair and the dollar pair.
        for (auto [value, button] : {std::pair{menu->getCoinValue(), menu->getCoinShopButton()},
                                     std::pair{menu->getDollarValue(), menu->getDollarShopButton()}}) {
            EXPECT_EQ(value->getString(), c.text);
            EXPECT_FLOAT_EQ(button->getContentSize().width, c.width);
            EXPECT_FLOAT_EQ(button->getContentSize().height, height) << "the height stays";
        }
    }
}

// Puts a marker text in both labels, gives an item and looks at which marker was overwritten. What
// the new text says is left to the test above.
TEST_F(MenuStatusTest, EachBalanceChangeRedrawsOnlyItsOwnText) {
    MenuLayer* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    struct Case {
        const char* item;
        bool coinRedrawn;
        bool dollarRedrawn;
    };
    // The last two items are not currencies: giving them changes a balance too, and must leave
    // both labels as they are.
    const Case cases[] = {
        {"coin_currency_item_id_key", true, false},
        {"dollar_currency_item_id_key", false, true},
        {"bonus_helmet_id_key", false, false},
        {"revive_id_key", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Set again for each case, because the case before may have replaced one of the markers.
        menu->getCoinValue()->setString("untouched");
        menu->getDollarValue()->setString("untouched");
        fortara::IAPManager::getInstance().giveItemBalance(c.item, 3);
        EXPECT_EQ(menu->getCoinValue()->getString() != "untouched", c.coinRedrawn);
        EXPECT_EQ(menu->getDollarValue()->getString() != "untouched", c.dollarRedrawn);
    }
}

// Counts the runs of the two redraw methods around each saved write, then repeats the writes with
// the menu freed to show that its observers went with it.
TEST_F(MenuStatusTest, SavedWritesRedrawRankAndBadgesByItemAndReachNothingOnceTheMenuIsGone) {
    MenuLayer* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    struct Case {
        const char* name;
        // The lambdas capture nothing, the menu included, so the same list can be run again once
        // the menu no longer exists.
        std::function<void()> write;
        std::size_t rank;
        std::size_t badges;
    };
    // The rank and the achievements redraw both the rank row and the badges, the reward's day only
    // the badges, and the last two neither. The expected numbers are exact, so a redraw that runs
    // twice for one write fails as well.
    const std::vector<Case> cases = {
        {"item 38, the rank", [] { setRank(3); }, 1, 1},
        {"item 39, the rank reward's day", [] { qv::set<fortara::saved::RankRewardDay>(17); }, 0, 1},
        {"item 35, the achievements", [] { setStars(12); }, 1, 1},
        {"item 36, the chosen tank", [] { qv::set<fortara::saved::SelectedTank>(2); }, 0, 0},
        {"item 9, the stage", [] { qv::set<fortara::saved::Stage>(4); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counters keep growing through the test and include what opening the menu ran, so
        // only the difference across one write is compared.
        const std::size_t rank = ran("loadInfoUser");
        const std::size_t badges = ran("updateNotification");
        c.write();
        EXPECT_EQ(ran("loadInfoUser") - rank, c.rank);
        EXPECT_EQ(ran("updateNotification") - badges, c.badges);
    }

    // The developer screens replace the menu: once it is freed, writes and balance changes
    // find no observer or listener of it (the sanitizers see any that would).
    const MenuLayer::Handle handle = menu->getHandle();
    // The handle was taken while the menu lived and reads null once it is freed. The fixture's own
    // scene pointer is cleared and frames run after the replacement, so the assertion can require
    // that before the writes are repeated.
    menuScene_ = nullptr;
    director_->replaceScene(engine::Scene::create());
    frames(3);
    ASSERT_EQ(*handle, nullptr) << "the menu is still alive";
    // Counted after the menu is gone, so messages from its closing do not enter the comparison at
    // the end.
    const std::size_t crumbs = javaSide().sent(kCrashLogTag).size();
    for (const Case& c : cases) {
        c.write();
    }
    // Balance changes reach the menu by another way than saved writes, so both currencies are
    // tried as well.
    setBalance(kCoins, 77);
    setBalance(kDollars, 77);
    EXPECT_EQ(javaSide().sent(kCrashLogTag).size(), crumbs);
}

// Each case runs against its own server, an empty texture cache and a new menu. Otherwise a
// picture or a request from one case could satisfy the checks of the next.
TEST_F(MenuStatusTest, PictureIsTheDefaultLoggedOutAndTheDownloadFittedIntoItsSlotLoggedIn) {
    struct Case {
        const char* name;
        bool loggedIn;
        engine::testing::LoopbackHttpServer::Reply reply;
        // The failing download expects one request and no picture, which tells a failed answer
        // from a request that was never made.
        std::size_t requests;
        bool downloaded;
    };
    const Case cases[] = {
        {"logged out", false, {200, pngPicture(50, 40)}, 0, false},
        {"logged in", true, {200, pngPicture(50, 40)}, 1, true},
        {"logged in, the download failing", true, {404, "gone"}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server starts with no requested paths, so the count below belongs to this case
        // alone. Its address is new too, which is why the client's origin is set again on each
        // pass.
        server_ = std::make_unique<engine::testing::LoopbackHttpServer>();
        server_->route(picturePath(), c.reply);
        engine::network::HttpClient::getInstance()->setOriginForTesting(fortara::settings::FORTARA_PICTURE_BASE_URL,
                                                                        server_->url(""));
        // The cache is keyed by the picture's URL, which is the same in each case. Without this
        // the failing case would find the picture of the one before.
        director_->getTextureCache()->removeAllTextures();
        loggedIn(c.loggedIn);
        MenuLayer* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        engine::Sprite* avatar = menu->getAvatar();
        ASSERT_NE(avatar, nullptr);
        // Read before the download is waited for, because the checks below compare the sprite's
        // size afterwards with this one.
        const engine::Size slot = avatar->getContentSize();
        settle();
        EXPECT_EQ(server_->requestedPaths().size(), c.requests);
        engine::Texture2D* picture = director_->getTextureCache()->getTextureForKey(pictureUrl());
        if (c.downloaded) {
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(avatar->getTexture(), picture);
            // The texture rectangle keeps the picture's own 50 while the content size keeps the
            // slot's. Taking the size from the picture would change the layout, and keeping the
            // old rectangle would cut the picture.
            EXPECT_EQ(avatar->getTextureRect().size.width, 50.f) << "the whole picture";
            EXPECT_EQ(avatar->getContentSize().width, slot.width) << "drawn into the layout's slot";
            EXPECT_EQ(avatar->getContentSize().height, slot.height);
            EXPECT_FLOAT_EQ(avatar->getScale(), 0.8f);
        } else {
            EXPECT_EQ(picture, nullptr);
            EXPECT_TRUE(shows(avatar, "avatar-default.png")) << "what it showed";
            EXPECT_FLOAT_EQ(avatar->getScale(), 1.f);
        }
        // The menu is left and frames run before the next pass swaps the server and opens another
        // menu.
        menuScene_ = nullptr;
        director_->replaceScene(engine::Scene::create());
        frames(2);
    }
}

// The reply is held at the server until the menu has been freed, so the download is sure to finish
// with no avatar left to receive it.
TEST_F(MenuStatusTest, APictureArrivingAfterTheMenuWasReplacedTouchesNothing) {
    server_->route(picturePath(), engine::testing::LoopbackHttpServer::Reply(200, pngPicture(50, 40)).held());
    loggedIn(true);
    MenuLayer* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->getAvatar(), nullptr);
    const MenuLayer::Handle handle = menu->getHandle();
    menuScene_ = nullptr;
    director_->replaceScene(engine::Scene::create());
    frames(3);
    ASSERT_EQ(*handle, nullptr) << "the menu is still alive";
    // Opened only after the handle has read null. Any earlier, the picture could arrive while the
    // menu was still there and the test would prove nothing.
    server_->openGate();
    settle();
    // The picture did arrive; the sanitizers would name any write into the freed menu.
    EXPECT_NE(director_->getTextureCache()->getTextureForKey(pictureUrl()), nullptr);
}

// Writes the crate list as saved JSON and returns to the menu to have the badge redrawn. Two
// collected crates are enough even if neither is ready, while a single one must also have finished
// unlocking.
TEST_F(MenuStatusTest, CrateBadgeShowsForTwoCollectedCratesOrOneReadyToOpen) {
    // The clock gives microseconds and the crate records hold seconds, hence the division.
    const std::int64_t now = engine::Clock::get().wallClockMicros() / 1'000'000;
    const std::int64_t ready = 10800 + 1;  // the free crate's unlock time past the epoch
    // (kind, collected, unlock start, slot); the slots not named stay empty.
    const auto crates = [](std::vector<std::tuple<int, bool, std::int64_t, int>> records) {
        nlohmann::json list = nlohmann::json::array();
        // Fills the five slots with uncollected entries first, so the saved list has its full
        // length whatever the case names.
        for (int slot = 0; slot < 5; ++slot) {
            list.push_back({{"a0", 6}, {"a1", false}, {"a2", 0}, {"a3", 0}, {"a4", slot}});
        }
        for (const auto& [kind, collected, start, slot] : records) {
            // A record replaces the whole entry at its slot and repeats the slot number in a4, so
            // index and field stay equal.
            list[slot] = {{"a0", kind}, {"a1", collected}, {"a2", start}, {"a3", 0}, {"a4", slot}};
        }
        qv::set<fortara::saved::Crates>(list.dump());
    };
    struct Case {
        const char* name;
        std::vector<std::tuple<int, bool, std::int64_t, int>> records;
        bool shown;
    };
    // The cases switch the badge on, off, on and off again. An unlock that starts now has had no
    // time to finish, so that crate alone does not show the badge.
    const Case cases[] = {
        {"two collected, none ready", {{0, true, 0, 0}, {5, true, now, 4}}, true},
        {"one collected, unlocking", {{5, true, now, 4}}, false},
        {"one collected, ready", {{5, true, ready, 4}}, true},
        {"none", {}, false},
    };
    MenuLayer* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->getCrateNotification(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        crates(c.records);
        // A return to the top of the stack redraws the badges.
        director_->pushScene(engine::Scene::create());
        frames(2);
        director_->popScene();
        frames(2);
        EXPECT_EQ(menu->getCrateNotification()->isVisible(), c.shown);
    }
}

// Checks the rule, canUpgradeTank, and the badge drawn from it for the same balance, so a failure
// tells which of the two is wrong.
TEST_F(MenuStatusTest, UpgradeBadgeFollowsTheDollarsWhileTheBadgesStillToComeStayHidden) {
    MenuLayer* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    runEntry();
    ASSERT_NE(menu->getUpgradeNotification(), nullptr);
    // Both ends lie far from a price, so the test does not depend on the price table. Two thousand
    // million still fits a 32-bit balance, whose limit is 2,147,483,647.
    for (const auto& [dollars, shown] : {std::pair{0, false}, std::pair{2'000'000'000, true}}) {
        SCOPED_TRACE(dollars);
        setBalance(kDollars, dollars);
        EXPECT_EQ(MenuLayer::canUpgradeTank(), shown);
        // Called directly, so the check does not depend on whether a balance change redraws the
        // badges.
        menu->updateNotification();
        EXPECT_EQ(menu->getUpgradeNotification()->isVisible(), shown);
        EXPECT_FALSE(menu->getAchievementNotification()->isVisible());
    }
}

}  // namespace
}  // namespace fortara_test
