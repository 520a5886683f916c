// The wallet's catalogue: the one currency (coins) and the goods bought with it, each with its
// price in coins. Dollars are a good, not a currency, so their changes reach the good listeners.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fortara {

// One catalogue entry. Names and descriptions are the store's own texts, not translation keys.
struct StoreItem {
    std::string_view itemId;
    std::string_view name;
    std::string_view description;
    // In coins; 0 for the currency itself.
    std::int32_t price;
};

class GStoreAssets {
public:
    // The currency every good is paid with.
    static constexpr std::string_view CoinCurrencyItemId = "coin_currency_item_id_key";
    static constexpr std::string_view DollarItemId = "dollar_currency_item_id_key";

    static const StoreItem& getCurrency();
    // The goods in catalogue order.
    static const StoreItem* goodsBegin();
    static const StoreItem* goodsEnd();
    static std::size_t getGoodCount();

    // Null for an id that is not a good (the currency included).
    static const StoreItem* findGood(std::string_view itemId);
    static bool isCurrency(std::string_view itemId) { return itemId == CoinCurrencyItemId; }
    static bool contains(std::string_view itemId) { return isCurrency(itemId) || findGood(itemId) != nullptr; }
};

}  // namespace fortara
