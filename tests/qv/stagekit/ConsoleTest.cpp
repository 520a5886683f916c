// The debug console: lines to words, command pools, and telling taps from drags.
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"
#include "fixtures/engine/EngineFixture.h"
#include "qv/stagekit/Console.h"

namespace qv {
namespace {

using Words = std::vector<std::string>;

TEST(ConsoleWordsTest, SplitAtWhiteSpaceAndUpperCased) {
    // Leading, trailing and repeated white space yields no empty words, so patterns can be
    // compared word by word.
    EXPECT_EQ(Console::splitWords("  add\tcoins   500 "), (Words{"ADD", "COINS", "500"}));
    EXPECT_EQ(Console::splitWords(""), Words{});
    EXPECT_EQ(Console::splitWords(" \t "), Words{});
    EXPECT_EQ(Console::splitWords("caf\xc3\xa9"), Words{"CAF\xc3\xa9"}) << "only ASCII letters change";
}

TEST(CommandPoolTest, MatchingAndArguments) {
    std::vector<std::string> ran;
    // The template argument is the type that the word at % is parsed into and handed to the
    // callback. A pool without one passes no value, and its % accepts words that are not numbers,
    // such as "ten".
    CommandPool<int> numbers;
    numbers.addCommand({"SET", "STAGE", "%"}, [&](const int& n) { ran.push_back("stage " + std::to_string(n)); });
    // Same pattern as the command above. The one added first wins, so this callback must not run.
    numbers.addCommand({"SET", "STAGE", "%"}, [&](const int&) { ran.push_back("second"); });
    numbers.addCommand({"set", "lives", "%"}, [&](const int&) { ran.push_back("lower case"); });
    CommandPool<> plain;
    plain.addCommand({"SET", "STAGE", "%"}, [&] { ran.push_back("plain"); });
    // An empty pattern matches an empty line and nothing longer; {"SET", "STAGE"} is still
    // refused.
    plain.addCommand({}, [&] { ran.push_back("empty"); });

    struct Case {
        Words words;
        bool numbersRan, plainRan;
        std::string ranFirst;
    };
    const Case cases[] = {
        {{"SET", "STAGE", "12"}, true, true, "stage 12"},
        {{"SET", "STAGE", "ten"}, false, true, "plain"},  // not a number: the command does not match
        {{"SET", "LIVES", "3"}, false, false, ""},         // a lower-case pattern never matches
        {{}, false, true, "empty"},
        {{"SET", "STAGE"}, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ranFirst);
        // Both pools write to this one log, so it is emptied for each case. numbers is processed
        // first, which puts its entry in front when both match.
        ran.clear();
        EXPECT_EQ(numbers.process(c.words), c.numbersRan);
        EXPECT_EQ(plain.process(c.words), c.plainRan);
        if (!c.ranFirst.empty()) {
            ASSERT_FALSE(ran.empty());
            EXPECT_EQ(ran.front(), c.ranFirst);
        }
        EXPECT_LE(ran.size(), 2u) << "each pool runs one command at most";
    }
}

class ConsoleTest : public engine::testing::EngineTest {
public:
    // With the anchor at the lower left corner, the 480 x 50 console covers x 0..480 and y
    // 100..150. The touches in the drag test have to start inside that area.
    void SetUp() override {
        EngineTest::SetUp();
        scene_ = engine::Scene::create();
        director_->runWithScene(scene_.get());
        frames(1);
        console_ = Console::create();
        console_->setAnchorPoint(engine::Vec2(0, 0));
        console_->setPosition(0, 100);
        scene_->addChild(console_.get());
    }
    // The references are dropped after the base teardown, so the scene and the console stay alive
    // while it runs.
    void TearDown() override {
        EngineTest::TearDown();
        console_ = nullptr;
        scene_ = nullptr;
    }
    // Plays one finger through the view under a single touch id. The list must not be empty, since
    // its first and last points are read directly. The last point is sent as a move, if there is
    // more than one, and again as the end.
    void drag(const std::vector<engine::Vec2>& points) {
        engine::GLView* view = director_->getOpenGLView();
        view->injectTouchBegan(1, points.front());
        for (std::size_t i = 1; i < points.size(); ++i) {
            view->injectTouchMoved(1, points[i]);
        }
        view->injectTouchEnded(1, points.back());
    }

    engine::RefPtr<engine::Scene> scene_;
    engine::RefPtr<Console> console_;
};

TEST_F(ConsoleTest, ALineGoesToTheFirstPoolThatTakesItAndTheBoxIsCleared) {
    std::vector<std::string> ran;
    auto first = std::make_unique<CommandPool<int>>();
    first->addCommand({"WIN", "%"}, [&](const int& n) { ran.push_back("first " + std::to_string(n)); });
    auto second = std::make_unique<CommandPool<int>>();
    second->addCommand({"WIN", "%"}, [&](const int&) { ran.push_back("second"); });
    // The console takes over ownership of the pools and tries them in the order they are added.
    console_->addCommandPool(std::move(first));
    console_->addCommandPool(std::move(second));
    // Lower case and extra spaces are deliberate: the line has to go through splitWords to become
    // {"WIN", "7"} before it can match.
    console_->getTextBox()->setText("  win   7 ");
    console_->getTextBox()->pressReturn();
    EXPECT_EQ(ran, (Words{"first 7"}));
    EXPECT_EQ(console_->getTextBox()->getText(), "");
    console_->getTextBox()->setText("nothing here");
    console_->getTextBox()->pressReturn();
    EXPECT_EQ(console_->getTextBox()->getText(), "") << "cleared even when no pool took it";
    EXPECT_EQ(console_->getContentSize(), engine::Size(480, 50));
}

TEST_F(ConsoleTest, ShortDragsStillOpenTheTextInputALongStepDoesNot) {
    const engine::Vec2 start(100, 125);
    // The console moves along by the same (2, 2), from (0, 100) to (2, 102), while the touch still
    // counts as a tap.
    drag({start, start + engine::Vec2(1, 1), start + engine::Vec2(2, 2)});  // steps of squared length 2
    EXPECT_TRUE(console_->getTextBox()->isEditing());
    EXPECT_EQ(console_->getPosition(), engine::Vec2(2, 102)) << "the console follows the touch";
    // Ends the editing started by the first drag; otherwise the final check could not tell whether
    // the second drag had opened the input.
    console_->getTextBox()->pressReturn();
    console_->getTextBox()->closeKeyboard();

    const engine::Vec2 from(50, 110);
    // 3 * 3 + 1 * 1 = 10. The limit between tap and drag lies somewhere from 2 to 10, and the
    // start point is still inside the console after its move to (2, 102).
    drag({from, from + engine::Vec2(3, 1)});  // squared length 10: a drag
    EXPECT_FALSE(console_->getTextBox()->isEditing());
}

}  // namespace
}  // namespace qv
