// The try-a-locked-stage offer from the factory over a plain running scene: the coin and free
// buttons, the ways out, and the message that keeps the language it was made in.
#include "dialogs/TryLevelDialog.h"

#include <climits>
#include <ostream>
#include <string>

#include "dialogs/DialogFactory.h"
#include "dialogs/IAPDialog.h"
#include "dialogs/InfoDialog.h"
#include "fortara/dialogs/DialogFixture.h"
#include "iap/IAPManager.h"
#include "managers/LanguageSwitcher.h"
#include "qv/stagekit/DialogManager.h"
#include "sprites/MultilingualButton.h"
#include "sprites/MultilingualText.h"

namespace fortara_test {
namespace {

using fortara::TryLevelDialog;

constexpr const char* kCoin = "coin_currency_item_id_key";
constexpr const char* kTicket = "revive_id_key";
// Frames to wait until a shown dialog is active. Waits for hiding use kHideFrames, with two frames
// to spare where the test looks at the scene straight after.
constexpr int kShowFrames = 18;
constexpr int kHideFrames = 12;

enum class Gesture { Coin, CoinTwice, Free, FreeTwice, Outside, Back };

// One gesture on a freshly opened offer and the state expected after it. `message` also decides
// whether the test goes on to follow the message to the get-coins dialog.
struct Row {
    const char* name;
    std::int32_t coins;
    std::int32_t tickets;
    bool freeActionSet;
    Gesture gesture;
    std::int32_t coinsAfter;  // -1: not looked at
    std::int32_t ticketsAfter;
    int coinRuns;
    int freeRuns;
    bool message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Row's namespace.
// Failures then print the row's name and not its bytes.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class TryLevelDialogTest : public DialogTest, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the set-up would carry on over a half-built scene.
        if (HasFatalFailure()) {
            return;
        }
        fortara::IAPManager::getInstance().initialize();
        // The get-coins dialog's file is found as the game finds it.
        engine::FileUtils::getInstance()->addSearchPath("interfaces");
    }
    // Taking the whole balance first makes the result exact and leaves room for the new amount,
    // which matters for the INT_MAX ticket row.
    static void setBalance(const char* item, std::int32_t amount) {
        fortara::IAPManager& wallet = fortara::IAPManager::getInstance();
        wallet.takeItemBalance(item, wallet.getItemBalance(item));
        wallet.giveItemBalance(item, amount);
    }
    static std::int32_t balance(const char* item) { return fortara::IAPManager::getInstance().getItemBalance(item); }
    // No manager reads the same as no dialog, so callers have a single null case to handle.
    static qv::stagekit::Dialog* topDialog() {
        auto manager = qv::stagekit::LegacyDialogManager::getInstance();
        return manager ? manager->getTopDialog() : nullptr;
    }
    // Looks at the dialog's container, not the dialog: a dialog counts as gone once its container
    // is missing or has no parent. The caller must still hold a reference to the dialog.
    static bool inScene(const qv::stagekit::Dialog* dialog) {
        return dialog->getContainer() && dialog->getContainer()->getParent();
    }
    // The returned RefPtr keeps the dialog alive after it hides, so tests can still question it.
    // Checks here are EXPECT because ASSERT needs a void function; callers assert on the result
    // themselves.
    engine::RefPtr<TryLevelDialog> open() {
        engine::RefPtr<TryLevelDialog> dialog(fortara::DialogFactory::createTryLevelDialog("dialog_try_level_content_key"));
        EXPECT_NE(dialog.get(), nullptr);
        if (dialog) {
            dialog->show(qv::stagekit::Dialog::TopLevel);
            frames(kShowFrames);
            EXPECT_TRUE(dialog->isActive());
        }
        return dialog;
    }
};

// Sets both balances, opens the offer, makes one gesture, then checks the wallet and how often
// each callback ran. Rows with a message continue through its yes button to the get-coins dialog.
TEST_P(TryLevelDialogTest, EachWayOutPaysAndRunsAtMostOnce) {
    const Row& row = GetParam();
    setBalance(kCoin, row.coins);
    setBalance(kTicket, row.tickets);
    auto dialog = open();
    ASSERT_NE(dialog.get(), nullptr);
    int coinRuns = 0;
    int freeRuns = 0;
    dialog->setCoinButtonCallback([&coinRuns] { ++coinRuns; });
    // Leaving the callback unset is a case of its own: the free button must still close the offer,
    // with nothing to run.
    if (row.freeActionSet) {
        dialog->setFreeButtonCallback([&freeRuns] { ++freeRuns; });
    }
    engine::Node* coin = dialog->getChildByName("buttonCoin");
    engine::Node* free = dialog->getChildByName("buttonFree");
    ASSERT_NE(coin, nullptr);
    ASSERT_NE(free, nullptr);

    // The double taps are one frame apart, well inside the 12 frames of hiding, so the second tap
    // arrives while the offer is still on its way out.
    switch (row.gesture) {
        case Gesture::Coin: tapNode(coin); break;
        case Gesture::CoinTwice: tapNode(coin); frame(); tapNode(coin); break;
        case Gesture::Free: tapNode(free); break;
        case Gesture::FreeTwice: tapNode(free); frame(); tapNode(free); break;
        case Gesture::Outside: tapAt({4.f, 4.f}); break;
        case Gesture::Back: pressBack(); break;
    }
    frames(kHideFrames + 2);
    EXPECT_FALSE(inScene(dialog.get())) << "every way out hides the offer";
    // A negative expectation skips the coin check, so the TicketNotAdded row makes no claim about
    // the coins.
    if (row.coinsAfter >= 0) {
        EXPECT_EQ(balance(kCoin), row.coinsAfter);
    }
    EXPECT_EQ(balance(kTicket), row.ticketsAfter);
    EXPECT_EQ(coinRuns, row.coinRuns);
    EXPECT_EQ(freeRuns, row.freeRuns);

    frames(kShowFrames);
    // The cast gives null both for no dialog and for a dialog of another type, so either counts as
    // no message.
    auto* message = dynamic_cast<fortara::InfoDialog*>(topDialog());
    ASSERT_EQ(message != nullptr, row.message);
    if (!message) {
        return;
    }
    EXPECT_EQ(message->getPurchaseType(), fortara::PurchaseType::Failure);
    fortara::MultilingualButton* yes = message->getSlotButton(0);
    ASSERT_NE(yes, nullptr);
    EXPECT_EQ(yes->getKey().value_or(""), "exit_dialog_yes_key");
    tapNode(yes);
    // The two waits add up because the get-coins dialog comes only after the message has hidden:
    // 12 frames and then 18.
    frames(kHideFrames + kShowFrames);
    auto* coins = dynamic_cast<fortara::IAPDialog*>(topDialog());
    ASSERT_NE(coins, nullptr) << "the get-coins dialog, once the message has hidden";
    EXPECT_TRUE(coins->isActive());
    EXPECT_EQ(coinRuns, 0);
}

// The rows imply a price of 5 coins for one ticket: 7 leaves 2, and 4 is too few. Two quick taps
// with 12 coins leave 7 and one ticket, where a second purchase would have left 2 coins and two
// tickets.
INSTANTIATE_TEST_SUITE_P(
    Rows, TryLevelDialogTest,
    ::testing::Values(
        //  name                    coins tickets free-set gesture             coins' tickets' coin free message
        Row{"EnoughCoins",            7,    0,     true,  Gesture::Coin,        2,     1,       1,   0,   false},
        Row{"TwoQuickCoinTaps",       12,   0,     true,  Gesture::CoinTwice,   7,     1,       1,   0,   false},
        Row{"ShortOfCoins",           4,    0,     true,  Gesture::Coin,        4,     0,       0,   0,   true},
        // The wallet keeps balances below 2^31: a ticket at the top is not bought.
        Row{"TicketNotAdded",         5,    INT_MAX, true, Gesture::Coin,       -1,    INT_MAX, 0,   0,   false},
        Row{"FreeWithoutAction",      7,    0,     false, Gesture::Free,        7,     0,       0,   0,   false},
        Row{"TwoQuickFreeTaps",       7,    0,     true,  Gesture::FreeTwice,   7,     0,       0,   1,   false},
        Row{"TapOutside",             7,    0,     true,  Gesture::Outside,     7,     0,       0,   0,   false},
        Row{"BackKey",                7,    0,     true,  Gesture::Back,        7,     0,       0,   0,   false}),
    [](const ::testing::TestParamInfo<Row>& info) { return info.param.name; });

class TryLevelMessageTest : public DialogTest {};

TEST_F(TryLevelMessageTest, TheMessageIsTheKeysTextAndKeepsItsLanguage) {
    auto& switcher = fortara::LanguageSwitcher::getInstance();
    // Read before the dialog is made, so it can be compared with the dialog's text both before and
    // after the language changes.
    const std::string english = switcher.getText("dialog_try_level_content_key");
    engine::RefPtr<TryLevelDialog> dialog(fortara::DialogFactory::createTryLevelDialog("dialog_try_level_content_key"));
    ASSERT_NE(dialog.get(), nullptr);
    ASSERT_NE(dialog->getMessageText(), nullptr);
    EXPECT_EQ(dialog->getMessageText()->getString(), english);
    switcher.changeLanguage(fortara::LanguageSwitcher::Russian);
    // Shows that the key really has another text in Russian; otherwise the next check would pass
    // even if the message did follow the language.
    EXPECT_NE(switcher.getText("dialog_try_level_content_key"), english);
    EXPECT_EQ(dialog->getMessageText()->getString(), english);
    // The switcher is shared by the whole process, so a language left on Russian would reach later
    // tests.
    switcher.changeLanguage(fortara::LanguageSwitcher::English);
}

}  // namespace
}  // namespace fortara_test
