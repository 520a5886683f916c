// The node tree: ordering, look-ups, removal and the lifecycle of subtrees.
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"
#include "fixtures/engine/EngineFixture.h"

namespace engine::testing {
namespace {

// Drives the node tree through its public calls and compares child lists as plain names. Nodes
// come from create() or from new followed by autorelease(), so a test that needs one to outlive
// its parent or a frame holds it in a RefPtr. Tests that need a running tree call onEnter() on a
// scene by hand and onExit() at the end, while frames() lets timers fire and the autorelease pool
// drain. Hooks are observed through small Node, Ref or Component subclasses local to each test,
// which record calls or change the tree from inside a hook.
std::vector<std::string> names(const std::vector<Node*>& nodes) {
    std::vector<std::string> out;
    for (Node* n : nodes) {
        out.push_back(n->getName());
    }
    return out;
}

Node* named(const std::string& name) {
    Node* n = Node::create();
    n->setName(name);
    return n;
}

using Names = std::vector<std::string>;
using NodeTreeTest = EngineTest;

TEST_F(NodeTreeTest, ChildrenOrderByLocalZThenArrival) {
    RefPtr<Node> parent = Node::create();
    parent->addChild(named("a"), 1);
    parent->addChild(named("b"), -1);
    parent->addChild(named("c"), 1);
    parent->addChild(named("d"), 0);
    parent->addChild(named("e"), -1);
    // Lower z comes first and ties keep arrival order: b and e at -1, d at 0, a and c at 1.
    EXPECT_EQ(names(parent->getChildren()), (Names{"b", "e", "d", "a", "c"}));

    // A reordered child goes after the siblings already at its new z.
    parent->reorderChild(parent->getChildByName("b"), 1);
    // Among the siblings at z 1, b now counts as the latest arrival, although it was added before
    // c.
    EXPECT_EQ(names(parent->getChildren()), (Names{"e", "d", "a", "c", "b"}));
    // Setting z on the child itself must reorder the parent's list too, without a call to
    // reorderChild(). -5 is below e's -1, so c moves to the front.
    parent->getChildByName("c")->setLocalZOrder(-5);
    EXPECT_EQ(names(parent->getChildren()), (Names{"c", "e", "d", "a", "b"}));
}

TEST_F(NodeTreeTest, LookUpAndRemoveByTagAndName) {
    RefPtr<Node> parent = Node::create();
    Node* tagged = Node::create();
    // The third argument picks the overload: a number is stored as the tag, a string as the name.
    parent->addChild(tagged, 0, 7);
    parent->addChild(Node::create(), 0, "named");
    EXPECT_EQ(parent->getChildByTag(7), tagged);
    EXPECT_EQ(parent->getChildByTag(8), nullptr);
    ASSERT_NE(parent->getChildByName("named"), nullptr);

    parent->removeChildByTag(7);
    EXPECT_EQ(parent->getChildByTag(7), nullptr);
    parent->removeChildByName("named");
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(NodeTreeTest, RemovalWithAndWithoutCleanup) {
    RefPtr<Scene> scene = Scene::create();
    RefPtr<Node> child = Node::create();
    scene->addChild(child.get());
    // The child is already attached, so it starts running through the scene's own enter call.
    scene->onEnter();
    int ticks = 0;
    // An interval of 0 fires once a frame, which lets the test count frames by ticks.
    child->schedule([&](float) { ++ticks; }, 0.f, "tick");

    // The RefPtr keeps the child alive once the scene has let go of it, so its state can still be
    // read.
    child->removeFromParentAndCleanup(false);
    EXPECT_FALSE(child->isRunning());
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_TRUE(child->isScheduled("tick")) << "without clean-up the timers stay";

    scene->addChild(child.get());
    // No frame has run before this one, so the count must be exactly 1 after it.
    frames(1);
    EXPECT_EQ(ticks, 1) << "re-entering resumes the paused timer";

    // Plain removeFromParent() cleans up, so unlike the earlier removal it drops the timer
    // altogether.
    child->removeFromParent();
    EXPECT_FALSE(child->isScheduled("tick"));
    scene->onExit();
}

// A subtree leaving with clean-up is not paused on its way out; a node that an exit hook of that
// subtree takes out without clean-up still is, wherever it was, and waits until it enters again.
TEST_F(NodeTreeTest, ANodeTakenOutWithoutCleanupDuringAnotherSubtreesCleanupExitIsPaused) {
    struct Leaving : Node {
        std::vector<RefPtr<Node>> keep;
        void onExit() override {
            // The loop walks its own list of references and not the child list, so removing nodes
            // does not disturb the iteration, and each node outlives its removal.
            for (const RefPtr<Node>& node : keep) {
                node->removeFromParentAndCleanup(false);
            }
            // The base call comes last, so the kept nodes are already out of the tree when the
            // exit is passed on to the remaining children.
            Node::onExit();
        }
    };
    RefPtr<Scene> scene = Scene::create();
    scene->onEnter();
    auto* leaving = new Leaving();
    leaving->autorelease();
    RefPtr<Node> inside = Node::create();  // a child of the leaving node
    RefPtr<Node> beside = Node::create();  // elsewhere in the tree
    leaving->addChild(inside.get());
    scene->addChild(beside.get());
    scene->addChild(leaving);
    // One node lies within the subtree being cleaned up and one outside it; the same removal
    // without clean-up has to pause both.
    leaving->keep = {inside, beside};
    int insideTicks = 0;
    int besideTicks = 0;
    inside->schedule([&](float) { ++insideTicks; }, 0.f, "tick");
    beside->schedule([&](float) { ++besideTicks; }, 0.f, "tick");

    leaving->removeFromParentAndCleanup(true);
    // Zero ticks over two frames together with isScheduled() being true tells a paused timer from
    // a dropped one.
    frames(2);
    EXPECT_EQ(insideTicks, 0);
    EXPECT_EQ(besideTicks, 0);
    EXPECT_TRUE(inside->isScheduled("tick"));
    EXPECT_TRUE(beside->isScheduled("tick"));

    scene->addChild(inside.get());
    scene->addChild(beside.get());
    // The scene is still running, so adding the nodes resumes their timers. One frame gives one
    // tick each: the frames missed while paused are not made up.
    frames(1);
    EXPECT_EQ(insideTicks, 1);
    EXPECT_EQ(besideTicks, 1);
    scene->onExit();
}

// A node leaves the list it is in, also when its exit hook takes out a sibling before it; a
// widget's own part leaves its list and the children stay.
TEST_F(NodeTreeTest, ANodeLeavesItsOwnListWhateverItsExitHookTakesOut) {
    struct TakesOut : Node {
        RefPtr<Node> other;
        void onExit() override {
            // Taking out "a" shifts this node from index 1 to index 0 in the middle of its own
            // removal. A position looked up before the exit hook would then point at "c".
            other->removeFromParent();
            Node::onExit();
        }
    };
    RefPtr<Scene> scene = Scene::create();
    scene->onEnter();
    Node* parent = named("parent");
    scene->addChild(parent);
    parent->addChild(named("a"));
    auto* hook = new TakesOut();
    hook->autorelease();
    hook->setName("hook");
    hook->other = parent->getChildByName("a");
    parent->addChild(hook);
    parent->addChild(named("c"));
    // Protected children live in a list of their own, so "own" does not appear in getChildren().
    parent->addProtectedChild(named("own"));

    hook->removeFromParent();
    EXPECT_EQ(names(parent->getChildren()), (Names{"c"}));
    EXPECT_EQ(hook->getParent(), nullptr);
    // The same call has to find the protected list by itself and must not touch "c" in the
    // ordinary one.
    parent->getProtectedChildren().front()->removeFromParent();
    EXPECT_TRUE(parent->getProtectedChildren().empty());
    EXPECT_EQ(names(parent->getChildren()), (Names{"c"}));
    parent->getChildren().front()->removeFromParent();
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    scene->onExit();
}

TEST_F(NodeTreeTest, AddingToARunningParentEntersTheSubtreeParentFirst) {
    std::vector<std::string> journal;
    struct Spy : Node {
        // A local struct cannot use the enclosing function's variables, so each spy carries a
        // pointer to the journal. The journal is declared first and must outlive the spies' hooks.
        std::vector<std::string>* journal = nullptr;
        void onEnter() override {
            // The entry is written before the base call, because the base call enters the children
            // and their entries must follow.
            journal->push_back(getName() + ".enter");
            Node::onEnter();
        }
        void onExit() override {
            journal->push_back(getName() + ".exit");
            Node::onExit();
        }
    };
    auto spy = [&](const std::string& name) {
        auto* s = new Spy();
        s->journal = &journal;
        s->setName(name);
        s->autorelease();
        return s;
    };
    RefPtr<Scene> scene = Scene::create();
    // The scene runs before anything is added, so addChild() itself has to enter the subtree.
    // Building the subtree under a parent that is not running yet writes nothing to the journal.
    scene->onEnter();
    Node* parent = spy("parent");
    parent->addChild(spy("child"));
    parent->addProtectedChild(spy("part"));
    scene->addChild(parent);
    // The protected part enters before the ordinary child although it was added after it.
    EXPECT_EQ(journal, (Names{"parent.enter", "part.enter", "child.enter"}));
    EXPECT_TRUE(parent->getChildByName("child")->isRunning());
    journal.clear();
    parent->removeFromParent();
    // Leaving uses the same order as entering, not the reverse.
    EXPECT_EQ(journal, (Names{"parent.exit", "part.exit", "child.exit"}));
    scene->onExit();
}

TEST_F(NodeTreeTest, AutoreleasedObjectsAreFreedAtTheFrameEndUnlessRetained) {
    // Counts are compared with this baseline, since other objects may already be alive when the
    // test starts.
    const auto before = Ref::liveObjectCount();
    RefPtr<Node> kept = Node::create();
    Node::create();
    Node::create();
    EXPECT_EQ(Ref::liveObjectCount(), before + 3);
    frames(1);
    // The two nodes held only by the pool are gone. The kept one has lost the pool's reference and
    // lives on the holder's, hence a count of 1.
    EXPECT_EQ(Ref::liveObjectCount(), before + 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
}

TEST_F(NodeTreeTest, ObjectsAutoreleasedWhileThePoolDrainsWaitForTheNextDrainAlsoFromANestedOne) {
    // Freed by the drain: hands one more object to the pool, or first one that it drains at once.
    struct Chained : Ref {
        bool drainsAgain = false;
        ~Chained() override {
            if (drainsAgain) {
                // This node is queued and then drained by the nested clear(), while the outer
                // clear() is still running. Only the node made after it may be left over.
                Node::create();
                AutoreleasePool::current().clear();
            }
            Node::create();
        }
    };
    for (const bool drainsAgain : {false, true}) {
        SCOPED_TRACE(drainsAgain ? "drains again" : "autoreleases one more");
        // Emptying the pool first makes the counts and the pool size below cover this round's
        // objects alone.
        AutoreleasePool::current().clear();
        const auto before = Ref::liveObjectCount();
        auto* chained = new Chained();
        chained->drainsAgain = drainsAgain;
        chained->autorelease();
        // Queued in the same batch as the chained object, so it must be freed by the same clear()
        // even when a nested drain happens on the way.
        Node::create();
        AutoreleasePool::current().clear();
        EXPECT_EQ(Ref::liveObjectCount(), before + 1) << "the node made while draining waits";
        EXPECT_EQ(AutoreleasePool::current().size(), 1u);
        AutoreleasePool::current().clear();
        EXPECT_EQ(Ref::liveObjectCount(), before);
    }
}

TEST_F(NodeTreeTest, ComponentsFollowTheirOwner) {
    struct Probe : Component {
        std::vector<std::string> calls;
        void onAdd() override { calls.push_back("add"); }
        void onEnter() override { calls.push_back("enter"); }
        void onExit() override { calls.push_back("exit"); }
        void onRemove() override { calls.push_back("remove"); }
    };
    RefPtr<Node> node = Node::create();
    RefPtr<Probe> probe = new Probe();
    probe->release();  // the holder keeps the one reference
    probe->setName("probe");
    EXPECT_TRUE(node->addComponent(probe.get()));
    EXPECT_EQ(probe->getOwner(), node.get());
    EXPECT_EQ(node->getComponent("probe"), probe.get());

    auto* twin = Component::create();
    twin->setName("probe");
    EXPECT_FALSE(node->addComponent(twin)) << "names are unique per node";

    // The node forwards its own hooks to the component; no scene is needed for that.
    node->onEnter();
    node->onExit();
    EXPECT_TRUE(node->removeComponent("probe"));
    EXPECT_EQ(probe->getOwner(), nullptr);
    // The holder keeps the probe alive after its removal, so the complete call order can be read
    // here.
    EXPECT_EQ(probe->calls, (Names{"add", "enter", "exit", "remove"}));
    EXPECT_FALSE(node->removeComponent("probe"));
}

TEST_F(NodeTreeTest, CascadedOpacityAndColourReachDescendants) {
    RefPtr<Node> parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    parent->setCascadeOpacityEnabled(true);
    child->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    child->setOpacity(128);
    // Opacities multiply as fractions of 255: 128 * 128 / 255 is about 64.25, shown as 64. The
    // grandchild's own 255 leaves that unchanged.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);
    // Cascading changes only the displayed value; the node's own opacity stays as it was set.
    EXPECT_EQ(grandchild->getOpacity(), 255);

    // Only the parent cascades colour, so it reaches the child and stops there.
    parent->setCascadeColorEnabled(true);
    parent->setColor(Color3B(255, 0, 128));
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 128));
    EXPECT_EQ(grandchild->getDisplayedColor(), Color3B(255, 255, 255)) << "the child does not cascade colour";
}

}  // namespace
}  // namespace engine::testing
