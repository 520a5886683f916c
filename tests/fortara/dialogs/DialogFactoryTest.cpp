// The dialog factory: its message dialogs as one table of content, icon, buttons and what each
// button does; the exit question's yes; every function building its dialog from the build's
// layout files, and every function over a layout folder without them, where the builders give
// nothing.
#include "dialogs/DialogFactory.h"

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/ConfirmExitMatchDialog.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/Button.h"
#include "online/GameInfo.h"
#include "online/UserInfo.h"
#include "fortara/dialogs/DialogFixture.h"
#include "sprites/MultilingualButton.h"
#include "sprites/MultilingualText.h"

namespace fortara_test {
namespace {

using fortara::DialogFactory;
using fortara::InfoDialog;
using fortara::PurchaseType;

constexpr std::size_t Top = qv::stagekit::Dialog::TopLevel;
// Run after show() and before a tap. The fixture's step() counts 60 frames to a second, so 18
// frames are 0.3 s.
constexpr int kShowFrames = 18;
// Run after a tap or a hide() before asking whether the dialog has left the scene.
constexpr int kHideFrames = 12;

// What a button does once tapped on a shown dialog.
enum class Effect {
    Hides,          // the dialog goes
    InstallPrompt,  // the platform's install prompt; the dialog stays
    Action,         // the caller's action runs with the dialog; it stays unless the action hides it
    Ends,           // the application ends (its own test: the director goes with it)
};

// Every function of the factory, each called as its callers call it: its name and a call that
// gives the dialog (untyped: each function's own return type already names the class).
using FactoryRows = std::vector<std::pair<const char*, std::function<const void*()>>>;
// Builds the table without calling any of the functions; a dialog is made when a row's call runs.
// The lambdas that need the action or the game and user objects capture them by value, so the rows
// stay usable after this function has returned.
FactoryRows everyFunction(const InfoDialog::ButtonCallback& action) {
    const auto game = std::make_shared<fortara::GameInfo>();
    game->mode = fortara::GameMode::Companion;
    game->level = 1;
    const auto inviter = std::make_shared<fortara::UserInfo>("ALICE", "100000000000011");
    const auto invited = std::make_shared<fortara::UserInfo>("BOB", "100000000000022");
    // createQuestionDialog has two rows, for its calls with two buttons and with one. Arguments
    // such as "k" and "f" are fillers: the tests over this table look at whether the returned
    // pointer is null.
    return {
        {"createInstantAsking4DownloadDialog", [] { return DialogFactory::createInstantAsking4DownloadDialog(); }},
        {"createInstantAsking4ReviveDialog", [] { return DialogFactory::createInstantAsking4ReviveDialog(nullptr); }},
        {"createExitDialog", [] { return DialogFactory::createExitDialog(); }},
        {"createQuestionDialog (two)",
         [=] { return DialogFactory::createQuestionDialog("k", true, "a", action, "b", action); }},
        {"createQuestionDialog (one)", [=] { return DialogFactory::createQuestionDialog("k", true, "a", action); }},
        {"createLoginFailedDialog", [] { return DialogFactory::createLoginFailedDialog(); }},
        {"createInviteWaitingDialog", [] { return DialogFactory::createInviteWaitingDialog("n", nullptr, {}); }},
        {"createInfoDialog", [] { return DialogFactory::createInfoDialog("text"); }},
        {"createDailyGiftDialog", [=] { return DialogFactory::createDailyGiftDialog(0, action); }},
        {"createBuyItemDialog", [=] { return DialogFactory::createBuyItemDialog(0, "i", "1", "f", action, action); }},
        {"createWarningMapLockedDialog", [] { return DialogFactory::createWarningMapLockedDialog(); }},
        {"createDialogWithFrameContent", [] { return DialogFactory::createDialogWithFrameContent("f", "t"); }},
        {"createDialogFailWithKey", [] { return DialogFactory::createDialogFailWithKey("k"); }},
        {"createDialogNotEnoughCoin", [=] { return DialogFactory::createDialogNotEnoughCoin(action); }},
        {"createDialogNotEnoughDollar", [=] { return DialogFactory::createDialogNotEnoughDollar(action); }},
        {"createAskingReviveDialog", [] { return DialogFactory::createAskingReviveDialog(nullptr); }},
        {"createAskingReviveCompanionDialog", [] { return DialogFactory::createAskingReviveCompanionDialog(nullptr); }},
        {"createStageStartDialog", [] { return DialogFactory::createStageStartDialog(fortara::GameMode::Campaign, 1); }},
        {"createStageStartCompanionDialog", [=] { return DialogFactory::createStageStartCompanionDialog(game); }},
        {"createStageStartPvPDialog", [=] { return DialogFactory::createStageStartPvPDialog(game); }},
        {"createLoginConfirmDialog", [] { return DialogFactory::createLoginConfirmDialog({}); }},
        {"createTryLevelDialog", [] { return DialogFactory::createTryLevelDialog("k"); }},
        {"createInviteFriendDialog", [] { return DialogFactory::createInviteFriendDialog({}); }},
        {"createSelectTankDialog", [] { return DialogFactory::createSelectTankDialog(); }},
        {"createIncomingInviteDialog", [=] { return DialogFactory::createIncomingInviteDialog(game, inviter, invited); }},
        {"createShopDialog", [] { return DialogFactory::createShopDialog(); }},
        {"createTankUpgradeDialog", [] { return DialogFactory::createTankUpgradeDialog(); }},
        {"createAchievementDialog", [] { return DialogFactory::createAchievementDialog(); }},
        {"createUserInfoDialog", [] { return DialogFactory::createUserInfoDialog(); }},
        {"createTankCollectionDialog",
         [] { return DialogFactory::createTankCollectionDialog(static_cast<fortara::ModeCollection>(1)); }},
        {"createRankUpDialog", [] { return DialogFactory::createRankUpDialog(); }},
        {"createSelectOnlineModeDilalog", [] { return DialogFactory::createSelectOnlineModeDilalog(); }},
        {"createConfirmExitMatchDilalog", [] { return DialogFactory::createConfirmExitMatchDilalog(); }},
        {"createFeedbackDialog", [] { return DialogFactory::createFeedbackDialog(); }},
        {"createRateDialog", [] { return DialogFactory::createRateDialog(); }},
        {"createResultOpenCrateDialog",
         [] { return DialogFactory::createResultOpenCrateDialog(static_cast<fortara::CrateType>(0)); }},
    };
}

class DialogFactoryTest : public DialogTest {
protected:
    // In the scene means having a container that itself has a parent. The tests hold a reference
    // to the dialog, so they can still ask this after it has gone.
    static bool inScene(const InfoDialog* dialog) {
        return dialog->getContainer() && dialog->getContainer()->getParent();
    }
    // Notes the dialog an action ran with.
    InfoDialog::ButtonCallback noting(const std::string& name) {
        // The name is copied into the callback, but the vectors are reached through this, so a
        // callback must not run after the fixture is gone.
        return [this, name](InfoDialog* dialog) {
            actions_.push_back(name);
            actionDialogs_.push_back(dialog);
        };
    }
    // Names in the order the actions ran. Entry i belongs to entry i of actionDialogs_, so the two
    // are filled and cleared together.
    std::vector<std::string> actions_;
    // Kept as bare addresses because the callbacks receive different static types: InfoDialog*
    // from noting(), qv::stagekit::Dialog* from the invite row.
    std::vector<const void*> actionDialogs_;
};

// Each row is checked in two steps: one dialog that is not shown serves for the look, then a new
// dialog per button is shown and tapped for its effect.
TEST_F(DialogFactoryTest, MessageDialogs) {
    const std::string plain = "Three crates were opened";
    // titles and effects run in parallel, one entry per button. actions can be shorter: it has one
    // entry for each Effect::Action, so a row whose buttons just hide the dialog leaves it empty.
    struct Row {
        const char* name;
        // Must give a new dialog at each call: the question with two buttons calls it three times,
        // once for the look and once per button.
        std::function<InfoDialog*()> make;
        bool cancellable;
        std::optional<std::string> contentKey;  // none: the content is `text`, untranslated
        std::string text;
        PurchaseType icon;
        std::vector<std::string> titles;  // slot order
        std::vector<Effect> effects;
        std::vector<std::string> actions;  // the action each Action effect runs
    };
    const std::vector<Row> rows = {
        {"exit question", [] { return DialogFactory::createExitDialog(); }, true, "exit_dialog_title_key", "",
         PurchaseType::None, {"exit_dialog_yes_key", "exit_dialog_no_key"}, {Effect::Ends, Effect::Hides}, {}},
        {"download", [] { return DialogFactory::createInstantAsking4DownloadDialog(); }, true,
         "dialog_invitation_content_key", "", PurchaseType::None, {"button_download_key"}, {Effect::InstallPrompt}, {}},
        {"login failed", [] { return DialogFactory::createLoginFailedDialog(); }, true, "info_dialog_login_failed_key",
         "", PurchaseType::None, {"button_ok_key"}, {Effect::Hides}, {}},
        {"plain text", [&] { return DialogFactory::createInfoDialog(plain); }, true, std::nullopt, plain,
         PurchaseType::None, {"exit_dialog_yes_key"}, {Effect::Hides}, {}},
        {"invite waiting",
         [this] {
             // This callback takes a qv::stagekit::Dialog* where noting() makes one for
             // InfoDialog*, so it fills both vectors itself.
             return DialogFactory::createInviteWaitingDialog("Tank Ace", nullptr, [this](qv::stagekit::Dialog* d) {
                 actions_.push_back("cancel invite");
                 actionDialogs_.push_back(d);
             });
         },
         false, "invite_waiting_dialog_content_key", "", PurchaseType::None, {"button_cancel_key"}, {Effect::Action},
         {"cancel invite"}},
        {"question, two buttons",
         [this] {
             return DialogFactory::createQuestionDialog("exit_dialog_title_key", false, "button_ok_key", noting("first"),
                                                        "button_cancel_key", noting("second"));
         },
         false, "exit_dialog_title_key", "", PurchaseType::None, {"button_ok_key", "button_cancel_key"},
         {Effect::Action, Effect::Action}, {"first", "second"}},
        {"question, one button",
         [this] { return DialogFactory::createQuestionDialog("shop_buy_item_key", true, "button_ok_key", noting("only")); },
         true, "shop_buy_item_key", "", PurchaseType::None, {"button_ok_key"}, {Effect::Action}, {"only"}},
        {"question, second key only",
         [this] {
             // An empty first key gives no button, and the second one moves up into slot 0. Its
             // action must move with it: if the first action ran, "never" would be recorded in
             // place of "second".
             return DialogFactory::createQuestionDialog("shop_buy_item_key", true, "", noting("never"), "button_ok_key",
                                                        noting("second"));
         },
         true, "shop_buy_item_key", "", PurchaseType::None, {"button_ok_key"}, {Effect::Action}, {"second"}},
        {"not enough coins", [this] { return DialogFactory::createDialogNotEnoughCoin(noting("coins")); }, true,
         "revive_not_enough_coin_key", "", PurchaseType::Failure, {"button_ok_key"}, {Effect::Action}, {"coins"}},
        {"not enough dollars", [this] { return DialogFactory::createDialogNotEnoughDollar(noting("dollars")); }, true,
         "revive_not_enough_dollar_key", "", PurchaseType::Failure, {"button_ok_key"}, {Effect::Action}, {"dollars"}},
        {"failure with a key", [] { return DialogFactory::createDialogFailWithKey("server_response_error_key"); }, true,
         "server_response_error_key", "", PurchaseType::Failure, {}, {}, {}},
        {"frame content", [&] { return DialogFactory::createDialogWithFrameContent("coin-2.png", plain); }, true,
         std::nullopt, plain, PurchaseType::Frame, {}, {}, {}},
        {"stage locked", [] { return DialogFactory::createWarningMapLockedDialog(); }, true,
         "dialog_warning_map_content_key", "", PurchaseType::Frame, {}, {}, {}},
        {"daily gift, due", [this] { return DialogFactory::createDailyGiftDialog(86400, noting("gift")); }, true,
         std::nullopt, "+ 5", PurchaseType::Frame, {"button_claim_key"}, {Effect::Hides}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        engine::RefPtr<InfoDialog> look(row.make());
        ASSERT_NE(look.get(), nullptr);
        EXPECT_EQ(look->getCancellable(), row.cancellable);
        // A key is compared as a key, whatever language is loaded. Text without a key, such as "+
        // 5" of the daily gift, is compared as the string itself.
        if (row.contentKey) {
            EXPECT_EQ(look->getContentText()->getKey(), row.contentKey);
        } else {
            EXPECT_EQ(look->getContentText()->getString(), row.text);
        }
        EXPECT_EQ(look->getPurchaseType(), row.icon);
        // Stops the test on a wrong count, because the loop below reads one slot per title and
        // must not ask for slots that are not there.
        ASSERT_EQ(look->getButtonCount(), static_cast<int>(row.titles.size()));
        for (std::size_t i = 0; i < row.titles.size(); ++i) {
            EXPECT_EQ(look->getSlotButton(static_cast<int>(i))->getKey(), std::optional<std::string>(row.titles[i]));
        }

        // Moves on only at Effect::Action, since actions has no entries for other effects. For the
        // question with two buttons, slot 0 reads "first" and slot 1 reads "second".
        std::size_t nextAction = 0;
        for (std::size_t i = 0; i < row.effects.size(); ++i) {
            SCOPED_TRACE(row.titles[i]);
            // The skip comes before make(), so no exit question is shown or tapped here; later
            // rows still need a running director.
            if (row.effects[i] == Effect::Ends) {
                continue;  // ExitQuestionsYesEndsTheApplication
            }
            // A fresh dialog for each button, since the tap before may have hidden the last one.
            // The reference keeps it alive once it has left the scene, which inScene() below
            // relies on.
            engine::RefPtr<InfoDialog> dialog(row.make());
            dialog->show(Top);
            frames(kShowFrames);
            actions_.clear();
            actionDialogs_.clear();
            // The sent messages add up over the test, so the prompt is checked as a difference:
            // this count before the tap, one more after it.
            const std::size_t prompts = javaSide().sent("Utils_showInstallPrompt").size();
            tapNode(dialog->getSlotButton(static_cast<int>(i)));
            // Run for each effect tapped here, so a dialog expected to stay is given the time in
            // which it would have gone.
            frames(kHideFrames);
            switch (row.effects[i]) {
                case Effect::Hides:
                    EXPECT_FALSE(inScene(dialog.get()));
                    // For the daily gift this also says that the claim button leaves the caller's
                    // action unrun here: the row passes noting("gift") and nothing may be
                    // recorded.
                    EXPECT_TRUE(actions_.empty());
                    break;
                case Effect::InstallPrompt:
                    EXPECT_TRUE(inScene(dialog.get()));
                    EXPECT_EQ(javaSide().sent("Utils_showInstallPrompt").size(), prompts + 1);
                    break;
                case Effect::Action:
                    EXPECT_EQ(actions_, std::vector<std::string>{row.actions[nextAction++]});
                    // Addresses are compared as they are, with no conversion between the types, so
                    // the match needs the Dialog part to begin at the same address as the
                    // InfoDialog that noting() recorded.
                    EXPECT_EQ(actionDialogs_, std::vector<const void*>{
                                                  static_cast<qv::stagekit::Dialog*>(dialog.get())});
                    EXPECT_TRUE(inScene(dialog.get())) << "the caller's action decides";
                    break;
                case Effect::Ends:
                    break;
            }
            if (inScene(dialog.get())) {
                dialog->hide();
                frames(kHideFrames);
            }
        }
    }
}

TEST_F(DialogFactoryTest, InviteWaitingContentFollowsTheButton) {
    engine::RefPtr<InfoDialog> dialog(DialogFactory::createInviteWaitingDialog("Tank Ace", nullptr, {}));
    ASSERT_NE(dialog->getWaitingText(), nullptr);
    ASSERT_NE(dialog->getWaitingSpinner(), nullptr);
    EXPECT_EQ(dialog->getButtonCount(), 1) << "the cancel button came first";
    // The content text exists, and MessageDialogs finds its key, but in this dialog it is hidden.
    EXPECT_FALSE(dialog->getContentText()->isVisible());
}

TEST_F(DialogFactoryTest, BoosterPurchaseRunsTheCoinAndFreeActions) {
    engine::RefPtr<InfoDialog> dialog(
        DialogFactory::createBuyItemDialog(2, "booster_item_key", "150", "coin-2.png", noting("coin"), noting("free")));
    ASSERT_NE(dialog.get(), nullptr);
    EXPECT_EQ(dialog->getContentText()->getKey(), std::optional<std::string>("shop_buy_item_key"));
    EXPECT_EQ(dialog->getCoinButton()->getTitleText(), "150");
    EXPECT_TRUE(dialog->getCancellable());
    dialog->show(Top);
    frames(kShowFrames);
    tapNode(dialog->getCoinButton());
    // No frames run between the two taps, so the coin tap must leave the free button able to
    // answer at once.
    tapNode(dialog->getFreeButton());
    EXPECT_EQ(actions_, (std::vector<std::string>{"coin", "free"}));
}

// The table holds all four pairings of the flag and the way out. In each row closes equals
// cancellable: the flag decides, and the way out makes no difference.
TEST_F(DialogFactoryTest, AQuestionWithoutButtonsClosesOnlyByOutsideTapOrBackKeyWhenCancellable) {
    const struct {
        bool cancellable;
        bool backKey;
        bool closes;
    } rows[] = {{true, false, true}, {true, true, true}, {false, false, false}, {false, true, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.cancellable ? "cancellable" : "not cancellable") + (row.backKey ? ", back" : ", tap"));
        engine::RefPtr<InfoDialog> dialog(
            DialogFactory::createQuestionDialog("shop_buy_item_key", row.cancellable, "", {}, "", {}));
        ASSERT_NE(dialog.get(), nullptr);
        EXPECT_EQ(dialog->getButtonCount(), 0);
        dialog->show(Top);
        frames(kShowFrames);
        if (row.backKey) {
            pressBack();
        } else {
            tapAt({5.f, 5.f});
        }
        frames(kHideFrames);
        EXPECT_EQ(!inScene(dialog.get()), row.closes);
        // A dialog that refused to close is taken down here, with the flag lifted before hide(),
        // so it does not cover the next row's.
        if (inScene(dialog.get())) {
            dialog->setCancellable(true);
            dialog->hide();
            frames(kHideFrames);
        }
    }
}

// A test to itself because the tap ends the director, which the dialogs of a table loop would
// still need.
TEST_F(DialogFactoryTest, ExitQuestionsYesEndsTheApplication) {
    engine::RefPtr<InfoDialog> dialog(DialogFactory::createExitDialog());
    dialog->show(Top);
    frames(kShowFrames);
    // Slot 0 is yes: the table in MessageDialogs expects exit_dialog_yes_key there.
    tapNode(dialog->getSlotButton(0));
    frame();
    EXPECT_TRUE(director_->isEnded());
}

// The build's resources without the layout file, as a folder of the test's own.
class MissingLayoutTest : public DialogTest {
protected:
    // The base set-up comes first because it loads its sheets from the build's resources; with the
    // root already moved it would look in the empty folder.
    void SetUp() override {
        DialogTest::SetUp();
        namespace fs = std::filesystem;
        // The process id keeps two test processes running side by side from sharing one folder and
        // deleting it under each other.
        empty_ = fs::temp_directory_path() / ("fortara-no-layouts-" + std::to_string(::getpid()));
        fs::create_directories(empty_ / "interfaces");
        auto* files = engine::FileUtils::getInstance();
        files->setDefaultResourceRootPath(empty_.string() + "/");
        // Without the purge, paths remembered from the set-up could still lead to the build's
        // files.
        files->purgeCachedEntries();
    }
    void TearDown() override {
        std::filesystem::remove_all(empty_);
        DialogTest::TearDown();
    }
    std::filesystem::path empty_;
};

// With no layout to build from, each function must return null, run no action and leave the scene
// as it was.
TEST_F(MissingLayoutTest, EveryFunctionAnswersNull) {
    int runs = 0;
    const FactoryRows rows = everyFunction([&runs](InfoDialog*) { ++runs; });
    for (const auto& [name, make] : rows) {
        SCOPED_TRACE(name);
        EXPECT_EQ(make(), nullptr);
    }
    // Two frames give anything the calls might have scheduled a chance to run before the counts
    // are read.
    frames(2);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(scene_->getChildrenCount(), 0u) << "nothing was shown";
}

// Every function builds its dialog from the build's layout files over a plain scene. Last in
// this file: once the two pre-match rooms have been built and not shown, a later test's second
// tap within one frame goes unanswered (the game shows every room it builds).
class EveryDialogTest : public DialogTest {};

TEST_F(EveryDialogTest, EveryFunctionGivesItsDialog) {
    // As the game searches: the layout files read by their bare names.
    auto* files = engine::FileUtils::getInstance();
    const std::vector<std::string> before = files->getSearchPaths();
    std::vector<std::string> paths = before;
    // The two folders go in front, so a bare layout name is looked for in map, then in interfaces,
    // and after that along the paths set before.
    paths.insert(paths.begin(), {"map", "interfaces"});
    files->setSearchPaths(paths);
    files->purgeCachedEntries();
    for (const auto& [name, make] : everyFunction([](InfoDialog*) {})) {
        SCOPED_TRACE(name);
        EXPECT_NE(make(), nullptr);
        frames(1);
    }
    // The purge follows the restored paths, so that names found through the two extra folders are
    // not answered from memory afterwards.
    files->setSearchPaths(before);
    files->purgeCachedEntries();
}

}  // namespace
}  // namespace fortara_test
