// The rate prompt from its layout file over a running scene: its three answers, no other way
// out, a description bound to the wrong kind of node; the manager's tryShow and show, also over
// a layout that gives no prompt; and the console's command that opens it.
#include "dialogs/AppRateDialog.h"

#include <fortara/BuildSettings.h>

#include <string>
#include <vector>

#include "dialogs/PrivacyDialog.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/TempFolder.h"
#include "engine/ui/Text.h"
#include "fortara/dialogs/ConsentFixture.h"
#include "managers/AppRateManager.h"
#include "managers/Preferences.h"
#include "qv/stagekit/DialogManager.h"
#include "scenes/ConsoleCommands.h"
#include "sprites/MultilingualText.h"

namespace fortara_test {
namespace {

using fortara::AppRate;
using fortara::AppRateDialog;
using fortara::AppRateManager;

constexpr std::size_t Top = qv::stagekit::Dialog::TopLevel;
// The text keys double as the way to find a button: the layout gives them to the buttons and
// buttonWithKey looks them up.
constexpr const char* kRateKey = "app_rate_dialog_rate_key";
constexpr const char* kRemindKey = "app_rate_dialog_remind_key";
constexpr const char* kDeclineKey = "app_rate_dialog_decline_key";

// Adds to the consent fixture what the rate prompt needs: an initialized manager, layouts of the
// test's own, and helpers that bring up the prompt alone or over another dialog.
class AppRateDialogTest : public ConsentDialogTest {
protected:
    void SetUp() override {
        ConsentDialogTest::SetUp();
        javaSide().answer("Utils_getVersionCode", "12");
        // The launch does this once per process; the prompt's answers go through this manager.
        if (!AppRateManager::getInstance().isInitialized()) {
            AppRateManager::getInstance().initialize();
        }
    }
    void TearDown() override {
        // Drops any folder added by useLayouts. The cached lookups must go as well, or a later
        // test could still be led to a layout in a folder that no longer exists.
        engine::FileUtils::getInstance()->setSearchPaths({"fonts", "configs"});
        engine::FileUtils::getInstance()->purgeCachedEntries();
        ConsentDialogTest::TearDown();
    }

    static qv::stagekit::Dialog* topDialog() {
        auto manager = qv::stagekit::LegacyDialogManager::getInstance();
        return manager ? manager->getTopDialog() : nullptr;
    }
    // Layout files of the test's own, found before the build's.
    void useLayouts(const enginetest::TempFolder& folder) {
        engine::FileUtils::getInstance()->addSearchPath(folder.path(), true);
        // A layout file found earlier may be cached under its old path, so without this the folder
        // just added could be passed over.
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }
    // A dialog already up, so that a prompt asked for at a fixed level would wait under it and
    // only one asked for at the top level shows at once, at level 2.
    engine::RefPtr<fortara::PrivacyDialog> showUnderneath() {
        // Returned as an owning pointer, so the tests can compare the top dialog with it after the
        // prompt has gone.
        engine::RefPtr<fortara::PrivacyDialog> under(fortara::PrivacyDialog::openNode());
        EXPECT_NE(under.get(), nullptr);
        if (under) {
            under->show(Top);
            stepFrames(kShowFrames);
        }
        return under;
    }
    engine::RefPtr<AppRateDialog> showUp() {
        engine::RefPtr<AppRateDialog> prompt(AppRateDialog::openNode());
        EXPECT_NE(prompt.get(), nullptr);
        if (prompt) {
            prompt->show(Top);
            stepFrames(kShowFrames);
            EXPECT_TRUE(prompt->isActive());
        }
        // Clears sounds made while showing, so what a test finds in audio_ afterwards comes from
        // its own taps.
        audio_.clear();
        return prompt;
    }
};

// Loads the layout without showing it. An absent assertion line proves that the description was
// bound to a node of the expected kind.
TEST_F(AppRateDialogTest, TheLayoutBindsTheDescriptionAndGivesTheThreeButtons) {
    android::ScopedLogCapture log(false);
    engine::RefPtr<AppRateDialog> prompt(AppRateDialog::openNode());
    ASSERT_NE(prompt.get(), nullptr);
    EXPECT_EQ(linesWith(log.entries(ANDROID_LOG_ERROR), "assertion failed"), 0u);
    auto* description = dynamic_cast<fortara::MultilingualText*>(prompt->getDescriptionText());
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->getKey(), std::optional<std::string>("app_rate_dialog_content_key"));
    EXPECT_FALSE(description->getString().empty());
    for (const char* key : {kRateKey, kRemindKey, kDeclineKey}) {
        EXPECT_NE(buttonWithKey(prompt.get(), key), nullptr) << key;
    }
    // Not cancellable means that the back key and a touch outside do not close the prompt; a later
    // test tries both.
    EXPECT_FALSE(prompt->getCancellable());
    EXPECT_TRUE(prompt->usePopOutTransition());
    EXPECT_TRUE(prompt->fadeBackground());
    EXPECT_FALSE(prompt->useTransition() || prompt->blurBackground() || prompt->isFullscreen());
}

TEST_F(AppRateDialogTest, EachButtonRecordsItsAnswerAndHides) {
    const struct {
        const char* key;
        AppRate saved;
        bool storeOpened;
    } rows[] = {
        {kRateKey, AppRate::Rated, true},
        {kRemindKey, AppRate::RemindLater, false},
        {kDeclineKey, AppRate::Declined, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        // The answer and the opened pages outlast one pass, so both are reset or the previous
        // row's result could pass for this one's.
        qv::set<fortara::saved::RateState>(AppRate::Undecided);
        opened_.clear();
        auto prompt = showUp();
        ASSERT_NE(prompt.get(), nullptr);
        tapNode(buttonWithKey(prompt.get(), row.key));
        tapNode(buttonWithKey(prompt.get(), row.key));  // a second tap while it goes
        // Both taps make the click sound, so the second did reach the button. The store page count
        // below shows that it was nevertheless not acted on again.
        EXPECT_EQ(effects8(), 2u);
        EXPECT_EQ(qv::get<fortara::saved::RateState>(), row.saved);
        // The answer can be read back at once, but the check of the file waits one frame. There it
        // stands as the number of the enum value.
        stepFrames(1);
        EXPECT_EQ(fileEntries()["7"], std::to_string(static_cast<int>(row.saved)));
        if (row.storeOpened) {
            ASSERT_EQ(opened_.size(), 1u) << "once, whatever the taps";
            EXPECT_EQ(opened_[0].argv, (std::vector<std::string>{"xdg-open", fortara::settings::FORTARA_STORE_PAGE}));
        } else {
            EXPECT_TRUE(opened_.empty());
        }
        stepFrames(kHideFrames);
        EXPECT_FALSE(inScene(prompt.get()));
    }
}

TEST_F(AppRateDialogTest, TheBackKeyAndATouchOutsideDoNothing) {
    auto prompt = showUp();
    ASSERT_NE(prompt.get(), nullptr);
    pressBack();
    tapAt({2.f, 2.f});
    // Longer than a hide takes, so a hide started by either input would have finished and be seen
    // below.
    stepFrames(kHideFrames + 2);
    EXPECT_TRUE(prompt->isActive());
    EXPECT_TRUE(inScene(prompt.get()));
    EXPECT_TRUE(audio_.empty());
    EXPECT_EQ(qv::get<fortara::saved::RateState>(), AppRate::Undecided);
}

// The layout binds a Sprite to the description's member and puts a button after it. The wrong kind
// must give one failed assertion and a null member, and the button behind it must still be read
// and bound.
TEST_F(AppRateDialogTest, ADescriptionOfAnotherKindIsOneAssertionAndLoadingGoesOn) {
    enginetest::TempFolder folder;
    folder.put(AppRateDialog::kLayoutFile, R"({"root": {"class": "AppRateDialog",
        "properties": [{"name": "contentSize", "type": "size", "value": [200, 100]}],
        "children": [
            {"class": "Sprite", "member": {"name": "descriptionText", "target": "root"}},
            {"class": "MultilingualButton", "properties": [
                {"name": "contentSize", "type": "size", "value": [60, 30]},
                {"name": "position", "type": "position", "value": [100, 50]},
                {"name": "touchEnabled", "type": "check", "value": true},
                {"name": "block", "type": "block", "value": {"selector": "onDeclineButtonPressed", "target": "root"}}],
             "customProperties": [{"name": "multilingual_key", "value": "app_rate_dialog_decline_key"}]}]}})");
    useLayouts(folder);
    android::ScopedLogCapture log(false);
    engine::RefPtr<AppRateDialog> prompt(AppRateDialog::openNode());
    ASSERT_NE(prompt.get(), nullptr);
    std::size_t assertions = 0;
    // Counts the failed assertions and also checks their source, so one raised in another file
    // cannot pass for the expected one.
    for (const auto& entry : log.entries(ANDROID_LOG_ERROR)) {
        if (entry.text.find("assertion failed") != std::string::npos) {
            ++assertions;
            EXPECT_NE(entry.text.find("AppRateDialog.cpp"), std::string::npos) << entry.text;
        }
    }
    EXPECT_EQ(assertions, 1u);
    EXPECT_EQ(prompt->getDescriptionText(), nullptr);
    fortara::MultilingualButton* decline = buttonWithKey(prompt.get(), kDeclineKey);
    ASSERT_NE(decline, nullptr) << "the node after it was read";
    prompt->show(Top);
    stepFrames(kShowFrames);
    tapNode(decline);
    EXPECT_EQ(qv::get<fortara::saved::RateState>(), AppRate::Declined) << "its selector was bound";
    stepFrames(kHideFrames);
}

// tryShow asks canShow first, while show opens the prompt whatever the saved answer is. The last
// row proves this: the answer is Declined and canShow is false, yet the prompt comes up.
TEST_F(AppRateDialogTest, TryShowFollowsCanShowAndShowDoesNot) {
    const struct {
        const char* name;
        AppRate answer;
        bool viaTryShow;
        bool shown;
    } rows[] = {
        {"tryShow, undecided", AppRate::Undecided, true, true},
        {"tryShow, declined", AppRate::Declined, true, false},
        {"tryShow, rated", AppRate::Rated, true, false},
        {"show, declined", AppRate::Declined, false, true},
    };
    // With this dialog already up, level 2 is the sign that the prompt was opened at the top
    // level.
    const auto under = showUnderneath();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        qv::set<fortara::saved::RateState>(row.answer);
        // The stored time is put back as well, because the taps below record an answer and the
        // next row must not depend on it.
        qv::set<fortara::saved::RateDecisionTime>(0);
        ASSERT_EQ(AppRateManager::getInstance().canShow(), row.answer == AppRate::Undecided);
        // The callback refers to this vector, which lives for one pass. The prompt must therefore
        // be hidden completely before the pass ends, as the frames below ensure.
        std::vector<qv::stagekit::Dialog*> hidden;
        auto callback = [&hidden](qv::stagekit::Dialog* dialog) { hidden.push_back(dialog); };
        if (row.viaTryShow) {
            EXPECT_EQ(AppRateManager::getInstance().tryShow(callback), row.shown);
        } else {
            AppRateManager::getInstance().show(callback);
        }
        stepFrames(kShowFrames);
        auto* prompt = dynamic_cast<AppRateDialog*>(topDialog());
        EXPECT_EQ(prompt != nullptr, row.shown);
        if (!prompt) {
            EXPECT_EQ(topDialog(), under.get()) << "nothing else shown";
            continue;
        }
        EXPECT_EQ(prompt->getDialogLevel(), 2u);
        EXPECT_TRUE(prompt->isActive());
        tapNode(buttonWithKey(prompt, kRemindKey));
        EXPECT_TRUE(hidden.empty()) << "not before the hide transition";
        stepFrames(kHideFrames + 1);
        // Exactly one call, with the prompt itself. The pointer is compared by address and not
        // followed, since the dialog may be gone by now.
        EXPECT_EQ(hidden, std::vector<qv::stagekit::Dialog*>{prompt});
        EXPECT_EQ(topDialog(), under.get());
    }
}

// Both layouts are valid but have a plain Node as root, so openNode must give null instead of a
// node of the wrong class. The manager must then log the failure and leave the screen as it is.
TEST_F(AppRateDialogTest, ALayoutWhoseRootIsAnotherClassGivesNoDialogAndShowsNothing) {
    enginetest::TempFolder folder;
    const std::string otherRoot = R"({"root": {"class": "Node", "children": [{"class": "MultilingualText",
        "member": {"name": "descriptionText", "target": "root"}}]}})";
    folder.put(AppRateDialog::kLayoutFile, otherRoot);
    folder.put(fortara::PrivacyDialog::kLayoutFile, otherRoot);
    useLayouts(folder);
    EXPECT_EQ(AppRateDialog::openNode(), nullptr);
    EXPECT_EQ(fortara::PrivacyDialog::openNode(), nullptr);

    qv::set<fortara::saved::RateState>(AppRate::Undecided);
    ASSERT_TRUE(AppRateManager::getInstance().canShow());
    bool ran = false;
    // Starts after the direct openNode calls above, so the two expected lines are one from tryShow
    // and one from show.
    android::ScopedLogCapture log(false);
    // False although canShow was true just before: the result tells whether a prompt was shown,
    // not whether it was allowed. The callback must not run either, because nothing was there to
    // hide.
    EXPECT_FALSE(AppRateManager::getInstance().tryShow([&ran](qv::stagekit::Dialog*) { ran = true; }));
    AppRateManager::getInstance().show({});
    EXPECT_EQ(linesWith(log.entries(ANDROID_LOG_ERROR), "gives no AppRateDialog"), 2u);
    stepFrames(kShowFrames);
    EXPECT_EQ(topDialog(), nullptr);
    EXPECT_FALSE(ran);
}

TEST_F(AppRateDialogTest, TheConsolesOpenAppRateShowsThePromptAtTheTopLevel) {
    qv::set<fortara::saved::RateState>(AppRate::Declined);  // the console does not ask the policy
    // As in the manager's test, a dialog underneath makes level 2 prove the top level.
    const auto under = showUnderneath();
    const fortara::ConsoleCommands::Pools pools = fortara::ConsoleCommands::build();
    // The command is given as separate words. The answer was set to Declined above, so a prompt
    // that appears cannot have gone through canShow.
    ASSERT_TRUE(pools.plain->process({"OPEN", "APP", "RATE"}));
    stepFrames(kShowFrames);
    auto* prompt = dynamic_cast<AppRateDialog*>(topDialog());
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->getDialogLevel(), 2u);
    EXPECT_TRUE(prompt->isActive());
    tapNode(buttonWithKey(prompt, kDeclineKey));
    stepFrames(kHideFrames + 1);
    EXPECT_EQ(topDialog(), under.get());
}

}  // namespace
}  // namespace fortara_test

namespace fortara_test {
namespace {

// Both dialogs as drawn: the panel inside the window, every button inside the panel and clear
// of the others, and the texts drawn.
TEST_F(AppRateDialogTest, BothDialogsDrawTheirButtonsInsideThePanel) {
    const struct {
        const char* shot;
        std::vector<std::string> keys;
    } rows[] = {
        {"privacy-dialog", {"privacy_dialog_visit_key", "privacy_dialog_accept_key"}},
        {"app-rate-dialog", {kRateKey, kRemindKey, kDeclineKey}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shot);
        // The number of buttons picks the dialog: two for privacy, three for the rate prompt. A
        // row added here with another count would open the rate prompt.
        engine::RefPtr<qv::stagekit::Dialog> dialog(row.keys.size() == 2
                                                        ? static_cast<qv::stagekit::Dialog*>(fortara::PrivacyDialog::openNode())
                                                        : AppRateDialog::openNode());
        ASSERT_NE(dialog.get(), nullptr);
        dialog->show(Top);
        stepFrames(kShowFrames + 30);  // the elastic settles
        drawFrame();
        saveShot(row.shot);
        const engine::Rect panel = worldRect(dialog.get());
        EXPECT_TRUE(insideVisibleArea(panel));
        // A panel that failed to draw would leave one flat colour in its area.
        EXPECT_FALSE(allOneColour(pixelsUnder(panel)));
        std::vector<engine::Rect> boxes;
        for (const std::string& key : row.keys) {
            fortara::MultilingualButton* button = buttonWithKey(dialog.get(), key);
            ASSERT_NE(button, nullptr) << key;
            const engine::Rect box = worldRect(button);
            // For an upright rectangle two opposite corners are enough: if both lie inside the
            // panel, so does the rest.
            EXPECT_TRUE(panel.containsPoint({box.getMinX(), box.getMinY()}) &&
                        panel.containsPoint({box.getMaxX(), box.getMaxY()}))
                << key << " inside the panel";
            EXPECT_GT(inkBox(button).size.width, 0.f) << key << " draws";
            // Each button is compared with those before it, so every pair is tested once: with
            // three buttons 0 + 1 + 2 = 3 comparisons.
            for (const engine::Rect& other : boxes) {
                EXPECT_FALSE(box.intersectsRect(other)) << key;
            }
            boxes.push_back(box);
        }
        if (auto* prompt = dynamic_cast<AppRateDialog*>(dialog.get())) {
            EXPECT_GT(inkBox(prompt->getDescriptionText()).size.width, 0.f) << "the description draws";
        }
        // Each dialog is closed through one of its own buttons, because the rate prompt ignores
        // the back key and touches outside. It has to be gone before the next one is drawn.
        if (row.keys.size() == 3) {
            tapNode(buttonWithKey(dialog.get(), kRemindKey));
        } else {
            tapNode(buttonWithKey(dialog.get(), "privacy_dialog_accept_key"));
        }
        stepFrames(kHideFrames + 1);
    }
}

}  // namespace
}  // namespace fortara_test
