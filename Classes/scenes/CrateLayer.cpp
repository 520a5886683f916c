/*
 * Builds the crate screen from its layout and turns taps into changes of the saved crates and the
 * wallet. The layout reader first binds the named members, then onNodeLoaded fills the two crate
 * lists and hands the first sale crate to setSelectedCrate. From there a selection goes to the
 * information panel and then to the buttons, and a state change in a slot redraws the buttons of
 * the selected crate. The button handlers share selectedCrate_, check it against fresh crate
 * state, and use CrateItem and IAPManager for the change itself. Their steps are ordered so that a
 * refusal leaves before a crate or a balance is touched.
 */
#include "scenes/CrateLayer.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <utility>

#include "constants/Crates.h"
#include "dialogs/DialogFactory.h"
#include "dialogs/InfoDialog.h"
#include "dialogs/ResultOpenCrateDialog.h"
#include "dialogs/shops/ShopDialog.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "iap/GStoreAssets.h"
#include "iap/IAPManager.h"
#include "managers/Preferences.h"
#include "managers/Breadcrumb.h"
#include "qv/core/Logger.h"
#include "qv/core/StringUtils.h"
#include "qv/stagekit/BackButtonComponent.h"
#include "qv/stagekit/Console.h"
#include "qv/stagekit/Dialog.h"
#include "qv/stagekit/UiWidgetLoader.h"
#include "scenes/GateLayer.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "services/ClickSound.h"
#include "services/TrackHelper.h"
#include "sprites/MultilingualText.h"

namespace fortara {

namespace {

// The names on the left must match the selector names written in the layout file, letter for
// letter. The handlers are virtual, so a call through these pointers reaches a subclass's
// override.
constexpr LayoutSelector<CrateLayer> kSelectors[] = {
    {"CrateLayer::onHomeClicked", &CrateLayer::onHomeClicked},
    {"CrateLayer::onBuyClicked", &CrateLayer::onBuyClicked},
    {"CrateLayer::onBeginUnlockClicked", &CrateLayer::onBeginUnlockClicked},
    {"CrateLayer::onGetNowClicked", &CrateLayer::onGetNowClicked},
    {"CrateLayer::onOpenClicked", &CrateLayer::onOpenClicked},
};

using CrateLoader = qv::GenericLoader<CrateItem, qv::UiWidgetLoader>;

constexpr const char* kCoinIcon = "shop-icon-coin-0.png";
constexpr const char* kDollarIcon = "shop-icon-dollar-0.png";
constexpr const char* kSlotsFullKey = "crate_scene_all_slot_full_key";
constexpr const char* kOneAtATimeKey = "crate_scene_unlock_1_at_a_time_key";
constexpr const char* kBoosterKey = "crate_scene_content_random_booster";
constexpr const char* kTankKey = "crate_scene_content_tank";
// The free crate's lines that do not apply to it (no booster, key or tank) are shown this grey.
const engine::Color3B kNotForFreeGrey(90, 90, 90);
// The notice line: red while every slot holds a crate, white for the one-at-a-time rule.
const engine::Color3B kSlotsFullRed(255, 0, 0);
// A key beside the get-now count is drawn at half size; the coin at its own.
constexpr float kKeyCostScale = 0.5f;
// Where the currency line's icon and text stand, as parts of the line's width: coins, dollars,
// and the free crate's wider dollar range.
constexpr float kCoinIconX = 0.63f;
constexpr float kCoinTextX = 0.55f;
constexpr float kDollarIconX = 0.81f;
constexpr float kDollarTextX = 0.71f;
constexpr float kFreeIconX = 0.75f;
constexpr float kFreeTextX = 0.65f;

qv::core::Logger& logger() { return qv::core::Logger::getSystemLogger(); }

// The enum's number as text, used as the tail of a tracking name: the kind with value 2 gives
// "crate_index_2". Renumbering the enum would change what the tracked names mean.
std::string kindNumber(CrateType type) { return std::to_string(static_cast<int>(type)); }

// A button can be shown yet disabled, which tells the player that the action exists but is not
// possible now. A null button is one the layout did not supply.
void showButton(engine::ui::Button* button, bool enabled) {
    if (button) {
        button->setVisible(true);
        button->setEnabled(enabled);
    }
}

void hideButton(engine::ui::Button* button) {
    if (button) {
        button->setEnabled(false);
        button->setVisible(false);
    }
}

void setFrame(engine::Sprite* sprite, std::string_view frame) {
    if (sprite) {
        sprite->setSpriteFrame(std::string(frame));
    }
}

void setLabel(engine::Label* label, const std::string& text) {
    if (label) {
        label->setString(text);
    }
}

void setKeyed(MultilingualText* text, const std::string& key, const std::vector<std::string>& arguments) {
    if (text) {
        text->setKey(key);
        text->setFormat(arguments);
    }
}

void colour(engine::Node* node, const engine::Color3B& colour) {
    if (node) {
        node->setColor(colour);
    }
}

// A balance below the price; a negative balance (a damaged wallet) counts as short too.
bool shortOf(const std::string& item, std::int64_t price) {
    // The comparison is strict, so an exact balance is enough: 50 against a price of 50 is not
    // short, 49 is.
    return IAPManager::getInstance().getItemBalance(item) < price;
}

}  // namespace

engine::Scene* CrateLayer::scene() {
    return sceneHolding(openNode(), kRootTag);
}

CrateLayer* CrateLayer::openNode() { return readLayoutRoot<CrateLayer>(createLoaderLibrary(), kLayoutFile); }

engine::NodeLoaderLibrary* CrateLayer::createLoaderLibrary() {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithWidget);
    // The root's class name in the layout file is looked up in this library, so the screen's own
    // loader has to be registered before openNode reads the file.
    library->registerNodeLoader(kClassName, Loader::create([] { return CrateLayer::create(); }));
    library->registerNodeLoader(GateLayer::kClassName, GateLayer::createEmbeddedLoader());
    // Each crate is read from its own file with its picture, button and status line.
    library->registerNodeLoader(CrateItem::kClassName, CrateLoader::create([] {
        // createNode is tried first, and the plain create is the fallback when it gives null.
        CrateItem* crate = CrateItem::createNode();
        return crate ? crate : CrateItem::create();
    }));
    return library;
}

CrateLayer* CrateLayer::create() {
    auto* layer = new (std::nothrow) CrateLayer();
    if (!layer) {
        return nullptr;
    }
    // A failed init deletes the layer directly, because it has not yet been handed to the
    // autorelease pool. After autorelease the caller must retain it or add it to a parent to keep
    // it.
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// The crates' callbacks hold this layer as a bare pointer. This body runs before the base class
// destructors, so the children that the node tree still holds can be reached through the two
// lists.
CrateLayer::~CrateLayer() {
    // A crate kept alive elsewhere must not call back into a screen that is gone.
    for (CrateItem* crate : saleCrates_) {
        crate->setSelectedCrateCallback({});
    }
    for (CrateItem* crate : slotCrates_) {
        crate->setSelectedCrateCallback({});
        crate->setStateChangedCallback({});
    }
}

bool CrateLayer::init() {
    if (!SceneBase::init()) {
        return false;
    }
    // The back key runs the same handler as the home button, so both leave by the same path. A
    // component that could not be created does not fail init.
    if (auto* back = qv::BackButtonComponent::create([this] { onHomeClicked(); })) {
        addComponent(back);
    }
    return true;
}

bool CrateLayer::isBoxCollected(CrateType type) {
    // Read afresh, as every crate operation reads it; an empty slot holds 6 (no crate).
    const nlohmann::json table = nlohmann::json::parse(qv::get<saved::CrateSlots>(), nullptr, false);
    // Parsing is done without exceptions, so a damaged text gives a discarded value, which is not
    // an array and counts as holding nothing.
    if (!table.is_array()) {
        return false;
    }
    return std::any_of(table.begin(), table.end(), [type](const nlohmann::json& entry) {
        // The integer test must stand before the read, since get throws on an entry such as a
        // string. With [6,2,6,6,6] the kind of value 2 is found and the kind of value 3 is not.
        return entry.is_number_integer() && entry.get<std::int64_t>() == static_cast<std::int64_t>(type);
    });
}

// ---- layout binding

bool CrateLayer::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this || !name) {
        return false;
    }
// The macro passes the field's own name as text beside the name from the layout, so renaming a
// field also changes the name it is bound by. The chain below stops at the first field that takes
// the node and gives false when none does.
#define FORTARA_BIND(field) bindLayoutMember(name, #field, node, field, __FILE__, __func__, __LINE__)
    return FORTARA_BIND(layerGate_) || FORTARA_BIND(widgetLeft_) || FORTARA_BIND(widgetContent_) ||
           FORTARA_BIND(spriteArrow_) || FORTARA_BIND(leftContent_) || FORTARA_BIND(rightContent_) ||
           FORTARA_BIND(spriteSelectedCrate_) || FORTARA_BIND(textSelectedCrate_) || FORTARA_BIND(textBooster_) ||
           FORTARA_BIND(textDollarCoin_) || FORTARA_BIND(spriteDollarCoin_) || FORTARA_BIND(spriteKey_) ||
           FORTARA_BIND(textKey_) || FORTARA_BIND(textChanceGetTank_) || FORTARA_BIND(buttonBuy_) ||
           FORTARA_BIND(textButtonBuy_) || FORTARA_BIND(spriteBuyCost_) || FORTARA_BIND(buttonBeginUnlock_) ||
           FORTARA_BIND(buttonGetNow_) || FORTARA_BIND(textGetNowCost_) || FORTARA_BIND(spriteGetNowCost_) ||
           FORTARA_BIND(buttonOpen_) || FORTARA_BIND(textUnlockOneAtTime_);
#undef FORTARA_BIND
}

engine::SEL_MenuHandler CrateLayer::onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

// No control selector is resolved on this screen; the buttons come in through the menu item
// selectors.
engine::SEL_CCControlHandler CrateLayer::onResolveCCBCCControlSelector(engine::Ref*, const char*) { return nullptr; }

void CrateLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    FORTARA_BREADCRUMB();
    const engine::Size gate = spanWindow(layerGate_);
    // The gate stands in the middle and the rest is split evenly: a screen 1280 wide with a gate
    // of 800 leaves 240 for each side.
    sideWidth_ = (getContentSize().width - gate.width) * 0.5f;
    placeSidePanel(widgetLeft_, 0.f, sideWidth_, gate);
    getTransitionBuilder().addLeft(widgetLeft_, sideWidth_).setDuration(kSlideSeconds).prepare();
    if (widgetContent_) {
        renderBackground(widgetContent_);
    }

    // Emptied first, so that a second load would not list the crates twice.
    saleCrates_.clear();
    slotCrates_.clear();
    // The loop index is both the tag offset and the kind: the child with tag 102 becomes the crate
    // kind of value 2. A missing child is skipped without shifting the kinds of those after it.
    for (int i = 0; i < 5; ++i) {
        auto* crate = leftContent_ ? dynamic_cast<CrateItem*>(leftContent_->getChildByTag(kFirstSaleTag + i)) : nullptr;
        if (!crate) {
            continue;
        }
        saleCrates_.push_back(crate);
        // Kind, category and callback are set before updateUI, so that the first drawing already
        // shows the right crate.
        crate->setCrateType(static_cast<CrateType>(i));
        crate->setCrateCategory(CrateCategory::ForSale);
        crate->setSelectedCrateCallback([this](CrateItem* picked) { onCrateSelected(picked); });
        crate->updateUI();
        // A crate for sale has no slot state: its status line would read as a locked slot's.
        for (engine::Node* child : crate->getChildren()) {
            if (auto* status = dynamic_cast<MultilingualText*>(child)) {
                status->setVisible(false);
            }
        }
    }
    for (int j = 0; j < 5; ++j) {
        auto* crate = rightContent_ ? dynamic_cast<CrateItem*>(rightContent_->getChildByTag(kFirstSlotTag + j)) : nullptr;
        if (!crate) {
            continue;
        }
        slotCrates_.push_back(crate);
        // The slot number comes from the tag, not from the place in slotCrates_. If tag 201 is
        // missing, the crate with tag 202 is second in the list but still stands for slot 2.
        crate->setSlotIndex(static_cast<std::size_t>(j));
        crate->setCrateCategory(CrateCategory::Slot);
        crate->setSelectedCrateCallback([this](CrateItem* picked) { onCrateSelected(picked); });
        crate->setStateChangedCallback([this](CrateItem* changed, UnlockState state) {
            onCrateStateChanged(changed, state);
        });
        crate->updateUI();
    }
    setSelectedCrate(saleCrates_.empty() ? nullptr : saleCrates_.front());
}

// ---- selection

void CrateLayer::onCrateSelected(CrateItem* crate) { setSelectedCrate(crate); }

// The arguments are ignored on purpose of the rule between slots: a change in one slot can allow
// or forbid the start of the selected crate in another. When an unlocking sold crate becomes
// ready, the selected locked one may begin.
void CrateLayer::onCrateStateChanged(CrateItem*, UnlockState) { updateButtonState(selectedCrate_); }

CrateItem* CrateLayer::slotCrate(int slot) const {
    for (CrateItem* crate : slotCrates_) {
        // Compared by slot number, because the list has gaps when the layout lacks a crate. Null
        // means that no widget stands for the slot, whatever the saved table holds.
        if (static_cast<int>(crate->getSlotIndex()) == slot) {
            return crate;
        }
    }
    return nullptr;
}

bool CrateLayer::isSlotCrate(const CrateItem* crate) const {
    // Decided by membership in the list, not by the crate's category, so null and sale crates both
    // give false.
    return crate && std::find(slotCrates_.begin(), slotCrates_.end(), crate) != slotCrates_.end();
}

void CrateLayer::setSelectedCrate(CrateItem* crate) {
    // Null is stored too, and the panel and buttons then stay as last drawn; the action handlers
    // check the selection themselves and do nothing without one.
    selectedCrate_ = crate;
    if (!crate) {
        return;
    }
    updateCrateInfo(crate);
    updateButtonState(crate);
    if (!spriteArrow_) {
        return;
    }
    // Moved, not rebuilt: the arrow is the layout's own node.
    engine::RefPtr<engine::Sprite> arrow(spriteArrow_);
    // The RefPtr above keeps the arrow alive between the two parents, since removing it gives up
    // the old parent's reference. Cleanup is off so that its running actions are not stopped.
    if (arrow->getParent() != crate) {
        arrow->removeFromParentAndCleanup(false);
        crate->addChild(arrow.get());
    }
    const engine::Size size = crate->getContentSize();
    const bool slot = crate->getCrateCategory() == CrateCategory::Slot;
    arrow->setFlippedX(slot);
    // The position is in the crate's own space, so it may lie outside the crate. For a width of
    // 200 the shift is 130: the arrow stands at x 230 beside a sale crate and at -30, flipped,
    // beside a slot crate.
    const float shift = (slot ? -kArrowOffset : kArrowOffset) * size.width;
    arrow->setPosition(engine::Vec2(size.width * 0.5f + shift, size.height * 0.5f));
}

void CrateLayer::updateCrateInfo(CrateItem* crate) {
    if (!crate) {
        return;
    }
    const CrateType kind = crate->getCrateType();
    // This one check guards all the table reads below, so a kind added to CrateCoinContent also
    // needs its entries in the image, key and tank tables. A refused kind leaves the panel on the
    // previous crate.
    if (!CrateCoinContent.contains(kind)) {
        logger().error("%s: no crate kind %d to describe", __PRETTY_FUNCTION__, static_cast<int>(kind));
        return;
    }
    setFrame(spriteSelectedCrate_, CrateOpenImages.at(kind));
    setKeyed(textSelectedCrate_, crate->getKeyName(), {});
    setKeyed(textBooster_, kBoosterKey, {crate->getContentBooster()});

    // The first number of the coin entry decides the currency: from 1 up the line shows coins, and
    // with 0 it shows the dollar content instead.
    const bool coins = CrateCoinContent.at(kind).first >= 1;
    float iconX = kCoinIconX;
    float textX = kCoinTextX;
    if (!coins) {
        iconX = kind == CrateType::Free ? kFreeIconX : kDollarIconX;
        textX = kind == CrateType::Free ? kFreeTextX : kDollarTextX;
    }
    setFrame(spriteDollarCoin_, coins ? kCoinIcon : kDollarIcon);
    if (textDollarCoin_) {
        textDollarCoin_->setString(coins ? crate->getContentCoin() : crate->getContentDollar());
    }
    const engine::Node* line = spriteDollarCoin_ ? spriteDollarCoin_->getParent() : nullptr;
    // The width is that of the icon's parent, read at each call, so the places follow the line's
    // current size: 200 wide puts a coin icon at 126 and its text at 110.
    const float width = line ? line->getContentSize().width : 0.f;
    if (spriteDollarCoin_) {
        spriteDollarCoin_->setPositionX(iconX * width);
    }
    if (textDollarCoin_) {
        textDollarCoin_->setPositionX(textX * width);
    }

    setFrame(spriteKey_, CrateKeyImages.at(kind));
    setKeyed(textChanceGetTank_, kTankKey, {std::string(CrateTankDrop.at(kind).second)});
    // White has to be set for the other kinds as well, because the same nodes serve every
    // selection and would otherwise stay grey after the free crate. The currency line is left out,
    // since it does apply to the free crate.
    const engine::Color3B& tint = kind == CrateType::Free ? kNotForFreeGrey : engine::Color3B::WHITE;
    colour(textBooster_, tint);
    colour(textKey_, tint);
    colour(spriteKey_, tint);
    colour(textChanceGetTank_, tint);
}

void CrateLayer::updateButtonState(CrateItem* crate) {
    // All four buttons are hidden first, so each case below only shows what it needs and nothing
    // is left over from the previous selection.
    for (engine::ui::Button* button : {buttonBuy_, buttonOpen_, buttonGetNow_, buttonBeginUnlock_}) {
        hideButton(button);
    }
    if (textUnlockOneAtTime_) {
        textUnlockOneAtTime_->setVisible(false);
    }
    // Called after the notice was hidden and before the crate is looked at, so the full-slots
    // notice appears for any selection, even none. A locked crate that may not start replaces it
    // further down with the one-at-a-time notice.
    notifyAllSlotFull();
    if (!crate) {
        return;
    }
    const CrateType kind = crate->getCrateType();
    if (crate->getCrateCategory() == CrateCategory::ForSale) {
        showButton(buttonBuy_, true);
        // A dollar cost other than zero means that the crate is sold for dollars; otherwise the
        // coin cost applies. onBuyClicked chooses the currency by the same rule, and the two must
        // agree or the label would show another price than the one taken.
        const int dollars = crate->getBuyCostDollar();
        setFrame(spriteBuyCost_, dollars != 0 ? kDollarIcon : kCoinIcon);
        setLabel(textButtonBuy_, qv::core::format("%d", dollars != 0 ? dollars : crate->getBuyCostCoin()));
        return;
    }
    switch (crate->getUnlockState()) {
        case UnlockState::Ready:
            showButton(buttonOpen_, true);
            break;
        case UnlockState::Unlocking:
            if (kind == CrateType::Free) {
                // The free crate cannot be finished early, so it shows a disabled open button in
                // place of the get-now button.
                showButton(buttonOpen_, false);
                break;
            }
            // Held keys go before coins, as in onGetNowClicked. With 3 keys the label reads "1/3":
            // one to spend out of three held.
            if (const std::size_t keys = CrateItem::getCrateKey(kind); keys > 0) {
                setLabel(textGetNowCost_, qv::core::format("%d/%d", 1, static_cast<int>(keys)));
                setFrame(spriteGetNowCost_, CrateKeyImages.at(kind));
                if (spriteGetNowCost_) {
                    spriteGetNowCost_->setScale(kKeyCostScale);
                }
            } else {
                setLabel(textGetNowCost_, qv::core::format("%d", static_cast<int>(CrateGetNowCost.at(kind))));
                setFrame(spriteGetNowCost_, kCoinIcon);
                if (spriteGetNowCost_) {
                    // The same sprite shows keys and coins, so the scale must be set back after a
                    // key was drawn at half size.
                    spriteGetNowCost_->setScale(1.f);
                }
            }
            showButton(buttonGetNow_, true);
            break;
        case UnlockState::Locked:
            selectLockedBox(crate);
            break;
        case UnlockState::NoCrate:
            break;
    }
}

void CrateLayer::selectLockedBox(CrateItem* crate) {
    if (!crate) {
        return;
    }
    if (crate->getCrateType() == CrateType::Free) {
        showButton(buttonBeginUnlock_, true);
        return;
    }
    const std::vector<CrateType> unlocking = CrateItem::getUnlockingBoxes();
    // The free crate is left out of the count. If only it is unlocking, a sold crate may begin; if
    // a sold one is unlocking as well, the button is disabled and the notice says why.
    const bool another = std::any_of(unlocking.begin(), unlocking.end(),
                                     [](CrateType type) { return type != CrateType::Free; });
    showButton(buttonBeginUnlock_, !another);
    if (another) {
        notifyUnlockOnce();
    }
}

void CrateLayer::notifyAllSlotFull() {
    // When a slot is free the notice is left untouched, not hidden; hiding it is the work of
    // updateButtonState.
    if (CrateItem::countCollectedBox() != CrateItem::kSlotCount || !textUnlockOneAtTime_) {
        return;
    }
    textUnlockOneAtTime_->setVisible(true);
    textUnlockOneAtTime_->setColor(kSlotsFullRed);
    setKeyed(textUnlockOneAtTime_, kSlotsFullKey, {});
}

void CrateLayer::notifyUnlockOnce() {
    if (!textUnlockOneAtTime_) {
        return;
    }
    textUnlockOneAtTime_->setVisible(true);
    textUnlockOneAtTime_->setColor(engine::Color3B::WHITE);
    // Text and colour share one node with the full-slots notice, so the later call wins.
    setKeyed(textUnlockOneAtTime_, kOneAtATimeKey, {});
}

// ---- buttons

void CrateLayer::showShortage(bool dollars) {
    const std::string to = dollars ? "dialog_shop_dollar" : "dialog_shop_coin";
    // Captured by value, because the dialog runs this after showShortage has returned. The message
    // is hidden before the shop opens, so the two do not stand on each other.
    auto openShop = [dollars, to](InfoDialog* message) {
        message->hide();
        ShopDialog* shop = DialogFactory::createShopDialog();
        if (!shop) {
            logger().error("CrateLayer: no shop to open on the %s tab", dollars ? "dollar" : "coin");
            return;
        }
        if (dollars) {
            shop->showTabDollar();
        } else {
            shop->showTabCoin();
        }
        shop->show(qv::stagekit::Dialog::TopLevel);
        TrackHelper::getInstance().trackEventOpen(kTrackScreen, to);
    };
    InfoDialog* message = dollars ? DialogFactory::createDialogNotEnoughDollar(openShop)
                                  : DialogFactory::createDialogNotEnoughCoin(openShop);
    if (message) {
        message->show(qv::stagekit::Dialog::TopLevel);
    } else {
        logger().error("CrateLayer: no message dialog to say the %s are short", dollars ? "dollars" : "coins");
    }
    if (!dollars) {
        TrackHelper::getInstance().trackEventOpen(kTrackScreen, "dialog_not_enough_coin");
    }
}

namespace {

void showSlotsFull() {
    if (InfoDialog* message = DialogFactory::createInfoDialog("")) {
        message->setContentWithKey(kSlotsFullKey);
        message->show(qv::stagekit::Dialog::TopLevel);
    }
}

}  // namespace

void CrateLayer::onBuyClicked() {
    playClick();
    CrateItem* crate = selectedCrate_;
    if (!crate || crate->getCrateCategory() != CrateCategory::ForSale) {
        return;
    }
    // -1 means that no slot is free. This comes before the price check, so a player with full
    // slots is told about the slots and not sent to the shop.
    if (CrateItem::getAvailableSlotIndex() == -1) {
        showSlotsFull();
        return;
    }
    const bool dollars = crate->getBuyCostDollar() != 0;
    const std::string item(dollars ? GStoreAssets::DollarItemId : GStoreAssets::CoinCurrencyItemId);
    const int price = dollars ? crate->getBuyCostDollar() : crate->getBuyCostCoin();
    if (shortOf(item, price)) {
        showShortage(dollars);
        notifyAllSlotFull();
        return;
    }
    const CrateType kind = crate->getCrateType();
    // Read before collectBox, which takes a slot: if the index is 2 now, asking again afterwards
    // would no longer name the slot that received the crate.
    const int slot = CrateItem::getAvailableSlotIndex();
    // Paid only once the crate has its slot: a crate list without a record for the slot keeps it.
    if (!CrateItem::collectBox(kind)) {
        logger().error("%s: no slot record takes the crate; nothing is paid", __PRETTY_FUNCTION__);
        showSlotsFull();
        notifyAllSlotFull();
        return;
    }
    std::string error;
    IAPManager::getInstance().takeItemBalance(item, price, &error);
    if (!error.empty()) {
        logger().error("%s: the wallet did not take the price: %s", __PRETTY_FUNCTION__, error.c_str());
    }
    // The saved list already holds the crate; this only brings the widget in line with it. Without
    // a widget for the slot the purchase still stands.
    if (CrateItem* target = slotCrate(slot)) {
        target->setCrateType(kind);
        target->updateUI();
    }
    TrackHelper::getInstance().trackEventItem("scene_crate", "item_buy_done", dollars ? "sink_dollar" : "sink_coin",
                                              "source_crate", "crate_index_" + kindNumber(kind), 1);
    // The selection stays on the sale crate; its buttons follow the slots now taken.
    updateButtonState(selectedCrate_);
}

void CrateLayer::onBeginUnlockClicked() {
    playClick();
    CrateItem* crate = selectedCrate_;
    // Only a slot holds a record; a sale crate started would write over slot 0.
    if (!isSlotCrate(crate)) {
        return;
    }
    // One sold crate at a time, checked at the tap: a clock set back since the last refresh can
    // have made a ready crate unlocking again.
    if (crate->getCrateType() != CrateType::Free) {
        // The same test as in selectLockedBox, made again on fresh state. A refusal redraws the
        // buttons, so the player sees the disabled button and its notice.
        const std::vector<CrateType> unlocking = CrateItem::getUnlockingBoxes();
        if (std::any_of(unlocking.begin(), unlocking.end(), [](CrateType type) { return type != CrateType::Free; })) {
            updateButtonState(crate);
            return;
        }
    }
    // This path does not redraw the buttons itself; the crate's state-changed callback is the way
    // back to updateButtonState.
    crate->startUnlocking();
}

void CrateLayer::onGetNowClicked() {
    playClick();
    CrateItem* crate = selectedCrate_;
    if (!isSlotCrate(crate)) {
        return;
    }
    const CrateType kind = crate->getCrateType();
    // The buttons show the last refresh; the clock may have finished or undone the unlock since.
    if (crate->getUnlockState() != UnlockState::Unlocking || kind == CrateType::Free) {
        updateButtonState(crate);
        return;
    }
    // With a key held the unlock is paid by key and the method returns before the coin price is
    // read, so the balance plays no part.
    if (CrateItem::getCrateKey(kind) > 0) {
        CrateItem::setCrateKey(kind, -1);
        crate->setUnlockState(UnlockState::Ready);
        return;
    }
    const std::string item(GStoreAssets::CoinCurrencyItemId);
    // The free crate was turned away above, so the cost table is asked only for the other kinds;
    // each of them needs an entry here.
    const int price = static_cast<int>(CrateGetNowCost.at(kind));
    if (shortOf(item, price)) {
        showShortage(false);
        return;
    }
    IAPManager::getInstance().takeItemBalance(item, price);
    crate->setUnlockState(UnlockState::Ready);
    TrackHelper::getInstance().trackEventItem("scene_crate", "item_buy_done", "sink_coin", "source_crate_open_now",
                                              "crate_index_" + kindNumber(kind), 1);
}

void CrateLayer::onOpenClicked() {
    playClick();
    CrateItem* crate = selectedCrate_;
    if (!isSlotCrate(crate)) {
        return;
    }
    // Ready at the tap, not at the last refresh: a clock set back since makes it unlocking again.
    if (crate->getUnlockState() != UnlockState::Ready) {
        updateButtonState(crate);
        return;
    }
    // Kept in a local, because unlock empties the slot and the kind is still needed afterwards to
    // tell whether the free crate must be put back.
    const CrateType kind = crate->getCrateType();
    // The dialog pays while it is built; only a dialog that exists may empty the slot.
    ResultOpenCrateDialog* dialog = DialogFactory::createResultOpenCrateDialog(kind);
    if (!dialog) {
        logger().error("%s: no reward dialog for crate kind %d; the crate stays ready", __PRETTY_FUNCTION__,
                       static_cast<int>(kind));
        return;
    }
    crate->unlock();
    dialog->show(qv::stagekit::Dialog::TopLevel);
    TrackHelper::getInstance().trackEventOpen(kTrackScreen, "dialog_result_open_crate");
    if (kind == CrateType::Free) {
        // The free crate goes back into a slot as soon as it is opened: the widget gets its kind
        // again, collectBox stores the record, and updateUI comes last to draw the result.
        crate->setCrateType(CrateType::Free);
        if (!CrateItem::collectBox(CrateType::Free)) {
            logger().error("%s: the free crate found no record for its slot", __PRETTY_FUNCTION__);
        }
        crate->updateUI();
    }
    // The opened slot no longer holds the crate that was selected, so the selection returns to the
    // first sale crate, which also refreshes panel, buttons and arrow.
    setSelectedCrate(saleCrates_.empty() ? nullptr : saleCrates_.front());
}

// ---- leaving

void CrateLayer::onHomeClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    // The pop is handed over as a callback, so the scene goes only after the closing movement. The
    // lambda captures nothing and so does not depend on this layer.
    closeGateThenSlideOut(layerGate_, kGateSeconds, leaving_, [] { engine::Director::getInstance()->popScene(); });
}

// ---- engine hooks

void CrateLayer::onEnterTransitionDidFinish() {
    FORTARA_BREADCRUMB();
    SceneBase::onEnterTransitionDidFinish();
    // Started after the base class has handled the end of the transition, so the gate does not
    // open while the scene is still coming in.
    slideInThenOpenGate(layerGate_, kGateSeconds);
}

void CrateLayer::resume() {
    FORTARA_BREADCRUMB();
    SceneBase::resume();
}

}  // namespace fortara
