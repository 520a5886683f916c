/*
 * Pays coins for a watched video and announces rises of the coin balance, as two separate steps
 * joined by the wallet. A tap starts the video, its result gives the coins, and the balance
 * listener then reports the rise, which shows the message. The listener is made in initWithParams
 * and the video component once the layout has loaded, so a change can be heard before a video can
 * be played.
 */
#include "dialogs/shops/ShopCoinLayer.h"

#include <new>

#include "Utils.h"
#include "constants/ShopPacks.h"
#include "dialogs/shops/ShopDialog.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/ui/Button.h"
#include "iap/IAPManager.h"
#include "iap/StoreEventListener.h"
#include "managers/Breadcrumb.h"
#include "online/DataManager.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "services/AdsInterface.h"
#include "services/ClickSound.h"
#include "services/RewardedVideoAdComponent.h"
#include "services/TrackHelper.h"

namespace fortara {

namespace {

constexpr LayoutSelector<ShopCoinLayer> kSelectors[] = {
    {"ShopCoinLayer::onButtonWatchAdClicked", &ShopCoinLayer::onButtonWatchAdClicked},
};

}  // namespace

ShopCoinLayer* ShopCoinLayer::create() {
    auto* layer = new (std::nothrow) ShopCoinLayer();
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

bool ShopCoinLayer::initWithParams() {
    ShopTabLayer::initWithParams();
    listener_ = std::make_unique<store::StoreEventListener>();
    // The callback holds a plain pointer to this layer. That works because the layer owns the
    // listener and drops it in its destructor; a listener kept elsewhere could call into a deleted
    // layer.
    listener_->setCurrencyBalanceChangedCallback(
        [this](const std::string&, std::int32_t, std::int32_t amountAdded) { onCoinsChanged(amountAdded); });
    return true;
}

// The listener goes first, so no change reaches a half-destroyed layer.
ShopCoinLayer::~ShopCoinLayer() { listener_.reset(); }

engine::NodeLoaderLibrary* ShopCoinLayer::createLoaderLibrary() {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithLayoutAndWidget);
    library->registerNodeLoader(kClassName, Loader::loader());
    return library;
}

ShopCoinLayer* ShopCoinLayer::openNode() { return readLayoutRoot<ShopCoinLayer>(createLoaderLibrary(), kLayoutFile); }

void ShopCoinLayer::onButtonWatchAdClicked(engine::Ref*) {
    FORTARA_BREADCRUMB();
    playClick();
    // The component is null until onNodeLoaded has run, and stays null if it could not be created;
    // a tap then plays the click and does nothing more.
    if (!video_) {
        return;
    }
    // The component drops the result when this layer has gone before the video ends.
    video_->setCallback([this](bool earned) { onVideoResult(earned); });
    video_->showAd();
}

void ShopCoinLayer::onVideoResult(bool earned) {
    if (!earned) {
        return;
    }
    // No message is shown here, because the balance change comes back through the listener to
    // onCoinsChanged. Adding one here would announce the same 5 coins twice.
    IAPManager::getInstance().giveItemBalance(ShopDialog::kCoinItemId, kVideoCoins);
    TrackHelper::getInstance().trackEventReward(kTrackScreen, "reward_claim", "reward_coin", kVideoCoins);
}

void ShopCoinLayer::onCoinsChanged(std::int32_t amountAdded) {
    // Only a rise is a reward: a take (or a refused one) must not read as "+ N".
    if (amountAdded <= 0) {
        return;
    }
    // Without a dialog link the message is skipped, but the event below is still sent. A rise of 5
    // shows "+ " followed by the converted number.
    if (ShopDialog* shop = getDialog()) {
        shop->createDialogPurchaseSucs(std::string(CoinPackIcons.at(0)),
                                       "+ " + Utils::convertNumberToText(amountAdded, false));
    }
    TrackHelper::getInstance().trackEventIAP(kTrackScreen, "iap_buy_done", "", "source_coin", "video_reward",
                                             amountAdded);
}

// ---- engine and layout hooks

void ShopCoinLayer::onEnter() {
    FORTARA_BREADCRUMB();
    ShopTabLayer::onEnter();
}

void ShopCoinLayer::onExit() {
    FORTARA_BREADCRUMB();
    ShopTabLayer::onExit();
}

void ShopCoinLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    FORTARA_BREADCRUMB();
    video_ = RewardedVideoAdComponent::create(AdsInterface::AdSpaceId::FreeRewardVideo,
                                              RewardedVideoAdComponent::AdMode::Anytime);
    if (video_) {
        video_->setScreenName(kTrackScreen);
        // The component is attached whatever the game mode, so the online branch below takes away
        // the buttons and not the component.
        addComponent(video_);
    }
    if (DataManager::getInstance().isModeOnline()) {
        // Either button may be null when the layout did not bind it, so each is tested on its own.
        for (engine::ui::Button* button : {buttonWatchAdTop_, buttonWatchAdBottom_}) {
            if (button) {
                button->setVisible(false);
            }
        }
    }
}

bool ShopCoinLayer::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this || !name) {
        return false;
    }
    // The first matching name ends the chain, and false tells the caller that no member here took
    // the node.
    return bindLayoutMember(name, "buttonWatchAdTop_", node, buttonWatchAdTop_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "buttonWatchAdBottom_", node, buttonWatchAdBottom_, __FILE__, __func__, __LINE__);
}

engine::SEL_MenuHandler ShopCoinLayer::onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

}  // namespace fortara
