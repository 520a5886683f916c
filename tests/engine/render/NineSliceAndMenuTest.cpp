// Nine-slice sprites (corners keep their size, the grey state, a subclass that keeps its own
// program) and menus driven by injected touches.
#include <gtest/gtest.h>

#include "engine/render/GLProgramState.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "fixtures/engine/DrawingFixture.h"

namespace engine::testing {
namespace {

// Draws sprites and menus and reads back pixels, quads and callback counts. The nine-slice tests
// use a picture whose corners, edges and centre have different colours, so the colour at a screen
// point tells which part of the picture was stretched to it. The menu tests send touches through
// the view, as a platform would, in design coordinates. Each of them runs a frame after adding its
// menu and before the first touch.
const Color4B kCorner(255, 0, 0, 255);
const Color4B kEdge(0, 255, 0, 255);
const Color4B kCentre(0, 0, 255, 255);

// 9 x 9: 3 x 3 red corners, green edges, a blue centre.
Texture2D* nineTexture() {
    std::vector<std::uint8_t> px(9 * 9 * 4);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            // Counts the axes on which the pixel lies in the middle third: (1, 1) gives 0, a
            // corner; (4, 1) gives 1, an edge; (4, 4) gives 2, the centre.
            const int bands = (x / 3 == 1) + (y / 3 == 1);
            const Color4B c = bands == 0 ? kCorner : bands == 1 ? kEdge : kCentre;
            std::uint8_t* p = &px[(y * 9 + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = 255;
        }
    }
    RefPtr<Image> image(new Image());
    image->release();
    // Declaring the pixels premultiplied is right because all of them are opaque, where both forms
    // are equal.
    image->initWithPixels(std::move(px), 9, 9, PixelFormat::RGBA8888, true);
    auto* texture = Texture2D::create();
    texture->initWithImage(image.get());
    // Unsmoothed sampling keeps neighbouring bands from blending where edges and centre are
    // stretched, so points close to a border still have a pure colour.
    texture->setAliasTexParameters();
    return texture;
}

// Keeps the program state it was made with, as the toolkit's colour-matrix sprite does.
class OwnProgramSprite : public Scale9Sprite {
public:
    static OwnProgramSprite* create(SpriteFrame* frame) {
        auto* s = new OwnProgramSprite();
        s->initWithSpriteFrame(frame, Rect(3, 3, 3, 3));
        // own_ has to be set before the next line, because the override lets through just the
        // state that equals own_. While initWithSpriteFrame runs, own_ is still null, so a state
        // offered then is dropped.
        s->own_ = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
        s->setGLProgramState(s->own_);
        s->autorelease();
        return s;
    }
    // Other states are ignored without an error. This is how a request for the grey program leaves
    // the sprite as it was.
    void setGLProgramState(GLProgramState* state) override {
        if (state == own_) {
            Scale9Sprite::setGLProgramState(state);
        }
    }

private:
    GLProgramState* own_ = nullptr;
};

using NineSliceTest = DrawingTest;

TEST_F(NineSliceTest, SlicedCornersKeepTheirSizeWhileEdgesAndCentreStretch) {
    // The second rectangle marks the stretching centre, 3 to 6 on both axes, which leaves 3-point
    // borders around it.
    Scale9Sprite* sprite =
        Scale9Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(nineTexture(), Rect(0, 0, 9, 9)), Rect(3, 3, 3, 3));
    ASSERT_NE(sprite, nullptr);
    sprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    sprite->setPosition(10, 10);
    sprite->setPreferredSize(Size(60, 30));
    scene_->addChild(sprite);
    drawFrame();
    EXPECT_EQ(sprite->getSliceQuads().size(), 9u);
    // The sprite covers x 10 to 70 and y 10 to 40. Its corners keep 3 points, so the left ones end
    // at x 13, the right ones start at 67 and the upper ones at y 37. Stretched as a whole, the
    // left third would be 20 points wide and the point (14, 25) would be green.
    EXPECT_TRUE(near(pixel(11, 11), kCorner));
    EXPECT_TRUE(near(pixel(12, 38), kCorner));
    EXPECT_TRUE(near(pixel(11, 25), kEdge));
    EXPECT_TRUE(near(pixel(40, 11), kEdge));
    EXPECT_TRUE(near(pixel(14, 25), kCentre)) << "4 points in is past the 3-point cap";
    EXPECT_TRUE(near(pixel(40, 25), kCentre));
    EXPECT_TRUE(near(pixel(68, 38), kCorner));
    // All nine quads use one texture and one program, so they must go out in a single call.
    EXPECT_EQ(drawCalls(), 1u);

    sprite->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    drawFrame();
    EXPECT_EQ(sprite->getSliceQuads().size(), 1u);
    // Thirds are now 20 by 10 points. This point lies 4 across and 2 up, inside the red corner;
    // sliced, it would be on the green bottom edge.
    EXPECT_TRUE(near(pixel(14, 12), kCorner)) << "the whole picture stretches";
}

// The quads are made when next asked for; each change after a drawing must reach them.
TEST_F(NineSliceTest, TheQuadsFollowEachChangeMadeAfterTheyWereDrawn) {
    Scale9Sprite* sprite =
        Scale9Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(nineTexture(), Rect(0, 0, 9, 9)), Rect(3, 3, 3, 3));
    ASSERT_NE(sprite, nullptr);
    sprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    sprite->setPosition(10, 10);
    sprite->setPreferredSize(Size(60, 30));
    scene_->addChild(sprite);
    drawFrame();
    ASSERT_EQ(sprite->getSliceQuads().size(), 9u);
    // The last quad touches the right edge and the first one the top edge, so their outer vertices
    // give away the size the quads were built for.
    EXPECT_FLOAT_EQ(sprite->getSliceQuads().back().tr.x, 60.f);

    sprite->setPreferredSize(Size(30, 60));
    EXPECT_FLOAT_EQ(sprite->getSliceQuads().back().tr.x, 30.f) << "read before the next drawing";
    EXPECT_FLOAT_EQ(sprite->getSliceQuads().front().tl.y, 60.f);
    drawFrame();
    EXPECT_TRUE(near(pixel(38, 68), kCorner)) << "the new top-right corner";
    // The sprite now covers x 10 to 40 and y 10 to 70, so the old corner lies outside it.
    EXPECT_FALSE(near(pixel(68, 38), kCorner)) << "nothing left at the old one";

    sprite->setOpacity(128);
    // Opacity is carried in the vertex colours, so changing it has to refresh the quads even
    // though no position moves.
    EXPECT_EQ(sprite->getSliceQuads().front().bl.color.a, 128);
    sprite->setSpriteFrame(SpriteFrame::createWithTexture(nineTexture(), Rect(0, 0, 9, 9)), Rect(0, 0, 9, 9));
    // With the centre covering all 9 x 9 pixels the borders have no width, and the empty quads are
    // left out.
    EXPECT_EQ(sprite->getSliceQuads().size(), 1u) << "insets over the whole picture leave the centre alone";

    // Each frame brings its texture, also one shown before.
    const RefPtr<Texture2D> first(sprite->getTexture());
    // Both textures are held here, so the first one survives while the sprite shows the other and
    // the comparison is with a live object.
    const RefPtr<Texture2D> other(nineTexture());
    sprite->setSpriteFrame(SpriteFrame::createWithTexture(other.get(), Rect(0, 0, 9, 9)));
    EXPECT_EQ(sprite->getTexture(), other.get());
    sprite->setSpriteFrame(SpriteFrame::createWithTexture(first.get(), Rect(0, 0, 9, 9)));
    EXPECT_EQ(sprite->getTexture(), first.get());
}

TEST_F(NineSliceTest, GreyStateDesaturatesUnlessTheSpriteKeepsItsOwnProgram) {
    RefPtr<SpriteFrame> frame = SpriteFrame::createWithTexture(solidTexture(9, 9, Color4B(255, 0, 0, 255)), Rect(0, 0, 9, 9));
    Scale9Sprite* plain = Scale9Sprite::createWithSpriteFrame(frame.get());
    plain->setPosition(30, 40);
    plain->setState(Scale9Sprite::State::GRAY);
    scene_->addChild(plain);
    OwnProgramSprite* own = OwnProgramSprite::create(frame.get());
    own->setPosition(90, 40);
    // The state is accepted, but the program change it brings is turned down by the override, so
    // this sprite stays red.
    own->setState(Scale9Sprite::State::GRAY);
    scene_->addChild(own);
    drawFrame();
    // Grey takes a weighted sum of the channels. Red counts for about 0.21 of it, and 0.21 * 255
    // is close to 54, the same in all three channels.
    EXPECT_TRUE(near(pixel(30, 40), Color4B(54, 54, 54, 255)));
    EXPECT_TRUE(near(pixel(90, 40), Color4B(255, 0, 0, 255)));
    plain->setState(Scale9Sprite::State::NORMAL);
    drawFrame();
    EXPECT_TRUE(near(pixel(30, 40), Color4B(255, 0, 0, 255)));
}

class MenuTest : public DrawingTest {
public:
    void SetUp() override {
        // The base SetUp comes first because it provides the scene and director that the frame
        // below needs.
        DrawingTest::SetUp();
        frames(1);  // the scene enters
    }
    // A 20 x 20 item at design point (x, y).
    MenuItemSprite* item(float x, float y, MenuItem::Callback callback) {
        Sprite* normal = Sprite::createWithTexture(solidTexture(20, 20, Color4B(255, 255, 255, 255)));
        Sprite* selected = Sprite::createWithTexture(solidTexture(20, 20, Color4B(255, 0, 0, 255)));
        MenuItemSprite* it = MenuItemSprite::create(normal, selected, nullptr, std::move(callback));
        it->setPosition(x - kWidth / 2.f, y - kHeight / 2.f);  // the menu's origin is the screen's centre
        return it;
    }
    // One finger, always with id 1, pressed and lifted with no move in between. The menu reacts
    // during the call, so results can be checked without running a frame.
    void tap(const Vec2& down, const Vec2& up) {
        director_->getOpenGLView()->injectTouchBegan(1, down);
        director_->getOpenGLView()->injectTouchEnded(1, up);
    }
};

TEST_F(MenuTest, TouchEndingOnTheItemActivatesItOnce) {
    int activations = 0;
    // The item covers 20 to 40 on both axes: the release at (32, 28) is still on it, while (90,
    // 60) is well off it.
    MenuItemSprite* button = item(30, 30, [&](Ref*) { ++activations; });
    scene_->addChild(Menu::create(button));
    frames(1);
    director_->getOpenGLView()->injectTouchBegan(1, Vec2(30, 30));
    EXPECT_TRUE(button->isSelected());
    // While pressed, the item swaps pictures: the normal one is hidden, not covered.
    EXPECT_FALSE(button->getNormalImage()->isVisible());
    director_->getOpenGLView()->injectTouchEnded(1, Vec2(32, 28));
    EXPECT_EQ(activations, 1);
    EXPECT_FALSE(button->isSelected());

    tap(Vec2(30, 30), Vec2(90, 60));  // dragged off before release
    tap(Vec2(90, 60), Vec2(30, 30));  // began elsewhere
    // Both the press and the release must hit the item, so neither of the two taps above adds to
    // the count.
    EXPECT_EQ(activations, 1);
    button->setEnabled(false);
    tap(Vec2(30, 30), Vec2(30, 30));
    EXPECT_EQ(activations, 1);
}

TEST_F(MenuTest, ToggleMovesToTheNextItemBeforeItsCallback) {
    std::vector<unsigned int> seen;
    MenuItemToggle* toggle = MenuItemToggle::createWithCallback(
        [&](Ref* sender) { seen.push_back(static_cast<MenuItemToggle*>(sender)->getSelectedIndex()); },
        {item(0, 0, nullptr), item(0, 0, nullptr), item(0, 0, nullptr)});
    toggle->setPosition(60 - kWidth / 2.f, 40 - kHeight / 2.f);
    scene_->addChild(Menu::create(toggle));
    frames(1);
    // Four taps on three items show the wrap-around. The toggle starts at index 0 and moves before
    // it calls back, giving 1, 2, 0, 1; calling first would record 0, 1, 2, 0.
    for (int i = 0; i < 4; ++i) {
        tap(Vec2(60, 40), Vec2(60, 40));
    }
    EXPECT_EQ(seen, (std::vector<unsigned int>{1, 2, 0, 1}));
    EXPECT_EQ(toggle->getSelectedItem(), toggle->getSubItems()[1].get());
}

TEST_F(MenuTest, LabelItemActivatesAndAlignedItemsDoNotOverlap) {
    int activations = 0;
    MenuItemFont* first = MenuItemFont::create("Play", [&](Ref*) { ++activations; });
    MenuItemFont* second = MenuItemFont::create("Quit");
    ASSERT_NE(first, nullptr);
    Menu* menu = Menu::create(first, second);
    menu->alignItemsVerticallyWithPadding(4.f);
    scene_->addChild(menu);
    frames(1);
    // The first item gets the highest place, as y grows upwards.
    EXPECT_GT(first->getPositionY(), second->getPositionY());
    EXPECT_FALSE(first->rect().intersectsRect(second->rect()));
    // Item positions are relative to the menu, while touches are given in world points, so the
    // centre has to be converted first.
    const Vec2 centre = menu->convertToWorldSpace(first->getPosition());
    tap(centre, centre);
    EXPECT_EQ(activations, 1);
}

}  // namespace
}  // namespace engine::testing
