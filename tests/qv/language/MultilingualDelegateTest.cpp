/*
 * Checks a node that is also a MultilingualDelegate, first by calling the layout reader's hooks by
 * hand and then through a real LayoutReader. The node binds to the switcher when it is created,
 * receives its key as the custom property "multilingual_key", and is then told that it is loaded.
 * From there the delegate delivers texts into the node's string and follows each language change
 * until the node is destroyed. Property values of the wrong type and a missing key show up as
 * assertion lines.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AssertionLines.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Value.h"
#include "engine/layout/LayoutReader.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/Node.h"
#include "fixtures/engine/EngineFixture.h"
#include "qv/stagekit/language/MultilingualDelegate.h"
#include "qv/stagekit/language/Switcher.h"

namespace {

using engine::Value;
using engine::ValueMap;
using qv::language::Language;
using qv::language::Switcher;
using qv::language::testing::assertionLines;

// A translated text node as a layout-file widget makes one: it binds itself to the switcher
// when created and puts every delivered text into its string.
class TestText : public engine::Node, public qv::MultilingualDelegate {
public:
    // Binds the node before the reader can offer it a key, so the key finds a switcher and a
    // callback. The callback holds a plain pointer to the node, which cannot outlast it, as the
    // delegate is part of the same object. After autorelease the pool owns the first reference, so
    // a caller that keeps the node needs a RefPtr.
    static TestText* create(Switcher* switcher) {
        auto* node = new TestText();
        node->setSwitcher(switcher).setTextCallback([node](const std::string& text) {
            node->string_ = text;
            ++node->deliveries_;
        });
        node->autorelease();
        return node;
    }

    const std::string& getString() const { return string_; }
    // Tells a node that has not been given a text from one that was given an empty one.
    int getDeliveries() const { return deliveries_; }

private:
    std::string string_;
    int deliveries_ = 0;
};

class MultilingualDelegateTest : public engine::testing::EngineTest {
protected:
    // The base class goes first, so the engine is set up before any test creates nodes.
    void SetUp() override {
        EngineTest::SetUp();
        switcher_.loadLanguage(Language::English,
                               ValueMap{{"play", Value("Play")}, {"stage", Value("Stage %")}});
        switcher_.loadLanguage(Language::Russian,
                               ValueMap{{"play", Value("Играть")}, {"stage", Value("Этап %")}});
    }

    // What the layout reader does for one node: offer each custom property, then report it loaded.
    static std::vector<bool> readNode(TestText* node,
                                      const std::vector<std::pair<const char*, Value>>& properties) {
        // Collects what the node answered for each property, in the order of the list.
        std::vector<bool> taken;
        for (const auto& [name, value] : properties) {
            taken.push_back(node->onAssignCCBCustomProperty(node, name, value));
        }
        // This has to follow the properties, because the node checks at this point whether it was
        // given a key.
        node->onNodeLoaded(node, nullptr);
        return taken;
    }

    Switcher switcher_;
};

TEST_F(MultilingualDelegateTest, KeyPropertyGivesTheNodeItsText) {
    engine::RefPtr<TestText> node(TestText::create(&switcher_));
    android::ScopedLogCapture capture(false);
    const auto taken = readNode(node.get(), {{"color", Value(3)}, {"multilingual_key", Value("play")}});
    EXPECT_EQ(taken, (std::vector<bool>{false, false}));  // never claimed: the reader goes on
    EXPECT_EQ(node->getString(), "Play");
    EXPECT_TRUE(assertionLines(capture).empty());

    switcher_.changeLanguage(Language::Russian);
    EXPECT_EQ(node->getString(), "Играть");
}

TEST_F(MultilingualDelegateTest, KeyWithPlacesShowsOnceGameCodeGivesArguments) {
    engine::RefPtr<TestText> node(TestText::create(&switcher_));
    readNode(node.get(), {{"multilingual_key", Value("stage")}});
    // The key is known but its template has a place, so loading the node delivers nothing yet and
    // is no error.
    EXPECT_EQ(node->getDeliveries(), 0);
    node->setFormat({"12"});
    EXPECT_EQ(node->getString(), "Stage 12");
}

TEST_F(MultilingualDelegateTest, PropertiesForOthersAreIgnored) {
    engine::RefPtr<TestText> node(TestText::create(&switcher_));
    engine::RefPtr<TestText> other(TestText::create(&switcher_));
    engine::RefPtr<engine::Node> plain(engine::Node::create());

    // A key is taken when the target is the node itself and the name matches in full. The calls
    // below each break one of these: another translated node, a plain node, no target, a longer
    // name and no name.
    EXPECT_FALSE(node->onAssignCCBCustomProperty(other.get(), "multilingual_key", Value("play")));
    EXPECT_FALSE(node->onAssignCCBCustomProperty(plain.get(), "multilingual_key", Value("play")));
    EXPECT_FALSE(node->onAssignCCBCustomProperty(nullptr, "multilingual_key", Value("play")));
    EXPECT_FALSE(node->onAssignCCBCustomProperty(node.get(), "multilingual_keys", Value("play")));
    EXPECT_FALSE(node->onAssignCCBCustomProperty(node.get(), nullptr, Value("play")));
    // Neither node may have picked up the key: not the one that was called, nor the one that was
    // named as target.
    EXPECT_FALSE(node->getKey().has_value());
    EXPECT_FALSE(other->getKey().has_value());
    EXPECT_FALSE(node->onAssignCCBMemberVariable(node.get(), "title", plain.get()));
}

TEST_F(MultilingualDelegateTest, KeyThatIsNotTextIsReportedAndUsedAsText) {
    engine::RefPtr<TestText> node(TestText::create(&switcher_));
    android::ScopedLogCapture capture(false);
    node->onAssignCCBCustomProperty(node.get(), "multilingual_key", Value(7));
    // The number's text form becomes the key. No template exists for "7", so the node ends up
    // showing "{null}".
    EXPECT_EQ(node->getKey(), std::optional<std::string>("7"));
    // One line for the value's type; the missing "7" template adds its own.
    const auto lines = assertionLines(capture);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("STRING"), std::string::npos) << lines[0];
    EXPECT_EQ(node->getString(), "{null}");
}

// The "color" property does not count as a key, so the loaded call logs its one line and no text
// is delivered.
TEST_F(MultilingualDelegateTest, NodeLoadedWithoutKeyIsReported) {
    engine::RefPtr<TestText> node(TestText::create(&switcher_));
    android::ScopedLogCapture capture(false);
    readNode(node.get(), {{"color", Value(3)}});
    const auto lines = assertionLines(capture);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("function: onNodeLoaded"), std::string::npos) << lines[0];
    EXPECT_EQ(node->getDeliveries(), 0);
}

TEST_F(MultilingualDelegateTest, DestroyedNodeNoLongerFollowsTheLanguage) {
    engine::RefPtr<TestText> kept(TestText::create(&switcher_));
    readNode(kept.get(), {{"multilingual_key", Value("play")}});
    // Counted after "kept" exists, so the count can return to this value once "gone" has been
    // destroyed.
    const auto liveBefore = engine::Ref::liveObjectCount();
    {
        engine::RefPtr<TestText> gone(TestText::create(&switcher_));
        readNode(gone.get(), {{"multilingual_key", Value("play")}});
    }
    engine::AutoreleasePool::current().clear();  // the last reference of "gone" goes here
    // If the node were still alive here, the language change below would prove nothing, so the
    // test stops.
    ASSERT_EQ(engine::Ref::liveObjectCount(), liveBefore);
    switcher_.changeLanguage(Language::Russian);
    // "kept" lives through the clearing of the pool because of its RefPtr, and still follows the
    // language.
    EXPECT_EQ(kept->getString(), "Играть");
}

}  // namespace

namespace {

// Builds TestText nodes for the layout reader.
class TestTextLoader : public engine::NodeLoader {
public:
    explicit TestTextLoader(Switcher* switcher) : switcher_(switcher) {}
    static TestTextLoader* loader(Switcher* switcher) {
        // As with the nodes, the first reference belongs to the autorelease pool and not to the
        // caller.
        auto* made = new TestTextLoader(switcher);
        made->autorelease();
        return made;
    }

protected:
    // The node comes back already bound to the switcher, before the reader offers it the custom
    // properties from the file.
    engine::Node* createNode(engine::Node*, engine::LayoutReader*) override { return TestText::create(switcher_); }

private:
    // Borrowed: the fixture owns the switcher, which has to outlive the nodes made here.
    Switcher* switcher_;
};

TEST_F(MultilingualDelegateTest, ALayoutFileGivesTheKeyThroughTheReader) {
    auto* library = engine::NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
    // The name must equal the "class" value in the layout data below, since that is how the reader
    // finds the loader.
    library->registerNodeLoader("TestText", TestTextLoader::loader(&switcher_));
    auto* reader = engine::LayoutReader::create(library);
    // The "name" property is what getChildByName looks for afterwards, while "multilingual_key"
    // sits under customProperties and so reaches the node through onAssignCCBCustomProperty.
    engine::RefPtr<engine::Node> root = reader->readNodeGraphFromData(
        R"({"root": {"class": "Node", "children": [
             {"class": "TestText", "properties": [{"name": "name", "type": "string", "value": "title"}],
              "customProperties": [{"name": "multilingual_key", "value": "play"}]}]}})",
        nullptr, engine::Size(480, 320), "title.ccbi");
    ASSERT_TRUE(root);
    auto* text = root->getChildByName<TestText>("title");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "Play");
    // The node made by the reader observes the switcher like one made by hand, so its text changes
    // without reading the layout again.
    switcher_.changeLanguage(Language::Russian);
    EXPECT_EQ(text->getString(), "Играть");
}

}  // namespace
