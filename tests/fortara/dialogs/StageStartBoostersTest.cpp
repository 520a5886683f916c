// The stage-start dialog's booster row and its booster items over a plain scene, with the
// build's sheets, layouts and strings, the wallet and saved data in the test's folder, the
// manual clock's seed, and scripted ads: the row's draw, the item's counter and colours, the
// buy question's coin and video answers, and the bought-booster records through the dialog's
// ways out; then the row drawn at three frame sizes with injected taps.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <android/log/LogCapture.h>
#include <nlohmann/json.hpp>

#include "constants/Boosters.h"
#include "dialogs/DialogFactory.h"
#include "dialogs/InfoDialog.h"
#include "dialogs/StageStartDialog.h"
#include "dialogs/shops/ShopDialog.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "fixtures/ads/ScriptedAds.h"
#include "fortara/dialogs/DialogFixture.h"
#include "iap/IAPManager.h"
#include "iap/StoreEventListener.h"
#include "managers/Preferences.h"
#include "online/DataManager.h"
#include "qv/stagekit/DialogManager.h"
#include "sprites/BigBonusItem.h"

namespace fortara_test {
namespace {

using fortara::BigBonusItem;
using fortara::BonusType;
using fortara::BoughtBonus;
using fortara::IAPManager;
using fortara::Preferences;
using fortara::StageStartDialog;
using Place = fortara::AdsInterface::AdSpaceId;

// The single-item tests use the helmet as booster 0. Its id is also written out in the expected
// record and event strings, so a change here must be made there too.
constexpr const char* kHelmet = "bonus_helmet_id_key";
constexpr const char* kCoin = "coin_currency_item_id_key";
constexpr std::size_t Top = qv::stagekit::Dialog::TopLevel;

// The purchase, booster and plain events, in order.
class BoosterAnalytics : public fortara::AnalyticsInterface {
public:
    explicit BoosterAnalytics(Calls& events) : events_(events) {}
    void trackScreen(const std::string&) const override {}
    void trackEvent(const std::string& category, const std::string& action, const std::string& label,
                    float value) const override {
        // The method is const, yet it can append because constness does not reach through the
        // reference. The value is cut to a whole number, giving lines such as "event shop free
        // bonus-helmet.png 1".
        events_.push_back("event " + category + " " + action + " " + label + " " +
                          std::to_string(static_cast<int>(value)));
    }
    void trackEvent(const fortara::Bundle& b) override {
        using Key = fortara::config::analytics::defaultvalue::KEYS;
        const std::string action = b.getDataByKey(Key::Action);
        // Bundles are sorted by their action. One with another action leaves no line, so the
        // expected lists need not mention it.
        if (action == "track_iap") {
            // The brackets keep an empty source type visible, as in "iap dialog_stage_start
            // iap_buy_done sink_coin [] bonus_helmet_id_key 5".
            events_.push_back("iap " + b.getDataByKey(Key::Category) + " " + b.getDataByKey(Key::Result) + " " +
                              b.getDataByKey(Key::SinkType) + " [" + b.getDataByKey(Key::SourceType) + "] " +
                              b.getDataByKey(Key::IapName) + " " + std::to_string(static_cast<int>(b.getValue())));
        } else if (action == "track_open" && b.getDataByKey(Key::Label) == "dialog_shop_coin") {
            // Openings under another label are dropped, so only the coin shop shows up in the
            // expected events.
            events_.push_back("open " + b.getDataByKey(Key::Category) + " " + b.getDataByKey(Key::Label));
        } else if (action == "track_booster") {
            // The last word is the level the item was given: helmetItem sets 7, so its lines end
            // in "bonus_helmet_id_key 7".
            events_.push_back("booster " + b.getDataByKey(Key::Category) + " " + b.getDataByKey(Key::Result) +
                              " " + b.getDataByKey(Key::SinkType) + " " + b.getDataByKey(Key::BoosterName) +
                              " " + b.getDataByKey(Key::Level));
        }
    }
    void trackGameStart(const std::string&, const std::string&) const override {}
    void trackGameEnd(const std::string&, const std::string&, std::int32_t) const override {}
    void trackConversion(const std::string&) const override {}
    void setUserProperty(const std::string&, const std::string&) const override {}

private:
    // The list belongs to the fixture while the service locator owns this object, so the list has
    // to outlive every tracked event.
    Calls& events_;
};

// to_string widens the channels to int, so they print as numbers and not as characters. Gold reads
// "255,215,0".
std::string colourOf(const engine::Node* node) {
    const engine::Color3B c = node->getColor();
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// Flattens each record into "id kind keep number", in stored order, so whole lists can be compared
// and read in a failure. A helmet record kept for the picker is "bonus_helmet_id_key 1 1 0": kind
// 1, kept, index 0.
std::vector<std::string> records() {
    std::vector<std::string> out;
    for (const BoughtBonus& b : Preferences::getInstance().getBoughtBonuses()) {
        out.push_back(b.itemId + " " + std::to_string(static_cast<int>(b.type)) + " " + (b.staysListed ? "1" : "0") +
                      " " + std::to_string(b.number));
    }
    return out;
}

// The wallet, the saved data, the bought-booster records and the row generator all outlive a
// single test, so this fixture brings them to a known state before each one. It also supplies the
// scripted ads and the recording analytics.
class BoosterTest : public DialogTest {
protected:
    std::vector<std::string> sheets() const override {
        return {"button-sheet", "dialog-sheet", "loading-sheet", "common-sheet",
                "tank-0-sheet", "tank-1-sheet", "bonus-sheet"};
    }

    void SetUp() override {
        DialogTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        auto* files = engine::FileUtils::getInstance();
        std::vector<std::string> paths = files->getSearchPaths();
        // Put in front, unlike an append, so these two folders are searched before the paths
        // already set.
        paths.insert(paths.begin(), {"map", "interfaces"});
        files->setSearchPaths(paths);
        // Lookups cached under the old paths would otherwise still be answered from the cache.
        files->purgeCachedEntries();
        auto ads = std::make_unique<ScriptedAds>();
        // Ownership moves to the service locator on the next line. This plain pointer stays usable
        // only until TearDown deregisters the ads.
        ads_ = ads.get();
        fortara::ServiceLocator::registerAds(std::move(ads));
        fortara::ServiceLocator::registerAnalytics(std::make_unique<BoosterAnalytics>(boosterEvents_));
        IAPManager::getInstance().initialize();
        fortara::DataManager::getInstance().clearData();
        Preferences::getInstance().clearBoughtBonuses();
        // The generator is shared by all dialogs and keeps its place in the sequence. After a
        // reset the next row takes its seed from the clock again.
        StageStartDialog::resetBoosterRowGenerator();
    }
    void TearDown() override {
        fortara::ServiceLocator::deregisterAds();
        fortara::DataManager::getInstance().clearData();
        Preferences::getInstance().clearBoughtBonuses();
        StageStartDialog::resetBoosterRowGenerator();
        DialogTest::TearDown();
    }

    // Empties the balance before giving, so the result is exactly the amount whatever was there: 3
    // in stock and a request for 1 go 3, 0, 1.
    static void setBalance(const std::string& item, std::int32_t amount) {
        IAPManager& wallet = IAPManager::getInstance();
        wallet.takeItemBalance(item, wallet.getItemBalance(item));
        wallet.giveItemBalance(item, amount);
    }
    static std::int32_t balance(const std::string& item) { return IAPManager::getInstance().getItemBalance(item); }

    // A helmet item (booster 0) with the stock, alone in the scene as the row would set it up.
    BigBonusItem* helmetItem(std::int32_t stock) {
        // The wallet is filled first, because the item's total is read back from it below.
        setBalance(kHelmet, stock);
        BigBonusItem* item = BigBonusItem::node();
        EXPECT_NE(item, nullptr);
        if (!item) {
            return nullptr;
        }
        // These setters do by hand what the row does for its items. The index 0 ends up as the
        // record's number and the level 7 as the last word of the booster events.
        item->setItemId(kHelmet);
        item->setPrice(IAPManager::getInstance().getCurrencyPrice(kHelmet));
        item->setType(BonusType::Helmet);
        item->setIndexConfig(0);
        item->setTotalItem(balance(kHelmet));
        item->setLevelMap(7);
        item->setPosition(engine::Vec2(kWidth / 2.f, kHeight / 2.f));
        // The scene holds the item from here on. Callers that loop remove it at the end of a pass,
        // since the next item is placed at the same spot.
        scene_->addChild(item);
        step(0.1f);
        return item;
    }

    // Gives null when there is no manager, when no dialog is open and when the top dialog is of
    // another class, such as the shop. Tests use it both to find the question and to show that
    // none is open.
    static fortara::InfoDialog* question() {
        const auto manager = qv::stagekit::LegacyDialogManager::getInstance();
        return manager ? dynamic_cast<fortara::InfoDialog*>(manager->getTopDialog()) : nullptr;
    }
    // The item's tap, then the buy question's answer through its button.
    void answerQuestion(BigBonusItem* item, bool coins) {
        // A tap opens the question only when the stock is 0; with units in stock it would select
        // one instead. The half second after it lets the question open before its button is
        // tapped.
        tapNode(item->getBuyButton());
        step(0.5f);
        fortara::InfoDialog* asked = question();
        // Stops this helper only; the calling test goes on to its own checks.
        ASSERT_NE(asked, nullptr) << "no buy question";
        tapNode(coins ? asked->getCoinButton() : asked->getFreeButton());
        step(0.5f);
    }

    // A null dialog is recorded here but does not stop the test, because a function that returns a
    // value cannot use ASSERT. Callers assert on the result themselves.
    engine::RefPtr<StageStartDialog> build(std::int32_t stage = 3) {
        engine::RefPtr<StageStartDialog> dialog(
            fortara::DialogFactory::createStageStartDialog(fortara::GameMode::Campaign, stage));
        EXPECT_NE(dialog.get(), nullptr);
        return dialog;
    }
    // Picks the booster items out of the content's direct children by class, skipping other
    // widgets. The result keeps child order, which the tests compare with the places from left to
    // right.
    static std::vector<BigBonusItem*> row(const StageStartDialog* dialog) {
        std::vector<BigBonusItem*> items;
        for (engine::Node* child : dialog->getWidgetContent()->getChildren()) {
            if (auto* item = dynamic_cast<BigBonusItem*>(child)) {
                items.push_back(item);
            }
        }
        return items;
    }
    static std::vector<std::int32_t> indices(const StageStartDialog* dialog) {
        std::vector<std::int32_t> out;
        for (const BigBonusItem* item : row(dialog)) {
            out.push_back(item->getIndexConfig());
        }
        return out;
    }

    // Not owned; set in SetUp once the scripted ads are made.
    ScriptedAds* ads_ = nullptr;
    Calls boosterEvents_;
};

// ---------------------------------------------------------------------------------------------
// the row

TEST_F(BoosterTest, ARowShowsSixDifferentBoostersWithTheirStockAtTheSixPlaces) {
    // Each booster's stock equals its own index, so an item wired to the wrong booster is caught:
    // booster 4 must show a total of 4 and no other.
    for (std::size_t i = 0; i < fortara::BoosterCount; ++i) {
        setBalance(std::string(fortara::BonusItemIds[i]), static_cast<std::int32_t>(i));
    }
    engine::RefPtr<StageStartDialog> dialog = build(12);
    ASSERT_NE(dialog.get(), nullptr);
    const std::vector<BigBonusItem*> items = row(dialog.get());
    ASSERT_EQ(items.size(), 6u);
    std::set<std::int32_t> seen;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const BigBonusItem* item = items[i];
        const auto index = static_cast<std::size_t>(item->getIndexConfig());
        // Asserted before the index is used to read the tables below, which it could otherwise
        // overrun.
        ASSERT_LT(index, fortara::BoosterCount);
        seen.insert(item->getIndexConfig());
        EXPECT_EQ(item->getItemId(), fortara::BonusItemIds[index]);
        EXPECT_EQ(item->getType(), fortara::BonusItemTypes[index]);
        EXPECT_EQ(item->getTotalItem(), static_cast<std::int32_t>(index));
        // The coin tests build on this price: 10 coins leave 5, and 4 coins are too few.
        EXPECT_EQ(item->getPrice(), 5);
        EXPECT_EQ(item->getLevelMap(), 12);
        // The places are 0.143 of the width apart, about a seventh: the first item sits at 0.143
        // and the sixth at 0.858. The tolerance absorbs float rounding.
        EXPECT_TRUE(item->getNormalizedPosition().fuzzyEquals(engine::Vec2(0.143f * static_cast<float>(i + 1), 0.13f), 1e-6f))
            << "item " << i;
    }
    // A booster shown twice would leave fewer than six entries in the set.
    EXPECT_EQ(seen.size(), 6u);
}

TEST_F(BoosterTest, TheClockSeedFixesTheRowAndZeroBecomesOne) {
    clock_.setSeed(5489u);
    engine::RefPtr<StageStartDialog> first = build();
    ASSERT_NE(first.get(), nullptr);
    // The full order is written out, so a change in the generator or in the way the row draws from
    // it is noticed, not just a lack of repeatability. Booster 5 is the one left out here.
    EXPECT_EQ(indices(first.get()), (std::vector<std::int32_t>{2, 0, 1, 3, 6, 4}));

    // 2^31 - 1 and 2^31 + 0 taken modulo 2^31 - 1 are 0 and 1; 0 is made 1: three seeds, one row.
    std::vector<std::vector<std::int32_t>> rows;
    for (const std::uint32_t seed : {1u, 2147483647u, 2147483648u}) {
        clock_.setSeed(seed);
        // Without the reset the next dialog would carry on the sequence of the seed before and pay
        // no heed to the new one.
        StageStartDialog::resetBoosterRowGenerator();
        engine::RefPtr<StageStartDialog> dialog = build();
        ASSERT_NE(dialog.get(), nullptr);
        rows.push_back(indices(dialog.get()));
    }
    EXPECT_EQ(rows[0], rows[1]);
    EXPECT_EQ(rows[0], rows[2]);
    // Guards against a row that ignores the seed, which would pass the two comparisons above.
    EXPECT_NE(rows[0], indices(first.get()));
}

TEST_F(BoosterTest, LaterRowsGoOnWithTheSequenceAndLeaveEachBoosterOut) {
    engine::RefPtr<StageStartDialog> dialog = build();
    ASSERT_NE(dialog.get(), nullptr);
    std::set<std::int32_t> leftOut;
    std::set<std::vector<std::int32_t>> orders;
    // One dialog reloads its row sixty times with no generator reset in between, so each row is
    // drawn from where the last one stopped.
    for (int opening = 0; opening < 60; ++opening) {
        // row() collects every booster item among the children, so the old six must go before the
        // new six are counted.
        dialog->getWidgetContent()->removeAllChildren();
        dialog->loadListBigBonusItem();
        std::vector<std::int32_t> shown = indices(dialog.get());
        ASSERT_EQ(shown.size(), 6u);
        // Stored before the sort, because this set counts arrangements and sorting would make rows
        // with the same boosters equal.
        orders.insert(shown);
        std::sort(shown.begin(), shown.end());
        // On a sorted list std::unique returns the end only if no two neighbours are equal, so
        // this proves the six are distinct.
        ASSERT_EQ(std::unique(shown.begin(), shown.end()), shown.end()) << "a booster twice";
        for (std::int32_t index = 0; index < 7; ++index) {
            // The search relies on the sort above. With six of seven shown, exactly one index is
            // added per row.
            if (!std::binary_search(shown.begin(), shown.end(), index)) {
                leftOut.insert(index);
            }
        }
    }
    // Over the sixty rows each booster has been the one left out at least once.
    EXPECT_EQ(leftOut.size(), 7u);
    // Six places filled from seven boosters allow 7*6*5*4*3*2 = 5040 orders, so few of sixty rows
    // should coincide. A generator restarted for each row would give a single order.
    EXPECT_GT(orders.size(), 50u) << "the generator must not restart for each row";
}

TEST_F(BoosterTest, ARowBuildingReturnsWhatIsStillListed) {
    setBalance(kHelmet, 1);
    // Two listed records stand for two units already out of the wallet. With the one in stock,
    // building the row must bring the balance to 3 and empty the list.
    Preferences::getInstance().saveBoughtBonus({kHelmet, BonusType::Helmet, true, 0});
    Preferences::getInstance().saveBoughtBonus({kHelmet, BonusType::Helmet, true, 0});
    engine::RefPtr<StageStartDialog> dialog = build();
    ASSERT_NE(dialog.get(), nullptr);
    EXPECT_EQ(balance(kHelmet), 3);
    EXPECT_TRUE(records().empty());
    for (const BigBonusItem* item : row(dialog.get())) {
        // The helmet may be the booster left out of this row, so its counter is checked only if it
        // is shown. The balance and the records hold either way.
        if (item->getItemId() == kHelmet) {
            EXPECT_EQ(item->getTotalItem(), 3) << "the row shows the stock with the returned units";
        }
    }
}

// ---------------------------------------------------------------------------------------------
// the item

TEST_F(BoosterTest, TapsMoveOneUnitBetweenTheWalletAndTheRecords) {
    // Gold marks a selected item, white one that is not selected.
    const std::string gold = "255,215,0";
    const std::string white = "255,255,255";
    // With 3 in stock, one tap moves a unit from the wallet to the records: the wallet holds 2,
    // while the counter reads "1/3" because the total still includes that unit. A second tap moves
    // it back. With nothing in stock the counter is a plain "0" and a tap asks to buy.
    const struct {
        std::int32_t stock;
        int taps;
        const char* counter;
        std::string colour;
        std::int32_t wallet;
        std::vector<std::string> listed;
        bool asked;
    } cases[] = {
        {3, 0, "0/3", white, 3, {}, false},
        {3, 1, "1/3", gold, 2, {"bonus_helmet_id_key 1 1 0"}, false},
        {3, 2, "0/3", white, 3, {}, false},
        {1, 1, "1/1", gold, 0, {"bonus_helmet_id_key 1 1 0"}, false},
        {0, 0, "0", white, 0, {}, false},
        {0, 1, "0", white, 0, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("stock " + std::to_string(c.stock) + ", taps " + std::to_string(c.taps));
        // A case that ends selected leaves its record behind, which would show up in the next
        // case's list.
        Preferences::getInstance().clearBoughtBonuses();
        BigBonusItem* item = helmetItem(c.stock);
        ASSERT_NE(item, nullptr);
        for (int tap = 0; tap < c.taps; ++tap) {
            tapNode(item->getBuyButton());
            step(0.1f);
        }
        step(0.5f);
        EXPECT_EQ(item->getTextTotal()->getString(), c.counter);
        EXPECT_EQ(colourOf(item->getIcon()), c.colour);
        EXPECT_EQ(colourOf(item->getBackGroundText()), c.colour);
        EXPECT_EQ(colourOf(item->getTextTotal()), c.colour);
        EXPECT_EQ(balance(kHelmet), c.wallet);
        EXPECT_EQ(records(), c.listed);
        fortara::InfoDialog* asked = question();
        EXPECT_EQ(asked != nullptr, c.asked);
        // An open question would lie over the next case's item and take its taps, so it is closed
        // and given time to go.
        if (asked) {
            asked->hide();
            step(0.5f);
        }
        item->removeFromParent();
    }
}

TEST_F(BoosterTest, EachBoosterWritesItsKindItsKeepFlagAndItsIndex) {
    for (std::int32_t index = 0; index < 7; ++index) {
        const std::string id(fortara::BonusItemIds[static_cast<std::size_t>(index)]);
        SCOPED_TRACE(id);
        Preferences::getInstance().clearBoughtBonuses();
        // With one unit in stock the click below selects the booster; with none it would open the
        // buy question and write no record.
        setBalance(id, 1);
        BigBonusItem* item = BigBonusItem::node();
        ASSERT_NE(item, nullptr);
        item->setItemId(id);
        item->setType(fortara::BonusItemTypes[static_cast<std::size_t>(index)]);
        item->setIndexConfig(index);
        item->setTotalItem(1);
        scene_->addChild(item);
        // The handler is called directly, so this item needs no position on the screen.
        item->onBuyClicked();
        ASSERT_EQ(Preferences::getInstance().getBoughtBonuses().size(), 1u);
        const BoughtBonus& record = Preferences::getInstance().getBoughtBonuses().front();
        EXPECT_EQ(record.type, fortara::BonusItemTypes[static_cast<std::size_t>(index)]);
        // The tank (2) and the ship (4) act at the stage start; the others wait for the picker.
        EXPECT_EQ(record.staysListed, index != 2 && index != 4);
        EXPECT_EQ(record.number, index);
        item->removeFromParent();
    }
}

TEST_F(BoosterTest, TheKeepFlagOverTheElevenBonusKinds) {
    // Indexed by kind: 0, 1, 2, 4 and 10 are kept for the picker, the other six are not.
    const bool kept[] = {true, true, true, false, true, false, false, false, false, false, true};
    for (int kind = 0; kind <= 10; ++kind) {
        EXPECT_EQ(BigBonusItem::keepsForPicker(static_cast<BonusType>(kind)), kept[kind]) << "kind " << kind;
    }
    // The values just past either end, 11 and -1, must count as not kept.
    EXPECT_FALSE(BigBonusItem::keepsForPicker(static_cast<BonusType>(11)));
    EXPECT_FALSE(BigBonusItem::keepsForPicker(static_cast<BonusType>(-1)));
}

// An item file without the icon and with the counter of another kind: one assertion line, and
// taps still move the unit and write the record. A root of another class gives no item.
TEST_F(BoosterTest, AnItemFileLackingMembersStillWorksAndAForeignRootGivesNone) {
    std::ifstream in(std::string(FORTARA_TEST_RESOURCES) + "/" + BigBonusItem::kLayoutFile);
    // With exceptions turned off, a file that cannot be read or parsed gives a discarded value,
    // which the next line turns into a plain test failure.
    const nlohmann::json original = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(original.is_object());
    nlohmann::json lacking = original;
    nlohmann::json& children = lacking["root"]["children"];
    for (auto it = children.begin(); it != children.end();) {
        // The defaults let a child without a member entry, or with one that has no name, yield ""
        // and stay as it is.
        const std::string member = it->value("member", nlohmann::json::object()).value("name", "");
        if (member == "icon") {
            // erase() returns the element after the removed one, so this path must skip the
            // increment below or it would jump over a child.
            it = children.erase(it);
            continue;
        }
        // The properties are emptied along with the change of class, since they were written for
        // the text class and not for a sprite.
        if (member == "textTotal") {
            (*it)["class"] = "Sprite";
            (*it)["properties"] = nlohmann::json::array();
        }
        ++it;
    }
    // Copied from the original and not from the altered version, so the root's class is the only
    // difference.
    nlohmann::json foreign = original;
    foreign["root"]["class"] = "Node";

    const std::filesystem::path own = std::filesystem::path(::testing::TempDir()) / "booster-item-layout";
    std::filesystem::create_directories(own / "interfaces");
    auto* files = engine::FileUtils::getInstance();
    const std::vector<std::string> paths = files->getSearchPaths();
    std::vector<std::string> ownFirst = paths;
    // Placed first, so the altered file written there hides the build's own. The former list is
    // kept in paths for the end of the test.
    ownFirst.insert(ownFirst.begin(), own.string() + "/");
    files->setSearchPaths(ownFirst);

    // The temporary stream closes at the end of the statement, so the file is complete before the
    // layout is read.
    std::ofstream(own / BigBonusItem::kLayoutFile) << lacking.dump();
    // Otherwise the layout could still resolve to the build's file found earlier.
    files->purgeCachedEntries();
    {
        // The braces limit the capture to the altered item, so the foreign root below is not part
        // of the count.
        android::ScopedLogCapture capture(false);
        BigBonusItem* item = helmetItem(2);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getIcon(), nullptr);
        EXPECT_EQ(item->getTextTotal(), nullptr);
        // Two members fail to bind, yet just one assertion line is expected.
        EXPECT_EQ(linesWith(capture.entries(), "assertion failed"), 1u);
        tapNode(item->getBuyButton());
        step(0.1f);
        // The unit goes out and comes back, 2 to 1 to 2, although there is no icon or counter to
        // update.
        EXPECT_EQ(balance(kHelmet), 1);
        EXPECT_EQ(records(), (std::vector<std::string>{"bonus_helmet_id_key 1 1 0"}));
        item->onBuyClicked();
        EXPECT_EQ(balance(kHelmet), 2);
        EXPECT_TRUE(records().empty());
    }

    std::ofstream(own / BigBonusItem::kLayoutFile) << foreign.dump();
    files->purgeCachedEntries();
    EXPECT_EQ(BigBonusItem::node(), nullptr);
    // Puts the former paths back and drops the cached lookups, so the item's layout resolves to
    // the build's file again.
    files->setSearchPaths(paths);
    files->purgeCachedEntries();
}

// ---------------------------------------------------------------------------------------------
// the buy question

TEST_F(BoosterTest, CoinsBuyOneUnitThatGoesStraightIntoTheStage) {
    setBalance(kCoin, 10);
    BigBonusItem* item = helmetItem(0);
    ASSERT_NE(item, nullptr);
    answerQuestion(item, true);
    // The price of 5 is paid out of 10. The helmet's balance stays 0 because the bought unit goes
    // on into the records at once.
    EXPECT_EQ(balance(kCoin), 5);
    EXPECT_EQ(balance(kHelmet), 0);
    EXPECT_TRUE(item->isSelected());
    // The total counts the selected unit even though the wallet holds none.
    EXPECT_EQ(item->getTextTotal()->getString(), "1/1");
    EXPECT_EQ(colourOf(item->getIcon()), "255,215,0");
    EXPECT_EQ(records(), (std::vector<std::string>{"bonus_helmet_id_key 1 1 0"}));
    // The purchase is reported first, with its price of 5, then the booster with level 7.
    EXPECT_EQ(boosterEvents_, (Calls{"iap dialog_stage_start iap_buy_done sink_coin [] bonus_helmet_id_key 5",
                                     "booster dialog_stage_start booster_buy_done sink_coin bonus_helmet_id_key 7"}));
    EXPECT_EQ(question(), nullptr) << "the question hides itself";

    // Unselected, the bought unit is in the wallet.
    tapNode(item->getBuyButton());
    step(0.2f);
    EXPECT_EQ(balance(kHelmet), 1);
    EXPECT_TRUE(records().empty());
}

TEST_F(BoosterTest, CoinsShortOrARefusedPurchaseGiveNoBooster) {
    // Another part of the game takes the bought unit away before the item sees it: the wallet
    // answered, but no unit came, so nothing may be selected.
    store::StoreEventListener thief;
    bool stealing = false;
    // Acts only while the flag is set and only on added helmets. Its own take changes the balance
    // again, but with nothing added, so it does not set off another take.
    thief.setGoodBalanceChangedCallback([&stealing](const std::string& id, std::int32_t balance, std::int32_t added) {
        if (stealing && id == kHelmet && added > 0 && balance > 0) {
            IAPManager::getInstance().takeItemBalance(id, balance);
        }
    });
    // Four coins are below the price of 5, so nothing is paid and the shop opens at its coin tab.
    // In the second case 5 of 10 coins are paid but the unit is gone before the item sees it, so
    // the item stays unselected and no shop opens.
    const struct {
        const char* how;
        std::int32_t coins;
        bool steal;
        std::int32_t coinsAfter;
        bool shop;  // the shop at its coin tab
    } cases[] = {
        {"4 coins", 4, false, 4, true},
        {"a refused purchase", 10, true, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // The list keeps growing during a test, so each case starts with an empty one.
        boosterEvents_.clear();
        setBalance(kCoin, c.coins);
        // Switched on only around the purchase, so the listener has no part in the checks that
        // follow.
        stealing = c.steal;
        BigBonusItem* item = helmetItem(0);
        ASSERT_NE(item, nullptr);
        answerQuestion(item, true);
        stealing = false;
        EXPECT_FALSE(item->isSelected());
        EXPECT_EQ(item->getTextTotal()->getString(), "0");
        EXPECT_EQ(colourOf(item->getIcon()), "255,255,255");
        EXPECT_TRUE(records().empty());
        EXPECT_EQ(balance(kHelmet), 0);
        EXPECT_EQ(balance(kCoin), c.coinsAfter);
        Calls expected;
        if (c.shop) {
            expected.push_back("open dialog_stage_start dialog_shop_coin");
        }
        // Both cases end in the error event. With too few coins the shop's opening comes before
        // it, and the order is compared too.
        expected.push_back("booster dialog_stage_start booster_buy_error sink_coin bonus_helmet_id_key 7");
        EXPECT_EQ(boosterEvents_, expected);
        const auto manager = qv::stagekit::LegacyDialogManager::getInstance();
        auto* shop = manager ? dynamic_cast<fortara::ShopDialog*>(manager->getTopDialog()) : nullptr;
        ASSERT_EQ(shop != nullptr, c.shop);
        if (shop) {
            EXPECT_EQ(shop->getCurrentTab(), fortara::ShopDialog::kTabCoin);
            // The shop has to be gone before the next case taps its item.
            shop->hide();
            step(0.5f);
        }
        item->removeFromParent();
    }
}

TEST_F(BoosterTest, AWatchedVideoGivesOneUnitWithoutTouchingTheWallet) {
    // Only a video watched to its reward selects the booster; one closed early and one that was
    // never loaded leave the item as it was.
    const struct {
        const char* how;
        bool loaded;
        bool earned;
        bool selected;
    } cases[] = {
        {"earned", true, true, true},
        {"closed early", true, false, false},
        {"none loaded", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        boosterEvents_.clear();
        Preferences::getInstance().clearBoughtBonuses();
        // Set before the question is answered, since the free button's result depends on whether a
        // video is loaded.
        ads_->setVideoLoaded(Place::FreeRewardVideo, c.loaded);
        BigBonusItem* item = helmetItem(0);
        ASSERT_NE(item, nullptr);
        answerQuestion(item, false);
        // With none loaded no video starts, so there is nothing to end.
        if (c.loaded) {
            ASSERT_TRUE(ads_->endVideo(c.earned));
        }
        step(0.5f);
        EXPECT_EQ(item->isSelected(), c.selected);
        EXPECT_EQ(item->getTextTotal()->getString(), c.selected ? "1/1" : "0");
        // Holds in all three cases: the reward becomes a record directly, without passing through
        // the wallet.
        EXPECT_EQ(balance(kHelmet), 0);
        EXPECT_EQ(records(), c.selected ? std::vector<std::string>{"bonus_helmet_id_key 1 1 0"}
                                        : std::vector<std::string>{});
        const Calls expected = c.selected ? Calls{"event shop free bonus-helmet.png 1"} : Calls{};
        Calls plain;
        // Keeps only the lines that begin with "event shop", leaving other events out of the
        // comparison. rfind with position 0 can match only at the start, which makes it a prefix
        // test.
        std::copy_if(boosterEvents_.begin(), boosterEvents_.end(), std::back_inserter(plain),
                     [](const std::string& e) { return e.rfind("event shop", 0) == 0; });
        EXPECT_EQ(plain, expected);
        if (c.selected) {
            // Unselecting a booster got for a video puts a unit into the wallet at once.
            tapNode(item->getBuyButton());
            step(0.2f);
            EXPECT_EQ(balance(kHelmet), 1);
        }
        item->removeFromParent();
    }
}

// ---------------------------------------------------------------------------------------------
// the records through the dialog

TEST_F(BoosterTest, TwoSelectedComeBackOnATapOutsideAndStayListedAfterFight) {
    for (const bool fight : {false, true}) {
        SCOPED_TRACE(fight ? "fight" : "tap outside");
        for (const auto id : fortara::BonusItemIds) {
            // Every booster gets two units, because the test does not know which six the row will
            // show.
            setBalance(std::string(id), 2);
        }
        engine::RefPtr<StageStartDialog> dialog = build(2);
        ASSERT_NE(dialog.get(), nullptr);
        // Supplies the reaction to the fight button, which here just closes the dialog. The
        // captured pointer is declared outside the lambda and lives until the end of the pass.
        dialog->setButtonFightCallback([&dialog] { dialog->hide(); });
        dialog->show(Top);
        step(0.5f);
        const std::vector<BigBonusItem*> items = row(dialog.get());
        ASSERT_EQ(items.size(), 6u);
        // Boosters in a row differ, so these two taps take one unit each from two separate stocks,
        // 2 to 1.
        tapNode(items[0]->getBuyButton());
        tapNode(items[3]->getBuyButton());
        step(0.1f);
        // Saved while the dialog is still open, because after a fight the list must be exactly the
        // same.
        const std::vector<std::string> expected = records();
        ASSERT_EQ(expected.size(), 2u);
        EXPECT_EQ(balance(items[0]->getItemId()), 1);
        EXPECT_EQ(balance(items[3]->getItemId()), 1);
        // The ids are copied out now, so the checks after closing do not depend on the items.
        const std::string first = items[0]->getItemId();
        const std::string second = items[3]->getItemId();
        if (fight) {
            tapNode(dialog->getButtonFight());
        } else {
            // A point 4 units from the left edge, outside the dialog's panel.
            tapAt({4.f, 160.f});
        }
        step(0.6f);
        EXPECT_FALSE(dialog->isRunning());
        // After a fight the units stay out, 1 in the wallet and one record for each booster. After
        // a tap outside both return to 2 and the list is empty.
        EXPECT_EQ(balance(first), fight ? 1 : 2);
        EXPECT_EQ(balance(second), fight ? 1 : 2);
        EXPECT_EQ(records(), fight ? expected : std::vector<std::string>{});
        // Drops what a fight leaves listed, since building another row would return those units to
        // the wallet.
        Preferences::getInstance().clearBoughtBonuses();
    }
}

// ---------------------------------------------------------------------------------------------
// drawn

class BoosterScreenTest : public BoosterTest, public ::testing::WithParamInterface<engine::Size> {
protected:
    // Only the frame size differs from the plain fixture; the wallet, ads and records are set up
    // the same way.
    engine::Size frameSize() const override { return GetParam(); }
};

TEST_P(BoosterScreenTest, TheRowSitsInsideTheDialogAndATapTogglesItsCounter) {
    for (const auto id : fortara::BonusItemIds) {
        setBalance(std::string(id), 2);
    }
    engine::RefPtr<StageStartDialog> dialog = build(5);
    ASSERT_NE(dialog.get(), nullptr);
    dialog->show(Top);
    // Lets the opening finish, so the rectangles and pixels below belong to a dialog at rest.
    step(0.6f);
    drawFrame();
    saveShot("stage-start-boosters-" + std::to_string(static_cast<int>(GetParam().width)) + "x" +
             std::to_string(static_cast<int>(GetParam().height)));
    const engine::Rect panel = worldRect(dialog.get());
    for (BigBonusItem* item : row(dialog.get())) {
        SCOPED_TRACE(item->getItemId());
        const engine::Rect box = worldRect(item);
        // Two opposite corners inside the panel are enough for an upright rectangle.
        EXPECT_TRUE(panel.containsPoint({box.getMinX(), box.getMinY()}) &&
                    panel.containsPoint({box.getMaxX(), box.getMaxY()}))
            << "outside the dialog";
        EXPECT_TRUE(insideVisibleArea(box));
        // An icon that drew nothing would leave a single colour in its area.
        EXPECT_FALSE(allOneColour(pixelsUnder(worldRect(item->getIcon())))) << "a blank icon";
    }
    // A second tap undoes the first, so the counter goes from "1/2" back to "0/2" and the total
    // stays at 2 throughout.
    BigBonusItem* item = row(dialog.get()).front();
    tapNode(item->getBuyButton());
    step(0.1f);
    EXPECT_EQ(item->getTextTotal()->getString(), "1/2");
    tapNode(item->getBuyButton());
    step(0.1f);
    EXPECT_EQ(item->getTextTotal()->getString(), "0/2");
}

// No name function is given here, so gtest numbers the three sizes 0, 1 and 2 in its output.
INSTANTIATE_TEST_SUITE_P(FrameSizes, BoosterScreenTest,
                         ::testing::Values(engine::Size(480, 320), engine::Size(320, 240), engine::Size(2400, 1080)));

}  // namespace
}  // namespace fortara_test
