/*
 * Runs one booster of the stage-start row, moving a single unit between the player's stock and a
 * bought-booster record. The layout reader binds the members and attaches the video component, the
 * owner sets kind, item id, index and total, and entering the scene draws the result. A tap then
 * puts the unit back, takes one from stock, or opens a question whose coin and video answers both
 * end in select(). The wallet, total_, selected_ and the saved record describe the same unit and
 * have to change together.
 */
#include "sprites/BigBonusItem.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <string>

#include "constants/Boosters.h"
#include "dialogs/DialogFactory.h"
#include "dialogs/InfoDialog.h"
#include "dialogs/shops/ShopDialog.h"
#include "engine/base/RefPtr.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "iap/IAPManager.h"
#include "managers/Breadcrumb.h"
#include "managers/Preferences.h"
#include "qv/core/Logger.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "services/ClickSound.h"
#include "services/MultiAnalytics.h"
#include "services/ServiceLocator.h"
#include "services/TrackHelper.h"

namespace fortara {

namespace {

// The text must match the handler name stored in the layout file, or the button finds no handler.
constexpr LayoutSelector<BigBonusItem> kSelectors[] = {
    {"BigBonusItem::onBuyClicked", &BigBonusItem::onBuyClicked},
};

// Bit k set: a booster of kind k waits for the in-game picker (grenade, helmet, shovel, timer,
// small); tank, ship and the money kinds act when the stage starts.
constexpr std::uint32_t kKeepMask = 0x417;
// Also keeps the shift below within the mask's 32 bits.
constexpr std::int32_t kLastKeepKind = 10;

const engine::Color3B kSelectedColour(255, 215, 0);
const engine::Color3B kUnselectedColour(255, 255, 255);

constexpr const char* kTrackCategory = "dialog_stage_start";
// Every booster costs this many coins; the purchase event reports it.
constexpr std::int32_t kCoinAmount = 5;

const qv::core::Logger& logger() { return qv::core::Logger::getSystemLogger(); }

std::string imageOf(std::int32_t index) {
    // Checked while still signed, as a negative index would turn into a huge one in the cast. An
    // empty result means "no picture" to the callers here.
    if (index < 0 || index >= static_cast<std::int32_t>(BoosterCount)) {
        return {};
    }
    return std::string(BonusItemImages[static_cast<std::size_t>(index)]);
}

}  // namespace

// ---- building

BigBonusItem* BigBonusItem::create() {
    auto* item = new (std::nothrow) BigBonusItem();
    if (!item) {
        return nullptr;
    }
    // Until autorelease() nothing else owns the item, so a failed init deletes it directly.
    if (!item->init()) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

BigBonusItem* BigBonusItem::node() {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::Basic);
    // The root class must be registered before the file is read, so that the reader builds a
    // BigBonusItem for it.
    library->registerNodeLoader(kClassName, Loader::create([] { return BigBonusItem::create(); }));
    return readLayoutRoot<BigBonusItem>(library, kLayoutFile);
}

bool BigBonusItem::keepsForPicker(BonusType type) {
    const auto kind = static_cast<std::int32_t>(type);
    // 0x417 has bits 0, 1, 2, 4 and 10 set. Kind 4 gives 0x417 >> 4 = 0x41, whose low bit is set,
    // so it waits; kind 3 gives 0x82, so it doesn't.
    return kind >= 0 && kind <= kLastKeepKind && ((kKeepMask >> kind) & 1u) != 0;
}

void BigBonusItem::setTotalItem(std::int32_t total) {
    total_ = total;
    updateTextTotal();
}

// ---- drawing

void BigBonusItem::updateTextTotal() {
    if (!textTotal_) {
        return;
    }
    char text[32];
    if (selected_) {
        // The taken unit has already left total_, so it is added back for display: a stock of 3
        // shows "0/3", and after a tap total_ is 2 and the text is "1/3".
        std::snprintf(text, sizeof text, "%d/%d", 1, total_ + 1);
    } else if (total_ != 0) {
        std::snprintf(text, sizeof text, "%d/%d", 0, total_);
    } else {
        std::snprintf(text, sizeof text, "0");
    }
    textTotal_->setString(text);
}

// Only redraws from selected_ and total_; it moves no stock and can be repeated freely.
void BigBonusItem::confirmPurchase() {
    const engine::Color3B& colour = selected_ ? kSelectedColour : kUnselectedColour;
    if (icon_) {
        icon_->setColor(colour);
    }
    if (backGroundText_) {
        backGroundText_->setColor(colour);
    }
    if (textTotal_) {
        textTotal_->setColor(colour);
    }
    updateTextTotal();
}

// Uses the index as it is now, so the index has to be set before the item enters the scene;
// setting it later redraws nothing by itself.
void BigBonusItem::setupItem() {
    const std::string image = imageOf(indexConfig_);
    if (icon_ && !image.empty()) {
        icon_->setSpriteFrame(kIconPrefix + image);
    }
    confirmPurchase();
}

// ---- taps

void BigBonusItem::select() {
    // Moves no stock: the caller has already taken the unit out of the wallet, or it never went
    // in, as with a video. Calling this twice would save two records for one unit.
    selected_ = true;
    confirmPurchase();
    Preferences::getInstance().saveBoughtBonus(BoughtBonus{itemId_, type_, keepsForPicker(type_), indexConfig_});
}

void BigBonusItem::onBuyClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    IAPManager& wallet = IAPManager::getInstance();
    // Putting back always adds to stock, wherever the unit came from. One won by video with an
    // empty stock shows "1/1", and after the next tap "0/1", now a stock unit. The record goes
    // too, or the stage would still use the booster.
    if (selected_) {
        selected_ = false;
        ++total_;
        wallet.giveItemBalance(itemId_, 1);
        Preferences::getInstance().clearBoughtBonusByItemID(itemId_);
    } else if (total_ > 0) {
        --total_;
        wallet.takeItemBalance(itemId_, 1);
        select();
    } else {
        showQuestionBuyDialog();
    }
    // Needed for the put-back branch, which has not redrawn yet; after the other two it repeats
    // the same drawing.
    confirmPurchase();
}

void BigBonusItem::showQuestionBuyDialog() {
    // The question may outlive the item (the dialog closed under it); its actions keep it.
    const engine::RefPtr<BigBonusItem> self(this);
    InfoDialog* question = DialogFactory::createBuyItemDialog(
        indexConfig_, itemId_, std::to_string(price_), imageOf(indexConfig_),
        [self](InfoDialog* dialog) { self->onCoinChosen(dialog); },
        [self](InfoDialog* dialog) { self->onFreeChosen(dialog); });
    if (!question) {
        logger().error("BigBonusItem: no buy question for %s", itemId_.c_str());
        return;
    }
    question->show(qv::stagekit::Dialog::TopLevel);
}

void BigBonusItem::onCoinChosen(InfoDialog* question) {
    if (question) {
        question->hide();
    }
    if (selected_) {
        return;  // a second answer of the same question
    }
    IAPManager& wallet = IAPManager::getInstance();
    const TrackHelper& track = TrackHelper::getInstance();
    const auto stage = static_cast<std::uint64_t>(levelMap_ < 0 ? 0 : levelMap_);
    // Checked before buying so that a player short of coins is led to the coin shop. The error
    // event is sent even when no shop could be made.
    if (!wallet.canAfford(itemId_)) {
        // The item stays unselected.
        if (ShopDialog* shop = DialogFactory::createShopDialog()) {
            shop->showTabCoin();
            shop->show(qv::stagekit::Dialog::TopLevel);
            track.trackEventOpen(kTrackCategory, "dialog_shop_coin");
        }
        track.trackEventBooster(kTrackCategory, "booster_buy_error", "sink_coin", itemId_, stage);
        return;
    }
    // Only a purchase that added the unit may select: a refused one must not give a booster
    // nor take a unit out of an empty stock.
    const std::int32_t before = wallet.getItemBalance(itemId_);
    std::string error;
    wallet.buyItem(itemId_, &error);
    // Both signs of success are required: with 0 before, the balance must now be exactly 1 and the
    // error text empty.
    if (!error.empty() || wallet.getItemBalance(itemId_) != before + 1) {
        logger().warn("BigBonusItem: the wallet refused %s: %s", itemId_.c_str(), error.c_str());
        track.trackEventBooster(kTrackCategory, "booster_buy_error", "sink_coin", itemId_, stage);
        return;
    }
    // The bought unit leaves the stock at once, because it goes into the record. The wallet is
    // back at its earlier balance, so total_ needs no change and the counter reads "1/1" for an
    // empty stock.
    wallet.takeItemBalance(itemId_, 1);
    select();
    track.trackEventIAP(kTrackCategory, "iap_buy_done", "sink_coin", "", itemId_, kCoinAmount);
    track.trackEventBooster(kTrackCategory, "booster_buy_done", "sink_coin", itemId_, stage);
}

void BigBonusItem::onFreeChosen(InfoDialog* question) {
    if (question) {
        question->hide();
    }
    // Null when the component could not be made; the question then closes and nothing else
    // happens.
    if (!rewardedVideo_) {
        return;
    }
    // The component belongs to the item and drops its result once it has no owner.
    rewardedVideo_->setCallback([this](bool earned) { onVideoResult(earned); });
    rewardedVideo_->showAd();
}

void BigBonusItem::onVideoResult(bool earned) {
    // A video not watched to its reward gives nothing, and a reward arriving while a unit is
    // already selected is dropped, which keeps it to one record.
    if (!earned || selected_) {
        return;
    }
    select();
    if (MultiAnalytics* analytics = ServiceLocator::getAnalytics()) {
        analytics->trackEvent("shop", "free", imageOf(indexConfig_), 1.0f);
    }
}

// ---- engine and layout hooks

void BigBonusItem::onEnter() {
    engine::Node::onEnter();
    // Runs on every entry, and selected_ survives, so an item that re-enters the scene shows its
    // state again.
    setupItem();
}

void BigBonusItem::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    rewardedVideo_ = RewardedVideoAdComponent::create(kAdPlace, kAdMode);
    if (rewardedVideo_) {
        rewardedVideo_->setScreenName(kScreenName);
        addComponent(rewardedVideo_);
    }
}

bool BigBonusItem::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    // Names meant for another target are refused, so this item binds only its own members.
    if (target != this || !name) {
        return false;
    }
    return bindLayoutMember(name, "_textTotal", node, textTotal_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "_icon", node, icon_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "_buyBtn", node, buyBtn_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "_backGroundText", node, backGroundText_, __FILE__, __func__, __LINE__);
}

engine::SEL_MenuHandler BigBonusItem::onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

// The layout's tap arrives through the menu selector above, so no control event is offered.
engine::SEL_CCControlHandler BigBonusItem::onResolveCCBCCControlSelector(engine::Ref*, const char*) { return nullptr; }

}  // namespace fortara
