// The standard loaders for widgets, nine-slice sprites, labels, menus and control buttons:
// small layout files that build each kind with its properties.
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/layout/LayoutReader.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "fixtures/engine/EngineFixture.h"

namespace engine::testing {
namespace {

// The file's owner: resolves "onPlay" for menu items and widgets, "onTap" for controls.
class Owner : public Ref, public SelectorResolver {
public:
    void onPlay(Ref*) { ++plays; }
    void onTap(Ref*, int) { ++taps; }
    // Any other name gives null, so a misspelt selector in a test's layout text would leave its
    // counter at zero.
    SEL_MenuHandler onResolveCCBCCMenuItemSelector(Ref*, const char* name) override {
        return std::string(name) == "onPlay" ? static_cast<SEL_MenuHandler>(&Owner::onPlay) : nullptr;
    }
    // Control events have their own lookup and a handler with an extra int, so "onTap" is not
    // found through the menu lookup and "onPlay" is not found through this one.
    SEL_CCControlHandler onResolveCCBCCControlSelector(Ref*, const char* name) override {
        return std::string(name) == "onTap" ? static_cast<SEL_CCControlHandler>(&Owner::onTap) : nullptr;
    }
    int plays = 0;
    int taps = 0;
};

class WidgetLoadersTest : public EngineTest {
public:
    // Puts two opaque white frames of 40 by 20 into the frame cache before any layout is read. The
    // layout texts name them by the same strings, so no image or sheet file is needed, and later
    // size checks rest on these dimensions.
    void SetUp() override {
        EngineTest::SetUp();
        for (const char* name : {"w.png", "w-down.png"}) {
            std::vector<std::uint8_t> px(40 * 20 * 4, 255);
            RefPtr<Image> image(new Image());
            // The image comes from new, so its first reference is dropped once the RefPtr has its
            // own. The texture comes from create() and gets no such release.
            image->release();
            image->initWithPixels(std::move(px), 40, 20, PixelFormat::RGBA8888, false);
            RefPtr<Texture2D> texture(Texture2D::create());
            texture->initWithImage(image.get());
            SpriteFrameCache::getInstance()->addSpriteFrame(
                SpriteFrame::createWithTexture(texture.get(), Rect(0, 0, 40, 20)), name);
        }
        // The lambda holds this, so it must not outlive the fixture; TearDown removes it before
        // anything else.
        setLogSink([this](bool isError, const std::string& line) {
            if (isError)
                errors_.push_back(line);
        });
        reader_ = LayoutReader::create(NodeLoaderLibrary::newDefaultNodeLoaderLibrary());
    }
    void TearDown() override {
        setLogSink({});
        reader_ = nullptr;
        EngineTest::TearDown();
    }

    // The root of a file holding one node of `className` with the properties and children.
    Node* read(const std::string& className, const std::string& properties,
               const std::string& children = "[]") {
        // The pieces are pasted in as raw JSON: properties is a comma-separated list without
        // brackets, while children must bring its own brackets.
        const std::string file = R"({"root": {"class": ")" + className + R"(", "properties": [)" +
                                 properties + R"(], "children": )" + children + "}}";
        // root_ owns the graph, and the next read replaces it, so a pointer from an earlier read
        // must not be used afterwards. If the read fails the result is null, which the callers'
        // casts pass on to their ASSERT_NE.
        root_ = reader_->readNodeGraphFromData(file, &owner_, Size(480, 320), "test.ccbi");
        return root_.get();
    }

    // Declared before root_ and therefore destroyed after it, so the owner is still there while
    // the nodes bound to it go away.
    Owner owner_;
    RefPtr<LayoutReader> reader_;
    RefPtr<Node> root_;
    std::vector<std::string> errors_;
};

// The frame name matches one cached in SetUp.
const char* const kFrame = R"({"sheet": "ui.plist", "frame": "w.png"})";

// The value goes in unquoted, so numbers, arrays and objects work as they are, while a string has
// to carry its own quotes, as in R"("Hi")".
std::string prop(const std::string& name, const std::string& type, const std::string& value) {
    return R"({"name": ")" + name + R"(", "type": ")" + type + R"(", "value": )" + value + "}";
}

TEST_F(WidgetLoadersTest, WidgetTakesStateLayoutAndBlock) {
    auto* widget = dynamic_cast<ui::Widget*>(read(
        "UIWidget",
        prop("position", "position", "[120, 80]") + "," + prop("positionType", "integerLabeled", "1") + "," +
            prop("touchEnabled", "check", "true") + "," + prop("swallowTouches", "check", "false") + "," +
            prop("block", "block", R"({"selector": "onPlay", "target": "owner"})")));
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->isTouchEnabled());
    EXPECT_FALSE(widget->isSwallowTouches());
    EXPECT_EQ(widget->getPositionType(), ui::Widget::PositionType::PERCENT);
    // Position type 1 turns the file's point into a share of the container: 120 / 480 and 80 / 320
    // both give 0.25. The widget is the root, so the container is the size passed to the read.
    EXPECT_EQ(widget->getPositionPercent(), Vec2(0.25f, 0.25f)) << "from the root container";
}

TEST_F(WidgetLoadersTest, LayoutTextButtonImageAndBar) {
    auto* layout =
        dynamic_cast<ui::Layout*>(read("UILayout", prop("backgroundColorType", "integerLabeled", "1") + "," +
                                                       prop("backgroundColor", "color3", "[1, 2, 3]") + "," +
                                                       prop("backgroundColorOpacity", "byte", "90") + "," +
                                                       prop("clippingEnabled", "check", "true")));
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getBackGroundColorType(), ui::Layout::BackGroundColorType::SOLID);
    EXPECT_EQ(layout->getBackGroundColor(), Color3B(1, 2, 3));
    EXPECT_EQ(layout->getBackGroundColorOpacity(), 90);
    EXPECT_TRUE(layout->isClippingEnabled());

    auto* text = dynamic_cast<ui::Text*>(
        read("UIText", prop("string", "text", R"("Hi")") + "," + prop("fontSize", "floatScale", "18") + "," +
                           prop("textColor", "color3", "[9, 8, 7]") + "," +
                           prop("textHorizontalAlignment", "integerLabeled", "2")));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "Hi");
    EXPECT_FLOAT_EQ(text->getFontSize(), 18.f);
    // The file gives three colour parts; the alpha of 255 is filled in.
    EXPECT_EQ(text->getTextColor(), Color4B(9, 8, 7, 255));
    EXPECT_EQ(text->getTextHorizontalAlignment(), TextHAlignment::RIGHT);

    auto* button = dynamic_cast<ui::Button*>(read(
        "UIButton",
        prop("normalSpriteFrame", "spriteFrame", kFrame) + "," +
            prop("pressedSpriteFrame", "spriteFrame", R"({"sheet": "ui.plist", "frame": "w-down.png"})") +
            "," + prop("titleText", "string", R"("Go")") + "," + prop("zoomScale", "float", "0.2") + "," +
            prop("block", "block", R"({"selector": "onPlay", "target": "owner"})")));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isNormalTextureLoaded());
    EXPECT_TRUE(button->isPressedTextureLoaded());
    // The file names no frame for the disabled state, so that state must stay unloaded while the
    // other two are set.
    EXPECT_FALSE(button->isDisabledTextureLoaded());
    // No size is given in the file; the button takes the 40 by 20 of its normal frame.
    EXPECT_EQ(button->getContentSize(), Size(40, 20));
    EXPECT_EQ(button->getTitleText(), "Go");
    EXPECT_FLOAT_EQ(button->getZoomScale(), 0.2f);
    // The properties above include no "touchEnabled", so touch has to be on without being asked
    // for.
    EXPECT_TRUE(button->isTouchEnabled());

    auto* image =
        dynamic_cast<ui::ImageView*>(read("UIImageView", prop("spriteFrame", "spriteFrame", kFrame)));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getContentSize(), Size(40, 20));

    auto* bar = dynamic_cast<ui::LoadingBar*>(read(
        "UILoadingBar", prop("spriteFrame", "spriteFrame", kFrame) + "," + prop("percent", "float", "40")));
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->getPercent(), 40.f);
}

TEST_F(WidgetLoadersTest, ScrollAndPageViewsTakeTheirChildren) {
    const std::string child = R"({"class": "UIWidget", "properties": []})";
    auto* scroll = dynamic_cast<ui::ScrollView*>(read(
        "UIScrollView",
        prop("contentSize", "size", "[100, 50]") + "," + prop("direction", "integerLabeled", "2") + "," +
            prop("innerContainerSize", "size", "[300, 50]") + "," + prop("bounceEnabled", "check", "true"),
        "[" + child + "," + child + "]"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->getDirection(), ui::ScrollView::Direction::HORIZONTAL);
    EXPECT_EQ(scroll->getInnerContainerSize(), Size(300, 50));
    EXPECT_TRUE(scroll->isBounceEnabled());
    // The children are counted on the inner container, since that is where the scroll view puts
    // what the file lists under it.
    EXPECT_EQ(scroll->getInnerContainer()->getChildrenCount(), 2u);

    auto* pages = dynamic_cast<ui::PageView*>(
        read("UIPageView",
             prop("contentSize", "size", "[100, 50]") + "," + prop("indicatorEnabled", "check", "true"),
             "[" + child + "," + child + "," + child + "]"));
    ASSERT_NE(pages, nullptr);
    // Each of the three children becomes a page, and the enabled indicator does not add to the
    // count.
    EXPECT_EQ(pages->getPageCount(), 3u);
    EXPECT_TRUE(pages->getIndicatorEnabled());
}

TEST_F(WidgetLoadersTest, NineSliceLabelMenuAndControlButton) {
    auto* sprite = dynamic_cast<Scale9Sprite*>(read(
        "Scale9Sprite", prop("spriteFrame", "spriteFrame", kFrame) + "," +
                            prop("preferredSize", "size", "[100, 60]") + "," +
                            prop("insetLeft", "float", "5") + "," + prop("insetTop", "float", "4") + "," +
                            prop("insetRight", "float", "5") + "," + prop("insetBottom", "float", "4")));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getPreferredSize(), Size(100, 60));
    // The insets are distances from the edges of the 40 by 20 frame, so the middle starts at 5, 4
    // and measures 40 - 5 - 5 = 30 by 20 - 4 - 4 = 12. The preferred size of 100 by 60 plays no
    // part in it.
    EXPECT_EQ(sprite->getCapInsets(), Rect(5, 4, 30, 12));

    auto* label = dynamic_cast<Label*>(
        read("Label", prop("string", "text", R"("Score")") + "," + prop("dimensions", "size", "[80, 0]")));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Score");
    EXPECT_EQ(label->getDimensions(), Size(80, 0));

    // The menu has no properties of its own; the item is passed as its child, with a frame and a
    // block.
    auto* menu = dynamic_cast<Menu*>(read(
        "Menu", "",
        R"([{"class": "MenuItemImage", "properties": [)" + prop("normalSpriteFrame", "spriteFrame", kFrame) +
            "," + prop("block", "block", R"({"selector": "onPlay", "target": "owner"})") + "]}]"));
    ASSERT_NE(menu, nullptr);
    // Stops here if the item was not built, because the next line takes the first child.
    ASSERT_EQ(menu->getChildrenCount(), 1u);
    auto* item = dynamic_cast<MenuItemImage*>(menu->getChildren()[0]);
    ASSERT_NE(item, nullptr);
    EXPECT_NE(item->getNormalImage(), nullptr);
    // Runs the item's block directly, without a touch, to prove that the selector is bound to
    // owner_.
    item->activate();
    EXPECT_EQ(owner_.plays, 1);

    auto* control = dynamic_cast<ui::ControlButton*>(read(
        "ControlButton",
        prop("titleNormal", "string", R"("Pass")") + "," + prop("preferredSize", "size", "[60, 30]") + "," +
            prop("ccControl", "blockControl", R"({"selector": "onTap", "target": "owner", "events": 32})")));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->getTitleForState(ui::Control::State::NORMAL), "Pass");
    EXPECT_EQ(control->getContentSize(), Size(60, 30));
    // Two events are sent at once, but the block was registered for the single bit 32, so the
    // handler must run once and not twice.
    control->sendActionsForControlEvents(ui::Control::TOUCH_DOWN | ui::Control::TOUCH_UP_INSIDE);
    EXPECT_EQ(owner_.taps, 1) << "only the block's events";
}

// The value 9 matches no direction, so the property is skipped and the view keeps its vertical
// default. The second read tries the other end of the range with -1; there too the widget is built
// and an error logged.
TEST_F(WidgetLoadersTest, OutOfRangeLabelledValuesAreSkippedWithAnError) {
    auto* scroll =
        dynamic_cast<ui::ScrollView*>(read("UIScrollView", prop("direction", "integerLabeled", "9")));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->getDirection(), ui::ScrollView::Direction::VERTICAL);
    ASSERT_FALSE(errors_.empty());
    EXPECT_NE(errors_.back().find("test.ccbi"), std::string::npos);
    EXPECT_NE(errors_.back().find("direction"), std::string::npos);
    // Without this the error from the first read would satisfy the last check.
    errors_.clear();
    EXPECT_NE(read("UIWidget", prop("positionType", "integerLabeled", "-1")), nullptr);
    EXPECT_FALSE(errors_.empty());
}

}  // namespace
}  // namespace engine::testing
