// Walking, pausing, measuring and visibility of subtrees, and the listener owner.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/actions/IntervalActions.h"
#include "engine/base/RefPtr.h"
#include "engine/director/EventDispatcher.h"
#include "engine/director/EventListener.h"
#include "engine/scene/Scene.h"
#include "fixtures/engine/EngineFixture.h"
#include "qv/stagekit/QVDialogUtils.h"

namespace {

using engine::Node;
using engine::Rect;
using engine::RefPtr;
using engine::Size;
using engine::Vec2;

// Counts its updates and records its pauses by name.
class SpyNode : public Node {
public:
    // The node goes to the autorelease pool, so the caller must give it a parent or hold a
    // reference before the pool drains. When a pauses list is given, it has to outlive the last
    // pause of the node.
    static SpyNode* create(const std::string& name, std::vector<std::string>* pauses = nullptr) {
        auto* node = new SpyNode();
        node->setName(name);
        node->pauses_ = pauses;
        node->autorelease();
        return node;
    }
    void update(float) override { ++updates; }
    // The name is recorded before the base class runs, so the list shows the order of the calls.
    // Node::pause must still be called, or the node would record a pause without stopping.
    void pause() override {
        if (pauses_) {
            pauses_->push_back(getName());
        }
        Node::pause();
    }
    int updates = 0;

private:
    std::vector<std::string>* pauses_ = nullptr;
};

class NodeUtilitiesTest : public engine::testing::EngineTest {
public:
    // The base set-up comes first because director_ is inherited from it. One frame is then
    // stepped so that a test starts with the scene already running.
    void SetUp() override {
        EngineTest::SetUp();
        scene_ = engine::Scene::create();
        director_->runWithScene(scene_.get());
        frames(1);
    }

    // root with A (with A1) and B.
    struct Tree {
        SpyNode* root;
        SpyNode* a;
        SpyNode* a1;
        SpyNode* b;
    };
    // A is attached before B, which fixes the order a walk meets them in. The root gets no parent
    // here, so a test that steps frames has to put it into the scene first.
    static Tree makeTree(std::vector<std::string>* pauses = nullptr) {
        Tree t{SpyNode::create("root", pauses), SpyNode::create("A", pauses), SpyNode::create("A1", pauses),
               SpyNode::create("B", pauses)};
        t.root->addChild(t.a);
        t.a->addChild(t.a1);
        t.root->addChild(t.b);
        return t;
    }

    RefPtr<engine::Scene> scene_;
};

using Names = std::vector<std::string>;

TEST_F(NodeUtilitiesTest, WalksChildrenBeforeTheirParent) {
    Tree tree = makeTree();
    Names visited;
    // A1 has to be finished before A, and A's whole branch before B, which leaves the root for the
    // end.
    qv::doRecursively(tree.root, [&visited](Node* node) { visited.push_back(node->getName()); });
    EXPECT_EQ(visited, (Names{"A1", "A", "B", "root"}));

    // The member-function form walks in the same order.
    Names paused;
    // A second tree is needed because the nodes of the first one were made without a list to
    // record into.
    Tree spied = makeTree(&paused);
    // Node::pause is virtual, so the member pointer lands in SpyNode::pause and the names get
    // recorded.
    qv::doRecursively(spied.root, &Node::pause);
    EXPECT_EQ(paused, (Names{"A1", "A", "B", "root"}));

    // An empty function is not treated as nothing to do: calling it throws, and the walk lets the
    // exception through.
    EXPECT_THROW(qv::doRecursively(tree.root, std::function<void(Node*)>()), std::bad_function_call);
}

TEST_F(NodeUtilitiesTest, PauseAllStopsTheWholeSubtreeAndResumeAllRestartsIt) {
    Tree tree = makeTree();
    scene_->addChild(tree.root);
    const std::vector<SpyNode*> all{tree.root, tree.a, tree.a1, tree.b};
    for (SpyNode* node : all) {
        node->scheduleUpdate();
    }
    // The move has to be unfinished after both running stretches, 20 frames in all, or the
    // position could not grow again after the resume.
    tree.a1->runAction(engine::MoveBy::create(1.f, Vec2(60, 0)));
    frames(10);
    const float x = tree.a1->getPositionX();

    qv::pauseAll(tree.root);
    frames(10);
    for (SpyNode* node : all) {
        // 10 updates come from the frames before the pause and none from the 10 frames during it.
        EXPECT_EQ(node->updates, 10) << node->getName();
    }
    EXPECT_EQ(tree.a1->getPositionX(), x);

    qv::resumeAll(tree.root);
    frames(10);
    for (SpyNode* node : all) {
        // 10 before the pause and 10 after the resume make 20, so the frames missed while paused
        // are not made up.
        EXPECT_EQ(node->updates, 20) << node->getName();
    }
    EXPECT_GT(tree.a1->getPositionX(), x);
}

TEST_F(NodeUtilitiesTest, CascadeContentSizeHoldsTheSubtreeDownToTheDepth) {
    RefPtr<Node> node = Node::create();
    node->setContentSize(Size(20, 20));
    Node* child = Node::create();
    child->setContentSize(Size(10, 10));
    child->setPosition(-5, -5);
    node->addChild(child);
    Node* grandchild = Node::create();
    grandchild->setContentSize(Size(4, 4));
    grandchild->setPosition(30, 0);  // in the child's space: (25, -5) in the node's
    child->addChild(grandchild);
    // Created here but attached only in the last row. No frame is stepped in this test, so the
    // pool does not drain and the node stays alive without a parent.
    Node* scaled = Node::create();  // 10 x 10 centred on (20, 20), scaled twice
    scaled->setContentSize(Size(10, 10));
    scaled->setAnchorPoint(Vec2(0.5f, 0.5f));
    scaled->setPosition(20, 20);
    scaled->setScale(2.f);

    struct Case {
        const char* name;
        unsigned int depth;
        bool withScaled;
        Rect expected;
    };
    // Depth 0 takes only the node's own rectangle. At depth 1 the child spans -5 to 5, so the
    // union runs from -5 to 20, which is 25. At depth 2 the grandchild spans x from 25 to 29,
    // giving a width of 29 + 5 = 34, while its y range of -5 to -1 adds nothing. The scaled child
    // spans 10 to 30 on both axes, giving 30 + 5 = 35.
    const Case cases[] = {
        {"the node alone", 0, false, Rect(0, 0, 20, 20)},
        {"children", 1, false, Rect(-5, -5, 25, 25)},
        {"grandchildren", 2, false, Rect(-5, -5, 34, 25)},
        {"deeper than the tree", 9, false, Rect(-5, -5, 34, 25)},
        {"a scaled child", 1, true, Rect(-5, -5, 35, 35)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Once attached, the scaled child stays for the following rows, so rows without it must
        // come first. The parent check keeps a second such row from adding it twice.
        if (c.withScaled && !scaled->getParent()) {
            node->addChild(scaled);
        }
        const Rect rect = qv::getCascadeContentSize(node.get(), c.depth);
        EXPECT_FLOAT_EQ(rect.origin.x, c.expected.origin.x);
        EXPECT_FLOAT_EQ(rect.origin.y, c.expected.origin.y);
        EXPECT_FLOAT_EQ(rect.size.width, c.expected.size.width);
        EXPECT_FLOAT_EQ(rect.size.height, c.expected.size.height);
    }
}

TEST_F(NodeUtilitiesTest, ActualVisibilityLooksAtTheAncestorsAndTheRunningScene) {
    struct Case {
        const char* name;
        bool inScene;
        bool grandparentVisible;
        bool parentVisible;
        bool nodeVisible;
        bool expected;
    };
    // Each hidden row switches off a single level. The last row shows all three nodes, so only the
    // absence from the scene can make it false.
    const Case cases[] = {
        {"all shown", true, true, true, true, true},
        {"grandparent hidden", true, false, true, true, false},
        {"parent hidden", true, true, false, true, false},
        {"node hidden", true, true, true, false, false},
        {"not in the running scene", false, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference keeps the chain alive in the row where no scene owns it; parent and node
        // are owned through their parents.
        RefPtr<Node> grandparent = Node::create();
        Node* parent = Node::create();
        Node* node = Node::create();
        grandparent->addChild(parent);
        parent->addChild(node);
        grandparent->setVisible(c.grandparentVisible);
        parent->setVisible(c.parentVisible);
        node->setVisible(c.nodeVisible);
        if (c.inScene) {
            scene_->addChild(grandparent.get());
        }
        EXPECT_EQ(qv::isActuallyVisible(node), c.expected);
        // Detaches the chain so that the next row starts with a scene that holds none of the
        // earlier nodes.
        grandparent->removeFromParent();
    }
    EXPECT_FALSE(qv::isActuallyVisible(nullptr));
}

TEST_F(NodeUtilitiesTest, TheListenerOwnerRemovesItsListenerWhenItGoes) {
    engine::EventDispatcher* dispatcher = director_->getEventDispatcher();
    int heard = 0;
    // The callback writes to heard through a reference, so the listener must be removed before
    // heard goes out of scope.
    auto* listener = dispatcher->addCustomEventListener("ping", [&heard](engine::EventCustom*) { ++heard; });
    {
        qv::UniqueListener owner = qv::make_unique_listener(listener);
        // Ownership passes to moved, and the end of the block destroys it. That removal is why the
        // second ping leaves the count at 1.
        qv::UniqueListener moved = std::move(owner);
        owner.reset();  // empty: removes nothing
        dispatcher->dispatchCustomEvent("ping");
        EXPECT_EQ(heard, 1);
    }
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(heard, 1);

    // The dispatcher may drop the listener first (its node cleaned up); the owner stays safe.
    RefPtr<Node> node = Node::create();
    scene_->addChild(node.get());
    auto* touch = engine::EventListenerTouchOneByOne::create();
    // The listener is tied to the node here, so removing the node can unregister it without the
    // owner taking part.
    dispatcher->addEventListenerWithSceneGraphPriority(touch, node.get());
    qv::UniqueListener owner = qv::make_unique_listener(touch);
    node->removeFromParent();
    frames(2);  // the pool drains; the owner's reference keeps the listener alive
    EXPECT_FALSE(owner->isRegistered());
    owner.reset();

    // A null listener gives an owner that tests false, so callers need no check of their own.
    qv::UniqueListener empty = qv::make_unique_listener(nullptr);
    EXPECT_FALSE(empty);
}

}  // namespace
