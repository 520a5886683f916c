// The tank-upgrade dialog as the factory builds it over a running scene, with the build's sheets
// and layout, the wallet and saved data in the test's folder and the manual clock: what each tank
// shows, browsing, buying a tank, buying stat levels, the shortages, the picker round trip, the
// table written by another screen while the dialog is open, and damaged levels. Every press is
// an injected touch.
#include <algorithm>
#include <string>
#include <vector>

#include "constants/TankCatalogue.h"
#include "dialogs/DialogFactory.h"
#include "dialogs/InfoDialog.h"
#include "dialogs/TankCollectionDialog.h"
#include "dialogs/TankUpgradeDialog.h"
#include "dialogs/shops/ShopDialog.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "fortara/dialogs/DialogFixture.h"
#include "iap/IAPManager.h"
#include "managers/Preferences.h"
#include "managers/SavedTables.h"
#include "qv/stagekit/DialogManager.h"
#include "services/Bundle.h"
#include "sprites/MultilingualText.h"

namespace fortara_test {
namespace {

using fortara::DialogFactory;
using fortara::TankUpgradeDialog;
using fortara::UpgradeType;
using nlohmann::json;
namespace saved = fortara::saved;

constexpr std::size_t Top = qv::stagekit::Dialog::TopLevel;
// These ids are the wallet keys of the two currencies: tanks are paid for in coins, stat levels in
// dollars.
constexpr const char* kCoinId = "coin_currency_item_id_key";
constexpr const char* kDollarId = "dollar_currency_item_id_key";
// The order is shared with kKeys and with the stats array of each expected row. The stat loop uses
// one index for all three, so reordering one means reordering the others.
constexpr UpgradeType kStats[] = {UpgradeType::HitPoint, UpgradeType::Power, UpgradeType::ShootRate,
                                  UpgradeType::Speed};
constexpr const char* kKeys[] = {"HitPoint", "Power", "ShootRate", "Speed"};

// The upgrade, item and open events with the fields each carries, one line each.
class UpgradeEvents : public fortara::AnalyticsInterface {
public:
    // The list stays the fixture's and is held by reference, so it has to outlive this recorder,
    // which the service locator owns once it is registered.
    explicit UpgradeEvents(Calls& events) : events_(events) {}
    void trackScreen(const std::string&) const override {}
    void trackEvent(const std::string&, const std::string&, const std::string&, float) const override {}
    void trackEvent(const fortara::Bundle& b) override {
        using Key = fortara::config::analytics::defaultvalue::KEYS;
        // The action decides which further fields join the line. An action not handled below still
        // leaves its action and category, so an unexpected event shows up when the whole list is
        // compared.
        const std::string action = b.getDataByKey(Key::Action);
        std::string line = action + " " + b.getDataByKey(Key::Category);
        if (action == "track_open") {
            line += " " + b.getDataByKey(Key::Label);
        } else if (action == "track_item") {
            // The field order here is what the expected strings spell out, as in "track_item
            // dialog_tank_upgrade item_buy_done sink_coin source_tank tank_index_7 1". The cast to
            // int drops any fraction, so a value of one ends the line as "1".
            line += " " + b.getDataByKey(Key::Result) + " " + b.getDataByKey(Key::SinkType) + " " +
                    b.getDataByKey(Key::SourceType) + " " + b.getDataByKey(Key::ItemName) + " " +
                    std::to_string(static_cast<int>(b.getValue()));
        } else if (action == "track_upgrade") {
            // A bought level reads like "track_upgrade dialog_tank_upgrade upgrade_done
            // sink_dollar upgrade_hit_point 2 tank_index_0", where the number is the level
            // reached, not the one left.
            line += " " + b.getDataByKey(Key::Result) + " " + b.getDataByKey(Key::SinkType) + " " +
                    b.getDataByKey(Key::UpgradeType) + " " + b.getDataByKey(Key::UpgradeLevel) + " " +
                    b.getDataByKey(Key::TankName);
        }
        events_.push_back(line);
    }
    void trackGameStart(const std::string&, const std::string&) const override {}
    void trackGameEnd(const std::string&, const std::string&, std::int32_t) const override {}
    void trackConversion(const std::string&) const override {}
    void setUserProperty(const std::string&, const std::string&) const override {}

private:
    Calls& events_;
};

// Searches depth first and returns the first match: a child is compared before its own subtree,
// and that subtree before the next sibling. The starting node itself is not compared. A missing
// name gives null, which press() turns into a test failure.
engine::Node* findNamed(engine::Node* node, const std::string& name) {
    if (!node) {
        return nullptr;
    }
    for (engine::Node* child : node->getChildren()) {
        if (child->getName() == name) {
            return child;
        }
        if (engine::Node* found = findNamed(child, name)) {
            return found;
        }
    }
    return nullptr;
}

class TankUpgradeShownTest : public DialogTest {
protected:
    std::vector<std::string> sheets() const override {
        return {"button-sheet", "dialog-sheet", "loading-sheet", "tank-0-sheet", "tank-1-sheet", "shop-sheet"};
    }

    void SetUp() override {
        DialogTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the code below would run on a half-built fixture.
        if (HasFatalFailure()) {
            return;
        }
        fortara::ServiceLocator::deregisterAnalytics();  // the fixture's recorder drops the fields read here
        fortara::ServiceLocator::registerAnalytics(std::make_unique<UpgradeEvents>(events_));
        // The shop reads its tabs' files by their bare names.
        auto* files = engine::FileUtils::getInstance();
        // The folder goes in front of the existing paths, so it is searched first while the others
        // keep working. The purge afterwards drops lookups cached under the old list.
        std::vector<std::string> paths = files->getSearchPaths();
        paths.insert(paths.begin(), "interfaces");
        files->setSearchPaths(paths);
        files->purgeCachedEntries();
        // The wallet is initialized before setBalances, which both reads and writes it.
        fortara::IAPManager::getInstance().initialize();
        setBalances(0, 0);
        // The last pick is static and outlives every dialog. Left alone, a pick made in one test
        // would decide where the picker reopens the dialog in another.
        TankUpgradeDialog::setLastPickedTank(0);
    }
    void TearDown() override {
        // The wallet is a singleton, so its balances are emptied here rather than left for
        // whichever test runs next.
        setBalances(0, 0);
        DialogTest::TearDown();
    }

    // The wallet is changed by taking and giving, so the whole present balance is taken before the
    // new amount is given. With 500 held and 200 asked for, 500 goes out and 200 comes in,
    // whatever an earlier step left.
    static void setBalance(const char* id, std::int32_t amount) {
        fortara::IAPManager& wallet = fortara::IAPManager::getInstance();
        wallet.takeItemBalance(id, wallet.getItemBalance(id));
        wallet.giveItemBalance(id, amount);
    }
    static void setBalances(std::int32_t coins, std::int32_t dollars) {
        setBalance(kCoinId, coins);
        setBalance(kDollarId, dollars);
    }
    static std::int32_t balance(const char* id) { return fortara::IAPManager::getInstance().getItemBalance(id); }

    // Returns the table by value: editing the result changes nothing in the saved data until it
    // goes back through storeOwners.
    static json owners() { return fortara::Preferences::getInstance().getDataTankOwners(); }
    static void storeOwners(const json& table) { qv::set<saved::TankOwners>(fortara::SavedTables::store(table)); }
    // Entry 2 of the achievements table is the one that counts bought stat levels. It is read as
    // 64 bits, so a value past the 32-bit range would be seen as it is and not cut down by the
    // test.
    static std::int64_t upgradeProgress() {
        return fortara::Preferences::getInstance().getDataAchievements()[2]["ProcessPresent"].get<std::int64_t>();
    }

    // Built by the factory on the saved selected tank, shown and settled.
    engine::RefPtr<TankUpgradeDialog> open(std::int64_t savedTank = 0) {
        // The tank has to be saved before the factory runs, because the dialog takes its opening
        // tank from there.
        qv::set<saved::SelectedTank>(savedTank);
        engine::RefPtr<TankUpgradeDialog> dialog(DialogFactory::createTankUpgradeDialog());
        if (!dialog) {
            // The fatal ASSERT macros need a function returning void, so this records the failure
            // and hands back the null pointer. Callers stop on it with their own ASSERT_NE.
            ADD_FAILURE() << "no dialog";
            return dialog;
        }
        dialog->show(Top);
        step(0.5f);
        return dialog;
    }
    // Null means that there is no manager or that no dialog is up, which is how the closing test
    // tells that nothing is left.
    static qv::stagekit::Dialog* topDialog() {
        const auto manager = qv::stagekit::LegacyDialogManager::getInstance();
        return manager ? manager->getTopDialog() : nullptr;
    }
    // A dialog held by a RefPtr still exists after it closes, so being shown is judged by whether
    // its container hangs in a parent node.
    static bool shown(const qv::stagekit::Dialog* dialog) {
        return dialog && dialog->getContainer() && dialog->getContainer()->getParent();
    }
    void press(engine::Node* node) {
        // A failed assertion leaves press() but not the test that called it, so the checks after
        // the call still run and may fail as well.
        ASSERT_NE(node, nullptr);
        tapNode(node);
        // One frame is enough for the results of a purchase to be read. Where a dialog opens or
        // closes, the caller adds a longer step.
        frame();
    }
    void pressUpgrade(const TankUpgradeDialog* dialog, UpgradeType stat) { press(dialog->getUpgradeButton(stat)); }
    // The OK of the message on top.
    void pressMessageOk() {
        // The cast gives null when another kind of dialog is on top, so a missing message fails
        // here and not at a later press.
        auto* message = dynamic_cast<fortara::InfoDialog*>(topDialog());
        ASSERT_NE(message, nullptr);
        ASSERT_NE(message->getButtonRow(), nullptr);
        ASSERT_FALSE(message->getButtonRow()->getChildren().empty());
        // The OK button is taken to be the first child of the row.
        press(message->getButtonRow()->getChildren().front());
        // Half a second covers the message leaving and the shop arriving, so expectShopOn can look
        // at the top dialog straight away.
        step(0.5f);
    }
    // The message gone and the shop on top at that tab, opened with that event; then closed.
    void expectShopOn(int tab, const std::string& openEvent) {
        auto* shop = dynamic_cast<fortara::ShopDialog*>(topDialog());
        ASSERT_NE(shop, nullptr) << "the shop on top";
        EXPECT_EQ(shop->getCurrentTab(), tab);
        // The count covers everything since events_ was last cleared, so a test that opens the
        // shop more than once must clear the list in between.
        EXPECT_EQ(seen(openEvent), 1u);
        // Two levels are the upgrade dialog and the shop. A message still in the stack would make
        // it three.
        EXPECT_EQ(qv::stagekit::LegacyDialogManager::getInstance()->getLevel(), 2u) << "the message hid, the upgrade dialog stays under the shop";
        // Closing the shop puts the upgrade dialog back on top, ready for the caller to go on with
        // it or hide it.
        shop->onButtonBackClicked();
        step(0.5f);
    }
    static bool displays(engine::Sprite* sprite, const std::string& frame) {
        return sprite && sprite->isFrameDisplayed(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame));
    }
    // Whole lines are compared, so an event with a single differing field counts as absent.
    std::size_t seen(const std::string& event) const {
        return static_cast<std::size_t>(std::count(events_.begin(), events_.end(), event));
    }
};

TEST_F(TankUpgradeShownTest, EachTankShowsItsNamePriceOwnershipAndStatRows) {
    struct Stat {
        // The current level, drawn as one child of the level node for each level reached.
        int pips;
        // Follows from the stat's maximum by the same rule as the pips, 2.5 for each level plus
        // 0.5: a maximum of 4 gives 10.5 and one of 20 gives 50.5.
        float barWidth;
        const char* levelText;
        // The dollar price of the next level, or "---" when the stat is at its maximum.
        const char* title;
        // True when the tank is owned and the stat is below its maximum. The dollars held play no
        // part, since the wallet is empty throughout this test.
        bool enabled;
    };
    struct Row {
        const char* what;
        int tank;
        json edits;  // per stat key or "IsUnlock", written to item 33 before the opening
        const char* name;
        const char* badge;
        const char* price;
        bool owned;
        Stat stats[4];
    };
    // Levels are clamped to the range from 1 to the stat's maximum. In the last row 1000000000
    // reads as 2 of 2, -3 and 0 both read as 1 of 3, and 13 reads as 8 of 8.
    const Row rows[] = {
        {"first-run tank 0",
         0,
         json::object(),
         "T24",
         "tank-type-c.png",
         "0",
         true,
         {{1, 10.5f, "1/4", "800", true},
          {1, 8.f, "1/3", "800", true},
          {2, 8.f, "2/3", "2K", true},
          {4, 15.5f, "4/6", "6K", true}}},
        {"a locked tank shows its next prices, all disabled",
         7,
         json::object(),
         "PANTHER",
         "tank-type-a.png",
         "200",
         false,
         {{3, 18.f, "3/7", "4K", false},
          {3, 15.5f, "3/6", "4K", false},
          {2, 10.5f, "2/4", "2K", false},
          {5, 20.5f, "5/8", "8K", false}}},
        {"stats at their maximum",
         20,
         json{{"IsUnlock", true}, {"HitPoint", 20}},
         "SAVIOR",
         "tank-type-sss.png",
         "10K",
         true,
         {{20, 50.5f, "20/20", "---", false},
          {15, 50.5f, "15/20", "36K", true},
          {3, 10.5f, "3/4", "4K", true},
          {12, 30.5f, "12/12", "---", false}}},
        {"damaged levels read clamped",
         1,
         json{{"HitPoint", 1000000000}, {"Power", -3}, {"ShootRate", 0}, {"Speed", 13}},
         "LITTLE",
         "tank-type-c.png",
         "0",
         true,
         {{2, 5.5f, "2/2", "---", false},
          {1, 8.f, "1/3", "800", true},
          {1, 8.f, "1/3", "800", true},
          {8, 20.5f, "8/8", "---", false}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Puts the table back to its first-run state, so the edits of one row do not reach the
        // next.
        fortara::Preferences::getInstance().createDataTankOwners();
        json table = owners();
        for (const auto& [key, value] : row.edits.items()) {
            table[row.tank][key] = value;
        }
        storeOwners(table);
        // The capture starts before the dialog is built, so that assertions logged during
        // construction and layout are counted too.
        android::ScopedLogCapture log(false);
        engine::RefPtr<TankUpgradeDialog> dialog = open(row.tank);
        ASSERT_NE(dialog.get(), nullptr);
        EXPECT_EQ(linesWith(log.entries(), "assertion failed"), 0u);
        EXPECT_EQ(dialog->getCurrentTank(), row.tank);
        EXPECT_EQ(dialog->getNameTank()->getString(), row.name);
        EXPECT_TRUE(displays(dialog->getSpriteTypeTank(), row.badge));
        EXPECT_FLOAT_EQ(dialog->getSpriteTank()->getScale(), 1.8f);
        EXPECT_EQ(dialog->getPriceTank()->getString(), row.price);
        EXPECT_EQ(dialog->getPriceTank()->isVisible(), !row.owned);
        EXPECT_EQ(dialog->getButtonBuy()->isEnabled(), !row.owned);
        // Checked fatally because the next line calls through the same lookup, which gives null
        // when the button has no child with that tag.
        ASSERT_NE(dialog->getButtonBuy()->getChildByTag(TankUpgradeDialog::kBuyPriceTag), nullptr);
        EXPECT_EQ(dialog->getButtonBuy()->getChildByTag(TankUpgradeDialog::kBuyPriceTag)->isVisible(), !row.owned);
        EXPECT_EQ(dialog->getTextBought()->isVisible(), row.owned);
        for (std::size_t s = 0; s < 4; ++s) {
            SCOPED_TRACE(kKeys[s]);
            const Stat& stat = row.stats[s];
            EXPECT_EQ(dialog->getLevelNode(kStats[s])->getChildrenCount(), static_cast<std::size_t>(stat.pips));
            // The width grows with the level: 1 pip gives 3, 3 pips give 8 and 20 pips give 50.5,
            // which is the full bar's width at a maximum of 20.
            EXPECT_FLOAT_EQ(dialog->getLevelNode(kStats[s])->getContentSize().width, stat.pips * 2.5f + 0.5f);
            EXPECT_FLOAT_EQ(dialog->getFullBar(kStats[s])->getContentSize().width, stat.barWidth);
            EXPECT_EQ(dialog->getLevelText(kStats[s])->getString(), stat.levelText);
            EXPECT_EQ(dialog->getUpgradeButton(kStats[s])->getTitleText(), stat.title);
            EXPECT_EQ(dialog->getUpgradeButton(kStats[s])->isEnabled(), stat.enabled);
        }
        drawFrame();
        saveShot(std::string("tank-upgrade-") + std::to_string(row.tank));
        // The dialog is closed before the next row, which then opens over a bare scene and not on
        // top of this one.
        dialog->hide();
        step(0.5f);
    }
}

TEST_F(TankUpgradeShownTest, ArrowsWrapAtBothEndsAndASavedTankPastTheRangeOpensOnTankZero) {
    struct Row {
        const char* what;
        // Written to the saved data as it stands, including values that are no tank index.
        std::int64_t saved;
        const char* arrow;
        int opened;
        int shown;
    };
    // Tanks run from 0 to 20, so next from 20 gives 0 and previous from 0 gives 20. Both 21 and -1
    // open on tank 0, and the arrow then moves from there, to 1 and to 20.
    const Row rows[] = {
        {"next from the last", 20, "onNextTankClicked", 20, 0},
        {"previous from the first", 0, "onPreviousTankClicked", 0, 20},
        {"next in the middle", 4, "onNextTankClicked", 4, 5},
        {"a saved tank of 21", 21, "onNextTankClicked", 0, 1},
        {"a negative saved tank", -1, "onPreviousTankClicked", 0, 20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        engine::RefPtr<TankUpgradeDialog> dialog = open(row.saved);
        ASSERT_NE(dialog.get(), nullptr);
        EXPECT_EQ(dialog->getCurrentTank(), row.opened);
        // Cleared after the opening, so the single effect expected below belongs to the arrow
        // press.
        audio_.clear();
        // The arrow buttons carry the names of their handlers as node names, which is how they are
        // found.
        press(findNamed(dialog.get(), row.arrow));
        EXPECT_EQ(effects8(), 1u);
        EXPECT_EQ(dialog->getCurrentTank(), row.shown);
        EXPECT_EQ(dialog->getNameTank()->getString(), std::string(fortara::TankNames[row.shown]));
        // The saved value is compared raw, so this also holds an out-of-range 21 or -1 to staying
        // as it was: opening the dialog does not rewrite it.
        EXPECT_EQ(qv::get<saved::SelectedTank>(), row.saved) << "browsing selects nothing";
        dialog->hide();
        step(0.5f);
    }
}

TEST_F(TankUpgradeShownTest, BuyingATankTakesItsPriceOrOpensTheCoinMessage) {
    const int tank = 7;  // 200 coins
    // The two rows sit on either side of the limit: 200 coins buy the tank and leave 0, while 199
    // buy nothing and stay 199.
    const struct {
        const char* what;
        std::int32_t coins;
        bool bought;
        std::int32_t coinsAfter;
    } rows[] = {
        {"coins equal to the price", 200, true, 0},
        {"one coin short", 199, false, 199},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The first row unlocks the tank, so the second needs a fresh table to find it locked
        // again.
        fortara::Preferences::getInstance().createDataTankOwners();
        setBalances(row.coins, 0);
        events_.clear();
        engine::RefPtr<TankUpgradeDialog> dialog = open(tank);
        ASSERT_NE(dialog.get(), nullptr);
        audio_.clear();
        press(dialog->getButtonBuy());
        // The shortage message needs time to come up before it can be found as the top dialog.
        step(0.5f);
        EXPECT_EQ(effects8(), 1u);
        EXPECT_EQ(balance(kCoinId), row.coinsAfter);
        EXPECT_EQ(owners()[tank]["IsUnlock"], row.bought);
        EXPECT_EQ(qv::get<saved::SelectedTank>(), tank) << "buying selects nothing";
        EXPECT_EQ(seen("track_item dialog_tank_upgrade item_buy_done sink_coin source_tank tank_index_7 1"),
                  row.bought ? 1u : 0u);
        if (row.bought) {
            EXPECT_EQ(topDialog(), dialog.get());
            EXPECT_TRUE(dialog->getTextBought()->isVisible());
            EXPECT_FALSE(dialog->getButtonBuy()->isEnabled());
            // Hit points stand at 3 of 7 and the wallet holds no dollars, so ownership alone has
            // switched the button on.
            EXPECT_TRUE(dialog->getUpgradeButton(UpgradeType::HitPoint)->isEnabled()) << "now upgradable";
        } else {
            auto* message = dynamic_cast<fortara::InfoDialog*>(topDialog());
            ASSERT_NE(message, nullptr) << "the not-enough-coins message";
            EXPECT_EQ(message->getContentText()->getKey(), std::optional<std::string>("revive_not_enough_coin_key"));
            pressMessageOk();
            expectShopOn(fortara::ShopDialog::kTabCoin, "track_open dialog_tank_upgrade dialog_shop_coin");
            // Checked again after the trip through the shop, which must not unlock the tank by
            // itself.
            EXPECT_EQ(owners()[tank]["IsUnlock"], false);
        }
        dialog->hide();
        step(0.5f);
    }
}

TEST_F(TankUpgradeShownTest, EachLevelBoughtCostsItsLadderPriceAndCountsOnce) {
    fortara::Preferences::getInstance().createDataTankOwners();
    // One dialog stays open for the whole test, so each price, title and pip count has to follow
    // from the purchase before it.
    engine::RefPtr<TankUpgradeDialog> dialog = open(0);
    ASSERT_NE(dialog.get(), nullptr);
    // A fresh install: tank 0's hit points 1 to 2 for 800 dollars, then 2 to 3 for 2000.
    const struct {
        std::int32_t dollars;
        std::int32_t level;
        std::int64_t progress;
        const char* title;
    } steps[] = {{800, 2, 1, "2K"}, {2000, 3, 2, "4K"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.level);
        // The wallet gets exactly the price, so a balance of 0 afterwards proves the amount
        // charged.
        setBalances(0, s.dollars);
        pressUpgrade(dialog.get(), UpgradeType::HitPoint);
        EXPECT_EQ(balance(kDollarId), 0);
        EXPECT_EQ(owners()[0]["HitPoint"], s.level);
        EXPECT_EQ(upgradeProgress(), s.progress);
        EXPECT_EQ(dialog->getLevelNode(UpgradeType::HitPoint)->getChildrenCount(), static_cast<std::size_t>(s.level));
        EXPECT_EQ(dialog->getUpgradeButton(UpgradeType::HitPoint)->getTitleText(), s.title);
        EXPECT_EQ(seen("track_upgrade dialog_tank_upgrade upgrade_done sink_dollar upgrade_hit_point " +
                       std::to_string(s.level) + " tank_index_0"),
                  1u);
    }
    // Whatever the stat and the tank, one level is one more on the counter.
    setBalances(0, 1000000);
    for (const UpgradeType stat : {UpgradeType::Power, UpgradeType::ShootRate, UpgradeType::Speed}) {
        pressUpgrade(dialog.get(), stat);
    }
    press(findNamed(dialog.get(), "onNextTankClicked"));
    pressUpgrade(dialog.get(), UpgradeType::Speed);
    // Two levels from the loop over the steps, three for the other stats of tank 0 and one for
    // tank 1 make 6.
    EXPECT_EQ(upgradeProgress(), 6);
    const json table = owners();
    // Tank 0 starts with power 1, shoot rate 2 and speed 4, and each press adds one. Tank 1 starts
    // with speed 5.
    EXPECT_EQ(table[0]["Power"], 2);
    EXPECT_EQ(table[0]["ShootRate"], 3);
    EXPECT_EQ(table[0]["Speed"], 5);
    EXPECT_EQ(table[1]["Speed"], 6);
    // Power 1 to 2 costs 800, shoot rate 2 to 3 costs 2000, speed 4 to 5 costs 6000 and tank 1's
    // speed 5 to 6 costs 8000. That is 16800 in all and leaves 983200.
    EXPECT_EQ(balance(kDollarId), 1000000 - 800 - 2000 - 6000 - 8000);
    EXPECT_EQ(seen("track_upgrade dialog_tank_upgrade upgrade_done sink_dollar upgrade_shoot_rate 3 tank_index_0"), 1u);
    EXPECT_EQ(seen("track_upgrade dialog_tank_upgrade upgrade_done sink_dollar upgrade_speed 6 tank_index_1"), 1u);
}

TEST_F(TankUpgradeShownTest, AnUpgradeCounterSavedAtItsLargestStaysThere) {
    fortara::Preferences::getInstance().createDataTankOwners();
    // A hand-edited counter reads clamped to the largest 32-bit value; one more must not wrap.
    json achievements = fortara::Preferences::getInstance().getDataAchievements();
    achievements[2]["ProcessPresent"] = 2147483647;
    qv::set<saved::Achievements>(fortara::SavedTables::store(achievements));
    engine::RefPtr<TankUpgradeDialog> dialog = open(0);
    ASSERT_NE(dialog.get(), nullptr);
    setBalances(0, 800);
    pressUpgrade(dialog.get(), UpgradeType::HitPoint);
    // The full counter must not block the purchase itself: the level still rises from 1 to 2.
    EXPECT_EQ(owners()[0]["HitPoint"], 2);
    EXPECT_EQ(upgradeProgress(), 2147483647);
}

TEST_F(TankUpgradeShownTest, ADollarShortageChangesNothingAndOpensItsMessage) {
    fortara::Preferences::getInstance().createDataTankOwners();
    // The stored text itself is kept, so any rewrite that alters the table shows, even in a tank
    // or stat this test does not name.
    const std::string before = qv::get<saved::TankOwners>();
    // One dollar short of the 800 that the first level costs. The 5 coins are there to show that
    // the other currency is not touched either.
    setBalances(5, 799);
    engine::RefPtr<TankUpgradeDialog> dialog = open(0);
    ASSERT_NE(dialog.get(), nullptr);
    // Cleared after the opening, so the comparison of the whole list below allows the message's
    // event and nothing else.
    events_.clear();
    pressUpgrade(dialog.get(), UpgradeType::HitPoint);
    step(0.5f);
    EXPECT_EQ(balance(kDollarId), 799);
    EXPECT_EQ(balance(kCoinId), 5);
    EXPECT_EQ(qv::get<saved::TankOwners>(), before);
    EXPECT_EQ(upgradeProgress(), 0);
    auto* message = dynamic_cast<fortara::InfoDialog*>(topDialog());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getContentText()->getKey(), std::optional<std::string>("revive_not_enough_dollar_key"));
    // The label is the one analytics has always had for this message.
    EXPECT_EQ(events_, Calls{"track_open dialog_tank_upgrade dialog_not_enough_coin"});
    pressMessageOk();
    expectShopOn(fortara::ShopDialog::kTabDollar, "track_open dialog_tank_upgrade dialog_shop_dollar");
}

TEST_F(TankUpgradeShownTest, ATankUnlockedElsewhereWhileOpenSurvivesAnUpgradeHere) {
    fortara::Preferences::getInstance().createDataTankOwners();
    engine::RefPtr<TankUpgradeDialog> dialog = open(3);
    ASSERT_NE(dialog.get(), nullptr);
    EXPECT_FALSE(dialog->getUpgradeButton(UpgradeType::Power)->isEnabled());
    // Another screen (the shop, a crate) makes tanks 3 and 9 owned.
    json table = owners();
    table[3]["IsUnlock"] = true;
    table[9]["IsUnlock"] = true;
    storeOwners(table);
    // The open dialog gets a single frame to pick up the table stored behind its back.
    frame();
    EXPECT_TRUE(dialog->getTextBought()->isVisible()) << "the shown tank follows the stored table";
    EXPECT_TRUE(dialog->getUpgradeButton(UpgradeType::Power)->isEnabled());

    setBalances(50, 1000000);
    pressUpgrade(dialog.get(), UpgradeType::Power);
    // The upgrade has to be applied to the table as it is stored now. Writing back a copy taken at
    // the opening would lock tanks 3 and 9 again.
    const json after = owners();
    EXPECT_EQ(after[3]["Power"], 3);
    EXPECT_EQ(after[3]["IsUnlock"], true);
    EXPECT_EQ(after[9]["IsUnlock"], true) << "not undone by the dialog's own copy";

}

TEST_F(TankUpgradeShownTest, TheBuyOfATankGivenMeanwhileChargesNothing) {
    fortara::Preferences::getInstance().createDataTankOwners();
    // 500 coins are more than the price of 200, so it is the ownership and not a shortage that
    // stops the purchase.
    setBalances(500, 0);
    engine::RefPtr<TankUpgradeDialog> dialog = open(7);
    ASSERT_NE(dialog.get(), nullptr);
    ASSERT_TRUE(dialog->getButtonBuy()->isEnabled());
    // Given by another screen while the dialog is up; a press that still reaches the handler pays nothing.
    json table = owners();
    table[7]["IsUnlock"] = true;
    storeOwners(table);
    // No frame has run since the table was stored, yet the dialog's own view of it is already the
    // new one. The handler called next depends on that.
    EXPECT_EQ(dialog->getTankOwners()[7]["IsUnlock"], true);
    dialog->onButtonBuyClicked();
    EXPECT_EQ(balance(kCoinId), 500);
    EXPECT_EQ(seen("track_item dialog_tank_upgrade item_buy_done sink_coin source_tank tank_index_7 1"), 0u);
}

TEST_F(TankUpgradeShownTest, ThePickerReopensTheDialogOnThePickOrTheLastPickOfTheProcess) {
    // The rows run in order and build on each other: the third expects tank 7 because the second
    // picked it, and the first expects 0 because SetUp reset the last pick.
    const struct {
        const char* what;
        int tapped;  // -1: closed without a pick
        int reopenedOn;
    } rows[] = {
        {"closed before any pick", -1, 0},
        {"locked tank 7 picked", 7, 7},
        {"closed without a pick after that", -1, 7},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        engine::RefPtr<TankUpgradeDialog> dialog = open(0);
        ASSERT_NE(dialog.get(), nullptr);
        press(findNamed(dialog.get(), "onButtonTankSelected"));
        step(0.5f);
        EXPECT_FALSE(shown(dialog.get()));
        engine::RefPtr<fortara::TankCollectionDialog> picker(
            dynamic_cast<fortara::TankCollectionDialog*>(topDialog()));
        ASSERT_NE(picker.get(), nullptr);
        EXPECT_EQ(picker->getMode(), fortara::ModeCollection::PickToUpgrade);
        // Drops the test's own reference, so the picker has to answer without leaning on the
        // dialog that opened it.
        dialog = nullptr;  // the first dialog is gone before the picker answers
        step(0.5f);
        if (row.tapped >= 0) {
            // The picker's own taps are its tests'; here the pick itself.
            picker->onBtnChangeTank(picker->getTankButton(row.tapped));
            press(findNamed(picker.get(), "onBtnSelectTank"));
        } else {
            pressBack();
        }
        step(0.5f);
        // A plain pointer that nothing here keeps alive, so it is used while the dialog is up and
        // not after the hide below.
        auto* reopened = dynamic_cast<TankUpgradeDialog*>(topDialog());
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(reopened->getCurrentTank(), row.reopenedOn);
        EXPECT_EQ(reopened->getNameTank()->getString(), std::string(fortara::TankNames[row.reopenedOn]));
        EXPECT_TRUE(reopened->getCancellable());
        // The 0 was saved by open(0), so picking tank 7 to upgrade must leave it as it is.
        EXPECT_EQ(qv::get<saved::SelectedTank>(), 0) << "the pick is not the tank to play";
        reopened->hide();
        step(0.5f);
    }
}

TEST_F(TankUpgradeShownTest, ATapOutsideAndTheBackKeyClose) {
    for (const bool backKey : {false, true}) {
        SCOPED_TRACE(backKey ? "back key" : "outside");
        engine::RefPtr<TankUpgradeDialog> dialog = open(0);
        ASSERT_NE(dialog.get(), nullptr);
        if (backKey) {
            pressBack();
        } else {
            // A point close to the screen's corner, which the dialog does not cover.
            tapAt({3.f, 3.f});
        }
        step(0.5f);
        EXPECT_FALSE(shown(dialog.get()));
        // Unlike a close through the tank picker, these two ways out leave no other dialog behind.
        EXPECT_EQ(topDialog(), nullptr);
    }
}

}  // namespace
}  // namespace fortara_test
