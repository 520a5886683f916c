// Pictures of what the running scene shows: the next drawn frame at full resolution, an
// immediate capture at a scale of the window in points, and a tent-blurred sprite of one.
// Engine thread only.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {
class Image;
class Sprite;
}  // namespace engine

namespace qv {

// Runs on an image just before it becomes a texture.
using ImageProcessor = std::function<void(engine::Image* image)>;
using CaptureCallback = std::function<void(engine::Image* image)>;

// Reads the next drawn frame, after everything else of it was drawn, at the view's frame size
// in pixels; the callback gets the image on the engine thread during the following frame.
// One capture is pending at a time: a request while one is pending is dropped (its callback
// never runs).
void captureScreenInPixels(CaptureCallback callback);
// Draws the running scene now into a render texture of `scale` times the window size in
// points (fractions dropped) and reads it back, rows top to bottom. Autoreleased; none when
// the texture cannot be made (an empty size, no GL context).
engine::Image* captureScreenInPoints(float scale);
// A sprite of the running scene captured at `scale` and tent-blurred with `radius` points of
// the capture and `iterations` passes. An empty capture gives an empty sprite.
engine::Sprite* captureBlurredScreenInPoints(float scale, std::int32_t radius, std::int32_t iterations);
// Runs the processor (when set) on the image and makes a sprite on a new texture of it;
// an empty sprite for no image. Autoreleased.
engine::Sprite* createSpriteFromImage(engine::Image* image, const ImageProcessor& processor);

}  // namespace qv
