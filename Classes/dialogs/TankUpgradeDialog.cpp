/*
 * Shows one player tank at a time with its price and four stat rows, and sells the tank for coins
 * and stat levels for dollars. The screen is drawn from currentTank_ and tankOwners_, a copy of
 * the saved ownership table. A purchase refreshes that copy, takes the money, then writes the
 * table through TankOwnership; ownersHandler_ hears the write and calls onTankOwnersWritten, which
 * reads the table again and redraws. Choosing from the collection hides this dialog, and a new one
 * opens on the picked tank once the picker has gone.
 */
#include "dialogs/TankUpgradeDialog.h"

#include <cstddef>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Utils.h"
#include "constants/Achievements.h"
#include "constants/ModeCollection.h"
#include "constants/TankCatalogue.h"
#include "constants/UpgradePrices.h"
#include "dialogs/DialogFactory.h"
#include "dialogs/InfoDialog.h"
#include "dialogs/TankCollectionDialog.h"
#include "dialogs/shops/ShopDialog.h"
#include "engine/base/RefPtr.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "iap/GStoreAssets.h"
#include "iap/IAPManager.h"
#include "managers/Breadcrumb.h"
#include "managers/Preferences.h"
#include "managers/SavedTables.h"
#include "managers/TankOwnership.h"
#include "qv/core/Logger.h"
#include "qv/core/StringUtils.h"
#include "qv/stagekit/QVDataHandler.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "services/ClickSound.h"
#include "services/TrackHelper.h"
#include "sprites/MultilingualText.h"

namespace fortara {

namespace {

constexpr std::size_t Top = qv::stagekit::Dialog::TopLevel;
// Row 2 of the achievement table counts the stat levels bought.
constexpr std::size_t kUpgradeAchievementRow = 2;

const qv::core::Logger& logger() { return qv::core::Logger::getSystemLogger(); }

const std::string kCoin(GStoreAssets::CoinCurrencyItemId);
const std::string kDollar(GStoreAssets::DollarItemId);

// The upgrade type texts of the analytics events, by stat.
constexpr const char* kUpgradeTypeTexts[UpgradeTypeCount] = {
    "upgrade_hit_point",
    "upgrade_power",
    "upgrade_shoot_rate",
    "upgrade_speed",
};

// The rows in the order they are shown.
constexpr UpgradeType kShownOrder[UpgradeTypeCount] = {UpgradeType::HitPoint, UpgradeType::Power,
                                                       UpgradeType::ShootRate, UpgradeType::Speed};

// Handlers with and without a sender share this table; the upgrade handler needs the sender,
// because the four stat buttons lead to the same method.
constexpr LayoutSelector<TankUpgradeDialog> kButtonSelectors[] = {
    {"TankUpgradeDialog::onButtonBuyClicked", &TankUpgradeDialog::onButtonBuyClicked},
    {"TankUpgradeDialog::onButtonUpgradeClicked", &TankUpgradeDialog::onButtonUpgradeClicked},
    {"TankUpgradeDialog::onButtonTankSelected", &TankUpgradeDialog::onButtonTankSelected},
};

// The arrows are menu items: their selectors are the handlers themselves.
struct MenuSelector {
    const char* name;
    void (TankUpgradeDialog::*handler)(engine::Ref*);
};
constexpr MenuSelector kMenuSelectors[] = {
    {"onNextTankClicked", &TankUpgradeDialog::onNextTankClicked},
    {"onPreviousTankClicked", &TankUpgradeDialog::onPreviousTankClicked},
};

// Kept outside the dialog because it must outlive it: the picker's callback writes it after this
// dialog was hidden, and the next dialog is loaded from it.
int lastPickedTank = 0;

// Lists the highest level of one stat for each player tank, indexed by tank, which is the form
// loadDetailTank looks currentTank_ up in.
std::vector<std::int32_t> maximaOf(UpgradeType stat) {
    std::vector<std::int32_t> maxima;
    for (std::size_t tank = 0; tank < PlayerTankCount; ++tank) {
        maxima.push_back(TankOwnership::maxLevel(static_cast<int>(tank), stat));
    }
    return maxima;
}

// The tank's name in analytics events: tank 7 becomes "tank_index_7".
std::string tankName(int tank) { return qv::core::format("tank_index_%d", tank); }

// Accepts null, so a node the layout lacks, or a child that getChildByTag does not find, is passed
// over.
void setShown(engine::Node* node, bool shown) {
    if (node) {
        node->setVisible(shown);
    }
}

// The shop over everything on the tab of the currency that ran short, with its open event.
enum class ShopTab { Coin, Dollar };
void openShopTab(ShopTab tab) {
    ShopDialog* shop = DialogFactory::createShopDialog();
    // Without a shop no open event is sent, so the event stands for a shop that was shown.
    if (!shop) {
        return;
    }
    if (tab == ShopTab::Coin) {
        shop->showTabCoin();
    } else {
        shop->showTabDollar();
    }
    shop->show(Top);
    TrackHelper::getInstance().trackEventOpen(TankUpgradeDialog::kTrackScreen,
                                              tab == ShopTab::Coin ? "dialog_shop_coin" : "dialog_shop_dollar");
}

}  // namespace

// ---- building

TankUpgradeDialog* TankUpgradeDialog::create() {
    auto* dialog = new (std::nothrow) TankUpgradeDialog();
    if (!dialog) {
        return nullptr;
    }
    // A failed set-up is undone before autorelease, while this function is the sole holder.
    if (!dialog->initWithParams()) {
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

// Defined here, where QVDataHandler.h is included: the unique_ptr in ownersHandler_ needs the
// complete type to delete it.
TankUpgradeDialog::~TankUpgradeDialog() = default;

bool TankUpgradeDialog::initWithParams() {
    if (!DialogBase::init()) {
        return false;
    }
    ownersHandler_ = std::make_unique<qv::DataHandler>(qv::DataHandler::LowestPriority);
    // The callback holds a bare pointer to the dialog, which works because the dialog owns the
    // handler. Writes of other saved items are filtered out by id, so they cause no redraw.
    ownersHandler_->setCallback(qv::DataHandler::SetCallback([this](qv::DataId id, const std::string&, const std::string&) {
        if (id == saved::TankOwners::id) {
            onTankOwnersWritten();
        }
    }));
    return true;
}

engine::NodeLoaderLibrary* TankUpgradeDialog::createLoaderLibrary() {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithLayoutAndWidget);
    library->registerNodeLoader(kClassName, Loader::create([] { return TankUpgradeDialog::create(); }));
    return library;
}

TankUpgradeDialog* TankUpgradeDialog::openNode() {
    return readLayoutRoot<TankUpgradeDialog>(createLoaderLibrary(), kLayoutFile);
}

// The rows are indexed by the stat's enum value, not by their place on the screen; a part the
// layout has not bound is null.
engine::ui::Button* TankUpgradeDialog::getUpgradeButton(UpgradeType stat) const {
    return rows_[static_cast<std::size_t>(stat)].button;
}
engine::Sprite* TankUpgradeDialog::getFullBar(UpgradeType stat) const {
    return rows_[static_cast<std::size_t>(stat)].fullBar;
}
engine::Node* TankUpgradeDialog::getLevelNode(UpgradeType stat) const {
    return rows_[static_cast<std::size_t>(stat)].levelNode;
}
engine::ui::Text* TankUpgradeDialog::getLevelText(UpgradeType stat) const {
    return rows_[static_cast<std::size_t>(stat)].levelText;
}

int TankUpgradeDialog::getLastPickedTank() { return lastPickedTank; }
void TankUpgradeDialog::setLastPickedTank(int tank) { lastPickedTank = tank; }

// ---- showing

void TankUpgradeDialog::loadInfoTank(int index) {
    // The catalogue arrays are read without a bounds check in loadInfoTank(), so an index that is
    // no player tank becomes 0 here.
    currentTank_ = TankOwnership::isPlayerTank(index) ? index : 0;
    loadInfoTank();
}

void TankUpgradeDialog::loadInfoTank() {
    FORTARA_BREADCRUMB();
    // Redraws the whole dialog from currentTank_ and tankOwners_ without reading the saved table,
    // so a caller that expects a change must refresh the copy first, as onTankOwnersWritten does.
    const int i = currentTank_;
    const auto at = static_cast<std::size_t>(i);
    if (nameTank_) {
        nameTank_->setString(std::string(TankNames[at]));
    }
    if (spriteTypeTank_) {
        spriteTypeTank_->setSpriteFrame(std::string(TankClassBadges[at]));
    }
    // Not just for display: onButtonBuyClicked compares the coins with this value and charges it,
    // so it has to change together with the tank shown.
    tankPrice_ = TankPrices[at];
    if (spriteTank_) {
        spriteTank_->setSpriteFrame(std::string(TankIcons[at]));
        spriteTank_->setScale(kTankScale);
    }

    // Ownership switches two opposite sets: the bought text for an owned tank, and the price with
    // an enabled buy button for one still to buy.
    const bool owned = TankOwnership::isOwned(tankOwners_, i);
    setShown(textBought_, owned);
    if (buttonBuy_) {
        buttonBuy_->setEnabled(!owned);
        setShown(buttonBuy_->getChildByTag(kBuyPriceTag), !owned);
    }
    setShown(priceTank_, !owned);
    if (priceTank_) {
        priceTank_->setString(Utils::convertNumberToText(tankPrice_, true));
    }

    for (const UpgradeType stat : kShownOrder) {
        // Each row is filled from the same copy of the table, and the stat's number tells
        // loadDetailTank which price slot to fill.
        const StatRow& row = rows_[static_cast<std::size_t>(stat)];
        loadDetailTank(TankOwnership::levelOf(tankOwners_, i, stat), maximaOf(stat), {}, row.levelNode, row.fullBar,
                       row.button, row.levelText, static_cast<std::int32_t>(stat));
    }
}

void TankUpgradeDialog::loadDetailTank(std::int32_t level, const std::vector<std::int32_t>& maximum,
                                       const std::vector<std::int32_t>&, engine::Node* levelNode,
                                       engine::Sprite* fullBar, engine::ui::Button* button, engine::ui::Text* levelText,
                                       std::int32_t stat) {
    FORTARA_BREADCRUMB();
    // Draws one stat row for the current tank: bar lengths, pips, the "level/maximum" text and the
    // button. A list too short for the tank counts as a maximum of 0.
    const auto at = static_cast<std::size_t>(currentTank_);
    const std::int32_t most = at < maximum.size() ? maximum[at] : 0;
    if (fullBar) {
        // The background bar has one step per possible level plus the end piece, so a maximum of 5
        // is five steps and the end long.
        fullBar->setContentSize(engine::Size(most * kPipStep + kBarEnd, kBarHeight));
    }
    if (levelNode) {
        // The row is drawn again on each refresh, so the old pips must go first or they would pile
        // up.
        levelNode->removeAllChildren();
        levelNode->setContentSize(engine::Size(level * kPipStep + kBarEnd, kBarHeight));
        for (std::int32_t k = 0; k < level; ++k) {
            engine::Sprite* pip = engine::Sprite::createWithSpriteFrameName(kPipFrame);
            if (!pip) {
                break;  // the sheet is not loaded; its error line is written
            }
            // Anchored at the left middle, pip k starts k steps from the left: level 3 puts pips
            // at 0, 1 and 2 steps.
            pip->setAnchorPoint(engine::Vec2(0.f, 0.5f));
            pip->setPosition(engine::Vec2(k * kPipStep, kBarHeight * 0.5f));
            levelNode->addChild(pip);
        }
    }
    if (levelText) {
        levelText->setString(qv::toString(level, "/", most));
    }
    if (button) {
        if (level != most) {
            // The price is indexed by the level already reached: going from level 0 to 1 costs
            // entry 0, and from 2 to 3 entry 2. At the maximum there is no next level, so the
            // table is not read.
            const std::int32_t price = UpgradePrices[static_cast<std::size_t>(level)];
            if (stat >= 0 && stat < UpgradeTypeCount) {
                // onButtonUpgradeClicked charges from this slot, which keeps the amount taken
                // equal to the one on the button.
                upgradePrices_[static_cast<std::size_t>(stat)] = price;
            }
            button->setTitleText(Utils::convertNumberToText(price, true));
            button->setEnabled(true);
        } else {
            button->setTitleText(kMaxedTitle);
            button->setEnabled(false);
        }
        // Comes last because it overrules the branch above: a tank still to buy shows its upgrade
        // prices, but its buttons stay disabled.
        if (!TankOwnership::isOwned(tankOwners_, currentTank_)) {
            button->setEnabled(false);
        }
    }
}

void TankUpgradeDialog::onTankOwnersWritten() {
    // The copy is replaced before the redraw, which would otherwise show the old levels. Besides
    // answering a write, both purchase handlers call this to get the present state before they
    // decide.
    tankOwners_ = TankOwnership::stored();
    loadInfoTank();
}

// ---- handlers

void TankUpgradeDialog::onNextTankClicked(engine::Ref*) {
    FORTARA_BREADCRUMB();
    playClick();
    // Wraps round at the end: with 21 tanks, 20 is followed by 0. Browsing changes what is shown
    // and leaves the saved selected tank as it is.
    currentTank_ = currentTank_ >= static_cast<int>(PlayerTankCount) - 1 ? 0 : currentTank_ + 1;
    loadInfoTank();
}

void TankUpgradeDialog::onPreviousTankClicked(engine::Ref*) {
    FORTARA_BREADCRUMB();
    playClick();
    // The same circle backwards: from 0 to the last tank, 20 of 21.
    currentTank_ = currentTank_ <= 0 ? static_cast<int>(PlayerTankCount) - 1 : currentTank_ - 1;
    loadInfoTank();
}

void TankUpgradeDialog::onButtonBuyClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    const int i = currentTank_;
    // Another screen may have given the tank meanwhile: it is not paid for twice.
    onTankOwnersWritten();
    if (TankOwnership::isOwned(tankOwners_, i)) {
        return;
    }
    IAPManager& wallet = IAPManager::getInstance();
    const std::int32_t coins = wallet.getItemBalance(kCoin);
    // tankPrice_ was set again by the refresh above, so it belongs to the tank shown. A shortage
    // ends here with the message that leads to the shop, before anything is taken.
    if (coins < tankPrice_) {
        showNotEnoughCoin();
        return;
    }
    TrackHelper::getInstance().trackEventItem(kTrackScreen, "item_buy_done", "sink_coin", "source_tank", tankName(i),
                                              1);
    std::string error;
    // The coins go before the tank is unlocked, so a payment that fails cannot leave the player
    // with a free tank. A failure is told through the error text; an empty one means the coins
    // were taken.
    wallet.takeItemBalance(kCoin, tankPrice_, &error);
    if (!error.empty()) {
        logger().error("TankUpgradeDialog: tank %d not bought: %s", i, error.c_str());
        return;
    }
    // Its write refreshes the copy and the screen; should nothing be written, the coins go back.
    if (!TankOwnership::unlockTank(i)) {
        wallet.giveItemBalance(kCoin, tankPrice_);
    }
}

void TankUpgradeDialog::onButtonUpgradeClicked(engine::Ref* sender) {
    FORTARA_BREADCRUMB();
    playClick();
    const auto* button = dynamic_cast<engine::ui::Button*>(sender);
    // The button's tag gives the stat, counted from kFirstUpgradeTag; a sender that is no button
    // gives -1. The range check must come before the cast and the array lookups below.
    const std::int32_t stat = button ? button->getTag() - kFirstUpgradeTag : -1;
    if (stat < 0 || stat >= UpgradeTypeCount) {
        logger().warn("TankUpgradeDialog: a tap from a node that is no upgrade button is ignored");
        return;
    }
    const UpgradeType type = static_cast<UpgradeType>(stat);
    const int i = currentTank_;
    // The price is that of the level as stored now, which the refreshed row shows.
    onTankOwnersWritten();
    // Checked again after the refresh, because the tap may have come from a button drawn for an
    // older state: a tank not owned or a stat already full is not charged.
    const std::int32_t level = TankOwnership::levelOf(tankOwners_, i, type);
    if (!TankOwnership::isOwned(tankOwners_, i) || level >= TankOwnership::maxLevel(i, type)) {
        return;
    }
    // Read after the refresh, which has filled the slot for the level just checked. Taken earlier,
    // it could be the price of a lower level.
    const std::int32_t price = upgradePrices_[static_cast<std::size_t>(stat)];
    IAPManager& wallet = IAPManager::getInstance();
    if (wallet.getItemBalance(kDollar) < price) {
        showNotEnoughDollar();
        TrackHelper::getInstance().trackEventOpen(kTrackScreen, "dialog_not_enough_coin");
        return;
    }
    std::string error;
    wallet.takeItemBalance(kDollar, price, &error);
    if (!error.empty()) {
        logger().error("TankUpgradeDialog: tank %d stat %d not raised: %s", i, stat, error.c_str());
        return;
    }
    // Gives the level reached, or nothing when the table was not changed.
    const std::optional<std::int32_t> raised = TankOwnership::raiseLevel(i, type);
    if (!raised) {
        // Nothing was written: the dollars go back, so wallet and table stay in step.
        wallet.giveItemBalance(kDollar, price);
        return;
    }
    // Reached once the level is written, so a refused or refunded upgrade adds nothing to the
    // achievement and sends no done event.
    countUpgradeAchievement();
    TrackHelper::getInstance().trackEventUpgrade(kTrackScreen, "upgrade_done", "sink_dollar", kUpgradeTypeTexts[stat],
                                                 std::to_string(*raised), tankName(i));
}

void TankUpgradeDialog::onButtonTankSelected() {
    FORTARA_BREADCRUMB();
    playClick();
    // A further press while the dialog is hiding would open a second picker.
    if (choosing_) {
        return;
    }
    // Made before anything is hidden, so a failure leaves this dialog usable and choosing_ still
    // false. In this mode tanks not yet owned can be picked too, since they can be bought here.
    TankCollectionDialog* picker = DialogFactory::createTankCollectionDialog(ModeCollection::PickToUpgrade);
    if (!picker) {
        return;  // no picker to hand over to: the dialog stays
    }
    choosing_ = true;
    hide();
    // Neither callback holds this dialog: it is gone by the time they run.
    picker->addTankSelectCallback([](int tank) { lastPickedTank = tank; });
    picker->addDialogDidHideCallback(
        [](qv::stagekit::Dialog*) {
            TankUpgradeDialog* dialog = DialogFactory::createTankUpgradeDialog();
            if (!dialog) {
                return;
            }
            // Overrides the saved selected tank that the new dialog chose while loading.
            dialog->loadInfoTank(lastPickedTank);
            dialog->show(Top);
        },
        0);
    picker->show(Top);
}

// ---- shortages and the achievement

void TankUpgradeDialog::showNotEnoughCoin() {
    // The message closes itself before the shop opens. The callback captures nothing, so it does
    // not depend on this dialog still being there.
    InfoDialog* message = DialogFactory::createDialogNotEnoughCoin([](InfoDialog* shown) {
        shown->hide();
        openShopTab(ShopTab::Coin);
    });
    if (message) {
        message->show(Top);
    }
}

void TankUpgradeDialog::showNotEnoughDollar() {
    // Works as the coin message does, but leads to the dollar tab.
    InfoDialog* message = DialogFactory::createDialogNotEnoughDollar([](InfoDialog* shown) {
        shown->hide();
        openShopTab(ShopTab::Dollar);
    });
    if (message) {
        message->show(Top);
    }
}

void TankUpgradeDialog::countUpgradeAchievement() {
    // Takes a fresh copy instead of achievements_, read when the dialog was loaded: the whole
    // table is written back below, and an old copy would undo progress made since. A table without
    // row 2 is left as it is.
    nlohmann::json achievements = Preferences::getInstance().getDataAchievements();
    if (!achievements.is_array() || achievements.size() <= kUpgradeAchievementRow) {
        return;
    }
    nlohmann::json& row = achievements[kUpgradeAchievementRow];
    const std::string key(KeyProcessPresent);
    // The read clamps a hand-edited count into 32 bits; at the top it stays, rather than wrap.
    const std::int32_t count = row.value(key, 0);
    row[key] = count < std::numeric_limits<std::int32_t>::max() ? count + 1 : count;
    qv::set<saved::Achievements>(SavedTables::store(achievements));
}

// ---- affordability

bool TankUpgradeDialog::canUpgrade(UpgradeType type) {
    // Asks about the present wallet and saved table; the overload below does the work and lets a
    // caller supply both.
    return canUpgrade(type, IAPManager::getInstance(), TankOwnership::stored());
}

bool TankUpgradeDialog::canUpgrade(UpgradeType type, const IAPManager& wallet, const nlohmann::json& tankOwners) {
    // Tells whether at least one owned tank can take its next level of the stat with the dollars
    // at hand. The balance is read once, because nothing is spent in the loop.
    const std::int32_t dollars = wallet.getItemBalance(kDollar);
    const UpgradeType stat = TankOwnership::statOf(static_cast<std::int32_t>(type));
    for (int i = 0; i < static_cast<int>(PlayerTankCount); ++i) {
        if (!TankOwnership::isOwned(tankOwners, i)) {
            continue;
        }
        const std::int32_t level = TankOwnership::levelOf(tankOwners, i, stat);
        // The level test comes first so that a full stat never reaches the price table. With 500
        // dollars, an owned tank at level 2 of 5 answers true if entry 2 is 500 or less.
        if (level < TankOwnership::maxLevel(i, stat) && dollars >= UpgradePrices[static_cast<std::size_t>(level)]) {
            return true;
        }
    }
    return false;
}

// ---- engine and layout hooks

void TankUpgradeDialog::onEnter() {
    FORTARA_BREADCRUMB();
    DialogBase::onEnter();
}

void TankUpgradeDialog::onExit() {
    FORTARA_BREADCRUMB();
    DialogBase::onExit();
}

void TankUpgradeDialog::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    FORTARA_BREADCRUMB();
    const std::int64_t stored = qv::get<saved::SelectedTank>();
    // Starts on the saved selected tank, tested in its stored width before it is narrowed;
    // anything that is no player tank becomes 0.
    currentTank_ = TankOwnership::isPlayerTank(stored) ? static_cast<int>(stored) : 0;
    upgradePrices_ = {};
    tankPrice_ = 0;
    // Must be filled before loadInfoTank, which takes ownership and levels from this copy; left
    // empty, it could not show what the player owns.
    tankOwners_ = TankOwnership::stored();
    achievements_ = Preferences::getInstance().getDataAchievements();
    loadInfoTank();
}

// Binds `field` under the name `member`, through the screens' member rule.
#define FORTARA_UPGRADE_BIND(member, field)                                                 \
    if (bindLayoutMember(name, member, node, field, __FILE__, __func__, __LINE__)) { \
        return true;                                                                        \
    }

bool TankUpgradeDialog::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this || !name) {
        return false;
    }
    // The layout spells out each stat's four parts as separate names; these references sort them
    // into the rows that loadInfoTank walks by enum value.
    StatRow& hitPoint = rows_[static_cast<std::size_t>(UpgradeType::HitPoint)];
    StatRow& power = rows_[static_cast<std::size_t>(UpgradeType::Power)];
    StatRow& shoot = rows_[static_cast<std::size_t>(UpgradeType::ShootRate)];
    StatRow& speed = rows_[static_cast<std::size_t>(UpgradeType::Speed)];
    // Each line returns true as soon as its name is bound, so the false at the end is reached for
    // a name that none of them takes.
    FORTARA_UPGRADE_BIND("spriteTypeTank_", spriteTypeTank_)
    FORTARA_UPGRADE_BIND("widgetContent_", widgetContent_)
    FORTARA_UPGRADE_BIND("spriteTank_", spriteTank_)
    FORTARA_UPGRADE_BIND("nameTank_", nameTank_)
    FORTARA_UPGRADE_BIND("priceTank_", priceTank_)
    FORTARA_UPGRADE_BIND("buttonBuy_", buttonBuy_)
    FORTARA_UPGRADE_BIND("textBought_", textBought_)
    FORTARA_UPGRADE_BIND("btnUpgradeHitPoint_", hitPoint.button)
    FORTARA_UPGRADE_BIND("sprMaxHitPoint_", hitPoint.fullBar)
    FORTARA_UPGRADE_BIND("parentHitPoint_", hitPoint.levelNode)
    FORTARA_UPGRADE_BIND("infoProHitPoint_", hitPoint.levelText)
    FORTARA_UPGRADE_BIND("btnUpgradePower_", power.button)
    FORTARA_UPGRADE_BIND("sprMaxPower_", power.fullBar)
    FORTARA_UPGRADE_BIND("parentPower_", power.levelNode)
    FORTARA_UPGRADE_BIND("infoProPower_", power.levelText)
    FORTARA_UPGRADE_BIND("btnUpgradeShoot_", shoot.button)
    FORTARA_UPGRADE_BIND("sprMaxShoot_", shoot.fullBar)
    FORTARA_UPGRADE_BIND("parentShoot_", shoot.levelNode)
    FORTARA_UPGRADE_BIND("infoProShoot_", shoot.levelText)
    FORTARA_UPGRADE_BIND("btnUpgradeSpeed_", speed.button)
    FORTARA_UPGRADE_BIND("sprMaxSpeed_", speed.fullBar)
    FORTARA_UPGRADE_BIND("parentSpeed_", speed.levelNode)
    FORTARA_UPGRADE_BIND("infoProSpeed_", speed.levelText)
    return false;
}

#undef FORTARA_UPGRADE_BIND

engine::SEL_MenuHandler TankUpgradeDialog::onResolveCCBCCMenuItemSelector(engine::Ref* target,
                                                                          const char* selectorName) {
    // The target test also guards the cast below: the handler pointers belong to this class and
    // may be called on such an object only.
    if (target != this || !selectorName) {
        return nullptr;
    }
    for (const MenuSelector& entry : kMenuSelectors) {
        // Compares the characters; two plain char pointers would compare addresses.
        if (std::string_view(entry.name) == selectorName) {
            return static_cast<engine::SEL_MenuHandler>(entry.handler);
        }
    }
    // A name that is no arrow is looked up among the buttons.
    return resolveLayoutSelector(this, target, selectorName, kButtonSelectors);
}

engine::SEL_CCControlHandler TankUpgradeDialog::onResolveCCBCCControlSelector(engine::Ref*, const char*) {
    // Arrows and buttons both go through the menu-item resolver above, so no control handler is
    // offered.
    return nullptr;
}

}  // namespace fortara
