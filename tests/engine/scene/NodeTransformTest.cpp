// Node geometry: normalized positions, bounding boxes and space conversions.
#include <functional>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "fixtures/engine/EngineFixture.h"

namespace engine::testing {
namespace {

void expectRectNear(const Rect& actual, const Rect& expected) {
    constexpr float kTolerance = 1e-3f;
    EXPECT_NEAR(actual.origin.x, expected.origin.x, kTolerance);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, kTolerance);
    EXPECT_NEAR(actual.size.width, expected.size.width, kTolerance);
    EXPECT_NEAR(actual.size.height, expected.size.height, kTolerance);
}

using NodeTransformTest = EngineTest;

TEST_F(NodeTransformTest, NormalizedPositionFollowsTheParentsSize) {
    RefPtr<Node> parent = Node::create();
    parent->setContentSize(Size(200, 100));
    Node* child = Node::create();
    child->setNormalizedPosition(Vec2(0.5f, 0.25f));
    parent->addChild(child);
    EXPECT_EQ(child->getPosition(), Vec2(100, 25));
    parent->setContentSize(Size(400, 40));
    EXPECT_EQ(child->getPosition(), Vec2(200, 10));
    child->setPosition(Vec2(3, 4));
    parent->setContentSize(Size(10, 10));
    EXPECT_EQ(child->getPosition(), Vec2(3, 4)) << "a plain position ends the normalized one";
}

TEST_F(NodeTransformTest, BoundingBoxes) {
    struct Case {
        const char* name;
        Vec2 anchor;
        float scaleX, scaleY, rotation;
        bool ignoreAnchor;
        Rect expected;
    };
    // A 40 x 20 node at (100, 50).
    const Case cases[] = {
        {"bottom-left anchor", {0, 0}, 1, 1, 0, false, {100, 50, 40, 20}},
        {"middle anchor", {0.5f, 0.5f}, 1, 1, 0, false, {80, 40, 40, 20}},
        {"middle anchor, scaled", {0.5f, 0.5f}, 2, 0.5f, 0, false, {60, 45, 80, 10}},
        {"middle anchor, 90 degrees", {0.5f, 0.5f}, 1, 1, 90, false, {90, 30, 20, 40}},
        {"bottom-left anchor, 90 degrees clockwise", {0, 0}, 1, 1, 90, false, {100, 10, 20, 40}},
        {"top-right anchor, 180 degrees", {1, 1}, 1, 1, 180, false, {100, 50, 40, 20}},
        {"45 degrees", {0.5f, 0.5f}, 1, 1, 45, false, {78.7868f, 28.7868f, 42.4264f, 42.4264f}},
        {"anchor ignored for position", {0.5f, 0.5f}, 1, 1, 0, true, {100, 50, 40, 20}},
        {"anchor ignored, scaled about the anchor", {0.5f, 0.5f}, 2, 2, 0, true, {80, 40, 80, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Node> node = Node::create();
        node->setContentSize(Size(40, 20));
        node->setPosition(100, 50);
        node->setAnchorPoint(c.anchor);
        node->setScale(c.scaleX, c.scaleY);
        node->setRotation(c.rotation);
        node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        expectRectNear(node->getBoundingBox(), c.expected);
    }
}

// The box is kept between reads; each change that moves it must be seen by the next read.
TEST_F(NodeTransformTest, TheBoxFollowsEveryChangeMadeAfterItWasRead) {
    struct Case {
        const char* name;
        std::function<void(Node&)> change;
        Rect expected;
    };
    // A 40 x 20 node centred at (100, 50): the box (80, 40, 40, 20) before the change.
    const Case cases[] = {
        {"position", [](Node& n) { n.setPosition(10, 10); }, {-10, 0, 40, 20}},
        {"content size", [](Node& n) { n.setContentSize(Size(10, 10)); }, {95, 45, 10, 10}},
        {"scale", [](Node& n) { n.setScale(2.f); }, {60, 30, 80, 40}},
        {"rotation", [](Node& n) { n.setRotation(90.f); }, {90, 30, 20, 40}},
        {"anchor", [](Node& n) { n.setAnchorPoint(Vec2(0, 0)); }, {100, 50, 40, 20}},
        {"anchor ignored", [](Node& n) { n.setIgnoreAnchorPointForPosition(true); }, {100, 50, 40, 20}},
        {"normalized position", [](Node& n) { n.setNormalizedPosition(Vec2(0.5f, 0.5f)); }, {80, 90, 40, 20}},
    };
    RefPtr<Node> parent = Node::create();
    parent->setContentSize(Size(200, 200));
    for (const Case& c : cases) {
        // Either read straight after the change, or after something (a drawing, a conversion)
        // took the new transform first.
        for (const bool transformFirst : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (transformFirst ? ", the transform taken first" : ""));
            Node* node = Node::create();
            parent->addChild(node);
            node->setContentSize(Size(40, 20));
            node->setAnchorPoint(Vec2(0.5f, 0.5f));
            node->setPosition(100, 50);
            expectRectNear(node->getBoundingBox(), {80, 40, 40, 20});
            c.change(*node);
            if (transformFirst) {
                node->convertToWorldSpace(Vec2::ZERO);
            }
            expectRectNear(node->getBoundingBox(), c.expected);
        }
    }
    // A normalized position follows the parent's size, and the box with it.
    Node* follower = parent->getChildren().back();
    parent->setContentSize(Size(100, 100));
    expectRectNear(follower->getBoundingBox(), {30, 40, 40, 20});
}

TEST_F(NodeTransformTest, WorldAndNodeSpaceRoundTrip) {
    RefPtr<Node> root = Node::create();
    root->setPosition(30, 40);
    root->setRotation(30);
    root->setScale(1.5f);
    Node* mid = Node::create();
    mid->setContentSize(Size(50, 50));
    mid->setAnchorPoint(Vec2(0.5f, 0.5f));
    mid->setPosition(-20, 10);
    mid->setRotation(-75);
    mid->setScale(0.5f, 2.f);
    root->addChild(mid);
    Node* leaf = Node::create();
    leaf->setPosition(7, 3);
    mid->addChild(leaf);

    for (const Vec2& p : {Vec2(0, 0), Vec2(12.5f, -3), Vec2(-100, 250)}) {
        const Vec2 world = leaf->convertToWorldSpace(p);
        const Vec2 back = leaf->convertToNodeSpace(world);
        EXPECT_NEAR(back.x, p.x, 1e-3f);
        EXPECT_NEAR(back.y, p.y, 1e-3f);
    }
    // A plain chain of offsets is easy to check by hand.
    RefPtr<Node> a = Node::create();
    a->setPosition(10, 20);
    Node* b = Node::create();
    b->setPosition(5, 5);
    b->setContentSize(Size(10, 10));
    b->setAnchorPoint(Vec2(0.5f, 0.5f));
    a->addChild(b);
    EXPECT_EQ(b->convertToWorldSpace(Vec2(0, 0)), Vec2(10, 20));
    EXPECT_EQ(b->convertToWorldSpaceAR(Vec2(0, 0)), Vec2(15, 25));
    EXPECT_EQ(b->convertToNodeSpaceAR(Vec2(15, 25)), Vec2(0, 0));
}

}  // namespace
}  // namespace engine::testing
