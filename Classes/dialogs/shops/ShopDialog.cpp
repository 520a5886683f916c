/*
 * Switches the shop's content between tabs and carries out the coin purchases that the tabs ask
 * for. Loading the layout binds the nodes, sizes the content area and selects the coin tab; later
 * selections compare with currentTab_, and a new tag removes the old tab layer and builds the next
 * one. Each tab gets a link back to this dialog, through which it asks for the room check, the
 * purchase and the messages. A purchase is judged by wallet balances read before and after it.
 * When coins are short, the message's callback leads back to the coin tab.
 */
#include "dialogs/shops/ShopDialog.h"

#include <cstdint>
#include <new>

#include "dialogs/DialogFactory.h"
#include "dialogs/InfoDialog.h"
#include "dialogs/shops/ShopBonusLayer.h"
#include "dialogs/shops/ShopCoinLayer.h"
#include "dialogs/shops/ShopDollarLayer.h"
#include "dialogs/shops/ShopTankLayer.h"
#include "engine/base/RefPtr.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "iap/IAPManager.h"
#include "managers/Breadcrumb.h"
#include "qv/core/Logger.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "scenes/MapLayer.h"
#include "scenes/ResultLayer.h"
#include "services/ClickSound.h"
#include "services/ServiceLocator.h"
#include "services/TrackHelper.h"

namespace fortara {

namespace {

constexpr LayoutSelector<ShopDialog> kSelectors[] = {
    {"ShopDialog::onButtonTabClicked", &ShopDialog::onButtonTabClicked},
    {"ShopDialog::onButtonBackClicked", &ShopDialog::onButtonBackClicked},
};

// The scroll view reaches this far past the content area's right edge, and its inner container
// and the coin tab's place leave the same room.
constexpr float kScrollMargin = 10.f;
// The scroll bar's distance from the corner, in both axes.
constexpr float kScrollBarFromCorner = 5.f;
// The failed-purchase message's text for a pack the wallet cannot hold whole.
constexpr const char* kGoodsDoNotFitKey = "shop_purchase_refused_full_key";

const qv::core::Logger& logger() { return qv::core::Logger::getSystemLogger(); }

}  // namespace

// ---- building

ShopDialog* ShopDialog::create() {
    auto* dialog = new (std::nothrow) ShopDialog();
    if (!dialog) {
        return nullptr;
    }
    if (!dialog->initWithParams()) {
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

bool ShopDialog::initWithParams() {
    DialogBase::init();
    return true;
}

engine::NodeLoaderLibrary* ShopDialog::createLoaderLibrary() {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithLayoutAndWidget);
    library->registerNodeLoader(kClassName, Loader::loader());
    return library;
}

ShopDialog* ShopDialog::openNode() { return readLayoutRoot<ShopDialog>(createLoaderLibrary(), kLayoutFile); }

// ---- tabs

void ShopDialog::highLightTabSelect(int tag) {
    // Selecting the current tab again keeps its layer, so its scroll position and any video
    // component survive; only the button's highlight is restored.
    if (tag == currentTab_) {
        if (groundBtnTop_) {
            if (auto* button = dynamic_cast<engine::ui::Button*>(groundBtnTop_->getChildByTag(tag))) {
                button->setHighlighted(true);
            }
        }
        return;
    }
    currentTab_ = tag;
    if (groundBtnTop_) {
        // All four buttons are set, not just the old and new ones, so one highlight at most is
        // left on whatever state they were in. A tag outside the four clears them all.
        for (const int tab : {kTabCoin, kTabDollar, kTabBonus, kTabTank}) {
            if (auto* button = dynamic_cast<engine::ui::Button*>(groundBtnTop_->getChildByTag(tab))) {
                button->setHighlighted(tab == tag);
            }
        }
    }
    replaceContent(tag);
}

void ShopDialog::replaceContent(int tag) {
    if (!contentItems_) {
        return;  // the layout lacked it (its assertion line is written)
    }
    // The previous tab goes with its video component and its balance listener.
    contentItems_->removeAllChildren();
    const engine::Size area = contentItems_->getContentSize();
    switch (tag) {
        case kTabCoin:
            if (ShopCoinLayer* coins = ShopCoinLayer::openNode()) {
                // The link is set before the layer joins the node tree, so the layer already has
                // its shop when it enters.
                coins->setDialog(this);
                contentItems_->addChild(getScrollView(contentItems_, coins));
            }
            break;
        case kTabDollar:
        case kTabBonus: {
            ShopTabLayer* packs = nullptr;
            if (tag == kTabDollar) {
                packs = ShopDollarLayer::openNode();
            } else {
                packs = ShopBonusLayer::openNode();
            }
            if (packs) {
                packs->setDialog(this);
                contentItems_->addChild(packs);
                // Pack tabs do not scroll and are placed at the middle of the right edge: in an
                // area of 800 by 400 that is (800, 200).
                packs->setPosition(engine::Vec2(area.width, area.height * 0.5f));
            }
            break;
        }
        case kTabTank:
            if (ShopTankLayer* tanks = ShopTankLayer::openNode()) {
                tanks->setDialog(this);
                contentItems_->addChild(getScrollView(contentItems_, tanks));
            }
            break;
        default:
            break;  // any other tag shows nothing
    }
}

engine::ui::ScrollView* ShopDialog::getScrollView(engine::Node* container, engine::Node* content) {
    const engine::Size area = container->getContentSize();
    const engine::Size size = content->getContentSize();
    engine::ui::ScrollView* view = engine::ui::ScrollView::create();
    view->setContentSize(area);
    view->setAnchorPoint(engine::Vec2(1.f, 0.5f));
    // With the right-middle anchor, a view 800 wide is placed at x 810 and so spans 10 to 810 in
    // the container.
    view->setPosition(engine::Vec2(area.width + kScrollMargin, area.height * 0.5f));
    view->setInnerContainerSize(engine::Size(size.width + kScrollMargin, size.height));
    view->setBackGroundColorType(engine::ui::Layout::BackGroundColorType::NONE);
    view->setDirection(engine::ui::ScrollView::Direction::HORIZONTAL);
    view->setBounceEnabled(true);
    view->setScrollBarEnabled(true);
    view->setScrollBarPositionFromCornerForHorizontal(engine::Vec2(kScrollBarFromCorner, kScrollBarFromCorner));
    view->addChild(content);
    // For an area 800 wide, content 1200 wide is placed at x 1200 in an inner container of 1210,
    // and content 600 wide at x 790. Both leave the 10 units of margin on the right.
    const float x = size.width > area.width ? size.width : area.width - kScrollMargin;
    content->setPosition(engine::Vec2(x, area.height * 0.5f + 1.f));
    return view;
}

void ShopDialog::setupScreen() {
    if (!contentItems_ || !groundLeft_) {
        return;
    }
    // A shop 1000 wide with a left panel of 200 leaves 800 for the content; the height is kept as
    // the layout set it.
    const float width = getContentSize().width - groundLeft_->getContentSize().width;
    contentItems_->setContentSize(engine::Size(width, contentItems_->getContentSize().height));
}

// ---- services of the tabs

bool ShopDialog::checkBuyItem(const std::string& itemId) {
    FORTARA_BREADCRUMB();
    IAPManager& wallet = IAPManager::getInstance();
    if (!wallet.canAfford(itemId)) {
        showNotEnoughCoins();
        return false;
    }
    // Both balances are read before the purchase, because success and any refund are worked out
    // from the differences.
    const std::int32_t coinsBefore = wallet.getItemBalance(kCoinItemId);
    const std::int32_t unitsBefore = wallet.getItemBalance(itemId);
    std::string error;
    wallet.buyItem(itemId, &error);
    // The comparison is made in 64 bits so that adding 1 to a balance of 2147483647 cannot
    // overflow. A unit balance already at that limit cannot grow, so the purchase counts as failed
    // and the coins go back.
    const std::int64_t unitsAfter = wallet.getItemBalance(itemId);
    if (error.empty() && unitsAfter == std::int64_t{unitsBefore} + 1) {
        return true;
    }
    // Coins paid for a unit that never arrived go back, so the wallet and the shop agree.
    const std::int32_t paid = coinsBefore - wallet.getItemBalance(kCoinItemId);
    // With 100 coins before and 70 after, 30 are returned; when nothing was taken the wallet is
    // left alone.
    if (paid > 0) {
        wallet.giveItemBalance(kCoinItemId, paid);
    }
    logger().warn("ShopDialog: the wallet did not sell %s: %s", itemId.c_str(), error.c_str());
    return false;
}

bool ShopDialog::checkCoinBuyItem(int price) {
    FORTARA_BREADCRUMB();
    IAPManager& wallet = IAPManager::getInstance();
    // A balance equal to the price is enough and ends at 0. The test comes before the take, so a
    // refusal leaves the coins untouched.
    if (wallet.getItemBalance(kCoinItemId) < price) {
        showNotEnoughCoins();
        return false;
    }
    wallet.takeItemBalance(kCoinItemId, price);
    return true;
}

bool ShopDialog::checkGoodsFit(const std::vector<std::pair<std::string, std::int32_t>>& goods) {
    FORTARA_BREADCRUMB();
    const IAPManager& wallet = IAPManager::getInstance();
    // The loop stops at the first item that does not fit, so a pack brings up one message at most.
    // An empty list fits.
    for (const auto& [itemId, amount] : goods) {
        std::string error;
        if (wallet.canReceive(itemId, amount, &error)) {
            continue;
        }
        // A balance stops at 2^31 - 1: paying for goods that would be cut is refused instead.
        logger().warn("ShopDialog: refused a pack: %s", error.c_str());
        // The refusal stands even when no message dialog could be made, since false is returned
        // either way.
        if (InfoDialog* message = DialogFactory::createDialogFailWithKey(kGoodsDoNotFitKey)) {
            message->show(qv::stagekit::Dialog::TopLevel);
        }
        return false;
    }
    return true;
}

void ShopDialog::createDialogPurchaseSucs(const std::string& frameName, const std::string& text) {
    if (InfoDialog* message = DialogFactory::createDialogWithFrameContent(frameName, text)) {
        message->show(qv::stagekit::Dialog::TopLevel);
    }
}

void ShopDialog::showNotEnoughCoins() {
    // The callback holds a counted reference, so the shop stays alive for as long as the message
    // may still call it. With a plain pointer, the callback could reach a shop that has already
    // gone.
    const engine::RefPtr<ShopDialog> self(this);
    InfoDialog* message = DialogFactory::createDialogNotEnoughCoin([self](InfoDialog* dialog) {
        // Selecting the coin tab removes the layer of the tab that was open, so code in that layer
        // must not rely on still existing once this has run. If the coin tab is already open, its
        // layer stays.
        self->highLightTabSelect(kTabCoin);
        dialog->hide();
    });
    if (message) {
        message->show(qv::stagekit::Dialog::TopLevel);
    } else {
        logger().error("ShopDialog: no message dialog to say the coins are short");
    }
    // The event is sent whether or not the message could be shown.
    TrackHelper::getInstance().trackEventOpen("dialog_shop_coin", "dialog_not_enough_coin");
}

// ---- handlers

void ShopDialog::onButtonTabClicked(engine::Ref* sender) {
    FORTARA_BREADCRUMB();
    playClick();
    // A sender that is not a node has no tag to select, so after the click sound nothing changes.
    if (auto* button = dynamic_cast<engine::Node*>(sender)) {
        highLightTabSelect(button->getTag());
    }
}

void ShopDialog::onButtonBackClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    if (!isActive()) {
        return;  // a second tap while the shop hides would open a second stage-start dialog
    }
    hide();
    // The two links are tested separately, and each one that is set opens its stage-start dialog.
    // With neither set, the shop just closes.
    if (mapLayer_) {
        mapLayer_->showStageStartDialog();
    }
    if (resultLayer_) {
        resultLayer_->showStageStartDialog();
    }
}

// ---- engine and layout hooks

void ShopDialog::onEnter() {
    FORTARA_BREADCRUMB();
    DialogBase::onEnter();
}

void ShopDialog::onExit() {
    FORTARA_BREADCRUMB();
    DialogBase::onExit();
}

void ShopDialog::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    FORTARA_BREADCRUMB();
    // The sizing must come before the first tab is selected, because replaceContent and
    // getScrollView place the tab by the content area's size. currentTab_ is still 0 at this
    // point, so the selection counts as a change and builds the layer.
    setupScreen();
    // The coin tab is built at load whatever tab the opener selects afterwards.
    highLightTabSelect(kTabCoin);
    ServiceLocator::getAnalytics()->trackConversion("conversion_visit_iap_shop_dialog");
}

bool ShopDialog::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this || !name) {
        return false;
    }
    // Each call tries one name and the chain stops at the first that matches. A node meant for
    // another target was already turned away above.
    return bindLayoutMember(name, "groundBtnTop_", node, groundBtnTop_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "contentItems_", node, contentItems_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "groundLeft_", node, groundLeft_, __FILE__, __func__, __LINE__);
}

engine::SEL_MenuHandler ShopDialog::onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

// No control selector is resolved here; the tab and back handlers are found through the menu-item
// table instead.
engine::SEL_CCControlHandler ShopDialog::onResolveCCBCCControlSelector(engine::Ref*, const char*) { return nullptr; }

}  // namespace fortara
