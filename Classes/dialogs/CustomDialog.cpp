/*
 * Shows a modal panel inside the running scene without going through a dialog manager. show()
 * wraps the dialog in a container node and adds that to the scene; the engine's enter and exit
 * hooks then drive four callback lists. The backdrop and the pop-out are themselves will-show
 * callbacks, registered in init() and run on each entry. hide() plays the shrink and removes the
 * container at its end, which triggers the exit hooks. The container is simply the dialog's
 * parent, so show(), hide() and the effects all find it through the node tree.
 */
#include "dialogs/CustomDialog.h"

#include <algorithm>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "qv/core/Logger.h"

namespace fortara {

namespace {

// Both built-in effects share this priority and so run in the order init() adds them. A callback
// with a negative priority runs before them, one with a positive priority after them.
constexpr int kEffectPriority = 0;

engine::Size windowSize() { return engine::Director::getInstance()->getWinSize(); }

engine::Vec2 windowCentre() {
    const engine::Size size = windowSize();
    return {size.width * 0.5f, size.height * 0.5f};
}

// A fresh window-sized black layer under the dialog; one of the same name left from an earlier
// show (the container is reused) goes first.
engine::LayerColor* addLayer(engine::Node* container, const char* name, std::uint8_t opacity) {
    // A loop, since more than one child may carry the name and each lookup returns a single one.
    while (engine::Node* old = container->getChildByName(name)) {
        old->removeFromParent();
    }
    const engine::Size window = windowSize();
    engine::LayerColor* layer =
        engine::LayerColor::create(engine::Color4B(0, 0, 0, opacity), window.width, window.height);
    layer->setName(name);
    // The negative z-order draws the layer behind the dialog. The two layers share it, so the one
    // added later lies over the other. At full strength they let through (1 - 128/255) * (1 -
    // 150/255), about 0.21 of the scene's brightness.
    container->addChild(layer, CustomDialog::kBackdropZOrder);
    return layer;
}

}  // namespace

bool CustomDialog::init() {
    if (!Widget::init()) {
        return false;
    }
    addClickEventListener([this](engine::Ref*) { onPressed(); });
    // Nothing is drawn yet: the effects wait until the dialog enters a scene, because only then is
    // there a container to put layers in.
    addDialogWillShowCallback(
        [](CustomDialog* dialog) {
            if (engine::Node* container = dialog->getContainer()) {
                addLayer(container, kBackdropName, kBackdropOpacity);
            }
        },
        kEffectPriority);
    setPosition(windowCentre());
    addDialogWillShowCallback(
        [](CustomDialog* dialog) {
            // The scale must be zero before the action starts, since ScaleTo runs from the scale
            // it finds. This also resets a dialog that is shown again.
            dialog->setScale(0.f);
            dialog->runAction(
                engine::EaseElasticOut::create(engine::ScaleTo::create(kPopOutShowSeconds, 1.f), kPopOutPeriod));
            if (engine::Node* container = dialog->getContainer()) {
                // Starts fully transparent and fades up to its final opacity, while the other
                // backdrop is there at once.
                addLayer(container, kPopOutLayerName, 0)
                    ->runAction(engine::FadeTo::create(kPopOutLayerFadeSeconds, kPopOutLayerOpacity));
            }
        },
        kEffectPriority);
    return true;
}

// Whatever node holds the dialog counts as its container. A dialog added by hand to some other
// node would have that node removed from its parent by hide().
engine::Node* CustomDialog::getContainer() { return getParent(); }

const engine::Node* CustomDialog::getContainer() const { return getParent(); }

void CustomDialog::show(std::size_t level) {
    // During the shrink of hide() the container still has its parent, so a show() in that time is
    // refused as well.
    if (engine::Node* container = getContainer(); container && container->getParent()) {
        // Adding a container that has a parent would put it into a second scene.
        qv::core::Logger::getSystemLogger().warn("%s: the dialog %p is up already", __PRETTY_FUNCTION__,
                                                 static_cast<void*>(this));
        return;
    }
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) {
        qv::core::Logger::getSystemLogger().warn("%s: no running scene to show the dialog %p in",
                                                 __PRETTY_FUNCTION__, static_cast<void*>(this));
        return;
    }
    // A dialog still in its container from an earlier show reuses it; otherwise a new one is made,
    // which holds a reference to the dialog.
    if (!getContainer()) {
        engine::Node* container = engine::Node::create();
        container->setContentSize(windowSize());
        container->addChild(this);
    }
    // The level and position are set before the container joins the scene, because adding it to a
    // running scene runs the will-show callbacks inside addChild.
    level_ = level;
    setPosition(windowCentre());
    scene->addChild(getContainer());
}

void CustomDialog::hide() {
    setPosition(windowCentre());
    // The removal is the last step of the sequence, so the dialog stays in the scene until the
    // shrink has finished.
    runAction(engine::Sequence::create(
        engine::EaseElasticIn::create(engine::ScaleTo::create(kPopOutHideSeconds, 0.f), kPopOutPeriod),
        engine::CallFunc::create([this] {
            if (engine::Node* container = getContainer()) {
                engine::RefPtr<CustomDialog> keep(this);  // the container may hold the last reference
                // Cleanup also stops the actions left on the dialog, so a second hide() made
                // during the shrink does not go on to remove anything again.
                container->removeFromParentAndCleanup(true);
            }
        })));
    if (engine::Node* container = getContainer()) {
        if (engine::Node* layer = container->getChildByName(kPopOutLayerName)) {
            // A fade-in may still be running if the dialog is hidden early; left alone, it would
            // work against the fade-out on the same opacity.
            layer->stopAllActions();
            layer->runAction(engine::FadeOut::create(kPopOutLayerFadeSeconds));
        }
    }
}

void CustomDialog::onClickedOutside() { hide(); }

void CustomDialog::onPressed() {
    // hitTest accepts every point, so clicks beside the panel arrive here too and are told apart
    // in the dialog's own coordinates. For a 310 by 150 panel, a release at (320, 40) is outside
    // and one at (300, 40) is inside.
    const engine::Vec2 point = convertToNodeSpace(getTouchEndPosition());
    const engine::Size& size = getContentSize();
    if (!engine::Rect(0, 0, size.width, size.height).containsPoint(point)) {
        onClickedOutside();
    }
}

void CustomDialog::onDialogWillShow() { invokeCallbacks(willShow_); }
void CustomDialog::onDialogDidShow() { invokeCallbacks(didShow_); }
void CustomDialog::onDialogWillHide() { invokeCallbacks(willHide_); }
void CustomDialog::onDialogDidHide() { invokeCallbacks(didHide_); }

CustomDialog* CustomDialog::addDialogWillShowCallback(Callback callback, int priority) {
    // Only appended here; the order is settled by the sort when the list is next run.
    willShow_.emplace_back(std::move(callback), priority);
    return this;
}
CustomDialog* CustomDialog::addDialogDidShowCallback(Callback callback, int priority) {
    didShow_.emplace_back(std::move(callback), priority);
    return this;
}
CustomDialog* CustomDialog::addDialogWillHideCallback(Callback callback, int priority) {
    willHide_.emplace_back(std::move(callback), priority);
    return this;
}
CustomDialog* CustomDialog::addDialogDidHideCallback(Callback callback, int priority) {
    didHide_.emplace_back(std::move(callback), priority);
    return this;
}

void CustomDialog::invokeCallbacks(CallbackList& list) {
    // The stable sort keeps equal priorities in the order added: priorities 5, 0, 0 run as the
    // first 0, the second 0, then 5.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    // A callback may remove the dialog from its container, so this reference keeps it alive until
    // the loop ends.
    engine::RefPtr<CustomDialog> keep(this);
    // A callback may add to the list it runs from: it runs the next time.
    const CallbackList snapshot = list;
    for (const auto& entry : snapshot) {
        if (entry.first) {
            entry.first(this);
        }
    }
}

void CustomDialog::onEnter() {
    // The base goes first, so the node is already running when the callbacks start their actions.
    Widget::onEnter();
    onDialogWillShow();
}

void CustomDialog::onEnterTransitionDidFinish() {
    Widget::onEnterTransitionDidFinish();
    onDialogDidShow();
}

void CustomDialog::onExitTransitionDidStart() {
    // The callbacks come before the base here, so they run before the widget starts its own exit.
    onDialogWillHide();
    Widget::onExitTransitionDidStart();
}

void CustomDialog::onExit() {
    // The base has finished its exit by the time the did-hide callbacks run, so they see a dialog
    // that is no longer running.
    Widget::onExit();
    onDialogDidHide();
}

}  // namespace fortara
