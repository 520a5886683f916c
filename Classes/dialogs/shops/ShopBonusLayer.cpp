/*
 * Turns a tap on a pack button into a coin purchase and a grant of boosters. The button's tag
 * gives the pack index, which selects the item id, the icon and the three amounts. The shop dialog
 * checks the room in the wallet and takes the coins, then this layer swaps the bought pack for its
 * boosters, shows the message and reports the sale. The dialog link must be set before a tap,
 * because without it nothing is bought.
 */
#include "dialogs/shops/ShopBonusLayer.h"

#include <new>

#include "constants/ShopPacks.h"
#include "dialogs/shops/ShopDialog.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "iap/IAPManager.h"
#include "managers/Breadcrumb.h"
#include "qv/core/Logger.h"
#include "qv/core/StringUtils.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutSelector.h"
#include "services/ClickSound.h"
#include "services/ServiceLocator.h"
#include "services/TrackHelper.h"

namespace fortara {

namespace {

constexpr LayoutSelector<ShopBonusLayer> kSelectors[] = {
    {"ShopBonusLayer::onButtonBuyClicked", &ShopBonusLayer::onButtonBuyClicked},
};

constexpr const char* kTimerItemId = "bonus_timer_id_key";
constexpr const char* kGrenadeItemId = "bonus_grenade_id_key";
constexpr const char* kHelmetItemId = "bonus_helmet_id_key";
constexpr const char* kConversionFormat = "conversion_buy_done_bonus_%s";

void trackBonusConversion(const char* word) {
    ServiceLocator::getAnalytics()->trackConversion(qv::core::format(kConversionFormat, word));
}

}  // namespace

ShopBonusLayer* ShopBonusLayer::create() {
    auto* layer = new (std::nothrow) ShopBonusLayer();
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

engine::NodeLoaderLibrary* ShopBonusLayer::createLoaderLibrary() {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithLayoutAndWidget);
    library->registerNodeLoader(kClassName, Loader::loader());
    return library;
}

ShopBonusLayer* ShopBonusLayer::openNode() {
    return readLayoutRoot<ShopBonusLayer>(createLoaderLibrary(), kLayoutFile);
}

void ShopBonusLayer::onButtonBuyClicked(engine::Ref* sender) {
    FORTARA_BREADCRUMB();
    playClick();
    auto* button = dynamic_cast<engine::Node*>(sender);
    // Tag 50 gives index 0 and tag 53 gives 3. A sender that is not a node gives -1, which the
    // range check below turns away.
    const int index = button ? button->getTag() - kFirstPackTag : -1;
    ShopDialog* shop = getDialog();
    // The layout carries only the four pack tags; anything else buys nothing.
    if (index < 0 || index >= static_cast<int>(BonusPackCount) || !shop) {
        qv::core::Logger::getSystemLogger().warn("ShopBonusLayer: no booster pack for this button");
        return;
    }
    index_ = index;
    itemId_ = std::string(BonusPackIds.at(index_));
    // timer, grenade, helmet
    const bool all = index_ == 3;
    // Index 1 gives 0 timers, 20 grenades and 0 helmets; index 3 gives 20 of each.
    const std::int32_t timer = index_ == 0 || all ? kPackBoosters : 0;
    const std::int32_t grenade = index_ == 1 || all ? kPackBoosters : 0;
    const std::int32_t helmet = index_ == 2 || all ? kPackBoosters : 0;
    // The order matters: the room check runs first and takes nothing, and the short circuit skips
    // the purchase when it fails. Asking after the purchase would leave coins spent on boosters
    // that the wallet cannot hold.
    if (!shop->checkGoodsFit({{kTimerItemId, timer}, {kGrenadeItemId, grenade}, {kHelmetItemId, helmet}}) ||
        !shop->checkBuyItem(itemId_)) {
        return;
    }
    // The pack is single-use: the unit the purchase added goes back out.
    IAPManager::getInstance().takeItemBalance(itemId_, 1);
    updateBonusBought(timer, grenade, helmet);
    const std::int32_t count = timer + grenade + helmet;
    // The message and the tracked count use the sum of the three kinds, so a single-kind pack
    // reads "+ 20" and the full pack "+ 60".
    shop->createDialogPurchaseSucs(std::string(BonusPackIcons.at(index_)), "+ " + std::to_string(count));
    TrackHelper::getInstance().trackEventItem(kTrackScreen, "item_buy_done", "sink_coin", "source_bonus", itemId_,
                                              count);
}

void ShopBonusLayer::updateBonusBought(std::int32_t timer, std::int32_t grenade, std::int32_t helmet) {
    FORTARA_BREADCRUMB();
    IAPManager& wallet = IAPManager::getInstance();
    wallet.giveItemBalance(kTimerItemId, timer);
    wallet.giveItemBalance(kGrenadeItemId, grenade);
    wallet.giveItemBalance(kHelmetItemId, helmet);
    // The conversions follow the amounts, not the pack index, so a kind with a zero amount sends
    // none.
    if (timer >= 1) {
        trackBonusConversion("dong_bang");
    }
    if (helmet >= 1) {
        trackBonusConversion("bat_tu");
    }
    if (grenade >= 1) {
        trackBonusConversion("huy_diet");
        // This one needs all three kinds, so the full pack sends four conversions in total: one
        // for each kind and this one on top.
        if (timer >= 1 && helmet >= 1) {
            trackBonusConversion("vo_dich");
        }
    }
}

void ShopBonusLayer::onEnter() {
    FORTARA_BREADCRUMB();
    ShopTabLayer::onEnter();
}

void ShopBonusLayer::onExit() {
    FORTARA_BREADCRUMB();
    ShopTabLayer::onExit();
}

void ShopBonusLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) { FORTARA_BREADCRUMB(); }

bool ShopBonusLayer::onAssignCCBMemberVariable(engine::Ref*, const char*, engine::Node*) { return false; }

engine::SEL_MenuHandler ShopBonusLayer::onResolveCCBCCMenuItemSelector(engine::Ref* target,
                                                                       const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

}  // namespace fortara
