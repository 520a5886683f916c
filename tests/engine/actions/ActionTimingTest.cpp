// Action timing at 60 frames per second, driven through the director's frames.
#include <string>
#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"
#include "fixtures/engine/EngineFixture.h"

namespace engine::testing {
namespace {

// Checks at which frame an action takes effect, by running it on one node and stepping the
// director 60 frames to the second, so that each duration becomes a frame count. The fixture
// enters the node by hand before a test and leaves it again before the base tear-down. xs() starts
// an action and samples x after each frame; other tests call frames() themselves and read the
// node, a callback counter or the number of running actions. The reversal test at the end uses no
// frames: it starts and updates an action directly.
class ActionTimingTest : public EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        node_ = Node::create();
        // The node belongs to no scene, so nothing else would enter it, and a node that has not
        // entered does not advance its actions.
        node_->onEnter();
    }
    void TearDown() override {
        node_->onExit();
        node_->cleanup();
        node_ = nullptr;
        EngineTest::TearDown();
    }

    // Runs the action and records the node's x after each of `count` frames.
    std::vector<float> xs(Action* action, int count) {
        // The sample of frame n is at index n - 1, because the first one is taken after a frame
        // has passed.
        node_->runAction(action);
        std::vector<float> out;
        for (int i = 0; i < count; ++i) {
            frames(1);
            out.push_back(node_->getPositionX());
        }
        return out;
    }

    // create() leaves its single reference to the autorelease pool; this holder keeps the node
    // alive when the frames drain the pool.
    RefPtr<Node> node_;
};

TEST_F(ActionTimingTest, MoveReachesItsEndOnTheLastStep) {
    struct Case {
        const char* name;
        float duration;
        int endFrame;  // the first frame that shows the end position
    };
    // The end frame is the duration times 60: 0.5 s gives 30. A zero duration still needs one
    // step, so it ends on frame 1 just like a move of one frame.
    const Case cases[] = {{"1 s", 1.f, 60}, {"0.5 s", 0.5f, 30}, {"one frame", 1.f / 60.f, 1}, {"zero", 0.f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        node_->setPosition(0, 0);
        auto* move = MoveTo::create(c.duration, Vec2(120, 0));
        // One frame more than needed is run, so the check on running actions below comes a frame
        // after the end was reached. The 1 s move gives 61 samples.
        const auto x = xs(move, c.endFrame + 1);
        // A move that ends on frame 1 has no earlier sample: the index would be 1 - 2 = -1.
        if (c.endFrame > 1) {
            EXPECT_LT(x[c.endFrame - 2], 120.f);
        }
        EXPECT_FLOAT_EQ(x[c.endFrame - 1], 120.f);
        EXPECT_EQ(node_->getNumberOfRunningActions(), 0u) << "a finished action is dropped";
    }
    // Halfway of a 1 s move is frame 30.
    node_->setPosition(0, 0);
    // 60 units in 60 frames is one unit a frame, so the 30th sample is 30. The move is only half
    // done here and is left for TearDown() to drop.
    EXPECT_NEAR(xs(MoveBy::create(1.f, Vec2(60, 0)), 30).back(), 30.f, 1e-3f);
}

TEST_F(ActionTimingTest, SequenceRunsInstantActionsInPlace) {
    std::vector<int> calls;
    // The functions capture this counter by reference and so record the frame being stepped. It
    // starts at 0, so a call made inside runAction() would show up as a 0 in the list.
    int frame = 0;
    auto* sequence = Sequence::create(CallFunc::create([&] { calls.push_back(frame); }),
                                      MoveBy::create(0.5f, Vec2(30, 0)),
                                      CallFunc::create([&] { calls.push_back(frame); }),
                                      DelayTime::create(0.25f), CallFunc::create([&] { calls.push_back(frame); }));
    EXPECT_FLOAT_EQ(sequence->getDuration(), 0.75f);
    node_->runAction(sequence);
    // The sequence ends on frame 45; the five frames after it would reveal a function that is
    // called again.
    for (frame = 1; frame <= 50; ++frame) {
        frames(1);
    }
    // The first function runs on frame 1. The move lasts 0.5 * 60 = 30 frames, and the second
    // function shares its last frame. The delay adds 0.25 * 60 = 15, which puts the third on frame
    // 45. Instant actions cost no frame of their own.
    EXPECT_EQ(calls, (std::vector<int>{1, 30, 45}));
    EXPECT_FLOAT_EQ(node_->getPositionX(), 30.f);
}

TEST_F(ActionTimingTest, CallFunctionRunsOnTheTargetsNextActionStep) {
    int calls = 0;
    node_->runAction(CallFunc::create([&] { ++calls; }));
    EXPECT_EQ(calls, 0) << "never inside runAction";
    frames(1);
    EXPECT_EQ(calls, 1);
    frames(3);
    EXPECT_EQ(calls, 1);

    // Run from a per-frame update (after the actions stepped): it waits one more frame.
    int fromUpdate = 0;
    node_->schedule([&](float) { node_->runAction(CallFunc::create([&] { ++fromUpdate; })); }, 0.f, 0, 0.f, "once");
    frames(1);
    EXPECT_EQ(fromUpdate, 0);
    frames(1);
    EXPECT_EQ(fromUpdate, 1);
}

TEST_F(ActionTimingTest, SpawnPadsTheShorterAction) {
    auto* spawn = Spawn::create(MoveBy::create(1.f, Vec2(60, 0)), ScaleTo::create(3.f, 2.f));
    // A spawn lasts as long as its longest part: the larger of 1 s and 3 s.
    EXPECT_FLOAT_EQ(spawn->getDuration(), 3.f);
    // 3 s is 180 frames. Index 59 is the move's last frame, and x has to hold still for the 120
    // frames in which only the scaling goes on.
    const auto x = xs(spawn, 180);
    EXPECT_NEAR(x[59], 60.f, 1e-3f) << "the move ends after its own second";
    EXPECT_FLOAT_EQ(x[179], 60.f);
    EXPECT_FLOAT_EQ(node_->getScale(), 2.f);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTimingTest, RepeatCounts) {
    struct Case {
        unsigned int times;
        float expectedX;
    };
    // Zero repeats is a valid count: the duration is 0, the node stays where it is and the
    // function is not called.
    for (const Case& c : {Case{0, 0.f}, Case{1, 10.f}, Case{3, 30.f}}) {
        SCOPED_TRACE(c.times);
        node_->setPosition(0, 0);
        int calls = 0;
        // The function sits at the end of the step, so it counts finished rounds; the last round
        // has to reach it too. Each round moves on from where the one before ended: 3 * 10 = 30.
        auto* step = Sequence::create(MoveBy::create(0.25f, Vec2(10, 0)), CallFunc::create([&] { ++calls; }));
        auto* repeat = Repeat::create(step, c.times);
        EXPECT_FLOAT_EQ(repeat->getDuration(), 0.25f * static_cast<float>(c.times));
        // 60 frames cover the longest case, 3 * 0.25 s = 45 frames, so the repeat is over before
        // the counter its function refers to goes out of scope.
        xs(repeat, 60);
        EXPECT_FLOAT_EQ(node_->getPositionX(), c.expectedX);
        EXPECT_EQ(calls, static_cast<int>(c.times));
    }
}

TEST_F(ActionTimingTest, RepeatForeverUnderAnEaseKeepsCycling) {
    node_->setPosition(0, 0);
    // One cycle is 30 frames out and 30 frames back, with a net change of 0, so x depends only on
    // the place within the cycle.
    auto* cycle = Sequence::create(EaseSineInOut::create(MoveBy::create(0.5f, Vec2(10, 0))),
                                   EaseSineInOut::create(MoveBy::create(0.5f, Vec2(-10, 0))));
    node_->runAction(RepeatForever::create(cycle));
    frames(30);
    EXPECT_NEAR(node_->getPositionX(), 10.f, 1e-3f);
    frames(30);
    EXPECT_NEAR(node_->getPositionX(), 0.f, 1e-3f);
    frames(15);
    EXPECT_NEAR(node_->getPositionX(), 5.f, 1e-3f) << "sine in-out is halfway at half time";
    // 75 frames have passed so far, and 615 more make 690: eleven cycles of 60 and then 30 frames,
    // the end of the way out. The tolerance is wider here because rounding adds up over the
    // cycles.
    frames(60 * 10 + 15);
    EXPECT_NEAR(node_->getPositionX(), 10.f, 1e-2f);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTimingTest, EaseEndPoints) {
    struct Case {
        EaseCurve curve;
        float parameter;
    };
    const Case cases[] = {{EaseCurve::In, 2.f},         {EaseCurve::Out, 3.f},        {EaseCurve::InOut, 2.f},
                          {EaseCurve::SineIn, 0},       {EaseCurve::SineOut, 0},      {EaseCurve::ElasticIn, 0.8f},
                          {EaseCurve::ElasticOut, 0.8f}, {EaseCurve::ElasticInOut, 0.3f}, {EaseCurve::BackIn, 0},
                          {EaseCurve::BackOut, 0},      {EaseCurve::BounceOut, 0},    {EaseCurve::ExponentialIn, 0},
                          {EaseCurve::ExponentialOut, 0}, {EaseCurve::CubicInOut, 0}, {EaseCurve::CircleOut, 0}};
    // Whatever its shape or parameter, a curve has to start at 0 and end at 1; the tolerance
    // admits formulas that only come close to those ends.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.curve));
        EXPECT_NEAR(easeValue(c.curve, 0.f, c.parameter), 0.f, 1e-3f);
        EXPECT_NEAR(easeValue(c.curve, 1.f, c.parameter), 1.f, 1e-3f);
    }
    // The elastic-out curve overshoots its end before it settles.
    EXPECT_GT(easeValue(EaseCurve::ElasticOut, 0.3f, 0.8f), 1.f);

    // An elastic-out move ends exactly at its target.
    node_->setPosition(0, 0);
    // 0.8 s is 48 frames. The comparison is much tighter than for the bare curve: an end value of
    // 0.999 would leave x at 99.9 and fail.
    node_->runAction(EaseElasticOut::create(MoveTo::create(0.8f, Vec2(100, 0)), 0.8f));
    frames(48);
    EXPECT_FLOAT_EQ(node_->getPositionX(), 100.f);
}

TEST_F(ActionTimingTest, StopByTagAndStopFromInsideAnAction) {
    auto* tagged = MoveBy::create(1.f, Vec2(60, 0));
    tagged->setTag(7);
    node_->runAction(tagged);
    node_->runAction(RotateBy::create(1.f, 90.f));
    frames(30);
    EXPECT_EQ(node_->getActionByTag(7), tagged);
    node_->stopActionByTag(7);
    EXPECT_EQ(node_->getActionByTag(7), nullptr);
    frames(30);
    // Stopping leaves the node where the move had got to, 30 of 60 units; it neither jumps to the
    // end nor goes back.
    EXPECT_NEAR(node_->getPositionX(), 30.f, 1e-3f);
    EXPECT_FLOAT_EQ(node_->getRotation(), 90.f) << "the untagged action went on";

    // A sequence whose function stops every action of the target stops cleanly.
    node_->setPosition(0, 0);
    // The function runs in the middle of the sequence's own step, so the action being stepped is
    // itself among those removed. The move behind it must not start, which is why x stays 0.
    node_->runAction(Sequence::create(CallFunc::create([&] { node_->stopAllActions(); }),
                                      MoveBy::create(1.f, Vec2(10, 0))));
    frames(5);
    EXPECT_FLOAT_EQ(node_->getPositionX(), 0.f);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTimingTest, PausedTargetDoesNotAdvance) {
    node_->setPosition(0, 0);
    node_->runAction(MoveBy::create(1.f, Vec2(60, 0)));
    frames(15);
    node_->pause();
    frames(30);
    EXPECT_NEAR(node_->getPositionX(), 15.f, 1e-3f);
    node_->resume();
    // Paused frames use up no duration: 15 frames before the pause and 45 after it make the full
    // 60.
    frames(45);
    EXPECT_FLOAT_EQ(node_->getPositionX(), 60.f);

    // An action run on a node that is not running waits for it to enter.
    RefPtr<Node> idle = Node::create();
    idle->runAction(MoveBy::create(0.5f, Vec2(10, 0)));
    // These 30 frames equal the whole duration, so an action that kept time while waiting would be
    // finished before the node enters.
    frames(30);
    EXPECT_FLOAT_EQ(idle->getPositionX(), 0.f);
    idle->onEnter();
    frames(30);
    EXPECT_FLOAT_EQ(idle->getPositionX(), 10.f);
    idle->onExit();
    idle->cleanup();
}

TEST_F(ActionTimingTest, MovesByOnOneNodeAddUp) {
    node_->setPosition(0, 0);
    // Each move has to add its own change to the current position. If it set its start plus its
    // progress, one move would keep undoing the other's axis.
    node_->runAction(MoveBy::create(1.f, Vec2(60, 0)));
    node_->runAction(MoveBy::create(0.5f, Vec2(0, 20)));
    frames(60);
    EXPECT_FLOAT_EQ(node_->getPositionX(), 60.f);
    EXPECT_FLOAT_EQ(node_->getPositionY(), 20.f);
}

TEST_F(ActionTimingTest, BlinkFadeTintAndRemoveSelf) {
    RefPtr<Scene> scene = Scene::create();
    // The scene is not run by the director, so it is entered and left by hand; that makes the
    // child a running node.
    scene->onEnter();
    Node* child = Node::create();
    scene->addChild(child);
    child->runAction(Sequence::create(Spawn::create(Blink::create(0.5f, 5), FadeOut::create(0.5f),
                                                    TintTo::create(0.5f, 255, 0, 0)),
                                      RemoveSelf::create()));
    int hidden = 0;
    // The loop stops one frame before the sequence's end at frame 30. The scene owns the child,
    // and this plain pointer must not be read once RemoveSelf has run.
    for (int i = 0; i < 29; ++i) {
        frames(1);
        hidden += child->isVisible() ? 0 : 1;
    }
    // Blinking has to hide the child in some of the 29 sampled frames but not in nearly all of
    // them; the bounds leave the exact pattern open.
    EXPECT_GT(hidden, 5);
    EXPECT_LT(hidden, 25);
    frames(1);
    EXPECT_EQ(scene->getChildrenCount(), 0u) << "removed at the end of the sequence";
    scene->onExit();
}

TEST(ActionReverseTest, ReversesAndCopies) {
    RefPtr<MoveBy> move = MoveBy::create(1.f, Vec2(0.2f, -0.1f));
    RefPtr<MoveBy> back = move->reverse();
    RefPtr<Node> node = Node::create();
    back->startWithTarget(node.get());
    // update() takes progress from 0 to 1, not seconds, so 1 jumps straight to the end of the
    // move.
    back->update(1.f);
    EXPECT_FLOAT_EQ(node->getPositionX(), -0.2f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 0.1f);
    RefPtr<Action> copy = Sequence::create(move.get(), DelayTime::create(1.f))->clone();
    EXPECT_FLOAT_EQ(static_cast<FiniteTimeAction*>(copy.get())->getDuration(), 2.f);
    // A move to a fixed point does not know where it will start, so it has no reverse and answers
    // null. An empty sequence is null as well.
    EXPECT_EQ(MoveTo::create(1.f, Vec2())->reverse(), nullptr);
    EXPECT_EQ(Sequence::create({}), nullptr);
    // No frame drains the pool in this test, so the objects made by create() are released here.
    AutoreleasePool::current().clear();
}

}  // namespace
}  // namespace engine::testing
