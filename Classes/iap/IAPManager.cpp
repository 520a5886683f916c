/*
 * Keeps the balances in memory, tells the listeners of a change at once and leaves the file for
 * later. A give or take looks up the balance, changes it, marks the wallet changed and then
 * announces; a purchase is a take of coins followed by a give. The frame step sees the mark and
 * flushes, so many changes in one frame normally cost one write. A flush first lets a joined
 * Preferences with unwritten data commit both, and writes the wallet's own file if the balances
 * are still unwritten after that. initialize() must run before any id is known or anything is
 * written.
 */
#include "iap/IAPManager.h"

#include <exception>
#include <limits>

#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "iap/GStoreAssets.h"
#include "iap/StoreEventListener.h"
#include "managers/Preferences.h"
#include "managers/SaveJournal.h"
#include "qv/core/Assert.h"
#include "qv/core/Logger.h"
#include "qv/stagekit/QVDataHandler.h"

namespace fortara {

namespace {

constexpr const char* kFrameStepKey = "wallet_update__";
constexpr std::int32_t kLargestBalance = std::numeric_limits<std::int32_t>::max();

const qv::core::Logger& logger() {
    return qv::core::Logger::getSystemLogger();
}

// Callers may pass null when they do not want the text, so every failure path can report without
// checking.
void fail(std::string* error, std::string text) {
    if (error != nullptr) {
        *error = std::move(text);
    }
}

std::string quoted(const std::string& itemId) {
    return "\"" + itemId + "\"";
}

}  // namespace

IAPManager::IAPManager() {
    // The callback holds a bare this, so the schedule must not outlive the wallet; the destructor
    // ends it with the same key and target.
    engine::Director::getInstance()->getScheduler()->schedule([this](float) { update(); }, this, 0.f,
                                                              engine::kRepeatForever, 0.f, false, kFrameStepKey);
}

IAPManager::~IAPManager() {
    // The order counts: no frame step may run any more, and the last flush happens while
    // preferences_ is still joined, so pending saved data can be committed along with the
    // balances.
    engine::Director::getInstance()->getScheduler()->unschedule(kFrameStepKey, this);
    flush();
    if (preferences_ != nullptr) {
        preferences_->leaveWallet(this);
    }
}

IAPManager& IAPManager::getInstance() {
    // What the last write at exit touches must outlive the wallet, so it is made first.
    static const bool dependenciesFirst = [] {
        // Function-local statics are destroyed in the reverse order of their construction, so
        // singletons kept that way and made here end after the wallet below.
        engine::FileUtils::getInstance();
        qv::core::Logger::getSystemLogger();
        engine::Director::getInstance();
        // The last write may commit with the saved data's.
        Preferences::getInstance();
        return true;
    }();
    static_cast<void>(dependenciesFirst);
    static IAPManager instance;
    return instance;
}

void IAPManager::initialize() {
    // Reading again would replace balances not written yet with the older ones of the file.
    if (initialized_) {
        return;
    }
    balances_.clear();
    balances_[std::string(GStoreAssets::getCurrency().itemId)] = 0;
    // These zero entries define which ids exist: findBalance accepts exactly the keys put in here,
    // and a good the file does not mention yet starts at 0.
    for (const StoreItem* good = GStoreAssets::goodsBegin(); good != GStoreAssets::goodsEnd(); ++good) {
        balances_[std::string(good->itemId)] = 0;
    }
    const std::string folder = engine::FileUtils::getInstance()->getWritablePath();
    // A commit a kill stopped is completed before either file is read; the saved-data store,
    // which opens first at launch, has done it already.
    SaveJournal::recover(folder);
    // The file name is appended as it is, so the folder path has to end with a separator.
    file_ = std::make_unique<WalletFile>(folder + WalletFile::kFileName);
    for (const auto& [id, balance] : file_->read()) {
        // Ids the catalogue no longer knows are dropped with the next write.
        if (auto found = balances_.find(id); found != balances_.end()) {
            found->second = balance;
        }
    }
    initialized_ = true;
}

void IAPManager::joinPreferences(Preferences* preferences) {
    preferences_ = preferences;
}

void IAPManager::leavePreferences(const Preferences* preferences) {
    // A store that leaves after another has joined must not disconnect the newer one.
    if (preferences_ == preferences) {
        preferences_ = nullptr;
    }
}

std::string IAPManager::unwrittenText() const {
    return WalletFile::serialize(balances_);
}

void IAPManager::markWritten() {
    // Called by the store that took the balances along. Clearing both marks keeps the next frame
    // step from writing the same balances again and tells a flush in progress that nothing is left
    // to do.
    changed_ = false;
    unwritten_ = false;
}

std::int32_t* IAPManager::findBalance(const std::string& itemId, std::string* error) {
    // Casting const away is allowed here because this overload runs on a non-const wallet, so the
    // balance itself is not const.
    return const_cast<std::int32_t*>(static_cast<const IAPManager*>(this)->findBalance(itemId, error));
}

const std::int32_t* IAPManager::findBalance(const std::string& itemId, std::string* error) const {
    if (auto found = balances_.find(itemId); found != balances_.end()) {
        // Points into the map, whose entries do not move; the caller may change the balance
        // through it.
        return &found->second;
    }
    fail(error, initialized_ ? "the wallet knows no item " + quoted(itemId)
                             : "the wallet is not initialised; no item " + quoted(itemId));
    return nullptr;
}

std::int32_t IAPManager::getItemBalance(const std::string& itemId, std::string* error) const {
    const std::int32_t* balance = findBalance(itemId, error);
    // An unknown id and an empty balance both give 0; only the error text tells them apart.
    return balance != nullptr ? *balance : 0;
}

// The room left is kLargestBalance minus the balance, which cannot overflow since a balance is
// never negative. With 2147483640 held, a give of 10 finds room for 7, adds 7 and announces 7.
void IAPManager::giveItemBalance(const std::string& itemId, std::int32_t amount, std::string* error) {
    std::int32_t* balance = findBalance(itemId, error);
    if (balance == nullptr) {
        return;
    }
    if (amount < 0) {
        // A negative give would make a balance negative; nobody but the console passes one.
        QV_ASSERT(amount >= 0);
        fail(error, "a negative amount " + std::to_string(amount) + " given to " + quoted(itemId));
        return;
    }
    // Stops at the largest balance instead of overflowing, and says what was really added.
    const std::int32_t added = amount > kLargestBalance - *balance ? kLargestBalance - *balance : amount;
    *balance += added;
    if (added != 0) {
        markChanged();
    }
    // Announced after the change is marked, so a listener that calls flush() already finds it
    // unwritten. A give that adds 0 is announced too, though it causes no write.
    announce(itemId, *balance, added);
}

// With 5 held, a take of 3 leaves 2 and announces -3, while a take of 8 leaves 0 and announces 0.
void IAPManager::takeItemBalance(const std::string& itemId, std::int32_t amount, std::string* error) {
    std::int32_t* balance = findBalance(itemId, error);
    if (balance == nullptr) {
        return;
    }
    if (amount < 0) {
        // A negative take would add.
        QV_ASSERT(amount >= 0);
        fail(error, "a negative amount " + std::to_string(amount) + " taken from " + quoted(itemId));
        return;
    }
    const std::int32_t before = *balance;
    std::int32_t reported = 0;
    if (amount > *balance) {
        *balance = 0;
    } else {
        *balance -= amount;
        reported = -amount;
    }
    // The reported amount cannot decide this: it is 0 also when a too large take has emptied the
    // balance.
    if (*balance != before) {
        markChanged();
    }
    announce(itemId, *balance, reported);
}

bool IAPManager::canReceive(const std::string& itemId, std::int32_t amount, std::string* error) const {
    const std::int32_t* balance = findBalance(itemId, error);
    if (balance == nullptr) {
        return false;
    }
    // Compared with the room left, because adding first could overflow. A full balance still
    // accepts 0 but not 1.
    if (amount < 0 || amount > kLargestBalance - *balance) {
        fail(error, quoted(itemId) + " cannot take " + std::to_string(amount) + " more");
        return false;
    }
    return true;
}

bool IAPManager::canAfford(const std::string& itemId, std::string* error) const {
    if (findBalance(itemId, error) == nullptr) {
        return false;
    }
    const StoreItem* good = GStoreAssets::findGood(itemId);
    // The id passed findBalance, so it is in the catalogue, and the only entry that is not a good
    // is the coin.
    if (good == nullptr) {
        fail(error, quoted(itemId) + " is the currency, not a good");
        return false;
    }
    return getItemBalance(std::string(GStoreAssets::CoinCurrencyItemId)) >= good->price;
}

void IAPManager::buyItem(const std::string& itemId, std::string* error) {
    if (findBalance(itemId, error) == nullptr) {
        return;
    }
    const StoreItem* good = GStoreAssets::findGood(itemId);
    if (good == nullptr) {
        fail(error, quoted(itemId) + " is the currency, not a good");
        return;
    }
    const std::string coin(GStoreAssets::CoinCurrencyItemId);
    const std::int32_t coins = getItemBalance(coin);
    // Coins equal to the price are enough: 200 coins buy crate_diamond_id at 200 and leave 0.
    if (coins < good->price) {
        fail(error, "not enough coins for " + quoted(itemId) + ": it costs " + std::to_string(good->price) +
                        ", the wallet holds " + std::to_string(coins));
        return;
    }
    // The coins were checked above, so this take is whole. Coin listeners run inside it, before
    // the good is added, and still see the good's old balance.
    takeItemBalance(coin, good->price);
    giveItemBalance(itemId, 1);
}

std::int32_t IAPManager::getCurrencyPrice(const std::string& itemId, std::string* error) const {
    if (findBalance(itemId, error) == nullptr) {
        // Not 0, since a good may have a price of 0, as the dollar row does.
        return -1;
    }
    const StoreItem* good = GStoreAssets::findGood(itemId);
    if (good == nullptr) {
        fail(error, quoted(itemId) + " is the currency and has no price");
        return -1;
    }
    return good->price;
}

bool IAPManager::isAdFree() const {
    return qv::get<saved::AdFree>();
}

void IAPManager::announce(const std::string& itemId, std::int32_t balance, std::int32_t amountAdded) const {
    const auto kind = GStoreAssets::isCurrency(itemId) ? store::StoreEventListener::Kind::CurrencyBalanceChanged
                                                       : store::StoreEventListener::Kind::GoodBalanceChanged;
    store::StoreEventListener::announce(kind, itemId, balance, amountAdded);
}

void IAPManager::markChanged() {
    // Two marks, because they end differently: changed_ asks for a write at the next frame step
    // and is dropped by any flush, while unwritten_ stays until a write succeeds.
    changed_ = true;
    unwritten_ = true;
}

void IAPManager::update() {
    // A failed write waits for the next change or flush, not the next frame.
    if (changed_) {
        flush();
    }
}

void IAPManager::flush() {
    changed_ = false;
    // Before initialize() there is no file_ to write through.
    if (!initialized_ || !unwritten_) {
        return;
    }
    // A change of the saved data not written yet belongs to the same purchase or reward: the
    // store's write commits both.
    if (preferences_ != nullptr && preferences_->hasUnwritten()) {
        preferences_->flush();
        // Cleared through markWritten() when the store's write took the balances along; otherwise
        // the wallet writes them alone below.
        if (!unwritten_) {
            return;
        }
    }
    try {
        // If write throws, the assignment does not happen and unwritten_ stays true, as after a
        // write that returns false.
        unwritten_ = !file_->write(balances_);
    } catch (const std::exception& e) {
        // The frame step is a scheduler callback: nothing may leave it.
        logger().error("%s: the balances were not written: %s", __PRETTY_FUNCTION__, e.what());
    }
    if (unwritten_) {
        logger().error("%s: the balances stay in memory until the next change or flush", __PRETTY_FUNCTION__);
    }
}

}  // namespace fortara
