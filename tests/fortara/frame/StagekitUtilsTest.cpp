// Node helpers: strict overlap, the tree walk, rotation, scale and screen-unit conversions,
// the random float, frame animations and translated buttons.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "FrameFixture.h"
#include "NodeConversions.h"
#include "StagekitUtils.h"
#include "engine/actions/Animate.h"
#include "engine/base/RefPtr.h"
#include "engine/director/GLView.h"
#include "engine/scene/Animation.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "fixtures/engine/EngineFixture.h"

namespace fortara_test {
namespace {

using engine::Rect;
using fortara::StagekitUtils;

// Checks the node helpers with small numbers that can be worked out by hand. Most tests need just
// the engine, and the last one uses the fuller game fixture because a button's title comes from
// the language switcher. The conversions are tried on a three-level tree with a different rotation
// and scale at each level, so a skipped or doubled level changes the result. Animations and
// buttons take their images by name from the sprite frame cache; it is shared by the whole
// process, so the tests that fill it also empty it at the end.
class StagekitUtilsTest : public engine::testing::EngineTest {};

TEST_F(StagekitUtilsTest, StrictIntersection) {
    const Rect a(0, 0, 10, 10);
    struct Case {
        const char* what;
        Rect b;
        bool strict;
        Rect overlap;
    };
    // The overlap runs from the larger of the two starts to the smaller of the two ends and is not
    // clamped. For "apart" that is x from 20 to 10, a width of -10. Strict intersection needs both
    // sides above zero, so a shared edge of width 0 does not count.
    const Case cases[] = {
        {"overlap", Rect(5, 5, 10, 10), true, Rect(5, 5, 5, 5)},
        {"shared edge", Rect(10, 0, 10, 10), false, Rect(10, 0, 0, 10)},
        {"corner touch", Rect(10, 10, 5, 5), false, Rect(10, 10, 0, 0)},
        {"containment", Rect(2, 3, 4, 5), true, Rect(2, 3, 4, 5)},
        {"apart", Rect(20, 0, 5, 5), false, Rect(20, 0, -10, 5)},
        {"thin sliver", Rect(9.5f, -5, 10, 20), true, Rect(9.5f, 0, 0.5f, 10)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StagekitUtils::isStrictIntersect(a, c.b), c.strict) << c.what;
        // The order of the two rectangles must not matter.
        EXPECT_EQ(StagekitUtils::isStrictIntersect(c.b, a), c.strict) << c.what;
        EXPECT_EQ(StagekitUtils::getIntersection(a, c.b), c.overlap) << c.what;
    }
    // An empty list intersects nothing.
    EXPECT_FALSE(StagekitUtils::isStrictIntersect(a, std::vector<Rect>{}));
    EXPECT_FALSE(StagekitUtils::isStrictIntersect(a, {Rect(10, 0, 5, 5), Rect(-5, 10, 5, 5)}));
    // One strict overlap in the list is enough: the second rectangle covers x and y from 9 to 10,
    // while the first merely touches an edge.
    EXPECT_TRUE(StagekitUtils::isStrictIntersect(a, {Rect(10, 0, 5, 5), Rect(9, 9, 5, 5)}));
}

TEST_F(StagekitUtilsTest, AllTreeNodesInPreOrder) {
    engine::RefPtr<engine::Node> root(engine::Node::create());
    auto named = [](const std::string& name) {
        auto* node = engine::Node::create();
        node->setName(name);
        return node;
    };
    engine::Node* a = named("a");
    engine::Node* b = named("b");
    root->addChild(a);
    root->addChild(b);
    a->addChild(named("a1"));
    // At this point a1 is the sole child of a, so front() is a1 and a1x lands one level deeper.
    a->getChildren().front()->addChild(named("a1x"));
    a->addChild(named("a2"));
    b->addChild(named("b1"));

    std::vector<std::string> names;
    for (engine::Node* node : StagekitUtils::getAllTreeNodes(root.get())) {
        names.push_back(node->getName());
    }
    // A node comes before its children, and its whole subtree before its next sibling. The
    // starting node is left out; its empty name would otherwise lead the list.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "a1", "a1x", "a2", "b", "b1"}));
    EXPECT_TRUE(StagekitUtils::getAllTreeNodes(nullptr).empty());
    // For a leaf the list is therefore empty.
    EXPECT_TRUE(StagekitUtils::getAllTreeNodes(b->getChildren().front()).empty());
}

TEST_F(StagekitUtilsTest, RotationAndScaleThroughAncestors) {
    engine::RefPtr<engine::Node> root(engine::Node::create());
    auto* middle = engine::Node::create();
    auto* leaf = engine::Node::create();
    root->addChild(middle);
    middle->addChild(leaf);
    root->setRotation(10.f);
    middle->setRotation(20.f);
    leaf->setRotation(30.f);
    root->setScale(2.f);
    middle->setScale(3.f);
    leaf->setScale(0.5f);

    // Going to the world adds the node's own rotation and those of its ancestors: 5 + 30 + 20 + 10
    // = 65.
    EXPECT_FLOAT_EQ(fortara::convertToWorldRotation(leaf, 5.f), 65.f);
    // The way back subtracts the same sum: 5 - 60 = -55.
    EXPECT_FLOAT_EQ(fortara::convertToNodeRotation(leaf, 5.f), -55.f);
    // The ancestor's own rotation is not included: 5 + 30 + 20 = 55. With middle as the ancestor
    // just the leaf's 30 is added, and with the leaf itself nothing is.
    EXPECT_FLOAT_EQ(fortara::convertToAncestorRotation(leaf, root.get(), 5.f), 55.f);
    EXPECT_FLOAT_EQ(fortara::convertToAncestorRotation(leaf, middle, 5.f), 35.f);
    EXPECT_FLOAT_EQ(fortara::convertToAncestorRotation(leaf, leaf, 5.f), 5.f);

    // Scales multiply along the same path: 2 * 0.5 * 3 * 2 = 6. The way back divides, 6 / 3 = 2,
    // and up to the root, without its own scale, it is 2 * 0.5 * 3 = 3.
    EXPECT_FLOAT_EQ(fortara::convertToWorldScale(leaf, 2.f), 6.f);
    EXPECT_FLOAT_EQ(fortara::convertToNodeScale(leaf, 6.f), 2.f);
    EXPECT_FLOAT_EQ(fortara::convertToAncestorScale(leaf, root.get(), 2.f), 3.f);
    EXPECT_FLOAT_EQ(fortara::convertToAncestorScale(leaf, leaf, 2.f), 2.f);
}

TEST_F(StagekitUtilsTest, ScreenUnitsFollowFrameOverWindowWidth) {
    director_->setOpenGLView(engine::GLView::createWithFrameSize("test", engine::Size(960, 640)));
    // A frame of 960 over a design width of 480 makes one point two pixels. The heights give the
    // same ratio, 640 to 320, so SHOW_ALL leaves no border.
    director_->getOpenGLView()->setDesignResolutionSize(480, 320, engine::ResolutionPolicy::SHOW_ALL);
    EXPECT_FLOAT_EQ(fortara::convertPointToPixel(10.f), 20.f);
    // A dp equals a pixel in this setup, so the two dp conversions at the end leave 10 as it is.
    EXPECT_FLOAT_EQ(fortara::convertPointToDp(10.f), 20.f);
    EXPECT_FLOAT_EQ(fortara::convertPixelToPoint(10.f), 5.f);
    EXPECT_FLOAT_EQ(fortara::convertDpToPoint(10.f), 5.f);
    EXPECT_FLOAT_EQ(fortara::convertDpToPixel(10.f), 10.f);
    EXPECT_FLOAT_EQ(fortara::convertPixelToDp(10.f), 10.f);
}

TEST_F(StagekitUtilsTest, RandomValuesMapOntoZeroToOne) {
    EXPECT_EQ(StagekitUtils::unitFromRandomValue(0), 0.f);
    EXPECT_EQ(StagekitUtils::unitFromRandomValue(1 << 30), 0.5f);
    // A float keeps 24 significant bits, so 2147483647 becomes 2147483648. The range therefore
    // includes 1, and code that turns the value into an index must allow for it.
    EXPECT_EQ(StagekitUtils::unitFromRandomValue(2147483647), 1.f) << "rounds up in single precision";
    // A fixed seed makes std::rand give the same sequence on every run.
    std::srand(7);
    for (int i = 0; i < 100; ++i) {
        const float value = StagekitUtils::randf();
        ASSERT_GE(value, 0.f);
        ASSERT_LE(value, 1.f);
    }
}

TEST_F(StagekitUtilsTest, AnimationSpreadsItsDurationOverItsFrames) {
    std::vector<engine::SpriteFrame*> made;
    // The pattern's numbers start at 1, not 0, and run up to the frame count.
    for (int i = 1; i <= 4; ++i) {
        made.push_back(cacheFrame("anim-test-" + std::to_string(i) + ".png"));
    }
    engine::RefPtr<engine::Animate> animate(StagekitUtils::createAnimate("anim-test-%d.png", 4, 0.2f));
    ASSERT_TRUE(animate);
    const auto& frames = animate->getAnimation()->getFrames();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames.front()->getSpriteFrame(), made.front());
    EXPECT_EQ(frames.back()->getSpriteFrame(), made.back());
    // The duration is for the whole animation: 0.2 s over 4 frames gives 0.05 s each.
    EXPECT_FLOAT_EQ(animate->getAnimation()->getDelayPerUnit(), 0.05f);
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
}

TEST_F(StagekitUtilsTest, AnimationsFollowTheFrameCacheAndTheirDuration) {
    engine::SpriteFrame* first = cacheFrame("anim-swap-1.png");
    engine::RefPtr<engine::Animate> before(StagekitUtils::createAnimate("anim-swap-%d.png", 1, 0.2f));
    // Same pattern and count, but twice the duration. With a single frame, the delay equals the
    // duration.
    engine::RefPtr<engine::Animate> slower(StagekitUtils::createAnimate("anim-swap-%d.png", 1, 0.4f));
    ASSERT_TRUE(before && slower);
    EXPECT_FLOAT_EQ(slower->getAnimation()->getDelayPerUnit(), 0.4f) << "another duration, another animation";
    // The sheet is loaded again: the same name now answers another frame.
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    engine::SpriteFrame* second = cacheFrame("anim-swap-1.png");
    // The rest of the test means something only if the reloaded name gives a different frame
    // object.
    ASSERT_NE(second, first);
    engine::RefPtr<engine::Animate> after(StagekitUtils::createAnimate("anim-swap-%d.png", 1, 0.2f));
    ASSERT_TRUE(after);
    ASSERT_EQ(after->getAnimation()->getFrames().size(), 1u);
    // A new animation must take its frame from the cache as it is now, even though the same
    // pattern, count and duration were asked for before.
    EXPECT_EQ(after->getAnimation()->getFrames().front()->getSpriteFrame(), second);
    EXPECT_EQ(before->getAnimation()->getFrames().front()->getSpriteFrame(), first) << "made earlier, kept as it was";
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
}

class StagekitWidgetsTest : public FrameTest {};

TEST_F(StagekitWidgetsTest, AButtonTakesItsTitleOnceAndATextItemTwoColours) {
    auto& switcher = gameSwitcher();
    // The three button states share this one image, so a single cached frame is enough.
    cacheFrame("button-normal.png");
    int clicks = 0;
    engine::RefPtr<engine::ui::Button> button(StagekitUtils::createButton(
        "button_download_key", "button-normal.png", "button-normal.png", "button-normal.png",
        "Arial Bold.ttf", 14.f, [&clicks](engine::Ref*) { ++clicks; }));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->getTitleText(), "Download");
    EXPECT_EQ(button->getTitleFontName(), "Arial Bold.ttf");
    EXPECT_EQ(button->getTitleFontSize(), 14.f);
    switcher.changeLanguage(fortara::LanguageSwitcher::Russian);
    // Unlike a MultilingualButton, this one holds a finished string and does not follow the
    // switcher.
    EXPECT_EQ(button->getTitleText(), "Download") << "translated once, when made";

    int taps = 0;
    engine::RefPtr<engine::MenuItemSprite> item(
        StagekitUtils::createTextMenuItem("Play", engine::Color3B(255, 0, 0), engine::Color3B(0, 0, 255),
                                          "Arial", 12.f, [&taps](engine::Ref*) { ++taps; }));
    ASSERT_TRUE(item);
    // The two colours belong to two separate images of the item, one for each state.
    EXPECT_EQ(item->getNormalImage()->getColor(), engine::Color3B(255, 0, 0));
    EXPECT_EQ(item->getSelectedImage()->getColor(), engine::Color3B(0, 0, 255));
    // Calls the item's callback directly, without a menu or a touch.
    item->activate();
    EXPECT_EQ(taps, 1);
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
}

}  // namespace
}  // namespace fortara_test
