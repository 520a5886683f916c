/*
 * Holds the catalogue as compile-time constants, one currency entry and a table of goods, and
 * answers each query from them. The entries have static storage and their texts are views of
 * string literals, so the references and pointers handed out stay valid for the whole run and are
 * never freed by a caller. The begin and end pointers walk the same rows, in the same order, that
 * the id lookup searches. The wallet seeds one balance per entry from that walk, so a new row here
 * is enough to give an item a balance.
 */
#include "iap/GStoreAssets.h"

#include <iterator>

namespace fortara {

namespace {

// Kept out of kGoods so that findGood misses it; the wallet relies on that miss to refuse buying
// the currency.
constexpr StoreItem kCoin = {GStoreAssets::CoinCurrencyItemId, "coin", "Coin", 0};

// clang-format off
constexpr StoreItem kGoods[] = {
    // item id                      name                  description            price
    {"dollar_currency_item_id_key", "Dollar",             "Dollar Player",       0},
    {"revive_id_key",               "Revive",             "Revive Player",       5},
    {"bonus_ship_id_key",           "",                   "",                    5},
    {"bonus_tank_id_key",           "",                   "",                    5},
    {"bonus_small_id_key",          "",                   "",                    5},
    {"bonus_timer_id_key",          "",                   "",                    5},
    {"bonus_helmet_id_key",         "",                   "",                    5},
    {"bonus_shovel_id_key",         "",                   "",                    5},
    {"play_pvp_id_key",             "Play PvP",           "Play PvP cost",       5},
    {"bonus_grenade_id_key",        "",                   "",                    5},
    {"bonus_pack_1_id",             "",                   "",                    80},
    {"bonus_pack_2_id",             "",                   "",                    80},
    {"bonus_pack_3_id",             "",                   "",                    80},
    {"bonus_pack_4_id",             "",                   "",                    200},
    {"dollar_pack_1_id",            "",                   "",                    25},
    {"dollar_pack_2_id",            "",                   "",                    45},
    {"dollar_pack_3_id",            "",                   "",                    200},
    {"dollar_pack_4_id",            "",                   "",                    400},
    {"tank_pack_1_id",              "",                   "",                    40},
    {"tank_pack_2_id",              "",                   "",                    140},
    {"tank_pack_3_id",              "",                   "",                    500},
    {"tank_pack_4_id",              "",                   "",                    1500},
    {"tank_pack_5_id",              "",                   "",                    2000},
    {"crate_diamond_id",            "Buy Diamond crate",  "Buy Diamond crate",   200},
    {"crate_platinum_id",           "Buy platinum crate", "Buy Platinum crate",  420},
};
// clang-format on
static_assert(std::size(kGoods) == 25, "25 goods");
// A changed id on either side, or a row put in front, stops the build.
static_assert(kGoods[0].itemId == GStoreAssets::DollarItemId, "dollars lead the goods");

}  // namespace

const StoreItem& GStoreAssets::getCurrency() {
    return kCoin;
}

const StoreItem* GStoreAssets::goodsBegin() {
    return std::begin(kGoods);
}

const StoreItem* GStoreAssets::goodsEnd() {
    // One past the last row: a bound for the walk, not to be dereferenced.
    return std::end(kGoods);
}

std::size_t GStoreAssets::getGoodCount() {
    return std::size(kGoods);
}

const StoreItem* GStoreAssets::findGood(std::string_view itemId) {
    // Iterating by reference matters, because the address returned must be that of the table row
    // and not of a loop copy.
    for (const StoreItem& good : kGoods) {
        if (good.itemId == itemId) {
            return &good;
        }
    }
    return nullptr;
}

}  // namespace fortara
