// The information dialog from its layout file over a running scene: binding, the layout it
// computes at each show, its button slots, the prepared contents, and the daily gift's
// countdown and claim answered through the game-server client's injected events.
#include "dialogs/InfoDialog.h"

#include <boost/make_shared.hpp>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/director/Director.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widget.h"
#include "fortara/dialogs/DialogFixture.h"
#include "iap/IAPManager.h"
#include "managers/PopupManager.h"
#include "managers/Preferences.h"
#include "online/DataManager.h"
#include "online/ServerConnector.h"
#include "online/SmartfoxLayer.h"
#include "sfs2x/SmartFox.h"
#include "sfs2x/core/EventParams.h"
#include "sfs2x/core/SFSEvent.h"
#include "sfs2x/data/SFSObject.h"
#include "sfs2x/util/ClientTestControl.h"
#include "sprites/MultilingualButton.h"
#include "sprites/MultilingualText.h"

namespace fortara_test {
namespace {

using fortara::InfoDialog;
using fortara::PurchaseType;
using Sfs2X::Util::ClientTestControl;

constexpr std::size_t Top = qv::stagekit::Dialog::TopLevel;
// The pop-out's show and hide, in frames.
constexpr int kShowFrames = 18;
// Tests step this many frames after hide() before they ask inScene(), since the dialog leaves the
// scene at the end of the animation and not at the call.
constexpr int kHideFrames = 12;

// The game mode lives in DataManager's shared game info rather than in this fixture, so a mode set
// by one test would carry over to the next. The fixture puts it back after each test.
class InfoDialogTest : public DialogTest {
protected:
    void TearDown() override {
        // BoosterPurchaseInBothModes ends its loop on Companion, while the coin and free button
        // test sets no mode itself and needs the free button, which is visible in Campaign alone.
        fortara::DataManager::getInstance().getGameInfo()->mode = fortara::GameMode::Campaign;
        DialogTest::TearDown();
    }

    // The returned RefPtr keeps the dialog alive past its hide, so a test can still read its
    // state. A fatal assertion cannot be used in a function that returns a value, so a null is
    // noted here as a plain failure and callers that go on to use the dialog assert it again.
    engine::RefPtr<InfoDialog> open() {
        engine::RefPtr<InfoDialog> dialog(InfoDialog::openNode());
        EXPECT_NE(dialog.get(), nullptr);
        return dialog;
    }
    // Steps through the whole pop-out, because the dialog becomes active at its end and its slot
    // buttons run their callbacks from then on. The fatal assertion leaves this helper but not the
    // calling test.
    void showUp(InfoDialog* dialog) {
        dialog->show(Top);
        frames(kShowFrames);
        ASSERT_TRUE(dialog->isActive());
    }
    // Looks at the container's parent, since the dialog object itself may outlive its hide through
    // a test's RefPtr. A dialog without a container counts as out of the scene.
    static bool inScene(const InfoDialog* dialog) {
        return dialog->getContainer() && dialog->getContainer()->getParent();
    }
};

TEST_F(InfoDialogTest, LayoutFileBindsEveryMemberAndStartsEmpty) {
    // The capture has to start before open(), because binding happens while the layout file is
    // loaded and a missing member would log its assertion line there.
    android::ScopedLogCapture log(false);
    auto dialog = open();
    ASSERT_NE(dialog.get(), nullptr);
    EXPECT_EQ(linesWith(log.entries(ANDROID_LOG_ERROR), "assertion failed"), 0u);
    EXPECT_NE(dialog->getPurchaseSprite(), nullptr);
    EXPECT_NE(dialog->getBackgroundSprite(), nullptr);
    // Members dereferenced further down are asserted fatally, so a failed binding ends the test
    // here instead of crashing it; the others are merely expected.
    ASSERT_NE(dialog->getButtonRow(), nullptr);
    ASSERT_NE(dialog->getContentText(), nullptr);
    ASSERT_NE(dialog->getTitleText(), nullptr);
    ASSERT_NE(dialog->getSlotButton(0), nullptr);
    ASSERT_NE(dialog->getSlotButton(1), nullptr);
    EXPECT_NE(dialog->getCoinButton(), nullptr);
    EXPECT_NE(dialog->getFreeButton(), nullptr);
    EXPECT_EQ(dialog->getContentText()->getString(), "");
    EXPECT_EQ(dialog->getTitleText()->getString(), "Daily gift") << "bound to dialog_daily_gift_title_key";
    // Both slots are bound but stay hidden until addButton() fills them.
    EXPECT_FALSE(dialog->getSlotButton(0)->isVisible());
    EXPECT_FALSE(dialog->getSlotButton(1)->isVisible());
    EXPECT_EQ(dialog->getButtonRow()->getNormalizedPosition(), engine::Vec2(0.5f, 0.f));
    EXPECT_EQ(dialog->getPosition(), engine::Vec2(kWidth / 2, kHeight / 2));
    EXPECT_TRUE(dialog->getCancellable());
}

// Each row gets a fresh dialog and compares updateDialog() with the same sums worked out here. The
// text's width is its natural width held between a minimum and 320; the minimum is 150 with no
// button or one, and 260 with two. The panel adds 40 to the width. A short text with one button
// thus gives 150 + 40 = 190.
TEST_F(InfoDialogTest, UpdateDialogSizesAroundTextIconAndButtons) {
    const std::string shortText = "Short";
    const std::string midText = "A line of moderate length, wider than 150";
    const std::string longText =
        "A content that is long enough to pass the widest line the dialog allows and so must wrap onto more lines";
    const struct {
        const char* name;
        int buttons;
        std::string text;
        PurchaseType icon;
        float width;  // of the content's area; 0: its unwrapped width
        bool wraps;
    } rows[] = {
        {"no buttons", 0, shortText, PurchaseType::None, 150.f, false},
        {"one button", 1, shortText, PurchaseType::None, 150.f, false},
        {"two buttons", 2, shortText, PurchaseType::None, 260.f, false},
        {"wider than the minimum", 1, midText, PurchaseType::None, 0.f, false},
        {"wider than 320", 1, longText, PurchaseType::None, 320.f, true},
        {"failure icon", 1, shortText, PurchaseType::Failure, 150.f, false},
        {"frame icon, two buttons", 2, shortText, PurchaseType::Frame, 260.f, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto dialog = open();
        ASSERT_NE(dialog.get(), nullptr);
        dialog->setContent(row.text);
        // Both measures are taken before updateDialog() gives the text its area: the width is then
        // still the unwrapped one, and the height is that of a single line, against which wrapping
        // is told later.
        const float natural = dialog->getContentText()->getContentSize().width;
        const float oneLine = dialog->getContentText()->getContentSize().height;
        // The frame name is passed in every row, yet it counts for the Frame type alone: the
        // Failure row expects failed-icon.png in spite of it.
        dialog->setPurchaseType(row.icon, "coin-2.png");
        for (int i = 0; i < row.buttons; ++i) {
            dialog->addButton("button_ok_key");
        }
        dialog->updateDialog();

        const float w = row.width > 0.f ? row.width : natural;
        // A row with width 0 relies on the font measuring its text strictly between the two
        // limits. If a font change moved it outside, the limit would apply and the row would no
        // longer test the natural width.
        if (row.width == 0.f) {
            ASSERT_GT(natural, 150.f);
            ASSERT_LT(natural, 320.f);
        }
        auto* content = dialog->getContentText();
        EXPECT_FLOAT_EQ(content->getTextAreaSize().width, w);
        // More than half a point above one line's height means a second line; the margin keeps
        // rounding from counting as a wrap.
        EXPECT_EQ(content->getContentSize().height > oneLine + 0.5f, row.wraps);
        const float contentHeight = content->getContentSize().height;
        // Height before the border: with buttons it is 50 + 35 plus the text, without them the
        // text plus 35. The panel adds another 35 below, so one button and a text 20 high give 105
        // here and a panel 140 high.
        float h = row.buttons != 0 ? 50.f + 35.f + contentHeight : contentHeight + 35.f;
        auto* icon = dialog->getPurchaseSprite();
        if (row.icon != PurchaseType::None) {
            // An icon raises the panel by 64, takes the place at the top where the text would
            // start, and pushes the text 48 down.
            h += 64.f;
            EXPECT_TRUE(icon->isVisible());
            EXPECT_EQ(icon->getPosition(), engine::Vec2(w * 0.5f + 20.f, h - 25.f));
            EXPECT_EQ(content->getPosition(), engine::Vec2(w * 0.5f + 20.f, h - 25.f - 48.f));
            const char* picture = row.icon == PurchaseType::Failure ? "failed-icon.png" : "coin-2.png";
            EXPECT_TRUE(icon->isFrameDisplayed(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(picture)));
        } else {
            EXPECT_FALSE(icon->isVisible());
            EXPECT_EQ(content->getPosition(), engine::Vec2(w * 0.5f + 20.f, h - 25.f));
        }
        // The text hangs from its top edge, so the position checked above is where its first line
        // starts, whatever number of lines follows.
        EXPECT_EQ(content->getAnchorPoint(), engine::Vec2(0.5f, 1.f));
        EXPECT_EQ(dialog->getContentSize(), engine::Size(w + 40.f, h + 35.f));
        EXPECT_EQ(dialog->getBackgroundSprite()->getContentSize(), dialog->getContentSize());
        const float slot0 = dialog->getSlotButton(0)->getPositionX();
        // Slot 0 keeps its place at 65 with no button as well as with two; a single button is the
        // one case that moves it.
        EXPECT_FLOAT_EQ(slot0, row.buttons == 1 ? 130.f : 65.f) << "one button is centred in the row";
    }
}

// Three shows of one dialog: short, wide, then short again. The minimum width of 150 plus 40 gives
// the 190 at both ends, so a width kept from the earlier show would be caught at the last step.
TEST_F(InfoDialogTest, TheLayoutIsRedoneAtEachShow) {
    auto dialog = open();
    dialog->setContent("Short")->addOkButton();
    showUp(dialog.get());
    EXPECT_FLOAT_EQ(dialog->getContentSize().width, 190.f);
    dialog->hide();
    frames(kHideFrames);
    ASSERT_FALSE(inScene(dialog.get()));
    // Changed while the dialog is out of the scene, and with no call to updateDialog(): the show
    // has to redo the layout by itself.
    dialog->setContent("A line of moderate length, wider than 150 points");
    showUp(dialog.get());
    EXPECT_GT(dialog->getContentSize().width, 190.f);
    // This time the text changes while the dialog is still up, and the new width is looked at
    // after the next show.
    dialog->setContent("Short");
    dialog->hide();
    frames(kHideFrames);
    showUp(dialog.get());
    EXPECT_FLOAT_EQ(dialog->getContentSize().width, 190.f) << "a shorter text narrows it again";
}

// A dialog has two slots. The refused call leaves the count at 2 and the second slot's button as
// it was, and it logs one assertion line; the full app also writes a line to the crash log, the
// instant app does not.
TEST_F(InfoDialogTest, AThirdButtonIsRefusedWithTheAssertionAndCrashLogLines) {
    for (const bool instant : {false, true}) {
        SCOPED_TRACE(instant ? "instant app" : "full app");
        useInstantApp(instant);
        auto dialog = open();
        dialog->addOkButton()->addCancelButton();
        // The crash log's length is taken, and the log capture started, after the two accepted
        // buttons, so what is counted below comes from the third call alone.
        const std::size_t crashBefore = crashLines().size();
        android::ScopedLogCapture log(false);
        dialog->addButton("button_claim_key");
        EXPECT_EQ(linesWith(log.entries(ANDROID_LOG_ERROR), "assertion failed"), 1u);
        const auto crash = crashLines();
        std::size_t errorLines = 0;
        for (std::size_t i = crashBefore; i < crash.size(); ++i) {
            // The comparison adds 1 when both markers stand in the same line and 0 otherwise, so
            // markers spread over two lines do not count.
            errorLines += crash[i].find("file: ") != std::string::npos && crash[i].find("line:") != std::string::npos;
        }
        EXPECT_EQ(errorLines, instant ? 0u : 1u);
        EXPECT_EQ(dialog->getButtonCount(), 2);
        EXPECT_EQ(*dialog->getSlotButton(1)->getKey(), "Cancel") << "the slot keeps its button";
    }
    // The loop ends on the instant app, so the full app is put back here.
    useInstantApp(false);
}

// The tap sound and the action are separate: all three taps sound, one of them runs the callback.
// A tap during the pop-out is dropped without using up the slot's single run, and the second tap
// on the active dialog is the one held back by the once-only rule.
TEST_F(InfoDialogTest, ASlotActsOnceAndOnlyWhileTheDialogIsUp) {
    auto dialog = open();
    int runs = 0;
    dialog->setContent("Question")->addButton("button_ok_key", [&](InfoDialog*) { ++runs; });
    dialog->show(Top);
    // 6 of the 18 frames: the button is there to be tapped, but the dialog is not yet active.
    frames(6);
    // Cleared so that the counts below start at the first tap.
    audio_.clear();
    tapNode(dialog->getSlotButton(0));
    EXPECT_EQ(effects8(), 1u);
    EXPECT_EQ(runs, 0) << "during the pop-out";
    frames(kShowFrames);
    ASSERT_TRUE(dialog->isActive());
    tapNode(dialog->getSlotButton(0));
    tapNode(dialog->getSlotButton(0));
    EXPECT_EQ(effects8(), 3u);
    EXPECT_EQ(runs, 1);
}

TEST_F(InfoDialogTest, OkAndCancelHideTheDialog) {
    // The tap hides the dialog, so each slot is tried on a new one.
    for (int slot : {0, 1}) {
        auto dialog = open();
        dialog->setContent("Question")->addOkButton()->addCancelButton();
        EXPECT_EQ(*dialog->getSlotButton(0)->getKey(), "OK");
        showUp(dialog.get());
        tapNode(dialog->getSlotButton(slot));
        frames(kHideFrames);
        EXPECT_FALSE(inScene(dialog.get())) << "slot " << slot;
    }
}

// Unlike the slots, which still sound on a repeated tap, these two buttons switch themselves off.
// Four taps therefore give two callbacks and two sounds. The callbacks do not hide the dialog, so
// the second button can still be tapped after the first.
TEST_F(InfoDialogTest, CoinAndFreeButtonsDisableThemselvesAtTheFirstClick) {
    auto dialog = open();
    std::vector<std::string> ran;
    dialog->showContentBuyItem(3, "booster_item_key", "200", "coin-2.png");
    dialog->setCoinButtonCallback([&](InfoDialog*) { ran.push_back("coin"); });
    dialog->setFreeButtonCallback([&](InfoDialog*) { ran.push_back("free"); });
    showUp(dialog.get());
    for (engine::ui::Button* button : {dialog->getCoinButton(), dialog->getFreeButton()}) {
        ASSERT_TRUE(button->isVisible());
        tapNode(button);
        EXPECT_FALSE(button->isEnabled());
        tapNode(button);
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"coin", "free"}));
    EXPECT_EQ(effects8(), 2u);
}

// The mode has to be set before showContentBuyItem(), which decides by it: Campaign shows the free
// button and leaves the coin button where the layout file puts it, Companion hides the free button
// and centres the coin button.
TEST_F(InfoDialogTest, BoosterPurchaseInBothModes) {
    for (const bool online : {false, true}) {
        SCOPED_TRACE(online ? "online" : "campaign");
        fortara::DataManager::getInstance().getGameInfo()->mode =
            online ? fortara::GameMode::Companion : fortara::GameMode::Campaign;
        auto dialog = open();
        // Read before the content is prepared, since online play moves the button.
        const engine::Vec2 filePlace = dialog->getCoinButton()->getPosition();
        dialog->showContentBuyItem(3, "booster_item_key", "200", "coin-2.png")->setContentWithKey("shop_buy_item_key");
        EXPECT_EQ(dialog->getItemId(), "booster_item_key");
        EXPECT_EQ(dialog->getCoinButton()->getTitleText(), "200");
        EXPECT_TRUE(dialog->getCoinButton()->isVisible());
        EXPECT_EQ(dialog->getFreeButton()->isVisible(), !online);
        EXPECT_EQ(dialog->getButtonCount(), 1);
        EXPECT_EQ(dialog->getPurchaseType(), PurchaseType::Frame);
        if (online) {
            EXPECT_EQ(dialog->getCoinButton()->getNormalizedPosition(), engine::Vec2(0.5f, 0.75f));
        } else {
            EXPECT_EQ(dialog->getCoinButton()->getPosition(), filePlace);
        }
        dialog->updateDialog();
        // 50 + 35 + 64 = 149 is the height of the button part and the icon with no text at all, so
        // the panel must be higher than that.
        EXPECT_GT(dialog->getContentSize().height, 50.f + 35.f + 64.f) << "room for the row";
    }
}

TEST_F(InfoDialogTest, StageLockedWarningHasNoButtonsAndClosesByAnOutsideTap) {
    auto dialog = open();
    // Set against what is expected, so the true read below can come from showContentWarningMap()
    // alone. Without buttons the dialog depends on being cancellable to be closed by a tap.
    dialog->setCancellable(false);
    dialog->showContentWarningMap();
    EXPECT_TRUE(dialog->getCancellable());
    EXPECT_EQ(dialog->getButtonCount(), 0);
    EXPECT_EQ(dialog->getContentText()->getKey(), std::optional<std::string>("dialog_warning_map_content_key"));
    showUp(dialog.get());
    EXPECT_FALSE(dialog->getSlotButton(0)->isVisible());
    EXPECT_TRUE(dialog->getPurchaseSprite()->isFrameDisplayed(
        engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("failed-icon.png")));
    // A point near the screen's corner, outside the panel.
    tapAt({5.f, 5.f});
    frames(kHideFrames);
    EXPECT_FALSE(inScene(dialog.get()));
}

// The waiting text takes over the key, font size and width of the content text, which is hidden
// but still measured: the panel's height is worked out from it, with 60 more for the spinner.
TEST_F(InfoDialogTest, InviteWaitingShowsItsTextAndSpinner) {
    auto dialog = open();
    dialog->setContentWithKey("invite_waiting_dialog_content_key")->addCancelButton();
    // Taken before the content is prepared and shown, while the text still has its unwrapped
    // width; the limits of 150 and 320 are applied to it below.
    const float natural = dialog->getContentText()->getContentSize().width;
    dialog->showContentInviteWaiting();
    showUp(dialog.get());
    EXPECT_FALSE(dialog->getContentText()->isVisible());
    auto* text = dialog->getWaitingText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getParent(), dialog.get());
    EXPECT_EQ(text->getKey(), std::optional<std::string>("invite_waiting_dialog_content_key"));
    EXPECT_FALSE(text->getString().empty());
    EXPECT_EQ(text->getNormalizedPosition(), engine::Vec2(0.5f, 0.68f));
    EXPECT_EQ(text->getFontSize(), dialog->getContentText()->getFontSize());
    EXPECT_FLOAT_EQ(text->getTextAreaSize().width, std::min(std::max(150.f, natural), 320.f));
    auto* spinner = dialog->getWaitingSpinner();
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->getNormalizedPosition(), engine::Vec2(0.5f, 0.45f));
    // One running action is what turns the spinner; two would mean that it had been started twice.
    EXPECT_EQ(director_->getActionManager()->getNumberOfRunningActionsInTarget(spinner), 1u);
    // The same sum as for a dialog with one button: 50 + 35 plus the text, then the border's 35.
    const float oneButtonHeight = 50.f + 35.f + dialog->getContentText()->getContentSize().height + 35.f;
    EXPECT_FLOAT_EQ(dialog->getContentSize().height, oneButtonHeight + 60.f) << "the spinner's room";
}

// ---------------------------------------------------------------------------------------------
// daily gift

TEST_F(InfoDialogTest, DailyGiftCountdown) {
    // The gift is due 86400 seconds, one day, after the last claim. At 86399 one second is left,
    // shown as 00:01 with no hours, and a second later the reward text replaces it and the button
    // opens. At 0 the whole day is left. At 90000, past the day, the result is the same as at
    // exactly one day.
    const struct {
        std::int64_t elapsed;
        std::string atOnce;
        bool enabledAtOnce;
        std::string secondLater;
        bool enabledSecondLater;
    } rows[] = {
        {86399, "00:01", false, "+ 5", true},
        {86400, "+ 5", true, "+ 5", true},
        {90000, "+ 5", true, "+ 5", true},
        {0, "24:00:00", false, "23:59:59", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.elapsed);
        auto dialog = open();
        dialog->showContentDailyGift(row.elapsed, {});
        auto* claim = dialog->getSlotButton(0);
        EXPECT_EQ(claim->getKey(), std::optional<std::string>("button_claim_key"));
        EXPECT_TRUE(dialog->getTitleText()->isVisible());
        EXPECT_EQ(dialog->getTitleText()->getPosition(), engine::Vec2(100.f, 165.f));
        EXPECT_EQ(dialog->getContentText()->getString(), row.atOnce);
        EXPECT_EQ(claim->isEnabled(), row.enabledAtOnce);
        showUp(dialog.get());
        // The show already used 18 frames of a sixtieth of a second, 0.3 s, so 0.7 s more makes
        // one second in all.
        step(1.f - kShowFrames / 60.f);
        EXPECT_EQ(dialog->getContentText()->getString(), row.secondLater);
        EXPECT_EQ(claim->isEnabled(), row.enabledSecondLater);
        dialog->hide();
        frames(kHideFrames);
    }
}

// The lobby over a connector whose client records what it sends and is answered by injected
// events; nothing listens at the server's address.
class DailyGiftClaimTest : public InfoDialogTest {
protected:
    void SetUp() override {
        InfoDialogTest::SetUp();
        // A fatal failure in the base SetUp() returns from that function alone, so it is asked for
        // here before the rest is built on it.
        if (HasFatalFailure()) {
            return;
        }
        fortara::IAPManager::getInstance().initialize();
        // The address override and the recording come before the connector is created, so its
        // client meets both from the start.
        ClientTestControl::SetEndpointOverride("127.0.0.1", 1);
        ClientTestControl::StartRecording();
        ::ServerConnector::CreateInstance();
        lobby_ = fortara::SmartfoxLayer::getInstance();
        ASSERT_NE(lobby_, nullptr);
        lobby_->registerListener();
        // What the zone log-in installs: "c_dg" answers go to the lobby's daily-gift handling.
        lobby_->setDailyGiftCallback([lobby = lobby_](fortara::SmartfoxLayer::Params p) { lobby->handleDailyGift(p); });
    }
    void TearDown() override {
        // Null when SetUp() stopped before the lobby was there.
        if (lobby_) {
            lobby_->unregisterListener();
            // The claim's reply handler holds the dialog, so it is emptied while the engine is
            // still up; the base teardown comes last.
            lobby_->setDailyGiftGetRewardCallback({});
            lobby_->setDailyGiftCallback({});
        }
        ::ServerConnector::DestroyInstance();
        ClientTestControl::StopRecording();
        ClientTestControl::ClearEndpointOverride();
        InfoDialogTest::TearDown();
    }

    static std::int32_t coins() {
        return fortara::IAPManager::getInstance().getItemBalance("coin_currency_item_id_key");
    }
    // The server's answer to the claim, as the client would queue it.
    static void answer(bool success) {
        // The command c_dg covers the daily gift in general; the k_a value inside the parameters
        // says that this is the answer to a claim.
        auto params = Sfs2X::SFSObject::NewInstance();
        params->PutUtfString("k_a", "c_dg_g_r");
        params->PutBool("key_is_success", success);
        params->PutInt("k_s_t", 200000);
        params->PutInt("k_lt", 200000);
        auto eventParams = boost::make_shared<Sfs2X::Core::EventParams>();
        eventParams->Put("cmd", std::string("c_dg"));
        eventParams->Put("params", boost::shared_ptr<Sfs2X::ISFSObject>(params));
        // The event is put in the client's queue, not handled on the spot, so callers step a frame
        // before they look at the results.
        ClientTestControl::InjectEvent(*::ServerConnector::GetInstance()->getSmartFox(),
                                       boost::make_shared<Sfs2X::Core::SFSEvent>(
                                           Sfs2X::Core::SFSEvent::EXTENSION_RESPONSE, eventParams));
    }
    // Opens the gift due, shows it and taps the claim; the claim request is on its way.
    engine::RefPtr<InfoDialog> claim(std::vector<std::string>& ran) {
        // The callback keeps a reference to ran, so the caller's vector has to outlive the
        // dialog's callback. It stores the content text as it stands when the callback runs, which
        // shows both that it ran and with which text.
        auto dialog = open();
        dialog->showContentDailyGift(86400, [&ran](InfoDialog* d) { ran.push_back(d->getContentText()->getString()); });
        showUp(dialog.get());
        // Events and sounds from opening and showing are dropped, so the tests count from the tap
        // on.
        events_.clear();
        audio_.clear();
        tapNode(dialog->getSlotButton(0));
        EXPECT_FALSE(dialog->isActive()) << "the claim hides at once";
        const auto sent = ClientTestControl::Recorded();
        // The emptiness check stands first because back() must not be called on an empty vector.
        EXPECT_TRUE(!sent.empty() && sent.back().command == "c_dg" &&
                    sent.back().params->GetUtfString("k_a") == "c_dg_g_r");
        return dialog;
    }

    // Borrowed from getInstance(): this class empties its callbacks but does not delete it.
    fortara::SmartfoxLayer* lobby_ = nullptr;
};

// The conversion goes by the count after the claim: it is reported at 1, 3, 5, 7, 14 and 30, and
// not at 2, 10 or 31. The row with 6 claimed before thus reports day 7, the one with 9 nothing.
TEST_F(DailyGiftClaimTest, ASuccessfulClaimPaysCountsAndReports) {
    const std::int32_t before = coins();
    const struct {
        std::uint64_t claimedBefore;
        bool conversion;
    } rows[] = {{0, true}, {1, false}, {2, true}, {4, true}, {6, true}, {9, false}, {13, true}, {29, true}, {30, false}};
    // The balance is not reset between rows, so the expected sum grows by 5 with each claim.
    std::int32_t paid = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.claimedBefore);
        // The stored count is overwritten for each row, so the rows do not depend on one another.
        qv::set<fortara::saved::DailyGifts>(row.claimedBefore);
        std::vector<std::string> ran;
        auto dialog = claim(ran);
        EXPECT_EQ(effects8(), 2u) << "the tap, then the claim";
        answer(true);
        frame();
        paid += 5;
        EXPECT_EQ(coins(), before + paid);
        EXPECT_EQ(ran, std::vector<std::string>{"+ 5"});
        const std::uint64_t count = row.claimedBefore + 1;
        EXPECT_EQ(qv::get<fortara::saved::DailyGifts>(), count);
        std::vector<std::string> expected{"track_iap scene_menu iap_buy_done [] [source_coin] daily_reward 5"};
        if (row.conversion) {
            expected.push_back("conversion conversion_daily_gift_day_" + std::to_string(count));
        }
        // Comes last and a frame later than the others, hence the second frame() before the
        // comparison.
        expected.push_back("track_reward dialog_daily_reward reward_claim [] [] reward_coin 5");
        frame();
        EXPECT_EQ(events_, expected);
        frames(kHideFrames);
    }
}

TEST_F(DailyGiftClaimTest, TheRewardEventWaitsForTheEngineThreadQueue) {
    qv::set<fortara::saved::DailyGifts>(1);  // no conversion at 2
    std::vector<std::string> ran;
    auto dialog = claim(ran);
    // Answered outside a frame, as the lobby's handler would be called from anywhere.
    auto params = Sfs2X::SFSObject::NewInstance();
    params->PutUtfString("k_a", "c_dg_g_r");
    params->PutBool("key_is_success", true);
    params->PutInt("k_s_t", 200000);
    params->PutInt("k_lt", 200000);
    // Called directly, past the client's event queue, so what is recorded right after it was
    // reported within the call itself; the reward event follows with the next frame.
    lobby_->handleDailyGift(params);
    ASSERT_EQ(events_.size(), 1u);
    // rfind() with position 0 matches at the start alone, so this asks whether the event begins
    // with track_iap.
    EXPECT_EQ(events_[0].rfind("track_iap", 0), 0u);
    frame();
    ASSERT_EQ(events_.size(), 2u);
    EXPECT_EQ(events_[1].rfind("track_reward", 0), 0u);
}

TEST_F(DailyGiftClaimTest, AFailedClaimShowsTheErrorTextAndNothingElse) {
    qv::set<fortara::saved::DailyGifts>(0);
    const std::int32_t before = coins();
    std::vector<std::string> ran;
    auto dialog = claim(ran);
    answer(false);
    frame();
    // The reward event of a good claim comes a frame after the answer, so the second frame is
    // needed before its absence means anything.
    frame();
    EXPECT_EQ(coins(), before);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(qv::get<fortara::saved::DailyGifts>(), 0u);
    EXPECT_TRUE(events_.empty());
    fortara::MultilingualText* popup = fortara::PopupManager::getInstance().getPopupText("_daily_gift_");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getKey(), std::optional<std::string>("server_response_error_key"));
    EXPECT_EQ(popup->getPosition(), engine::Vec2(kWidth / 2, kHeight / 2));
}

// The claim hides the dialog at once, while the answer may come much later. In between, the reply
// handler's hold is what keeps the dialog alive for the callback.
TEST_F(DailyGiftClaimTest, TheAnswerFindsTheDialogAliveAfterItWasHiddenAndReleased) {
    const std::int32_t before = coins();
    std::vector<std::string> ran;
    {
        auto dialog = claim(ran);
        frames(kHideFrames);
        ASSERT_FALSE(inScene(dialog.get()));
    }  // the test's hold goes; the container went with the hide
    // Frames with neither the scene nor the test holding the dialog, so a missing hold in the
    // handler would free it before the answer.
    frames(2);
    answer(true);
    frame();
    EXPECT_EQ(coins(), before + 5);
    EXPECT_EQ(ran, std::vector<std::string>{"+ 5"}) << "the callback ran with the dialog, under the sanitizers";
}

TEST_F(DailyGiftClaimTest, ReplacingTheClaimCallbackLetsTheDialogGo) {
    std::vector<std::string> ran;
    engine::Ref* raw = nullptr;
    std::uint32_t held = 0;
    {
        auto dialog = claim(ran);
        raw = dialog.get();
        frames(kHideFrames);
        // Read while the test's own RefPtr is still in scope, so one of the two or more is the
        // test's.
        held = dialog->getReferenceCount();
    }
    EXPECT_GE(held, 2u) << "the test and the reply handler";
    lobby_->setDailyGiftGetRewardCallback({});  // the dialog is released here
    // With the handler gone the same successful answer no longer reaches the claim callback.
    answer(true);
    frame();
    EXPECT_TRUE(ran.empty());
    (void)raw;
}

// ---------------------------------------------------------------------------------------------
// drawn

TEST_F(InfoDialogTest, DrawnWithOneAndWithTwoButtons) {
    for (const int buttons : {1, 2}) {
        SCOPED_TRACE(buttons);
        auto dialog = open();
        dialog->setContentWithKey("dialog_warning_map_content_key")->setPurchaseType(PurchaseType::Success);
        dialog->addButton("button_ok_key");
        if (buttons == 2) {
            dialog->addButton("button_cancel_key");
        }
        showUp(dialog.get());
        // The dialog is active before its elastic movement has ended, and measuring earlier would
        // catch the panel at a passing size.
        frames(30);  // the elastic settles
        drawFrame();
        saveShot(buttons == 1 ? "info-dialog-one-button" : "info-dialog-two-buttons");
        const engine::Rect panel = worldRect(dialog->getBackgroundSprite());
        EXPECT_TRUE(insideVisibleArea(panel));
        EXPECT_FALSE(allOneColour(pixelsUnder(panel))) << "the panel and its parts are drawn";
        std::vector<engine::Rect> slots;
        for (int i = 0; i < buttons; ++i) {
            const engine::Rect box = worldRect(dialog->getSlotButton(i));
            // Two opposite corners inside the panel put the whole upright box inside it.
            EXPECT_TRUE(panel.containsPoint({box.getMinX(), box.getMinY()}) &&
                        panel.containsPoint({box.getMaxX(), box.getMaxY()}))
                << "slot " << i << " inside the panel";
            // A box can have a size and still draw nothing, so the pixels inked by the button are
            // measured too.
            const engine::Rect ink = inkBox(dialog->getSlotButton(i));
            EXPECT_GT(ink.size.width, 0.f) << "slot " << i << " draws";
            slots.push_back(box);
        }
        if (buttons == 2) {
            EXPECT_FALSE(slots[0].intersectsRect(slots[1]));
        } else {
            EXPECT_NEAR(slots[0].getMidX(), panel.getMidX(), 0.5f) << "one button is centred";
        }
        dialog->hide();
        frames(kHideFrames);
    }
}

}  // namespace
}  // namespace fortara_test
