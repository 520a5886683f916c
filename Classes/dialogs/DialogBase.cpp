/*
 * Wires a modal dialog's touches, back key and position once, in init, and turns the presentation
 * flags into show and hide effects. The three add methods run no effect themselves: they register
 * callbacks, which a later show or hide calls with the dialog. The dark layers and the blurred
 * sprite go into the dialog's container, not into the dialog, and a hide effect finds its node
 * there again by name, so the class keeps no pointers to them. The flags are tested independently,
 * so a subclass may combine effects. Taps outside and the back key both end in onClickedOutside,
 * where cancellable_ decides.
 */
#include "dialogs/DialogBase.h"

#include <climits>
#include <vector>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/director/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "qv/core/Logger.h"
#include "qv/stagekit/BackButtonComponent.h"
#include "qv/stagekit/DialogTransitions.h"
#include "qv/stagekit/ScreenCapture.h"

namespace fortara {

namespace {

// Effect callbacks go first among those of their kind (subclasses add theirs later).
constexpr int kEffectPriority = 0;

engine::Size windowSize() { return engine::Director::getInstance()->getWinSize(); }

engine::Vec2 windowCentre() {
    const engine::Size size = windowSize();
    return {size.width * 0.5f, size.height * 0.5f};
}

}  // namespace

// The flags are virtual and are read here rather than in the constructor, where a subclass's
// overrides would not be reached yet. A subclass that wants other values for the settings below,
// cancellable_ included, has to set them after this call, which overwrites them.
bool DialogBase::init() {
    if (!qv::stagekit::Dialog::init()) {
        return false;
    }
    setTouchEnabled(true);
    setSwallowTouches(true);
    setPropagateTouchEvents(true);
    setEnabled(true);
    cancellable_ = true;

    // The component belongs to the dialog, so the dialog outlives every call of it.
    if (qv::BackButtonComponent* back = qv::BackButtonComponent::create([this] { onClickedOutside(); })) {
        addComponent(back);
    }
    if (!isFullscreen()) {
        setPosition(windowCentre());
    }
    if (useTransition()) {
        qv::addHorizontalTransition(this, kSlideSeconds, kSlidePeriod);
    }
    if (usePopOutTransition()) {
        addPopOut();
    }
    if (fadeBackground()) {
        addBackdrop();
    }
    if (blurBackground()) {
        addBlurredBackdrop();
    }
    return true;
}

// The one gate for both ways of dismissing the dialog. Code that calls hide() directly does not
// pass through it, so a dialog that is not cancellable can still be closed by its own buttons.
void DialogBase::onClickedOutside() {
    if (!cancellable_) {
        return;
    }
    qv::stagekit::Dialog::onClickedOutside();
}

void DialogBase::addPopOut() {
    // This also centres a fullscreen dialog, which init leaves where it was.
    setPosition(windowCentre());
    // The delays move nothing. They keep the show and the hide going for 0.3 s and 0.2 s, the same
    // lengths as the scale actions below, so a change to one length must reach both places.
    addShowingTransition(engine::DelayTime::create(kPopOutShowSeconds));
    addHidingTransition(engine::DelayTime::create(kPopOutHideSeconds));
    addDialogWillShowCallback(
        [](qv::stagekit::Dialog* dialog) {
            // Every show starts from zero: the last hide, or the first layout, may have left
            // another scale.
            dialog->setScale(0.f);
            dialog->runAction(
                engine::EaseElasticOut::create(engine::ScaleTo::create(kPopOutShowSeconds, 1.f), kPopOutPeriod));
            engine::Node* container = dialog->getContainer();
            if (!container) {
                return;
            }
            const engine::Size window = windowSize();
            engine::LayerColor* layer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), window.width, window.height);
            layer->setName(kPopOutLayerName);
            // The layer starts fully transparent and reaches opacity 150 of 255 in 0.2 s, before
            // the 0.3 s scale has ended.
            layer->runAction(engine::FadeTo::create(kPopOutLayerFadeSeconds, kPopOutLayerOpacity));
            container->addChild(layer, kBackdropZOrder);
        },
        kEffectPriority);
    addDialogWillHideCallback(
        [](qv::stagekit::Dialog* dialog) {
            dialog->runAction(
                engine::EaseElasticIn::create(engine::ScaleTo::create(kPopOutHideSeconds, 0.f), kPopOutPeriod));
            engine::Node* container = dialog->getContainer();
            if (engine::Node* layer = container ? container->getChildByName(kPopOutLayerName) : nullptr) {
                layer->stopAllActions();  // a fade-in still running must not fight the fade-out
                layer->runAction(engine::FadeOut::create(kPopOutLayerFadeSeconds));
            }
        },
        kEffectPriority);
}

void DialogBase::addBackdrop() {
    addDialogWillShowCallback(
        [](qv::stagekit::Dialog* dialog) {
            engine::Node* container = dialog->getContainer();
            if (!container) {
                return;
            }
            const engine::Size window = windowSize();
            container->addChild(
                engine::LayerColor::create(engine::Color4B(0, 0, 0, kBackdropOpacity), window.width, window.height),
                kBackdropZOrder);
        },
        kEffectPriority);
}

void DialogBase::addBlurredBackdrop() {
    // Read once and copied into the callback, so later shows use the value from creation.
    const bool fade = fadeBlurBackground();
    addDialogWillShowCallback(
        [fade](qv::stagekit::Dialog* dialog) {
            engine::Node* container = dialog->getContainer();
            // Captured at the time of the show, so the picture is of the screen as it stands then
            // and is taken anew on each show.
            engine::Sprite* sprite =
                qv::captureBlurredScreenInPoints(kBlurCaptureScale, kBlurRadius, kBlurIterations);
            if (!container || !sprite) {
                return;
            }
            // One whose fade-out the hide overtook is still in the reused container.
            std::vector<engine::Node*> stale;
            // Collected first and removed in a second loop, because a removal changes the child
            // list that this loop walks.
            for (engine::Node* child : container->getChildren()) {
                if (child->getName() == kBlurSpriteName) {
                    stale.push_back(child);
                }
            }
            for (engine::Node* old : stale) {
                old->removeFromParent();
            }
            // Undoes the capture scale: 1 / 0.25 = 4, so the quarter-size picture covers the
            // screen again.
            sprite->setScale(1.f / kBlurCaptureScale);
            sprite->setNormalizedPosition(engine::Vec2(0.5f, 0.5f));
            sprite->setName(kBlurSpriteName);
            if (fade) {
                sprite->setOpacity(0);
                sprite->runAction(engine::FadeIn::create(kBlurFadeSeconds));
            }
            // The lowest possible order puts the picture under the dark backdrops at -1, so they
            // darken the blur too.
            container->addChild(sprite, INT_MIN);
        },
        kEffectPriority);
    addDialogWillHideCallback(
        [](qv::stagekit::Dialog* dialog) {
            engine::Node* container = dialog->getContainer();
            engine::Node* sprite = container ? container->getChildByName(kBlurSpriteName) : nullptr;
            if (!sprite) {
                qv::core::Logger::getSystemLogger().error("%s: no \"%s\" in the dialog's container",
                                                          __PRETTY_FUNCTION__, kBlurSpriteName);
                return;
            }
            // A short show may hide while the 0.8 s fade-in still runs; both would set the
            // opacity. The fade-out runs whether or not the show faded in.
            sprite->stopAllActions();
            sprite->runAction(
                engine::Sequence::create(engine::FadeOut::create(kBlurFadeSeconds), engine::RemoveSelf::create()));
        },
        kEffectPriority);
}

}  // namespace fortara
