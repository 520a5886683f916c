// The crate-opening dialog as the factory builds it over a plain scene: what each kind pays and
// shows, the amount ranges, a booster count of 0, the keys, the tank rolls with the new and the
// owned tank, the two shuffle generators' seeds, layouts missing a row or a row's child, and the
// dialog shown and closed. The engine's shared random engine is seeded here and the manual
// clock gives the random-device seed; the seed a case needs is found by drawing from the seeded
// engine in the test itself, so the cases hold whatever the standard library's distribution.
#include "dialogs/ResultOpenCrateDialog.h"

#include <android/log/LogCapture.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "constants/Boosters.h"
#include "constants/TankCatalogue.h"
#include "dialogs/DialogFactory.h"
#include "engine/base/Random.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "fortara/dialogs/DialogFixture.h"
#include "iap/IAPManager.h"
#include "managers/Preferences.h"
#include "managers/SavedTables.h"
#include "managers/TankOwnership.h"
#include "qv/stagekit/DialogManager.h"
#include "sprites/CrateItem.h"
#include "sprites/MultilingualText.h"
#include "sprites/level/LevelRandom.h"

namespace fortara_test {
namespace {

using fortara::CrateItem;
using fortara::CrateType;
using fortara::DialogFactory;
using fortara::MultilingualText;
using fortara::ResultOpenCrateDialog;
using fortara::TankOwnership;
using nlohmann::json;

constexpr std::size_t Top = qv::stagekit::Dialog::TopLevel;
// The wallet ids of the two currencies. Coins also receive the price of a tank that is already
// owned, even for crate kinds whose content is paid in dollars.
constexpr const char* kCoinId = "coin_currency_item_id_key";
constexpr const char* kDollarId = "dollar_currency_item_id_key";
// The value the manual clock hands out as the device seed. SetUp sets it, and the shuffle case
// sets it again to put its own mirror generator in step with the dialog's.
constexpr std::uint32_t kDeviceSeed = 424242u;
constexpr int kShowFrames = 18;
constexpr int kHideFrames = 12;
// Indexed by the crate kind, so the order has to follow the numbers cast to CrateType. The first
// five also build the key pictures ("key-gold.png") and the translation keys; index 5, the free
// crate, has no key.
constexpr const char* kKindNames[] = {"bronze", "silver", "gold", "diamond", "platinum", "free"};

// The engine draws of one opening, in the dialog's order; -1 where the kind draws none.
struct Draws {
    // Coins or dollars, whichever the kind pays.
    int amount = 0;
    int jackpotRoll = -1;  // the free crate's first roll
    // Stays 0 for the free crate, whose range is 0 to 0.
    int boosterCount = 0;
    // From 0 to 100: up to 30 gives a key of the crate's own kind, above that one of another kind.
    int keyRoll = -1;
    // Index of the tank on offer. It is drawn before the roll that decides the win, so it is known
    // for a lost tank too.
    int tank = 0;
    // From 0 to 1000; low rolls win the tank, up to a last roll that depends on the kind.
    int tankRoll = 0;
};

// Ranges with both ends included. A pair of zeros means the kind does not pay that currency, and
// drawsFor picks the currency by looking at coinMax.
struct Content {
    int coinMin, coinMax, dollarMin, dollarMax, boosterMin, boosterMax, firstTank, lastTank;
};
// What each kind's opening draws from, as the game's tables give it.
constexpr Content kContent[] = {
    {4, 5, 0, 0, 0, 1, 3, 6},           {13, 16, 0, 0, 1, 2, 7, 10},         {38, 47, 0, 0, 3, 4, 11, 14},
    {0, 0, 140000, 174000, 6, 8, 15, 18}, {0, 0, 300000, 374000, 13, 17, 19, 20}, {0, 0, 3200, 4000, 0, 0, 3, 6},
};

// The draws an opening of `kind` makes from the engine seeded with `seed`; the engine is left
// seeded with `seed`, as the opening will find it.
Draws drawsFor(int kind, std::uint32_t seed) {
    const Content& c = kContent[kind];
    engine::seedRandom(seed);
    Draws d;
    // Bronze, silver and gold have a coinMax of 5 or more and draw coins here; the other three
    // have 0 and fall through to dollars.
    if (c.coinMax >= 1) {
        d.amount = engine::random_int(c.coinMin, c.coinMax);
    } else {
        int upper = c.dollarMax;
        // The free crate draws once more before its amount, and that draw sets the upper limit: a
        // first roll of 9 gives 3200 to 40000, a first roll of 10 gives 3200 to 4000. Leaving this
        // draw out would shift every later value of the opening.
        if (kind == 5) {
            d.jackpotRoll = engine::random_int(0, 100);
            upper = d.jackpotRoll < 10 ? c.dollarMax * 10 : c.dollarMax;
        }
        d.amount = engine::random_int(c.dollarMin, upper);
    }
    // Called for the free crate's 0 to 0 range as well. Whether a one-value range uses up engine
    // output is the library's choice, so the call is kept to match the opening draw for draw.
    d.boosterCount = engine::random_int(c.boosterMin, c.boosterMax);
    // The free crate gives no key and makes no key roll, so its tank is drawn directly after the
    // booster count.
    if (kind != 5) {
        d.keyRoll = engine::random_int(0, 100);
    }
    d.tank = engine::random_int(c.firstTank, c.lastTank);
    d.tankRoll = engine::random_int(0, 1000);
    // Rewinds the engine. An opening that follows directly then makes the same draws as those
    // returned here.
    engine::seedRandom(seed);
    return d;
}

// The first engine seed whose draws for `kind` satisfy `wanted`.
std::uint32_t seedWhere(int kind, const std::function<bool(const Draws&)>& wanted) {
    // Tries seeds in turn from 1. A wish for one exact tank roll matches about one seed in 1001,
    // so the limit leaves ample room. On success the engine is left at the seed returned, and a
    // caller may open a dialog straight away.
    for (std::uint32_t seed = 1; seed < 400000u; ++seed) {
        if (wanted(drawsFor(kind, seed))) {
            drawsFor(kind, seed);
            return seed;
        }
    }
    // The function returns a value, so it cannot use a fatal assertion. The failure is recorded
    // and the caller goes on with seed 1, which usually brings further failures after this one.
    ADD_FAILURE() << "no seed found for " << kKindNames[kind];
    return 1;
}

// Fixture for the opening cases. Wallet balances and the shuffle generators outlive a single
// dialog, so both are reset before and after a test; key counts are not reset, and the cases
// compare them with a snapshot taken before the opening.
class CrateRewardTest : public DialogTest {
protected:
    std::vector<std::string> sheets() const override {
        return {"button-sheet", "dialog-sheet", "loading-sheet", "shop-sheet",
                "bonus-sheet",  "tank-0-sheet", "tank-1-sheet"};
    }

    void SetUp() override {
        DialogTest::SetUp();
        // A fatal assertion leaves only the function it stands in, so a failed base set-up has to
        // be noticed here before the wallet and the dialog class are used.
        if (HasFatalFailure()) {
            return;
        }
        fortara::IAPManager::getInstance().initialize();
        clearBalances();
        clock_.setSeed(kDeviceSeed);
        // The generators belong to the class and not to a dialog. Without this reset they would
        // carry on from where an earlier test stopped, and the picks would depend on the order of
        // the tests.
        ResultOpenCrateDialog::resetShuffleGenerators();
    }
    void TearDown() override {
        clearBalances();
        ResultOpenCrateDialog::resetShuffleGenerators();
        DialogTest::TearDown();
    }

    static std::int32_t balance(const std::string& id) { return fortara::IAPManager::getInstance().getItemBalance(id); }
    // Empties coins, dollars and the boosters by taking exactly what is there. Cases that open
    // several crates call it between rounds, so that a balance read afterwards is the payment of
    // one opening.
    static void clearBalances() {
        auto& wallet = fortara::IAPManager::getInstance();
        std::vector<std::string> ids = {kCoinId, kDollarId};
        for (auto id : fortara::BonusItemIds) {
            ids.emplace_back(id);
        }
        for (const std::string& id : ids) {
            wallet.takeItemBalance(id, wallet.getItemBalance(id));
        }
    }
    // Balances by booster index, in the order of BonusItemIds. The index is the one shownBooster
    // returns, so the picture and the payment can be compared.
    static std::array<std::int32_t, 7> boosterBalances() {
        std::array<std::int32_t, 7> out{};
        for (std::size_t b = 0; b < out.size(); ++b) {
            out[b] = balance(std::string(fortara::BonusItemIds[b]));
        }
        return out;
    }
    // Counts for the kinds 0 to 4, which have keys; the free crate is left out.
    static std::array<std::size_t, 5> keyCounts() {
        std::array<std::size_t, 5> out{};
        for (int k = 0; k < 5; ++k) {
            out[static_cast<std::size_t>(k)] = CrateItem::getCrateKey(static_cast<CrateType>(k));
        }
        return out;
    }

    // A missing sprite counts as not showing the frame, so a null row member gives a failed
    // expectation and not a crash.
    static bool shows(engine::Sprite* sprite, const std::string& frame) {
        return sprite && sprite->isFrameDisplayed(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame));
    }
    static std::string keyOf(MultilingualText* text) {
        return text && text->getKey() ? *text->getKey() : std::string("<none>");
    }
    static std::string textOf(MultilingualText* text) { return text ? text->getString() : std::string("<none>"); }
    static qv::stagekit::Dialog* topDialog() {
        auto manager = qv::stagekit::LegacyDialogManager::getInstance();
        return manager ? manager->getTopDialog() : nullptr;
    }
    // A black tint is how a row marks a reward that was not won; the picture underneath stays in
    // place. False for a missing sprite.
    static bool black(engine::Sprite* sprite) { return sprite && sprite->getColor() == engine::Color3B::BLACK; }

    // The booster the row shows (by its picture), or -1.
    static int shownBooster(ResultOpenCrateDialog* dialog) {
        for (std::size_t b = 0; b < fortara::BoosterCount; ++b) {
            if (shows(dialog->getRowIcon(ResultOpenCrateDialog::Booster), std::string(fortara::BonusItemImages[b]))) {
                return static_cast<int>(b);
            }
        }
        return -1;
    }
    // The kind of the key the row shows (by its picture), or -1.
    static int shownKey(ResultOpenCrateDialog* dialog) {
        for (int k = 0; k < 5; ++k) {
            if (shows(dialog->getRowIcon(ResultOpenCrateDialog::Key), "key-" + std::string(kKindNames[k]) + ".png")) {
                return k;
            }
        }
        return -1;
    }

    // Opening is what pays: the balances, keys and tanks have changed by the time this returns,
    // before any show. The engine must therefore already be at the wanted seed. The reference held
    // by the caller keeps a dialog alive that was never added to a scene.
    engine::RefPtr<ResultOpenCrateDialog> open(int kind) {
        engine::RefPtr<ResultOpenCrateDialog> dialog(DialogFactory::createResultOpenCrateDialog(static_cast<CrateType>(kind)));
        EXPECT_NE(dialog.get(), nullptr);
        return dialog;
    }
};

// One opening of each kind on a seed where the tank is lost.
TEST_F(CrateRewardTest, EachKindPaysAndShowsItsFourRows) {
    struct Row {
        int kind;
        bool coins;
        const char* openFrame;
    };
    const Row rows[] = {
        {0, true, "crate-bronze-open.png"},  {1, true, "crate-silver-open.png"},
        {2, true, "crate-gold-open.png"},    {3, false, "crate-diamond-open.png"},
        {4, false, "crate-platinum-open.png"}, {5, false, "crate-free-open.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(kKindNames[row.kind]);
        clearBalances();
        events_.clear();
        const json ownersBefore = TankOwnership::stored();
        const auto keysBefore = keyCounts();
        // Picks an opening whose outcome is easy to tell apart. A tank roll above 6 loses in each
        // kind, as bronze wins longest, up to 5. The booster count must be above 0 because bronze
        // may draw 0, and the key roll above 30 gives a key of another kind. The free crate has
        // neither.
        const std::uint32_t seed = seedWhere(row.kind, [&](const Draws& d) {
            return d.tankRoll > 6 && (row.kind == 5 || d.boosterCount > 0) && (row.kind == 5 || d.keyRoll > 30);
        });
        // Reads the expected values and leaves the engine rewound, so nothing that draws may be
        // placed between here and the opening.
        const Draws d = drawsFor(row.kind, seed);
        android::ScopedLogCapture log(false);
        auto dialog = open(row.kind);
        ASSERT_NE(dialog.get(), nullptr);
        EXPECT_EQ(linesWith(log.entries(), "assertion failed"), 0u);
        EXPECT_TRUE(shows(dialog->getSpriteSelectedCrate(), row.openFrame));
        EXPECT_EQ(keyOf(dialog->getTextSelectedCrate()), "crate_scene_" + std::string(kKindNames[row.kind]) + "_crate_key");

        // coins or dollars
        EXPECT_TRUE(shows(dialog->getRowIcon(0), row.coins ? "shop-icon-coin-0.png" : "shop-icon-dollar-0.png"));
        EXPECT_EQ(keyOf(dialog->getRowTitle(0)), row.coins ? "shop_coin_key" : "shop_dollar_key");
        EXPECT_EQ(textOf(dialog->getRowValue(0)), std::to_string(d.amount));
        EXPECT_EQ(balance(kCoinId), row.coins ? d.amount : 0);
        EXPECT_EQ(balance(kDollarId), row.coins ? 0 : d.amount);

        // booster: the one pictured is the one paid
        const auto boosters = boosterBalances();
        const int booster = shownBooster(dialog.get());
        // Holds for the free crate too: its row keeps a booster picture although nothing is paid,
        // and the loop below then expects 0 for each booster.
        ASSERT_GE(booster, 0);
        for (int b = 0; b < 7; ++b) {
            EXPECT_EQ(boosters[static_cast<std::size_t>(b)], b == booster ? d.boosterCount : 0) << "booster " << b;
        }
        // The free crate shows dashes because it has no booster to offer. Another kind that
        // happens to draw 0 shows "0" instead, as the greyed-row case checks.
        EXPECT_EQ(textOf(dialog->getRowValue(1)), row.kind == 5 ? "---" : std::to_string(d.boosterCount));

        // key: one of another kind (the roll was above 30); none from the free crate
        const auto keys = keyCounts();
        if (row.kind == 5) {
            EXPECT_EQ(keys, keysBefore);
            EXPECT_TRUE(black(dialog->getRowIcon(2)));
            EXPECT_EQ(textOf(dialog->getRowTitle(2)), "---");
            EXPECT_EQ(textOf(dialog->getRowValue(2)), "---");
            EXPECT_EQ(textOf(dialog->getRowTitle(1)), "---");
        } else {
            const int key = shownKey(dialog.get());
            ASSERT_GE(key, 0);
            // With the roll above 30 the crate's own kind must be left out of the choice. Bronze,
            // for example, may give silver, gold, diamond or platinum.
            EXPECT_NE(key, row.kind);
            for (int k = 0; k < 5; ++k) {
                EXPECT_EQ(keys[static_cast<std::size_t>(k)], keysBefore[static_cast<std::size_t>(k)] + (k == key ? 1 : 0))
                    << "key " << k;
            }
            EXPECT_EQ(keyOf(dialog->getRowTitle(2)), "result_open_crate_dialog_key_key");
            EXPECT_EQ(keyOf(dialog->getRowValue(2)), "crate_scene_" + std::string(kKindNames[key]) + "_crate_key");
        }

        // tank: lost
        EXPECT_TRUE(black(dialog->getRowIcon(3)));
        EXPECT_EQ(textOf(dialog->getRowTitle(3)), "---");
        EXPECT_EQ(textOf(dialog->getRowValue(3)), "---");
        // The whole stored table is compared, so a change to any other tank would show up as well.
        EXPECT_EQ(TankOwnership::stored(), ownersBefore);
        EXPECT_FALSE(dialog->getTextTankAlreadyOwned()->isVisible());

        const std::string amount = std::to_string(d.amount);
        // One event for the whole opening: the booster, the key and the lost tank send none. Coins
        // are reported as a purchase and dollars as soft currency. The dollar line has nothing
        // where the coin line has "crate_coin", hence its two spaces.
        EXPECT_EQ(events_, row.coins ? Calls{"track_iap dialog_result_open_crate iap_buy_done [] [source_coin] crate_coin " +
                                             amount}
                                      : Calls{"track_soft_currency dialog_result_open_crate soft_currency_done [] "
                                              "[source_dollar]  " +
                                              amount});
    }
}

TEST_F(CrateRewardTest, AmountsStayInTheirKindsRangeAndCurrency) {
    struct Row {
        int kind;
        int low, high;  // of the one currency paid
        bool coins;
    };
    const Row rows[] = {{0, 4, 5, true},           {1, 13, 16, true},          {2, 38, 47, true},
                        {3, 140000, 174000, false}, {4, 300000, 374000, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(kKindNames[row.kind]);
        // Forty openings per kind. The amounts are checked against the range alone here, not
        // against a predicted draw, so this part does not rely on the order of draws in drawsFor.
        for (std::uint32_t seed = 1; seed <= 40; ++seed) {
            clearBalances();
            engine::seedRandom(seed * 7919u);
            auto dialog = open(row.kind);
            const int paid = balance(row.coins ? kCoinId : kDollarId);
            const int other = balance(row.coins ? kDollarId : kCoinId);
            // The lower limit holds whatever the tank roll gives, since an owned tank's price can
            // only add coins.
            EXPECT_GE(paid, row.low);
            // An owned tank's price comes on top of the coins; only a lost tank is counted here.
            if (black(dialog->getRowIcon(3))) {
                EXPECT_LE(paid, row.high);
                // Checked for a lost tank only: diamond and platinum pay in dollars, but the price
                // of an owned tank would arrive in coins, the other currency here.
                EXPECT_EQ(other, 0);
            }
        }
    }
    // The free crate: 3200 to 4000, or up to 40000 after a first roll below 10.
    struct FreeCase {
        const char* name;
        std::function<bool(const Draws&)> wanted;
        int high;
    };
    // The cases sit on both sides of the limit at 10 and at the two ends of the roll. The second
    // also asks for an amount above 4000, which proves the higher limit was used; a first roll of
    // 9 alone could still give an amount within the plain range.
    const FreeCase cases[] = {
        {"first roll 10", [](const Draws& d) { return d.jackpotRoll == 10 && d.tankRoll > 0; }, 4000},
        {"first roll 9, above the plain maximum",
         [](const Draws& d) { return d.jackpotRoll == 9 && d.amount > 4000 && d.tankRoll > 0; }, 40000},
        {"first roll 0", [](const Draws& d) { return d.jackpotRoll == 0; }, 40000},
        {"first roll 100", [](const Draws& d) { return d.jackpotRoll == 100; }, 4000},
    };
    for (const FreeCase& c : cases) {
        SCOPED_TRACE(c.name);
        clearBalances();
        const auto keysBefore = keyCounts();
        const json ownersBefore = TankOwnership::stored();
        // The inner call finds the seed, the outer one returns its draws and rewinds the engine
        // for the opening in the next line.
        const Draws d = drawsFor(5, seedWhere(5, c.wanted));
        auto dialog = open(5);
        EXPECT_EQ(balance(kDollarId), d.amount);
        EXPECT_GE(d.amount, 3200);
        EXPECT_LE(d.amount, c.high);
        EXPECT_EQ(balance(kCoinId), 0);
        EXPECT_EQ(keyCounts(), keysBefore);
        EXPECT_EQ(TankOwnership::stored(), ownersBefore);
    }
}

TEST_F(CrateRewardTest, NoBoosterGreysTheRowAndPaysNothing) {
    // Bronze is the one kind with a key whose booster range starts at 0, so a count of 0 has to be
    // tested on it.
    drawsFor(0, seedWhere(0, [](const Draws& d) { return d.boosterCount == 0; }));
    auto dialog = open(0);
    ASSERT_NE(dialog.get(), nullptr);
    EXPECT_TRUE(black(dialog->getRowIcon(1)));
    EXPECT_EQ(dialog->getRowValue(1)->getTextColor(), engine::Color4B::GRAY);
    EXPECT_EQ(textOf(dialog->getRowValue(1)), "0");
    // The booster is still picked and pictured; only its tint and the grey value tell that none
    // was won.
    EXPECT_GE(shownBooster(dialog.get()), 0);
    EXPECT_EQ(boosterBalances(), (std::array<std::int32_t, 7>{}));
}

TEST_F(CrateRewardTest, KeysOfTheOwnKindUpToRoll30AndOfEveryOtherKindAbove) {
    // The last roll that gives the crate's own key and the first that gives another.
    for (const int roll : {30, 31}) {
        SCOPED_TRACE(roll);
        const auto before = keyCounts();
        drawsFor(1, seedWhere(1, [roll](const Draws& d) { return d.keyRoll == roll; }));
        auto dialog = open(1);
        const int key = shownKey(dialog.get());
        if (roll == 30) {
            EXPECT_EQ(key, 1);
        } else {
            EXPECT_NE(key, 1);
            EXPECT_GE(key, 0);
        }
        // A picture that was not recognised gives -1. The expectations above do not stop the test,
        // so the index is held at 0 to keep the array access in range.
        EXPECT_EQ(keyCounts()[static_cast<std::size_t>(key < 0 ? 0 : key)],
                  before[static_cast<std::size_t>(key < 0 ? 0 : key)] + 1);
    }

    // Many draws of one silver dialog: its own kind only on the low rolls, each other kind seen.
    auto dialog = open(1);
    ASSERT_NE(dialog.get(), nullptr);
    engine::seedRandom(2024u);
    // Taken after the opening, whose own key would otherwise be counted with those of the loop.
    const auto before = keyCounts();
    std::array<int, 5> others{};
    std::array<std::size_t, 5> given{};
    for (int i = 0; i < 3000; ++i) {
        // Peeks at the roll to come: the engine state is copied, one value is drawn, and the state
        // is put back, so generateKey starts with that very roll.
        const std::mt19937 saved = engine::randomEngine();
        const int roll = engine::random_int(0, 100);
        engine::randomEngine() = saved;
        // Each call pays a key as well as showing it, which the totals after the loop rely on.
        dialog->generateKey();
        const int key = shownKey(dialog.get());
        ASSERT_GE(key, 0);
        ++given[static_cast<std::size_t>(key)];
        if (roll <= 30) {
            ASSERT_EQ(key, 1) << "roll " << roll;
        } else {
            ASSERT_NE(key, 1) << "roll " << roll;
            ++others[static_cast<std::size_t>(key)];
        }
    }
    // About 70 of 101 rolls are above 30, some 2080 of the 3000 draws. An even choice gives each
    // of the four other kinds around 520, so a kind that stays at 0 was left out of the choice.
    for (int k : {0, 2, 3, 4}) {
        EXPECT_GT(others[static_cast<std::size_t>(k)], 0) << kKindNames[k];
    }
    const auto after = keyCounts();
    for (std::size_t k = 0; k < 5; ++k) {
        // The counts grew by the pictures seen, kind by kind, so no draw showed one key and paid
        // another.
        EXPECT_EQ(after[k], before[k] + given[k]) << kKindNames[k];
    }
}

TEST_F(CrateRewardTest, TankRollsWinUpToTheKindsLastRollNewTanksUnlockOwnedOnesPayTheirPrice) {
    struct Row {
        int kind;
        // The highest tank roll that still wins. For bronze it is 5: rolls 0 to 5 win and 6 loses.
        int lastWin;
        // Coins paid in place of a tank that is already owned.
        int price;
    };
    const Row rows[] = {{0, 5, 50}, {1, 4, 200}, {2, 2, 1000}, {3, 1, 5000}, {4, 1, 10000}};
    enum class Case { New, Owned, Lost };
    for (const Row& row : rows) {
        for (const Case c : {Case::New, Case::Owned, Case::Lost}) {
            SCOPED_TRACE(std::string(kKindNames[row.kind]) +
                         (c == Case::New ? " new" : c == Case::Owned ? " owned" : " lost"));
            clearBalances();
            events_.clear();
            // New and owned tanks are tested on the last winning roll and the lost one on the roll
            // right after it, so a limit that is off by one fails in one of the two.
            const int roll = c == Case::Lost ? row.lastWin + 1 : row.lastWin;
            // Needed before the table is prepared, because the owned case has to unlock the very
            // tank this seed draws.
            const Draws d = drawsFor(row.kind, seedWhere(row.kind, [roll](const Draws& x) { return x.tankRoll == roll; }));
            // Start from no tank of the class owned, then own the drawn one for the owned case.
            json table = TankOwnership::stored();
            // The range covers the tanks of all the classes a crate can hold, 3 to 20. Tanks below
            // 3 keep their state.
            for (int t = 3; t <= 20; ++t) {
                table[static_cast<std::size_t>(t)]["IsUnlock"] = false;
            }
            qv::set<fortara::saved::TankOwners>(fortara::SavedTables::store(table));
            if (c == Case::Owned) {
                ASSERT_TRUE(TankOwnership::unlockTank(d.tank));
            }
            // Taken after the preparation, so that a difference later comes from the opening
            // alone.
            const json ownersBefore = TankOwnership::stored();
            // Finds the same seed again and leaves the engine there, whatever the preparation
            // above may have drawn.
            drawsFor(row.kind, seedWhere(row.kind, [roll](const Draws& x) { return x.tankRoll == roll; }));
            auto dialog = open(row.kind);
            ASSERT_NE(dialog.get(), nullptr);
            const bool coinKind = row.kind <= 2;
            // The coins that come from the content alone. A bronze crate with 4 coins and an owned
            // tank ends at 4 + 50 = 54; a diamond crate pays its content in dollars and ends at 0
            // + 5000.
            const int content = coinKind ? d.amount : 0;
            MultilingualText* owned = dialog->getTextTankAlreadyOwned();
            switch (c) {
                case Case::New: {
                    EXPECT_TRUE(TankOwnership::isOwned(TankOwnership::stored(), d.tank));
                    json expected = ownersBefore;
                    expected[static_cast<std::size_t>(d.tank)]["IsUnlock"] = true;
                    EXPECT_EQ(TankOwnership::stored(), expected) << "only the won tank changes";
                    EXPECT_EQ(balance(kCoinId), content);
                    EXPECT_FALSE(owned->isVisible());
                    EXPECT_FALSE(black(dialog->getRowIcon(3)));
                    // Just the content's event: unlocking a new tank is not reported.
                    EXPECT_EQ(events_.size(), 1u);
                    break;
                }
                case Case::Owned:
                    EXPECT_EQ(TankOwnership::stored(), ownersBefore);
                    EXPECT_EQ(balance(kCoinId), content + row.price);
                    EXPECT_TRUE(owned->isVisible());
                    EXPECT_EQ(owned->getFormatArguments(), std::vector<std::string>{std::to_string(row.price)});
                    // Fatal, because the next line reads the second entry.
                    ASSERT_EQ(events_.size(), 2u);
                    EXPECT_EQ(events_[1], "track_iap dialog_result_open_crate iap_buy_done [] [source_coin] crate_coin " +
                                              std::to_string(row.price));
                    break;
                case Case::Lost:
                    EXPECT_EQ(TankOwnership::stored(), ownersBefore);
                    EXPECT_EQ(balance(kCoinId), content);
                    EXPECT_FALSE(owned->isVisible());
                    EXPECT_TRUE(black(dialog->getRowIcon(3)));
                    EXPECT_EQ(textOf(dialog->getRowValue(3)), "---");
                    break;
            }
            // A won tank is shown the same way whether it is new or owned; what differs is the
            // extra text and the payment.
            if (c != Case::Lost) {
                EXPECT_TRUE(shows(dialog->getRowIcon(3), std::string(fortara::TankIcons[static_cast<std::size_t>(d.tank)])));
                EXPECT_EQ(textOf(dialog->getRowValue(3)), std::string(fortara::TankNames[static_cast<std::size_t>(d.tank)]));
                EXPECT_EQ(textOf(dialog->getRowTitle(3)),
                          std::string("TANK ") + (row.kind == 0   ? "B"
                                                  : row.kind == 1 ? "A"
                                                  : row.kind == 2 ? "S"
                                                  : row.kind == 3 ? "SS"
                                                                  : "SSS"));
            }
        }
    }
}

// A chance of 0 never wins, even on the tank roll 0.
TEST_F(CrateRewardTest, TheFreeCrateWinsNoTankOnRoll0) {
    const json ownersBefore = TankOwnership::stored();
    // Roll 0 wins in each of the other kinds, so it is the roll that would expose a limit compared
    // with "up to and including 0".
    drawsFor(5, seedWhere(5, [](const Draws& d) { return d.tankRoll == 0; }));
    auto dialog = open(5);
    ASSERT_NE(dialog.get(), nullptr);
    EXPECT_EQ(TankOwnership::stored(), ownersBefore);
    EXPECT_EQ(balance(kCoinId), 0);
    EXPECT_TRUE(black(dialog->getRowIcon(3)));
    EXPECT_EQ(textOf(dialog->getRowValue(3)), "---");
    EXPECT_EQ(textOf(dialog->getRowTitle(1)), "---");
    EXPECT_EQ(textOf(dialog->getRowValue(1)), "---");
}

TEST_F(CrateRewardTest, ShuffleGeneratorsSeedOnceFromTheDeviceAndDrawTheBattlefieldsWay) {
    constexpr int kPicks = 12;
    // The boosters and keys a silver dialog picks, the generators made anew from `device`.
    auto picks = [this](std::uint32_t device, std::uint32_t switchTo) {
        // Reset and clock come before the opening, since the opening is what makes the generators
        // and reads the device value.
        ResultOpenCrateDialog::resetShuffleGenerators();
        clock_.setSeed(device);
        engine::seedRandom(99u);
        std::vector<int> out;
        auto dialog = open(1);
        for (int i = 0; i < kPicks; ++i) {
            if (i == kPicks / 2) {
                clock_.setSeed(switchTo);  // made already: a new device value changes nothing
            }
            dialog->generateBooster();
            dialog->generateKey();
            out.push_back(shownBooster(dialog.get()));
            out.push_back(shownKey(dialog.get()));
        }
        return out;
    };
    const std::vector<int> one = picks(1u, 1u);
    // Device values 0 and 2147483647 must pick as 1 does. The standard's linear congruential
    // engines with modulus 2147483647 behave this way: a seed that reduces to 0 is taken as 1.
    EXPECT_EQ(picks(0u, 0u), one);
    EXPECT_EQ(picks(2147483647u, 2147483647u), one);
    EXPECT_EQ(picks(1u, 77u), one);
    // Shows that the device value matters at all; without it the equalities above would also hold
    // for a fixed seed.
    EXPECT_NE(picks(2u, 2u), one);

    // The booster is the first of 0 to 6 shuffled by the battlefield's generator rule.
    ResultOpenCrateDialog::resetShuffleGenerators();
    clock_.setSeed(kDeviceSeed);
    engine::seedRandom(5u);
    auto dialog = open(0);
    // Seeded from the same clock value as the dialog's booster generator, so both produce the same
    // sequence as long as they shuffle equally often.
    fortara::LevelRandom mirror = fortara::LevelRandom::seededFromClock();
    std::vector<std::int32_t> order(fortara::BonusItemIndices.begin(), fortara::BonusItemIndices.end());
    // Stands for the one booster pick the opening itself made. Without it the mirror would lag one
    // shuffle behind in the loop.
    mirror.shuffle(order);
    EXPECT_EQ(shownBooster(dialog.get()), order.front());
    for (int i = 0; i < 20; ++i) {
        dialog->generateBooster();
        // A pick starts again from the order 0 to 6 and not from the last shuffled order, so the
        // mirror needs a fresh list each time.
        std::vector<std::int32_t> next(fortara::BonusItemIndices.begin(), fortara::BonusItemIndices.end());
        mirror.shuffle(next);
        EXPECT_EQ(shownBooster(dialog.get()), next.front()) << "pick " << i;
    }
}

// Layouts from a folder of the test's own: the build's file with a row or a row's child taken out.
class BrokenLayoutTest : public CrateRewardTest {
protected:
    void SetUp() override {
        CrateRewardTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folder.
        folder_ = std::filesystem::temp_directory_path() / ("crate-layout-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_ / "interfaces");
        std::ifstream in(std::string(FORTARA_TEST_RESOURCES) + "/interfaces/ResultOpenCrateDialog.ccbi");
        layout_ = json::parse(in);
        auto* files = engine::FileUtils::getInstance();
        std::vector<std::string> paths = files->getSearchPaths();
        // First in the list, so a file in this folder wins over the build's file of the same name.
        // Until write() has run the folder holds no layout and the build's is found.
        paths.insert(paths.begin(), folder_.string() + "/");
        files->setSearchPaths(paths);
        // Path lookups are cached; without the purge a path found earlier could still be used.
        files->purgeCachedEntries();
    }
    void TearDown() override {
        std::filesystem::remove_all(folder_);
        CrateRewardTest::TearDown();
    }
    // Gives the row list inside layout_ itself, not a copy, so what a test erases from it is
    // missing from the file that write() puts out.
    json& rows() {
        for (json& child : layout_["root"]["children"]) {
            if (child.contains("member") && child["member"]["name"] == "rightContent") {
                return child["children"];
            }
        }
        // Static because a reference is returned; the caller gets an empty list to loop over after
        // the failure.
        static json none = json::array();
        ADD_FAILURE() << "no rightContent in the layout";
        return none;
    }
    // The tag sits in the node's property list, not on the node. The node must have "properties":
    // a const json object may not be indexed with a missing key.
    static bool hasTag(const json& node, int tag) {
        for (const json& p : node["properties"]) {
            if (p["name"] == "tag") {
                return p["value"] == tag;
            }
        }
        return false;
    }
    void write() {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the cached lookups are dropped.
        std::ofstream(folder_ / "interfaces" / "ResultOpenCrateDialog.ccbi") << layout_.dump();
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }
    std::filesystem::path folder_;
    json layout_;
};

TEST_F(BrokenLayoutTest, AMissingRowOrChildIsNotShownAndItsRewardIsStillPaid) {
    // Without row 102 (the key).
    json& list = rows();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (hasTag(list[i], 102)) {
            list.erase(i);
            // Erasing moves the later elements down, so the loop must not go on with the old
            // index; one row carries the tag.
            break;
        }
    }
    // Row 101 (the booster) without its value.
    for (json& row : list) {
        if (hasTag(row, 101)) {
            json& children = row["children"];
            for (std::size_t i = 0; i < children.size(); ++i) {
                if (hasTag(children[i], 2)) {
                    children.erase(i);
                    break;
                }
            }
        }
    }
    write();
    const auto keysBefore = keyCounts();
    // A key roll up to 30 gives a silver key, so the expected key is known without a picture to
    // read. A tank roll above 4 loses for silver, so no tank price is mixed into the coins.
    const Draws d = drawsFor(1, seedWhere(1, [](const Draws& x) { return x.keyRoll <= 30 && x.tankRoll > 4; }));
    android::ScopedLogCapture log(false);
    auto dialog = open(1);
    ASSERT_NE(dialog.get(), nullptr);
    EXPECT_EQ(linesWith(log.entries(), "row 2 (tag 102)"), 1u);
    EXPECT_EQ(linesWith(log.entries(), "row 1 (tag 101)"), 1u);
    EXPECT_EQ(dialog->getRowIcon(2), nullptr);
    // Row 1 lost just its value, yet its icon is not handed out either: a row with a missing child
    // is dropped as a whole, and the next check finds what is left of it hidden.
    EXPECT_EQ(dialog->getRowIcon(1), nullptr);
    EXPECT_FALSE(dialog->getRightContent()->getChildByTag(101)->isVisible());
    auto expectedKeys = keysBefore;
    ++expectedKeys[1];
    EXPECT_EQ(keyCounts(), expectedKeys) << "the key is paid once";
    // Without a picture the test cannot tell which booster was paid, so it adds up all seven and
    // compares the sum with the drawn count.
    std::int32_t boosters = 0;
    for (std::int32_t b : boosterBalances()) {
        boosters += b;
    }
    EXPECT_EQ(boosters, d.boosterCount) << "the booster is paid once";
    EXPECT_EQ(balance(kCoinId), d.amount);
    EXPECT_EQ(textOf(dialog->getRowValue(0)), std::to_string(d.amount)) << "the other rows still show";
}

TEST_F(CrateRewardTest, AnEmptySlotOrAnUnknownKindOpensNothing) {
    // Values outside the six crate kinds. The factory must return null, log the number once and
    // leave wallet and keys alone.
    for (const int kind : {6, -1, 7}) {
        SCOPED_TRACE(kind);
        const auto keysBefore = keyCounts();
        android::ScopedLogCapture log(false);
        EXPECT_EQ(DialogFactory::createResultOpenCrateDialog(static_cast<CrateType>(kind)), nullptr);
        EXPECT_EQ(linesWith(log.entries(), "no crate of kind " + std::to_string(kind)), 1u);
        EXPECT_EQ(balance(kCoinId) + balance(kDollarId), 0);
        EXPECT_EQ(keyCounts(), keysBefore);
    }
}

TEST_F(CrateRewardTest, ShownAtTopLevelAndClosedByAnOutsideTapOrTheBackKey) {
    for (const bool backKey : {false, true}) {
        SCOPED_TRACE(backKey ? "back key" : "outside tap");
        auto dialog = open(2);
        ASSERT_NE(dialog.get(), nullptr);
        EXPECT_NE(dialog->getSpriteSelectedCrate(), nullptr);
        EXPECT_NE(dialog->getTextSelectedCrate(), nullptr);
        EXPECT_NE(dialog->getRightContent(), nullptr);
        EXPECT_NE(dialog->getTextTankAlreadyOwned(), nullptr);
        // Read after the opening has paid, to show that neither showing nor closing pays again.
        const std::int32_t coins = balance(kCoinId);
        dialog->show(Top);
        frames(kShowFrames);
        EXPECT_TRUE(dialog->isActive());
        for (int row = 0; row < ResultOpenCrateDialog::kRowCount; ++row) {
            ASSERT_NE(dialog->getRowIcon(row), nullptr);
            // Rows carry the tags 100 to 103 in the layout, in the order of the row numbers.
            EXPECT_TRUE(dialog->getRightContent()->getChildByTag(100 + row)->isVisible());
        }
        EXPECT_EQ(balance(kCoinId), coins) << "showing pays nothing more";
        if (backKey) {
            pressBack();
        } else {
            tapAt({5.f, 5.f});
        }
        // Two frames more than the hide needs, so the dialog has left the manager when it is asked
        // for the top one.
        frames(kHideFrames + 2);
        EXPECT_EQ(topDialog(), nullptr);
        EXPECT_EQ(balance(kCoinId), coins);
    }
}

}  // namespace
}  // namespace fortara_test
