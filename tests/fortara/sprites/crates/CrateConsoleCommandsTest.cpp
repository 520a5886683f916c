// The console's crate commands typed through its text box: a crate into the first free slot,
// a key of a kind, and the kinds each refuses with one warning line and no change.
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/EditBox.h"
#include "fortara/scenes/ScreenFixture.h"
#include "managers/Preferences.h"
#include "qv/stagekit/Console.h"
#include "sprites/CrateItem.h"

namespace fortara_test {
namespace {

using namespace fortara::saved;

// Types crate commands into the console's text box and, after each one, compares the saved slot
// and key strings and the number of warnings. SetUp shows a scene with its console switched on,
// and type() enters a line and presses return. The cases share one set of saved data that is not
// reset between them, so their order matters.
class CrateConsoleCommandsTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Set before the scene is created; the assertion below ends the test if no console came
        // with it, since type() uses the console without a check.
        fortara::SceneBase::setConsoleFlagForTesting(true);
        screen_ = fortara::SceneBase::create();
        show(screen_.get());
        ASSERT_NE(screen_->getConsole(), nullptr);
    }
    void TearDown() override {
        screen_ = nullptr;
        ScreenTest::TearDown();
    }
    void type(const std::string& line) {
        engine::ui::EditBox* box = screen_->getConsole()->getTextBox();
        box->setText(line);
        box->pressReturn();
    }

    engine::RefPtr<fortara::SceneBase> screen_;
};

TEST_F(CrateConsoleCommandsTest, CratesAndKeysByKindWithTheKindsOutOfRangeRefused) {
    struct Case {
        const char* line;
        const char* slots;
        const char* keys;
        bool refused;
    };
    // Each row expects the result of the rows before it: box 2 fills slot 0, box 0 fills slot 1,
    // and refused rows repeat the last text. Kind 5 is the free crate, already in the last slot,
    // so its row looks unchanged.
    const Case cases[] = {
        {"SET BOX 2", "[2,6,6,6,5]", "[0,0,0,0,0]", false},
        {"set box 0", "[2,0,6,6,5]", "[0,0,0,0,0]", false},
        {"SET BOX 5", "[2,0,6,6,5]", "[0,0,0,0,0]", false},
        {"SET BOX 9", "[2,0,6,6,5]", "[0,0,0,0,0]", true},
        {"SET BOX 6", "[2,0,6,6,5]", "[0,0,0,0,0]", true},
        {"SET BOX -1", "[2,0,6,6,5]", "[0,0,0,0,0]", true},
        {"SET KEY 4", "[2,0,6,6,5]", "[0,0,0,0,1]", false},
        {"SET KEY 0", "[2,0,6,6,5]", "[1,0,0,0,1]", false},
        {"SET KEY 5", "[2,0,6,6,5]", "[1,0,0,0,1]", true},
        {"SET KEY -1", "[2,0,6,6,5]", "[1,0,0,0,1]", true},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so warnings of earlier commands are not counted again.
        android::ScopedLogCapture capture(false);
        type(c.line);
        EXPECT_EQ(qv::get<CrateSlots>(), c.slots) << c.line;
        EXPECT_EQ(qv::get<CrateKeys>(), c.keys) << c.line;
        EXPECT_EQ(capture.entries(ANDROID_LOG_WARN).size(), c.refused ? 1u : 0u) << c.line;
    }
    // "SET BOX 5" put the free crate back locked.
    EXPECT_EQ(fortara::CrateItem::countBoxState(fortara::UnlockState::Ready), 0u);
}

}  // namespace
}  // namespace fortara_test
