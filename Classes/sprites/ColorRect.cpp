#include "sprites/ColorRect.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "qv/core/Logger.h"

namespace fortara {

namespace {

// The cache key of the white picture every colour rectangle tints.
constexpr const char* kWhiteKey = "/fortara/white-2x2";
constexpr int kWhiteSide = 2;

// The shared white texture, made once and kept by the texture cache.
engine::Texture2D* whiteTexture() {
    auto* cache = engine::Director::getInstance()->getTextureCache();
    if (engine::Texture2D* texture = cache->getTextureForKey(kWhiteKey)) {
        return texture;
    }
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWhiteSide * kWhiteSide * 4), 255);
    engine::RefPtr<engine::Image> image(new engine::Image());
    image->release();
    if (!image->initWithPixels(std::move(pixels), kWhiteSide, kWhiteSide, engine::PixelFormat::RGBA8888, true)) {
        return nullptr;
    }
    return cache->addImage(image.get(), kWhiteKey);
}

}  // namespace

ColorRect* ColorRect::create(const engine::Rect& rectangle, const engine::Color3B& colour) {
    auto* rect = new ColorRect();
    if (!rect->initWithRectangle(rectangle, colour)) {
        delete rect;
        return nullptr;
    }
    rect->autorelease();
    return rect;
}

bool ColorRect::initWithRectangle(const engine::Rect& rectangle, const engine::Color3B& colour) {
    engine::Texture2D* white = whiteTexture();
    if (white == nullptr) {
        qv::core::Logger::getSystemLogger().error("%s: no white texture for a colour rectangle", __PRETTY_FUNCTION__);
        return false;
    }
    // Every texel is white, so a rectangle larger than the picture still shows one flat colour.
    if (!initWithTexture(white, rectangle)) {
        return false;
    }
    setColor(colour);
    return true;
}

}  // namespace fortara
