// The shop's tank tab opened in the shop from the factory over a plain running scene, with the
// build's sheets and layout files, the wallet and saved data in the test's folder, the manual
// clock (wall time and zone offset) and the engine's random engine seeded here: the daily
// offers and their saved text, the prices, buying by a finger on a cell, damaged saved offers,
// and a tank bought here surviving a later upgrade in the upgrade dialog.
#include "dialogs/shops/ShopTankLayer.h"

#include <android/log/LogCapture.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "constants/TankCatalogue.h"
#include "dialogs/TankUpgradeDialog.h"
#include "dialogs/shops/ShopItemTank.h"
#include "engine/base/Random.h"
#include "engine/ui/Text.h"
#include "fortara/dialogs/shops/ShopFixture.h"
#include "managers/Preferences.h"
#include "managers/SavedTables.h"
#include "managers/TankOwnership.h"

namespace fortara_test {
namespace {

using fortara::ShopDialog;
using fortara::ShopItemTank;
using fortara::ShopTankLayer;
using nlohmann::json;
namespace saved = fortara::saved;

// Noon UTC of 5 March 2026, and the same hour a day and a month later.
constexpr std::int64_t kMarch5 = 1772712000;
constexpr std::int64_t kMarch6 = 1772798400;
constexpr std::int64_t kApril5 = 1775390400;
// 23:30 UTC of 5 March and 00:30 UTC of 6 March: either side of midnight by the zone.
constexpr std::int64_t kMarch5Late = 1772753400;
constexpr std::int64_t kMarch6Early = 1772757000;
// The expected draws are computed from the seed at run time by drawnFrom, so no test holds a list
// of offers that depends on this number.
constexpr std::uint32_t kSeed = 20260305u;

// One sale: `index` is the tank's position in the row, 0 to 20, and `percent` is what is taken off
// its full price. They are written to the saved text as "Index" and "SaleOff".
struct Offer {
    int index;
    int percent;
};

// Offers for the 5th, with a key the game never writes so a rewrite shows.
const std::vector<Offer> kSavedOffers = {{4, 20}, {8, 30}, {12, 50}, {16, 70}, {19, 80}};

// Builds the saved form by hand rather than with the JSON library, so the comparison is byte for
// byte. The day comes first and the offers follow, as in [5,{"Index":4,"SaleOff":20}]. `extra`
// goes in front of "Index" and must bring its own trailing comma.
std::string offersText(int day, const std::vector<Offer>& offers, const std::string& extra = "") {
    std::string text = "[" + std::to_string(day);
    for (const Offer& offer : offers) {
        text += ",{" + extra + "\"Index\":" + std::to_string(offer.index) +
                ",\"SaleOff\":" + std::to_string(offer.percent) + "}";
    }
    return text + "]";
}

// Each test starts at noon UTC on the 5th with a new owner table, no stored draw and an empty
// purse. The saved offers, the owner table and the clock are read when the tab is built, so a test
// sets them before openTankTab.
class ShopTankTest : public ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        // A fatal failure in the base's SetUp returns from that function alone, so this one has to
        // stop by itself before it touches the saved data.
        if (HasFatalFailure()) {
            return;
        }
        fortara::Preferences::getInstance().createDataTankOwners();
        // This text holds no day and no offers, so a tab opened without further setup has to make
        // a new draw, as the fresh-install test expects.
        qv::set<saved::TankOffers>(std::string("0"));
        setTime(kMarch5, 0);
        setBalance(kCoin, 0);
        setBalance(kDollar, 0);
    }

    void setTime(std::int64_t utcSeconds, int zoneOffset) {
        // The clock counts in microseconds. The product is computed in 64 bits, since 1772712000
        // seconds become about 1.77e15.
        clock_.setWallClockMicros(utcSeconds * 1'000'000);
        clock_.setZoneOffsetSeconds(zoneOffset);
    }

    // The five offers the tab must draw from `seed`, drawn here from the same engine.
    static std::vector<Offer> drawnFrom(std::uint32_t seed) {
        // The order matters: call this just before the tab is opened. The draws follow the tab's
        // own order, one number per range from the first range to the last, because each draw
        // moves the engine on.
        engine::seedRandom(seed);
        // The ranges do not overlap, so a tank can be drawn at most once. Tanks 0 to 2 are in none
        // of them, and the percent belongs to the range, not to the draw: whichever of 7 to 10
        // comes up is sold at 30 off.
        const std::pair<int, int> ranges[] = {{3, 6}, {7, 10}, {11, 14}, {15, 18}, {19, 20}};
        const int percents[] = {20, 30, 50, 70, 80};
        std::vector<Offer> offers;
        for (int k = 0; k < 5; ++k) {
            offers.push_back({std::uniform_int_distribution<int>(ranges[k].first, ranges[k].second)(
                                  engine::randomEngine()),
                              percents[k]});
        }
        // Seeding again puts the engine back to where the draws above began, so the tab repeats
        // them. Any other draw from this engine before the tab's would shift the sequence and
        // break the comparison.
        engine::seedRandom(seed);
        return offers;
    }

    // The shop opened and switched to its tank tab by a finger on the tab button.
    ShopTankLayer* openTankTab(engine::RefPtr<ShopDialog>& shop) {
        // The caller's pointer holds the dialog for the length of the test, while the returned
        // layer is a plain pointer into the shop's nodes and must not be used after the shop is
        // closed.
        shop = openShop();
        if (!shop) {
            return nullptr;
        }
        tapNode(tabButton(shop.get(), ShopDialog::kTabTank));
        frame();
        // What the tab switch reported is dropped too, so a later look at the list shows just what
        // a purchase added.
        events_.clear();
        return tab<ShopTankLayer>(shop.get());
    }

    static std::string savedOffers() { return qv::get<saved::TankOffers>(); }
    static std::string savedOwners() { return qv::get<saved::TankOwners>(); }
    static json owners() { return fortara::Preferences::getInstance().getDataTankOwners(); }

    // What a cell shows, for comparison.
    struct Shown {
        std::string price;
        bool sale;
        std::string saleText;
        bool enabled;
    };
    // The tag's text is read when the tag is visible and is otherwise empty, so text left in a
    // hidden label does not count. `enabled` needs both the buy and the info button to be on.
    static Shown shown(ShopItemTank* cell) {
        return {cell->getBtnBuyTank()->getTitleText(), cell->getNodeSale()->isVisible(),
                cell->getNodeSale()->isVisible() ? cell->getTextSale()->getString() : "",
                cell->getBtnBuyTank()->isEnabled() && cell->getBtnInfoTank()->isEnabled()};
    }

    // A finger on the cell's buy button, the row scrolled so the cell is in view.
    void pressBuy(ShopTankLayer* layer, int tank) {
        ShopItemTank* cell = layer->getCell(tank);
        ASSERT_NE(cell, nullptr);
        // The layer sits in the scroll view's inner container, so the view is two parents up.
        auto* view = dynamic_cast<engine::ui::ScrollView*>(layer->getParent()->getParent());
        ASSERT_NE(view, nullptr);
        // The row moves left by one cell step per tank before it. Without this the later cells of
        // the 2066.4 wide row could lie outside the visible part, where a finger cannot reach
        // them.
        view->setInnerContainerPosition(engine::Vec2(-ShopTankLayer::kCellStep * static_cast<float>(tank), 0.f));
        frame();
        tapNode(cell->getBtnBuyTank());
        frame();
    }

    // Compares against the frame registered in the cache under this name, and answers false for a
    // null sprite.
    static bool displays(engine::Sprite* sprite, std::string_view frameName) {
        return sprite && sprite->isFrameDisplayed(
                             engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(std::string(frameName)));
    }
};

// ---- the offers

TEST_F(ShopTankTest, AFreshInstallDrawsOneOfferPerClassAndShowsTheRow) {
    const std::vector<Offer> expected = drawnFrom(kSeed);
    engine::RefPtr<ShopDialog> shop;
    ShopTankLayer* layer = openTankTab(shop);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(shop->getCurrentTab(), ShopDialog::kTabTank);
    EXPECT_EQ(savedOffers(), offersText(5, expected)) << "saved at once, compact, keys sorted";

    auto* view = dynamic_cast<engine::ui::ScrollView*>(shop->getContentItems()->getChildren().front());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getDirection(), engine::ui::ScrollView::Direction::HORIZONTAL);
    engine::ui::Widget* row = layer->getWidgetContent();
    ASSERT_NE(row, nullptr);
    // 21 cells of 98.4 each: 21 * 98.4 = 2066.4.
    EXPECT_FLOAT_EQ(row->getContentSize().width, 2066.4f);
    ASSERT_EQ(row->getChildrenCount(), 21u);

    // Full prices, then the offer prices of classes B, A, S, SS and SSS.
    const std::vector<int> offerPrices = {40, 140, 500, 1500, 2000};
    // Each cell is worked out from the catalogue and the expected draw. One offer price per class
    // is enough, since the tanks of a class cost the same: a class A tank at 200 with 30 percent
    // off is 140, and an SSS tank at 10000 with 80 percent off is 2000.
    for (int j = 0; j < 21; ++j) {
        SCOPED_TRACE(j);
        ShopItemTank* cell = layer->getCell(j);
        ASSERT_NE(cell, nullptr);
        EXPECT_FLOAT_EQ(cell->getPositionX(), static_cast<float>(j) * 98.4f + 8.2f);
        EXPECT_FLOAT_EQ(cell->getPositionY(), 65.f);
        EXPECT_EQ(cell->getShopTankLayer(), layer);
        EXPECT_TRUE(displays(cell->getSpriteTank(), fortara::TankIcons[static_cast<std::size_t>(j)]));
        EXPECT_TRUE(displays(cell->getSpriteType(), fortara::TankClassBadges[static_cast<std::size_t>(j)]));
        EXPECT_EQ(cell->getBtnInfoTank()->getTitleText(), fortara::TankNames[static_cast<std::size_t>(j)]);
        // Stays -1 for a tank without an offer; otherwise it becomes the class's place in
        // `expected` and in `offerPrices`.
        int offer = -1;
        for (int k = 0; k < 5; ++k) {
            offer = expected[static_cast<std::size_t>(k)].index == j ? k : offer;
        }
        const bool classC = j < 3;
        const Shown want = offer >= 0
                               ? Shown{std::to_string(offerPrices[static_cast<std::size_t>(offer)]), true,
                                       "-" + std::to_string(expected[static_cast<std::size_t>(offer)].percent) + "%",
                                       true}
                               : Shown{std::to_string(fortara::TankPrices[static_cast<std::size_t>(j)]), false, "",
                                       !classC};
        const Shown got = shown(cell);
        EXPECT_EQ(got.price, want.price);
        EXPECT_EQ(got.sale, want.sale);
        EXPECT_EQ(got.saleText, want.saleText);
        EXPECT_EQ(got.enabled, want.enabled) << "class C is owned from the start and never on offer";
        EXPECT_EQ(cell->getPrice(), std::stoi(want.price));
    }
}

// The saved text carries the day of the month and nothing else about the date, and the day is
// taken in local time. At 23:30 UTC on the 5th a zone one hour east is already at 00:30 on the 6th
// and draws anew, while 00:30 UTC on the 6th is still 23:30 on the 5th one hour west.
TEST_F(ShopTankTest, OffersFollowTheLocalDayOfTheMonth) {
    const std::string savedOn5th = offersText(5, kSavedOffers, "\"Extra\":1,");
    const struct {
        const char* name;
        std::int64_t utc;
        int zone;
        bool reused;
        int day;  // the day a new draw carries
    } rows[] = {
        {"the same day later", kMarch5 + 3600, 0, true, 5},
        {"the next day", kMarch6, 0, false, 6},
        {"the 5th of the next month", kApril5, 0, true, 5},
        {"past local midnight east of UTC", kMarch5Late, 3600, false, 6},
        {"before local midnight west of UTC", kMarch6Early, -3600, true, 5},
        {"past UTC midnight in UTC", kMarch6Early, 0, false, 6},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Put back for each row, because a row with a new draw overwrites it.
        qv::set<saved::TankOffers>(savedOn5th);
        setTime(row.utc, row.zone);
        // The time is added to the seed so that rows at different times expect different draws. In
        // a reused row the draw is made but not compared.
        const std::vector<Offer> drawn = drawnFrom(kSeed + static_cast<std::uint32_t>(row.utc));
        engine::RefPtr<ShopDialog> shop;
        ShopTankLayer* layer = openTankTab(shop);
        ASSERT_NE(layer, nullptr);
        const std::vector<Offer>& shownOffers = row.reused ? kSavedOffers : drawn;
        if (row.reused) {
            EXPECT_EQ(savedOffers(), savedOn5th) << "reused offers are not written";
        } else {
            EXPECT_EQ(savedOffers(), offersText(row.day, drawn));
        }
        // The layer's own copy has no "Extra" even when the offers were reused, so a write from
        // that copy can be told apart from the text the test stored.
        EXPECT_EQ(layer->getOffers().dump(), offersText(row.reused ? 5 : row.day, shownOffers));
        for (const Offer& offer : shownOffers) {
            EXPECT_TRUE(layer->getCell(offer.index)->getNodeSale()->isVisible()) << offer.index;
        }
        // The shop is closed and its hiding run to the end, so the next row builds a new tab that
        // reads the saved text again.
        shop->onButtonBackClicked();
        frames(kHideFrames + 2);
    }
}

// A valid text has six elements, the day and five offers. Most rows keep that shape and spoil one
// element, so a check that looks only at the count would let them through. Indexes run from 0 to
// 20, which makes 21 the first one past the end.
TEST_F(ShopTankTest, ADamagedSavedOfferTextIsReplacedByANewDraw) {
    const std::string good = "{\"Index\":4,\"SaleOff\":20}";
    const std::string four = good + "," + good + "," + good + "," + good;
    const struct {
        const char* name;
        std::string text;
    } rows[] = {
        {"empty", ""},
        {"not JSON", "[5,{\"Index\":4"},
        {"an object", "{\"day\":5}"},
        {"five elements", "[5," + four + "]"},
        {"seven elements", "[5," + four + "," + good + "," + good + "]"},
        {"a day that is text", "[\"5\"," + four + "," + good + "]"},
        {"a day that is a fraction", "[5.5," + four + "," + good + "]"},
        {"an offer that is a number", "[5," + four + ",4]"},
        {"an offer without its percent", "[5," + four + ",{\"Index\":4}]"},
        {"an index that is text", "[5," + four + ",{\"Index\":\"4\",\"SaleOff\":20}]"},
        {"an index past the last tank", "[5," + four + ",{\"Index\":21,\"SaleOff\":20}]"},
        {"a negative index", "[5," + four + ",{\"Index\":-1,\"SaleOff\":20}]"},
        {"a percent past one hundred", "[5," + four + ",{\"Index\":4,\"SaleOff\":1000000}]"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        qv::set<saved::TankOffers>(row.text);
        // Taken before the tab opens, to show that replacing the offers leaves the owner table
        // byte for byte as it was.
        const std::string ownersBefore = savedOwners();
        const std::vector<Offer> drawn = drawnFrom(kSeed);
        android::ScopedLogCapture log(false);
        engine::RefPtr<ShopDialog> shop;
        ShopTankLayer* layer = openTankTab(shop);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(savedOffers(), offersText(5, drawn));
        EXPECT_EQ(savedOwners(), ownersBefore) << "no other saved data is touched";
        // Exactly one line: the damage is reported, and not once per cell or per offer.
        EXPECT_EQ(linesWith(log.entries(), "saved daily offers are damaged"), 1u);
        EXPECT_EQ(layer->getWidgetContent()->getChildrenCount(), 21u);
        shop->onButtonBackClicked();
        frames(kHideFrames + 2);
    }
}

// ---- buying

TEST_F(ShopTankTest, AFingerOnABuyButtonBuysAtTheShownPriceOrChangesNothing) {
    const std::string saved = offersText(5, kSavedOffers, "\"Extra\":1,");
    const struct {
        const char* name;
        int tank;
        bool ownedBefore;
        std::int32_t coins;
        bool bought;
    } rows[] = {
        {"an offer paid to the last coin", 4, false, 40, true},
        {"an offer one coin short", 8, false, 139, false},
        {"the dearest offer", 19, false, 2000, true},
        {"a plain tank at its full price", 10, false, 200, true},
        {"a plain tank one coin short", 20, false, 9999, false},
        {"an owned class-C tank", 1, true, 5000, false},
        {"an owned tank on offer", 12, true, 5000, false},
    };
    // The offers are the fixed ones, so prices are known: tank 4 costs 40, tank 8 costs 140 and
    // tank 19 costs 2000. Tanks 10 and 20 are not on offer and cost their full 200 and 10000. Each
    // purchase row holds exactly its price, and the two shortage rows hold one coin less.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fortara::Preferences::getInstance().createDataTankOwners();
        // Tanks 0 to 2 are already owned in a new table, so only a higher tank has to be unlocked
        // by hand.
        if (row.ownedBefore && row.tank >= 3) {
            json table = owners();
            table[static_cast<std::size_t>(row.tank)]["IsUnlock"] = true;
            qv::set<saved::TankOwners>(fortara::SavedTables::store(table));
        }
        qv::set<saved::TankOffers>(saved);
        setBalance(kCoin, row.coins);
        const std::string ownersBefore = savedOwners();
        engine::RefPtr<ShopDialog> shop;
        ShopTankLayer* layer = openTankTab(shop);
        ASSERT_NE(layer, nullptr);
        ShopItemTank* cell = layer->getCell(row.tank);
        ASSERT_NE(cell, nullptr);
        const bool onOffer = cell->getNodeSale()->isVisible();
        EXPECT_EQ(cell->getBtnBuyTank()->isEnabled(), !row.ownedBefore);
        // Counted after the shop and the tab are open, so the taps that led here are not in the
        // number.
        const std::size_t clicks = effects8();

        pressBuy(layer, row.tank);
        frames(kShowFrames);
        EXPECT_EQ(owners()[static_cast<std::size_t>(row.tank)]["IsUnlock"], row.bought || row.ownedBefore);
        EXPECT_EQ(cell->getNodeSale()->isVisible(), onOffer) << "a bought tank keeps its sale tag";
        if (row.bought) {
            EXPECT_EQ(balance(kCoin), 0);
            EXPECT_FALSE(cell->getBtnBuyTank()->isEnabled());
            EXPECT_FALSE(cell->getBtnInfoTank()->isEnabled());
            // The text loses its "Extra" key, which shows that a purchase stores the layer's own
            // offers again, also when the bought tank was not one of them.
            EXPECT_EQ(savedOffers(), offersText(5, kSavedOffers)) << "written with the purchase";
            EXPECT_EQ(effects8(), clicks + 2) << "the cell's click and the tab's";
            const Message message = topMessage();
            ASSERT_NE(message.dialog, nullptr);
            // topMessage looks for a fixed list of frame names without the tank icons, so the
            // picture is checked here directly.
            EXPECT_TRUE(displays(message.dialog->getPurchaseSprite(),
                                 fortara::TankIcons[static_cast<std::size_t>(row.tank)]));
            EXPECT_EQ(message.text, "");
            EXPECT_EQ(events_, (Calls{"conversion conversion_buy_done_tank",
                                      "track_item dialog_shop_tank item_buy_done [sink_coin] [source_tank] tank_index_" +
                                          std::to_string(row.tank) + " 1"}));
            closeTop();
        } else {
            // A refused press leaves the coins, the owner table and the offers as they were, and
            // the "Extra" key still being there shows that the offers were not even rewritten with
            // equal content.
            EXPECT_EQ(balance(kCoin), row.coins);
            EXPECT_EQ(savedOwners(), ownersBefore);
            EXPECT_EQ(savedOffers(), saved);
            EXPECT_EQ(cell->getBtnBuyTank()->isEnabled(), !row.ownedBefore);
            if (row.ownedBefore) {
                EXPECT_EQ(topDialog(), shop.get()) << "a disabled button does nothing";
                EXPECT_TRUE(events_.empty());
            } else {
                const Message message = topMessage();
                ASSERT_NE(message.dialog, nullptr);
                EXPECT_EQ(message.dialog->getContentText()->getKey().value_or(""), "revive_not_enough_coin_key");
                closeTop();
            }
        }
        shop->onButtonBackClicked();
        frames(kHideFrames + 2);
    }
}

// The cell was built while tank 7 was still locked, so its button is on and the press goes
// through. Tank 7 costs 200 and the purse holds 500, so it is ownership, looked up at the time of
// the press, that stops the sale and turns the button off.
TEST_F(ShopTankTest, ATankGivenElsewhereAfterTheTabWasBuiltIsNotPaidFor) {
    qv::set<saved::TankOffers>(offersText(5, kSavedOffers));
    setBalance(kCoin, 500);
    engine::RefPtr<ShopDialog> shop;
    ShopTankLayer* layer = openTankTab(shop);
    ASSERT_NE(layer, nullptr);
    json table = owners();
    table[7]["IsUnlock"] = true;
    qv::set<saved::TankOwners>(fortara::SavedTables::store(table));
    pressBuy(layer, 7);
    EXPECT_EQ(balance(kCoin), 500);
    EXPECT_FALSE(layer->getCell(7)->getBtnBuyTank()->isEnabled());
    EXPECT_TRUE(events_.empty());
}

// The order is the point: the upgrade dialog is open before the purchase and used again after it.
// If it then saved the owner table as it stood when the dialog opened, tank 8 would be locked
// again.
TEST_F(ShopTankTest, ATankBoughtHereStaysOwnedAfterAnUpgradeInTheUpgradeDialog) {
    qv::set<saved::TankOffers>(offersText(5, kSavedOffers));
    qv::set<saved::SelectedTank>(std::int64_t{0});
    fortara::TankUpgradeDialog::setLastPickedTank(0);
    engine::RefPtr<fortara::TankUpgradeDialog> upgrade(fortara::DialogFactory::createTankUpgradeDialog());
    ASSERT_NE(upgrade.get(), nullptr);
    upgrade->show(qv::stagekit::Dialog::TopLevel);
    frames(kShowFrames);

    // No dollars: the shortage message, whose OK opens the shop.
    tapNode(upgrade->getUpgradeButton(fortara::UpgradeType::HitPoint));
    frames(kShowFrames);
    Message shortage = topMessage();
    ASSERT_NE(shortage.dialog, nullptr);
    ASSERT_NE(shortage.dialog->getSlotButton(0), nullptr);
    tapNode(shortage.dialog->getSlotButton(0));
    // Enough frames for the message to hide and for the shop to finish showing, one after the
    // other.
    frames(kShowFrames + kHideFrames);
    auto* shop = dynamic_cast<ShopDialog*>(topDialog());
    ASSERT_NE(shop, nullptr);
    tapNode(tabButton(shop, ShopDialog::kTabTank));
    frame();
    ShopTankLayer* layer = tab<ShopTankLayer>(shop);
    ASSERT_NE(layer, nullptr);

    // Given after the tab was built, so the purchase has to use the wallet as it is at the press.
    // 140 is the offer price of tank 8.
    setBalance(kCoin, 140);
    pressBuy(layer, 8);
    frames(kShowFrames);
    ASSERT_EQ(owners()[8]["IsUnlock"], true);
    closeTop();
    shop->onButtonBackClicked();
    frames(kHideFrames + 2);
    // The same dialog object must be on top again, not a new one, or the rest would not test the
    // state it kept from before the purchase.
    ASSERT_EQ(topDialog(), upgrade.get());

    setBalance(kDollar, 1000000);
    tapNode(upgrade->getUpgradeButton(fortara::UpgradeType::HitPoint));
    frame();
    const json after = owners();
    EXPECT_EQ(after[0]["HitPoint"], fortara::TankOwnership::startLevel(0, fortara::UpgradeType::HitPoint) + 1);
    EXPECT_EQ(after[8]["IsUnlock"], true) << "the upgrade dialog's copy did not undo the purchase";
}

}  // namespace
}  // namespace fortara_test
