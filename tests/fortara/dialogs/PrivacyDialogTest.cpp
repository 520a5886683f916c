// The privacy-consent dialog from its layout file over a running scene: the policy page opened
// a moment after each Visit, the consent saved and the dialog closed by Accept, and no other
// way out.
#include "dialogs/PrivacyDialog.h"

#include <fortara/BuildSettings.h>

#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "fortara/dialogs/ConsentFixture.h"
#include "managers/Preferences.h"

namespace fortara_test {
namespace {

using fortara::PrivacyDialog;

constexpr std::size_t Top = qv::stagekit::Dialog::TopLevel;
// 0.1 s is six frames; the delay's first step comes a frame after the press.
constexpr int kBeforeVisit = 5;
// Bounds the last press's wait. The measured delay must be under this, so the page may open six or
// seven frames after its press.
constexpr int kVisitBy = 8;

class PrivacyDialogTest : public ConsentDialogTest {
protected:
    // Opens the dialog, waits out its show transition and clears the recorded sounds and clicks,
    // so a test counts only what its own presses cause. A failed load returns a null pointer,
    // because ASSERT macros need a void function; each caller therefore asserts the result again.
    engine::RefPtr<PrivacyDialog> showUp() {
        engine::RefPtr<PrivacyDialog> dialog(PrivacyDialog::openNode());
        EXPECT_NE(dialog.get(), nullptr);
        if (!dialog) {
            return dialog;
        }
        dialog->addDialogDidHideCallback([this](qv::stagekit::Dialog*) { ++didHide_; }, 0);
        dialog->show(Top);
        stepFrames(kShowFrames);
        EXPECT_TRUE(dialog->isActive());
        audio_.clear();
        clicks_.clear();
        return dialog;
    }
    fortara::MultilingualButton* visit(PrivacyDialog* dialog) {
        return buttonWithKey(dialog, "privacy_dialog_visit_key");
    }
    fortara::MultilingualButton* accept(PrivacyDialog* dialog) {
        return buttonWithKey(dialog, "privacy_dialog_accept_key");
    }

    // A count rather than a flag, so a second hide notice for one closing would show. Only dialogs
    // made by showUp() feed it.
    int didHide_ = 0;
};

TEST_F(PrivacyDialogTest, TheLayoutGivesTheDialogWithItsTwoButtonsAndFlags) {
    // Capturing starts before openNode(), so assertions logged while the layout loads are counted
    // too.
    android::ScopedLogCapture log(false);
    engine::RefPtr<PrivacyDialog> dialog(PrivacyDialog::openNode());
    ASSERT_NE(dialog.get(), nullptr);
    EXPECT_EQ(linesWith(log.entries(ANDROID_LOG_ERROR), "assertion failed"), 0u);
    EXPECT_NE(visit(dialog.get()), nullptr);
    EXPECT_NE(accept(dialog.get()), nullptr);
    EXPECT_FALSE(dialog->getCancellable());
    EXPECT_TRUE(dialog->usePopOutTransition());
    EXPECT_TRUE(dialog->fadeBackground());
    EXPECT_FALSE(dialog->useTransition() || dialog->blurBackground() || dialog->isFullscreen());
}

TEST_F(PrivacyDialogTest, EachVisitOpensThePolicyPageATenthOfASecondAfterItsPress) {
    auto dialog = showUp();
    ASSERT_NE(dialog.get(), nullptr);
    std::vector<int> pressedAt;
    for (int press = 0; press < 3; ++press) {
        pressedAt.push_back(frame_);
        tapNode(visit(dialog.get()));
        stepFrames(kBeforeVisit);
        // Presses are spaced closer than the delay, so each page opens during the next press's
        // wait. With presses at frames 0, 5 and 10, the first page opens at 6 or 7: none is open
        // at frame 5, one at 10 and two at 15.
        EXPECT_EQ(opened_.size(), static_cast<std::size_t>(press)) << "press " << press << " not yet";
    }
    stepFrames(kVisitBy);
    // Must stop the test on a mismatch: the loop below indexes pressedAt, which has three entries,
    // by the size of opened_.
    ASSERT_EQ(opened_.size(), 3u);
    for (std::size_t i = 0; i < opened_.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(opened_[i].argv, (std::vector<std::string>{"xdg-open", fortara::settings::FORTARA_PRIVACY_POLICY_PAGE}));
        const int after = opened_[i].frame - pressedAt[i];
        EXPECT_GE(after, 6);
        EXPECT_LE(after, kVisitBy - 1);
    }
    EXPECT_EQ(effects8(), 3u);
    EXPECT_EQ(clicks_, (Calls(3, "dialog_privacy / Visit button")));
    EXPECT_TRUE(dialog->isActive());
    EXPECT_TRUE(inScene(dialog.get()));
    EXPECT_FALSE(qv::get<fortara::saved::PrivacyAccepted>());
}

TEST_F(PrivacyDialogTest, TheBackKeyAndATouchOutsideDoNothing) {
    auto dialog = showUp();
    ASSERT_NE(dialog.get(), nullptr);
    pressBack();
    tapAt({5.f, 5.f});
    // Waits longer than a hide takes, so a closing wrongly begun by either input would have
    // finished and be seen below.
    stepFrames(kHideFrames + 2);
    EXPECT_TRUE(dialog->isActive());
    EXPECT_TRUE(inScene(dialog.get()));
    EXPECT_EQ(didHide_, 0);
    EXPECT_TRUE(audio_.empty());
    EXPECT_TRUE(clicks_.empty());
    EXPECT_TRUE(opened_.empty());
    EXPECT_FALSE(qv::get<fortara::saved::PrivacyAccepted>());
}

TEST_F(PrivacyDialogTest, AcceptSavesTheConsentByTheEndOfTheFrameAndHides) {
    auto dialog = showUp();
    ASSERT_NE(dialog.get(), nullptr);
    // The entry must be absent beforehand, or finding it later would not prove that this press
    // wrote it.
    ASSERT_EQ(fileEntries().count("30"), 0u);
    tapNode(accept(dialog.get()));
    EXPECT_EQ(effects8(), 1u);
    EXPECT_EQ(clicks_, Calls{"dialog_privacy / Accept button"});
    // The dialog turns inactive at the press itself, while its hide notice and its removal from
    // the scene come only after the transition.
    EXPECT_FALSE(dialog->isActive());
    stepFrames(1);
    EXPECT_EQ(fileEntries()["30"], "1");
    EXPECT_EQ(didHide_, 0) << "the hide transition is still running";
    stepFrames(kHideFrames);
    EXPECT_EQ(didHide_, 1);
    EXPECT_FALSE(inScene(dialog.get()));
    // A second full wait shows that the hide notice does not come again.
    stepFrames(kHideFrames);
    EXPECT_EQ(didHide_, 1);
    EXPECT_TRUE(opened_.empty());
}

// A press while the dialog pops in (the manager would refuse the hide) or a second press while
// it pops out records nothing: the consent goes only with the dialog's closing.
TEST_F(PrivacyDialogTest, AcceptWhileTheDialogIsNotUpRecordsNothing) {
    // Built without showUp(), which would wait until the dialog is fully up; this test needs to
    // press during the transition.
    engine::RefPtr<PrivacyDialog> dialog(PrivacyDialog::openNode());
    ASSERT_NE(dialog.get(), nullptr);
    dialog->show(Top);
    stepFrames(2);
    android::ScopedLogCapture log(false);
    tapNode(accept(dialog.get()));
    stepFrames(kShowFrames);
    EXPECT_TRUE(dialog->isActive()) << "still up";
    EXPECT_FALSE(qv::get<fortara::saved::PrivacyAccepted>());
    EXPECT_TRUE(clicks_.empty());
    // The first tap closes the dialog and the second lands with no frames stepped between them
    // here, so just one click may be recorded.
    tapNode(accept(dialog.get()));
    tapNode(accept(dialog.get()));
    EXPECT_EQ(clicks_, Calls{"dialog_privacy / Accept button"});
    stepFrames(kHideFrames);
    EXPECT_FALSE(inScene(dialog.get()));
    EXPECT_EQ(linesWith(log.entries(ANDROID_LOG_ERROR), "assertion failed"), 0u) << "no refused hide";
}

}  // namespace
}  // namespace fortara_test
