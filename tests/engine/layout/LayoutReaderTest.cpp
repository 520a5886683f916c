// The layout reader: property dispatch in file order, member and selector binding, the
// node-loaded order and malformed files.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "engine/base/Log.h"
#include "engine/layout/LayoutReader.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Node.h"
#include "fixtures/engine/EngineFixture.h"

namespace engine::testing {
namespace {

using Journal = std::vector<std::string>;
// Shared by the probe nodes, the loader, the owner and the fallback, which all append to this one
// list. A test can therefore compare the order of calls across them, not just each one's own
// calls.
Journal journal;

// A node that hears its custom properties and its loaded notice.
class ProbeNode : public Node, public MemberVariableAssigner, public NodeLoaderListener {
public:
    // The reference from new is handed to the autorelease pool, so a caller that wants to keep the
    // node has to take its own, as the tests do with RefPtr.
    static ProbeNode* create() {
        auto* node = new ProbeNode();
        node->autorelease();
        return node;
    }
    // Returning false leaves a member unclaimed. The members in kEveryType are aimed at the owner,
    // so nothing is journalled here.
    bool onAssignCCBMemberVariable(Ref*, const char*, Node*) override { return false; }
    // The suffix records whether the target passed in is this very node, which is how the tests
    // see that a custom property goes to the node that carries it.
    bool onAssignCCBCustomProperty(Ref* target, const char* name, const Value& value) override {
        journal.push_back(std::string("custom ") + name + "=" + value.asString() +
                          (target == this ? " on itself" : " elsewhere"));
        return true;
    }
    // Reads the node's name at the moment of the notice, so the entry is useful only because the
    // name property has been applied by then.
    void onNodeLoaded(Node* node, NodeLoader*) override { journal.push_back("loaded " + node->getName()); }
};

// Notes every handler call with its value.
class ProbeLoader : public NodeLoader {
public:
    ENGINE_NODE_LOADER_CREATE(ProbeLoader)

    void onHandlePropTypeCheck(Node*, Node*, const char* n, bool v, LayoutReader*) override {
        note("check", n, v ? "true" : "false");
    }
    // std::to_string promotes the byte to int, so 200 is journalled as "200" and not as a
    // character.
    void onHandlePropTypeByte(Node*, Node*, const char* n, std::uint8_t v, LayoutReader*) override {
        note("byte", n, std::to_string(v));
    }
    void onHandlePropTypeColor3(Node*, Node*, const char* n, Color3B v, LayoutReader*) override {
        note("color3", n, std::to_string(v.r) + "," + std::to_string(v.g) + "," + std::to_string(v.b));
    }
    void onHandlePropTypeInteger(Node*, Node*, const char* n, int v, LayoutReader*) override {
        note("integer", n, std::to_string(v));
    }
    void onHandlePropTypeIntegerLabeled(Node*, Node*, const char* n, int v, LayoutReader*) override {
        note("integerLabeled", n, std::to_string(v));
    }
    void onHandlePropTypePoint(Node*, Node*, const char* n, Vec2 v, LayoutReader*) override { note("point", n, pair(v.x, v.y)); }
    // Passes the value on to the base loader as well, because a test checks the node's real
    // position. Most other handlers here just take notes, so a property such as contentSize is
    // journalled without reaching the node.
    void onHandlePropTypePosition(Node* node, Node* parent, const char* n, Vec2 v, LayoutReader* r) override {
        note("position", n, pair(v.x, v.y));
        NodeLoader::onHandlePropTypePosition(node, parent, n, v, r);
    }
    void onHandlePropTypeSize(Node*, Node*, const char* n, Size v, LayoutReader*) override {
        note("size", n, pair(v.width, v.height));
    }
    void onHandlePropTypeFloat(Node*, Node*, const char* n, float v, LayoutReader*) override { note("float", n, num(v)); }
    void onHandlePropTypeFloatScale(Node*, Node*, const char* n, float v, LayoutReader*) override {
        note("floatScale", n, num(v));
    }
    void onHandlePropTypeText(Node*, Node*, const char* n, const char* v, LayoutReader*) override { note("text", n, v); }
    // The base call has to stay: it gives the node the name that later "member" and "loaded"
    // entries print, and that the tests use to tell nodes apart.
    void onHandlePropTypeString(Node* node, Node* parent, const char* n, const char* v, LayoutReader* r) override {
        note("string", n, v);
        NodeLoader::onHandlePropTypeString(node, parent, n, v, r);
    }
    void onHandlePropTypeFontTTF(Node*, Node*, const char* n, const char* v, LayoutReader*) override { note("fontTTF", n, v); }
    // With parsePropTypeSpriteFrame returning null below, this handler still runs and notes
    // "none".
    void onHandlePropTypeSpriteFrame(Node*, Node*, const char* n, SpriteFrame* v, LayoutReader*) override {
        note("spriteFrame", n, v ? "frame" : "none");
    }
    // Notes the sheet where other entries have the property name, giving "parseSpriteFrame
    // ui-sheet.plist=b.png". Returning null means the test needs no sheet or texture.
    SpriteFrame* parsePropTypeSpriteFrame(Node*, Node*, LayoutReader*, const std::string& sheet,
                                          const std::string& frame) override {
        note("parseSpriteFrame", sheet.c_str(), frame);
        return nullptr;
    }
    // Tells just whether a block was made. Which resolver supplied the selector shows in the
    // "fallback selector" entry before it, or in the lack of one.
    void onHandlePropTypeBlock(Node*, Node*, const char* n, BlockData* v, LayoutReader*) override {
        note("block", n, v ? "resolved" : "null");
    }
    void onHandlePropTypeBlockControl(Node*, Node*, const char* n, BlockControlData* v, LayoutReader*) override {
        note("blockControl", n, v ? "events " + std::to_string(v->controlEvents) : "null");
    }

protected:
    Node* createNode(Node*, LayoutReader*) override { return ProbeNode::create(); }

private:
    // Stream output drops trailing zeros, so 1.5 gives "1.5" and 12 gives "12", where
    // std::to_string would give "1.500000" and "12.000000".
    static std::string num(float v) {
        std::ostringstream out;
        out << v;
        return out.str();
    }
    static std::string pair(float a, float b) { return num(a) + "," + num(b); }
    void note(const char* type, const char* name, const std::string& value) {
        journal.push_back(std::string(type) + " " + name + "=" + value);
    }
};

// The file's owner: takes members and resolves one selector.
class Owner : public Ref, public MemberVariableAssigner, public SelectorResolver {
public:
    void onPlay(Ref*) {}
    // The entry is written before the answer is given, so a refused member is still seen here.
    // Refusing "_unclaimed" makes the reader turn to its fallback, which then adds an entry of its
    // own.
    bool onAssignCCBMemberVariable(Ref* target, const char* name, Node* node) override {
        journal.push_back(std::string("member ") + name + " -> " + node->getName() + (target == this ? "" : " (not owner)"));
        return std::string(name) != "_unclaimed";
    }
    // Writes no entry, so a selector the owner resolves leaves just the block's own line in the
    // journal. A null answer sends the reader on to the fallback.
    SEL_MenuHandler onResolveCCBCCMenuItemSelector(Ref*, const char* name) override {
        return std::string(name) == "onPlay" ? static_cast<SEL_MenuHandler>(&Owner::onPlay) : nullptr;
    }
};

// The reader's own fallbacks.
class Fallback : public MemberVariableAssigner, public SelectorResolver {
public:
    // Accepts whatever it is offered, so a "fallback member" entry proves that the owner was asked
    // first and declined.
    bool onAssignCCBMemberVariable(Ref*, const char* name, Node*) override {
        journal.push_back(std::string("fallback member ") + name);
        return true;
    }
    // Knows just "onBack"; "onNothing" gets null from the owner and from here, which yields a null
    // block. The handler it returns is a method of Owner, and these tests compare the outcome
    // without calling it.
    SEL_MenuHandler onResolveCCBCCMenuItemSelector(Ref*, const char* name) override {
        journal.push_back(std::string("fallback selector ") + name);
        return std::string(name) == "onBack" ? static_cast<SEL_MenuHandler>(&Owner::onPlay) : nullptr;
    }
};

// The order of the properties is part of the test, since the expected journal follows it line by
// line. The three "block" entries cover a selector found by the owner, one found by the fallback
// and one found by neither. The nested children show when each node's loaded notice comes relative
// to its parent and siblings.
const char* const kEveryType = R"({"root": {"class": "Probe", "properties": [
  {"name": "name", "type": "string", "value": "root"},
  {"name": "visible", "type": "check", "value": false},
  {"name": "opacity", "type": "byte", "value": 200},
  {"name": "color", "type": "color3", "value": [1, 2, 3]},
  {"name": "tag", "type": "integer", "value": -4},
  {"name": "sizeType", "type": "integerLabeled", "value": 1},
  {"name": "anchorPoint", "type": "point", "value": [0.5, 1]},
  {"name": "position", "type": "position", "value": [10, 20]},
  {"name": "contentSize", "type": "size", "value": [30, 40]},
  {"name": "rotation", "type": "float", "value": 1.5},
  {"name": "fontSize", "type": "floatScale", "value": 12},
  {"name": "string", "type": "text", "value": "Play"},
  {"name": "fontName", "type": "fontTTF", "value": "Press Start.ttf"},
  {"name": "normalSpriteFrame", "type": "spriteFrame", "value": {"sheet": "ui-sheet.plist", "frame": "b.png"}},
  {"name": "block", "type": "block", "value": {"selector": "onPlay", "target": "owner"}},
  {"name": "block", "type": "block", "value": {"selector": "onBack", "target": "owner"}},
  {"name": "block", "type": "block", "value": {"selector": "onNothing", "target": "owner"}},
  {"name": "ccControl", "type": "blockControl", "value": {"selector": "onTap", "target": "owner", "events": 32}}
 ],
 "member": {"name": "_root", "target": "owner"},
 "customProperties": [{"name": "multilingual_key", "value": "play_key"}],
 "children": [
  {"class": "Probe", "properties": [{"name": "name", "type": "string", "value": "first"}],
   "member": {"name": "_unclaimed", "target": "owner"},
   "children": [{"class": "Probe", "properties": [{"name": "name", "type": "string", "value": "inner"}]}]},
  {"class": "Probe", "properties": [{"name": "name", "type": "string", "value": "second"}]}
 ]}})";

class LayoutReaderTest : public EngineTest {
public:
    // The journal is a global and outlives a single test, so it is emptied here. The name
    // registered must match the "class" value used in the layout texts, or the reader would report
    // an unknown class.
    void SetUp() override {
        EngineTest::SetUp();
        journal.clear();
        library_ = NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
        library_->registerNodeLoader("Probe", ProbeLoader::loader());
    }
    // The sink goes first: tests install lambdas that refer to their own local vectors, which no
    // longer exist once the test body has returned. The library is let go while the engine is
    // still up.
    void TearDown() override {
        setLogSink({});
        library_ = nullptr;
        EngineTest::TearDown();
    }
    RefPtr<NodeLoaderLibrary> library_;
};

// The expected list fixes the order for a node: its properties, its member, its custom properties,
// its children, then its loaded notice. Children finish before their parent, so "inner" is loaded
// before "first" and the root comes last. Sprite frames and selectors are looked up before the
// handler that receives the result.
TEST_F(LayoutReaderTest, EveryPropertyTypeReachesItsHandlerInFileOrder) {
    RefPtr<Owner> owner = new Owner();
    owner->release();  // the holder keeps the one reference
    Fallback fallback;
    // One object serves as both the fallback for members and the fallback for selectors. It lives
    // on the stack, so it has to outlast the reads made through this reader.
    auto* reader = LayoutReader::create(library_.get(), &fallback, &fallback);
    RefPtr<Node> root = reader->readNodeGraphFromData(kEveryType, owner.get(), Size(480, 320), "every.ccbi");
    ASSERT_TRUE(root);
    const Journal expected = {
        "string name=root",
        "check visible=false",
        "byte opacity=200",
        "color3 color=1,2,3",
        "integer tag=-4",
        "integerLabeled sizeType=1",
        "point anchorPoint=0.5,1",
        "position position=10,20",
        "size contentSize=30,40",
        "float rotation=1.5",
        "floatScale fontSize=12",
        "text string=Play",
        "fontTTF fontName=Press Start.ttf",
        "parseSpriteFrame ui-sheet.plist=b.png",
        "spriteFrame normalSpriteFrame=none",
        "block block=resolved",
        "fallback selector onBack",
        "block block=resolved",
        "fallback selector onNothing",
        "block block=null",
        "blockControl ccControl=null",
        "member _root -> root",
        "custom multilingual_key=play_key on itself",
        "string name=first",
        "member _unclaimed -> first",
        "fallback member _unclaimed",
        "string name=inner",
        "loaded inner",
        "loaded first",
        "string name=second",
        "loaded second",
        "loaded root",
    };
    // Comparing the whole list catches a missing, an extra or a misplaced call alike.
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(root->getPosition(), Vec2(10, 20));
    ASSERT_EQ(root->getChildrenCount(), 2u);
    EXPECT_EQ(root->getChildren()[0]->getChildren()[0]->getName(), "inner");
    // Each node keeps the member it was bound to, whoever took it.
    EXPECT_EQ(root->getLayoutMember(), "_root");
    // The owner refused this member and the fallback took it, yet the node keeps the name.
    EXPECT_EQ(root->getChildren()[0]->getLayoutMember(), "_unclaimed");
    // The second child has no "member" in the text, so its name stays empty.
    EXPECT_EQ(root->getChildren()[1]->getLayoutMember(), "");
}

// A layout made many times is taken from its text once: each build makes its own nodes through
// the same handler calls, and logs the file's faults again.
TEST_F(LayoutReaderTest, ADocumentBuildsEveryGraphAsItsTextDoesWithItsFaultsEachTime) {
    std::vector<std::string> errors;
    setLogSink([&](bool isError, const std::string& line) {
        if (isError) errors.push_back(line);
    });
    // As in the test above, the first reference is dropped once the RefPtr holds its own.
    RefPtr<Owner> owner = new Owner();
    owner->release();
    Fallback fallback;
    auto* reader = LayoutReader::create(library_.get(), &fallback, &fallback);
    RefPtr<Node> fromText = reader->readNodeGraphFromData(kEveryType, owner.get(), Size(480, 320), "every.ccbi");
    ASSERT_TRUE(fromText);
    // Copied now, because the loop clears the journal. The read from text thereby serves as the
    // reference for the builds from a document.
    const Journal expected = journal;

    // Both documents are parsed once, outside the loop, and are const, so each round builds from
    // the same parsed data.
    const LayoutDocument every = LayoutDocument::fromText(kEveryType);
    // Holds two faults: a string as the value of an integer property, and a child of an
    // unregistered class. Valid parts follow each fault, which shows that the build carries on
    // past them.
    const LayoutDocument faulty = LayoutDocument::fromText(R"({"root": {"class": "Probe", "properties": [
        {"name": "tag", "type": "integer", "value": "x"}, {"name": "name", "type": "string", "value": "a"}],
        "children": [{"class": "Nope"}, {"class": "Probe"}]}})");
    std::vector<RefPtr<Node>> built;
    // The second round shows that a build leaves the document usable and that its faults are
    // reported anew, not just the first time.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        journal.clear();
        RefPtr<Node> root = reader->readNodeGraphFromDocument(every, owner.get(), Size(480, 320), "every.ccbi");
        ASSERT_TRUE(root);
        EXPECT_EQ(journal, expected);
        EXPECT_EQ(root->getChildren()[0]->getChildren()[0]->getName(), "inner");
        EXPECT_EQ(root->getLayoutMember(), "_root");
        // Keeping the first root alive stops its address from being reused by the second, so the
        // pointer comparisons after the loop mean something.
        built.push_back(root);

        // Drops the errors of the previous round, so the count of two below belongs to this build
        // alone.
        errors.clear();
        RefPtr<Node> partial = reader->readNodeGraphFromDocument(faulty, nullptr, Size(480, 320), "faulty.ccbi");
        ASSERT_TRUE(partial);
        // The name comes after the faulty tag in the file, so "a" proves that later properties are
        // still applied.
        EXPECT_EQ(partial->getName(), "a");
        EXPECT_EQ(partial->getChildrenCount(), 1u);
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_NE(errors[0].find("faulty.ccbi, node root(Probe): property \"tag\""), std::string::npos) << errors[0];
        // The path gives the child's position in the file and its class, so 0(Nope) is the first
        // child of root(Probe).
        EXPECT_NE(errors[1].find("root(Probe)/0(Nope)"), std::string::npos) << errors[1];
    }
    EXPECT_NE(built[0].get(), built[1].get());
    EXPECT_NE(built[0]->getChildren()[0], built[1]->getChildren()[0]);
}

TEST_F(LayoutReaderTest, MalformedFilesGiveNoNodeAndNoCrash) {
    std::vector<std::string> errors;
    setLogSink([&](bool isError, const std::string& line) {
        if (isError) errors.push_back(line);
    });
    // The flag node says whether a root is still expected, and errorMentions is a piece of text
    // the first error must contain.
    struct Case {
        const char* name;
        const char* text;
        bool node;
        const char* errorMentions;
    };
    // The first seven cases have no usable root and give no node. The last five keep the root and
    // skip just the faulty part. The byte case uses 256, one above the largest value a byte can
    // hold.
    const Case cases[] = {
        {"empty", "", false, "malformed"},
        {"not JSON", "{root:", false, "malformed"},
        {"array", "[1]", false, "malformed"},
        {"no root", R"({"nodes": {}})", false, "no root"},
        {"root not an object", R"({"root": 3})", false, "root"},
        {"no class", R"({"root": {}})", false, "without class"},
        {"unknown class", R"({"root": {"class": "Rocket"}})", false, "Rocket"},
        {"wrong value type", R"({"root": {"class": "Node", "properties": [{"name": "tag", "type": "integer", "value": "x"}]}})", true, "root(Node)"},
        {"byte out of range", R"({"root": {"class": "Node", "properties": [{"name": "opacity", "type": "byte", "value": 256}]}})", true, "opacity"},
        {"unknown type", R"({"root": {"class": "Node", "properties": [{"name": "tag", "type": "quaternion", "value": 1}]}})", true, "quaternion"},
        {"bad child", R"({"root": {"class": "Node", "children": [{"class": "Nope"}, {"class": "Node"}]}})", true, "root(Node)/0(Nope)"},
        {"property not an object", R"({"root": {"class": "Node", "properties": [7]}})", true, "not an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        auto* reader = LayoutReader::create(library_.get());
        RefPtr<Node> node = reader->readNodeGraphFromData(c.text, nullptr, Size(480, 320), "bad.ccbi");
        EXPECT_EQ(static_cast<bool>(node), c.node);
        // Has to stop the test on failure, because front() on an empty vector is undefined.
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors.front().find("bad.ccbi"), std::string::npos) << errors.front();
        EXPECT_NE(errors.front().find(c.errorMentions), std::string::npos) << errors.front();
    }
    // A bad child is left out; the good one stays.
    auto* reader = LayoutReader::create(library_.get());
    // Index 10 is the "bad child" case, counted from zero; adding or removing a row above it means
    // changing this number.
    RefPtr<Node> node = reader->readNodeGraphFromData(cases[10].text, nullptr, Size(480, 320), "bad.ccbi");
    EXPECT_EQ(node->getChildrenCount(), 1u);
    // A missing file.
    errors.clear();
    EXPECT_EQ(reader->readNodeGraphFromFile("interfaces/Missing.ccbi"), nullptr);
    // Exactly one error is expected for the missing file, and the check guards the access by index
    // that follows.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Missing.ccbi"), std::string::npos);
}

TEST_F(LayoutReaderTest, ContainerSizeIsTheParentsOrTheRootContainers) {
    auto* reader = LayoutReader::create(library_.get());
    // The node returned is not needed. The read is made for its container size, which the
    // animation manager then reports for a null parent.
    reader->readNodeGraphFromData(R"({"root": {"class": "Node"}})", nullptr, Size(300, 200), "a.ccbi");
    RefPtr<Node> parent = Node::create();
    parent->setContentSize(Size(50, 60));
    EXPECT_EQ(reader->getAnimationManager()->getContainerSize(nullptr), Size(300, 200));
    // With a parent given, its content size of 50 by 60 wins over the 300 by 200 of the read.
    EXPECT_EQ(reader->getAnimationManager()->getContainerSize(parent.get()), Size(50, 60));
}


TEST_F(LayoutReaderTest, ANameWithoutExtensionReadsTheLayoutFile) {
    // A writable array is needed, since mkdtemp replaces the six X characters in place with the
    // name of the folder it made.
    char folder[] = "/tmp/layoutXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    auto* files = FileUtils::getInstance();
    // FileUtils is reached through one shared instance, so the paths are saved here and put back
    // at the end, to keep the temporary folder out of later tests.
    const std::vector<std::string> saved = files->getSearchPaths();
    files->addSearchPath(std::string(folder) + "/", true);
    ASSERT_EQ(mkdir((std::string(folder) + "/interfaces").c_str(), 0700), 0);
    ASSERT_TRUE(files->writeStringToFile(R"({"root": {"class": "Node"}})",
                                         std::string(folder) + "/interfaces/Plain.ccbi"));
    // A decoy: its text is not JSON, so a read that picked this file would give no node and log an
    // error.
    ASSERT_TRUE(files->writeStringToFile("not json", std::string(folder) + "/interfaces/Plain"));
    ASSERT_TRUE(files->writeStringToFile(R"({"root": {"class": "Node"}})",
                                         std::string(folder) + "/interfaces/Named.json"));

    auto* reader = LayoutReader::create(library_.get());
    std::vector<std::string> errors;
    setLogSink([&errors](bool isError, const std::string& line) {
        if (isError) {
            errors.push_back(line);
        }
    });
    // The bare name reads name + ".ccbi", never the extensionless file beside it.
    EXPECT_NE(reader->readNodeGraphFromFile("interfaces/Plain"), nullptr);
    // A name that already ends in ".ccbi" is found as it stands, without a second extension.
    EXPECT_NE(reader->readNodeGraphFromFile("interfaces/Plain.ccbi"), nullptr);
    // A name with any other extension is read as given.
    EXPECT_NE(reader->readNodeGraphFromFile("interfaces/Named.json"), nullptr);
    // The streamed part is evaluated just when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(errors.empty()) << errors.front();
    files->setSearchPaths(saved);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace engine::testing
