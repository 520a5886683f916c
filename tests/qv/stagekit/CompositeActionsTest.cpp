// The growable sequence and spawn, and the relative moves in normalised coordinates.
#include <android/log.h>
#include <android/log/LogCapture.h>

#include <string>
#include <vector>

#include "engine/actions/IntervalActions.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"
#include "fixtures/engine/EngineFixture.h"
#include "qv/stagekit/RelativeMoveBy.h"
#include "qv/stagekit/RelativeMoveTo.h"
#include "qv/stagekit/Sequence.h"
#include "qv/stagekit/Spawn.h"

namespace {

using engine::MoveBy;
using engine::Node;
using engine::Vec2;

// A 100 x 100 parent in the running scene, with one child to run actions on.
class CompositeActionsTest : public engine::testing::EngineTest {
public:
    // The base set-up comes first because director_ is used right after it. One frame is stepped
    // so that the scene is running before nodes are added to it. The 100 x 100 content size makes
    // normalised 0.75 equal to 75 points.
    void SetUp() override {
        EngineTest::SetUp();
        auto* scene = engine::Scene::create();
        director_->runWithScene(scene);
        frames(1);
        parent_ = Node::create();
        parent_->setContentSize(engine::Size(100, 100));
        scene->addChild(parent_.get());
        node_ = Node::create();
        parent_->addChild(node_.get());
    }

    // Steps until the node has no running action; the number of frames it took.
    int framesUntilDone(int limit = 1000) {
        // The limit keeps an action that never ends from hanging the test; the count returned is
        // then the limit, which the exact comparisons in the callers reject. The frame in which
        // the action finishes is counted too.
        int count = 0;
        while (node_->getNumberOfRunningActions() > 0 && count < limit) {
            frames(1);
            ++count;
        }
        return count;
    }

    engine::RefPtr<Node> parent_;
    engine::RefPtr<Node> node_;
};

void expectNear(const Vec2& actual, const Vec2& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

TEST_F(CompositeActionsTest, AnEmptySequenceIsDoneAfterOneStepAndDoesNothing) {
    qv::Sequence* sequence = qv::Sequence::create();
    EXPECT_EQ(sequence->getDuration(), 0.f);
    EXPECT_EQ(sequence->getCount(), 0u);
    node_->setPosition(7, 9);
    node_->runAction(sequence);
    // A duration of 0 does not finish the action at the moment it is started; it takes one step
    // for the node to drop it.
    EXPECT_EQ(framesUntilDone(), 1);
    EXPECT_EQ(node_->getPosition(), Vec2(7, 9));
}

TEST_F(CompositeActionsTest, ASequenceRunsItsActionsInTheOrderAddedForTheSumOfTheirDurations) {
    std::vector<std::string> log;
    // Each builder call returns the sequence, so the calls can be chained. Instant callbacks count
    // as actions but add no time: 0 + 0.5 + 1 + 0 = 1.5 s, which is 90 frames at 60 per second.
    qv::Sequence* sequence = qv::Sequence::create()
                                 ->then([&log] { log.push_back("a"); })
                                 ->then(MoveBy::create(0.5f, Vec2(10, 0)))
                                 ->delay(1.f)
                                 ->then([&log] { log.push_back("f"); });
    EXPECT_EQ(sequence->getCount(), 4u);
    EXPECT_FLOAT_EQ(sequence->getDuration(), 1.5f);

    node_->runAction(sequence);
    frames(1);
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    frames(88);  // 1.48 s: the move is over, the wait is not
    EXPECT_NEAR(node_->getPositionX(), 10.f, 1e-4f);
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    // Frame 90 ends the wait, runs the final callback and removes the sequence, all in the same
    // step.
    frames(1);  // 1.5 s
    EXPECT_EQ(log, (std::vector<std::string>{"a", "f"}));
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

TEST_F(CompositeActionsTest, ManyInstantActionsKeepTheirOrder) {
    std::vector<int> order;
    // Held by a RefPtr because the sequence is cloned below, after the node has finished with it
    // and let it go.
    const engine::RefPtr<qv::Sequence> sequence = qv::Sequence::create();
    for (int i = 1; i <= 6; ++i) {
        sequence->then([&order, i] { order.push_back(i); });
    }
    node_->runAction(sequence.get());
    // Six actions without duration share a single step; they are not spread over one frame each.
    EXPECT_EQ(framesUntilDone(), 1);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6}));

    // A copy is a plain engine sequence of the same content.
    order.clear();
    node_->runAction(sequence->clone());
    framesUntilDone();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(CompositeActionsTest, ASpawnRunsEverythingAtOnceForItsLongestAction) {
    bool called = false;
    // The duration is the maximum of 1, 3, 0 and 2 s, whatever the order of adding.
    qv::Spawn* spawn = qv::Spawn::create()
                           ->with(MoveBy::create(1.f, Vec2(30, 0)))
                           ->with(MoveBy::create(3.f, Vec2(0, 30)))
                           ->with([&called] { called = true; })
                           ->with(MoveBy::create(2.f, Vec2(0, 10)));
    EXPECT_EQ(spawn->getCount(), 4u);
    EXPECT_FLOAT_EQ(spawn->getDuration(), 3.f);

    node_->runAction(spawn);
    frames(1);
    EXPECT_TRUE(called);
    frames(59);  // 1 s: the first move is over, the others halfway or a third of the way
    // After 60 frames the 3 s move has done a third of 30, which is 10, and the 2 s move half of
    // 10, which is 5. Both act on y and add up.
    expectNear(node_->getPosition(), Vec2(30, 10 + 5));
    // 180 frames in all for 3 s, less the 60 already stepped.
    EXPECT_EQ(framesUntilDone(), 120);
    expectNear(node_->getPosition(), Vec2(30, 40));

    // A delay takes part in the maximum like any other action, so here it outlasts the 1 s move.
    EXPECT_FLOAT_EQ(qv::Spawn::create()->delay(2.5f)->with(MoveBy::create(1.f, Vec2()))->getDuration(), 2.5f);
}

TEST_F(CompositeActionsTest, RelativeMovesOnOneNodeAddUp) {
    node_->setNormalizedPosition(Vec2(0.25f, 0.25f));
    node_->runAction(qv::RelativeMoveBy::create(1.f, Vec2(0.5f, 0)));
    node_->runAction(qv::RelativeMoveBy::create(1.f, Vec2(0, 0.25f)));
    frames(30);
    // Halfway through both moves: x = 0.25 + 0.5 / 2 and y = 0.25 + 0.25 / 2. Neither action
    // overwrites what the other has added, even on the axis where its own delta is 0.
    expectNear(node_->getNormalizedPosition(), Vec2(0.5f, 0.375f));
    EXPECT_EQ(framesUntilDone(), 30);
    expectNear(node_->getNormalizedPosition(), Vec2(0.75f, 0.5f));
    expectNear(node_->getPosition(), Vec2(75, 50));  // in points of the 100 x 100 parent
}

TEST_F(CompositeActionsTest, RelativeMoveByReversesAndCopies) {
    qv::RelativeMoveBy* move = qv::RelativeMoveBy::create(1.f, Vec2(0.2f, -0.1f));
    struct Case {
        const char* name;
        // Holds the reversed and copied actions while they wait: the second one is run after many
        // frames have been stepped for the first.
        engine::RefPtr<engine::FiniteTimeAction> action;
        Vec2 end;
    };
    // Both start from (0.5, 0.5). The copy adds (0.2, -0.1) and the reverse adds (-0.2, 0.1).
    const Case cases[] = {
        {"reverse", move->reverse(), Vec2(0.3f, 0.6f)},
        {"copy", move->clone(), Vec2(0.7f, 0.4f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(c.action->getDuration(), 1.f);
        // Puts the node back, since the moves are relative and the previous case has left it
        // elsewhere.
        node_->setNormalizedPosition(Vec2(0.5f, 0.5f));
        node_->runAction(c.action.get());
        framesUntilDone();
        expectNear(node_->getNormalizedPosition(), c.end);
    }
}

TEST_F(CompositeActionsTest, RelativeMoveToFixesItsDeltaWhenItStarts) {
    node_->setNormalizedPosition(Vec2(0.25f, 0.5f));
    node_->runAction(qv::RelativeMoveTo::create(1.f, Vec2(1, 1)));
    framesUntilDone();
    expectNear(node_->getNormalizedPosition(), Vec2(1, 1));

    // Moved by another action on the way, it ends off the target by as much.
    node_->setNormalizedPosition(Vec2(0.25f, 0.5f));
    const engine::RefPtr<qv::RelativeMoveTo> to = qv::RelativeMoveTo::create(1.f, Vec2(1, 1));
    node_->runAction(to->clone());
    // The move to the target works out its delta as (0.75, 0.5) at the start and does not correct
    // it later. This extra 0.25 in y therefore stays on top, giving 0.5 + 0.5 + 0.25 = 1.25.
    node_->runAction(qv::RelativeMoveBy::create(0.5f, Vec2(0, 0.25f)));
    framesUntilDone();
    expectNear(node_->getNormalizedPosition(), Vec2(1, 1.25f));

    android::ScopedLogCapture capture(false);
    // A move to a target has no reverse: callers get null and one error line, so the result must
    // be checked before it is run.
    EXPECT_EQ(to->reverse(), nullptr);
    EXPECT_EQ(capture.entries(ANDROID_LOG_ERROR, "qvkit").size(), 1u);
}

}  // namespace
