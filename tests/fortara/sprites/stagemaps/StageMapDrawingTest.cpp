// A generated stage drawn headless: every wall cell shows its tile of the terrain picture, so
// maps, tile set and the engine's drawing agree on which art a gid means. With the environment
// variable FORTARA_STAGE_MAP_SNAPSHOT naming a file, the frame is also written there as a PNG.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/EGLView.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "fixtures/engine/DrawingFixture.h"
#include "fixtures/engine/EngineFixture.h"
#include "sprites/map/ClassicTMXMap.h"

namespace fortara::testing {
namespace {

const std::string kResources = FORTARA_GENERATED_RESOURCES;
// The field, one point a pixel.
constexpr int kField = 416;
constexpr int kTile = 8;
// A stage with brick, steel, water and trees on it.
constexpr int kStage = 71;

class StageMapDrawingTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::EGLView* view = engine::EGLView::createWithFrameSize("stage", engine::Size(kField, kField));
        ASSERT_NE(view, nullptr) << "no headless GL context";
        director_->setOpenGLView(view);
        view->setDesignResolutionSize(kField, kField, engine::ResolutionPolicy::SHOW_ALL);
        director_->setContentScaleFactor(1.f);
        engine::FileUtils::getInstance()->setSearchPaths({kResources});
        scene_ = engine::Scene::create();
        director_->runWithScene(scene_.get());
    }
    void TearDown() override {
        scene_ = nullptr;
        engine::FileUtils::getInstance()->resetForTesting();
        EngineTest::TearDown();
    }

    engine::RefPtr<engine::Scene> scene_;
};

TEST_F(StageMapDrawingTest, WallCellsShowTheirTiles) {
    // A dark ground under the map, as the level's background picture would be.
    scene_->addChild(engine::LayerColor::create(engine::Color4B(70, 66, 44, 255), kField, kField));
    ClassicTMXMap* map = ClassicTMXMap::create("map/" + std::to_string(kStage) + ".tmx");
    ASSERT_NE(map, nullptr);
    scene_->addChild(map);
    director_->stepFrame(engine::testing::kFrame);
    engine::RefPtr<engine::Image> frame =
        director_->getRenderer()->readPixels(engine::Rect(0, 0, kField, kField));
    ASSERT_NE(frame.get(), nullptr);
    if (const char* snapshot = std::getenv("FORTARA_STAGE_MAP_SNAPSHOT")) {
        frame->saveToFile(snapshot, true);
    }

    engine::RefPtr<engine::Image> picture(new engine::Image());
    picture->release();
    ASSERT_TRUE(picture->initWithImageFile(kResources + "iphone/terrain-classic.png"));
    const engine::TileMapLayer* walls = map->getLayer("Terrain-1");
    const engine::TileMapLayer* cover = map->getLayer("Terrain-2");
    int brick = 0, steel = 0, mismatched = 0;
    for (int layerRow = 0; layerRow < 52; ++layerRow) {
        for (int column = 0; column < 52; ++column) {
            const engine::Vec2 cell(static_cast<float>(column), static_cast<float>(layerRow));
            const std::uint32_t gid = walls->getTileGIDAt(cell);
            if (gid == 0 || cover->getTileGIDAt(cell) != 0) {
                continue;
            }
            (gid < 100 ? brick : steel) += 1;
            const int tileColumn = static_cast<int>(gid - 1) % 16, tileRow = static_cast<int>(gid - 1) / 16;
            for (int y = 0; y < kTile; ++y) {
                for (int x = 0; x < kTile; ++x) {
                    const engine::Color4B want =
                        picture->getPixel(tileColumn * kTile + x, tileRow * kTile + y);
                    const engine::Color4B got = frame->getPixel(column * kTile + x, layerRow * kTile + y);
                    if (!engine::testing::near(got, want)) {
                        ++mismatched;
                    }
                }
            }
        }
    }
    EXPECT_GT(brick, 0);
    EXPECT_GT(steel, 0);
    EXPECT_EQ(mismatched, 0);
}

}  // namespace
}  // namespace fortara::testing
