// Translated texts and buttons: they follow the game's switcher, take the language's font, fit
// their box, and come from layout files through "multilingual_key".
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <string>

#include "FrameFixture.h"
#include "engine/base/RefPtr.h"
#include "engine/layout/LayoutReader.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/Label.h"
#include "managers/LanguageSwitcher.h"
#include "managers/Preferences.h"
#include "qv/stagekit/QVDataHandler.h"
#include "sprites/MultilingualButton.h"
#include "sprites/MultilingualText.h"

namespace fortara_test {
namespace {

using fortara::LanguageSwitcher;
using fortara::MultilingualButton;
using fortara::MultilingualText;

// Checks widgets that hold a text key instead of a text. SetUp fetches the game's switcher first,
// because the widgets ask it for their strings and fonts; a language change on that switcher then
// shows in widgets that already exist. They are made either directly, followed by setKey, or by
// readOne, which builds them from a layout string and takes the key from a custom property. Texts
// that the resources lack are added with loadLanguage before a widget asks for them.
class MultilingualWidgetsTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        switcher_ = &gameSwitcher();
    }

    // Reads a layout file of one node under a plain root, with the two translated loaders.
    engine::Node* readOne(const std::string& node) {
        // The default library has no loaders for the two translated classes, so they are
        // registered before the reader is made from it.
        auto* library = engine::NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
        library->registerNodeLoader(MultilingualText::kClassName, MultilingualText::createLoader());
        library->registerNodeLoader(MultilingualButton::kClassName, MultilingualButton::createLoader());
        auto* reader = engine::LayoutReader::create(library);
        // The node's JSON is spliced in as the sole entry of the root's children, so the caller
        // passes one complete object.
        root_ = reader->readNodeGraphFromData(R"({"root": {"class": "Node", "children": [)" + node + "]}}",
                                              nullptr, engine::Size(480, 320), "widgets.ccbi");
        // Null stands for a layout that could not be read as well as for a root without children.
        return root_ && !root_->getChildren().empty() ? root_->getChildren().front() : nullptr;
    }

    LanguageSwitcher* switcher_ = nullptr;
    // Owns the tree that was read last. The pointer returned by readOne is good until the next
    // readOne or the end of the test.
    engine::RefPtr<engine::Node> root_;
};

TEST_F(MultilingualWidgetsTest, ALanguageChangeReformatsEveryLiveWidgetAtOnce) {
    engine::RefPtr<MultilingualText> text(MultilingualText::create());
    engine::RefPtr<MultilingualButton> button(MultilingualButton::create());
    // setKey fills in the string and the font at once; no frame is needed.
    text->setKey("exit_dialog_title_key");
    button->setKey("button_cancel_key");
    EXPECT_EQ(text->getString(), "Do you want to quit the game?");
    EXPECT_EQ(text->getFontName(), "Press Start.ttf");
    EXPECT_EQ(button->getTitleText(), "Cancel");

    switcher_->changeLanguage(LanguageSwitcher::Turkish);
    EXPECT_EQ(text->getString(), "Oyundan çıkmak istiyor musun?");
    EXPECT_EQ(text->getFontName(), "Arial Bold.ttf");
    EXPECT_EQ(button->getTitleText(), "İptal");
    EXPECT_EQ(button->getTitleFontName(), "Arial Bold.ttf");
    // The store has the new code straight after the change, while the file is checked after a
    // frame has passed.
    EXPECT_EQ(qv::get<fortara::saved::LanguageCode>(), "tr");
    frame();
    EXPECT_EQ(fileEntries()["20"], "tr");

    // The font files are found, so the text is not drawn with the system stand-in.
    EXPECT_FALSE(text->getVirtualRenderer()->isUsingSystemFont());
    // Thai uses a different font file from the other languages here, so it is checked separately.
    switcher_->changeLanguage(LanguageSwitcher::Thai);
    EXPECT_EQ(text->getFontName(), "Mitr Bold.ttf");
    EXPECT_FALSE(text->getVirtualRenderer()->isUsingSystemFont());
}

TEST_F(MultilingualWidgetsTest, FormatArgumentsAndMissingKeys) {
    // The text goes into the English table because English is the current language in this test.
    switcher_->loadLanguage(LanguageSwitcher::English,
                            engine::ValueMap{{"test_level_key", engine::Value("Level %")}});
    engine::RefPtr<MultilingualText> text(MultilingualText::create());
    text->setKey("test_level_key");
    // The single argument takes the place of the % mark: "Level %" with "7" reads "Level 7".
    text->setFormat({"7"});
    EXPECT_EQ(text->getString(), "Level 7");

    android::ScopedLogCapture capture(false);
    text->setKey("no_such_key");
    EXPECT_EQ(text->getString(), "{null}");
}

TEST_F(MultilingualWidgetsTest, ALayoutFileGivesTheTextItsKeyAndShrinksIt) {
    auto* node = readOne(R"({"class": "MultilingualText",
        "properties": [{"name": "fontSize", "type": "floatScale", "value": 14}],
        "customProperties": [{"name": "multilingual_key", "value": "dialog_daily_gift_title_key"}]})");
    auto* text = dynamic_cast<MultilingualText*>(node);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "Daily gift");
    // The file sets just a font size and a key, so the shrinking comes from the loading itself.
    EXPECT_EQ(text->getVirtualRenderer()->getOverflow(), engine::Label::Overflow::SHRINK);
    // A widget built by the reader follows the switcher just like one made with create.
    switcher_->changeLanguage(LanguageSwitcher::Spanish);
    EXPECT_EQ(text->getString(), "Regalo diario");
}

TEST_F(MultilingualWidgetsTest, ALayoutFileWithoutKeyIsReported) {
    android::ScopedLogCapture capture(false);
    // A missing key is an error in the log but does not stop the loading: the node is still made.
    ASSERT_NE(readOne(R"({"class": "MultilingualText", "properties": []})"), nullptr);
    int lines = 0;
    // Counting just the error lines that name onNodeLoaded keeps other messages out of the result,
    // and shows that the report is made once.
    for (const auto& entry : capture.entries(ANDROID_LOG_ERROR, "qvkit")) {
        lines += entry.text.find("onNodeLoaded") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(lines, 1);
}

TEST_F(MultilingualWidgetsTest, AButtonsLongTitleShrinksIntoNinetyPercentOfItsWidth) {
    // The long title must be in the table before the layout is read, since the button looks it up
    // while it is being built.
    switcher_->loadLanguage(
        LanguageSwitcher::English,
        engine::ValueMap{{"test_long_key", engine::Value("A title far too long for it")}});
    // The box is fixed at 100 by 30. If the button adapted to its content, the title would have no
    // set width to shrink into.
    auto* node = readOne(R"({"class": "MultilingualButton",
        "properties": [{"name": "ignoreContentAdaptWithSize", "type": "check", "value": false},
                       {"name": "contentSize", "type": "size", "value": [100, 30]},
                       {"name": "titleFontSize", "type": "floatScale", "value": 16}],
        "customProperties": [{"name": "multilingual_key", "value": "test_long_key"}]})");
    auto* button = dynamic_cast<MultilingualButton*>(node);
    ASSERT_NE(button, nullptr);
    engine::Label* title = button->getTitleLabel();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(button->getTitleText(), "A title far too long for it");
    // 90 is 0.9 of the width of 100; the height of 30 is used in full.
    EXPECT_EQ(title->getDimensions(), engine::Size(90, 30));
    EXPECT_EQ(title->getOverflow(), engine::Label::Overflow::SHRINK);
    EXPECT_EQ(title->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
    EXPECT_EQ(title->getVerticalAlignment(), engine::TextVAlignment::CENTER);
    // 16 is the size the layout asks for. A smaller rendering size shows that the text was shrunk,
    // and the width below shows that it was shrunk enough.
    EXPECT_LT(title->getRenderingFontSize(), 16.f);
    EXPECT_LE(title->getContentSize().width, 90.f);
}

}  // namespace
}  // namespace fortara_test
