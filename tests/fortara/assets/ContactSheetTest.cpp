// "ui-sheet" and "dialog-sheet" drawn headless at two pixels a point, over the tiled background,
// every frame once and a dialog put together from the panel, an icon and the buttons: the art
// reaches the screen through the engine's sprites and nine-slice sprites. With the environment
// variable FORTARA_CONTACT_SHEET naming a file, the picture is written there as a PNG.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdlib>

#include "engine/base/RefPtr.h"
#include "engine/render/EGLView.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "fortara/assets/SheetsFixture.h"

namespace fortara::testing {
namespace {

// Design points; the frame is twice as many pixels.
constexpr int kWidth = 560;
constexpr int kHeight = 420;

class ContactSheetTest : public SheetsTest {
protected:
    void SetUp() override {
        SheetsTest::SetUp();
        engine::EGLView* view = engine::EGLView::createWithFrameSize("contact", engine::Size(kWidth * 2, kHeight * 2));
        ASSERT_NE(view, nullptr) << "no headless GL context";
        director_->setOpenGLView(view);
        view->setDesignResolutionSize(kWidth, kHeight, engine::ResolutionPolicy::SHOW_ALL);
        useResolution(kResolutionFolders[1]);
        scene_ = engine::Scene::create();
        director_->runWithScene(scene_.get());
    }
    void TearDown() override {
        scene_ = nullptr;
        SheetsTest::TearDown();
    }

    engine::Sprite* put(const std::string& frame, float x, float y) {
        engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
        EXPECT_NE(sprite, nullptr) << frame;
        if (sprite) {
            sprite->setPosition(engine::Vec2(x, y));
            scene_->addChild(sprite);
        }
        return sprite;
    }

    engine::RefPtr<engine::Scene> scene_;
};

bool near(const engine::Color4B& c, int r, int g, int b) {
    return std::abs(c.r - r) < 16 && std::abs(c.g - g) < 16 && std::abs(c.b - b) < 16 && c.a == 255;
}

TEST_F(ContactSheetTest, BothSheetsReachTheScreen) {
    ASSERT_TRUE(loadSheet("ui-sheet"));
    ASSERT_TRUE(loadSheet("dialog-sheet"));
    // The background as screens lay it: the 32-point tile from the lower left.
    for (int x = 0; x < kWidth; x += 32) {
        for (int y = 0; y < kHeight; y += 32) {
            put("background-1.png", x + 16.f, y + 16.f);
        }
    }
    put("company-logo.png", 130, 350);
    put("background-1.png", 290, 370);
    put("coin-2.png", 360, 370);
    put("failed-icon.png", 430, 370);
    put("success-icon.png", 500, 370);
    put("dialog-button-normal.png", 70, 260);
    put("dialog-button-pressed.png", 210, 260);
    put("dialog-button-coin.png", 350, 260);
    put("dialog-button-free.png", 490, 260);
    put("dialog-panel.png", 60, 150);
    put("dialog-close.png", 60, 60);

    // An information dialog: the panel stretched, its icon, two buttons and the close button.
    engine::Scale9Sprite* panel =
        engine::Scale9Sprite::createWithSpriteFrameName("dialog-panel.png", engine::Rect(16, 16, 32, 32));
    ASSERT_NE(panel, nullptr);
    panel->setContentSize(engine::Size(320, 190));
    panel->setPosition(engine::Vec2(330, 110));
    scene_->addChild(panel);
    put("success-icon.png", 330, 160);
    put("dialog-button-normal.png", 255, 50);
    put("dialog-button-pressed.png", 405, 50);
    put("dialog-close.png", 478, 193);

    director_->stepFrame(engine::testing::kFrame);
    engine::RefPtr<engine::Image> frame =
        director_->getRenderer()->readPixels(engine::Rect(0, 0, kWidth * 2, kHeight * 2));
    ASSERT_NE(frame.get(), nullptr);
    if (const char* file = std::getenv("FORTARA_CONTACT_SHEET")) {
        frame->saveToFile(file, true);
    }
    // Pixels are read top down; design y runs up, two pixels a point.
    const auto at = [&](float x, float y) {
        return frame->getPixel(static_cast<int>(x * 2), static_cast<int>((kHeight - y) * 2));
    };
    // The crossing of the failure icon's cross is cream; its rim is ink.
    EXPECT_TRUE(near(at(430, 370), 0xF4, 0xED, 0xD6));
    EXPECT_TRUE(near(at(430, 370 - 27), 0x1C, 0x1E, 0x16));
    // The tiles' ground between the frames.
    EXPECT_TRUE(near(at(270, 205), 0x45, 0x4F, 0x22));
    // The stretched panel keeps its ink border at the new size and its khaki inside.
    EXPECT_TRUE(near(at(330 - 160 + 1, 110), 0x1C, 0x1E, 0x16));
    EXPECT_TRUE(near(at(330 - 120, 110), 0xC3, 0xB0, 0x91) || near(at(330 - 120, 110), 0xD3, 0xC3, 0xA3));
}

}  // namespace
}  // namespace fortara::testing
