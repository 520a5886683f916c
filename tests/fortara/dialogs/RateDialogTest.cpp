// The rate dialog over a running scene: five stars (click, rated at once, the store page once
// 0.1 s later while the dialog hides, then the thanks), fewer stars (rated, no page, the feedback
// form after the hide and one open event), and the ways out that save nothing.
#include "dialogs/RateDialog.h"

#include <string>
#include <vector>

#include "dialogs/DialogFactory.h"
#include "dialogs/FeedbackDialog.h"
#include "engine/platform/UrlOpener.h"
#include "fortara/BuildSettings.h"
#include "fortara/dialogs/DialogFixture.h"
#include "managers/Preferences.h"
#include "qv/stagekit/DialogManager.h"
#include "sprites/MultilingualText.h"

namespace fortara_test {
namespace {

using fortara::RateDialog;

constexpr std::size_t Top = qv::stagekit::Dialog::TopLevel;
// At six frames to 0.1 s these are 0.3 s for the show and 0.2 s for the hide. Tests wait two
// frames more than the hide, so that whatever follows it has opened.
constexpr int kShowFrames = 18;
constexpr int kHideFrames = 12;

// Open events as "category -> label".
class OpenEvents : public fortara::AnalyticsInterface {
public:
    // Keeps a reference to the caller's list and no copy, so that list has to live as long as this
    // object is in use.
    explicit OpenEvents(Calls& opens) : opens_(opens) {}
    void trackScreen(const std::string&) const override {}
    void trackEvent(const std::string&, const std::string&, const std::string&, float) const override {}
    void trackEvent(const fortara::Bundle& b) override {
        using Key = fortara::config::analytics::defaultvalue::KEYS;
        // Other actions are dropped, so an empty list means that no open event was sent, not that
        // there were no events at all.
        if (b.getDataByKey(Key::Action) == "track_open") {
            opens_.push_back(b.getDataByKey(Key::Category) + " -> " + b.getDataByKey(Key::Label));
        }
    }
    void trackGameStart(const std::string&, const std::string&) const override {}
    void trackGameEnd(const std::string&, const std::string&, std::int32_t) const override {}
    void trackConversion(const std::string&) const override {}
    void setUserProperty(const std::string&, const std::string&) const override {}

private:
    Calls& opens_;
};

class RateDialogTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // Registered after the base SetUp, so that this recorder is the one in place when the
        // dialogs run.
        fortara::ServiceLocator::registerAnalytics(std::make_unique<OpenEvents>(opens_));
        // Records the command line and reports success, so no browser is started and each opening
        // can be counted.
        engine::UrlOpener::setLauncherForTesting([this](const std::vector<std::string>& argv) {
            opened_.push_back(argv);
            return true;
        });
    }
    void TearDown() override {
        // The launcher holds a pointer to this fixture, so it has to be taken out before the
        // fixture goes.
        engine::UrlOpener::setLauncherForTesting({});
        DialogTest::TearDown();
    }

    engine::RefPtr<RateDialog> showRate() {
        engine::RefPtr<RateDialog> dialog(fortara::DialogFactory::createRateDialog());
        EXPECT_NE(dialog.get(), nullptr);
        if (dialog) {
            dialog->show(Top);
            // The dialog has to finish its show and become active before a test taps a star.
            frames(kShowFrames);
            EXPECT_TRUE(dialog->isActive());
        }
        return dialog;
    }
    // The stars are children of the "stars" row and are named star-1 to star-5. A missing row or
    // star gives null, which the tests assert on before tapping.
    static engine::Node* star(RateDialog* dialog, int number) {
        engine::Node* row = dialog->getChildByName("stars");
        return row ? row->getChildByName("star-" + std::to_string(number)) : nullptr;
    }
    static bool inScene(const qv::stagekit::Dialog* dialog) {
        return dialog->getContainer() && dialog->getContainer()->getParent();
    }
    static qv::stagekit::Dialog* topDialog() {
        auto manager = qv::stagekit::LegacyDialogManager::getInstance();
        return manager ? manager->getTopDialog() : nullptr;
    }
    static bool rated() { return qv::get<fortara::saved::Rated>(); }

    std::vector<std::vector<std::string>> opened_;
    Calls opens_;
};

TEST_F(RateDialogTest, FiveStarsRateOpenTheStorePageOnceWhileHidingThenThank) {
    auto dialog = showRate();
    ASSERT_NE(star(dialog.get(), 5), nullptr);
    tapNode(star(dialog.get(), 5));
    EXPECT_EQ(effects8(), 1u);
    // Checked before any frame has run, so the rating has to be saved in the tap and not after the
    // hide.
    EXPECT_TRUE(rated()) << "at once";
    frame();
    tapNode(star(dialog.get(), 5));  // a second tap while the hide runs
    EXPECT_EQ(effects8(), 1u) << "the second tap does nothing";

    int openedAtFrame = -1;
    bool hidingWhenOpened = false;
    // Looks at every frame, to catch both when the page opens and what the dialog is doing then.
    // The limit of 24 frames ends the loop if it never opens, and openedAtFrame then stays -1 and
    // fails the range below.
    for (int i = 1; i <= 2 * kHideFrames && openedAtFrame < 0; ++i) {
        frame();
        if (!opened_.empty()) {
            // One frame had already run between the two taps, hence the 1 added to i.
            openedAtFrame = i + 1;  // frames since the tap
            hidingWhenOpened = inScene(dialog.get()) && dialog->isLocked();
        }
    }
    // 0.1 s is six frames; the action first steps on the frame after the tap.
    EXPECT_GE(openedAtFrame, 6);
    EXPECT_LE(openedAtFrame, 8);
    EXPECT_TRUE(hidingWhenOpened);
    // The page opens about halfway through the 12 frames of the hide, so the rate dialog is still
    // on top here.
    EXPECT_EQ(topDialog(), dialog.get()) << "no thanks before the hide has finished";

    frames(kHideFrames + 2);
    EXPECT_FALSE(inScene(dialog.get()));
    auto* thanks = dynamic_cast<fortara::InfoDialog*>(topDialog());
    ASSERT_NE(thanks, nullptr);
    EXPECT_EQ(thanks->getContentText()->getString(), "THANKS!");
    // A whole second more gives a second opening the time to happen. The comparison below is with
    // the full list, so it would fail.
    frames(60);
    EXPECT_EQ(opened_, (std::vector<std::vector<std::string>>{{"xdg-open", fortara::settings::FORTARA_STORE_PAGE}}));
    EXPECT_TRUE(opens_.empty());
}

TEST_F(RateDialogTest, FewerStarsRateAndOpenTheFeedbackFormAfterTheHide) {
    // The rating, the sounds and the open events are reset for each star. The opened pages are
    // not, so the check for no store page covers all the rounds so far.
    for (int number = 1; number <= 4; ++number) {
        SCOPED_TRACE("star " + std::to_string(number));
        qv::set<fortara::saved::Rated>(false);
        audio_.clear();
        opens_.clear();
        auto dialog = showRate();
        ASSERT_NE(star(dialog.get(), number), nullptr);
        tapNode(star(dialog.get(), number));
        EXPECT_EQ(effects8(), 1u);
        EXPECT_TRUE(rated());
        EXPECT_TRUE(opens_.empty()) << "the event goes with the form, after the hide";
        EXPECT_EQ(topDialog(), dialog.get());

        frames(kHideFrames + 2);
        EXPECT_FALSE(inScene(dialog.get()));
        auto* feedback = dynamic_cast<fortara::FeedbackDialog*>(topDialog());
        ASSERT_NE(feedback, nullptr);
        EXPECT_EQ(opens_, Calls{"dialog_rate -> dialog_feed_back"});
        // These frames let the form finish its show, and they also run well past the 0.1 s after
        // which five stars would have opened the page.
        frames(kShowFrames);
        EXPECT_TRUE(opened_.empty()) << "no store page";
        feedback->hide();
        frames(kHideFrames + 2);
        // Nothing comes after the form, so the thanks belong to five stars alone.
        EXPECT_EQ(topDialog(), nullptr);
    }
}

// Both ways out run in one test with nothing reset between them, so the second round also shows
// that the first left no rating, page, event or click.
TEST_F(RateDialogTest, BackKeyAndOutsideTapHideWithoutRating) {
    for (const bool backKey : {true, false}) {
        SCOPED_TRACE(backKey ? "back key" : "outside tap");
        auto dialog = showRate();
        if (backKey) {
            pressBack();
        } else {
            tapAt({5.f, 5.f});
        }
        frames(kHideFrames + 2);
        EXPECT_FALSE(inScene(dialog.get()));
        EXPECT_EQ(topDialog(), nullptr) << "neither the thanks nor the form";
        // Half a second more, so that a page or a rating that came late would still be seen.
        frames(30);
        EXPECT_FALSE(rated());
        EXPECT_TRUE(opened_.empty());
        EXPECT_TRUE(opens_.empty());
        EXPECT_EQ(effects8(), 0u);
    }
}

}  // namespace
}  // namespace fortara_test
