// What the widget tests share: a running scene, touches by design point, and pictures made
// in memory and registered as sprite frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "fixtures/engine/EngineFixture.h"

namespace engine::testing {

class UiTest : public EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        scene_ = Scene::create();
        director_->runWithScene(scene_.get());
        frames(1);
    }
    void TearDown() override {
        scene_ = nullptr;
        EngineTest::TearDown();
    }

    void touchDown(Vec2 at, int id = 1) { director_->getOpenGLView()->injectTouchBegan(id, at); }
    void touchMove(Vec2 to, int id = 1) { director_->getOpenGLView()->injectTouchMoved(id, to); }
    void touchUp(Vec2 at, int id = 1) { director_->getOpenGLView()->injectTouchEnded(id, at); }
    // Down, a move in `steps` steps when it ends elsewhere, up.
    void drag(Vec2 from, Vec2 to, int steps = 4) {
        touchDown(from);
        if (!(from == to)) {
            for (int i = 1; i <= steps; ++i) {
                touchMove(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            }
        }
        touchUp(to);
    }

    // A w x h picture registered in the sprite-frame cache under `name`.
    static SpriteFrame* frame(const std::string& name, int w, int h) {
        std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4, 255);
        RefPtr<Image> image(new Image());
        image->release();
        image->initWithPixels(std::move(px), w, h, PixelFormat::RGBA8888, false);
        RefPtr<Texture2D> texture(Texture2D::create());
        texture->initWithImage(image.get());
        SpriteFrame* made = SpriteFrame::createWithTexture(texture.get(), Rect(0, 0, w, h));
        SpriteFrameCache::getInstance()->addSpriteFrame(made, name);
        return made;
    }

    RefPtr<Scene> scene_;
};

}  // namespace engine::testing
