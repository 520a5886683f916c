/*
 * Sends the player to the store page or to the feedback form, depending on which star was tapped.
 * Both handlers follow one path: check that the dialog may still act, save the rated mark, queue
 * what comes next as a did-hide callback, then start the hide. The callback must be queued before
 * the hide, and the follow-up dialogs wait for it so that they do not open over one that is still
 * leaving.
 */
#include "dialogs/RateDialog.h"

#include "dialogs/DialogFactory.h"
#include "dialogs/FeedbackDialog.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/platform/UrlOpener.h"
#include "fortara/BuildSettings.h"
#include "managers/Preferences.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutSelector.h"
#include "services/ClickSound.h"
#include "services/TrackHelper.h"

namespace fortara {

namespace {

// Several star buttons can share one entry, since the layout file refers to handlers by these
// names.
constexpr LayoutSelector<RateDialog> kSelectors[] = {
    {"RateDialog::onButtonFiveStarClicked", &RateDialog::onButtonFiveStarClicked},
    {"RateDialog::onButtonBelowFiveStarClicked", &RateDialog::onButtonBelowFiveStarClicked},
};

// The did-hide callbacks go after the base's effect callbacks.
constexpr int kHideCallbackPriority = 0;

// Shown on the top level because it runs once the rating dialog has gone. If the factory gives no
// dialog, the thanks are skipped.
void showThanks() {
    if (InfoDialog* thanks = DialogFactory::createInfoDialog(RateDialog::kThanksText)) {
        thanks->show(qv::stagekit::Dialog::TopLevel);
    }
}

}  // namespace

// ---- building

RateDialog* RateDialog::create() {
    auto* dialog = new RateDialog();
    if (!dialog->init()) {
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

RateDialog::Loader* RateDialog::createLoader() {
    // Goes through create(), so a dialog made by the layout reader gets the same set-up and
    // ownership as one made in code.
    return Loader::create([] { return RateDialog::create(); });
}

RateDialog* RateDialog::openNode() {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithWidget);
    library->registerNodeLoader(kClassName, createLoader());
    return readLayoutRoot<RateDialog>(library, kLayoutFile);
}

// ---- handlers

void RateDialog::onButtonFiveStarClicked() {
    if (!canAct()) {
        return;  // a second tap while the first one's hide runs would open the page twice
    }
    playClick();
    // Saved at once, not after the page opens, so the mark holds even if the delayed action never
    // runs.
    qv::set<saved::Rated>(true);
    // On the dialog itself: the hide's transitions run on another node, so this survives them.
    runAction(engine::Sequence::create(engine::DelayTime::create(kStorePageDelaySeconds),
                                       engine::CallFunc::create([] { engine::UrlOpener::open(settings::FORTARA_STORE_PAGE); })));
    // The page is asked for 0.1 s after the tap, while the thanks wait for the end of the hide, so
    // the page request normally comes first.
    addDialogDidHideCallback([](qv::stagekit::Dialog*) { showThanks(); }, kHideCallbackPriority);
    hide();
}

void RateDialog::onButtonBelowFiveStarClicked() {
    // The same guard as for five stars: it also keeps a tap on a second star from queuing another
    // callback during the hide.
    if (!canAct()) {
        return;
    }
    playClick();
    // Fewer stars count as rated too; the saved mark does not tell the two answers apart.
    qv::set<saved::Rated>(true);
    addDialogDidHideCallback(
        [](qv::stagekit::Dialog*) {
            if (FeedbackDialog* feedback = DialogFactory::createFeedbackDialog()) {
                feedback->show(qv::stagekit::Dialog::TopLevel);
            }
            // Sent whether or not the factory gave a form.
            TrackHelper::getInstance().trackEventOpen("dialog_rate", "dialog_feed_back");
        },
        kHideCallbackPriority);
    hide();
}

// ---- layout binding

void RateDialog::onNodeLoaded(engine::Node*, engine::NodeLoader*) {}

// The dialog keeps no pointers to its widgets, so every member name is turned down.
bool RateDialog::onAssignCCBMemberVariable(engine::Ref*, const char*, engine::Node*) { return false; }

engine::SEL_MenuHandler RateDialog::onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

engine::SEL_CCControlHandler RateDialog::onResolveCCBCCControlSelector(engine::Ref*, const char*) { return nullptr; }

}  // namespace fortara
