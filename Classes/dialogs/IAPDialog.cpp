/*
 * Offers free coins for a rewarded video and announces a rise of the coin balance. Paying and
 * announcing are not linked directly: a video watched to the end raises the wallet balance, and
 * the message comes from the store listener set up in init, so a rise from another source is
 * announced as well. The layout reader makes the dialog through create, binds its text and then
 * calls onNodeLoaded, which fills the text and attaches the video component. A dialog made by
 * create alone therefore listens to the balance but has no video to show.
 */
#include "dialogs/IAPDialog.h"

#include <new>

#include "constants/ShopPacks.h"
#include "dialogs/InfoDialog.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "iap/IAPManager.h"
#include "iap/StoreEventListener.h"
#include "managers/Breadcrumb.h"
#include "qv/core/Logger.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "services/AdsInterface.h"
#include "services/ClickSound.h"
#include "services/RewardedVideoAdComponent.h"
#include "sprites/MultilingualText.h"

namespace fortara {

namespace {

constexpr LayoutSelector<IAPDialog> kSelectors[] = {
    {"IAPDialog::onFreeClicked", &IAPDialog::onFreeClicked},
};

constexpr const char* kCoinItemId = "coin_currency_item_id_key";

}  // namespace

IAPDialog* IAPDialog::create() {
    auto* dialog = new (std::nothrow) IAPDialog();
    if (!dialog) {
        return nullptr;
    }
    if (!dialog->init()) {
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

bool IAPDialog::init() {
    if (!DialogBase::init()) {
        return false;
    }
    // Made once the base set-up has succeeded. The callback holds a bare this, which holds good
    // because the dialog owns the listener and drops it first in its destructor.
    listener_ = std::make_unique<store::StoreEventListener>();
    listener_->setCurrencyBalanceChangedCallback(
        [this](const std::string&, std::int32_t, std::int32_t amountAdded) { onCoinsChanged(amountAdded); });
    return true;
}

// The listener goes first, so no change reaches a half-destroyed dialog.
IAPDialog::~IAPDialog() { listener_.reset(); }

engine::NodeLoaderLibrary* IAPDialog::createLoaderLibrary() {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithWidget);
    library->registerNodeLoader(kClassName, Loader::loader());
    return library;
}

IAPDialog* IAPDialog::openNode() { return readLayoutRoot<IAPDialog>(createLoaderLibrary(), kLayoutFile); }

void IAPDialog::onFreeClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    // Null until the layout has loaded, and after that too when the component could not be made;
    // the click then sounds and nothing more happens.
    if (!video_) {
        return;
    }
    // The component drops the result when this dialog has gone before the video ends.
    video_->setCallback([this](bool earned) { onVideoResult(earned); });
    video_->showAd();
}

void IAPDialog::onVideoResult(bool earned) {
    // A video broken off pays nothing. No message is shown from here: the payment of 5 comes back
    // through the listener as amountAdded 5, and onCoinsChanged shows "+ 5".
    if (earned) {
        IAPManager::getInstance().giveItemBalance(kCoinItemId, kVideoCoins);
    }
}

void IAPDialog::onCoinsChanged(std::int32_t amountAdded) {
    // Only a rise is news here: a take (or a refused one) must not read as "+ N".
    if (amountAdded <= 0) {
        return;
    }
    InfoDialog* message = InfoDialog::openNode();
    if (!message) {
        qv::core::Logger::getSystemLogger().error("IAPDialog: no message dialog for the coins added");
        return;
    }
    // Icon and text must be set before show, because InfoDialog measures its content and fixes its
    // size when it is about to be shown.
    message->setPurchaseType(PurchaseType::Frame, std::string(CoinPackIcons.at(0)));
    message->setContent("+ " + std::to_string(amountAdded));
    message->show(qv::stagekit::Dialog::TopLevel);
}

// ---- engine and layout hooks

void IAPDialog::resume() {
    FORTARA_BREADCRUMB();
    DialogBase::resume();
}

void IAPDialog::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    FORTARA_BREADCRUMB();
    if (_textFreePack) {
        _textFreePack->setKey(kAmountKey);
        _textFreePack->setFormat({std::to_string(kVideoCoins)});
    }
    // The dialog owns the component once it is added; video_ is a plain pointer beside that
    // ownership and must not be deleted here.
    video_ = RewardedVideoAdComponent::create(AdsInterface::AdSpaceId::FreeRewardVideo,
                                              RewardedVideoAdComponent::AdMode::Anytime);
    if (video_) {
        addComponent(video_);
    }
}

bool IAPDialog::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this || !name) {
        return false;
    }
    return bindLayoutMember(name, "_textFreePack", node, _textFreePack, __FILE__, __func__, __LINE__);
}

engine::SEL_MenuHandler IAPDialog::onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

engine::SEL_CCControlHandler IAPDialog::onResolveCCBCCControlSelector(engine::Ref*, const char*) { return nullptr; }

}  // namespace fortara
