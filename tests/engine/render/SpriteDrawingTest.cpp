// Nodes drawn headless and read back from the frame: sprites at their place, tinted, faded,
// flipped, in z order, clipped, from rotated atlas frames, colour layers, and batching.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/director/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ClippingRectangleNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "fixtures/engine/DrawingFixture.h"

namespace engine::testing {
namespace {

// Puts sprites, layers and clip nodes under the fixture's scene, draws real frames, and compares
// chosen pixels of the result with known colours, y counted up from the bottom. A test builds its
// nodes, calls drawFrame, then reads pixel or drawCalls, which speak of the frame just drawn, so a
// change to a node shows only after another drawFrame. Solid textures serve where only place or
// colour matters; patternTexture with quadrant makes a picture that differs in its four corners,
// so a wrong turn or flip shows as a wrong colour. Points are picked just inside and just outside
// an edge.
const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kBlue(0, 0, 255, 255);
const Color4B kYellow(255, 255, 0, 255);
const Color4B kMagenta(255, 0, 255, 255);
const Color4B kCyan(0, 255, 255, 255);
const Color4B kBlack(0, 0, 0, 255);

// A texture whose pixels come from a function of (x, y), y from the top.
Texture2D* patternTexture(int w, int h, const std::function<Color4B(int, int)>& colorAt) {
    // Four bytes a pixel, rows packed without padding. The cast comes first so that the product is
    // worked out in size_t and not in int.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Color4B c = colorAt(x, y);
            // Row-major offset with y from the top: in a picture 64 wide, pixel (32, 1) starts at
            // byte (1 * 64 + 32) * 4 = 384.
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    RefPtr<Image> image(new Image());
    // Drops the reference that came with new, which leaves the RefPtr as the only owner; the image
    // then goes when this function returns.
    image->release();
    image->initWithPixels(std::move(px), w, h, PixelFormat::RGBA8888, true);
    auto* texture = Texture2D::create();
    texture->initWithImage(image.get());
    // Nearest-texel sampling keeps the borders between colours hard when a sprite is scaled up, so
    // a pixel near a border is not a mix of two quadrants.
    texture->setAliasTexParameters();
    return texture;
}

// Quadrants of a picture: top-left blue, top-right yellow, bottom-left magenta, bottom-right cyan.
Color4B quadrant(int x, int y, int w, int h) {
    // The halves split by whole-number division: in an 8 x 4 picture columns 0..3 are left and
    // 4..7 right, rows 0..1 top and 2..3 bottom.
    const bool right = x >= w / 2;
    const bool bottom = y >= h / 2;
    return bottom ? (right ? kCyan : kMagenta) : (right ? kYellow : kBlue);
}

using SpriteDrawingTest = DrawingTest;

TEST_F(SpriteDrawingTest, SpriteCoversItsRectangleAroundItsPosition) {
    Sprite* sprite = Sprite::createWithTexture(solidTexture(10, 10, kRed));
    // With the anchor in the middle, 10 x 10 at (30, 20) covers x 25..34 and y 15..24. The checks
    // below take both extreme corners, then the first pixel beyond the left, right and top edges.
    sprite->setPosition(30, 20);
    scene_->addChild(sprite);
    drawFrame();
    EXPECT_TRUE(near(pixel(30, 20), kRed));
    EXPECT_TRUE(near(pixel(25, 15), kRed));
    EXPECT_TRUE(near(pixel(34, 24), kRed));
    EXPECT_TRUE(near(pixel(24, 20), kBlack));
    EXPECT_TRUE(near(pixel(35, 20), kBlack));
    EXPECT_TRUE(near(pixel(30, 25), kBlack));
    EXPECT_EQ(drawCalls(), 1u);
}

TEST_F(SpriteDrawingTest, ColourTintsAndOpacityFades) {
    struct Case {
        Color3B color;
        std::uint8_t opacity;
        Color4B expected;  // over the black clear colour
    } cases[] = {
        {Color3B(255, 255, 255), 255, Color4B(255, 255, 255, 255)},
        {Color3B(255, 0, 0), 255, Color4B(255, 0, 0, 255)},
        {Color3B(255, 255, 255), 128, Color4B(128, 128, 128, 255)},
        {Color3B(0, 255, 0), 64, Color4B(0, 64, 0, 255)},
    };
    // The expected value is colour * opacity / 255 over black: white at 128 gives 128 in each
    // channel, green at 64 gives (0, 64, 0).
    for (const Case& c : cases) {
        Sprite* sprite = Sprite::createWithTexture(solidTexture(8, 8, Color4B(255, 255, 255, 255)));
        sprite->setPosition(60, 40);
        sprite->setColor(c.color);
        sprite->setOpacity(c.opacity);
        scene_->addChild(sprite);
        drawFrame();
        EXPECT_TRUE(near(pixel(60, 40), c.expected)) << int(c.opacity);
        // Taken out before the next case, or a faded sprite would blend over the one left at the
        // same place instead of over black.
        sprite->removeFromParent();
    }
}

TEST_F(SpriteDrawingTest, CascadedOpacityFadesChildren) {
    Node* parent = Node::create();
    // The parent passes its opacity on only with cascading enabled. The child keeps its own 255,
    // so its red comes out as 255 * 128 / 255 = 128.
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    Sprite* sprite = Sprite::createWithTexture(solidTexture(8, 8, kRed));
    sprite->setPosition(60, 40);
    parent->addChild(sprite);
    scene_->addChild(parent);
    drawFrame();
    EXPECT_TRUE(near(pixel(60, 40), Color4B(128, 0, 0, 255)));
}

TEST_F(SpriteDrawingTest, LocalZOrdersSiblingsAndGlobalZOverridesIt) {
    Sprite* red = Sprite::createWithTexture(solidTexture(10, 10, kRed));
    Sprite* green = Sprite::createWithTexture(solidTexture(10, 10, kGreen));
    red->setPosition(60, 40);
    green->setPosition(60, 40);
    // Red is added first but has the higher local z, so the order of adding alone would leave
    // green on top and fail the check.
    scene_->addChild(red, 1);
    scene_->addChild(green, 0);
    drawFrame();
    EXPECT_TRUE(near(pixel(60, 40), kRed));

    // Green now has global z 1 against red's default 0, so it is drawn later although its local z
    // is still the lower one.
    green->setGlobalZOrder(1.f);
    drawFrame();
    EXPECT_TRUE(near(pixel(60, 40), kGreen));
}

TEST_F(SpriteDrawingTest, ChildrenBelowZeroDrawBeneathTheirParent) {
    Sprite* parent = Sprite::createWithTexture(solidTexture(10, 10, kRed));
    parent->setPosition(60, 40);
    Sprite* under = Sprite::createWithTexture(solidTexture(20, 20, kGreen));
    // In the parent's space (5, 5) is the middle of its 10 x 10 box, so both sprites are centred
    // on (60, 40). The larger one spans x 50..69 and shows only outside the parent's 55..64, hence
    // the check at 68.
    under->setPosition(5, 5);
    parent->addChild(under, -1);
    scene_->addChild(parent);
    drawFrame();
    EXPECT_TRUE(near(pixel(60, 40), kRed));
    EXPECT_TRUE(near(pixel(68, 40), kGreen));
}

TEST_F(SpriteDrawingTest, ClippingNodeCutsItsChildrenToItsRectangle) {
    ClippingRectangleNode* clip = ClippingRectangleNode::create(Rect(0, 0, 20, 20));
    clip->setPosition(10, 10);
    Sprite* sprite = Sprite::createWithTexture(solidTexture(60, 60, kRed));
    // The clip's corner is at (10, 10), so the sprite's centre lands on (30, 30) and it covers
    // 0..59 both ways. The clip keeps 10..29 of that; (31, 31) and (8, 8) are black only because
    // of the clip.
    sprite->setPosition(20, 20);
    clip->addChild(sprite);
    scene_->addChild(clip);
    Sprite* outside = Sprite::createWithTexture(solidTexture(6, 6, kGreen));
    outside->setPosition(80, 60);
    scene_->addChild(outside);
    drawFrame();
    EXPECT_TRUE(near(pixel(15, 15), kRed));
    EXPECT_TRUE(near(pixel(29, 29), kRed));
    EXPECT_TRUE(near(pixel(31, 31), kBlack));
    EXPECT_TRUE(near(pixel(8, 8), kBlack));
    EXPECT_TRUE(near(pixel(80, 60), kGreen)) << "the clip ends with its children";

    // With clipping off, (40, 40) shows the part of the sprite that was cut away before.
    clip->setClippingEnabled(false);
    drawFrame();
    EXPECT_TRUE(near(pixel(40, 40), kRed));
}

TEST_F(SpriteDrawingTest, FramesShowTheirQuadrantsUprightRotatedOrNot) {
    // Picture 8 x 4 at (0, 0) as it is, and again at (32, 0) stored a quarter turn clockwise
    // (a region 4 wide and 8 tall).
    Texture2D* atlas = patternTexture(64, 16, [](int x, int y) {
        if (x < 8 && y < 4) {
            return quadrant(x, y, 8, 4);
        }
        if (x >= 32 && x < 36 && y < 8) {
            // Stored pixel (32 + (3 - py), px) holds picture pixel (px, py).
            const int px = y;
            // Undoes the quarter turn: stored (35, 0) gives picture (0, 0), the blue corner, and
            // stored (32, 0) gives picture (0, 3), the magenta one.
            const int py = 3 - (x - 32);
            return quadrant(px, py, 8, 4);
        }
        // The rest of the atlas is transparent, so a sprite that samples the wrong region shows
        // the black background instead of a quadrant.
        return Color4B(0, 0, 0, 0);
    });
    // Held: each drawn frame drains the autorelease pool.
    RefPtr<SpriteFrame> plain = SpriteFrame::createWithTexture(atlas, Rect(0, 0, 8, 4));
    // The rectangle keeps the picture's own size, 8 x 4, although the stored region is 4 x 8; the
    // true flag says that it is turned.
    RefPtr<SpriteFrame> turned = SpriteFrame::createWithTexture(atlas, Rect(32, 0, 8, 4), true, Vec2::ZERO, Size(8, 4));
    for (SpriteFrame* frame : {plain.get(), turned.get()}) {
        Sprite* sprite = Sprite::createWithSpriteFrame(frame);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getContentSize(), Size(8, 4));
        // Scaled to 32 x 16 around (60, 40), the picture covers x 44..75 and y 32..47, so the four
        // points below fall well inside one quadrant each.
        sprite->setScale(4.f);
        sprite->setPosition(60, 40);
        scene_->addChild(sprite);
        drawFrame();
        EXPECT_TRUE(near(pixel(50, 45), kBlue)) << frame->isRotated();
        EXPECT_TRUE(near(pixel(70, 45), kYellow)) << frame->isRotated();
        EXPECT_TRUE(near(pixel(50, 35), kMagenta)) << frame->isRotated();
        EXPECT_TRUE(near(pixel(70, 35), kCyan)) << frame->isRotated();

        // Mirrored left to right, the top-left point shows what was top-right. For the turned
        // frame this must follow the picture's axes, not those of the stored region.
        sprite->setFlippedX(true);
        drawFrame();
        EXPECT_TRUE(near(pixel(50, 45), kYellow)) << frame->isRotated();
        EXPECT_TRUE(near(pixel(70, 35), kMagenta)) << frame->isRotated();
        // The x flip is undone first so that the next check sees the y flip alone, with
        // bottom-left magenta at the top left.
        sprite->setFlippedX(false);
        sprite->setFlippedY(true);
        drawFrame();
        EXPECT_TRUE(near(pixel(50, 45), kMagenta)) << frame->isRotated();
        sprite->removeFromParent();
    }
}

TEST_F(SpriteDrawingTest, TrimmedFrameSitsAtItsOffsetInTheUntrimmedSize) {
    // 4 x 4 of picture kept out of 12 x 12, 4 points right of the centre.
    Texture2D* atlas = solidTexture(4, 4, kRed);
    SpriteFrame* frame = SpriteFrame::createWithTexture(atlas, Rect(0, 0, 4, 4), false, Vec2(4, 0), Size(12, 12));
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    EXPECT_EQ(sprite->getContentSize(), Size(12, 12));
    // The 12 x 12 box is centred on (60, 40), and the offset puts the kept 4 x 4 around (64, 40),
    // x 62..65. The box's centre therefore lies in the trimmed part and stays black.
    sprite->setPosition(60, 40);
    scene_->addChild(sprite);
    drawFrame();
    EXPECT_TRUE(near(pixel(64, 40), kRed));
    EXPECT_TRUE(near(pixel(60, 40), kBlack));
}

TEST_F(SpriteDrawingTest, ColourLayerFillsItsRectangle) {
    LayerColor* layer = LayerColor::create(kBlue, 30, 20);
    // The layer is placed by its bottom-left corner, unlike the sprites above: 30 x 20 at (10, 10)
    // covers x 10..39 and y 10..29.
    layer->setPosition(10, 10);
    scene_->addChild(layer);
    drawFrame();
    EXPECT_TRUE(near(pixel(11, 11), kBlue));
    EXPECT_TRUE(near(pixel(39, 29), kBlue));
    EXPECT_TRUE(near(pixel(41, 15), kBlack));
    layer->setOpacity(128);
    drawFrame();
    EXPECT_TRUE(near(pixel(20, 20), Color4B(0, 0, 128, 255)));
}

TEST_F(SpriteDrawingTest, ThousandSpritesFromOneAtlasDrawInOneCall) {
    Texture2D* atlas = patternTexture(64, 64, [](int x, int y) { return quadrant(x, y, 64, 64); });
    for (int i = 0; i < 1000; ++i) {
        // Walks the 4 x 4 grid of 16-pixel tiles: i = 6 gives the tile at (32, 16).
        const float fx = static_cast<float>((i % 4) * 16);
        const float fy = static_cast<float>(((i / 4) % 4) * 16);
        Sprite* sprite = Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(atlas, Rect(fx, fy, 16, 16)));
        sprite->setPosition(static_cast<float>(i % kWidth), static_cast<float>((i * 7) % kHeight));
        sprite->setRotation(static_cast<float>(i % 360));
        // Different rotations, tiles and local z values must not split the batch, since texture
        // and blending stay the same throughout.
        scene_->addChild(sprite, i % 3);
    }
    drawFrame();
    EXPECT_EQ(drawCalls(), 1u);
    EXPECT_EQ(director_->getRenderer()->getDrawnQuadCount(), 1000u);
}

TEST_F(SpriteDrawingTest, BatchesBreakWhereTextureOrBlendingChanges) {
    Texture2D* a = solidTexture(4, 4, kRed);
    Texture2D* b = solidTexture(4, 4, kGreen);
    std::vector<Sprite*> sprites;
    // All four share one z, so they draw in the order added, a b a b, and the texture changes at
    // each step: four calls.
    for (Texture2D* t : {a, b, a, b}) {
        sprites.push_back(Sprite::createWithTexture(t));
        scene_->addChild(sprites.back());
    }
    drawFrame();
    EXPECT_EQ(drawCalls(), 4u);

    // Global z regroups them by texture.
    sprites[1]->setGlobalZOrder(1.f);
    // The two sprites with b now come after both with a, so the order is a a b b and two calls are
    // enough.
    sprites[3]->setGlobalZOrder(1.f);
    drawFrame();
    EXPECT_EQ(drawCalls(), 2u);

    // The second a sprite no longer blends like the first, which splits their batch: a, a
    // additive, b b.
    sprites[2]->setBlendFunc(BlendFunc::ADDITIVE);
    drawFrame();
    EXPECT_EQ(drawCalls(), 3u);
}

TEST_F(SpriteDrawingTest, InvisibleNodeHidesItsSubtree) {
    Node* parent = Node::create();
    Sprite* sprite = Sprite::createWithTexture(solidTexture(10, 10, kRed));
    sprite->setPosition(60, 40);
    parent->addChild(sprite);
    scene_->addChild(parent);
    parent->setVisible(false);
    drawFrame();
    EXPECT_TRUE(near(pixel(60, 40), kBlack));
    // The count shows that nothing was submitted at all, not merely that nothing could be seen.
    EXPECT_EQ(drawCalls(), 0u);
}

TEST_F(SpriteDrawingTest, AfterDrawEventSeesTheFinishedFrame) {
    Sprite* sprite = Sprite::createWithTexture(solidTexture(10, 10, kGreen));
    sprite->setPosition(60, 40);
    scene_->addChild(sprite);
    int events = 0;
    Color4B seen;
    director_->getEventDispatcher()->addCustomEventListener(Director::EVENT_AFTER_DRAW, [&](EventCustom*) {
        ++events;
        Image* image = director_->getRenderer()->readPixels(Rect(0, 0, kWidth, kHeight));
        // The image counts rows from the top while the sprite's y runs up, so y = 40 is row
        // kHeight - 1 - 40.
        seen = image->getPixel(60, kHeight - 1 - 40);
    });
    drawFrame();
    drawFrame();
    // The event comes once for each frame drawn, and two were drawn.
    EXPECT_EQ(events, 2);
    EXPECT_TRUE(near(seen, kGreen));
}

TEST_F(SpriteDrawingTest, DesignResolutionScalesOntoTheFrame) {
    // A design space half the frame's size: every point covers two pixels.
    director_->getOpenGLView()->setDesignResolutionSize(kWidth / 2, kHeight / 2, ResolutionPolicy::SHOW_ALL);
    Sprite* sprite = Sprite::createWithTexture(solidTexture(10, 10, kRed));
    // Design points 5..15 become frame pixels 10..29. Halving both sides keeps the frame's shape,
    // so SHOW_ALL leaves no border to shift the picture.
    sprite->setPosition(10, 10);
    scene_->addChild(sprite);
    drawFrame();
    EXPECT_TRUE(near(pixel(11, 11), kRed));
    EXPECT_TRUE(near(pixel(29, 29), kRed));
    EXPECT_TRUE(near(pixel(31, 31), kBlack));
}

}  // namespace
}  // namespace engine::testing
