// The wallet's operations as one table of (balances before, call) to (balances after, notices
// in order, error text), and the catalogue it is built from.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>

#include "WalletFixture.h"
#include "iap/GStoreAssets.h"

namespace fortara_test {
namespace {

using fortara::IAPManager;

// The ceiling of a balance. Gifts that would pass it are cut to what still fits.
constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max();

TEST(GStoreAssetsTest, TheCatalogueKeepsItsIdsNamesAndPricesInOrder) {
    // The rows stand in catalogue order, because the loop below compares them with the goods by
    // position. Inserting or moving a good means changing the same row here.
    const struct {
        const char* id;
        const char* name;
        const char* description;
        std::int32_t price;
    } expected[] = {
        {"dollar_currency_item_id_key", "Dollar", "Dollar Player", 0},
        {"revive_id_key", "Revive", "Revive Player", 5},
        {"bonus_ship_id_key", "", "", 5},
        {"bonus_tank_id_key", "", "", 5},
        {"bonus_small_id_key", "", "", 5},
        {"bonus_timer_id_key", "", "", 5},
        {"bonus_helmet_id_key", "", "", 5},
        {"bonus_shovel_id_key", "", "", 5},
        {"play_pvp_id_key", "Play PvP", "Play PvP cost", 5},
        {"bonus_grenade_id_key", "", "", 5},
        {"bonus_pack_1_id", "", "", 80},
        {"bonus_pack_2_id", "", "", 80},
        {"bonus_pack_3_id", "", "", 80},
        {"bonus_pack_4_id", "", "", 200},
        {"dollar_pack_1_id", "", "", 25},
        {"dollar_pack_2_id", "", "", 45},
        {"dollar_pack_3_id", "", "", 200},
        {"dollar_pack_4_id", "", "", 400},
        {"tank_pack_1_id", "", "", 40},
        {"tank_pack_2_id", "", "", 140},
        {"tank_pack_3_id", "", "", 500},
        {"tank_pack_4_id", "", "", 1500},
        {"tank_pack_5_id", "", "", 2000},
        {"crate_diamond_id", "Buy Diamond crate", "Buy Diamond crate", 200},
        {"crate_platinum_id", "Buy platinum crate", "Buy Platinum crate", 420},
    };
    // A fatal check, because the loop below advances a bare pointer once for each expected row and
    // would run past the end of a shorter catalogue.
    ASSERT_EQ(fortara::GStoreAssets::getGoodCount(), std::size(expected));
    const fortara::StoreItem* good = fortara::GStoreAssets::goodsBegin();
    for (const auto& e : expected) {
        EXPECT_EQ(good->itemId, e.id);
        EXPECT_EQ(good->name, e.name) << e.id;
        EXPECT_EQ(good->description, e.description) << e.id;
        EXPECT_EQ(good->price, e.price) << e.id;
        ++good;
    }
    // The currency is kept apart from the goods, so it has its own accessor and findGood does not
    // know its id. The wallet's "not a good" cases further down concern the same id.
    const fortara::StoreItem& coin = fortara::GStoreAssets::getCurrency();
    EXPECT_EQ(coin.itemId, kCoin);
    EXPECT_EQ(coin.name, "coin");
    EXPECT_EQ(coin.description, "Coin");
    EXPECT_EQ(fortara::GStoreAssets::findGood(kCoin), nullptr) << "coins are not a good";
}

TEST_F(WalletTest, AFreshInstallHoldsNothing) {
    IAPManager& wallet = launch();
    EXPECT_EQ(wallet.getItemBalance(kCoin), 0);
    for (const auto* good = fortara::GStoreAssets::goodsBegin(); good != fortara::GStoreAssets::goodsEnd(); ++good) {
        std::string error;
        EXPECT_EQ(wallet.getItemBalance(std::string(good->itemId), &error), 0) << good->itemId;
        // An unknown id also has balance 0 and differs only by its error text. The empty text
        // therefore shows that the good is known and merely not owned.
        EXPECT_EQ(error, "") << good->itemId;
    }
}

TEST_F(WalletTest, Operations) {
    using Call = std::function<std::int64_t(IAPManager&, std::string*)>;
    // The call returns nothing of interest, so the comma expression supplies 0 and lets it share
    // one signature with the calls that do return a value. The same holds for take and buy.
    const auto give = [](const char* id, std::int32_t n) {
        return Call([id, n](IAPManager& w, std::string* e) { return w.giveItemBalance(id, n, e), 0; });
    };
    const auto take = [](const char* id, std::int32_t n) {
        return Call([id, n](IAPManager& w, std::string* e) { return w.takeItemBalance(id, n, e), 0; });
    };
    const auto buy = [](const char* id) {
        return Call([id](IAPManager& w, std::string* e) { return w.buyItem(id, e), 0; });
    };
    // The yes or no answer is widened to 0 or 1 so that it fits the shared result column.
    const auto afford = [](const char* id) {
        return Call([id](IAPManager& w, std::string* e) { return std::int64_t{w.canAfford(id, e)}; });
    };
    const auto price = [](const char* id) {
        return Call([id](IAPManager& w, std::string* e) { return std::int64_t{w.getCurrencyPrice(id, e)}; });
    };
    const auto balance = [](const char* id) {
        return Call([id](IAPManager& w, std::string* e) { return std::int64_t{w.getItemBalance(id, e)}; });
    };
    // One row is one call on a newly launched wallet. Buying charges the coins before it adds the
    // good: 5 coins and 2 revives become 0 coins and 3 revives, with the coin notice first. A free
    // good still announces a coin change of 0. A refused call leaves the balances alone and
    // announces nothing.
    const struct {
        const char* name;
        Balances before;
        Call call;
        std::int64_t result;
        Balances after;
        // The expected notices in order, each with the new balance and the change. A gift cut at
        // the ceiling announces what was really added: 100 coins given at 10 below the limit are
        // announced as 10.
        std::vector<Notice> notices;
        // A part of the error text; empty when the call succeeds.
        const char* error;
        // How many assertion lines the call logs. A negative amount logs one, while an unknown id
        // or too few coins are reported through the error text alone.
        std::size_t assertions;
    } cases[] = {
        {"take 5 of 3", {{"bonus_helmet_id_key", 3}}, take("bonus_helmet_id_key", 5), 0,
         {{"bonus_helmet_id_key", 0}}, {goodNotice("bonus_helmet_id_key", 0, 0)}, "", 0},
        {"take 2 of 3", {{"bonus_helmet_id_key", 3}}, take("bonus_helmet_id_key", 2), 0,
         {{"bonus_helmet_id_key", 1}}, {goodNotice("bonus_helmet_id_key", 1, -2)}, "", 0},
        {"give coins", {{kCoin, 3}}, give(kCoin, 10), 0, {{kCoin, 13}}, {coinNotice(13, 10)}, "", 0},
        {"dollars are a good", {}, give(kDollar, 2000), 0, {{kDollar, 2000}}, {goodNotice(kDollar, 2000, 2000)},
         "", 0},
        {"give 0", {{kCoin, 3}}, give(kCoin, 0), 0, {{kCoin, 3}}, {coinNotice(3, 0)}, "", 0},
        {"buy a revive with 4 coins", {{kCoin, 4}, {"revive_id_key", 2}}, buy("revive_id_key"), 0,
         {{kCoin, 4}, {"revive_id_key", 2}}, {}, "not enough coins", 0},
        {"buy a revive with 5 coins", {{kCoin, 5}, {"revive_id_key", 2}}, buy("revive_id_key"), 0,
         {{kCoin, 0}, {"revive_id_key", 3}}, {coinNotice(0, -5), goodNotice("revive_id_key", 3, 1)}, "", 0},
        {"buy dollars with no coins", {}, buy(kDollar), 0, {{kCoin, 0}, {kDollar, 1}},
         {coinNotice(0, 0), goodNotice(kDollar, 1, 1)}, "", 0},
        {"buy coins", {{kCoin, 50}}, buy(kCoin), 0, {{kCoin, 50}}, {}, "not a good", 0},
        {"afford dollars with no coins", {}, afford(kDollar), 1, {}, {}, "", 0},
        {"afford a crate with 419 coins", {{kCoin, 419}}, afford("crate_platinum_id"), 0, {}, {}, "", 0},
        {"afford a crate with 420 coins", {{kCoin, 420}}, afford("crate_platinum_id"), 1, {}, {}, "", 0},
        {"afford coins", {{kCoin, 50}}, afford(kCoin), 0, {}, {}, "not a good", 0},
        {"price of the platinum crate", {}, price("crate_platinum_id"), 420, {}, {}, "", 0},
        {"price of dollars", {}, price(kDollar), 0, {}, {}, "", 0},
        {"price of coins", {}, price(kCoin), -1, {}, {}, "currency", 0},
        {"price of an unknown id", {}, price("gem_id"), -1, {}, {}, "gem_id", 0},
        {"balance of an unknown id", {}, balance("gem_id"), 0, {}, {}, "gem_id", 0},
        {"give to an unknown id", {{kCoin, 5}}, give("gem_id", 5), 0, {{kCoin, 5}, {"gem_id", 0}}, {}, "gem_id", 0},
        {"take from an unknown id", {}, take("gem_id", 5), 0, {{"gem_id", 0}}, {}, "gem_id", 0},
        {"buy an unknown id", {{kCoin, 500}}, buy("gem_id"), 0, {{kCoin, 500}}, {}, "gem_id", 0},
        {"afford an unknown id", {{kCoin, 500}}, afford("gem_id"), 0, {}, {}, "gem_id", 0},
        {"give a negative amount", {{kCoin, 3}}, give(kCoin, -5), 0, {{kCoin, 3}}, {}, "negative", 1},
        {"take a negative amount", {{kCoin, 3}}, take(kCoin, -5), 0, {{kCoin, 3}}, {}, "negative", 1},
        {"give past the largest balance", {{kCoin, kLargest - 10}}, give(kCoin, 100), 0, {{kCoin, kLargest}},
         {coinNotice(kLargest, 10)}, "", 0},
        {"give at the largest balance", {{kCoin, kLargest}}, give(kCoin, 1), 0, {{kCoin, kLargest}},
         {coinNotice(kLargest, 0)}, "", 0},
        {"give the largest amount", {{kCoin, 1}}, give(kCoin, kLargest), 0, {{kCoin, kLargest}},
         {coinNotice(kLargest, kLargest - 1)}, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The balances have to be in place before the launch, because the wallet reads them when
        // it is initialised and does not look again on a second initialisation.
        leaveBalances(c.before);
        IAPManager& wallet = launch();
        // Created after the launch and before the call, so that it hears what the call itself
        // announces.
        NoticeRecorder recorder;
        android::ScopedLogCapture capture(false);
        // A marker value: a call that succeeds must leave the caller's text as it was, not clear
        // it.
        std::string error = "untouched";
        EXPECT_EQ(c.call(wallet, &error), c.result);
        if (*c.error == '\0') {
            EXPECT_EQ(error, "untouched");
        } else {
            // Only a part is looked for, so the wording around it may change without breaking the
            // row.
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
        EXPECT_EQ(recorder.heard, c.notices);
        EXPECT_EQ(assertionLines(capture), c.assertions);
        for (const auto& [id, expected] : c.after) {
            EXPECT_EQ(wallet.getItemBalance(id), expected) << id;
        }
        // Every other balance is as it was.
        for (const auto& [id, before] : c.before) {
            // Ids listed in the after column were compared above. For the rest, such as the 419
            // coins in the afford row, the old balance must still stand.
            if (c.after.count(id) == 0) {
                EXPECT_EQ(wallet.getItemBalance(id), before) << id;
            }
        }
        // The call without an error text behaves the same.
        leaveBalances(c.before);
        // Starts again from the same balances, since the first call may have changed them. This
        // run passes no error text, so it shows that a null pointer is accepted on the successful
        // and the failing paths alike.
        IAPManager& again = launch();
        // A second recorder with its own empty list. The first is still alive, but its list has
        // already been compared.
        NoticeRecorder second;
        EXPECT_EQ(c.call(again, nullptr), c.result);
        EXPECT_EQ(second.heard, c.notices);
    }
}

TEST_F(WalletTest, BeforeItIsInitialisedTheWalletKnowsNoItem) {
    leaveBalances({{kCoin, 7}});
    // Built directly and not through launch, so that the state before initialize can be seen.
    IAPManager wallet;
    std::string error;
    // Seven coins are stored, yet the answer is 0 with an error text: until initialize has run
    // even the currency's id is unknown.
    EXPECT_EQ(wallet.getItemBalance(kCoin, &error), 0);
    EXPECT_NE(error.find("not initialised"), std::string::npos) << error;
    wallet.initialize();
    EXPECT_EQ(wallet.getItemBalance(kCoin), 7);
    // The stored balance now differs from the one in memory. If the second initialize read it
    // again, the check below would see 9 instead of 7.
    leaveBalances({{kCoin, 9}});
    wallet.initialize();
    EXPECT_EQ(wallet.getItemBalance(kCoin), 7) << "a second initialisation does nothing";
}

}  // namespace
}  // namespace fortara_test
