// The crate screen reached from the menu's crate button: its entry, the selection of each of the
// ten crates, the buttons by slot state, buying, unlocking on the clock, finishing at once, and
// the refusals that keep a crate and the wallet in step (a reward dialog that cannot be built, a
// clock set back since the last refresh, a crate list without the slot's record); then home and
// the back key.
#include <android/log.h>
#include <android/log/LogCapture.h>

#include <unistd.h>

#include <filesystem>

#include "dialogs/ResultOpenCrateDialog.h"
#include "dialogs/shops/ShopDialog.h"
#include "fortara/scenes/CrateSceneFixture.h"

namespace fortara_test {
namespace {

using fortara::CrateItem;
using fortara::CrateLayer;
using fortara::GateLayer;

// A missing label gives a text that matches no expected value, so the comparison fails instead of
// reading through null.
std::string text(engine::Label* label) { return label ? label->getString() : "<none>"; }

// Follows the entry in its order: the menu slides out, the side widget slides in, and then the
// gate opens. The bronze sale crate is already selected without a tap, with its price, contents
// and the buy button in place.
TEST_F(CrateSceneTest, TheCrateButtonSlidesTheMenuOutAndTheScreenEntersOnBronze) {
    fortara::MenuLayer* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    runEntry();
    engine::ui::Button* button = namedButton(menu, "onCrateClicked");
    ASSERT_NE(button, nullptr);
    tapNode(button);
    tapNode(button);  // a second tap during the slide pushes nothing more
    // The extra tenth of a second carries the clock past the end of the slide, so the check does
    // not fall on its last frame. The runs below add 0.05 for the same reason.
    run(kSlideSeconds + 0.1f);
    CrateLayer* crates = shownCrates();
    ASSERT_NE(crates, nullptr);
    // One event and a stack of two scenes show that the second tap had no effect.
    EXPECT_EQ(opened("scene_crate"), 1u);
    EXPECT_EQ(director_->getSceneStackSize(), 2u);

    GateLayer* gate = crates->getGateLayer();
    engine::ui::Widget* side = crates->getLeftWidget();
    ASSERT_NE(gate, nullptr);
    ASSERT_NE(side, nullptr);
    EXPECT_LT(side->getPositionX(), 0.f) << "the side widget waits outside the screen";
    run(fortara::CrateLayer::kSlideSeconds + 0.05f);
    EXPECT_NEAR(side->getPositionX(), 0.f, 0.01f);
    EXPECT_EQ(gate->getGateState(), GateLayer::Moving) << "the gate opens after the slide";
    run(fortara::CrateLayer::kGateSeconds + 0.05f);
    EXPECT_EQ(gate->getGateState(), GateLayer::Open);

    ASSERT_EQ(crates->getSaleCrates().size(), 5u);
    ASSERT_EQ(crates->getSlotCrates().size(), 5u);
    EXPECT_EQ(crates->getSelectedCrate(), crates->getSaleCrates().front());
    EXPECT_EQ(text(crates->getBuyCostText()), "26000");
    EXPECT_TRUE(shows(crates->getBuyCostSprite(), "shop-icon-dollar-0.png"));
    ASSERT_NE(crates->getDollarCoinText(), nullptr);
    EXPECT_EQ(crates->getDollarCoinText()->getString(), "4-5");
    EXPECT_TRUE(shows(crates->getDollarCoinSprite(), "shop-icon-coin-0.png"));
    const float line = crates->getDollarCoinSprite()->getParent()->getContentSize().width;
    // Places are fractions of the parent's width, so the check holds whatever width the line has
    // on this screen.
    EXPECT_FLOAT_EQ(crates->getDollarCoinSprite()->getPositionX(), 0.63f * line);
    EXPECT_FLOAT_EQ(crates->getDollarCoinText()->getPositionX(), 0.55f * line);
    EXPECT_EQ(buttons(crates), "buy");

    drawFrame();
    saveShot("crate-entry");
    // Gathers the ten crates, the buy button and the large picture as plain nodes, so one loop can
    // check that they all lie on the screen.
    std::vector<engine::Node*> shown(crates->getSaleCrates().begin(), crates->getSaleCrates().end());
    shown.insert(shown.end(), crates->getSlotCrates().begin(), crates->getSlotCrates().end());
    shown.push_back(crates->getBuyButton());
    shown.push_back(crates->getSelectedCrateSprite());
    for (engine::Node* node : shown) {
        EXPECT_TRUE(insideVisibleArea(worldRect(node))) << node->getTag();
    }
}

TEST_F(CrateSceneTest, EachOfTheTenCratesTappedDescribesItsKindAndTakesTheArrow) {
    // One slot of each kind except platinum, which appears here as the fifth sale crate. Together
    // the two columns cover all the kinds used in the table.
    setSlots({locked(CrateType::Bronze), locked(CrateType::Silver), locked(CrateType::Gold), locked(CrateType::Diamond),
              locked(CrateType::Free)});
    CrateLayer* crates = openCrates();
    ASSERT_NE(crates, nullptr);
    struct Case {
        bool slot;
        int index;
        CrateType kind;
        const char* range;
        const char* icon;
        // Fractions of the line's width. They go with the range text: the short 4-5 has its icon
        // at 0.63, the long 140000-174000 at 0.81.
        float iconAt, textAt;
        const char* tank;
        const char* buttons;
        // Null for the slot crates, which are not for sale; the price is then not checked.
        const char* price;
    };
    const Case cases[] = {
        {false, 0, CrateType::Bronze, "4-5", "shop-icon-coin-0.png", 0.63f, 0.55f, "B", "buy", "26000"},
        {false, 1, CrateType::Silver, "13-16", "shop-icon-coin-0.png", 0.63f, 0.55f, "A", "buy", "80000"},
        {false, 2, CrateType::Gold, "38-47", "shop-icon-coin-0.png", 0.63f, 0.55f, "S", "buy", "216000"},
        {false, 3, CrateType::Diamond, "140000-174000", "shop-icon-dollar-0.png", 0.81f, 0.71f, "SS", "buy", "200"},
        {false, 4, CrateType::Platinum, "300000-374000", "shop-icon-dollar-0.png", 0.81f, 0.71f, "SSS", "buy", "420"},
        {true, 0, CrateType::Bronze, "4-5", "shop-icon-coin-0.png", 0.63f, 0.55f, "B", "begin", nullptr},
        {true, 1, CrateType::Silver, "13-16", "shop-icon-coin-0.png", 0.63f, 0.55f, "A", "begin", nullptr},
        {true, 2, CrateType::Gold, "38-47", "shop-icon-coin-0.png", 0.63f, 0.55f, "S", "begin", nullptr},
        {true, 3, CrateType::Diamond, "140000-174000", "shop-icon-dollar-0.png", 0.81f, 0.71f, "SS", "begin", nullptr},
        {true, 4, CrateType::Free, "3200-40000", "shop-icon-dollar-0.png", 0.75f, 0.65f, "B", "begin", nullptr},
    };
    // The last crate first, so that the bronze sale crate is a real change of selection too.
    for (auto it = std::rbegin(cases); it != std::rend(cases); ++it) {
        const Case& c = *it;
        SCOPED_TRACE((c.slot ? "slot " : "sale ") + std::to_string(c.index));
        CrateItem* crate = (c.slot ? crates->getSlotCrates() : crates->getSaleCrates())[static_cast<std::size_t>(c.index)];
        tap(crate);
        // Everything below reads the description of the selected crate, so a tap that failed to
        // select would make those checks speak of another kind.
        ASSERT_EQ(crates->getSelectedCrate(), crate);
        const std::size_t k = static_cast<std::size_t>(c.kind);
        EXPECT_TRUE(shows(crates->getSelectedCrateSprite(), fortara::CrateOpenImages.at(c.kind)));
        EXPECT_EQ(keyOf(crates->getSelectedCrateText()), fortara::CrateSceneKeys.at(c.kind));
        EXPECT_EQ(keyOf(crates->getBoosterText()), "crate_scene_content_random_booster");
        const auto boosters = fortara::CrateBoosterContent.at(c.kind);
        // The range is passed to the text as one argument, the two limits joined by a dash, and is
        // taken from the game's own table rather than repeated here.
        EXPECT_EQ(argumentsOf(crates->getBoosterText()),
                  std::vector<std::string>{std::to_string(boosters.first) + "-" + std::to_string(boosters.second)});
        EXPECT_EQ(crates->getDollarCoinText()->getString(), c.range);
        EXPECT_TRUE(shows(crates->getDollarCoinSprite(), c.icon));
        const float line = crates->getDollarCoinSprite()->getParent()->getContentSize().width;
        EXPECT_FLOAT_EQ(crates->getDollarCoinSprite()->getPositionX(), c.iconAt * line);
        EXPECT_FLOAT_EQ(crates->getDollarCoinText()->getPositionX(), c.textAt * line);
        EXPECT_TRUE(shows(crates->getKeySprite(), fortara::CrateKeyImages.at(c.kind)));
        EXPECT_EQ(keyOf(crates->getTankText()), "crate_scene_content_tank");
        EXPECT_EQ(argumentsOf(crates->getTankText()), std::vector<std::string>{c.tank});
        // The free crate's booster, key and tank entries are greyed out, while the other kinds
        // show them in white.
        const engine::Color3B grey = c.kind == CrateType::Free ? engine::Color3B(90, 90, 90) : engine::Color3B::WHITE;
        for (engine::Node* node : std::initializer_list<engine::Node*>{crates->getBoosterText(), crates->getKeyText(),
                                                                       crates->getKeySprite(), crates->getTankText()}) {
            EXPECT_EQ(node->getColor(), grey) << k;
        }
        engine::Sprite* arrow = crates->getArrow();
        // The arrow is a child of the selected crate, so it moves from parent to parent with the
        // selection and is placed in that crate's own coordinates.
        ASSERT_EQ(arrow->getParent(), crate);
        EXPECT_EQ(arrow->isFlippedX(), c.slot);
        const engine::Size size = crate->getContentSize();
        // Sale crates have the arrow on their right, slot crates on their left and mirrored. For a
        // crate 100 wide that is 50 + 65 = 115 or 50 - 65 = -15, which is 15 outside the edge on
        // either side.
        EXPECT_FLOAT_EQ(arrow->getPositionX(), size.width * (0.5f + (c.slot ? -0.65f : 0.65f)));
        EXPECT_FLOAT_EQ(arrow->getPositionY(), size.height * 0.5f);
        EXPECT_EQ(buttons(crates), c.buttons);
        if (c.price) {
            EXPECT_EQ(text(crates->getBuyCostText()), c.price);
        }
    }
}

// Each case writes a set of slots and keys, opens the screen on it and selects one slot. Between
// them the cases cover the ready, unlocking and locked states, the effect of a neighbour that is
// unlocking, and five collected crates.
TEST_F(CrateSceneTest, TheButtonsFollowTheSelectedSlotsState) {
    struct Case {
        const char* name;
        std::vector<Slot> slots;
        // Key counts by kind, in the order of the crate kinds: a 3 in the third place means three
        // gold keys.
        std::vector<int> keys;
        int select;
        const char* buttons;
        const char* cost;        // the get-now line, when shown
        const char* costIcon;
        float costScale;
        const char* notice;      // the notice line's key, or null while hidden
        engine::Color3B noticeColour;
    };
    // A ready crate offers open. One that is unlocking offers get-now, for a key of its own kind
    // if there is one (1/3 is one of three held) and otherwise for coins: platinum costs 100 coins
    // here although three keys of each of four other kinds are held. The free crate offers a
    // disabled open while it unlocks, and its begin button stays on beside an unlocking bronze
    // crate, where the silver one's goes off.
    const Case cases[] = {
        {"ready", {ready(CrateType::Bronze), empty(), empty(), empty(), unlocking(CrateType::Free)}, {0, 0, 0, 0, 0}, 0,
         "open", nullptr, nullptr, 0.f, nullptr, {}},
        {"unlocking free", {empty(), empty(), empty(), empty(), unlocking(CrateType::Free)}, {0, 0, 0, 0, 0}, 4,
         "open(off)", nullptr, nullptr, 0.f, nullptr, {}},
        {"unlocking gold, 3 gold keys", {empty(), empty(), unlocking(CrateType::Gold), empty(), locked(CrateType::Free)},
         {0, 0, 3, 0, 0}, 2, "get-now", "1/3", "key-gold.png", 0.5f, nullptr, {}},
        {"unlocking platinum, no keys", {unlocking(CrateType::Platinum), empty(), empty(), empty(), locked(CrateType::Free)},
         {3, 3, 3, 3, 0}, 0, "get-now", "100", "shop-icon-coin-0.png", 1.f, nullptr, {}},
        {"locked silver beside an unlocking bronze",
         {unlocking(CrateType::Bronze), locked(CrateType::Silver), empty(), empty(), locked(CrateType::Free)},
         {0, 0, 0, 0, 0}, 1, "begin(off)", nullptr, nullptr, 0.f, "crate_scene_unlock_1_at_a_time_key",
         engine::Color3B::WHITE},
        {"locked free beside an unlocking bronze",
         {unlocking(CrateType::Bronze), locked(CrateType::Silver), empty(), empty(), locked(CrateType::Free)},
         {0, 0, 0, 0, 0}, 4, "begin", nullptr, nullptr, 0.f, nullptr, {}},
        {"five collected",
         {locked(CrateType::Bronze), locked(CrateType::Silver), locked(CrateType::Gold), locked(CrateType::Diamond),
          ready(CrateType::Free)},
         {0, 0, 0, 0, 0}, 4, "open", nullptr, nullptr, 0.f, "crate_scene_all_slot_full_key", engine::Color3B(255, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The slots are written before the screen is opened, because the screen builds its crates
        // from the saved state.
        setSlots(c.slots, c.keys);
        CrateLayer* crates = openCrates();
        ASSERT_NE(crates, nullptr);
        tap(crates->getSlotCrates()[static_cast<std::size_t>(c.select)]);
        ASSERT_EQ(crates->getSelectedCrate(), crates->getSlotCrates()[static_cast<std::size_t>(c.select)]);
        EXPECT_EQ(buttons(crates), c.buttons);
        if (c.cost) {
            EXPECT_EQ(text(crates->getGetNowCostText()), c.cost);
            EXPECT_TRUE(shows(crates->getGetNowCostSprite(), c.costIcon));
            EXPECT_FLOAT_EQ(crates->getGetNowCostSprite()->getScale(), c.costScale);
        }
        fortara::MultilingualText* notice = crates->getNoticeText();
        ASSERT_NE(notice, nullptr);
        // Visibility is checked in every case, so a notice that appears without a reason fails as
        // well.
        EXPECT_EQ(notice->isVisible(), c.notice != nullptr);
        if (c.notice) {
            EXPECT_EQ(keyOf(notice), c.notice);
            EXPECT_EQ(notice->getColor(), c.noticeColour);
        }
    }
}

// The money lasts for five crates but there are four free slots, so the fifth buy can be refused
// for want of room alone.
TEST_F(CrateSceneTest, BuyingFillsTheFreeSlotsInOrderAndRefusesWhenFullWithoutTakingMoney) {
    setSlots({empty(), empty(), empty(), empty(), unlocking(CrateType::Free)});
    setBalance(kDollars, 5 * 26000);
    CrateLayer* crates = openCrates();
    ASSERT_NE(crates, nullptr);
    CrateItem* bronze = crates->getSaleCrates().front();
    for (int slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        tap(crates->getBuyButton());
        // Starts from 130000 and goes down by 26000 a time: 104000, 78000, 52000, 26000.
        EXPECT_EQ(balance(kDollars), (4 - slot) * 26000);
        CrateItem* filled = crates->getSlotCrates()[static_cast<std::size_t>(slot)];
        EXPECT_TRUE(filled->getIsCollected());
        EXPECT_EQ(filled->getCrateType(), CrateType::Bronze);
        EXPECT_EQ(filled->getUnlockState(), UnlockState::Locked);
        EXPECT_EQ(crates->getSelectedCrate(), bronze) << "the selection stays on the sale crate";
    }
    // The four bought bronze crates read 0 and the free crate's slot reads 5.
    EXPECT_EQ(slotTable(), "[0,0,0,0,5]");
    EXPECT_EQ(count("track_item / scene_crate / item_buy_done / sink_dollar / source_crate / crate_index_0", events_),
              4u);
    EXPECT_EQ(keyOf(crates->getNoticeText()), "crate_scene_all_slot_full_key") << "five collected now";
    EXPECT_TRUE(crates->getNoticeText()->isVisible());

    // The saved list as one text, so the comparison after the refused buy catches a change in any
    // of its fields.
    const std::string before = crateItems();
    tap(crates->getBuyButton());
    // Gives the message time to come up before it is read.
    frames(kDialogFrames);
    EXPECT_EQ(messageKey(), "crate_scene_all_slot_full_key");
    EXPECT_EQ(balance(kDollars), 26000) << "nothing taken";
    EXPECT_EQ(crateItems(), before);
}

TEST_F(CrateSceneTest, AShortBalanceShowsItsMessageWhoseOkOpensTheMatchingShopTab) {
    struct Case {
        int sale;
        const char* message;
        int tab;
        const char* events;
    };
    // The bronze crate is paid in dollars and the diamond crate in coins, so the two rows reach
    // the two shop tabs. The coin message reports an event of its own before the shop's, the
    // dollar message does not.
    const Case cases[] = {
        {0, "revive_not_enough_dollar_key", fortara::ShopDialog::kTabDollar, "track_open / dialog_crate / dialog_shop_dollar"},
        {3, "revive_not_enough_coin_key", fortara::ShopDialog::kTabCoin,
         "track_open / dialog_crate / dialog_not_enough_coin|track_open / dialog_crate / dialog_shop_coin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        setSlots({empty(), empty(), empty(), empty(), locked(CrateType::Free)});
        // Each balance is one short of its price, 26000 dollars and 200 coins, which tests the
        // limit itself.
        setBalance(kDollars, 25999);
        setBalance(kCoins, 199);
        CrateLayer* crates = openCrates();
        ASSERT_NE(crates, nullptr);
        const std::string before = crateItems();
        tap(crates->getSaleCrates()[static_cast<std::size_t>(c.sale)]);
        tap(crates->getBuyButton());
        frames(kDialogFrames);
        EXPECT_EQ(messageKey(), c.message);
        EXPECT_EQ(balance(kDollars), 25999);
        EXPECT_EQ(balance(kCoins), 199);
        EXPECT_EQ(crateItems(), before);
        tap(messageButton());
        // Twice the usual wait, as the message has to leave and the shop to come up.
        frames(2 * kDialogFrames);
        auto* shop = top<fortara::ShopDialog>();
        ASSERT_NE(shop, nullptr);
        EXPECT_EQ(shop->getCurrentTab(), c.tab);
        std::string seen;
        // Keeps the open events alone and joins them in order, so both their number and their
        // sequence are compared.
        for (const std::string& e : events_) {
            if (e.rfind("track_open", 0) == 0) {
                seen += (seen.empty() ? "" : "|") + e;
            }
        }
        EXPECT_EQ(seen, c.events);
        // The detour through the shop leaves the selection as it was, so the player can buy at
        // once on returning.
        EXPECT_EQ(crates->getSelectedCrate(), crates->getSaleCrates()[static_cast<std::size_t>(c.sale)]);
        // The shop is closed and given time to leave before the next case opens a new screen.
        shop->hide();
        frames(2 * kDialogFrames);
    }
}

TEST_F(CrateSceneTest, BeginStartsTheCountdownAndASelectedCrateShowsOpenWhenItRunsOut) {
    setSlots({locked(CrateType::Bronze), empty(), empty(), empty(), locked(CrateType::Free)});
    CrateLayer* crates = openCrates();
    ASSERT_NE(crates, nullptr);
    CrateItem* slot = crates->getSlotCrates()[0];
    tap(slot);
    ASSERT_EQ(buttons(crates), "begin");
    tap(crates->getBeginUnlockButton());
    // The crate changes its state within the tap; the screen hears of it and exchanges begin for
    // get-now without a new selection.
    EXPECT_EQ(slot->getUnlockState(), UnlockState::Unlocking);
    EXPECT_EQ(buttons(crates), "get-now") << "the state change refreshed the buttons";
    live(2);
    // A bronze crate takes 3600 seconds, so 3598 are left after two.
    EXPECT_EQ(slot->getRemainTimeUnlock(), 3600 - 2);

    // Close to the end, the countdown re-aimed by a fresh look at the slot.
    clock_.advance(3600 - 5);
    slot->updateUI();
    // 2 + 3595 = 3597 seconds have gone by, which leaves 3; six more carry the countdown past its
    // end.
    live(6);
    EXPECT_EQ(slot->getUnlockState(), UnlockState::Ready);
    EXPECT_EQ(buttons(crates), "open") << "no tap needed";
}

// Three ways out of the same button: a key is used when one of the crate's kind is held, otherwise
// 100 coins are taken, and with fewer coins nothing changes but a message appears.
TEST_F(CrateSceneTest, GetNowUsesAKeyOrCoinsAndAShortBalanceKeepsTheCrateUnlocking) {
    struct Case {
        const char* name;
        CrateType kind;
        std::vector<int> keys;
        int coins;
        UnlockState after;
        int coinsAfter;
        std::vector<int> keysAfter;
        std::vector<std::string> events;
        const char* message;
    };
    // In the first row the 500 coins stay whole, so a key goes before coins and is not reported as
    // a purchase. The second pays 150 - 100 = 50. The third is one coin short and must leave the
    // crate unlocking.
    const Case cases[] = {
        {"a key", CrateType::Bronze, {2, 0, 0, 0, 0}, 500, UnlockState::Ready, 500, {1, 0, 0, 0, 0}, {}, nullptr},
        {"coins", CrateType::Platinum, {0, 0, 0, 0, 0}, 150, UnlockState::Ready, 50, {0, 0, 0, 0, 0},
         {"track_item / scene_crate / item_buy_done / sink_coin / source_crate_open_now / crate_index_4"}, nullptr},
        {"short of coins", CrateType::Platinum, {0, 0, 0, 0, 0}, 99, UnlockState::Unlocking, 99, {0, 0, 0, 0, 0},
         {"track_open / dialog_crate / dialog_not_enough_coin"}, "revive_not_enough_coin_key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSlots({unlocking(c.kind), empty(), empty(), empty(), locked(CrateType::Free)}, c.keys);
        setBalance(kCoins, c.coins);
        CrateLayer* crates = openCrates();
        ASSERT_NE(crates, nullptr);
        CrateItem* slot = crates->getSlotCrates()[0];
        tap(slot);
        tap(crates->getGetNowButton());
        frames(kDialogFrames);
        EXPECT_EQ(slot->getUnlockState(), c.after);
        EXPECT_EQ(balance(kCoins), c.coinsAfter);
        // The keys are saved as compact JSON, so the expected counts are written out in the same
        // form, for example [1,0,0,0,0].
        EXPECT_EQ(qv::get<fortara::saved::CrateKeys>(), nlohmann::json(c.keysAfter).dump());
        // The whole list is compared, so an extra event fails the case just as a missing one does.
        EXPECT_EQ(events_, c.events);
        if (c.message) {
            EXPECT_EQ(messageKey(), c.message);
        } else {
            EXPECT_EQ(buttons(crates), "open");
        }
    }
}

// An opened sold crate leaves its slot empty, while the free slot gets a new locked crate at once.
// Both cases end with the same slot table, in which 6 marks an empty slot.
TEST_F(CrateSceneTest, OpeningShowsTheRewardDialogEmptiesTheSlotAndSelectsBronzeAgain) {
    struct Case {
        const char* name;
        std::size_t slot;
        CrateType kind;
        const char* tableAfter;
    };
    const Case cases[] = {
        {"silver", 0, CrateType::Silver, "[6,6,6,6,5]"},
        {"free", 4, CrateType::Free, "[6,6,6,6,5]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Slot> slots{empty(), empty(), empty(), empty(), locked(CrateType::Free)};
        // Replaces one entry of the basic set, so for the free case the locked crate in the last
        // slot becomes the ready one.
        slots[c.slot] = ready(c.kind);
        setSlots(slots);
        CrateLayer* crates = openCrates();
        ASSERT_NE(crates, nullptr);
        CrateItem* slot = crates->getSlotCrates()[c.slot];
        tap(slot);
        ASSERT_EQ(buttons(crates), "open");
        tap(crates->getOpenButton());
        // No frame is run first: the dialog is up and the reward paid by the time the tap returns.
        EXPECT_NE(top<fortara::ResultOpenCrateDialog>(), nullptr);
        // Taken after the payment, as the mark against which the second open below is measured.
        const std::int32_t coins = balance(kCoins);
        const std::int32_t dollars = balance(kDollars);
        EXPECT_GT(coins + dollars, 0) << "the dialog paid";
        EXPECT_EQ(count("track_open / dialog_crate / dialog_result_open_crate", events_), 1u);
        CrateItem* bronze = crates->getSaleCrates().front();
        // The opened slot no longer offers what was selected, so the selection, the arrow and the
        // buttons go back to the first sale crate.
        EXPECT_EQ(crates->getSelectedCrate(), bronze);
        EXPECT_EQ(crates->getArrow()->getParent(), bronze);
        EXPECT_EQ(buttons(crates), "buy");
        EXPECT_EQ(slotTable(), c.tableAfter);
        if (c.kind == CrateType::Free) {
            EXPECT_TRUE(slot->getIsCollected()) << "the free crate is back";
            EXPECT_EQ(slot->getUnlockState(), UnlockState::Locked);
        } else {
            EXPECT_FALSE(slot->getIsCollected());
            EXPECT_FALSE(slot->isEnabled());
            tap(slot);
            EXPECT_EQ(crates->getSelectedCrate(), bronze) << "an empty slot does not react to taps";
        }
        // A second open on the same selection pays nothing more.
        crates->onOpenClicked();
        frames(kDialogFrames);
        EXPECT_EQ(balance(kCoins), coins);
        EXPECT_EQ(balance(kDollars), dollars);
        // Back to nothing, so that in the next case a balance above 0 can come from that case's
        // own reward alone.
        setBalance(kCoins, 0);
        setBalance(kDollars, 0);
    }
}

// The dialog's layout is taken away between the selection and the open tap. The crate must then
// stay ready, with no money paid, no event reported and one error logged, so the reward is not
// lost.
TEST_F(CrateSceneTest, ACrateWhoseDialogCannotBeBuiltStaysReadyAndNothingIsPaid) {
    setSlots({ready(CrateType::Silver), empty(), empty(), empty(), locked(CrateType::Free)});
    CrateLayer* crates = openCrates();
    ASSERT_NE(crates, nullptr);
    CrateItem* slot = crates->getSlotCrates()[0];
    tap(slot);
    ASSERT_EQ(buttons(crates), "open");
    // From here on the resources come from a folder without the reward dialog's layout.
    namespace fs = std::filesystem;
    const fs::path root(FORTARA_TEST_RESOURCES);
    // The process id in the name keeps test processes that run side by side out of each other's
    // folder.
    const fs::path folder = fs::temp_directory_path() / ("crate-scene-resources-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same id may have left, since creating a link fails where
    // a file already stands.
    fs::remove_all(folder);
    fs::create_directories(folder / "interfaces");
    for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
        // Every other entry is linked whole. The interfaces folder has to be a real one, linked
        // file by file, because a single file in it is left out.
        if (entry.path().filename() != "interfaces") {
            fs::create_directory_symlink(entry.path(), folder / entry.path().filename());
        }
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(root / "interfaces")) {
        if (entry.path().filename() != "ResultOpenCrateDialog.ccbi") {
            fs::create_symlink(entry.path(), folder / "interfaces" / entry.path().filename());
        }
    }
    engine::FileUtils::getInstance()->setDefaultResourceRootPath(folder.string() + "/");
    // Paths already looked up would still lead to the full folder, and the missing layout would be
    // found after all.
    engine::FileUtils::getInstance()->purgeCachedEntries();
    const std::string before = crateItems();
    // Starts right before the tap, so errors logged while the screen was being built are not
    // counted.
    android::ScopedLogCapture capture(false);
    tap(crates->getOpenButton());
    frames(kDialogFrames);
    EXPECT_EQ(crateItems(), before);
    EXPECT_EQ(slot->getUnlockState(), UnlockState::Ready);
    EXPECT_EQ(balance(kCoins), 0);
    EXPECT_EQ(balance(kDollars), 0);
    EXPECT_EQ(topDialog(), nullptr);
    EXPECT_EQ(capture.entries(ANDROID_LOG_ERROR).size(), 1u);
    EXPECT_TRUE(events_.empty());
    // Removes the links themselves and does not follow them, so the real resources are untouched.
    fs::remove_all(folder);
}

// The open button was shown by an earlier look at the clock, but the tap looks again. A crate that
// is no longer ready then is neither opened nor paid, and its buttons are brought up to date.
TEST_F(CrateSceneTest, AClockSetBackSinceTheRefreshOnlyRefreshesTheButtons) {
    // Ready by the clock: started exactly its unlock time ago.
    setSlots({unlocking(CrateType::Bronze, 3600), empty(), empty(), empty(), locked(CrateType::Free)});
    CrateLayer* crates = openCrates();
    ASSERT_NE(crates, nullptr);
    CrateItem* slot = crates->getSlotCrates()[0];
    tap(slot);
    ASSERT_EQ(buttons(crates), "open");
    // The crate began 3600 seconds ago; with the clock set back by 600 it has run for 3000 and
    // needs 600 more.
    setNow(now() - 600);
    const std::string before = crateItems();
    tap(crates->getOpenButton());
    frames(kDialogFrames);
    EXPECT_EQ(crateItems(), before) << "the slot keeps its crate and its unlock";
    EXPECT_EQ(topDialog(), nullptr);
    EXPECT_EQ(balance(kCoins), 0);
    EXPECT_EQ(balance(kDollars), 0);
    // The state is worked out afresh from the clock, so the crate counts as unlocking again.
    EXPECT_EQ(buttons(crates), "get-now");
}

// The same step back in time seen from a neighbour: begin was offered while the bronze crate
// counted as ready, and the tap must notice that it is unlocking again.
TEST_F(CrateSceneTest, AClockSetBackKeepsASecondCrateFromStartingBesideTheUnlockingOne) {
    // The bronze crate is ready by the clock, so the silver one may start; then the clock goes back.
    setSlots({unlocking(CrateType::Bronze, 3600), locked(CrateType::Silver), empty(), empty(), locked(CrateType::Free)});
    CrateLayer* crates = openCrates();
    ASSERT_NE(crates, nullptr);
    CrateItem* silver = crates->getSlotCrates()[1];
    tap(silver);
    ASSERT_EQ(buttons(crates), "begin");
    // Puts the bronze crate back to 3000 of its 3600 seconds, so it holds the one place for
    // unlocking again.
    setNow(now() - 600);
    const std::string before = crateItems();
    tap(crates->getBeginUnlockButton());
    EXPECT_EQ(crateItems(), before) << "one sold crate unlocks at a time";
    EXPECT_EQ(silver->getUnlockState(), UnlockState::Locked);
    // The refused tap also refreshes the screen, which now shows the disabled button and the
    // reason for it.
    EXPECT_EQ(buttons(crates), "begin(off)");
    EXPECT_EQ(keyOf(crates->getNoticeText()), "crate_scene_unlock_1_at_a_time_key");
}

// The damage is done after setSlots, which would write over it, and before the screen opens and
// reads the list.
TEST_F(CrateSceneTest, ABuyIntoADamagedCrateListTakesNothing) {
    setSlots({empty(), empty(), empty(), empty(), locked(CrateType::Free)});
    // The slot table offers slot 0, but no record stands for it.
    nlohmann::json list = nlohmann::json::parse(qv::get<fortara::saved::Crates>());
    list[0]["a4"] = 1u;
    qv::set<fortara::saved::Crates>(list.dump());
    // More than the price of 26000, so the refusal comes from the list and not from the balance.
    setBalance(kDollars, 30000);
    CrateLayer* crates = openCrates();
    ASSERT_NE(crates, nullptr);
    const std::string before = crateItems();
    tap(crates->getBuyButton());
    frames(kDialogFrames);
    EXPECT_EQ(balance(kDollars), 30000);
    EXPECT_EQ(crateItems(), before);
    // A slot that cannot be filled is answered like a full set of slots.
    EXPECT_EQ(messageKey(), "crate_scene_all_slot_full_key");
    EXPECT_TRUE(events_.empty());
}

TEST_F(CrateSceneTest, HomeClosesTheGateSlidesOutAndTheMenuBadgeFollowsTheSlots) {
    // One collected crate, not ready: no badge.
    setSlots({empty(), empty(), empty(), empty(), unlocking(CrateType::Free)});
    // Enough for exactly one bronze crate.
    setBalance(kDollars, 26000);
    CrateLayer* crates = openCrates();
    ASSERT_NE(crates, nullptr);
    engine::Sprite* badge = menu()->getCrateNotification();
    ASSERT_NE(badge, nullptr);
    EXPECT_FALSE(badge->isVisible());
    tap(crates->getBuyButton());
    // The unlocking free crate counts as collected along with the bought one.
    ASSERT_EQ(CrateItem::countCollectedBox(), 2u);

    // Leaving pops the scene, which would otherwise release the screen. The extra reference keeps
    // it alive, so the gate and the side widget can still be looked at on the way out.
    engine::RefPtr<CrateLayer> keep(crates);
    engine::ui::Button* home = namedButton(crates, "onHomeClicked");
    const std::size_t clicksBefore = clicks();
    tap(home);
    EXPECT_EQ(clicks(), clicksBefore + 1);
    // Leaving reverses the entry: the gate closes first, then the side widget slides out, and the
    // menu returns after that.
    run(fortara::CrateLayer::kGateSeconds + 0.05f);
    EXPECT_EQ(crates->getGateLayer()->getGateState(), GateLayer::Closed);
    EXPECT_EQ(shownCrates(), crates) << "the side widget slides out before the pop";
    run(fortara::CrateLayer::kSlideSeconds + 0.1f);
    EXPECT_EQ(director_->getRunningScene(), menuScene_.get());
    EXPECT_EQ(director_->getSceneStackSize(), 1u);
    // The badge is read after the menu has run its entry again.
    runEntry();
    EXPECT_TRUE(badge->isVisible()) << "two collected crates now";
    // The slots' countdowns ended with the screen: nothing calls into it any more.
    keep = nullptr;
    // Three seconds of clock and frames with the screen released: a countdown still attached to it
    // would fire in this time.
    live(3);
}

TEST_F(CrateSceneTest, TheBackKeyWhileTheGateOpensOnlyClicksAndLaterLeaves) {
    fortara::MenuLayer* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    runEntry();
    tapNode(namedButton(menu, "onCrateClicked"));
    run(kSlideSeconds + 0.1f);
    CrateLayer* crates = shownCrates();
    ASSERT_NE(crates, nullptr);
    // Past the side widget's slide and into the opening of the gate, which is the moment under
    // test.
    run(fortara::CrateLayer::kSlideSeconds + 0.1f);
    ASSERT_EQ(crates->getGateLayer()->getGateState(), GateLayer::Moving);
    const std::size_t clicksBefore = clicks();
    pressBack();
    // Long enough for the gate to finish opening and for a leave to be complete had it been
    // accepted, so the screen still being there means the key press was dropped and not merely
    // delayed.
    run(kEntrySeconds + 1.f);
    EXPECT_EQ(clicks(), clicksBefore + 1);
    EXPECT_EQ(shownCrates(), crates) << "the opening gate dropped the leave";
    EXPECT_EQ(crates->getGateLayer()->getGateState(), GateLayer::Open);
    // With the gate open, the same key leads back to the menu.
    pressBack();
    run(kEntrySeconds + 0.2f);
    EXPECT_EQ(director_->getRunningScene(), menuScene_.get());
}

}  // namespace
}  // namespace fortara_test
