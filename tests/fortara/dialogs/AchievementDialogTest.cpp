// The achievements dialog opened from the real main menu: its rows by progress, the claim
// sequences of each row with their coins, saved writes, messages and events, the go presses
// through the menu, the availability test behind the menu's badge, a hand-edited goal index,
// and the dialog as a finger and the back key meet it.
#include "dialogs/AchievementDialog.h"

#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "constants/Achievements.h"
#include "dialogs/InfoDialog.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "fortara/scenes/MenuFixture.h"
#include "iap/GStoreAssets.h"
#include "iap/IAPManager.h"
#include "managers/SavedTables.h"
#include "qv/stagekit/QVDataHandler.h"
#include "sprites/MultilingualButton.h"
#include "sprites/MultilingualText.h"

namespace fortara_test {
namespace {

using fortara::AchievementDialog;
using fortara::InfoDialog;
using nlohmann::json;

constexpr int kRows = AchievementDialog::kRowCount;

// Counts entries, not occurrences: a line that holds the text twice still counts once.
std::size_t linesWith(const std::vector<android::LogEntry>& entries, const std::string& text) {
    return static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(), [&](const android::LogEntry& entry) {
        return entry.text.find(text) != std::string::npos;
    }));
}

// Every event with what the purchase and reward events carry:
// "action category result [sink] [source] name value".
class RewardEvents : public fortara::AnalyticsInterface {
public:
    // Keeps a reference to the caller's list, which must therefore live as long as this object is
    // in use. Only the Bundle form of trackEvent records anything; the other calls are dropped.
    explicit RewardEvents(Calls& events) : events_(events) {}
    void trackScreen(const std::string&) const override {}
    void trackEvent(const std::string&, const std::string&, const std::string&, float) const override {}
    void trackEvent(const fortara::Bundle& b) override {
        using Key = fortara::config::analytics::defaultvalue::KEYS;
        // The two names are joined without a space, so the line reads well when an event fills
        // just one of them. A claim of 5 coins gives "track_iap dialog_achievement iap_buy_done []
        // [source_coin] achievement_reward 5". The value loses any fraction in the cast.
        events_.push_back(b.getDataByKey(Key::Action) + " " + b.getDataByKey(Key::Category) + " " +
                          b.getDataByKey(Key::Result) + " [" + b.getDataByKey(Key::SinkType) + "] [" +
                          b.getDataByKey(Key::SourceType) + "] " + b.getDataByKey(Key::IapName) +
                          b.getDataByKey(Key::RewardName) + " " + std::to_string(static_cast<int>(b.getValue())));
    }
    void trackGameStart(const std::string&, const std::string&) const override {}
    void trackGameEnd(const std::string&, const std::string&, std::int32_t) const override {}
    void trackConversion(const std::string&) const override {}
    void setUserProperty(const std::string&, const std::string&) const override {}

private:
    Calls& events_;
};

class AchievementTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // A fatal assertion leaves only the function it is in, so a failed base set-up would
        // otherwise run on into the lines below with a half-built fixture.
        if (HasFatalFailure()) {
            return;
        }
        fortara::ServiceLocator::registerAnalytics(std::make_unique<RewardEvents>(rewards_));
        fortara::IAPManager::getInstance().initialize();
        // Counts writes of the achievements table alone, so a write under another id does not
        // disturb the expected number.
        writes_.setCallback(qv::DataHandler::SetCallback([this](qv::DataId id, const std::string&, const std::string&) {
            if (id == fortara::saved::Achievements::id) {
                ++tableWrites_;
            }
        }));
    }

    // The first-run table with rows changed by the test.
    static json firstRun() { return fortara::SavedTables::firstRunAchievements(); }
    // Goes through qv::set like the dialog's own writes, so each call here also raises
    // tableWrites_.
    static void store(const json& table) { qv::set<fortara::saved::Achievements>(fortara::SavedTables::store(table)); }
    // Parses the saved text anew on each call, so a comparison with it tests what was stored and
    // not the copy the dialog holds.
    static json stored() { return json::parse(qv::get<fortara::saved::Achievements>()); }
    static int coins() {
        return fortara::IAPManager::getInstance().getItemBalance(std::string(fortara::GStoreAssets::CoinCurrencyItemId));
    }

    // Searches depth first. At each child the button itself is tested before its subtree, and the
    // first exact match wins. The type is checked too, so another kind of node with the same name
    // is passed over. Null means that nothing below the node matched; the node itself is not
    // tested.
    static engine::ui::Button* findButton(engine::Node* node, const std::string& name) {
        for (engine::Node* child : node->getChildren()) {
            if (auto* button = dynamic_cast<engine::ui::Button*>(child); button && button->getName() == name) {
                return button;
            }
            if (engine::ui::Button* found = findButton(child, name)) {
                return found;
            }
        }
        return nullptr;
    }

    // The menu after its entry, then its achievement button pressed by a finger and the dialog's
    // show run; the dialog on top, or none.
    AchievementDialog* openFromMenu() {
        if (!openMenu()) {
            return nullptr;
        }
        runEntry();
        return pressAchievementButton();
    }
    AchievementDialog* pressAchievementButton() {
        engine::ui::Button* button = findButton(menu(), "onAchievementClicked");
        // EXPECT with a return of its own, because an ASSERT cannot be used in a function that
        // returns a value. The caller gets null and asserts on that.
        EXPECT_NE(button, nullptr);
        if (!button) {
            return nullptr;
        }
        tapNode(button);
        run(0.5f);
        return top<AchievementDialog>();
    }

    // The "+N" message the last claim put on top, hidden again so the next press reaches the dialog.
    std::string takeRewardMessage() {
        run(0.4f);
        auto* message = top<InfoDialog>();
        if (!message) {
            return "no message";
        }
        // Copied before the message is hidden, so the text does not depend on the node staying
        // alive through the frames below.
        std::string text = message->getContentText()->getString();
        // The picture is folded into the returned text: a message without the coin frame comes
        // back with a suffix, and the caller's single comparison with "+N" then fails and says
        // why.
        const bool coin = message->getPurchaseType() == fortara::PurchaseType::Frame &&
                          message->getPurchaseSprite()->isFrameDisplayed(
                              engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("coin-2.png"));
        message->hide();
        run(0.3f);
        return coin ? text : text + " without the coin";
    }

    // The key is optional. The fixed text stands in for an absent one, since reading an empty
    // optional would be undefined.
    static std::string title(const AchievementDialog* dialog, int row) {
        const auto& key = dialog->getButton(row)->getKey();
        return key ? *key : "no key";
    }

    qv::DataHandler writes_{qv::DataHandler::LowestPriority};
    // Starts at 0 for each test and is set back to 0 just before an action whose writes are
    // counted.
    int tableWrites_ = 0;
    // The purchase and reward events with all they carry; the menu's fixture keeps the others.
    Calls rewards_;
};

// The five rows cover a goal not reached, just reached, passed, claimed, and short by one. The bar
// is 76 wide when full and stops there: 3/10 gives 22.8, while 30/10 gives 76 although its label
// still reads "30/10". Rows 2 and 3 have the same numbers and differ only in IsDone, which turns
// an enabled claim button into a disabled done button.
TEST_F(AchievementTest, RowsShowProgressGoalRewardAndTheirButton) {
    struct Case {
        int present, goal;
        bool done;
        const char* title;
        bool enabled;
        float barWidth;
        const char* progress;
    };
    // One case a row, so one opening shows them all.
    const Case cases[kRows] = {
        {3, 10, false, "button_go_key", true, 76.f * 0.3f, "3/10"},
        {10, 10, false, "button_claim_key", true, 76.f, "10/10"},
        {30, 10, false, "button_claim_key", true, 76.f, "30/10"},
        {30, 10, true, "button_done_key", false, 76.f, "30/10"},
        {9, 10, false, "button_go_key", true, 76.f * 0.9f, "9/10"},
    };
    json table = firstRun();
    for (int row = 0; row < kRows; ++row) {
        table[row]["ProcessPresent"] = cases[row].present;
        table[row]["ProcessMax"] = cases[row].goal;
        table[row]["IsDone"] = cases[row].done;
        // Rewards 40 to 44 differ by row, so a label bound to the wrong row would show.
        table[row]["Reward"] = 40 + row;
    }
    store(table);
    AchievementDialog* dialog = openFromMenu();
    ASSERT_NE(dialog, nullptr);
    for (int row = 0; row < kRows; ++row) {
        SCOPED_TRACE(row);
        const Case& c = cases[row];
        EXPECT_EQ(title(dialog, row), c.title);
        EXPECT_EQ(dialog->getButton(row)->isEnabled(), c.enabled);
        EXPECT_FLOAT_EQ(dialog->getProgressBar(row)->getContentSize().width, c.barWidth);
        EXPECT_FLOAT_EQ(dialog->getProgressBar(row)->getContentSize().height, 6.f);
        EXPECT_EQ(dialog->getProgressLabel(row)->getString(), c.progress);
        EXPECT_EQ(dialog->getRewardLabel(row)->getString(), std::to_string(40 + row));
        // The text key carries the row number and the goal is passed as a format argument. The
        // search for "10" then proves that the argument reached the displayed string.
        fortara::MultilingualText* text = dialog->getDescription(row);
        EXPECT_EQ(text->getKey(), std::optional<std::string>("achievement_dialog_content_" + std::to_string(row)));
        EXPECT_EQ(text->getFormatArguments(), std::optional<std::vector<std::string>>({"10"}));
        EXPECT_NE(text->getString().find("10"), std::string::npos) << "the goal shows in the text";
    }
    // store() accounts for the one write, so opening the dialog must not save anything.
    EXPECT_EQ(tableWrites_, 1) << "only the test's own write";
}

// Claims a row again and again through its handler until its progress no longer reaches a goal or
// the goals run out. Each claim must pay once, save once, send two events and show one message.
TEST_F(AchievementTest, ClaimsPayEachRewardOnceAndMoveToTheNextGoal) {
    struct Case {
        const char* name;
        int row;
        int present;
        std::vector<int> pays;
        int goalAfter;
        bool doneAfter;
        const char* titleAfter;
    };
    // pays has one entry per expected claim, so its length is also the number of presses. Tanks
    // with progress 250 pay 5, 10 and 15 and then wait at goal 1000. The parentheses in
    // std::vector<int>(15, 10) make fifteen tens; braces would make a list of two numbers.
    const std::vector<Case> cases = {
        {"tanks, every goal", 0, 100000, {5, 10, 15, 20, 25, 30}, 25000, true, "button_done_key"},
        {"stages, every goal", 1, 1000, {10, 15, 20, 25, 30, 35, 40, 45, 50}, 250, true, "button_done_key"},
        {"upgrades, every goal", 2, 1000, {5, 5, 5, 5, 5, 5, 5, 5, 5}, 200, true, "button_done_key"},
        {"stars, every goal", 3, 1000, std::vector<int>(15, 10), 750, true, "button_done_key"},
        {"PvP, every goal", 4, 1000, {5, 5, 5, 5, 5}, 500, true, "button_done_key"},
        {"stars, the first goal at 9", 3, 9, {10}, 50, false, "button_go_key"},
        {"tanks past two goals", 0, 250, {5, 10, 15}, 1000, false, "button_go_key"},
    };
    // Each case writes a fresh first-run table and opens the dialog anew, but the coin balance
    // carries over from case to case. Payments are therefore checked as differences.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json table = firstRun();
        table[c.row]["ProcessPresent"] = c.present;
        store(table);
        AchievementDialog* dialog = openFromMenu();
        ASSERT_NE(dialog, nullptr);
        for (std::size_t i = 0; i < c.pays.size(); ++i) {
            SCOPED_TRACE("claim " + std::to_string(i + 1));
            const int pay = c.pays[i];
            const bool last = i + 1 == c.pays.size();
            EXPECT_EQ(title(dialog, c.row), "button_claim_key");
            const int before = coins();
            // Clears the counts after the opening and any earlier claim, so that the expectations
            // below see this claim alone.
            tableWrites_ = 0;
            rewards_.clear();
            dialog->onButtonClicked(AchievementDialog::goalsOf(c.row), AchievementDialog::rewardStepOf(c.row), c.row);
            EXPECT_EQ(coins(), before + pay);
            EXPECT_EQ(tableWrites_, 1);
            const std::string n = std::to_string(pay);
            // The whole list is compared, so a third event or a changed order fails as well.
            EXPECT_EQ(rewards_, (Calls{"track_iap dialog_achievement iap_buy_done [] [source_coin] achievement_reward " + n,
                                      "track_reward dialog_achievement reward_claim [] [] reward_coin " + n}));
            // Also takes the message off the dialog, which must be done before the next round.
            EXPECT_EQ(takeRewardMessage(), "+" + n);
            if (!last) {
                EXPECT_EQ(title(dialog, c.row), "button_claim_key") << "still reached";
            }
        }
        // Read from storage after the last claim. ProcessMax holds the next goal, or the last one
        // when the row is done, and the progress is not used up by claiming.
        const json row = stored()[c.row];
        EXPECT_EQ(row["ProcessMax"], c.goalAfter);
        EXPECT_EQ(row["IsDone"], c.doneAfter);
        EXPECT_EQ(row["ProcessPresent"], c.present) << "a claim leaves the progress";
        // The dialog works on its own copy of the table, which must not drift from the saved one.
        EXPECT_EQ(dialog->getAchievements(), stored());
        EXPECT_EQ(title(dialog, c.row), c.titleAfter);
        EXPECT_EQ(dialog->getButton(c.row)->isEnabled(), !c.doneAfter);
        if (c.doneAfter) {
            EXPECT_FLOAT_EQ(dialog->getProgressBar(c.row)->getContentSize().width, 76.f);
            // A done row pays nothing more, even when its handler is reached some other way.
            const int before = coins();
            dialog->onButtonClicked(AchievementDialog::goalsOf(c.row), AchievementDialog::rewardStepOf(c.row), c.row);
            EXPECT_EQ(coins(), before);
            EXPECT_EQ(stored()[c.row], row);
        }
        // Hides the dialog and lets it go before the next case presses the menu's button again.
        dialog->hide();
        run(0.5f);
    }
}

// With a first-run table no row has reached its goal, so the same handler that pays a claim must
// take the go path: hide the dialog, then call the menu method named in the case.
TEST_F(AchievementTest, GoHidesTheDialogThenRunsTheMenusEntryForTheRow) {
    const struct {
        int row;
        const char* entry;
    } cases[] = {
        {0, "onStageClicked"}, {1, "onStageClicked"}, {2, "onTankUpgradeClicked"},
        {3, "onStageClicked"}, {4, "onMultiplayerClicked"},
    };
    // Reads the call back from the crash log lines, where the menu method leaves its signature.
    // The match is on the whole line, so the spelling must be exact.
    const auto crumbs = [](const std::string& entry) {
        const auto lines = javaSide().sent(kCrashLogTag);
        return std::count(lines.begin(), lines.end(), "void fortara::MenuLayer::" + entry + "()");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        store(firstRun());
        AchievementDialog* dialog = openFromMenu();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(title(dialog, c.row), "button_go_key");
        // Holds a reference so that the dialog can still be asked and pressed while it hides, and
        // so that no new dialog can take its address before the pointer comparison below.
        const engine::RefPtr<AchievementDialog> keep(dialog);
        // Three of the cases share onStageClicked and their lines add up in the log, so only the
        // increase is compared.
        const auto before = crumbs(c.entry);
        const int coinsBefore = coins();
        tableWrites_ = 0;
        events_.clear();
        dialog->onButtonClicked(AchievementDialog::goalsOf(c.row), AchievementDialog::rewardStepOf(c.row), c.row);
        // No frame has run since the press, so the menu's method must have been called from within
        // it and not after the hide transition.
        EXPECT_EQ(crumbs(c.entry), before + 1);
        EXPECT_FALSE(dialog->isActive()) << "hiding before the menu acts";
        // A second press while it hides does nothing more.
        dialog->onButtonClicked(AchievementDialog::goalsOf(c.row), AchievementDialog::rewardStepOf(c.row), c.row);
        EXPECT_EQ(crumbs(c.entry), before + 1);
        run(1.f);
        EXPECT_NE(topDialog(), dialog);
        EXPECT_EQ(tableWrites_, 0);
        EXPECT_EQ(coins(), coinsBefore);
        const bool toMap = std::string(c.entry) == "onStageClicked";
        EXPECT_EQ(opened("scene_map"), toMap ? 1u : 0u);
    }
}

// Calls the static test on the stored table alone; no menu or dialog is opened.
TEST_F(AchievementTest, AvailableOnlyWhileARowThatIsNotDoneHasReachedItsGoal) {
    // Takes the table by value, so the caller's stays as it was. Progress is set one past the
    // goal, which leaves IsDone as the only thing that keeps a row from counting.
    const auto doneAtGoal = [](json table) {
        for (auto& row : table) {
            row["IsDone"] = true;
            row["ProcessPresent"] = row["ProcessMax"].get<int>() + 1;
        }
        return table;
    };
    // Progress 5 is enough in row 4, while 8 in row 3 is one short: the claim test above is paid
    // for that row at 9.
    json oneReached = firstRun();
    oneReached[4]["ProcessPresent"] = 5;
    json oneShort = firstRun();
    oneShort[3]["ProcessPresent"] = 8;
    // Row 2 is already past its goal from the helper, so clearing its flag makes it the one row
    // that can be claimed.
    json oneOpenAmongDone = doneAtGoal(firstRun());
    oneOpenAmongDone[2]["IsDone"] = false;
    const struct {
        const char* name;
        json table;
        bool available;
    } cases[] = {
        {"fresh install", firstRun(), false},
        {"one row at its goal", oneReached, true},
        {"one row short of its goal", oneShort, false},
        {"every row done at its goal", doneAtGoal(firstRun()), false},
        {"one row not done among done ones", oneOpenAmongDone, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store(c.table);
        EXPECT_EQ(AchievementDialog::isAchievementAvailable(), c.available);
    }
}

// The tank row has six goals, at indexes 0 to 5. Index 40 is read as 5, so the claim finishes the
// row and leaves the stored goal 10 and reward 5 alone. Index -3 is read as 0, so the claim moves
// to index 1 with goal 50 and reward 5 + 5 = 10.
TEST_F(AchievementTest, AnIndexOffTheGoalListIsReadAsItsNearestEnd) {
    const struct {
        int index;
        int goalAfter;
        int indexAfter;
        bool doneAfter;
        int rewardAfter;
    } cases[] = {
        {40, 10, 5, true, 5},   // the last goal: the claim makes the row done
        {-3, 50, 1, false, 10},  // the first: the claim moves to the second goal
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        json table = firstRun();
        table[0]["IndexProcess"] = c.index;
        // Progress 20 reaches the stored goal of 10, so the claim is accepted in both cases and
        // pays the stored reward of 5.
        table[0]["ProcessPresent"] = 20;
        store(table);
        AchievementDialog* dialog = openFromMenu();
        ASSERT_NE(dialog, nullptr);
        const int before = coins();
        // Starts after the dialog has opened, so the single expected line must come from the claim
        // itself.
        android::ScopedLogCapture log(false);
        dialog->onButtonClicked(AchievementDialog::goalsOf(0), AchievementDialog::rewardStepOf(0), 0);
        EXPECT_EQ(linesWith(log.entries(), "\"IndexProcess\" " + std::to_string(c.index)), 1u);
        EXPECT_EQ(coins(), before + 5);
        const json row = stored()[0];
        EXPECT_EQ(row["ProcessMax"], c.goalAfter);
        EXPECT_EQ(row["IndexProcess"], c.indexAfter);
        EXPECT_EQ(row["IsDone"], c.doneAfter);
        EXPECT_EQ(row["Reward"], c.rewardAfter);
        EXPECT_EQ(stored().size(), 5u) << "no row lost";
        takeRewardMessage();
        dialog->hide();
        run(0.5f);
    }
}

TEST_F(AchievementTest, TheMenuButtonOpensItAtTopLevelAndEachRowButtonAnswersAFinger) {
    // Every row claimable once; the star row then waits for 50.
    json table = firstRun();
    for (int row = 0; row < kRows; ++row) {
        // Progress equal to the goal already counts as reached, so each row shows a claim button.
        table[row]["ProcessPresent"] = table[row]["ProcessMax"];
    }
    store(table);
    ASSERT_NE(openMenu(), nullptr);
    runEntry();
    events_.clear();
    // Starts before the press, so an assertion that fails while the dialog is loaded and bound is
    // caught below.
    android::ScopedLogCapture log(false);
    AchievementDialog* dialog = pressAchievementButton();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(linesWith(log.entries(), "assertion failed"), 0u);
    EXPECT_TRUE(dialog->getCancellable());
    EXPECT_EQ(dialog->getMenuLayer(), menu());
    EXPECT_EQ(events_, (Calls{"track_click / scene_menu / Achievement button",
                              "track_open / scene_menu / dialog_achievement"}));
    // The assertions on these pointers come first because the taps below use the buttons without
    // another check.
    for (int row = 0; row < kRows; ++row) {
        SCOPED_TRACE(row);
        ASSERT_NE(dialog->getButton(row), nullptr);
        ASSERT_NE(dialog->getDescription(row), nullptr);
        ASSERT_NE(dialog->getRewardLabel(row), nullptr);
        ASSERT_NE(dialog->getProgressLabel(row), nullptr);
        ASSERT_NE(dialog->getProgressBar(row), nullptr);
        EXPECT_TRUE(insideVisibleArea(worldRect(dialog->getButton(row))));
    }
    drawFrame();
    saveShot("achievements");

    // The first reward of each row in a first-run table, the same as the first payment in the
    // claim test above.
    const int pays[kRows] = {5, 10, 5, 10, 5};
    for (int row = 0; row < kRows; ++row) {
        SCOPED_TRACE(row);
        const int before = coins();
        const std::size_t sounds = clicks();
        // Unlike the tests above, this goes through a real touch, so it also proves that each
        // button sits where it is drawn and is bound to its own row.
        tapNode(dialog->getButton(row));
        EXPECT_EQ(coins(), before + pays[row]);
        EXPECT_EQ(clicks(), sounds + 1);
        EXPECT_EQ(takeRewardMessage(), "+" + std::to_string(pays[row]));
        EXPECT_EQ(topDialog(), dialog) << "a claim leaves it open";
    }
    // The star row is short of its next goal now: its finger goes to the stage entry.
    EXPECT_EQ(title(dialog, 3), "button_go_key");
    events_.clear();
    tapNode(dialog->getButton(3));
    run(1.5f);
    EXPECT_NE(topDialog(), dialog);
    EXPECT_EQ(opened("scene_map"), 1u);
}

// Runs twice, since each way of closing needs a dialog of its own.
TEST_F(AchievementTest, TheBackKeyAndATapOutsideCloseIt) {
    for (const bool back : {true, false}) {
        SCOPED_TRACE(back ? "back key" : "tap outside");
        AchievementDialog* dialog = openFromMenu();
        ASSERT_NE(dialog, nullptr);
        const engine::RefPtr<AchievementDialog> keep(dialog);
        if (back) {
            pressBack();
        } else {
            // A point near the corner of the design area, converted because the view takes touches
            // in frame pixels. Began and ended share one touch id and one place, which makes it a
            // tap.
            const engine::Vec2 corner = toFramePixel({2.f, 2.f});
            view_->handleTouchBegan(1, corner);
            view_->handleTouchEnded(1, corner);
        }
        run(0.5f);
        EXPECT_EQ(topDialog(), nullptr);
        EXPECT_EQ(opened("dialog_exit"), 0u) << "the menu did not take the back key";
    }
}

}  // namespace
}  // namespace fortara_test
