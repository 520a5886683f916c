// A screen's ear on the wallet: one callback for changes of the coin balance and one for
// changes of any good's balance (dollars included). Registrations last until clear() or the
// listener's destruction, so a screen that owns its listener hears nothing once it is gone.
// Engine thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace store {

class StoreEventListener {
public:
    // (item id, new balance, amount added); the amount is negative for a take.
    using BalanceChangedCallback =
        std::function<void(const std::string& itemId, std::int32_t balance, std::int32_t amountAdded)>;
    enum class Kind { CurrencyBalanceChanged, GoodBalanceChanged };

    StoreEventListener();
    virtual ~StoreEventListener();
    StoreEventListener(const StoreEventListener&) = delete;
    StoreEventListener& operator=(const StoreEventListener&) = delete;

    // One callback per kind: a second set logs an assertion line and keeps the first.
    void setCurrencyBalanceChangedCallback(BalanceChangedCallback callback);
    void setGoodBalanceChangedCallback(BalanceChangedCallback callback);
    // Ends every registration of this listener; both kinds may be set again afterwards.
    void clear();

    // The wallet's side: calls every callback registered for the kind, in registration order,
    // before returning. Registrations made during the pass wait for the next change; one
    // removed during the pass is skipped. A throwing callback is logged and the pass goes on.
    static void announce(Kind kind, const std::string& itemId, std::int32_t balance, std::int32_t amountAdded);

private:
    void set(Kind kind, BalanceChangedCallback callback);

    // Kind to the registration's serial in the process-wide table.
    std::map<Kind, std::uint64_t> registrations_;
};

}  // namespace store
