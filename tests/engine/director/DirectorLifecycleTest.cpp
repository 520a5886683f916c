// The enter/exit hook order of scene changes, with and without a transition.
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/director/Transition.h"
#include "engine/scene/Scene.h"
#include "fixtures/engine/EngineFixture.h"

namespace engine::testing {
namespace {

// Records which hooks the scenes get, and in what order, when the director pushes, replaces or
// pops them. Each SpyScene adds its name and the hook to this shared list; the fixture runs scene
// A and then empties the list, so a test sees only what it causes. Tests ask for a change, step
// frames to carry it out and compare the list. The last test is about the main loop's time instead
// and drives the clock by hand.
std::vector<std::string> journal;

class SpyScene : public Scene {
public:
    static SpyScene* create(const std::string& name) {
        auto* scene = new SpyScene();
        scene->init();
        scene->setName(name);
        // The new scene's own reference goes to the pool, so a caller that wants to keep it needs
        // a RefPtr.
        scene->autorelease();
        return scene;
    }
    // Each hook is noted before the base class runs, so its line comes ahead of anything the base
    // call sets off.
    void onEnter() override { note("enter"); Scene::onEnter(); }
    void onEnterTransitionDidFinish() override { note("entered"); Scene::onEnterTransitionDidFinish(); }
    void onExitTransitionDidStart() override { note("leaving"); Scene::onExitTransitionDidStart(); }
    void onExit() override { note("exit"); Scene::onExit(); }
    void cleanup() override { note("cleanup"); Scene::cleanup(); }

private:
    void note(const char* hook) { journal.push_back(getName() + "." + hook); }
};

using Journal = std::vector<std::string>;

class DirectorLifecycleTest : public EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        journal.clear();
        a_ = SpyScene::create("A");
        b_ = SpyScene::create("B");
        c_ = SpyScene::create("C");
        director_->runWithScene(a_.get());
        // runWithScene() also waits for a frame. This one enters A, and the clear after it drops
        // A's own entry hooks from the list.
        frames(1);
        journal.clear();
    }
    void TearDown() override {
        EngineTest::TearDown();
        a_ = b_ = c_ = nullptr;
        // Emptied last, because tearing down the director and letting go of the scenes may still
        // add lines.
        journal.clear();
    }

    // Held here: the scenes not yet on the stack would go with the first frame's pool drain.
    RefPtr<SpyScene> a_;
    RefPtr<SpyScene> b_;
    RefPtr<SpyScene> c_;
};

TEST_F(DirectorLifecycleTest, ChangesTakeEffectAtTheStartOfTheNextFrame) {
    director_->replaceScene(b_.get());
    EXPECT_EQ(director_->getRunningScene(), a_.get());
    EXPECT_TRUE(journal.empty());
    frames(1);
    EXPECT_EQ(director_->getRunningScene(), b_.get());
}

TEST_F(DirectorLifecycleTest, HookOrderWithoutTransition) {
    struct Case {
        const char* name;
        std::function<void(DirectorLifecycleTest&)> act;
        Journal expected;
    };
    // A pushed-over scene leaves and exits but gets no cleanup, as it stays on the stack; a
    // replaced or popped one does. The old scene is done before the new one enters.
    const std::vector<Case> cases = {
        {"push", [](DirectorLifecycleTest& t) { t.director_->pushScene(t.b_.get()); },
         {"A.leaving", "A.exit", "B.enter", "B.entered"}},
        {"replace", [](DirectorLifecycleTest& t) { t.director_->replaceScene(t.b_.get()); },
         {"A.leaving", "A.exit", "A.cleanup", "B.enter", "B.entered"}},
        {"push then pop",
         [](DirectorLifecycleTest& t) {
             t.director_->pushScene(t.b_.get());
             t.frames(1);
             // Drops the hooks of the push, so that only those of the pop are compared.
             journal.clear();
             t.director_->popScene();
         },
         {"B.leaving", "B.exit", "B.cleanup", "A.enter", "A.entered"}},
        {"pop to root",
         [](DirectorLifecycleTest& t) {
             t.director_->pushScene(t.b_.get());
             t.frames(1);
             t.director_->pushScene(t.c_.get());
             t.frames(1);
             journal.clear();
             // The stack is A, B, C. B gets only a cleanup, as it had already left and exited when
             // C was pushed; C is running and goes through all three steps before A enters.
             t.director_->popToRootScene();
         },
         {"B.cleanup", "C.leaving", "C.exit", "C.cleanup", "A.enter", "A.entered"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test starts with the fixture already set up, so each case tears it down first and
        // builds it anew. The last case leaves it set up for the final TearDown().
        TearDown();
        SetUp();
        c.act(*this);
        frames(1);
        EXPECT_EQ(journal, c.expected);
    }
}

TEST_F(DirectorLifecycleTest, HookOrderWithTransition) {
    struct Case {
        const char* name;
        bool push;
        Journal atStart;
        Journal atEnd;
    };
    // During a transition both scenes are live: B enters at the start, but A exits only at the
    // end. Only the replaced A is cleaned up, and that comes after B has fully entered.
    const std::vector<Case> cases = {
        {"replace", false, {"A.leaving", "B.enter"}, {"A.exit", "B.entered", "A.cleanup"}},
        {"push", true, {"A.leaving", "B.enter"}, {"A.exit", "B.entered"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        auto* transition = TransitionProgressOutIn::create(0.5f, b_.get());
        if (c.push) {
            director_->pushScene(transition);
        } else {
            director_->replaceScene(transition);
        }
        // This first frame puts the transition in place as the running scene; with the 29 below it
        // makes the 30 of the 0.5 s.
        frames(1);
        EXPECT_EQ(journal, c.atStart);
        EXPECT_EQ(director_->getRunningScene(), transition);
        journal.clear();
        // 0.5 s at 60 frames per second: the transition finishes in its 30th frame and
        // the incoming scene runs from the frame after.
        frames(29);
        EXPECT_EQ(director_->getRunningScene(), transition);
        EXPECT_TRUE(journal.empty());
        // Frame 31 hands over from the transition to B, and all the closing hooks fall into it.
        frames(1);
        EXPECT_EQ(journal, c.atEnd);
        EXPECT_EQ(director_->getRunningScene(), b_.get());
        // After a push A still lies under B, which makes 2; after a replace only B is left. The
        // transition keeps no place on the stack.
        EXPECT_EQ(director_->getSceneStackSize(), c.push ? 2u : 1u);
        EXPECT_TRUE(b_->isRunning());
        EXPECT_FALSE(a_->isRunning());
    }
}

TEST_F(DirectorLifecycleTest, PoppedBackSceneIsVisibleAfterAPushWithTransition) {
    director_->pushScene(TransitionProgressOutIn::create(0.5f, b_.get()));
    // More than the 31 frames the transition needs, so B is the running scene before the pop.
    frames(40);
    director_->popScene();
    frames(1);
    EXPECT_EQ(director_->getRunningScene(), a_.get());
    // A returns without a transition of its own, so anything the push did to its visibility or
    // scale must have been undone by then.
    EXPECT_TRUE(a_->isVisible());
    EXPECT_FLOAT_EQ(a_->getScale(), 1.f);
}

TEST_F(DirectorLifecycleTest, PoppingTheLastSceneEndsTheDirector) {
    director_->popScene();
    frames(1);
    EXPECT_TRUE(director_->isEnded());
    EXPECT_EQ(director_->getRunningScene(), nullptr);
    // With nothing left on the stack, A goes through its full exit and no scene enters.
    EXPECT_EQ(journal, (Journal{"A.leaving", "A.exit", "A.cleanup"}));
}


TEST_F(DirectorLifecycleTest, TheFirstFrameAfterTheLoopRestartsReportsNoTime) {
    director_->startAnimation();
    // mainLoop() is called directly, since the point is the time it measures from the clock. The
    // first frame has no earlier one to measure from, so it reports 0.
    director_->mainLoop();
    EXPECT_EQ(director_->getDeltaTime(), 0.f);
    clock_.advance(0.25);
    director_->mainLoop();
    EXPECT_FLOAT_EQ(director_->getDeltaTime(), 0.25f);

    // A long stay in the background: the stopped loop steps nothing, and the restart's first
    // frame brings none of that time.
    director_->stopAnimation();
    clock_.advance(600.0);
    const std::uint64_t framesBefore = director_->getTotalFrames();
    director_->mainLoop();
    // An unchanged frame count shows that the stopped loop did no step at all, not merely one with
    // no time.
    EXPECT_EQ(director_->getTotalFrames(), framesBefore);
    director_->startAnimation();
    director_->mainLoop();
    EXPECT_EQ(director_->getDeltaTime(), 0.f);
    clock_.advance(kFrame);
    director_->mainLoop();
    // Measured from the restart's first frame, so the 600 s do not turn up one frame late either.
    EXPECT_FLOAT_EQ(director_->getDeltaTime(), kFrame);
}

}  // namespace
}  // namespace engine::testing
