/*
 * Builds and draws a rectangle of one colour as a single untextured quad. The create and init
 * variants end in the three-argument initWithColor, which stores colour, opacity and size on the
 * node. Changes of size or displayed colour come through the overrides, which run the base class
 * first and then updateQuad, so draw only submits the quad already prepared.
 */
#include "engine/scene/LayerColor.h"

#include "engine/director/Director.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
// Takes over a freshly built layer: a failed init deletes it and gives null, otherwise it is
// autoreleased, so a caller that wants to keep it must retain it or add it to a parent.
LayerColor* finish(LayerColor* layer, bool ok) {
    if (!ok) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}
}  // namespace

LayerColor* LayerColor::create() {
    auto* layer = new LayerColor();
    return finish(layer, layer->init());
}

LayerColor* LayerColor::create(const Color4B& color) {
    auto* layer = new LayerColor();
    return finish(layer, layer->initWithColor(color));
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new LayerColor();
    return finish(layer, layer->initWithColor(color, width, height));
}

bool LayerColor::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

bool LayerColor::initWithColor(const Color4B& color) {
    const Size size = Director::getInstance()->getWinSize();
    return initWithColor(color, size.width, size.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) {
        return false;
    }
    // The alpha travels apart from the colour: (255, 0, 0, 128) becomes colour (255, 0, 0) with
    // opacity 128.
    setColor(Color3B(color));
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::setContentSize(const Size& size) {
    Layer::setContentSize(size);
    updateQuad();
}

void LayerColor::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    Layer::updateDisplayedOpacity(parentOpacity);
    updateQuad();
}

void LayerColor::updateDisplayedColor(const Color3B& parentColor) {
    Layer::updateDisplayedColor(parentColor);
    updateQuad();
}

void LayerColor::updateQuad() {
    const Size& size = getContentSize();
    quad_.bl.x = quad_.tl.x = 0.f;
    quad_.br.x = quad_.tr.x = size.width;
    quad_.bl.y = quad_.br.y = 0.f;
    quad_.tl.y = quad_.tr.y = size.height;
    // Premultiplied like every other colour drawn, so the frame's alpha stays right.
    const Color3B& c = getDisplayedColor();
    const std::uint8_t a = getDisplayedOpacity();
    // The products are computed as int, so 255 * 255 does not overflow, and the division rounds
    // down: red 200 at alpha 128 gives 25600 / 255 = 100.
    const Color4B color(static_cast<std::uint8_t>(c.r * a / 255), static_cast<std::uint8_t>(c.g * a / 255),
                        static_cast<std::uint8_t>(c.b * a / 255), a);
    quad_.bl.color = quad_.br.color = quad_.tl.color = quad_.tr.color = color;
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, std::uint32_t) {
    // The program is looked up on the first draw and kept; while none is found nothing is drawn
    // and the next draw tries again.
    if (!getGLProgramState()) {
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_COLOR));
        if (!getGLProgramState()) {
            return;
        }
    }
    command_.init(getGlobalZOrder(), nullptr, getGLProgramState(), blend_, &quad_, 1, transform);
    renderer->addCommand(&command_);
}

}  // namespace engine
