/*
 * Both builders hang callbacks or actions on a dialog, which plays them at each show and hide, and
 * they return the same dialog so that calls can be chained. A null dialog comes back as null with
 * nothing added. The slide keeps its start position in a will-show callback and its movement in
 * the dialog's transitions. The blur works through callbacks alone, and its show and hide halves
 * share no pointer: they find the backdrop by its name in the dialog's container.
 */
#include "qv/stagekit/DialogTransitions.h"

#include <climits>
#include <vector>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/director/Director.h"
#include "engine/scene/Sprite.h"
#include "qv/core/Assert.h"
#include "qv/stagekit/Dialog.h"
#include "qv/stagekit/ScreenCapture.h"

namespace qv {

namespace {
constexpr const char* kBlurredBackgroundName = "blurred-background-sprite";
}

// The move is relative, so one distance of a full window width serves both ways. With a window 960
// wide, the will-show callback puts the dialog at x = -480, showing brings it to 480, the middle,
// and hiding carries it on to 1440.
stagekit::Dialog* addHorizontalTransition(stagekit::Dialog* dialog, float duration, float period) {
    if (!dialog) {
        return nullptr;
    }
    dialog->addDialogWillShowCallback(
        [](stagekit::Dialog* d) {
            const engine::Size window = engine::Director::getInstance()->getWinSize();
            d->setPosition(-0.5f * window.width, 0.5f * window.height);
        },
        0);
    const float width = engine::Director::getInstance()->getWinSize().width;
    engine::RefPtr<engine::MoveBy> move = engine::MoveBy::create(duration, engine::Vec2(width, 0));
    // Each ease gets its own clone, so the two transitions share no running state.
    dialog->addShowingTransition(engine::EaseElasticOut::create(move->clone(), period));
    dialog->addHidingTransition(engine::EaseElasticIn::create(move->clone(), period));
    return dialog;
}

stagekit::Dialog* addBlurBackground(stagekit::Dialog* dialog, float fadeDuration, float captureScale,
                                    std::int32_t blurRadius) {
    if (!dialog) {
        return nullptr;
    }
    dialog->addDialogWillShowCallback(
        [fadeDuration, captureScale, blurRadius](stagekit::Dialog* d) {
            engine::Sprite* sprite = captureBlurredScreenInPoints(captureScale, blurRadius, 1);
            engine::Node* container = d->getContainer();
            if (!sprite || !container || captureScale <= 0.f) {
                return;
            }
            // A backdrop whose fade-out the pop overtook is still in the reused container: at most
            // one per dialog, so the will-hide below fades the current one.
            std::vector<engine::Node*> stale;
            // Matches are collected first and removed afterwards, because removing a child changes
            // the list being walked.
            for (engine::Node* child : container->getChildren()) {
                if (child->getName() == kBlurredBackgroundName) {
                    stale.push_back(child);
                }
            }
            for (engine::Node* old : stale) {
                old->removeFromParent();
            }
            // Undoes the capture's reduction: a capture at scale 0.5 is drawn at 2. The check
            // above keeps zero out of this division.
            sprite->setScale(1.f / captureScale);
            sprite->setNormalizedPosition(engine::Vec2(0.5f, 0.5f));
            sprite->setName(kBlurredBackgroundName);
            // Starts transparent, so that the fade-in does not begin with a flash of the full
            // picture.
            sprite->setOpacity(0);
            sprite->runAction(engine::FadeIn::create(fadeDuration));
            container->addChild(sprite, INT_MIN);
        },
        0);
    dialog->addDialogWillHideCallback(
        [fadeDuration](stagekit::Dialog* d) {
            engine::Node* container = d->getContainer();
            engine::Node* sprite = container ? container->getChildByName(kBlurredBackgroundName) : nullptr;
            if (!sprite) {
                QV_ASSERT_FAILED();
                return;
            }
            sprite->stopAllActions();  // a fade-in still running must not fight the fade-out
            sprite->runAction(
                engine::Sequence::create(engine::FadeOut::create(fadeDuration), engine::RemoveSelf::create()));
        },
        0);
    return dialog;
}

}  // namespace qv
