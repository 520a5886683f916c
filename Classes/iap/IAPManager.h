// The wallet: the player's balances of coins (the one currency) and of every good of the
// catalogue (GStoreAssets), kept across runs in "tank_game_wallet.json" of the writable folder.
// Changes are announced at once, in registration order, to the store listeners of the item's
// kind (store::StoreEventListener). Balances are never negative and never pass 2^31 - 1.
// Every operation that can fail fills the optional error text when it fails. Engine thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "iap/WalletFile.h"

namespace fortara {

class Preferences;

class IAPManager {
public:
    // The game reaches the one wallet through getInstance(); tests build their own.
    IAPManager();
    // Writes what is not written yet.
    ~IAPManager();
    IAPManager(const IAPManager&) = delete;
    IAPManager& operator=(const IAPManager&) = delete;

    // Made on first use, kept for the life of the process.
    static IAPManager& getInstance();

    // Once, at launch: builds the catalogue and reads the kept balances. A second call does
    // nothing. Until it runs, every item id is unknown.
    void initialize();

    // balances

    // 0 and an error for an id the catalogue does not know.
    std::int32_t getItemBalance(const std::string& itemId, std::string* error = nullptr) const;
    // Adds `amount` (0 allowed) and notifies (id, new balance, amount actually added). A
    // negative amount is refused: nothing changes, nothing is announced.
    void giveItemBalance(const std::string& itemId, std::int32_t amount, std::string* error = nullptr);
    // Takes `amount`, not below 0, and notifies (id, new balance, -amount), or (id, 0, 0) when
    // the balance was too small. A negative amount is refused like a give's.
    void takeItemBalance(const std::string& itemId, std::int32_t amount, std::string* error = nullptr);

    // True when `amount` can be added to the item's balance whole, without stopping at 2^31 - 1.
    bool canReceive(const std::string& itemId, std::int32_t amount, std::string* error = nullptr) const;

    // purchases

    // True when the id is a good and the coins cover its price.
    bool canAfford(const std::string& itemId, std::string* error = nullptr) const;
    // Pays the good's price in coins, then adds one unit of it; nothing changes when the coins
    // do not cover the price.
    void buyItem(const std::string& itemId, std::string* error = nullptr);
    // The good's price in coins; -1 and an error for an id that is not a good.
    std::int32_t getCurrencyPrice(const std::string& itemId, std::string* error = nullptr) const;

    // Saved item 27.
    bool isAdFree() const;

    // Writes the balances now when something is not written yet (the background handler),
    // together with the saved data's unwritten saves when there are some.
    void flush();

    // the commit with the saved data (managers/Preferences)

    // A balance changed since the last write, or the last write failed.
    bool hasUnwritten() const { return initialized_ && unwritten_; }
    // The file's text for the balances now.
    std::string unwrittenText() const;
    // The saved-data store wrote the balances with its own content.
    void markWritten();
    const WalletFile* getFile() const { return file_.get(); }
    // The saved-data store whose writes take these balances along (it joins when it opens);
    // leaving, it takes no more. Not owned.
    void joinPreferences(Preferences* preferences);
    void leavePreferences(const Preferences* preferences);

private:
    // Null and the error for an id that is not in the catalogue.
    std::int32_t* findBalance(const std::string& itemId, std::string* error);
    const std::int32_t* findBalance(const std::string& itemId, std::string* error) const;
    void announce(const std::string& itemId, std::int32_t balance, std::int32_t amountAdded) const;
    void markChanged();
    // The frame step: writes the file at the end of a frame in which a balance changed.
    void update();

    bool initialized_ = false;
    // One entry per catalogue item, the currency included.
    std::map<std::string, std::int32_t> balances_;
    std::unique_ptr<WalletFile> file_;
    // The saved-data store this wallet commits with; not owned.
    Preferences* preferences_ = nullptr;
    // A balance changed in this frame.
    bool changed_ = false;
    // The file is behind the balances (a change not written yet, or a failed write).
    bool unwritten_ = false;
};

}  // namespace fortara
