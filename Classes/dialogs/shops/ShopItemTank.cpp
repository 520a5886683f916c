/*
 * Fills one tank cell and passes its buy press to the tank tab. loadContent needs the layout
 * members bound first and stores the index and the final price; onButtonBuyClicked hands both to
 * ShopTankLayer::buyItemTank, which does the paying and unlocking. The cell stores no ownership
 * flag: it applies the one given to loadContent, then relies on the tab's answer to a press.
 * setShopTankLayer must be called before a press can buy.
 */
#include "dialogs/shops/ShopItemTank.h"

#include <cstddef>
#include <new>
#include <string>

#include "constants/DailyTankOffers.h"
#include "constants/TankCatalogue.h"
#include "dialogs/shops/ShopTankLayer.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "managers/Breadcrumb.h"
#include "managers/TankOwnership.h"
#include "qv/core/Logger.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "services/ClickSound.h"

namespace fortara {

namespace {

constexpr LayoutSelector<ShopItemTank> kSelectors[] = {
    {"ShopItemTank::onButtonBuyClicked", &ShopItemTank::onButtonBuyClicked},
};

}  // namespace

ShopItemTank* ShopItemTank::create() {
    auto* cell = new (std::nothrow) ShopItemTank();
    if (!cell) {
        return nullptr;
    }
    if (!cell->init()) {
        delete cell;
        return nullptr;
    }
    cell->autorelease();
    return cell;
}

bool ShopItemTank::init() { return engine::Node::init(); }

ShopItemTank* ShopItemTank::node() {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::Basic);
    library->registerNodeLoader(kClassName, Loader::create([] { return ShopItemTank::create(); }));
    return readLayoutRoot<ShopItemTank>(library, kLayoutFile);
}

void ShopItemTank::loadContent(int index, bool owned, int percent) {
    FORTARA_BREADCRUMB();
    // Checked before the cast to size_t, where a negative index would become a huge one and read
    // past the catalogue arrays. A refused index leaves the cell as it was.
    if (!TankOwnership::isPlayerTank(index)) {
        qv::core::Logger::getSystemLogger().error("ShopItemTank: no player tank %d", index);
        return;
    }
    const auto at = static_cast<std::size_t>(index);
    indexConfig_ = index;
    if (spriteTank_) {
        spriteTank_->setSpriteFrame(std::string(TankIcons[at]));
    }
    if (spriteType_) {
        spriteType_->setSpriteFrame(std::string(TankClassBadges[at]));
    }
    if (btnInfoTank_) {
        btnInfoTank_->setTitleText(std::string(TankNames[at]));
        btnInfoTank_->setEnabled(!owned);
    }
    price_ = TankPrices[at];
    // At 0 the sale members are not touched, so the tag keeps its present state and one shown by
    // an earlier call stays visible. Use a new cell for each tank, as loadListTanks does.
    if (percent != 0) {
        if (nodeSale_) {
            nodeSale_->setVisible(true);
        }
        if (textSale_) {
            textSale_->setString("-" + std::to_string(percent) + "%");
        }
        price_ = discountedTankPrice(price_, percent);
    }
    if (btnBuyTank_) {
        // Written after the discount, so the label shows the same price_ that a press passes to
        // the tab.
        btnBuyTank_->setTitleText(std::to_string(price_));
        btnBuyTank_->setEnabled(!owned);
    }
}

void ShopItemTank::onButtonBuyClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    ShopTankLayer* tab = shopTankLayer_;
    if (!tab) {
        return;
    }
    // A tank given elsewhere meanwhile is refused by the tab; its cell is then disabled as well.
    if (!tab->buyItemTank(price_, indexConfig_) && !tab->isTankOwned(indexConfig_)) {
        return;
    }
    // With too few coins the tank stays unowned and the handler has already returned, so both
    // buttons remain usable for another try.
    if (btnInfoTank_) {
        btnInfoTank_->setEnabled(false);
    }
    if (btnBuyTank_) {
        btnBuyTank_->setEnabled(false);
    }
}

void ShopItemTank::onEnter() {
    FORTARA_BREADCRUMB();
    engine::Node::onEnter();
}

bool ShopItemTank::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this || !name) {
        return false;
    }
    // The chain stops at the first call that returns true. The strings must match the names in the
    // layout file, or the pointer stays null.
    return bindLayoutMember(name, "spriteTank_", node, spriteTank_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "spriteType_", node, spriteType_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "btnInfoTank_", node, btnInfoTank_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "btnBuyTank_", node, btnBuyTank_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "nodeSale_", node, nodeSale_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "textSale_", node, textSale_, __FILE__, __func__, __LINE__);
}

engine::SEL_MenuHandler ShopItemTank::onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

engine::SEL_CCControlHandler ShopItemTank::onResolveCCBCCControlSelector(engine::Ref*, const char*) { return nullptr; }

}  // namespace fortara
