// A clean director on the manual clock running one scene, with a seam Java side, and the battlefield pictures
// as small frames of their own (one texture each, so a test can tell which picture a sprite shows).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "fixtures/engine/EngineFixture.h"
#include "fixtures/qv/FakePlatformBridge.h"

namespace fortara_test {

// A cached frame of a white texture of its own, so a test can tell which picture a sprite shows.
inline void addSolidFrame(const std::string& name, int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 4), 255);
    engine::RefPtr<engine::Image> image(new engine::Image());
    image->release();
    image->initWithPixels(std::move(pixels), width, height, engine::PixelFormat::RGBA8888, false);
    engine::RefPtr<engine::Texture2D> texture(engine::Texture2D::create());
    texture->initWithImage(image.get());
    engine::SpriteFrameCache::getInstance()->addSpriteFrame(
        engine::SpriteFrame::createWithTexture(texture.get(), engine::Rect(0, 0, width, height)), name);
}

class BattlefieldSpritesTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Actions run only on nodes in the running scene.
        scene_ = engine::Scene::create();
        director_->runWithScene(scene_.get());
        director_->stepFrame(0.f);
        for (const char* name : {"castle-standing.png", "castle-destroyed.png"}) {
            addFrame(name, 32, 32);
        }
        for (int n = 1; n <= 9; ++n) {
            addFrame("explosion-" + std::to_string(n) + ".png", 32, 32);
        }
        for (const char* kind : {"grenade", "helmet", "shovel", "tank", "timer", "ship", "500", "1000",
                                 "2000", "3000", "small"}) {
            addFrame(std::string("bonus-") + kind + ".png", 16, 16);
        }
    }
    void TearDown() override {
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        EngineTest::TearDown();
    }

    static engine::SpriteFrame* frameNamed(const std::string& name) {
        return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    }
    static bool shows(const engine::Sprite& sprite, const std::string& name) {
        return sprite.isFrameDisplayed(frameNamed(name));
    }

    // A node in the running scene.
    template <class T>
    T* onStage(T* node) {
        scene_->addChild(node);
        return node;
    }

    qv_test::FakePlatformBridge bridge_;
    engine::RefPtr<engine::Scene> scene_;

private:
    static void addFrame(const std::string& name, int width, int height) {
        addSolidFrame(name, width, height);
    }
};

}  // namespace fortara_test
