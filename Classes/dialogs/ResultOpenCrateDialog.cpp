/*
 * Opens one crate: rolls its four rewards, pays them and shows each in its own row. All of this
 * happens while the layout is being read, so making the dialog through openNode is already the
 * opening, whether or not it is shown afterwards. The crate kind is checked first and then picks
 * the entries in the content tables. The rows are looked up next, and the rewards run in a fixed
 * order, each shielded from faults in the others. A row missing from the layout stays null, and
 * the display helpers skip it while the payment goes through.
 */
#include "dialogs/ResultOpenCrateDialog.h"

#include <exception>
#include <new>
#include <optional>
#include <vector>

#include "constants/Boosters.h"
#include "constants/Crates.h"
#include "constants/TankCatalogue.h"
#include "engine/base/Random.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/Sprite.h"
#include "iap/GStoreAssets.h"
#include "iap/IAPManager.h"
#include "managers/Breadcrumb.h"
#include "managers/TankOwnership.h"
#include "qv/core/Logger.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "services/TrackHelper.h"
#include "sprites/CrateItem.h"
#include "sprites/MultilingualText.h"
#include "sprites/level/LevelRandom.h"

namespace fortara {

namespace {

const qv::core::Logger& logger() { return qv::core::Logger::getSystemLogger(); }

// Rolls of this much or less out of 0..100 give a key of the crate's own kind.
constexpr int kOwnKeyRollMax = 30;
// A free crate's first roll below this (out of 0..100) raises its dollar maximum tenfold.
constexpr int kFreeJackpotRoll = 10;
// Raises the upper end of the dollar range only; the lower end stays.
constexpr int kFreeJackpotFactor = 10;
// Both ends can come up, so a roll has 101 possible values, not 100.
constexpr int kRollMax = 100;
// The tank roll uses a finer scale than the others, 0 to 1000, and tankDropGranted weighs it
// against the crate's chance.
constexpr int kTankRollMax = 1000;
// The five kinds a key can be of.
constexpr int kKeyKinds = 5;

// The player tanks each class covers, both ends included.
struct ClassRange {
    // Has to match the class text in CrateTankDrop exactly; a class without an entry here drops no
    // tank.
    std::string_view tankClass;
    int first;
    int last;
};
// The numbers index the tank icon, name and price tables. The classes differ in size: "S" draws
// from the four tanks 11 to 14, "SSS" from 19 and 20 only.
constexpr ClassRange kClassRanges[] = {
    {"B", 3, 6}, {"A", 7, 10}, {"S", 11, 14}, {"SS", 15, 18}, {"SSS", 19, 20},
};

// The process-wide shuffle generators, made on first use.
std::optional<LevelRandom>& boosterSlot() {
    static std::optional<LevelRandom> generator;
    return generator;
}
std::optional<LevelRandom>& keySlot() {
    static std::optional<LevelRandom> generator;
    return generator;
}
LevelRandom& generatorOf(std::optional<LevelRandom>& slot) {
    // Seeded once, then kept: later crates carry on the same random sequence instead of starting
    // again from the clock.
    if (!slot) {
        slot.emplace(LevelRandom::seededFromClock());
    }
    return *slot;
}

// Shows text as it stands: the text no longer follows language changes, which would put a key's
// text back over it.
void showPlain(MultilingualText* text, const std::string& value) {
    if (text) {
        text->setSwitcher(nullptr);
        text->setString(value);
    }
}

void showKey(MultilingualText* text, std::string_view key) {
    if (text) {
        text->setKey(std::string(key));
    }
}

void showFrame(engine::Sprite* icon, std::string_view frame) {
    if (icon) {
        icon->setSpriteFrame(std::string(frame));
    }
}

void tintBlack(engine::Sprite* icon) {
    if (icon) {
        icon->setColor(engine::Color3B::BLACK);
    }
}

// The content tables hold the five kinds for sale and the free crate; an empty slot has nothing.
bool isOpenable(CrateType type) {
    // Compares numeric values, so it relies on the kinds lying in one unbroken run from Bronze to
    // Free. A new kind outside that run would be refused.
    const auto kind = static_cast<std::int32_t>(type);
    return kind >= static_cast<std::int32_t>(CrateType::Bronze) && kind <= static_cast<std::int32_t>(CrateType::Free);
}

// Runs one reward so that a fault in it leaves the others paid and nothing leaves the layout read.
template <class F>
void guarded(const char* what, F&& pay) {
    try {
        // A throw ends this reward where it stands. What it had paid by then is kept, and the next
        // reward still runs.
        pay();
    } catch (const std::exception& error) {
        logger().error("ResultOpenCrateDialog: %s: %s", what, error.what());
    } catch (...) {
        logger().error("ResultOpenCrateDialog: %s: an unknown error", what);
    }
}

}  // namespace

// ---- building

ResultOpenCrateDialog* ResultOpenCrateDialog::create(CrateType type) {
    auto* dialog = new (std::nothrow) ResultOpenCrateDialog();
    if (!dialog) {
        return nullptr;
    }
    if (!dialog->initWithParams(type)) {
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

bool ResultOpenCrateDialog::initWithParams(CrateType type) {
    // Repeated here because create() can be called without going through openNode.
    if (!isOpenable(type)) {
        logger().error("%s: no crate of kind %d to open", __PRETTY_FUNCTION__, static_cast<int>(type));
        return false;
    }
    if (!DialogBase::init()) {
        return false;
    }
    crateType_ = type;
    return true;
}

ResultOpenCrateDialog* ResultOpenCrateDialog::openNode(CrateType type) {
    // Refused before the file is read: the reader would be handed no root to build on.
    if (!isOpenable(type)) {
        logger().error("%s: no crate of kind %d to open", __PRETTY_FUNCTION__, static_cast<int>(type));
        return nullptr;
    }
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithWidget);
    // The kind is captured by value, as the reader calls this function later, when it meets the
    // root node.
    library->registerNodeLoader(kClassName, Loader::create([type] { return ResultOpenCrateDialog::create(type); }));
    return readLayoutRoot<ResultOpenCrateDialog>(library, kLayoutFile);
}

// The next booster or key pick after this makes a fresh generator with a new clock seed.
void ResultOpenCrateDialog::resetShuffleGenerators() {
    boosterSlot().reset();
    keySlot().reset();
}

// ---- rows

engine::Sprite* ResultOpenCrateDialog::getRowIcon(int row) const {
    // Null both for a row number out of range and for a row the layout did not supply in full, so
    // callers have to allow for it.
    return row >= 0 && row < kRowCount ? icons_[static_cast<std::size_t>(row)] : nullptr;
}

MultilingualText* ResultOpenCrateDialog::getRowTitle(int row) const {
    return row >= 0 && row < kRowCount ? titles_[static_cast<std::size_t>(row)] : nullptr;
}

MultilingualText* ResultOpenCrateDialog::getRowValue(int row) const {
    return row >= 0 && row < kRowCount ? values_[static_cast<std::size_t>(row)] : nullptr;
}

// ---- rewards

void ResultOpenCrateDialog::generateCoinDollar() {
    FORTARA_BREADCRUMB();
    // A kind without an entry makes at() throw; the guard around the reward catches it before
    // anything is paid.
    const auto [coinMin, coinMax] = CrateCoinContent.at(crateType_);
    const auto [dollarMin, dollarMax] = CrateDollarContent.at(crateType_);
    engine::Sprite* icon = getRowIcon(CoinDollar);
    MultilingualText* title = getRowTitle(CoinDollar);
    MultilingualText* value = getRowValue(CoinDollar);
    IAPManager& wallet = IAPManager::getInstance();
    const TrackHelper& track = TrackHelper::getInstance();

    // A crate gives coins or dollars, never both: a coin maximum of 0 in the table marks a dollar
    // crate.
    if (coinMax >= 1) {
        const int amount = engine::random_int(coinMin, coinMax);
        showFrame(icon, kCoinFrame);
        showKey(title, kCoinTitleKey);
        showPlain(value, std::to_string(amount));
        wallet.giveItemBalance(std::string(GStoreAssets::CoinCurrencyItemId), amount);
        track.trackEventIAP(kTrackScreen, "iap_buy_done", "", "source_coin", "crate_coin", amount);
        return;
    }
    std::int32_t upper = dollarMax;
    // The kind is tested first, so other crates use up no roll here. For a free crate 9 wins and
    // 10 does not: 10 of the 101 values, a little under 10 %.
    if (crateType_ == CrateType::Free && engine::random_int(0, kRollMax) < kFreeJackpotRoll) {
        upper = dollarMax * kFreeJackpotFactor;
    }
    // With a table range of 5 to 50, a won jackpot draws from 5 to 500, so it can still turn out
    // small.
    const int amount = engine::random_int(dollarMin, upper);
    showFrame(icon, kDollarFrame);
    showKey(title, kDollarTitleKey);
    showPlain(value, std::to_string(amount));
    wallet.giveItemBalance(std::string(GStoreAssets::DollarItemId), amount);
    track.trackEventSoftCurrency(kTrackScreen, "soft_currency_done", "", "source_dollar", amount);
}

void ResultOpenCrateDialog::generateBooster() {
    FORTARA_BREADCRUMB();
    const auto [countMin, countMax] = CrateBoosterContent.at(crateType_);
    // The count is rolled before the kind and may be 0 if the table's minimum allows it.
    const int count = engine::random_int(countMin, countMax);
    // A copy, because the shuffle reorders the list in place. The first element afterwards is the
    // pick, and it indexes both the image and the item id table.
    std::vector<std::int32_t> boosters(BonusItemIndices.begin(), BonusItemIndices.end());
    generatorOf(boosterSlot()).shuffle(boosters);
    const auto booster = static_cast<std::size_t>(boosters.front());

    engine::Sprite* icon = getRowIcon(Booster);
    MultilingualText* value = getRowValue(Booster);
    showFrame(icon, BonusItemImages.at(booster));
    showPlain(value, std::to_string(count));
    if (count > 0) {
        IAPManager::getInstance().giveItemBalance(std::string(BonusItemIds.at(booster)), count);
        return;
    }
    // A count of 0 pays nothing: the picked booster stays visible as a black shape beside a grey
    // 0.
    tintBlack(icon);
    if (value) {
        value->setTextColor(engine::Color4B::GRAY);
    }
}

void ResultOpenCrateDialog::generateKey() {
    FORTARA_BREADCRUMB();
    engine::Sprite* icon = getRowIcon(Key);
    MultilingualText* title = getRowTitle(Key);
    MultilingualText* value = getRowValue(Key);
    // Free crates hold no key. Returning here also keeps the free kind out of the code below,
    // which treats the crate kind as a key kind.
    if (crateType_ == CrateType::Free) {
        tintBlack(icon);
        showPlain(title, kNothing);
        showPlain(value, kNothing);
        return;
    }
    // Crate kinds and key kinds share their numbers, so the crate's value is used as it is.
    const auto own = static_cast<std::int32_t>(crateType_);
    std::int32_t key = own;
    // A roll of 30 keeps the crate's own kind, 31 moves on to the others. That is 31 of 101 values
    // for the own kind, about 31 %, and about 17 % for each of the other four.
    if (engine::random_int(0, kRollMax) > kOwnKeyRollMax) {
        std::vector<std::int32_t> others;
        for (std::int32_t kind = 0; kind < kKeyKinds; ++kind) {
            // The own kind is left out, so this branch cannot return to it: crate kind 2 leaves 0,
            // 1, 3 and 4.
            if (kind != own) {
                others.push_back(kind);
            }
        }
        generatorOf(keySlot()).shuffle(others);
        key = others.front();
    }
    const auto keyType = static_cast<CrateType>(key);
    showFrame(icon, CrateKeyImages.at(keyType));
    showKey(title, kKeyTitleKey);
    showKey(value, CrateSceneKeys.at(keyType));
    CrateItem::setCrateKey(keyType, 1);
}

void ResultOpenCrateDialog::generateTank() {
    FORTARA_BREADCRUMB();
    const auto [chance, tankClass] = CrateTankDrop.at(crateType_);
    const ClassRange* range = nullptr;
    for (const ClassRange& entry : kClassRanges) {
        if (entry.tankClass == tankClass) {
            range = &entry;
        }
    }
    // The row is left as the layout made it, and no tank is rolled.
    if (!range) {
        logger().error("%s: no tank class \"%.*s\"", __PRETTY_FUNCTION__, static_cast<int>(tankClass.size()),
                       tankClass.data());
        return;
    }
    // The tank is picked before it is known whether it is won, because a lost roll still shows its
    // outline. Class "A" gives one of 7 to 10.
    const int tank = engine::random_int(range->first, range->last);
    const auto at = static_cast<std::size_t>(tank);
    engine::Sprite* icon = getRowIcon(Tank);
    MultilingualText* title = getRowTitle(Tank);
    MultilingualText* value = getRowValue(Tank);
    std::string caption = kTankTitleFormat;
    // The format must contain "%s". Without it find() gives npos and replace() throws, which would
    // end the reward before the roll.
    caption.replace(caption.find("%s"), 2, tankClass);
    showFrame(icon, TankIcons.at(at));
    showPlain(title, caption);
    showPlain(value, std::string(TankNames.at(at)));

    const int roll = engine::random_int(0, kTankRollMax);
    // A chance of 0 never wins: compared alone, its product 0 would still win on a roll of 0.
    const bool won = chance > 0.f && tankDropGranted(chance, roll);
    if (!won) {
        // The picture of the tank that was missed stays as a black shape, while its class and name
        // are replaced.
        tintBlack(icon);
        showPlain(title, kNothing);
        showPlain(value, kNothing);
        // Writes into the booster's row, so this reward has to run after generateBooster, which
        // would otherwise put its count back over the text.
        if (crateType_ == CrateType::Free) {
            showPlain(getRowTitle(Booster), kNothing);
            showPlain(getRowValue(Booster), kNothing);
        }
        return;
    }
    if (TankOwnership::unlockTank(tank)) {
        return;  // new: owned from now on, nothing more to pay
    }
    // A tank the player already owns is paid out as its full price in coins instead.
    const std::int32_t price = TankPrices.at(at);
    IAPManager::getInstance().giveItemBalance(std::string(GStoreAssets::CoinCurrencyItemId), price);
    TrackHelper::getInstance().trackEventIAP(kTrackScreen, "iap_buy_done", "", "source_coin", "crate_coin", price);
    // Only the notice depends on the label; the coins have been paid by now.
    if (textTankAlreadyOwned_) {
        textTankAlreadyOwned_->setFormat({std::to_string(price)});
        textTankAlreadyOwned_->setVisible(true);
    }
}

// ---- layout hooks

void ResultOpenCrateDialog::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    FORTARA_BREADCRUMB();
    for (int row = 0; row < kRowCount; ++row) {
        const auto at = static_cast<std::size_t>(row);
        // Rows are found by tag: row 2 is the child tagged kRowTagBase + 2. Without rightContent_
        // all rows count as missing.
        engine::Node* node = rightContent_ ? rightContent_->getChildByTag(kRowTagBase + row) : nullptr;
        auto* icon = node ? dynamic_cast<engine::Sprite*>(node->getChildByTag(kIconTag)) : nullptr;
        auto* title = node ? dynamic_cast<MultilingualText*>(node->getChildByTag(kTitleTag)) : nullptr;
        auto* value = node ? dynamic_cast<MultilingualText*>(node->getChildByTag(kValueTag)) : nullptr;
        if (!icon || !title || !value) {
            // The crate is being opened all the same: the row's reward is paid, only not shown.
            logger().error("%s: the layout's row %d (tag %d) is missing or lacks its icon, title or value; not shown",
                           __PRETTY_FUNCTION__, row, kRowTagBase + row);
            if (node) {
                node->setVisible(false);
            }
            continue;
        }
        // Stored only when all three parts were found, so a row is shown whole or not at all.
        icons_[at] = icon;
        titles_[at] = title;
        values_[at] = value;
    }
    if (spriteSelectedCrate_) {
        spriteSelectedCrate_->setSpriteFrame(std::string(CrateOpenImages.at(crateType_)));
    }
    showKey(textSelectedCrate_, CrateSceneKeys.at(crateType_));

    // Runs after the rows are filled in, since the rewards write to them at once. The tank comes
    // last because it may overwrite the booster's texts. Each call pays for real, so this hook
    // must run once per crate.
    guarded("coins or dollars", [this] { generateCoinDollar(); });
    guarded("booster", [this] { generateBooster(); });
    guarded("key", [this] { generateKey(); });
    guarded("tank", [this] { generateTank(); });
}

bool ResultOpenCrateDialog::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    // Names meant for another target are left to that target.
    if (target != this || !name) {
        return false;
    }
    return bindLayoutMember(name, "spriteSelectedCrate_", node, spriteSelectedCrate_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "textSelectedCrate_", node, textSelectedCrate_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "rightContent_", node, rightContent_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "textTankAlreadyOwned_", node, textTankAlreadyOwned_, __FILE__, __func__, __LINE__);
}

engine::SEL_MenuHandler ResultOpenCrateDialog::onResolveCCBCCMenuItemSelector(engine::Ref*, const char*) {
    return nullptr;
}

engine::SEL_CCControlHandler ResultOpenCrateDialog::onResolveCCBCCControlSelector(engine::Ref*, const char*) {
    return nullptr;
}

}  // namespace fortara
