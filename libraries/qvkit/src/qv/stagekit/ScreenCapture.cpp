/*
 * Turns the running scene into images by two routes. The deferred one hooks the after-draw event,
 * queues a last render command that reads the frame buffer, and hands the flipped image to a
 * callback through the scheduler. The immediate one visits the scene into a render texture and
 * reads that back; the blurred sprite builds on it. The deferred route shares one listener slot,
 * which is both the pending flag and what keeps the listener alive.
 */
#include "qv/stagekit/ScreenCapture.h"

#include <cstring>
#include <exception>
#include <limits>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "engine/director/EventListener.h"
#include "engine/director/GLView.h"
#include "engine/render/GL.h"
#include "engine/render/Image.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "qv/core/Logger.h"
#include "qv/stagekit/TentBlur.h"

namespace qv {

namespace {

// Matches the GL_RGBA and GL_UNSIGNED_BYTE read below; the stride and buffer sizes depend on it.
constexpr int kBytesPerPixel = 4;
// Last of the frame: after everything the frame queued at any z.
constexpr float kCaptureGlobalOrder = std::numeric_limits<float>::max();

// The after-draw listener of the capture in flight.
engine::RefPtr<engine::EventListenerCustom>& pendingCapture() {
    // Allocated once and never deleted, so no listener is released during static destruction at
    // exit.
    static auto* listener = new engine::RefPtr<engine::EventListenerCustom>();
    return *listener;
}

// A listener someone else removed (a dispatcher clean-up) no longer holds a capture back.
bool isCapturePending() {
    // A reference, so clearing it empties the shared slot itself and lets the next request
    // through.
    engine::RefPtr<engine::EventListenerCustom>& pending = pendingCapture();
    if (pending && !pending->isRegistered()) {
        pending = nullptr;
    }
    return static_cast<bool>(pending);
}

// Runs inside the renderer, as the last command of the frame. On the early returns the callback is
// dropped and only the log tells of it.
void onCaptured(const CaptureCallback& callback) {
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    const int width = view ? static_cast<int>(view->getFrameSize().width) : 0;
    const int height = view ? static_cast<int>(view->getFrameSize().height) : 0;
    if (width <= 0 || height <= 0) {
        core::Logger::getSystemLogger().error(
            "void qv::onCaptured(const CaptureCallback&): no frame to read");
        return;
    }
    // Bytes per row without padding: a frame 3 pixels wide and 2 high has a stride of 12 and a
    // buffer of 24 bytes.
    const std::size_t stride = static_cast<std::size_t>(width) * kBytesPerPixel;
    std::vector<std::uint8_t> framebuffer(stride * static_cast<std::size_t>(height), 0);
    // Rows must come back tightly packed to match the stride. An alignment of 8 would pad rows of
    // odd width and write past the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, framebuffer.data());
    // The frame buffer's bottom row becomes the image's top row.
    std::vector<std::uint8_t> flipped(framebuffer.size());
    // With a height of 3, rows 0, 1 and 2 are copied from frame buffer rows 2, 1 and 0.
    for (int row = 0; row < height; ++row) {
        std::memcpy(flipped.data() + static_cast<std::size_t>(row) * stride,
                    framebuffer.data() + static_cast<std::size_t>(height - 1 - row) * stride, stride);
    }
    // The RefPtr holds a reference of its own, so the one from new is given back and the image
    // dies with the last RefPtr.
    engine::RefPtr<engine::Image> image(new engine::Image());
    image->release();
    if (!image->initWithRawData(flipped.data(), flipped.size(), width, height, 8, false)) {
        core::Logger::getSystemLogger().error("void qv::onCaptured(const CaptureCallback&): %s",
                                              image->getError().c_str());
        return;
    }
    // Deferred so that user code doesn't run in the middle of rendering. The lambda's copy of the
    // RefPtr keeps the image alive until the callback returns; a callback that needs it longer
    // must retain it.
    director->getScheduler()->performFunctionInEngineThread([image, callback]() {
        // Exceptions end here instead of unwinding through the engine's scheduler. An empty
        // callback lands here too, since calling an empty std::function throws.
        try {
            callback(image.get());
        } catch (const std::exception& e) {
            core::Logger::getSystemLogger().error(
                "void qv::captureScreenInPixels(CaptureCallback): callback threw: %s", e.what());
        } catch (...) {
            core::Logger::getSystemLogger().error(
                "void qv::captureScreenInPixels(CaptureCallback): callback threw");
        }
    });
}

}  // namespace

void captureScreenInPixels(CaptureCallback callback) {
    if (isCapturePending()) {
        return;
    }
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    engine::EventListenerCustom* listener = dispatcher->addCustomEventListener(
        engine::Director::EVENT_AFTER_DRAW, [callback = std::move(callback)](engine::EventCustom*) {
            // This reference keeps the listener, and with it the running lambda and its captured
            // callback, alive after it is removed and the slot cleared.
            engine::RefPtr<engine::EventListenerCustom> self = pendingCapture();
            engine::Director* director = engine::Director::getInstance();
            if (self) {
                director->getEventDispatcher()->removeEventListener(self.get());
            }
            pendingCapture() = nullptr;
            // Rendered at once, so the read sees the whole frame.
            engine::CustomCommand command;
            // The command lives on the stack and refers to the callback by reference, so render()
            // has to execute it before this lambda returns.
            command.init(kCaptureGlobalOrder);
            command.func = [&callback]() { onCaptured(callback); };
            engine::Renderer* renderer = director->getRenderer();
            renderer->addCommand(&command);
            renderer->render();
        });
    pendingCapture() = listener;
}

engine::Image* captureScreenInPoints(float scale) {
    engine::Director* director = engine::Director::getInstance();
    // A 480 x 320 window at scale 0.5 gives a 240 x 160 texture.
    const engine::Size size = director->getWinSize() * scale;
    engine::RenderTexture* texture =
        engine::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height),
                                      engine::PixelFormat::RGBA8888, engine::RenderTexture::kDepth24Stencil8);
    if (!texture) {
        return nullptr;
    }
    texture->setKeepMatrix(true);
    texture->begin();
    if (engine::Scene* scene = director->getRunningScene()) {
        scene->visit(director->getRenderer(), engine::Mat4::IDENTITY, 0);
    }
    texture->end();
    // Visiting only queues draw commands; they must be executed before newImage() reads the
    // texture.
    director->getRenderer()->render();
    engine::Image* image = texture->newImage(true);
    // The new image's reference passes to the autorelease pool, so callers must retain the image
    // to keep it.
    if (image) {
        image->autorelease();
    }
    return image;
}

engine::Sprite* captureBlurredScreenInPoints(float scale, std::int32_t radius, std::int32_t iterations) {
    engine::Image* image = captureScreenInPoints(scale);
    // The radius is converted from points to pixels: 3 points at a content scale of 2 become 6,
    // and a fractional result is cut when cast to unsigned.
    const float pixelRadius =
        engine::Director::getInstance()->getContentScaleFactor() * static_cast<float>(radius);
    // Negative counts blur nothing (and must not wrap to huge unsigned ones).
    const unsigned radiusInPixels = pixelRadius > 0.f ? static_cast<unsigned>(pixelRadius) : 0u;
    const unsigned passes = iterations > 0 ? static_cast<unsigned>(iterations) : 0u;
    // A missing image needs no check here: createSpriteFromImage() returns before it would run the
    // blur.
    return createSpriteFromImage(image, [radiusInPixels, passes](engine::Image* captured) {
        image::tentBlur1D(captured, radiusInPixels, passes);
    });
}

engine::Sprite* createSpriteFromImage(engine::Image* image, const ImageProcessor& processor) {
    if (!image) {
        return engine::Sprite::create();
    }
    // The processor gets the caller's own image, not a copy, so its changes remain in that image
    // afterwards.
    if (processor) {
        processor(image);
    }
    auto* texture = new engine::Texture2D();
    texture->initWithImage(image);
    engine::Sprite* sprite = engine::Sprite::createWithTexture(texture);
    // Gives back the reference from new, leaving the sprite to keep the texture alive.
    texture->release();
    return sprite;
}

}  // namespace qv
