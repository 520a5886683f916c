/*
 * A button whose images, title and added children all live in one inner container, so that zooming
 * the container moves them together while the button keeps its own scale. initRenderer builds that
 * container, and the child methods are redirected to it from then on; before that they fall back
 * to the engine button. Press state changes choose the visible image, set its saturation and zoom
 * the container through a separate action node. Touch handlers keep the current touch and event in
 * members while the engine's handling runs, which is how the installed callbacks receive them.
 */
#include "qv/stagekit/QVButton.h"

#include <climits>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/RefPtr.h"
#include "engine/director/Event.h"
#include "engine/scene/Label.h"
#include "qv/core/Assert.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "qv/stagekit/DialogComponent.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/UiButtonLoader.h"
#include "qv/stagekit/Scale9SpriteWithHsv.h"

namespace qv::detail {

using engine::ui::Widget;

namespace {
// Images sit under the title inside the container.
constexpr int kImageZOrder = -2;
constexpr int kImageTag = -1;

// Gives null for a null sprite as well as for one of another class, so callers test the result
// once for both.
Scale9SpriteWithHsv* hsv(engine::Scale9Sprite* sprite) { return dynamic_cast<Scale9SpriteWithHsv*>(sprite); }
}  // namespace

// A button that fails to initialise is deleted directly, as it has not yet been given to the
// autorelease pool.
ButtonEx* ButtonEx::create() {
    auto* button = new ButtonEx();
    if (!button->init()) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

ButtonEx* ButtonEx::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                           TextureResType kind) {
    auto* button = new ButtonEx();
    if (!button->init(normal, pressed, disabled, kind)) {
        delete button;
        return nullptr;
    }
    // initRenderer sets the images to simple rendering; this overload turns nine-slice scaling on
    // once they are loaded.
    button->setScale9Enabled(true);
    button->autorelease();
    return button;
}

void ButtonEx::initRenderer() {
    // The title as the engine button makes it, moved into the container below.
    createTitleRenderer();
    // Holds the title while it has no parent: without this reference, taking it out of the button
    // could free it before the container adopts it.
    engine::RefPtr<engine::Label> title(titleRenderer_);
    // No cleanup, since the title is only changing parents.
    Node::removeProtectedChild(titleRenderer_, false);

    buttonNormalRenderer_ = Scale9SpriteWithHsv::create();
    buttonClickedRenderer_ = Scale9SpriteWithHsv::create();
    buttonDisabledRenderer_ = Scale9SpriteWithHsv::create();

    container_ = Widget::create();
    container_->ignoreContentAdaptWithSize(false);
    // The container covers the whole button, so it must let touches through to it.
    container_->setSwallowTouches(false);
    container_->setPropagateTouchEvents(true);
    container_->setFocusEnabled(false);
    container_->setPositionType(PositionType::PERCENT);
    container_->setPositionPercent(engine::Vec2(0.5f, 0.5f));
    // Size and position are relative to the button, so the container follows every resize without
    // further code.
    container_->setSizeType(SizeType::PERCENT);
    container_->setSizePercent(engine::Vec2(1.f, 1.f));
    addProtectedChild(container_, INT_MIN);
    for (engine::Scale9Sprite* image : {buttonNormalRenderer_, buttonClickedRenderer_, buttonDisabledRenderer_}) {
        if (image) {
            image->setRenderingType(engine::Scale9Sprite::RenderingType::SIMPLE);
            // All images start hidden; a press state change shows the one that is needed.
            image->setVisible(false);
            container_->addProtectedChild(image, kImageZOrder, kImageTag);
        }
    }
    container_->addProtectedChild(titleRenderer_, titleRenderer_->getLocalZOrder());

    // Zoom actions run on this invisible node instead of on the container. It carries a dialog
    // component, and the dialog manager hands such nodes to their component rather than pausing
    // them itself.
    actionNode_ = engine::Node::create();
    actionNode_->setVisible(false);
    actionNode_->addComponent(stagekit::DialogComponent::create());
    container_->addProtectedChild(actionNode_);
}

Scale9SpriteWithHsv* ButtonEx::getRendererNormal() const { return hsv(buttonNormalRenderer_); }
Scale9SpriteWithHsv* ButtonEx::getRendererClicked() const { return hsv(buttonClickedRenderer_); }
Scale9SpriteWithHsv* ButtonEx::getRendererDisabled() const { return hsv(buttonDisabledRenderer_); }

// press states

void ButtonEx::hideImages() {
    for (engine::Scale9Sprite* image : {buttonNormalRenderer_, buttonClickedRenderer_, buttonDisabledRenderer_}) {
        if (image) {
            image->setVisible(false);
        }
    }
}

// Stopping the action node first ends a zoom still under way, so a quick press and release do not
// pull the scale two ways. The animated zoom is run by the action node but targets the container.
// Does nothing until initRenderer has made both nodes.
void ButtonEx::zoomContainer(float scale, bool animated) {
    if (!actionNode_ || !container_) {
        return;
    }
    actionNode_->stopAllActions();
    if (animated) {
        actionNode_->runAction(engine::TargetedAction::create(container_, engine::ScaleTo::create(zoomingDuration_, scale)));
    } else {
        container_->setScale(scale);
    }
}

void ButtonEx::onPressStateChangedToNormal() {
    hideImages();
    if (normalTextureLoaded_ && getRendererNormal()) {
        buttonNormalRenderer_->setVisible(true);
        // The disabled state may have turned this same image grey, so the stored saturation is put
        // back.
        getRendererNormal()->setSaturation(saturation_);
    }
    zoomContainer(1.f, pressedActionEnabled_);
}

// Without a pressed image the normal one stays in view, and the zoom alone shows the press: a
// zoomScale_ of 0.1 takes the container to 1.1. The zoom happens in either case, animated only
// when pressed actions are enabled.
void ButtonEx::onPressStateChangedToPressed() {
    hideImages();
    if (pressedTextureLoaded_ && buttonClickedRenderer_) {
        buttonClickedRenderer_->setVisible(true);
    } else if (normalTextureLoaded_ && getRendererNormal()) {
        buttonNormalRenderer_->setVisible(true);
        getRendererNormal()->setSaturation(saturation_);
    }
    zoomContainer(1.f + zoomScale_, pressedActionEnabled_);
}

// Without a disabled image the normal one is shown in grey, with saturation 0. The stored
// saturation_ is left alone so that the normal state can restore it. The scale jumps back to 1
// without animation, which also ends a press zoom in progress.
void ButtonEx::onPressStateChangedToDisabled() {
    hideImages();
    if (disabledTextureLoaded_ && buttonDisabledRenderer_) {
        buttonDisabledRenderer_->setVisible(true);
    } else if (normalTextureLoaded_ && getRendererNormal()) {
        buttonNormalRenderer_->setVisible(true);
        getRendererNormal()->setSaturation(0.f);
    }
    zoomContainer(1.f, false);
}

// colour controls

void ButtonEx::setSaturation(float saturation) {
    if (saturation == saturation_) {
        return;
    }
    saturation_ = saturation;
    // A disabled button may be showing its normal image in grey, so that image is not touched now;
    // the new value is applied when the normal state returns.
    if (isBright() && getRendererNormal()) {
        getRendererNormal()->setSaturation(saturation);
    }
    if (getRendererClicked()) {
        getRendererClicked()->setSaturation(saturation);
    }
}

// Reaches the normal and pressed images but not the disabled one. A value equal to the stored one
// changes nothing, even if pressedStateBrightness has since altered the pressed image.
void ButtonEx::setBrightness(float brightness) {
    if (brightness == brightness_) {
        return;
    }
    brightness_ = brightness;
    for (Scale9SpriteWithHsv* image : {getRendererNormal(), getRendererClicked()}) {
        if (image) {
            image->setBrightness(brightness);
        }
    }
}

// Changes the pressed image alone and does not store the value, so the next setBrightness with a
// new value overrides it.
void ButtonEx::pressedStateBrightness(float brightness) {
    if (getRendererClicked()) {
        getRendererClicked()->setBrightness(brightness);
    }
}

// drawing and adaptation

void ButtonEx::adaptRenderers() {
    // Settles which image is visible before the engine button adapts the renderers.
    updateTexture();
    Button::adaptRenderers();
    // The engine button centres only a title it holds itself; ours lives in the container,
    // which spans the button, so it is centred here or it sits on the lower-left corner.
    if (titleRenderer_ && container_ && titleRenderer_->getParent() == container_) {
        titleRenderer_->setPosition(engine::Vec2(getContentSize().width / 2, getContentSize().height / 2));
    }
}

// Reapplies the current press state when the image belonging to it has changed. The three
// conditions exclude each other: two need a bright button but different styles, the third needs
// one that is not bright. A changed image of another state is therefore left until that state is
// entered.
void ButtonEx::updateTexture() {
    int ran = 0;
    if (normalTextureAdaptDirty_ && isBright() && getBrightStyle() == BrightStyle::NORMAL) {
        onPressStateChangedToNormal();
        ++ran;
    }
    if (pressedTextureAdaptDirty_ && isBright() && getBrightStyle() == BrightStyle::HIGHLIGHT) {
        onPressStateChangedToPressed();
        ++ran;
    }
    if (disabledTextureAdaptDirty_ && !isBright()) {
        onPressStateChangedToDisabled();
        ++ran;
    }
    QV_ASSERT(ran <= 1);
}

// children

void ButtonEx::addChild(engine::Node* child, int localZOrder) {
    // Children join the container so that they zoom with the images. The container is still null
    // while the base class is setting up, hence the fallback here and in the methods below.
    if (container_) {
        container_->addChild(child, localZOrder);
    } else {
        Button::addChild(child, localZOrder);
    }
}

void ButtonEx::addChild(engine::Node* child, int localZOrder, int tag) {
    if (container_) {
        container_->addChild(child, localZOrder, tag);
    } else {
        Button::addChild(child, localZOrder, tag);
    }
}

void ButtonEx::addChild(engine::Node* child, int localZOrder, const std::string& name) {
    if (container_) {
        container_->addChild(child, localZOrder, name);
    } else {
        Button::addChild(child, localZOrder, name);
    }
}

// Lookups, counts and removals must use the same parent as addChild, or children added through the
// button could not be found again.
engine::Node* ButtonEx::getChildByTag(int tag) const {
    return container_ ? container_->getChildByTag(tag) : Button::getChildByTag(tag);
}

engine::Node* ButtonEx::getChildByName(const std::string& name) const {
    return container_ ? container_->getChildByName(name) : Button::getChildByName(name);
}

const std::vector<engine::Node*>& ButtonEx::getChildren() const {
    // Images, title and action node are protected children of the container, added apart from the
    // ordinary ones that callers add.
    return container_ ? container_->getChildren() : Button::getChildren();
}

std::size_t ButtonEx::getChildrenCount() const {
    return container_ ? container_->getChildrenCount() : Button::getChildrenCount();
}

void ButtonEx::removeChild(engine::Node* child, bool cleanup) {
    if (container_) {
        container_->removeChild(child, cleanup);
    } else {
        Button::removeChild(child, cleanup);
    }
}

void ButtonEx::removeAllChildrenWithCleanup(bool cleanup) {
    if (container_) {
        container_->removeAllChildrenWithCleanup(cleanup);
    } else {
        Button::removeAllChildrenWithCleanup(cleanup);
    }
}

void ButtonEx::reorderChild(engine::Node* child, int localZOrder) {
    // The container itself is reordered within the button.
    if (container_ && child != container_) {
        container_->reorderChild(child, localZOrder);
    } else {
        Button::reorderChild(child, localZOrder);
    }
}

void ButtonEx::setCascadeOpacityEnabled(bool enabled) {
    // Set on both levels, because colour and opacity have to pass from the button to the container
    // and from there to its contents.
    Button::setCascadeOpacityEnabled(enabled);
    if (container_) {
        container_->setCascadeOpacityEnabled(enabled);
    }
}

void ButtonEx::setCascadeColorEnabled(bool enabled) {
    Button::setCascadeColorEnabled(enabled);
    if (container_) {
        container_->setCascadeColorEnabled(enabled);
    }
}

// touches

bool ButtonEx::hitTest(const engine::Vec2& worldPoint) const {
    // The container's size follows the button and its scale the zoom.
    return container_ ? container_->hitTest(worldPoint) : Button::hitTest(worldPoint);
}

// Makes the touch and event available to the installed callbacks for the length of the handler.
// Calls must not nest, as the inner one would clear the members while the outer still needs them.
template <class Handler>
void ButtonEx::handleTouch(engine::Touch* touch, engine::Event* event, Handler&& handler) {
    QV_ASSERT(!currentTouch_ && !currentEvent_);
    // A callback may remove the button from its scene and drop the last other reference; this one
    // keeps it alive until the members have been cleared.
    engine::RefPtr<ButtonEx> keep(this);
    currentTouch_ = touch;
    currentEvent_ = event;
    handler();
    currentTouch_ = nullptr;
    currentEvent_ = nullptr;
}

bool ButtonEx::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    bool claimed = false;
    handleTouch(touch, event, [&] { claimed = Button::onTouchBegan(touch, event); });
    return claimed;
}

void ButtonEx::onTouchMoved(engine::Touch* touch, engine::Event* event) {
    // A move event with no actual movement ends here, so neither the engine button nor a moved
    // callback sees it. A null touch is passed on.
    if (touch && touch->getDelta() == engine::Vec2(0, 0)) {
        return;
    }
    handleTouch(touch, event, [&] { Button::onTouchMoved(touch, event); });
}

void ButtonEx::onTouchEnded(engine::Touch* touch, engine::Event* event) {
    handleTouch(touch, event, [&] { Button::onTouchEnded(touch, event); });
}

// The listener is told of every touch event type and lets through only the requested kind. It
// reads the touch and event from the members when called, and these are set only while handleTouch
// runs, so a callback must not count on them afterwards.
void ButtonEx::installTouchCallback(TouchEventType kind, TouchCallback callback) {
    addTouchEventListener([this, kind, callback = std::move(callback)](engine::Ref*, TouchEventType type) {
        if (type == kind && callback) {
            callback(currentTouch_, currentEvent_);
        }
    });
}

void ButtonEx::setTouchBeganCallback(TouchCallback callback) {
    installTouchCallback(TouchEventType::BEGAN, std::move(callback));
}

void ButtonEx::setTouchMovedCallback(TouchCallback callback) {
    installTouchCallback(TouchEventType::MOVED, std::move(callback));
}

void ButtonEx::setTouchEndedCallback(TouchCallback callback) {
    installTouchCallback(TouchEventType::ENDED, std::move(callback));
}

// One tester, made on first use and shared by all buttons. It works in the node's own coordinates,
// so position and scale are already accounted for, and the edges count as inside: with a size of
// 100 by 40, the point (100, 40) hits and (100.5, 40) misses.
const ButtonEx::HitTester& ButtonEx::getDefaultHitTester() {
    static const HitTester tester = [](engine::Touch* touch, engine::Node* node) {
        if (!touch || !node) {
            return false;
        }
        const engine::Vec2 point = node->convertToNodeSpace(touch->getLocation());
        const engine::Size& size = node->getContentSize();
        return point.x >= 0.f && point.x <= size.width && point.y >= 0.f && point.y <= size.height;
    };
    return tester;
}

// copies

Widget* ButtonEx::createCloneInstance() { return ButtonEx::create(); }

// A model of another class is ignored entirely, including the engine button's own properties.
void ButtonEx::copySpecialProperties(Widget* model) {
    if (auto* other = dynamic_cast<ButtonEx*>(model)) {
        Button::copySpecialProperties(model);
        zoomingDuration_ = other->zoomingDuration_;
    }
}

}  // namespace qv::detail

namespace qv {

// Both names share one loader, so any state it keeps from one node to the next is common to them.
// Its stored factory calls ButtonEx::create() without arguments, and the images are left to the
// layout's properties.
void registerButtonExLoader(engine::NodeLoaderLibrary& library) {
    auto* loader = GenericLoader<detail::ButtonEx, UiButtonLoader>::loader();
    library.registerNodeLoader("QVButton", loader);
    library.registerNodeLoader("ButtonEx", loader);
}

}  // namespace qv
