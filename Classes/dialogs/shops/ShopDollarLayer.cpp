/*
 * Turns a press on a pack button into a purchase: the button's tag selects the pack, ShopDialog
 * checks and charges, IAPManager moves the balances and TrackHelper reports the sale. openNode
 * builds the tab from its layout file; the shop must then be linked with setDialog, because a
 * press without it buys nothing. The pack tables are parallel arrays read with one index, so their
 * order has to match.
 */
#include "dialogs/shops/ShopDollarLayer.h"

#include <new>

#include "Utils.h"
#include "constants/ShopPacks.h"
#include "dialogs/shops/ShopDialog.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "iap/IAPManager.h"
#include "managers/Breadcrumb.h"
#include "qv/core/Logger.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutSelector.h"
#include "services/ClickSound.h"
#include "services/ServiceLocator.h"
#include "services/TrackHelper.h"

namespace fortara {

namespace {

constexpr LayoutSelector<ShopDollarLayer> kSelectors[] = {
    {"ShopDollarLayer::onButtonBuyClicked", &ShopDollarLayer::onButtonBuyClicked},
};

// Ties the reported prices to the pack count, so an index that passes the range check in
// onButtonBuyClicked also fits kReportedPrices.
static_assert(ShopDollarLayer::kReportedPrices.size() == DollarPackCount);

}  // namespace

ShopDollarLayer* ShopDollarLayer::create() {
    auto* layer = new (std::nothrow) ShopDollarLayer();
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

engine::NodeLoaderLibrary* ShopDollarLayer::createLoaderLibrary() {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithLayoutAndWidget);
    library->registerNodeLoader(kClassName, Loader::loader());
    return library;
}

ShopDollarLayer* ShopDollarLayer::openNode() {
    return readLayoutRoot<ShopDollarLayer>(createLoaderLibrary(), kLayoutFile);
}

void ShopDollarLayer::onButtonBuyClicked(engine::Ref* sender) {
    FORTARA_BREADCRUMB();
    playClick();
    auto* button = dynamic_cast<engine::Node*>(sender);
    // A sender that is not a node gives -1, which the range check refuses. Tag 42 gives index 2,
    // while tags 39 and 44 give -1 and 4 and are refused too.
    const int index = button ? button->getTag() - kFirstPackTag : -1;
    ShopDialog* shop = getDialog();
    // The layout carries only the four pack tags; anything else buys nothing.
    if (index < 0 || index >= static_cast<int>(DollarPackCount) || !shop) {
        qv::core::Logger::getSystemLogger().warn("ShopDollarLayer: no dollar pack for this button");
        return;
    }
    index_ = index;
    itemId_ = std::string(DollarPackIds.at(index_));
    const std::int32_t dollars = DollarPackAmounts.at(index_);
    // Room for the dollars is tested first: when they do not fit, && stops there and checkBuyItem,
    // which takes the coins, is not reached.
    if (!shop->checkGoodsFit({{std::string(ShopDialog::kDollarItemId), dollars}}) || !shop->checkBuyItem(itemId_)) {
        return;
    }
    IAPManager& wallet = IAPManager::getInstance();
    wallet.giveItemBalance(ShopDialog::kDollarItemId, dollars);
    shop->createDialogPurchaseSucs(std::string(DollarPackIcons.at(index_)),
                                   "+ " + Utils::convertNumberToText(dollars, false));
    // The pack is single-use: the unit the purchase added goes back out.
    wallet.takeItemBalance(itemId_, 1);
    ServiceLocator::getAnalytics()->trackConversion("conversion_buy_done_dollar");
    const TrackHelper& track = TrackHelper::getInstance();
    // The price sent comes from kReportedPrices, so a new catalogue price does not change it; pack
    // index 2 reports 200.
    track.trackEventIAP(kTrackScreen, "iap_buy_done", "sink_coin", "", itemId_, kReportedPrices.at(index_));
    track.trackEventSoftCurrency(kTrackScreen, "soft_currency_done", "", "source_dollar", dollars);
}

void ShopDollarLayer::onEnter() {
    FORTARA_BREADCRUMB();
    ShopTabLayer::onEnter();
}

void ShopDollarLayer::onExit() {
    FORTARA_BREADCRUMB();
    ShopTabLayer::onExit();
}

void ShopDollarLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) { FORTARA_BREADCRUMB(); }

// The buttons are told apart by tag, so no layout member needs binding here.
bool ShopDollarLayer::onAssignCCBMemberVariable(engine::Ref*, const char*, engine::Node*) { return false; }

engine::SEL_MenuHandler ShopDollarLayer::onResolveCCBCCMenuItemSelector(engine::Ref* target,
                                                                        const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

}  // namespace fortara
