// The feedback form over a running scene: its text box as the container and the settings give
// it, the placeholder following the editing, Cancel and the ways out that do nothing, Submit's
// mail as the Java side receives it followed by the thanks, and layout files that lack the
// container or the placeholder.
#include "dialogs/FeedbackDialog.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "dialogs/DialogFactory.h"
#include "dialogs/RateDialog.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/EditBox.h"
#include "fortara/BuildSettings.h"
#include "fortara/dialogs/DialogFixture.h"
#include "qv/stagekit/DialogManager.h"
#include "sprites/MultilingualButton.h"
#include "sprites/MultilingualText.h"

namespace fortara_test {
namespace {

using engine::ui::EditBox;
using fortara::FeedbackDialog;

constexpr std::size_t Top = qv::stagekit::Dialog::TopLevel;
constexpr int kShowFrames = 18;
constexpr int kHideFrames = 12;

// showForm() opens a form, the static helpers find its buttons and mails, and expectSubmitMails()
// takes it through Submit to the thanks, which it leaves on top for the caller to hide.
class FeedbackDialogTest : public DialogTest {
protected:
    // Uses EXPECT because a function that returns a value cannot use gtest's ASSERT macros; when
    // the factory gives null, the caller gets an empty reference.
    engine::RefPtr<FeedbackDialog> showForm() {
        engine::RefPtr<FeedbackDialog> dialog(fortara::DialogFactory::createFeedbackDialog());
        EXPECT_NE(dialog.get(), nullptr);
        if (dialog) {
            dialog->show(Top);
            frames(kShowFrames);
            EXPECT_TRUE(dialog->isActive());
        }
        return dialog;
    }
    // The button bound to a handler, found by its title key.
    static engine::Node* button(FeedbackDialog* dialog, const std::string& key) {
        engine::Node* row = dialog->getChildByName("buttons");
        // Without a "buttons" node the loop runs over an empty list and the search ends in null.
        for (engine::Node* child : row ? row->getChildren() : std::vector<engine::Node*>{}) {
            auto* b = dynamic_cast<fortara::MultilingualButton*>(child);
            if (b && b->getKey() == key) {
                return b;
            }
        }
        return nullptr;
    }
    static engine::Node* submit(FeedbackDialog* d) { return button(d, "feedback_dialog_submit_key"); }
    static engine::Node* cancel(FeedbackDialog* d) { return button(d, "button_cancel_key"); }
    static bool inScene(const qv::stagekit::Dialog* dialog) {
        return dialog->getContainer() && dialog->getContainer()->getParent();
    }
    static qv::stagekit::Dialog* topDialog() {
        auto manager = qv::stagekit::LegacyDialogManager::getInstance();
        return manager ? manager->getTopDialog() : nullptr;
    }
    static std::vector<nlohmann::json> mails() {
        std::vector<nlohmann::json> parsed;
        for (const std::string& message : javaSide().sent("Utils_sendMail")) {
            // With exceptions switched off, a message that is not JSON becomes a discarded value,
            // so it still counts as one mail sent.
            parsed.push_back(nlohmann::json::parse(message, nullptr, false));
        }
        return parsed;
    }
    // Submits and expects one mail with that body, then the thanks once the form has hidden.
    void expectSubmitMails(FeedbackDialog* dialog, const std::string& body) {
        // Earlier rows of a test have sent mails of their own, so the check is for one more than
        // before.
        const std::size_t before = javaSide().sent("Utils_sendMail").size();
        const std::size_t clicks = effects8();
        ASSERT_NE(submit(dialog), nullptr);
        tapNode(submit(dialog));
        EXPECT_EQ(effects8(), clicks + 1);
        // One frame on, the form is on its way out but still the top dialog, so the second tap on
        // Submit meets it in the middle of its hide.
        frame();
        tapNode(submit(dialog));  // a second tap while the hide runs
        const auto sent = mails();
        ASSERT_EQ(sent.size(), before + 1) << "one mail, at the first tap";
        const nlohmann::json expected = {{"body", body},
                                         {"recipient", fortara::settings::FORTARA_FEEDBACK_ADDRESS},
                                         {"subject", "Zorvane"}};
        EXPECT_EQ(sent.back(), expected);
        EXPECT_EQ(topDialog(), dialog) << "no thanks before the hide has finished";
        // Two frames more than the hide is given elsewhere, for the thanks to open after it.
        frames(kHideFrames + 2);
        EXPECT_FALSE(inScene(dialog));
        auto* thanks = dynamic_cast<fortara::InfoDialog*>(topDialog());
        ASSERT_NE(thanks, nullptr);
        EXPECT_EQ(thanks->getContentText()->getString(), "THANKS!");
        // Lets the thanks finish showing, so the caller can hide it at once.
        frames(kShowFrames);
    }
};

TEST_F(FeedbackDialogTest, TheBoxCoversTheContainerWithTheFormsSettings) {
    auto dialog = showForm();
    EditBox* box = dialog->getEditBox();
    engine::Node* container = dialog->getEditboxContainer();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(container, nullptr);
    // The box is a child of the dialog and not of the container, so positions are compared in
    // world space, with 0.01 allowed for rounding. The left and top edges are compared because the
    // box hangs from its top-left corner, anchor (0, 1).
    const engine::Rect boxArea = worldRect(box);
    const engine::Rect containerArea = worldRect(container);
    const struct {
        const char* what;
        bool holds;
    } rows[] = {
        {"same size as the container", box->getContentSize() == container->getContentSize()},
        {"over the container", std::abs(boxArea.getMinX() - containerArea.getMinX()) < 0.01f &&
                                   std::abs(boxArea.getMaxY() - containerArea.getMaxY()) < 0.01f &&
                                   std::abs(boxArea.size.width - containerArea.size.width) < 0.01f &&
                                   std::abs(boxArea.size.height - containerArea.size.height) < 0.01f},
        {"anchored at its top-left corner", box->getAnchorPoint() == engine::Vec2(0.f, 1.f)},
        {"a child of the dialog", box->getParent() == dialog.get()},
        {"the dialog hears it", box->getDelegate() == dialog.get()},
        {"any text", box->getInputMode() == EditBox::InputMode::ANY},
        {"every character in capitals", box->getInputFlag() == EditBox::InputFlag::INITIAL_CAPS_ALL_CHARACTERS},
        {"the send key", box->getReturnType() == EditBox::KeyboardReturnType::SEND},
        {"Arial Bold", box->getFontName() == "Arial Bold.ttf"},
        {"at 14", box->getFontSize() == 14.f},
        {"light grey", box->getFontColor() == engine::Color4B(200, 200, 200, 255)},
        {"touches pass on", !box->isSwallowTouches()},
        {"the placeholder shows", dialog->getPlaceholder() && dialog->getPlaceholder()->isVisible()},
    };
    for (const auto& row : rows) {
        EXPECT_TRUE(row.holds) << row.what;
    }
}

// The placeholder shows while the box is empty and not being edited. The steps pass through
// editing, done with a text, editing again with the text removed, then done and empty.
TEST_F(FeedbackDialogTest, ThePlaceholderFollowsTheEditing) {
    auto dialog = showForm();
    EditBox* box = dialog->getEditBox();
    ASSERT_NE(box, nullptr);
    fortara::MultilingualText* placeholder = dialog->getPlaceholder();
    tapNode(box);
    ASSERT_TRUE(box->isEditing()) << "a tap on the box starts editing";
    EXPECT_FALSE(placeholder->isVisible());
    box->insertText("ok");
    box->pressReturn();
    EXPECT_FALSE(placeholder->isVisible()) << "a text is there";
    tapNode(box);
    // Two deletes for the two letters of "ok", so the box is empty while editing goes on; an empty
    // text alone does not bring the placeholder back.
    box->deleteBackward();
    box->deleteBackward();
    EXPECT_FALSE(placeholder->isVisible()) << "still editing";
    box->pressReturn();
    EXPECT_TRUE(placeholder->isVisible()) << "empty and done";
}

// Cancel plays its click and the form stays as it was; the back key and the tap outside do not
// even click, so the count stays at 1.
TEST_F(FeedbackDialogTest, CancelBackKeyAndOutsideTapLeaveTheFormUp) {
    auto dialog = showForm();
    ASSERT_NE(cancel(dialog.get()), nullptr);
    tapNode(cancel(dialog.get()));
    EXPECT_EQ(effects8(), 1u);
    pressBack();
    tapAt({5.f, 5.f});
    frames(kHideFrames + 2);
    EXPECT_TRUE(inScene(dialog.get()));
    EXPECT_TRUE(dialog->isActive());
    EXPECT_EQ(effects8(), 1u);
    EXPECT_TRUE(javaSide().sent("Utils_sendMail").empty());
}

// The greeting is the same in each row, even with nothing typed. "the tank stops" is mailed as
// "THE TANK STOPS" because the box turns its input into capitals; the typed line break and the
// accented capitals come through unchanged.
TEST_F(FeedbackDialogTest, SubmitMailsTheGreetingALineBreakAndTheText) {
    const struct {
        const char* name;
        std::string typed;
        std::string body;
    } rows[] = {
        {"empty", "", "Hello Velmora, \n"},
        {"accented", "ÇA VA? ÉTAPE 17 — ĐẾN\nSÃO PAULO", "Hello Velmora, \nÇA VA? ÉTAPE 17 — ĐẾN\nSÃO PAULO"},
        {"lower case", "the tank stops", "Hello Velmora, \nTHE TANK STOPS"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto dialog = showForm();
        ASSERT_NE(dialog->getEditBox(), nullptr);
        if (!row.typed.empty()) {
            dialog->getEditBox()->insertText(row.typed);
            dialog->getEditBox()->pressReturn();
        }
        expectSubmitMails(dialog.get(), row.body);
        topDialog()->hide();
        frames(kHideFrames + 2);
    }
}

// The build's layout with one change, read from a folder searched before the build's resources.
class ChangedLayoutTest : public FeedbackDialogTest {
protected:
    void SetUp() override {
        FeedbackDialogTest::SetUp();
        // A failed ASSERT in the base set-up returns from that function alone, so the failure has
        // to be asked for here.
        if (HasFatalFailure()) {
            return;
        }
        // Read before the folder joins the search paths, so this is the build's own layout.
        original_ = nlohmann::json::parse(
            engine::FileUtils::getInstance()->getStringFromFile(FeedbackDialog::kLayoutFile), nullptr, false);
        ASSERT_TRUE(original_.is_object());
        folder_ = std::filesystem::temp_directory_path() / ("fortara-feedback-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_ / "interfaces");
        engine::FileUtils::getInstance()->addSearchPath(folder_.string() + "/", true);
    }
    // The paths go back first and the remembered lookups are dropped next, so no name still leads
    // into the folder once it is deleted.
    void TearDown() override {
        engine::FileUtils::getInstance()->setSearchPaths({"fonts", "configs"});
        engine::FileUtils::getInstance()->purgeCachedEntries();
        std::filesystem::remove_all(folder_);
        FeedbackDialogTest::TearDown();
    }
    // Writes the layout after `change` has run on the root's children.
    void writeLayout(const std::function<void(nlohmann::json& children)>& change) {
        // Starts from the untouched layout each time, so the change of one row does not carry into
        // the next.
        nlohmann::json changed = original_;
        change(changed["root"]["children"]);
        engine::FileUtils::getInstance()->writeStringToFile(changed.dump(),
                                                            (folder_ / FeedbackDialog::kLayoutFile).string());
        // The same file name has been looked up before; without the purge the earlier result could
        // be used in place of the file just written.
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }
    static void dropMember(nlohmann::json& children, const std::string& member) {
        for (auto it = children.begin(); it != children.end(); ++it) {
            if (it->contains("member") && (*it)["member"]["name"] == member) {
                // Erasing makes the iterator unusable, so the function returns at once and drops
                // just the first match.
                children.erase(it);
                return;
            }
        }
        // A name that is not found fails the test, which would otherwise go on with an unchanged
        // layout.
        ADD_FAILURE() << "the layout has no " << member;
    }

    nlohmann::json original_;
    std::filesystem::path folder_;
};

// Either missing part is enough to leave the form without a box. The rest must still work:
// showing, Submit, the mail and the thanks.
TEST_F(ChangedLayoutTest, WithoutContainerOrPlaceholderTheFormHasNoBoxAndStillMails) {
    const struct {
        const char* name;
        std::function<void(nlohmann::json&)> change;
        std::size_t assertionLines;  // at binding
    } rows[] = {
        {"no container", [](nlohmann::json& c) { dropMember(c, "editboxContainer"); }, 0},
        {"no placeholder", [](nlohmann::json& c) { dropMember(c, "placeHolderText"); }, 0},
        {"the placeholder member on a plain node",
         [](nlohmann::json& c) {
             // Swaps the text for a plain node under the same member name, so binding finds a node
             // of the wrong class. This is the one row that expects an assertion line.
             dropMember(c, "placeHolderText");
             c.push_back({{"class", "Node"}, {"member", {{"name", "placeHolderText"}, {"target", "root"}}}});
         },
         1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeLayout(row.change);
        // Opened before the factory call, because the errors are logged while the dialog is being
        // built.
        android::ScopedLogCapture log(false);
        engine::RefPtr<FeedbackDialog> dialog(fortara::DialogFactory::createFeedbackDialog());
        ASSERT_NE(dialog.get(), nullptr);
        EXPECT_EQ(dialog->getEditBox(), nullptr);
        const auto errors = log.entries(ANDROID_LOG_ERROR);
        EXPECT_EQ(linesWith(errors, "createEditbox"), 1u);
        EXPECT_EQ(linesWith(errors, "assertion failed"), row.assertionLines);
        dialog->show(Top);
        frames(kShowFrames);
        // With no box to read, the body is the greeting alone, the same as for an empty text.
        expectSubmitMails(dialog.get(), "Hello Velmora, \n");
        topDialog()->hide();
        frames(kHideFrames + 2);
    }
}

// Both dialogs are checked as built, without being shown, and must agree on all six settings.
TEST_F(FeedbackDialogTest, FactoryBuildsBothDialogsWithTheirPresentation) {
    engine::RefPtr<fortara::RateDialog> rate(fortara::DialogFactory::createRateDialog());
    engine::RefPtr<FeedbackDialog> feedback(fortara::DialogFactory::createFeedbackDialog());
    ASSERT_NE(rate.get(), nullptr);
    ASSERT_NE(feedback.get(), nullptr);
    // The casts bring both pointers to the common base, since the elements of a braced list in a
    // range loop must share one type.
    for (const fortara::DialogBase* dialog : {static_cast<fortara::DialogBase*>(rate.get()),
                                              static_cast<fortara::DialogBase*>(feedback.get())}) {
        SCOPED_TRACE(dialog->getDescription());
        EXPECT_FALSE(dialog->useTransition());
        EXPECT_FALSE(dialog->blurBackground());
        EXPECT_TRUE(dialog->usePopOutTransition());
        EXPECT_FALSE(dialog->isFullscreen());
        EXPECT_TRUE(dialog->fadeBackground());
        EXPECT_TRUE(dialog->getCancellable());
    }
}

}  // namespace
}  // namespace fortara_test
