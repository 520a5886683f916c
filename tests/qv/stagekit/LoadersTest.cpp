// The toolkit's node, widget, layout, clipping and text loaders, through real layout files.
#include <android/log.h>
#include <android/log/LogCapture.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/layout/LayoutReader.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/ClippingRectangleNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/render/Image.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "fixtures/engine/EngineFixture.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/NodeV3Loader.h"
#include "qv/stagekit/QVButton.h"
#include "qv/stagekit/UiButtonLoader.h"
#include "qv/stagekit/UiLayoutLoader.h"
#include "qv/stagekit/UiTextLoader.h"
#include "qv/stagekit/UiWidgetCallback.h"
#include "qv/stagekit/UiWidgetLoader.h"

namespace qv {
namespace {

using engine::ui::Widget;

// A property as the layout file writes it.
std::string prop(const std::string& name, const std::string& type, const std::string& value) {
    // The value is pasted in as raw JSON, so a string must bring its own quotes while numbers,
    // lists and booleans go in bare: prop("opacity", "byte", "100") ends in "value": 100.
    return R"({"name": ")" + name + R"(", "type": ")" + type + R"(", "value": )" + value + "}";
}

std::string node(const std::string& cls, const std::vector<std::string>& props,
                 const std::vector<std::string>& children = {}) {
    std::string text = R"({"class": ")" + cls + R"(", "properties": [)";
    for (std::size_t i = 0; i < props.size(); ++i) {
        // A comma precedes every entry but the first. The properties keep the given order, which
        // matters because several loaders act on what they have read so far.
        text += (i ? "," : "") + props[i];
    }
    text += R"(], "children": [)";
    for (std::size_t i = 0; i < children.size(); ++i) {
        text += (i ? "," : "") + children[i];
    }
    return text + "]}";
}

// The owner of a file: resolves "onPlay" by leaving a click handler pending, as screens do.
class Screen : public engine::Ref, public engine::SelectorResolver {
public:
    int clicks = 0;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref*, const char* name) override {
        // The handler travels by a side channel: it is left in the shared UiWidgetCallback, and
        // the widget being loaded picks it up. It captures this, so the screen must outlive the
        // widgets that took it.
        if (std::string(name) == "onPlay") {
            detail::UiWidgetCallback::getInstance().setActiveClickCallback([this](engine::Ref*) { ++clicks; });
        } else if (std::string(name) != "onKnown") {
            return nullptr;
        }
        // The returned selector merely has to be non-null to mark the name as resolved; the click
        // itself goes through the pending handler.
        return static_cast<engine::SEL_MenuHandler>(&detail::DummyRef::dummyFunction);
    }
};

// A 4 x 4 picture file.
void writePicture(const std::string& path) {
    engine::RefPtr<engine::Image> pixels = engine::Image::create();
    // 4 x 4 pixels of four bytes make 64 bytes, all of the same value.
    std::vector<std::uint8_t> rgba(4 * 4 * 4, 200);
    // An ASSERT in a helper returns from the helper alone; the calling test would carry on without
    // the picture.
    ASSERT_TRUE(pixels->initWithRawData(rgba.data(), rgba.size(), 4, 4, 8));
    ASSERT_TRUE(pixels->saveToFile(path, false));
}

// A game button class of its own, as the translated button is: its nine-slice switch counts.
class OwnButton : public detail::ButtonEx {
public:
    static OwnButton* create() {
        auto* button = new OwnButton();
        button->init();
        // The caller gets no reference of its own, so it must retain the button to keep it beyond
        // the current pool.
        button->autorelease();
        return button;
    }
    void setScale9Enabled(bool enabled) override {
        // Counts calls, not changes, and then forwards, so the button still behaves like its base.
        // A loader that bypassed this override would leave the count at 0.
        ++switches;
        ButtonEx::setScale9Enabled(enabled);
    }
    int switches = 0;
};

class LoadersTest : public engine::testing::EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        library_ = engine::NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
        // Kept in a member because a test asks the loader about its flag afterwards. The same
        // loader object serves each read of a test, so what it remembers carries over from one
        // read to the next.
        nodeLoader_ = NodeV3Loader::loader();
        library_->registerNodeLoader("Node", nodeLoader_.get());
        library_->registerNodeLoader("Widget", UiWidgetLoader::loader());
        library_->registerNodeLoader("Layout", UiLayoutLoader::loader());
        library_->registerNodeLoader("ClippingRectangleNode", ClippingRectangleNodeLoader::loader());
        textLoader_ = UiTextLoader::loader();
        library_->registerNodeLoader("Text", textLoader_.get());
        screen_ = new Screen();
        // The RefPtr has taken its own reference, so the one from new is given back.
        screen_->release();
    }
    void TearDown() override {
        // The loaders and the screen are let go before the engine is taken down.
        library_ = nullptr;
        nodeLoader_ = nullptr;
        textLoader_ = nullptr;
        screen_ = nullptr;
        EngineTest::TearDown();
    }
    engine::RefPtr<engine::Node> read(const std::string& root, engine::Size container = engine::Size(480, 320),
                                      const std::function<void(engine::LayoutReader&)>& before = nullptr) {
        // A new reader for each call: what one reader has collected, such as its set of loaded
        // sheets, does not reach the next, unlike the state of the loaders.
        auto* reader = engine::LayoutReader::create(library_.get());
        if (before) {
            // Runs before parsing, the last moment at which a root path or an already loaded sheet
            // can influence the result.
            before(*reader);
        }
        // Wraps the node into a whole document, with the screen as the owner that resolves
        // selectors. The returned RefPtr keeps the graph alive for the caller.
        return reader->readNodeGraphFromData(R"({"root": )" + root + "}", screen_.get(), container, "test.ccbi");
    }

    engine::RefPtr<engine::NodeLoaderLibrary> library_;
    engine::RefPtr<NodeV3Loader> nodeLoader_;
    engine::RefPtr<UiTextLoader> textLoader_;
    engine::RefPtr<Screen> screen_;
};

TEST_F(LoadersTest, NodeLoaderPropertiesAndTheCarriedZOrderFlag) {
    // The z order stands here without its enabling flag, while the other properties need none and
    // must still arrive.
    auto plain = read(node("Node", {prop("localZOrder", "integer", "5"), prop("opacity", "byte", "100"),
                                    prop("color", "color3", "[1, 2, 3]"), prop("cascadeOpacityEnabled", "check", "true"),
                                    prop("position", "position", "[7, 8]")}));
    EXPECT_EQ(plain->getLocalZOrder(), 0) << "no localZOrderOverridden yet: dropped";
    EXPECT_EQ(plain->getOpacity(), 100);
    EXPECT_EQ(plain->getColor(), engine::Color3B(1, 2, 3));
    EXPECT_TRUE(plain->isCascadeOpacityEnabled());
    EXPECT_EQ(plain->getPosition(), engine::Vec2(7, 8)) << "other names reach the engine's loader";

    // The flag has to come before the value, since the loader decides about the z order at the
    // moment it reads it.
    auto first = read(node("Node", {prop("localZOrderOverridden", "check", "true"), prop("localZOrder", "integer", "3")}));
    EXPECT_EQ(first->getLocalZOrder(), 3);
    // This node does not carry the flag itself; it gets its z order through the loader's memory, a
    // state that lasts as long as the loader does.
    auto next = read(node("Node", {prop("localZOrder", "integer", "9")}));
    EXPECT_EQ(next->getLocalZOrder(), 9) << "the loader remembers the flag from the node before";
    EXPECT_TRUE(nodeLoader_->isLocalZOrderOverridden());
}

TEST_F(LoadersTest, WidgetFlagsAndPercentLayout) {
    // The parent's size is given first because the child's percentages are worked out against it:
    // 100 / 200 = 0.5 and 25 / 100 = 0.25 for the position, 50 / 200 = 0.25 and 20 / 100 = 0.2 for
    // the size.
    auto root = read(node("Node", {prop("contentSize", "size", "[200, 100]")},
                          {node("Widget", {prop("contentSize", "size", "[50, 20]"), prop("position", "position", "[100, 25]"),
                                           prop("positionType", "integerLabeled", "1"), prop("sizeType", "integerLabeled", "1"),
                                           prop("enabled", "check", "false"), prop("touchEnabled", "check", "true"),
                                           prop("swallowTouches", "check", "false"), prop("visible", "check", "false")})}));
    auto* widget = static_cast<Widget*>(root->getChildren()[0]);
    EXPECT_EQ(widget->getPositionType(), Widget::PositionType::PERCENT);
    EXPECT_EQ(widget->getPositionPercent(), engine::Vec2(0.5f, 0.25f)) << "position over the parent's size";
    EXPECT_EQ(widget->getSizePercent(), engine::Vec2(0.25f, 0.2f));
    EXPECT_FALSE(widget->isEnabled());
    EXPECT_TRUE(widget->isTouchEnabled());
    EXPECT_FALSE(widget->isSwallowTouches());
    EXPECT_FALSE(widget->isVisible()) << "a check the widget loader does not know reaches the engine's";
    // With the parent at 400 x 40 the kept shares give 0.5 * 400 = 200 and 0.25 * 40 = 10. The
    // absolute position from the file no longer counts.
    root->setContentSize(engine::Size(400, 40));
    widget->updateSizeAndPosition(root->getContentSize());
    EXPECT_EQ(widget->getPosition(), engine::Vec2(200, 10));

    // Type 0 is absolute and type 1 is percent, as the widget above shows.
    auto other = read(node("Widget", {prop("position", "position", "[10, 10]"), prop("positionType", "integerLabeled", "0")}));
    EXPECT_EQ(static_cast<Widget*>(other.get())->getPositionType(), Widget::PositionType::ABSOLUTE);
}

TEST_F(LoadersTest, WidgetChecksTakeEitherValue) {
    const struct {
        const char* name;
        std::function<bool(Widget*)> read;
    } cases[] = {
        {"bright", [](Widget* w) { return w->isBright(); }},
        {"highlighted", [](Widget* w) { return w->isHighlighted(); }},
        {"propagateTouchEvents", [](Widget* w) { return w->isPropagateTouchEvents(); }},
        {"ignoreContentAdaptWithSize", [](Widget* w) { return w->isIgnoreContentAdaptWithSize(); }},
        {"cascadeColorEnabled", [](Widget* w) { return w->isCascadeColorEnabled(); }},
    };
    for (const auto& c : cases) {
        // Both values are tried because one of them equals the widget's default and would pass
        // even if the property were ignored.
        for (bool value : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (value ? " true" : " false"));
            auto made = read(node("Widget", {prop(c.name, "check", value ? "true" : "false")}));
            EXPECT_EQ(c.read(static_cast<Widget*>(made.get())), value);
        }
    }
}

TEST_F(LoadersTest, BlockHandOver) {
    android::ScopedLogCapture capture(false);
    // The three blocks differ in what the screen does: resolve and leave a click handler, resolve
    // and leave none, or not resolve at all.
    const std::string play = prop("block", "block", R"({"selector": "onPlay", "target": "owner"})");
    const std::string known = prop("block", "block", R"({"selector": "onKnown", "target": "owner"})");
    const std::string unknown = prop("block", "block", R"({"selector": "onNothing", "target": "owner"})");
    struct Case {
        const char* name;
        std::vector<std::string> first, second;
        int firstClicks, secondClicks;
    };
    // In the third row the first widget takes the handler and so uses it up, and the second,
    // though its block resolves, finds nothing. In the last row the unresolved block takes
    // nothing, so the second widget gets its own handler.
    const Case cases[] = {
        {"a click handler goes to its widget", {play}, {}, 1, 0},
        {"nothing pending: nothing attached", {known}, {}, 0, 0},
        {"one handler, two widgets: the first only", {play}, {known}, 1, 0},
        {"an unresolved block leaves the handler for the next", {unknown}, {play}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen_->clicks = 0;
        auto root = read(node("Node", {}, {node("Widget", c.first), node("Widget", c.second)}));
        for (int i = 0; i < 2; ++i) {
            // Counted per widget, so a click that landed on the wrong one shows up as 1 where 0
            // was expected and the reverse.
            const int before = screen_->clicks;
            auto* widget = static_cast<Widget*>(root->getChildren()[i]);
            // Clears the touch listener, so that the release below can be heard by a click
            // listener alone.
            widget->addTouchEventListener(nullptr);
            // A release inside fires the click listener, if one was attached.
            widget->setContentSize(engine::Size(10, 10));
            // (5, 5) is the middle of the 10 x 10 widget, turned into world coordinates because
            // touches are given in those.
            engine::RefPtr<engine::Touch> touch = engine::Touch::create(1, widget->convertToWorldSpace(engine::Vec2(5, 5)));
            widget->setTouchEnabled(true);
            // The graph belongs to no running scene, so it is entered by hand for the touch and
            // left again afterwards.
            root->onEnter();
            // A release goes to a widget only if it accepted the touch, the same order as in real
            // dispatch.
            if (widget->onTouchBegan(touch.get(), nullptr)) {
                widget->onTouchEnded(touch.get(), nullptr);
            }
            root->onExit();
            EXPECT_EQ(screen_->clicks - before, i == 0 ? c.firstClicks : c.secondClicks) << "widget " << i;
        }
    }
    // A touch handler is taken the same way, and setting one kind clears the other.
    auto& pending = detail::UiWidgetCallback::getInstance();
    pending.setActiveTouchCallback([](engine::Ref*, Widget::TouchEventType) {});
    pending.setActiveClickCallback([](engine::Ref*) {});
    // The click handler set last has pushed out the touch handler, so at most one kind is pending
    // at a time.
    EXPECT_FALSE(pending.getActiveTouchCallback());
    pending.setActiveTouchCallback([](engine::Ref*, Widget::TouchEventType) {});
    EXPECT_FALSE(pending.getActiveClickCallback());
    // The block resolves without setting a handler, so the widget takes the touch handler that was
    // already waiting.
    auto taken = read(node("Widget", {known}));
    EXPECT_TRUE(static_cast<Widget*>(taken.get())->getTouchEventListener());

    // A handler left pending when a file ends is dropped with an assertion line, never
    // reaching a widget of the next file.
    capture.clear();
    // Here the handler is taken by the widget of the same file, so nothing is left at the end and
    // no assertion line is due.
    read(node("Widget", {play, prop("name", "string", R"("spent")")}));
    pending.setActiveClickCallback([this](engine::Ref*) { screen_->clicks += 100; });
    // This widget has no block, so nobody takes the handler set above and it is still pending when
    // the file ends.
    read(node("Widget", {}));
    EXPECT_FALSE(pending.getActiveClickCallback());
    int assertions = 0;
    for (const auto& entry : capture.entries(ANDROID_LOG_ERROR, "qvkit")) {
        assertions += entry.text.rfind("assertion failed", 0) == 0 ? 1 : 0;
    }
    // Exactly one line: the first read must stay silent and the second must complain once.
    EXPECT_EQ(assertions, 1);
}

TEST_F(LoadersTest, LayoutBackgroundAndClippingRegion) {
    auto layout = read(node("Layout", {prop("color", "color3", "[9, 9, 9]"), prop("opacity", "byte", "50"),
                                       prop("backgroundColor", "color3", "[10, 20, 30]"),
                                       prop("backgroundColorOpacity", "byte", "128")}));
    auto* l = static_cast<engine::ui::Layout*>(layout.get());
    // The file gives no background type; a background colour alone has to switch the layout to a
    // solid fill, or it would not be drawn.
    EXPECT_EQ(l->getBackGroundColorType(), engine::ui::Layout::BackGroundColorType::SOLID);
    EXPECT_EQ(l->getBackGroundColor(), engine::Color3B(10, 20, 30));
    EXPECT_EQ(l->getBackGroundColorOpacity(), 128);
    // The layout's own colour and opacity are separate from those of its background, so neither
    // pair may overwrite the other.
    EXPECT_EQ(l->getColor(), engine::Color3B(9, 9, 9));
    EXPECT_EQ(l->getOpacity(), 50);

    auto clip = read(node("ClippingRectangleNode", {prop("contentSize", "size", "[40, 30]"),
                                                    prop("clippingEnabled", "check", "true")}));
    auto* c = static_cast<engine::ClippingRectangleNode*>(clip.get());
    // No region is given in the file. It is derived from the content size, starting at (0, 0), so
    // a 40 x 30 node clips to exactly its own box.
    EXPECT_TRUE(c->getClippingRegion().equals(engine::Rect(0, 0, 40, 30)));
    EXPECT_EQ(c->getContentSize(), engine::Size(40, 30));
    EXPECT_TRUE(c->isClippingEnabled());
}

TEST_F(LoadersTest, TextShadowAndOutlineFollowThePropertyOrder) {
    // The blur radius is what applies the shadow, using the colour, opacity and offset read up to
    // then. The second colour comes after it, so this text keeps (5, 6, 7) with alpha 99, and the
    // loader merely remembers 200.
    auto shadowed = read(node("Text", {prop("string", "text", R"("Play")"), prop("fontSize", "floatScale", "14"),
                                       prop("textColor", "color3", "[1, 2, 3]"), prop("shadowEnabled", "check", "true"),
                                       prop("shadowColor", "color3", "[5, 6, 7]"), prop("shadowOpacity", "byte", "99"),
                                       prop("shadowOffset", "point", "[2, -3]"), prop("shadowBlurRadius", "integer", "0"),
                                       prop("shadowColor", "color3", "[200, 200, 200]")}));
    auto* text = static_cast<engine::ui::Text*>(shadowed.get());
    EXPECT_EQ(text->getString(), "Play");
    EXPECT_FLOAT_EQ(text->getFontSize(), 14.f);
    EXPECT_EQ(text->getTextColor(), engine::Color4B(1, 2, 3, 255)) << "full alpha always";
    ASSERT_TRUE(text->isShadowEnabled()) << "radius 0 still turns the shadow on";
    EXPECT_EQ(text->getShadowColor(), engine::Color4B(5, 6, 7, 99)) << "a colour after the radius is too late";
    EXPECT_EQ(text->getShadowOffset(), engine::Size(2, -3));

    // The loader keeps what it recorded: the next text needs only the enabling flag and radius.
    auto next = read(node("Text", {prop("shadowBlurRadius", "integer", "1")}));
    auto* second = static_cast<engine::ui::Text*>(next.get());
    ASSERT_TRUE(second->isShadowEnabled());
    EXPECT_EQ(second->getShadowColor(), engine::Color4B(200, 200, 200, 99)) << "carried from the node before";

    // The shadow has to be switched off explicitly, because the loader still holds the flag from
    // the first text; with it off, the radius of 4 applies nothing. The outline values are listed
    // with the size last, after flag, colour and opacity.
    auto plain = read(node("Text", {prop("shadowEnabled", "check", "false"), prop("shadowBlurRadius", "integer", "4"),
                                    prop("outlineEnabled", "check", "true"), prop("outlineColor", "color3", "[9, 8, 7]"),
                                    prop("outlineOpacity", "byte", "255"), prop("outlineSize", "integer", "2")}));
    auto* third = static_cast<engine::ui::Text*>(plain.get());
    EXPECT_FALSE(third->isShadowEnabled());
    ASSERT_TRUE(third->isOutlineEnabled());
    EXPECT_EQ(third->getOutlineColor(), engine::Color4B(9, 8, 7, 255));
    EXPECT_EQ(third->getOutlineSize(), 2);
}

TEST_F(LoadersTest, TextLayoutProperties) {
    using engine::ui::Text;
    // Wrapping, overflow and line count are read from the label that draws the text, not from the
    // widget.
    const auto label = [](Text* t) { return t->getVirtualRenderer(); };
    const struct {
        const char* name;
        std::vector<std::string> props;
        std::function<void(Text*)> check;
    } cases[] = {
        {"word wrap on", {prop("wordWrap", "check", "true")}, [&](Text* t) { EXPECT_TRUE(label(t)->isWrapEnabled()); }},
        {"word wrap off", {prop("wordWrap", "check", "false")}, [&](Text* t) { EXPECT_FALSE(label(t)->isWrapEnabled()); }},
        {"touch scale on", {prop("touchScaleChangeEnabled", "check", "true")},
         [](Text* t) { EXPECT_TRUE(t->isTouchScaleChangeEnabled()); }},
        {"touch scale off", {prop("touchScaleChangeEnabled", "check", "false")},
         [](Text* t) { EXPECT_FALSE(t->isTouchScaleChangeEnabled()); }},
        {"overflow", {prop("overflow", "integerLabeled", "2")},
         [&](Text* t) { EXPECT_EQ(label(t)->getOverflow(), engine::Label::Overflow::SHRINK); }},
        {"horizontal alignment", {prop("textHorizontalAlignment", "integerLabeled", "2")},
         [](Text* t) { EXPECT_EQ(t->getTextHorizontalAlignment(), engine::TextHAlignment::RIGHT); }},
        {"vertical alignment", {prop("textVerticalAlignment", "integerLabeled", "1")},
         [](Text* t) { EXPECT_EQ(t->getTextVerticalAlignment(), engine::TextVAlignment::CENTER); }},
        {"both alignments", {prop("textVerticalAlignment", "integerLabeled", "2"), prop("textHorizontalAlignment", "integerLabeled", "1")},
         [](Text* t) {
             EXPECT_EQ(t->getTextHorizontalAlignment(), engine::TextHAlignment::CENTER);
             // The vertical value is read first, so it would be lost if setting the horizontal one
             // wrote both.
             EXPECT_EQ(t->getTextVerticalAlignment(), engine::TextVAlignment::BOTTOM) << "one does not reset the other";
         }},
        {"text area size", {prop("textAreaSize", "size", "[120, 30]")},
         [](Text* t) { EXPECT_EQ(t->getTextAreaSize(), engine::Size(120, 30)); }},
        {"font name", {prop("fontName", "fontTTF", R"("Marker Felt")")},
         [](Text* t) { EXPECT_EQ(t->getFontName(), "Marker Felt"); }},
        {"other labelled integers reach the widget loader", {prop("positionType", "integerLabeled", "1")},
         [](Text* t) { EXPECT_EQ(t->getPositionType(), Widget::PositionType::PERCENT); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One text per case, but they share a loader, so a value remembered from an earlier case
        // could reach a later one.
        auto made = read(node("Text", c.props));
        c.check(static_cast<Text*>(made.get()));
    }

    // A word longer than the box: broken inside it only with line-break-without-space.
    for (bool anywhere : {false, true}) {
        SCOPED_TRACE(anywhere ? "break anywhere" : "break at spaces");
        // 36 letters without a space, at size 20 in a box 60 wide, cannot fit on one line. The
        // height of 0 sets no limit on the number of lines.
        auto made = read(node("Text", {prop("string", "text", R"("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJ")"),
                                       prop("fontSize", "floatScale", "20"), prop("wordWrap", "check", "true"),
                                       prop("lineBreakWithoutSpace", "check", anywhere ? "true" : "false"),
                                       prop("textAreaSize", "size", "[60, 0]")}));
        engine::Label* lines = label(static_cast<Text*>(made.get()));
        lines->getContentSize();  // lays the text out
        if (anywhere) {
            // How many lines come out depends on the font, so the test asks for more than one and
            // not for an exact number.
            EXPECT_GT(lines->getStringNumLines(), 1);
        } else {
            EXPECT_EQ(lines->getStringNumLines(), 1);
        }
    }
}

TEST_F(LoadersTest, GenericLoaderBuildsTheGamesOwnClass) {
    struct Badge : Widget {
        static Badge* create(int value) {
            auto* badge = new Badge();
            badge->init();
            badge->value = value;
            // The badge is handed over without a reference of the caller's own, the form in which
            // the other create functions here return their objects.
            badge->autorelease();
            return badge;
        }
        int value = 0;
    };
    // The first template argument is the class to build, the second the loader whose property
    // handling is inherited. The 42 is stored in the loader and passed to Badge::create when a
    // node is made.
    library_->registerNodeLoader("Badge", GenericLoader<Badge, UiWidgetLoader>::loader(42));
    auto badge = read(node("Badge", {prop("enabled", "check", "false")}));
    // A dynamic cast, because the point is the real class: a plain Widget must give null here
    // rather than pass unnoticed.
    auto* made = dynamic_cast<Badge*>(badge.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->value, 42) << "arguments taken when the loader was made";
    EXPECT_FALSE(made->isEnabled()) << "the base loader's properties apply";
}

TEST_F(LoadersTest, ButtonImagesFollowTheSharedFlagAndTheRecordedName) {
    // A 4 x 4 image file to load.
    const std::string folder = std::filesystem::temp_directory_path() / ("fortara-button-" + std::to_string(::getpid()));
    // The process id in the folder name keeps test runs going on at the same time out of each
    // other's files.
    std::filesystem::create_directories(folder);
    const std::string image = folder + "/normal.png";
    {
        engine::RefPtr<engine::Image> pixels = engine::Image::create();
        std::vector<std::uint8_t> rgba(4 * 4 * 4, 200);
        ASSERT_TRUE(pixels->initWithRawData(rgba.data(), rgba.size(), 4, 4, 8));
        ASSERT_TRUE(pixels->saveToFile(image, false));
    }
    // Kept so that the test can ask for the recorded name and kind after the read.
    auto loader = engine::RefPtr<UiButtonLoader>(UiButtonLoader::loader());
    library_->registerNodeLoader("Button", loader.get());
    const std::string frame = R"({"frame": ")" + image + R"("})";
    // Each flag stands before its frame, since the loader looks at the flag when the frame
    // arrives. Normal is on and loads; pressed is off, so the same picture is skipped.
    auto made = read(node("Button", {prop("normalSpriteFrameEnabled", "check", "true"),
                                     prop("normalSpriteFrame", "spriteFrame", frame),
                                     prop("pressedSpriteFrameEnabled", "check", "false"),
                                     prop("pressedSpriteFrame", "spriteFrame", frame),
                                     prop("titleText", "string", R"("Go")"), prop("titleColor", "color3", "[1, 2, 3]"),
                                     prop("zoomScale", "float", "0.2"), prop("pressedActionEnabled", "check", "true"),
                                     prop("titleAnchorPoint", "point", "[0, 1]"), prop("enabled", "check", "false")}));
    auto* button = static_cast<engine::ui::Button*>(made.get());
    EXPECT_TRUE(button->isNormalTextureLoaded());
    EXPECT_FALSE(button->isPressedTextureLoaded()) << "its flag was off when its frame came";
    EXPECT_EQ(loader->getRecordedTextureName(), image);
    // Kind 0 goes with a picture file of its own; a frame taken from a sheet records 1.
    EXPECT_EQ(loader->getRecordedTextureKind(), 0);
    EXPECT_EQ(button->getTitleText(), "Go");
    EXPECT_FLOAT_EQ(button->getZoomScale(), 0.2f);
    EXPECT_TRUE(button->isPressedActionEnabled());
    EXPECT_EQ(button->getTitleRenderer()->getAnchorPoint(), engine::Vec2(0, 1));
    EXPECT_FALSE(button->isEnabled()) << "widget properties still apply";

    // With the flag off, a frame property loads nothing and the record stays.
    auto plain = read(node("Button", {prop("normalSpriteFrame", "spriteFrame", R"({"frame": "other.png"})")}));
    EXPECT_FALSE(static_cast<engine::ui::Button*>(plain.get())->isNormalTextureLoaded());
    EXPECT_EQ(loader->getRecordedTextureName(), image);
    std::filesystem::remove_all(folder);
}

TEST_F(LoadersTest, ButtonTitleNineSliceAndDisabledImage) {
    const std::string folder =
        std::filesystem::temp_directory_path() / ("fortara-button-props-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string image = folder + "/grey.png";
    writePicture(image);
    const std::string frame = R"({"frame": ")" + image + R"("})";
    library_->registerNodeLoader("Button", UiButtonLoader::loader());
    // Takes no arguments, so OwnButton::create() is called without any, while the button loader
    // still handles the properties.
    library_->registerNodeLoader("OwnButton", GenericLoader<OwnButton, UiButtonLoader>::loader());
    using engine::ui::Button;
    const struct {
        const char* name;
        const char* cls;
        std::vector<std::string> props;
        std::function<void(Button*)> check;
    } cases[] = {
        {"title font name", "Button", {prop("titleFontName", "fontTTF", R"("Marker Felt")")},
         [](Button* b) { EXPECT_EQ(b->getTitleFontName(), "Marker Felt"); }},
        {"title font size", "Button", {prop("titleFontSize", "floatScale", "23")},
         [](Button* b) { EXPECT_FLOAT_EQ(b->getTitleFontSize(), 23.f); }},
        {"nine-slice on", "Button", {prop("scale9Enabled", "check", "true")},
         [](Button* b) { EXPECT_TRUE(b->isScale9Enabled()); }},
        {"nine-slice through the derived button's own switch", "OwnButton",
         {prop("scale9Enabled", "check", "true"), prop("scale9Enabled", "check", "false")},
         [](Button* b) {
             // The property is given twice, on and then off, so two calls through the override are
             // expected and the button ends without nine-slice.
             EXPECT_EQ(static_cast<OwnButton*>(b)->switches, 2);
             EXPECT_FALSE(b->isScale9Enabled());
             EXPECT_EQ(b->getRendererNormal()->getRenderingType(), engine::Scale9Sprite::RenderingType::SIMPLE);
         }},
        {"disabled image", "Button",
         {prop("disabledSpriteFrameEnabled", "check", "true"), prop("disabledSpriteFrame", "spriteFrame", frame)},
         [](Button* b) {
             EXPECT_TRUE(b->isDisabledTextureLoaded());
             EXPECT_FALSE(b->isNormalTextureLoaded()) << "only the image the property names";
         }},
        {"disabled image with its flag off", "Button",
         {prop("disabledSpriteFrameEnabled", "check", "false"), prop("disabledSpriteFrame", "spriteFrame", frame)},
         [](Button* b) { EXPECT_FALSE(b->isDisabledTextureLoaded()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto made = read(node(c.cls, c.props));
        auto* button = dynamic_cast<Button*>(made.get());
        // Ends the test if no button was made, since the checks use the pointer without testing
        // it.
        ASSERT_NE(button, nullptr);
        c.check(button);
    }
    std::filesystem::remove_all(folder);
}

TEST_F(LoadersTest, SheetFramesRecordTheFrameNameAndASheetIsLoadedOnce) {
    const std::string folder =
        std::filesystem::temp_directory_path() / ("fortara-button-sheet-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The sheet names its picture without a folder, so the picture has to lie beside it.
    writePicture(folder + "/buttons.png");
    {
        // The stream lives in a block of its own, so the file is flushed and closed before the
        // loader reads it.
        std::ofstream sheet(folder + "/buttons.plist");
        sheet << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>frames</key><dict>
    <key>play.png</key><dict>
      <key>frame</key><string>{{0,0},{4,4}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><false/>
      <key>sourceSize</key><string>{4,4}</string>
    </dict>
  </dict>
  <key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>buttons.png</string></dict>
</dict></plist>)";
    }
    auto loader = engine::RefPtr<UiButtonLoader>(UiButtonLoader::loader());
    library_->registerNodeLoader("Button", loader.get());
    // The sheet is named relative to the root path that is set on the reader; the frame is a name
    // inside the sheet.
    const std::string sheet = R"({"sheet": "buttons.plist", "frame": "play.png"})";
    const std::string button = node("Button", {prop("normalSpriteFrameEnabled", "check", "true"),
                                               prop("normalSpriteFrame", "spriteFrame", sheet)});
    // This local hides the fixture's frames() for the rest of the test, so no engine frames can be
    // stepped here by that name.
    auto* frames = engine::SpriteFrameCache::getInstance();
    // The cache is shared by the process, so frames left by an earlier test could make a button
    // succeed without its sheet.
    frames->removeSpriteFrames();
    // Root path and sheet name joined, the form in which both the cache and the reader's set know
    // the sheet.
    const std::string path = folder + "/buttons.plist";

    // Two buttons of one file: the sheet is read for the first, then found in the reader's set.
    auto made = read(node("Node", {}, {button, button}), engine::Size(480, 320),
                     [&](engine::LayoutReader& reader) { reader.setCCBRootPath(folder + "/"); });
    for (engine::Node* child : made->getChildren()) {
        // Both buttons must have their picture, so skipping the second read of the sheet must not
        // skip looking up the frame.
        EXPECT_TRUE(static_cast<engine::ui::Button*>(child)->isNormalTextureLoaded());
    }
    EXPECT_EQ(loader->getRecordedTextureName(), "play.png") << "the frame name as read, no path";
    EXPECT_EQ(loader->getRecordedTextureKind(), 1);
    EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded(path));

    // A sheet the reader holds as loaded already is not read again (here: its frames are gone,
    // so the button finds no frame).
    frames->removeSpriteFrames();
    auto again = read(button, engine::Size(480, 320), [&](engine::LayoutReader& reader) {
        reader.setCCBRootPath(folder + "/");
        // Makes a new reader believe that the sheet is loaded, which is how a skipped read becomes
        // visible.
        reader.getLoadedSpriteSheet().insert(path);
    });
    // Still not in the cache, so the reader's set was trusted over the cache's real contents.
    EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded(path));
    EXPECT_FALSE(static_cast<engine::ui::Button*>(again.get())->isNormalTextureLoaded());
    EXPECT_EQ(loader->getRecordedTextureKind(), 1);
    // Leaves the shared cache empty for whichever test runs next.
    frames->removeSpriteFrames();
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace qv
