// The tiled screen background drawn headless: the grid of tiles read back at its seams, its
// place under the node, and the frames it refuses.
#include <android/log/LogCapture.h>
#include <android/log.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/render/EGLView.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "fixtures/engine/DrawingFixture.h"
#include "fortara/scenes/ScreenFixture.h"

namespace fortara_test {
namespace {

constexpr int kWindowWidth = 120;
constexpr int kWindowHeight = 80;
constexpr int kTile = 32;
const engine::Color4B kBorder(0, 255, 0, 255);
const engine::Color4B kInside(255, 0, 0, 255);

// A square tile with a one-pixel border, so each tile's edges show where the grid's seams are.
engine::Texture2D* borderedTile(int side) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side * 4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const bool edge = x == 0 || y == 0 || x == side - 1 || y == side - 1;
            const engine::Color4B& c = edge ? kBorder : kInside;
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * side + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    }
    engine::RefPtr<engine::Image> image(new engine::Image());
    image->release();
    image->initWithPixels(std::move(pixels), side, side, engine::PixelFormat::RGBA8888, false);
    engine::Texture2D* texture = engine::Texture2D::create();
    texture->initWithImage(image.get());
    return texture;
}

class RenderBackgroundTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        engine::EGLView* view = engine::EGLView::createWithFrameSize("background", engine::Size(kWindowWidth, kWindowHeight));
        ASSERT_NE(view, nullptr) << "no headless GL context";
        director_->setOpenGLView(view);
        view->setDesignResolutionSize(kWindowWidth, kWindowHeight, engine::ResolutionPolicy::SHOW_ALL);
        director_->setContentScaleFactor(1.f);
        screen_ = fortara::SceneBase::create();
        show(screen_.get());
    }
    void TearDown() override {
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        screen_ = nullptr;
        ScreenTest::TearDown();
    }
    void cacheBackground(const engine::Rect& rect) {
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(
            engine::SpriteFrame::createWithTexture(borderedTile(kTile), rect), "background-1.png");
    }
    // A node of the screen, its lower-left corner at (10, 5).
    engine::Node* nodeOfSize(float width, float height) {
        engine::Node* node = engine::Node::create();
        node->setContentSize(engine::Size(width, height));
        node->setPosition(10.f, 5.f);
        screen_->addChild(node);
        return node;
    }
    // Runs of tile inside along one line of drawn pixels: one run per tile the line crosses.
    int insideRuns(const std::vector<engine::Color4B>& line) {
        int runs = 0;
        bool inRun = false;
        for (const engine::Color4B& c : line) {
            const bool inside = c.r > 200 && c.g < 50;
            runs += inside && !inRun ? 1 : 0;
            inRun = inside;
        }
        return runs;
    }
    std::vector<engine::Color4B> drawnLine(bool across, int at, int from, int to) {
        director_->stepFrame(engine::testing::kFrame);
        engine::RefPtr<engine::Image> frame(director_->getRenderer()->readPixels(
            engine::Rect(0, 0, kWindowWidth, kWindowHeight)));
        std::vector<engine::Color4B> line;
        for (int i = from; i < to; ++i) {
            const int x = across ? i : at;
            const int y = across ? at : i;
            line.push_back(frame->getPixel(x, kWindowHeight - 1 - y));
        }
        return line;
    }

    engine::RefPtr<fortara::SceneBase> screen_;
};

TEST_F(RenderBackgroundTest, A100By70NodeGetsFourColumnsAndThreeRowsOf32PointTiles) {
    cacheBackground(engine::Rect(0, 0, kTile, kTile));
    engine::Node* node = nodeOfSize(100.f, 70.f);
    screen_->renderBackground(node);

    ASSERT_EQ(node->getChildrenCount(), 1u);
    engine::Node* background = node->getChildren().front();
    EXPECT_EQ(background->getLocalZOrder(), -1);
    EXPECT_EQ(background->getContentSize(), engine::Size(100.f, 70.f));

    // The node spans x 10..109 and y 5..74 of the window; a row through the middle of a tile
    // crosses 4 tiles (the last one cut), a column 3 (the last one cut).
    EXPECT_EQ(insideRuns(drawnLine(true, 5 + 50, 10, 110)), 4);
    EXPECT_EQ(insideRuns(drawnLine(false, 10 + 16, 5, 75)), 3);
    // Each column's border on both sides of the seams at 32, 64 and 96 points into the node;
    // nothing drawn beside the node.
    const std::vector<engine::Color4B> across = drawnLine(true, 5 + 50, 0, kWindowWidth);
    for (int x : {0, 31, 32, 63, 64, 95, 96}) {
        EXPECT_TRUE(engine::testing::near(across[static_cast<std::size_t>(10 + x)], kBorder)) << "at " << x;
    }
    EXPECT_TRUE(engine::testing::near(across[10 + 97], kInside));
    for (int x : {9, 110}) {
        EXPECT_TRUE(engine::testing::near(across[static_cast<std::size_t>(x)], engine::Color4B(0, 0, 0, 255)))
            << "drawn at " << x;
    }
}

TEST_F(RenderBackgroundTest, AMissingOrEmptyTileOrAnEmptyNodeGivesOneErrorAndNoBackground) {
    struct Case {
        const char* what;
        bool cached;
        engine::Rect tile;
        engine::Size node;
    };
    const Case cases[] = {
        {"no frame", false, {}, {100, 70}},
        {"a tile of zero width", true, {0, 0, 0, kTile}, {100, 70}},
        {"a node of no area", true, {0, 0, kTile, kTile}, {0, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        if (c.cached) {
            cacheBackground(c.tile);
        }
        engine::Node* node = nodeOfSize(c.node.width, c.node.height);
        android::ScopedLogCapture capture(false);
        screen_->renderBackground(node);
        EXPECT_EQ(node->getChildrenCount(), 0u);
        EXPECT_EQ(capture.entries(ANDROID_LOG_ERROR).size(), 1u);
    }
}

}  // namespace
}  // namespace fortara_test
