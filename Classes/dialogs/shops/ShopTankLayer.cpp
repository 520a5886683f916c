/*
 * Builds the tank row with the day's discounts and carries out tank purchases. onNodeLoaded runs
 * the set-up in order: it copies the owned-tank table, gets the offers, then builds the cells from
 * both. Offers come through parseOffers when saved and through getJsonPackage when drawn, and both
 * give the same shape. A cell's press comes back through buyItemTank, which charges through
 * ShopDialog, unlocks through TankOwnership and refreshes tankOwners_.
 */
#include "dialogs/shops/ShopTankLayer.h"

#include <cstddef>
#include <limits>
#include <new>

#include "constants/DailyTankOffers.h"
#include "constants/TankCatalogue.h"
#include "dialogs/shops/ShopDialog.h"
#include "dialogs/shops/ShopItemTank.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/ui/Widget.h"
#include "iap/IAPManager.h"
#include "managers/Breadcrumb.h"
#include "managers/Preferences.h"
#include "managers/SavedTables.h"
#include "managers/TankOwnership.h"
#include "qv/core/Logger.h"
#include "qv/core/StringUtils.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "services/ClickSound.h"
#include "services/ServiceLocator.h"
#include "services/TrackHelper.h"

namespace fortara {

namespace {

using nlohmann::json;

// Offers are written and read back under these two keys; renaming one would make offers already
// saved fail parseOffers and be redrawn.
constexpr const char* kKeyIndex = "Index";
constexpr const char* kKeySaleOff = "SaleOff";
// Saved item 34 before any draw.
constexpr const char* kNoOffers = "0";
constexpr const char* kConversion = "conversion_buy_done_tank";
constexpr const char* kItemNameFormat = "tank_index_%d";
// A percent off outside 0 to 100 would make a negative price (or overflow the product), so a
// saved offer with one is as damaged as one naming no player tank.
constexpr std::int64_t kMostPercentOff = 100;

const qv::core::Logger& logger() { return qv::core::Logger::getSystemLogger(); }

bool isInt32(const json& value) {
    if (!value.is_number_integer()) {
        return false;
    }
    // Unsigned values are compared in their own type, because one above the int64 range would wrap
    // when read as signed: 18446744073709551615 would become -1 and pass.
    if (value.is_number_unsigned()) {
        return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    }
    const auto v = value.get<std::int64_t>();
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

int today() { return engine::Clock::get().localDate().day; }

}  // namespace

// ---- building

ShopTankLayer* ShopTankLayer::create() {
    auto* layer = new (std::nothrow) ShopTankLayer();
    if (!layer) {
        return nullptr;
    }
    if (!layer->initWithParams()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

engine::NodeLoaderLibrary* ShopTankLayer::createLoaderLibrary() {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithLayoutAndWidget);
    library->registerNodeLoader(kClassName, Loader::loader());
    return library;
}

ShopTankLayer* ShopTankLayer::openNode() { return readLayoutRoot<ShopTankLayer>(createLoaderLibrary(), kLayoutFile); }

ShopItemTank* ShopTankLayer::getCell(int tankIndex) const {
    if (!widgetContent_) {
        return nullptr;
    }
    return dynamic_cast<ShopItemTank*>(widgetContent_->getChildByTag(kFirstCellTag + tankIndex));
}

// ---- offers

std::optional<json> ShopTankLayer::parseOffers(const std::string& text) {
    // With exceptions turned off, malformed text gives a discarded value instead of throwing. The
    // conditions below run left to right, so saved[0] is read only once the value is known to be
    // an array of the right length.
    const json saved = json::parse(text, nullptr, false);
    if (saved.is_discarded() || !saved.is_array() || saved.size() != DailyTankOfferCount + 1 || !isInt32(saved[0])) {
        return std::nullopt;
    }
    json offers = json::array({saved[0].get<std::int32_t>()});
    for (std::size_t k = 1; k < saved.size(); ++k) {
        const json& offer = saved[k];
        // The contains tests must come before the lookups, because operator[] on a const json must
        // not be given a missing key.
        if (!offer.is_object() || !offer.contains(kKeyIndex) || !offer.contains(kKeySaleOff) ||
            !isInt32(offer[kKeyIndex]) || !isInt32(offer[kKeySaleOff])) {
            return std::nullopt;
        }
        const auto index = offer[kKeyIndex].get<std::int32_t>();
        const auto percent = offer[kKeySaleOff].get<std::int32_t>();
        if (!TankOwnership::isPlayerTank(index) || percent < 0 || percent > kMostPercentOff) {
            return std::nullopt;
        }
        offers.push_back(json{{kKeyIndex, index}, {kKeySaleOff, percent}});
    }
    return offers;
}

void ShopTankLayer::randomTankPackage() {
    const std::string text = qv::get<saved::TankOffers>();
    const int day = today();
    // Handled before parsing: "0" is valid JSON but no array, so parseOffers would refuse it and a
    // first visit would be logged as damage.
    if (text == kNoOffers) {
        makeDailyTankPackages(day);
        return;
    }
    std::optional<json> saved = parseOffers(text);
    if (!saved) {
        logger().error("ShopTankLayer: the saved daily offers are damaged; new ones are drawn");
        makeDailyTankPackages(day);
        return;
    }
    // Only the day of the month is kept, so offers of the 5th come back on a later month's 5th.
    if ((*saved)[0].get<std::int32_t>() == day) {
        offers_ = std::move(*saved);
        return;
    }
    makeDailyTankPackages(day);
}

void ShopTankLayer::makeDailyTankPackages(int day) {
    // The day takes slot 0, so offer k lands in slot k + 1; parseOffers and loadListTanks
    // therefore start reading offers at 1.
    offers_ = json::array({day});
    for (std::size_t k = 0; k < DailyTankOfferCount; ++k) {
        const auto& range = DailyTankPackRanges[k];
        offers_.push_back(getJsonPackage({range.first, range.second}, DailyTankPackDiscounts[k]));
    }
    qv::set<saved::TankOffers>(SavedTables::store(offers_));
}

json ShopTankLayer::getJsonPackage(const std::vector<int>& range, int percent) {
    // A short range still gives a well-formed offer: {7} gives tank 7 and an empty one gives tank
    // 0.
    if (range.size() < 2) {
        logger().error("ShopTankLayer: an offer range needs both ends");
        return json{{kKeyIndex, range.empty() ? 0 : range.front()}, {kKeySaleOff, percent}};
    }
    return json{{kKeyIndex, engine::random_int(range[0], range[1])}, {kKeySaleOff, percent}};
}

// ---- the row

void ShopTankLayer::loadListTanks() {
    FORTARA_BREADCRUMB();
    std::vector<int> percents(PlayerTankCount, 0);
    for (std::size_t k = 1; k < offers_.size(); ++k) {
        const int index = offers_[k][kKeyIndex].get<int>();
        // The offers were checked when read or drawn from the catalogue; this keeps the table
        // safe from any other copy.
        if (TankOwnership::isPlayerTank(index)) {
            // A tank named by two offers keeps the later percent; tanks with no offer stay at 0,
            // which loadContent takes as no sale.
            percents[static_cast<std::size_t>(index)] = offers_[k][kKeySaleOff].get<int>();
        }
    }
    if (!widgetContent_) {
        return;  // the layout lacked it (its assertion line is written)
    }
    const engine::Size size = widgetContent_->getContentSize();
    widgetContent_->setContentSize(engine::Size(kCellStep * static_cast<float>(PlayerTankCount), size.height));
    for (int j = 0; j < static_cast<int>(PlayerTankCount); ++j) {
        ShopItemTank* cell = ShopItemTank::node();
        // Place and tag come from j, not from the number of cells added, so a failed cell leaves a
        // gap and the others keep their slots.
        if (!cell) {
            logger().error("ShopTankLayer: no cell for tank %d", j);
            continue;
        }
        // Cell 2 sits at x = 2 x 98.4 + 8.2 = 205 and carries tag 62.
        cell->setPosition(engine::Vec2(static_cast<float>(j) * kCellStep + kCellLeft, kCellY));
        cell->setTag(kFirstCellTag + j);
        cell->loadContent(j, TankOwnership::isOwned(tankOwners_, j), percents[static_cast<std::size_t>(j)]);
        cell->setShopTankLayer(this);
        // Earlier cells are not cleared, so a second call would lay another row over the first
        // with the same tags.
        widgetContent_->addChild(cell);
    }
}

bool ShopTankLayer::isTankOwned(int tankIndex) const { return TankOwnership::isOwned(tankOwners_, tankIndex); }

bool ShopTankLayer::buyItemTank(int price, int tankIndex) {
    FORTARA_BREADCRUMB();
    playClick();
    ShopDialog* shop = getDialog();
    if (!shop || !TankOwnership::isPlayerTank(tankIndex)) {
        logger().error("ShopTankLayer: tank %d cannot be bought here", tankIndex);
        return false;
    }
    // Another screen may have given the tank since the tab was built: it is not paid for twice.
    tankOwners_ = TankOwnership::stored();
    // This refusal leaves tankOwners_ refreshed, so the cell's follow-up call to isTankOwned sees
    // the tank as owned and disables its buttons.
    if (isTankOwned(tankIndex)) {
        return false;
    }
    if (!shop->checkCoinBuyItem(price)) {
        return false;
    }
    // The coins are already taken here, so a failed unlock has to give back the same price before
    // returning false.
    if (!TankOwnership::unlockTank(tankIndex)) {
        IAPManager::getInstance().giveItemBalance(ShopDialog::kCoinItemId, price);
        logger().error("ShopTankLayer: tank %d was not made owned; its coins went back", tankIndex);
        return false;
    }
    // The copy read above predates the unlock; without this second read isTankOwned would still
    // deny the tank just bought.
    tankOwners_ = TankOwnership::stored();
    shop->createDialogPurchaseSucs(std::string(TankIcons[static_cast<std::size_t>(tankIndex)]), "");
    qv::set<saved::TankOffers>(SavedTables::store(offers_));
    ServiceLocator::getAnalytics()->trackConversion(kConversion);
    TrackHelper::getInstance().trackEventItem(kTrackScreen, "item_buy_done", "sink_coin", "source_tank",
                                              qv::core::format(kItemNameFormat, tankIndex), 1);
    return true;
}

// ---- engine and layout hooks

void ShopTankLayer::onEnter() {
    FORTARA_BREADCRUMB();
    ShopTabLayer::onEnter();
}

void ShopTankLayer::onExit() {
    FORTARA_BREADCRUMB();
    ShopTabLayer::onExit();
}

void ShopTankLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    FORTARA_BREADCRUMB();
    // Both copies must be ready before loadListTanks, which reads them for each cell's owned flag
    // and percent. widgetContent_ has to be bound by then as well, or no cells are built.
    tankOwners_ = Preferences::getInstance().getDataTankOwners();
    randomTankPackage();
    loadListTanks();
}

bool ShopTankLayer::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this || !name) {
        return false;
    }
    return bindLayoutMember(name, "widgetContent_", node, widgetContent_, __FILE__, __func__, __LINE__);
}

// The tab has no menu selectors of its own; the buy buttons belong to the cells, and ShopItemTank
// resolves theirs.
engine::SEL_MenuHandler ShopTankLayer::onResolveCCBCCMenuItemSelector(engine::Ref*, const char*) { return nullptr; }

}  // namespace fortara
