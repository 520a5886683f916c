// The extended button: images per state, the zoom of its container, colour controls and
// touch handling.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <android/log.h>
#include <android/log/LogCapture.h>

#include "engine/base/RefPtr.h"
#include "engine/layout/LayoutReader.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/render/Image.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Layout.h"
#include "fixtures/engine/DrawingFixture.h"
#include "fixtures/engine/EngineFixture.h"
#include "qv/stagekit/Dialog.h"
#include "qv/stagekit/QVButton.h"
#include "qv/stagekit/Scale9SpriteWithHsv.h"

namespace qv {
namespace {

using detail::ButtonEx;
using engine::ui::Widget;

// Runs an empty scene and writes one small image to a temporary folder for the buttons to load.
// The process id in the folder's name keeps test processes running side by side apart.
class ButtonExTest : public engine::testing::EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        folder_ = std::filesystem::temp_directory_path() / ("fortara-buttonex-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        image_ = (folder_ / "normal.png").string();
        engine::RefPtr<engine::Image> pixels = engine::Image::create();
        // Four bytes per pixel for 8 x 8 pixels, 256 in all, the alpha also at 180.
        std::vector<std::uint8_t> rgba(8 * 8 * 4, 180);
        pixels->initWithRawData(rgba.data(), rgba.size(), 8, 8, 8);
        pixels->saveToFile(image_, false);
        scene_ = engine::Scene::create();
        director_->runWithScene(scene_.get());
        // A frame lets the director take up the scene before a test adds nodes to it.
        frames(1);
    }
    void TearDown() override {
        // The engine is torn down first, then the scene reference is dropped, and the files go
        // last, when no test object needs them.
        EngineTest::TearDown();
        scene_ = nullptr;
        std::filesystem::remove_all(folder_);
    }

    // A 100 x 40 button with only a normal image, in the middle of the scene.
    ButtonEx* button() {
        ButtonEx* b = ButtonEx::create(image_, "", "");
        b->setContentSize(engine::Size(100, 40));
        b->setPosition(240, 160);
        // A pressed button is scaled to 1 + 0.1, the 1.1 the zoom tests expect.
        b->setZoomScale(0.1f);
        // The scene holds the button from here on, so the returned pointer is good for as long as
        // the button stays in it.
        scene_->addChild(b);
        return b;
    }

    std::filesystem::path folder_;
    std::string image_;
    engine::RefPtr<engine::Scene> scene_;
};

TEST_F(ButtonExTest, OnlyANormalImageShowsInEveryStateGreyWhenDisabled) {
    ButtonEx* b = button();
    auto* normal = b->getRendererNormal();
    ASSERT_NE(normal, nullptr);
    b->setSaturation(0.8f);
    struct Step {
        const char* name;
        std::function<void()> act;
        float saturation;
    };
    // The steps run in order on one button, each from the state the last one left. The final step
    // shows that disabling overrides the saturation only for the time being: the stored 0.8 comes
    // back.
    const Step steps[] = {
        {"normal", [] {}, 0.8f},
        {"pressed", [b] { b->setHighlighted(true); }, 0.8f},
        {"disabled", [b] { b->setEnabled(false); }, 0.f},
        {"enabled again", [b] { b->setEnabled(true); }, 0.8f},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_TRUE(normal->isVisible());
        EXPECT_FALSE(b->getRendererClicked()->isVisible());
        EXPECT_FALSE(b->getRendererDisabled()->isVisible());
        EXPECT_FLOAT_EQ(normal->getSaturation(), step.saturation);
    }
}

TEST_F(ButtonExTest, TheContainerZoomsOverTheZoomingDurationOrAtOnce) {
    ButtonEx* b = button();
    engine::Node* child = engine::Node::create();
    // The child is handed on to the container, which is what lets it zoom with the images, yet
    // lookups on the button must still find it.
    b->addChild(child, 0, 77);
    EXPECT_EQ(b->getChildByTag(77), child) << "found by tag on the button";
    EXPECT_EQ(child->getParent(), b->getContainer());

    b->setPressedActionEnabled(true);
    b->setHighlighted(true);
    // Still 1 straight after the call, because the zoom advances with the frames.
    EXPECT_FLOAT_EQ(b->getContainer()->getScale(), 1.f);
    frames(3);  // 0.05 s
    EXPECT_FLOAT_EQ(b->getContainer()->getScale(), 1.1f) << "images, title and children zoom together";
    b->setHighlighted(false);
    frames(3);
    EXPECT_FLOAT_EQ(b->getContainer()->getScale(), 1.f);

    b->setPressedActionEnabled(false);
    b->setHighlighted(true);
    // No frame has run since the call, so the scale was set directly.
    EXPECT_FLOAT_EQ(b->getContainer()->getScale(), 1.1f) << "at once with the pressed action off";
    b->setHighlighted(false);

    // Disabling mid-zoom leaves the container at 1.
    b->setPressedActionEnabled(true);
    b->setHighlighted(true);
    frames(1);
    // One frame into a zoom that takes three. The five frames that follow would let a zoom left
    // running reach 1.1, so the check also shows that it was stopped.
    b->setEnabled(false);
    frames(5);
    EXPECT_FLOAT_EQ(b->getContainer()->getScale(), 1.f);
}

TEST_F(ButtonExTest, SetSaturationWithTheStoredValueChangesNothing) {
    ButtonEx* b = button();
    b->setSaturation(0.5f);
    b->getRendererNormal()->setSaturation(0.2f);  // changed behind the button's back
    // The button compares with its own stored 0.5 and stops there, so the renderer keeps 0.2. A
    // caller cannot use this to push the value to the renderers again.
    b->setSaturation(0.5f);
    EXPECT_FLOAT_EQ(b->getRendererNormal()->getSaturation(), 0.2f);
    b->pressedStateBrightness(0.3f);
    EXPECT_FLOAT_EQ(b->getRendererClicked()->getBrightness(), 0.3f);
    // setBrightness reaches the pressed image too and replaces the 0.3 set for it alone, so a
    // separate pressed brightness has to be set after it.
    b->setBrightness(0.1f);
    EXPECT_FLOAT_EQ(b->getRendererClicked()->getBrightness(), 0.1f);
    EXPECT_FLOAT_EQ(b->getRendererNormal()->getBrightness(), 0.1f);
}

TEST_F(ButtonExTest, TouchesZeroMovesAndTheHitTester) {
    ButtonEx* b = button();
    b->setTouchEnabled(true);
    std::vector<std::string> seen;
    b->setTouchMovedCallback([&](engine::Touch* touch, engine::Event* event) {
        seen.push_back(touch && event ? "moved with touch and event" : "moved without");
    });
    engine::GLView* view = director_->getOpenGLView();
    view->injectTouchBegan(1, engine::Vec2(240, 160));
    view->injectTouchMoved(1, engine::Vec2(240, 160));  // no movement: ignored
    view->injectTouchMoved(1, engine::Vec2(242, 161));
    view->injectTouchEnded(1, engine::Vec2(242, 161));
    // One entry for two moves: the move to the starting point is dropped before the callback.
    EXPECT_EQ(seen, (std::vector<std::string>{"moved with touch and event"}));

    // The default hit tester counts the right and top edges as inside.
    engine::RefPtr<engine::Node> node = engine::Node::create();
    node->setContentSize(engine::Size(10, 20));
    const auto& inside = ButtonEx::getDefaultHitTester();
    struct Case {
        engine::Vec2 point;
        bool hit;
    };
    // For the 10 x 20 node, the corner (10, 20) still hits, while 0.01 beyond the right or bottom
    // edge misses.
    for (const Case& c : {Case{{0, 0}, true}, Case{{10, 20}, true}, Case{{10.01f, 5}, false}, Case{{5, -0.01f}, false}}) {
        engine::RefPtr<engine::Touch> touch = engine::Touch::create(2, c.point);
        EXPECT_EQ(inside(touch.get(), node.get()), c.hit) << c.point.x << "," << c.point.y;
    }
    // Compares addresses, so the getter must return a reference to one lasting object and not
    // build a new function per call.
    EXPECT_EQ(&inside, &ButtonEx::getDefaultHitTester()) << "one function for all callers";
}

TEST_F(ButtonExTest, MadeBeforeAnyGlContextAndDraggedFarOffItWritesNoLineAndClicksOnce) {
    // A scene set up before its first frame: no GL context yet, the button under a layout,
    // touches through the view as the device delivers them, moves far outside the screen.
    android::ScopedLogCapture capture(false);
    auto* layout = engine::ui::Layout::create();
    layout->setAnchorPoint(engine::Vec2(0, 0));
    layout->setContentSize(engine::Size(480, 320));
    scene_->addChild(layout);
    ButtonEx* b = ButtonEx::create(image_, image_, image_);
    ASSERT_NE(b, nullptr);
    b->setContentSize(engine::Size(100, 40));
    b->setPosition(240, 160);
    b->setPressedActionEnabled(true);
    b->setTouchEnabled(true);
    layout->addChild(b);
    int clicks = 0;
    b->addClickEventListener([&clicks](engine::Ref*) { ++clicks; });
    // Looking at the renderer must not create the state, since there is no GL context to build a
    // program with yet.
    EXPECT_EQ(b->getRendererNormal()->getHsvProgramState(), nullptr) << "made at the first draw instead";

    engine::GLView* view = director_->getOpenGLView();
    // The button covers 190 to 290 by 140 to 180. This touch is released far outside and must not
    // click; the second one also leaves, but returns to (245, 162) and gives the single click.
    view->injectTouchBegan(1, engine::Vec2(240, 160));
    view->injectTouchMoved(1, engine::Vec2(2000, -900));
    view->injectTouchMoved(1, engine::Vec2(-50, 5000));
    view->injectTouchEnded(1, engine::Vec2(-50, 5000));
    frames(2);
    view->injectTouchBegan(2, engine::Vec2(240, 160));
    view->injectTouchMoved(2, engine::Vec2(900, 900));
    view->injectTouchMoved(2, engine::Vec2(245, 162));
    view->injectTouchEnded(2, engine::Vec2(245, 162));
    frames(4);
    EXPECT_EQ(clicks, 1);
    // The capture began before the layout was made, so creation, touches and frames are all
    // covered. Each error line becomes a failure of its own that shows its text.
    for (const auto& line : capture.entries(ANDROID_LOG_ERROR)) {
        ADD_FAILURE() << line.text;
    }
}

TEST_F(ButtonExTest, TheZoomGoesOnUnderADialog) {
    ButtonEx* b = button();
    b->setPressedActionEnabled(true);
    b->setHighlighted(true);
    // Leaves the zoom unfinished when the dialog appears. If showing a dialog paused the nodes
    // beneath it, the scale would stay short of 1.1.
    frames(1);
    engine::RefPtr<stagekit::Dialog> dialog = stagekit::Dialog::create();
    dialog->show(stagekit::Dialog::TopLevel);
    frames(3);
    EXPECT_FLOAT_EQ(b->getContainer()->getScale(), 1.1f) << "the zoom finished while the dialog showed";
    // Gives up the test's reference before TearDown takes the engine apart.
    dialog.reset();
}

TEST_F(ButtonExTest, BothClassNamesBuildTheExtendedButton) {
    auto* library = engine::NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
    // Adds the button's loader to the default ones; without it the library would not know how to
    // build the class names below.
    registerButtonExLoader(*library);
    for (const char* name : {"QVButton", "ButtonEx"}) {
        SCOPED_TRACE(name);
        auto* reader = engine::LayoutReader::create(library);
        engine::RefPtr<engine::Node> node = reader->readNodeGraphFromData(
            std::string(R"({"root": {"class": ")") + name +
                R"(", "properties": [{"name": "pressedActionEnabled", "type": "check", "value": true}]}})",
            nullptr, engine::Size(480, 320), "button.ccbi");
        auto* made = dynamic_cast<ButtonEx*>(node.get());
        // The cast gives null for a node of another class, so this checks the type as well as that
        // the layout was read.
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->isPressedActionEnabled());
        EXPECT_EQ(made->getDescription(), "qv::ButtonEx");
    }
}

// Drawn for real, so the renderer adaptation before each draw runs too.
class ButtonExDrawingTest : public engine::testing::DrawingTest {
public:
    // The images are stored in the order normal, pressed, disabled, so indices 0 to 2 match the
    // arguments of ButtonEx::create. The folder has a name of its own, apart from the one the
    // other fixture removes.
    void SetUp() override {
        DrawingTest::SetUp();
        folder_ = std::filesystem::temp_directory_path() / ("fortara-buttonex-draw-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        for (const char* name : {"normal", "pressed", "disabled"}) {
            engine::RefPtr<engine::Image> pixels = engine::Image::create();
            std::vector<std::uint8_t> rgba(8 * 8 * 4, 120);
            pixels->initWithRawData(rgba.data(), rgba.size(), 8, 8, 8);
            // The path is stored first because the save below reads it back as the last entry.
            images_.push_back((folder_ / (std::string(name) + ".png")).string());
            pixels->saveToFile(images_.back(), false);
        }
    }
    void TearDown() override {
        DrawingTest::TearDown();
        std::filesystem::remove_all(folder_);
    }

    std::filesystem::path folder_;
    std::vector<std::string> images_;
};

TEST_F(ButtonExDrawingTest, DraggedOffAndReleasedOutsideThenBackInsideGivesOneClickAndNoLine) {
    ButtonEx* b = ButtonEx::create(images_[0], images_[1], images_[2]);
    b->setContentSize(engine::Size(60, 30));
    b->setPosition(60, 40);
    b->setZoomScale(0.1f);
    b->setPressedActionEnabled(true);
    b->setTouchEnabled(true);
    scene_->addChild(b);
    int clicks = 0;
    b->addClickEventListener([&clicks](engine::Ref*) { ++clicks; });
    engine::GLView* view = director_->getOpenGLView();
    // Drawn once before the capture starts, so that only lines written during the gestures count.
    drawFrame();

    android::ScopedLogCapture capture(false);
    const engine::Vec2 inside(60, 40);
    // The 60 x 30 button at (60, 40) covers 30 to 90 by 25 to 55, so this point is off it both
    // ways, even when zoomed to 1.1. The return point (63, 42) is well inside.
    const engine::Vec2 outside(115, 75);
    const std::vector<std::vector<engine::Vec2>> gestures = {
        {inside, outside, outside},                    // press, drag off, release outside
        {inside, outside, inside + engine::Vec2(3, 2)},  // press, drag off and back, release inside
    };
    int id = 1;
    for (const auto& gesture : gestures) {
        view->injectTouchBegan(id, gesture[0]);
        drawFrame();
        // Sends the points between the first and the last. The last one is sent below as a move
        // and then again as the release, so the button has seen the final position before the
        // touch ends.
        for (std::size_t i = 1; i + 1 < gesture.size(); ++i) {
            view->injectTouchMoved(id, gesture[i]);
            drawFrame();
        }
        view->injectTouchMoved(id, gesture.back());
        drawFrame();
        view->injectTouchEnded(id, gesture.back());
        // Gives the zoom back to 1 time to finish before the next press.
        for (int i = 0; i < 5; ++i) {
            drawFrame();
        }
        ++id;
    }
    // Only the second gesture ends on the button; leaving it on the way must not cancel the click.
    EXPECT_EQ(clicks, 1);
    for (const auto& line : capture.entries(ANDROID_LOG_ERROR)) {
        ADD_FAILURE() << line.text;
    }
    EXPECT_FLOAT_EQ(b->getContainer()->getScale(), 1.0f) << "back to normal";
}

}  // namespace
}  // namespace qv
