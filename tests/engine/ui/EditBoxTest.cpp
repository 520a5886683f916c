// Edit boxes: the delegate's order, input filters and the tap that starts editing.
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/ui/EditBox.h"

namespace engine::testing {
namespace {

using ui::EditBox;
using Journal = std::vector<std::string>;

// Drives edit boxes by direct text calls, a simulated tap and an injected key, and checks both the
// text and the order of the delegate's calls. Recorder turns each callback into a journal line.
// The fixture's box() attaches the same recorder to every box it makes, so lines from two boxes
// mix in one journal and do not say which box they came from.
class Recorder : public ui::EditBoxDelegate {
public:
    void editBoxEditingDidBegin(EditBox*) override { journal.push_back("began"); }
    void editBoxEditingDidEnd(EditBox* box) override { journal.push_back("ended " + box->getText()); }
    void editBoxTextChanged(EditBox*, const std::string& text) override {
        journal.push_back("changed " + text);
    }
    void editBoxReturn(EditBox* box) override {
        journal.push_back("return " + box->getText());
        // The journal line is written first, so it still holds the confirmed text. Clearing here
        // changes the box from inside its own callback, and the first test expects no further
        // "changed" line from it.
        if (clearOnReturn)
            box->setText("");
    }
    Journal journal;
    bool clearOnReturn = false;
};

class EditBoxTest : public UiTest {
public:
    // Each call puts another 200 x 40 box with its lower-left corner at the origin, so boxes made
    // in one test lie on top of each other.
    EditBox* box() {
        EditBox* b = EditBox::create(Size(200, 40), Scale9Sprite::create());
        b->setAnchorPoint(Vec2(0, 0));
        b->setDelegate(&recorder_);
        scene_->addChild(b);
        return b;
    }
    Recorder recorder_;
};

TEST_F(EditBoxTest, DelegateHearsBeganChangedEndedThenReturn) {
    EditBox* b = box();
    recorder_.clearOnReturn = true;
    // Nothing opens the keyboard beforehand: inserting text starts the editing itself, which is
    // why "began" comes first.
    b->insertText("ab");
    b->insertText("c");
    b->deleteBackward();
    b->pressReturn();
    EXPECT_EQ(recorder_.journal,
              (Journal{"began", "changed ab", "changed abc", "changed ab", "ended ab", "return ab"}));
    EXPECT_EQ(b->getText(), "");
    EXPECT_FALSE(b->isEditing());
}

TEST_F(EditBoxTest, ATapStartsEditingAndTheReturnKeyConfirms) {
    EditBox* b = box();
    drag({20, 20}, {20, 20});
    EXPECT_TRUE(b->isEditing());
    b->insertText("x");
    // The key goes in through the view, so this covers the path from keyboard input to the box,
    // unlike a direct pressReturn().
    director_->getOpenGLView()->injectKey(KeyCode::KEY_RETURN, true);
    EXPECT_EQ(recorder_.journal, (Journal{"began", "changed x", "ended x", "return x"}));
}

TEST_F(EditBoxTest, AnotherBoxTakingInputEndsTheFirst) {
    EditBox* first = box();
    EditBox* second = box();
    first->openKeyboard();
    second->openKeyboard();
    EXPECT_FALSE(first->isEditing());
    // The first box ends before the second begins. Its line is "ended " with nothing after the
    // space because its text is empty.
    EXPECT_EQ(recorder_.journal, (Journal{"began", "ended ", "began"}));
}

TEST_F(EditBoxTest, InputModeFlagAndLengthShapeTheText) {
    struct Case {
        const char* name;
        EditBox::InputMode mode;
        EditBox::InputFlag flag;
        int maxLength;
        const char* typed;
        const char* expected;
    };
    // A length of -1 sets no limit. Capitals change "go" but leave "ü" as it is, and numeric input
    // drops both the letter and the dot. The limit of 3 keeps three umlauts, although each takes
    // two bytes in UTF-8.
    const Case cases[] = {
        {"capitals", EditBox::InputMode::ANY, EditBox::InputFlag::INITIAL_CAPS_ALL_CHARACTERS, -1, "go ü",
         "GO ü"},
        {"single line drops newlines", EditBox::InputMode::SINGLE_LINE, EditBox::InputFlag::SENSITIVE, -1,
         "a\nb", "ab"},
        {"numeric", EditBox::InputMode::NUMERIC, EditBox::InputFlag::SENSITIVE, -1, "1a2.3", "123"},
        {"length in code points", EditBox::InputMode::ANY, EditBox::InputFlag::SENSITIVE, 3, "äöüx", "äöü"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new box per case keeps mode, flag, length and text from carrying over. They are set
        // before the text goes in, since the filters act on typed input.
        EditBox* b = box();
        b->setInputMode(c.mode);
        b->setInputFlag(c.flag);
        b->setMaxLength(c.maxLength);
        b->insertText(c.typed);
        EXPECT_EQ(b->getText(), c.expected);
    }
}

TEST_F(EditBoxTest, PlaceholderShowsWhileEmptyAndIdle) {
    EditBox* b = box();
    b->setPlaceHolder("name");
    EXPECT_EQ(b->getTextLabel()->getString(), "name");
    b->insertText("ok");
    EXPECT_EQ(b->getTextLabel()->getString(), "ok");
    // The flag changes only what the label shows, one asterisk for each of the two characters;
    // getText() still returns the plain text.
    b->setInputFlag(EditBox::InputFlag::PASSWORD);
    EXPECT_EQ(b->getTextLabel()->getString(), "**");
    EXPECT_EQ(b->getText(), "ok");
}

TEST_F(EditBoxTest, ItsTapHandlingCanBeReplacedAndPutBack) {
    EditBox* b = box();
    // The box's own tap handling sits in the touch listener, so setting a null listener switches
    // it off.
    b->addTouchEventListener(nullptr);
    drag({20, 20}, {20, 20});
    EXPECT_FALSE(b->isEditing());
    // Passing the touches on to touchDownAction() brings the usual behaviour back, and a custom
    // listener can do the same beside its own work.
    b->addTouchEventListener(
        [b](Ref* sender, ui::Widget::TouchEventType type) { b->touchDownAction(sender, type); });
    drag({20, 20}, {20, 20});
    EXPECT_TRUE(b->isEditing());
}

}  // namespace
}  // namespace engine::testing
