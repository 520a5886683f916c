// Tearing nodes down while their actions still run: freeing a stopped action may free its
// target (or the node that owns the target), whose destructor comes back to the action
// manager; and an action's stop may take its own target out of the tree.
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

// A node that reports when it is freed.
class TrackedNode : public Node {
public:
    static TrackedNode* create(bool* freed) {
        auto* node = new TrackedNode();
        node->freed_ = freed;
        node->autorelease();
        return node;
    }
    ~TrackedNode() override { *freed_ = true; }

private:
    bool* freed_ = nullptr;
};

// An action whose stop takes its target out of the tree, with clean-up.
class RemoveTargetOnStop : public ActionInterval {
public:
    static RemoveTargetOnStop* create(float seconds) {
        auto* action = new RemoveTargetOnStop();
        action->initWithDuration(seconds);
        return autoreleased(action);
    }
    RemoveTargetOnStop* clone() const override { return create(duration_); }
    RemoveTargetOnStop* reverse() const override { return nullptr; }
    void stop() override {
        if (Node* target = target_) {
            target->removeFromParentAndCleanup(true);
        }
        ActionInterval::stop();
    }
};

enum class Shape {
    // A node out of the tree (abandoned mid-show) that only its own show sequence holds.
    SelfHeld,
    // A dialog out of the tree that only the sequence on its transition runner (a child) holds.
    HeldByChildsSequence,
    // A node in the scene running an action whose stop removes it, next to a show sequence.
    RemovedByAStop,
};

enum class Teardown { TargetStopped, DirectorEnded, SceneReplaced };

struct Case {
    const char* name;
    Shape shape;
    Teardown teardown;
};

class ActionTeardownTest : public EngineTest, public ::testing::WithParamInterface<Case> {
public:
    // The dialogs' show: an elastic scale on the dialog, then a call at the end.
    Action* showSequence(Node* dialog) {
        return Sequence::create(
            TargetedAction::create(dialog, EaseElasticOut::create(ScaleTo::create(0.5f, 1.f), 0.3f)),
            CallFunc::create([this] { ++completions_; }));
    }

    int completions_ = 0;
};

TEST_P(ActionTeardownTest, TearingDownMidActionFreesEverythingOnce) {
    const Case& c = GetParam();
    Scene* scene = Scene::create();
    director_->runWithScene(scene);
    frames(1);

    bool nodeFreed = false;
    bool childFreed = true;  // only the dialog shape has a child to watch
    Node* target = nullptr;  // whose actions the teardown stops
    {
        RefPtr<TrackedNode> node = TrackedNode::create(&nodeFreed);
        node->setScale(0.f);
        scene->addChild(node.get());
        switch (c.shape) {
        case Shape::SelfHeld:
            node->runAction(showSequence(node.get()));
            target = node.get();
            break;
        case Shape::HeldByChildsSequence: {
            childFreed = false;
            TrackedNode* runner = TrackedNode::create(&childFreed);
            node->addChild(runner);
            runner->runAction(showSequence(node.get()));
            target = runner;
            break;
        }
        case Shape::RemovedByAStop:
            node->runAction(RemoveTargetOnStop::create(1.f));
            node->runAction(showSequence(node.get()));
            target = node.get();
            break;
        }
        frames(10);  // mid-show; the pool has let go of everything new
        if (c.shape != Shape::RemovedByAStop) {
            scene->removeChild(node.get(), false);  // left without clean-up: its actions wait, paused
        }
    }
    ASSERT_FALSE(nodeFreed);
    ASSERT_GT(target->getNumberOfRunningActions(), 0u);

    switch (c.teardown) {
    case Teardown::TargetStopped:
        target->stopAllActions();
        break;
    case Teardown::DirectorEnded:
        director_->end();
        director_->stepFrame(kFrame);
        break;
    case Teardown::SceneReplaced:
        director_->replaceScene(Scene::create());
        frames(2);
        break;
    }
    AutoreleasePool::current().clear();
    EXPECT_TRUE(nodeFreed);
    EXPECT_TRUE(childFreed);
    EXPECT_EQ(completions_, 0) << "a stopped show never completes";
    EXPECT_EQ(director_->getActionManager()->getNumberOfRunningActions(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ActionTeardownTest,
    ::testing::Values(Case{"SelfHeldStopped", Shape::SelfHeld, Teardown::TargetStopped},
                      Case{"SelfHeldDirectorEnded", Shape::SelfHeld, Teardown::DirectorEnded},
                      Case{"DialogStopped", Shape::HeldByChildsSequence, Teardown::TargetStopped},
                      Case{"DialogDirectorEnded", Shape::HeldByChildsSequence, Teardown::DirectorEnded},
                      Case{"RemovedByAStopStopped", Shape::RemovedByAStop, Teardown::TargetStopped},
                      Case{"RemovedByAStopDirectorEnded", Shape::RemovedByAStop, Teardown::DirectorEnded},
                      Case{"RemovedByAStopSceneReplaced", Shape::RemovedByAStop, Teardown::SceneReplaced}),
    [](const ::testing::TestParamInfo<Case>& tested) { return std::string(tested.param.name); });

class ActionWalkTest : public EngineTest {};

// Stopping every action walks every target, also those whose entries go as it walks.
TEST_F(ActionWalkTest, RemovingAllActionsStopsThemOnEveryTarget) {
    std::vector<RefPtr<Node>> nodes;
    int stopped = 0;
    for (int i = 0; i < 4; ++i) {
        RefPtr<Node> node = Node::create();
        node->onEnter();
        node->runAction(Sequence::create(DelayTime::create(1.f), CallFunc::create([&] { ++stopped; })));
        nodes.push_back(node);
    }
    frames(1);
    ActionManager* manager = director_->getActionManager();
    ASSERT_EQ(manager->getNumberOfRunningActions(), 4u);
    manager->removeAllActions();
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0u);
    frames(90);
    EXPECT_EQ(stopped, 0) << "no stopped sequence reaches its end";
    for (auto& node : nodes) {
        node->onExit();
        node->cleanup();
    }
}

// Targets that come and go by the dozen (nodes leaving the tree) leave the ones that stay
// stepping in the order of their first action, and are counted by nobody once gone, also when a
// new node takes a gone one's address.
TEST_F(ActionWalkTest, TargetsThatComeAndGoLeaveTheOthersInTheirOrder) {
    ActionManager* manager = director_->getActionManager();
    std::vector<std::string> log;
    const auto note = [&log](const char* what) { return CallFunc::create([&log, what] { log.push_back(what); }); };
    RefPtr<Node> second = Node::create();
    RefPtr<Node> first = Node::create();
    for (Node* node : {second.get(), first.get()}) {
        node->onEnter();
        node->runAction(DelayTime::create(100.f));  // keeps the node's place: second, then first
    }
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::vector<RefPtr<Node>> passing;
        for (int i = 0; i < 40; ++i) {
            RefPtr<Node> node = Node::create();
            node->onEnter();
            node->runAction(DelayTime::create(100.f));
            node->runAction(note("passing"));
            passing.push_back(node);
        }
        EXPECT_EQ(manager->getNumberOfRunningActions(), 2u + 80u);
        first->runAction(note("first"));
        second->runAction(note("second"));
        log.clear();
        frames(1);
        ASSERT_EQ(log.size(), 42u);
        EXPECT_EQ(log[0], "second");
        EXPECT_EQ(log[1], "first");
        for (RefPtr<Node>& node : passing) {
            node->onExit();
            node->cleanup();
            node = nullptr;
        }
        AutoreleasePool::current().clear();
        EXPECT_EQ(manager->getNumberOfRunningActions(), 2u);
    }
    for (Node* node : {second.get(), first.get()}) {
        node->onExit();
        node->cleanup();
    }
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0u);
}

}  // namespace
}  // namespace engine::testing
