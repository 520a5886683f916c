// Render textures: what is drawn between begin and end lands in the texture, reads back in
// either row order, and its sprite shows it upright on screen.
#include <gtest/gtest.h>

#include <unistd.h>

#include "engine/render/Renderer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "fixtures/engine/DrawingFixture.h"

namespace engine::testing {
namespace {

using RenderTextureTest = DrawingTest;

const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);

// A 20 x 10 render texture with a red bar across its top 3 rows on a green ground.
RenderTexture* paintedTexture(Scene* scene) {
    RenderTexture* rt = RenderTexture::create(20, 10, PixelFormat::RGBA8888, RenderTexture::kDepth24Stencil8);
    Sprite* bar = Sprite::createWithTexture(DrawingTest::solidTexture(20, 3, kRed));
    bar->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    bar->setPosition(0, 7);
    rt->beginWithClear(0.f, 1.f, 0.f, 1.f);
    bar->visit(Director::getInstance()->getRenderer(), Mat4::IDENTITY, 0);
    rt->end();
    Director::getInstance()->getRenderer()->render();
    scene->addChild(bar);  // kept alive; it is off to the corner of the screen
    bar->setVisible(false);
    return rt;
}

TEST_F(RenderTextureTest, ContentReadsBackInEitherRowOrder) {
    RenderTexture* rt = paintedTexture(scene_.get());
    ASSERT_NE(rt, nullptr);
    Image* topDown = rt->newImage(true);
    ASSERT_NE(topDown, nullptr);
    EXPECT_EQ(topDown->getWidth(), 20);
    EXPECT_EQ(topDown->getHeight(), 10);
    EXPECT_TRUE(near(topDown->getPixel(5, 0), kRed));
    EXPECT_TRUE(near(topDown->getPixel(5, 9), kGreen));
    topDown->release();
    Image* glOrder = rt->newImage(false);
    EXPECT_TRUE(near(glOrder->getPixel(5, 0), kGreen));
    EXPECT_TRUE(near(glOrder->getPixel(5, 9), kRed));
    glOrder->release();
}

TEST_F(RenderTextureTest, ItsSpriteShowsTheContentUprightOnScreen) {
    RenderTexture* rt = paintedTexture(scene_.get());
    rt->setPosition(60, 40);
    scene_->addChild(rt);
    drawFrame();
    // Centred on (60, 40): rows 42..44 red, below green.
    EXPECT_TRUE(near(pixel(60, 43), kRed));
    EXPECT_TRUE(near(pixel(60, 38), kGreen));
    EXPECT_TRUE(near(pixel(60, 46), Color4B(0, 0, 0, 255)));
}

TEST_F(RenderTextureTest, KeepMatrixFitsTheWholeDesignSpace) {
    // The screen drawn into a texture a quarter of its size, as a scaled capture does.
    Sprite* sprite = Sprite::createWithTexture(solidTexture(kWidth / 2, kHeight, kRed));
    sprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    scene_->addChild(sprite);
    RenderTexture* rt = RenderTexture::create(kWidth / 4, kHeight / 4);
    rt->setKeepMatrix(true);
    rt->beginWithClear(0.f, 0.f, 1.f, 1.f);
    scene_->visit(director_->getRenderer(), Mat4::IDENTITY, 0);
    rt->end();
    director_->getRenderer()->render();
    Image* image = rt->newImage(true);
    EXPECT_TRUE(near(image->getPixel(2, 10), kRed));
    EXPECT_TRUE(near(image->getPixel(kWidth / 4 - 2, 10), Color4B(0, 0, 255, 255)));
    image->release();
}

TEST_F(RenderTextureTest, SavesAPngThatReadsBack) {
    RenderTexture* rt = paintedTexture(scene_.get());
    const std::string path = ::testing::TempDir() + "/render-texture-" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(rt->saveToFile(path));
    RefPtr<Image> image(new Image());
    image->release();
    ASSERT_TRUE(image->initWithImageFile(path));
    EXPECT_TRUE(near(image->getPixel(3, 1), kRed));
    EXPECT_TRUE(near(image->getPixel(3, 8), kGreen));
}

}  // namespace
}  // namespace engine::testing
