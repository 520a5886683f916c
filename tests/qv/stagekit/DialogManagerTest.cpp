// Dialogs and the per-scene dialog manager: queueing, one transition at a time, pausing what
// lies beneath, levels, and the refusals.
#include <android/log.h>
#include <android/log/LogCapture.h>

#include <string>
#include <vector>

#include "engine/actions/IntervalActions.h"
#include "engine/base/RefPtr.h"
#include "engine/director/Transition.h"
#include "engine/scene/Scene.h"
#include "fixtures/engine/EngineFixture.h"
#include "qv/stagekit/Dialog.h"
#include "qv/stagekit/DialogComponent.h"
#include "qv/stagekit/DialogManager.h"

namespace qv::stagekit {
namespace {

using engine::testing::EngineTest;
using Journal = std::vector<std::string>;

// Drives dialogs through show and hide against the manager found for a scene, and checks the order
// of their hooks, the level stack, the lock flags and what is paused underneath. The fixture runs
// a scene and makes dialogs whose hooks append name and event to one journal; a test requests
// shows and hides, steps frames so that transitions can finish, then compares. Requests act partly
// inside the call and partly on later frames, so the number of frames stepped between two checks
// matters. Refused requests are recognised by the error lines they log.
int assertionCount(const android::ScopedLogCapture& capture) {
    int count = 0;
    for (const auto& entry : capture.entries(ANDROID_LOG_ERROR, "qvkit")) {
        // With start position 0, rfind can match only at the beginning, so this is a prefix test:
        // a line that has the words further on adds 0.
        count += entry.text.rfind("assertion failed", 0) == 0 ? 1 : 0;
    }
    return count;
}

class DialogManagerTest : public EngineTest {
public:
    void SetUp() override {
        // The base goes first because director_ is used below.
        EngineTest::SetUp();
        journal_.clear();
        scene_ = engine::Scene::create();
        director_->runWithScene(scene_.get());
        frames(1);
    }
    void TearDown() override {
        // The engine goes down while held_ and scene_ still own their objects, so this fixture
        // does not free them underneath it.
        EngineTest::TearDown();
        // The hooks write to journal_, which is declared last and so would be destroyed before
        // held_. Letting the dialogs go here keeps the journal alive longer than the fixture's
        // hold on them.
        held_.clear();
        scene_ = nullptr;
    }

    // A dialog whose hooks note themselves, with a 0.1 s show and hide transition.
    Dialog* dialog(const std::string& name, bool transitions = true) {
        Dialog* d = Dialog::create();
        d->setName(name);
        d->setContentSize(engine::Size(100, 100));
        // The tap test relies on this spot: a touch at (240, 160) must land on the dialog and one
        // at (10, 10) must miss it.
        d->setPosition(240, 160);
        // Without transitions a show or hide has no delay to wait out, and one frame step
        // completes it.
        if (transitions) {
            d->addShowingTransition(engine::DelayTime::create(0.1f));
            d->addHidingTransition(engine::DelayTime::create(0.1f));
        }
        // Priority 0 places these hooks between those a test adds with a negative and with a
        // positive priority.
        d->addDialogWillShowCallback([this](Dialog* x) { journal_.push_back(x->getName() + ".willShow"); }, 0);
        d->addDialogDidShowCallback([this](Dialog* x) { journal_.push_back(x->getName() + ".didShow"); }, 0);
        d->addDialogWillHideCallback([this](Dialog* x) { journal_.push_back(x->getName() + ".willHide"); }, 0);
        d->addDialogDidHideCallback([this](Dialog* x) { journal_.push_back(x->getName() + ".didHide"); }, 0);
        // The extra reference lets a test go on using the raw pointer after the dialog has been
        // hidden or its scene has gone.
        held_.emplace_back(d);
        return d;
    }

    // The lookup uses whatever scene_ holds at the moment of the call, so a test that swaps scene_
    // gets the new scene's manager from then on.
    std::shared_ptr<IDialogManager> manager() { return LegacyDialogManager::getManager(scene_.get()); }

    engine::RefPtr<engine::Scene> scene_;
    std::vector<engine::RefPtr<Dialog>> held_;
    Journal journal_;
};

TEST_F(DialogManagerTest, TwoShowsInOneFrameRunOneTransitionAtATime) {
    Dialog* a = dialog("a");
    Dialog* b = dialog("b");
    // The manager is free, so a's push starts inside this call; b's request then finds it busy and
    // is queued.
    a->show(Dialog::TopLevel);
    b->show(Dialog::TopLevel);
    EXPECT_EQ(journal_, (Journal{"a.willShow"})) << "the first starts inside show(); the second waits";
    EXPECT_TRUE(a->isLocked());
    // Six steps are enough for one 0.1 s transition. The release at a's end starts b within the
    // same steps, which is why b.willShow follows a.didShow directly.
    frames(6);
    EXPECT_EQ(journal_, (Journal{"a.willShow", "a.didShow", "b.willShow"}));
    frames(6);
    EXPECT_EQ(journal_, (Journal{"a.willShow", "a.didShow", "b.willShow", "b.didShow"}));
    EXPECT_EQ(manager()->getLevel(), 2u);
    // Levels count from 1, bottom to top, so level 2 is both the stack's height and b's place in
    // it.
    EXPECT_EQ(manager()->getDialog(1), a);
    EXPECT_EQ(manager()->getDialog(2), b);
    EXPECT_EQ(manager()->getTopDialog(), b);
    EXPECT_EQ(a->getDialogLevel(), 1u);
    // Containers nest: the second sits in the first's container.
    EXPECT_EQ(b->getContainer()->getParent(), a->getContainer());
    EXPECT_EQ(a->getContainer()->getParent(), scene_.get());
    EXPECT_EQ(a->getContainer()->getLocalZOrder(), Dialog::ContainerLocalZOrder);
}

TEST_F(DialogManagerTest, HidingTheLowerDialogWaitsForTheUpperOne) {
    Dialog* a = dialog("a");
    Dialog* b = dialog("b");
    a->show(Dialog::TopLevel);
    frames(6);
    b->show(Dialog::TopLevel);
    frames(6);
    journal_.clear();
    // The request is accepted and a is locked at once, but its pop has to wait until a is the top
    // dialog.
    a->hide();
    frames(20);
    EXPECT_TRUE(journal_.empty()) << "a stays shown and locked while b is above it";
    EXPECT_TRUE(a->isLocked());
    // The pop of b starts inside the call although a's request is older: a waiting request for a
    // lower dialog does not block the top one.
    b->hide();
    EXPECT_EQ(journal_, (Journal{"b.willHide"}));
    frames(6);
    EXPECT_EQ(journal_, (Journal{"b.willHide", "b.didHide", "a.willHide"})) << "a's pop starts in b's release";
    frames(6);
    EXPECT_EQ(journal_.back(), "a.didHide");
    EXPECT_EQ(manager()->getLevel(), 0u);
    EXPECT_EQ(manager()->getTopDialog(), nullptr);
    EXPECT_TRUE(!a->getContainer() || !a->getContainer()->getParent()) << "the container left the scene";
}

TEST_F(DialogManagerTest, ATransitionCompletesOnlyOnAFrameStep) {
    Dialog* a = dialog("a", false);
    a->show(Dialog::TopLevel);
    // Even with nothing to wait for, show() itself gets no further than the first hook; didShow
    // and the active flag need a frame.
    EXPECT_EQ(journal_, (Journal{"a.willShow"}));
    EXPECT_FALSE(a->isActive());
    frames(1);
    EXPECT_TRUE(a->isActive());
    a->hide();
    EXPECT_EQ(journal_.back(), "a.willHide");
    frames(1);
    EXPECT_EQ(journal_.back(), "a.didHide");
}

TEST_F(DialogManagerTest, UnderneathIsPausedAndOnlyWhatThePushPausedIsResumed) {
    engine::Node* running = engine::Node::create();
    engine::Node* pausedBattle = engine::Node::create();
    engine::Node* keepsGoing = engine::Node::create();
    keepsGoing->addComponent(DialogComponent::create());
    for (engine::Node* n : {running, pausedBattle, keepsGoing}) {
        scene_->addChild(n);
    }
    // Slot 0 counts the ordinary node, 1 the one paused beforehand, 2 the one with a dialog
    // component.
    int ticks[3] = {0, 0, 0};
    running->schedule([&](float) { ++ticks[0]; }, 0.f, "t");
    pausedBattle->schedule([&](float) { ++ticks[1]; }, 0.f, "t");
    keepsGoing->schedule([&](float) { ++ticks[2]; }, 0.f, "t");
    // Pausing before the show is the point: the push must not take this node for one it paused
    // itself, or the pop would wake it.
    pausedBattle->pause();

    Dialog* a = dialog("a");
    // What the dialog carries runs: it sits in the container added to the paused scene.
    engine::Node* inDialog = engine::Node::create();
    a->addChild(inDialog);
    int dialogTicks = 0;
    inDialog->schedule([&](float) { ++dialogTicks; }, 0.f, "t");
    a->show(Dialog::TopLevel);
    // The pause takes effect inside show(), before the first of these frames, so the ordinary
    // node's count stays at exactly 0.
    frames(10);
    EXPECT_EQ(ticks[0], 0);
    EXPECT_EQ(ticks[2], 10) << "a node with a dialog component keeps running";
    EXPECT_EQ(dialogTicks, 10) << "the dialog's own container runs";
    EXPECT_FALSE(director_->getScheduler()->isTargetPaused(a->getContainer()));
    EXPECT_TRUE(director_->getScheduler()->isTargetPaused(scene_.get()));
    a->hide();
    frames(10);
    // The pop finishes part way through the ten frames above, so slot 0 may have counted already.
    // Starting again from 0 makes the next five frames exact.
    ticks[0] = ticks[1] = 0;
    frames(5);
    EXPECT_EQ(ticks[0], 5) << "resumed by the pop";
    EXPECT_EQ(ticks[1], 0) << "paused before the dialog: stays paused";
}

TEST_F(DialogManagerTest, RefusalsAndMissingLevels) {
    android::ScopedLogCapture capture(false);
    Dialog* a = dialog("a");
    a->show(Dialog::TopLevel);
    a->show(Dialog::TopLevel);  // locked
    a->hide();                  // not active yet
    frames(6);
    a->show(Dialog::TopLevel);  // active
    // One line for each of the show while locked, the hide before active and the show while
    // active.
    EXPECT_EQ(assertionCount(capture), 3);
    // Each refusal also leaves one warning, and nothing else here warns.
    EXPECT_EQ(capture.entries(ANDROID_LOG_WARN, "qvkit").size(), 3u);
    // Had a refused show been queued rather than dropped, the level could have grown past 1.
    EXPECT_EQ(manager()->getLevel(), 1u);

    capture.clear();
    EXPECT_EQ(manager()->getDialog(0), nullptr);
    EXPECT_EQ(manager()->getDialog(5), nullptr);
    EXPECT_EQ(assertionCount(capture), 2) << "no level 0 or 5: none, with an assertion line each";

    a->hide();
    frames(6);
    capture.clear();
    manager()->popDialog();  // empty stack: no dialog, so no container either
    // Two lines from one call: one for the missing dialog, one for its missing container.
    EXPECT_EQ(assertionCount(capture), 2);
    EXPECT_EQ(manager()->getDialog(Dialog::TopLevel), nullptr);

    // A dialog that was never shown cannot be hidden, and is not left locked.
    Dialog* loose = dialog("loose");
    loose->onDialogDidShow();  // active, as if shown by other means
    capture.clear();
    loose->hide();
    // hide() finds no manager to do the work, so it must not leave the lock on; a dialog still
    // locked would refuse later shows.
    EXPECT_FALSE(loose->isLocked());
    EXPECT_EQ(assertionCount(capture), 1) << "the missing manager";
}

TEST_F(DialogManagerTest, AnExplicitLevelWaitsForItsTurn) {
    Dialog* a = dialog("a");
    Dialog* b = dialog("b");
    a->show(Dialog::TopLevel);
    frames(6);
    // Level 1 is occupied by a, so the request stays queued, and twenty frames, far more than a
    // show needs, do not change that.
    b->show(1);
    frames(20);
    EXPECT_EQ(manager()->getLevel(), 1u) << "level 1 is taken";
    // This hide gets past b's older request, which cannot run until level 1 is free. The twenty
    // frames then cover a's hide and b's show, about six each.
    a->hide();
    frames(20);
    EXPECT_EQ(manager()->getTopDialog(), b);
    EXPECT_EQ(b->getDialogLevel(), 1u);
}

TEST_F(DialogManagerTest, CallbacksRunByPriorityAndOutsideTapsHide) {
    Dialog* a = dialog("a", false);
    Journal order;
    // Added in the order 5a, -1, 5b, 0 and expected as -1, 0, 5a, 5b: lower numbers run first, and
    // equal ones keep the order in which they were added.
    a->addDialogDidShowCallback([&](Dialog*) { order.push_back("5a"); }, 5);
    a->addDialogDidShowCallback([&](Dialog*) { order.push_back("-1"); }, -1);
    a->addDialogDidShowCallback([&](Dialog*) { order.push_back("5b"); }, 5);
    a->addDialogDidShowCallback([&](Dialog*) { order.push_back("0"); }, 0);
    a->setTouchEnabled(true);
    a->show(Dialog::TopLevel);
    frames(1);
    EXPECT_EQ(order, (Journal{"-1", "0", "5a", "5b"}));

    engine::GLView* view = director_->getOpenGLView();
    view->injectTouchBegan(1, engine::Vec2(240, 160));  // inside the 100 x 100 content
    view->injectTouchEnded(1, engine::Vec2(240, 160));
    EXPECT_TRUE(a->isActive());
    view->injectTouchBegan(1, engine::Vec2(10, 10));
    view->injectTouchEnded(1, engine::Vec2(10, 10));
    // The hide starts inside the touch, so the dialog is inactive before another frame is stepped;
    // the frame below only completes it.
    EXPECT_FALSE(a->isActive()) << "a tap outside hides it";
    frames(1);
    EXPECT_EQ(journal_.back(), "a.didHide");
}

TEST_F(DialogManagerTest, ADialogShownDuringASceneTransitionGoesToTheIncomingScene) {
    android::ScopedLogCapture capture(false);
    engine::RefPtr<engine::Scene> next = engine::Scene::create();
    director_->replaceScene(engine::TransitionProgressOutIn::create(0.5f, next.get()));
    // Two frames into a 0.5 s transition the incoming scene is not yet the running one, which is
    // the state the show has to cope with.
    frames(2);
    Dialog* a = dialog("a");
    a->show(Dialog::TopLevel);
    // Showing in the middle of a scene transition logs an assertion line, yet the request is
    // carried out.
    EXPECT_EQ(assertionCount(capture), 1);
    frames(40);
    EXPECT_EQ(director_->getRunningScene(), next.get());
    EXPECT_EQ(LegacyDialogManager::getManager(next.get())->getTopDialog(), a);
    EXPECT_EQ(a->getContainer()->getParent(), next.get());
}

TEST_F(DialogManagerTest, AStoppedSequenceReleasesTheManagerOnceAndSkipsItsCompletion) {
    // A second dialog waits in the queue; it starts when, and only when, the manager is let go.
    const struct {
        const char* name;
        bool stopTheHide;  // else the show
    } cases[] = {{"show stopped", false}, {"hide stopped", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene brings a fresh manager, so the second case does not inherit the first
        // one's stack.
        scene_ = engine::Scene::create();
        director_->replaceScene(scene_.get());
        frames(2);
        Dialog* a = dialog(std::string("a-") + c.name);
        Dialog* b = dialog(std::string("b-") + c.name);
        a->show(Dialog::TopLevel);
        if (c.stopTheHide) {
            // Eight frames finish the show, so that the hide is accepted and its transition is the
            // one stopped below.
            frames(8);
            a->hide();
        }
        b->show(Dialog::TopLevel);
        // Cleared after both requests, so the journal holds just what the stop sets off.
        journal_.clear();
        android::ScopedLogCapture capture(false);
        // Cuts the transition off midway. Its completion step does not run, so the release has to
        // come from the sequence going away; otherwise b would wait for ever.
        a->getTransitionRunner()->stopAllActions();
        frames(1);  // the stopped sequence is let go
        EXPECT_EQ(journal_, (Journal{b->getName() + ".willShow"})) << "released once: b starts, a completes nothing";
        // manager() hands out the interface, while the lock is asked of the concrete class.
        auto shared = std::dynamic_pointer_cast<DialogManager>(manager());
        ASSERT_NE(shared, nullptr);
        EXPECT_TRUE(shared->isLocked()) << "b's own transition holds the manager now";
        frames(8);
        EXPECT_EQ(journal_, (Journal{b->getName() + ".willShow", b->getName() + ".didShow"}));
        EXPECT_FALSE(shared->isLocked());
        EXPECT_EQ(assertionCount(capture), 0) << "no second unlock of a";
    }
}

TEST_F(DialogManagerTest, ACompletedSequenceDoesNotReleaseAgainWhenItGoes) {
    android::ScopedLogCapture capture(false);
    Dialog* a = dialog("a");
    Dialog* b = dialog("b");
    a->show(Dialog::TopLevel);
    b->show(Dialog::TopLevel);
    frames(7);  // a has completed and its sequence gone; b's transition runs
    ASSERT_EQ(journal_, (Journal{"a.willShow", "a.didShow", "b.willShow"}));
    // If the end of a's sequence released the manager a second time, it would free the lock that
    // b's transition now holds.
    EXPECT_TRUE(std::dynamic_pointer_cast<DialogManager>(manager())->isLocked());
    frames(6);
    EXPECT_EQ(journal_, (Journal{"a.willShow", "a.didShow", "b.willShow", "b.didShow"}));
    EXPECT_EQ(assertionCount(capture), 0);
}

}  // namespace
TEST_F(DialogManagerTest, ADialogWhoseSceneIsReplacedEndsHiddenAndCanBeShownAgain) {
    const struct {
        const char* name;
        int framesBeforeReplace;  // 0: still in its show transition; 8: shown
        bool hiding;              // its hide transition running
    } cases[] = {{"showing", 2, false}, {"shown", 8, false}, {"hiding", 8, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dialog* a = dialog(std::string("a-") + c.name);
        a->show(Dialog::TopLevel);
        // Two frames leave the 0.1 s show unfinished; eight complete it.
        frames(c.framesBeforeReplace);
        if (c.hiding) {
            a->hide();
            frames(2);
        }
        journal_.clear();
        engine::RefPtr<engine::Scene> next = engine::Scene::create();
        director_->replaceScene(next.get());
        // Drops the fixture's reference to the old scene, and points manager() at the new one.
        scene_ = next;
        frames(3);  // the old scene goes, and its manager with it
        // The dialog outlives its scene through held_, so it must be reset to a state from which
        // show() is accepted: inactive, unlocked and without a container.
        EXPECT_FALSE(a->isActive());
        EXPECT_FALSE(a->isLocked());
        EXPECT_EQ(a->getContainer(), nullptr);
        EXPECT_EQ(journal_, Journal{}) << "no hide callbacks: their scene is gone";

        android::ScopedLogCapture capture(false);
        a->show(Dialog::TopLevel);
        frames(8);
        EXPECT_TRUE(a->isActive());
        ASSERT_NE(a->getContainer(), nullptr);
        EXPECT_EQ(a->getContainer()->getParent(), scene_.get());
        EXPECT_EQ(assertionCount(capture), 0);
        // Hiding at the end leaves the scene without a dialog for the next case.
        a->hide();
        frames(8);
        EXPECT_FALSE(a->isActive());
    }
}

TEST_F(DialogManagerTest, WhatADialogPausedStaysPausedWhenASceneOverItIsPopped) {
    engine::Node* game = engine::Node::create();
    scene_->addChild(game);
    int updates = 0;
    game->schedule([&updates](float) { ++updates; }, 0.f, "count");
    Dialog* a = dialog("a");
    a->show(Dialog::TopLevel);
    frames(8);
    // A snapshot rather than 0, because the test cares only that the count stops moving while the
    // dialog is up.
    const int whilePaused = updates;

    engine::RefPtr<engine::Scene> over = engine::Scene::create();
    director_->pushScene(over.get());
    frames(2);
    // Returning to the scene must not wake what the dialog paused; the four frames after it would
    // show up in the count.
    director_->popScene();
    frames(4);
    EXPECT_EQ(updates, whilePaused) << "the game underneath stays paused while the dialog is up";
    EXPECT_TRUE(director_->getScheduler()->isTargetPaused(game));

    a->hide();
    // Now the pop itself resumes the game node, and the frames left after the 0.1 s hide let it
    // count again.
    frames(8);
    EXPECT_FALSE(director_->getScheduler()->isTargetPaused(game));
    EXPECT_GT(updates, whilePaused);
}

}  // namespace qv::stagekit
