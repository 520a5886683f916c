// The console's commands typed through its text box: lines to their effects on the saved items,
// letter case and spacing, arguments that are not numbers, and the numbers each command refuses.
#include <android/log/LogCapture.h>
#include <android/log.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "constants/TankCatalogue.h"
#include "engine/director/Transition.h"
#include "engine/ui/EditBox.h"
#include "iap/IAPManager.h"
#include "fortara/scenes/ScreenFixture.h"
#include "managers/Preferences.h"
#include "qv/stagekit/Console.h"
#include "scenes/TestController.h"

namespace fortara_test {
namespace {

using namespace fortara::saved;

// Each test types lines into the text box of a real screen's console and then reads the saved
// items, the wallet or the running scene. The saved values are set to known ones first where the
// outcome depends on them, so that a line which does nothing can be told from one that writes.
class ConsoleCommandsTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Set before the screen is created, since the test needs a screen that comes with a
        // console; the assertion below stops the set-up when there is none.
        fortara::SceneBase::setConsoleFlagForTesting(true);
        screen_ = fortara::SceneBase::create();
        show(screen_.get());
        ASSERT_NE(screen_->getConsole(), nullptr);
    }
    void TearDown() override {
        // Gives up the test's own reference first, so the screen is not held beyond the base
        // fixture's tear-down.
        screen_ = nullptr;
        ScreenTest::TearDown();
    }
    // As the developer types a line and presses send.
    void type(const std::string& line) {
        engine::ui::EditBox* box = screen_->getConsole()->getTextBox();
        box->setText(line);
        // Setting the text runs nothing yet; the return press hands the line to the console.
        box->pressReturn();
        EXPECT_EQ(box->getText(), "") << "the box is cleared after every line";
    }

    engine::RefPtr<fortara::SceneBase> screen_;
};

// Lies inside the range of every numbered command but is not the result any row sets, so reading 7
// afterwards means the item was left alone.
constexpr std::uint64_t kBefore = 7;

// A line can end in three ways: it sets its item, it is passed over in silence, or its number is
// refused with one warning. The value read and the number of warnings together tell these apart.
TEST_F(ConsoleCommandsTest, NumberedCommandsSetTheirItemsAndRefuseNumbersOutOfRange) {
    using Read = std::function<std::uint64_t()>;
    // The readers share one function type because each lambda has a type of its own, and the rows
    // need to point at any of them.
    const Read stage = [] { return qv::get<Stage>(); };
    const Read score = [] { return qv::get<Score>(); };
    const Read lives = [] { return qv::get<Lives>(); };
    const Read launches = [] { return qv::get<LaunchCount>(); };
    const Read ofVersion = [] { return qv::get<LaunchesOfVersion>(); };
    struct Case {
        const char* line;
        const Read* read;
        std::uint64_t expected;
        bool refused;  // one warning line
    };
    // Stages run from 1 to 250, while the other items refuse negative numbers. Leading digits are
    // enough, so 12ab gives 12; a missing number or plain letters change nothing and give no
    // warning. The last row lacks the word OPEN and so matches no command.
    const Case cases[] = {
        {"set level 12", &stage, 12, false},
        {"SET   LEVEL   250", &stage, 250, false},
        {"SET LEVEL 1", &stage, 1, false},
        {"SET LEVEL 12ab", &stage, 12, false},
        {"SET LEVEL", &stage, kBefore, false},
        {"SET LEVEL abc", &stage, kBefore, false},
        {"SET LEVEL 99999999999", &stage, kBefore, false},  // beyond int: no command takes it
        {"SET LEVEL 0", &stage, kBefore, true},
        {"SET LEVEL -1", &stage, kBefore, true},
        {"SET LEVEL 251", &stage, kBefore, true},
        {"SET SCORE 0", &score, 0, false},
        {"set score 1234", &score, 1234, false},
        {"SET SCORE -5", &score, kBefore, true},
        {"SET LIVES 9", &lives, 9, false},
        {"SET LIVES -1", &lives, kBefore, true},
        {"SET APP OPEN COUNT 4", &launches, 4, false},
        {"SET APP OPEN COUNT -4", &launches, kBefore, true},
        {"SET APP RATE OPEN COUNT 3", &ofVersion, 3, false},
        {"SET APP RATE OPEN COUNT -3", &ofVersion, kBefore, true},
        {"SET APP RATE COUNT 3", &ofVersion, kBefore, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // All five items go back to 7 before each row, so a value set by an earlier row cannot
        // pass for the result of this one.
        qv::set<Stage>(kBefore);
        qv::set<Score>(kBefore);
        qv::set<Lives>(kBefore);
        qv::set<LaunchCount>(kBefore);
        qv::set<LaunchesOfVersion>(kBefore);
        // Begins after the items are reset, so the warnings counted come from the typed line.
        android::ScopedLogCapture capture(false);
        type(c.line);
        EXPECT_EQ((*c.read)(), c.expected);
        EXPECT_EQ(capture.entries(ANDROID_LOG_WARN).size(), c.refused ? 1u : 0u);
    }
}

TEST_F(ConsoleCommandsTest, StageCommandsOpenAllOrAllButTheFirst) {
    type("unlock all level");
    for (std::uint64_t stage = 1; stage <= 250; ++stage) {
        // An assertion rather than an expectation: the first stage that is wrong ends the test
        // instead of filling the output with up to 250 failures.
        ASSERT_TRUE(qv::get<StageOpen>(stage)) << stage;
    }
    EXPECT_FALSE(qv::get<StageOpen>(std::uint64_t{251})) << "written past the last stage";

    type("LOCK ALL LEVEL");
    EXPECT_TRUE(qv::get<StageOpen>(std::uint64_t{1}));
    for (std::uint64_t stage = 2; stage <= 250; ++stage) {
        ASSERT_FALSE(qv::get<StageOpen>(stage)) << stage;
    }
    // Stage 1 is left as it stands, not written.
    qv::set<StageOpen>(false, std::uint64_t{1});
    // With stage 1 closed beforehand, a command that opened it on its way would be caught by the
    // next check.
    type("LOCK ALL LEVEL");
    EXPECT_FALSE(qv::get<StageOpen>(std::uint64_t{1}));
}

// The typed command writes the saved flag, and creating the next screen writes it again from the
// kind of build. In a release build ENABLE gives true until the new screen makes it false; in a
// developer build DISABLE gives false until the new screen makes it true.
TEST_F(ConsoleCommandsTest, DeveloperModeLastsUntilTheNextScreenTakesTheBuildsFlag) {
    for (bool release : {false, true}) {
        SCOPED_TRACE(release ? "release build" : "developer build");
        useReleaseBuild(release);
        type("ENABLE DEV MODE");
        EXPECT_TRUE(qv::get<DeveloperMode>());
        engine::RefPtr<fortara::SceneBase> next(fortara::SceneBase::create());
        EXPECT_EQ(qv::get<DeveloperMode>(), !release);

        type("disable dev mode");
        EXPECT_FALSE(qv::get<DeveloperMode>());
        next = fortara::SceneBase::create();
        EXPECT_EQ(qv::get<DeveloperMode>(), !release);
    }
}

TEST_F(ConsoleCommandsTest, WalletCommandsAddWhatTheyAreGivenAndRefuseNegativeCounts) {
    fortara::IAPManager& wallet = fortara::IAPManager::getInstance();
    wallet.initialize();
    const std::string coin = "coin_currency_item_id_key";
    const std::string helmet = "bonus_helmet_id_key";
    struct Case {
        const char* line;
        const std::string* itemId;
        // The change in the balance, not the balance itself. The command adds: the two rows with
        // 100 coins raise the balance by 100 each.
        std::int32_t added;
        bool refused;
    };
    const Case cases[] = {
        {"set coin 100", &coin, 100, false},
        {"SET   COIN   100", &coin, 100, false},
        {"SET COIN", &coin, 0, false},
        {"SET COIN abc", &coin, 0, false},
        {"SET COIN 12ab", &coin, 12, false},
        {"SET COIN 0", &coin, 0, false},
        {"SET COIN -5", &coin, 0, true},
        {"set helmet 3", &helmet, 3, false},
        {"SET HELMET -1", &helmet, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::int32_t before = wallet.getItemBalance(*c.itemId);
        android::ScopedLogCapture capture(false);
        type(c.line);
        // Compared as a difference, so the rows need no reset between them and whatever the wallet
        // held at the start does not matter.
        EXPECT_EQ(wallet.getItemBalance(*c.itemId) - before, c.added);
        EXPECT_EQ(capture.entries(ANDROID_LOG_WARN).size(), c.refused ? 1u : 0u);
    }
    // Written while the test's folder is there: the process-wide wallet outlives it.
    wallet.flush();
}

TEST_F(ConsoleCommandsTest, UnlockAllTanksOwnsEveryRowAndKeepsTheRest) {
    nlohmann::json before = store_->getDataTankOwners();
    ASSERT_EQ(before.size(), fortara::PlayerTankCount);
    // Every row is locked first, so each of them has to be changed by the command to pass.
    for (auto& row : before) {
        row["IsUnlock"] = false;
    }
    qv::set<TankOwners>(before.dump());

    type("unlock all tank");
    const std::string stored = qv::get<TankOwners>();
    // Parsing without exceptions turns damaged text into a value that is not an array, which the
    // next assertion reports.
    const nlohmann::json after = nlohmann::json::parse(stored, nullptr, false);
    ASSERT_TRUE(after.is_array());
    EXPECT_EQ(stored, after.dump()) << "not compact JSON";
    ASSERT_EQ(after.size(), fortara::PlayerTankCount);
    for (std::size_t row = 0; row < after.size(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(after[row]["IsUnlock"], true);
        // The row as it was, with the one field changed, is the whole expectation; a lost, added
        // or altered field makes the comparison fail.
        nlohmann::json expected = before[row];
        expected["IsUnlock"] = true;
        EXPECT_EQ(after[row], expected) << "another field changed";
    }
}

TEST_F(ConsoleCommandsTest, OpenTestSceneReplacesTheScreenWithTheTestList) {
    type("open   test scene");
    EXPECT_EQ(director_->getRunningScene(), screen_->getParent()) << "the scene changes with the next frame";
    frame();
    // While the change runs, the running scene is the transition itself, and the scene with the
    // test list is held inside it as the incoming one.
    auto* transition = dynamic_cast<engine::TransitionProgressOutIn*>(director_->getRunningScene());
    ASSERT_NE(transition, nullptr);
    EXPECT_FLOAT_EQ(transition->getDuration(), 0.5f);
    engine::Scene* next = transition->getInScene();
    ASSERT_NE(next, nullptr);
    ASSERT_EQ(next->getChildren().size(), 1u);
    EXPECT_NE(dynamic_cast<fortara::TestController*>(next->getChildren().front()), nullptr);
}

}  // namespace
}  // namespace fortara_test
