// Node geometry: normalized positions, bounding boxes and space conversions.
#include <cmath>
#include <cstring>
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

// The transform is kept in parts, the position's apart from the rest; it must still be, to the
// bit (the battlefield's collisions and state hash rest on it), the four steps made in order.
TEST_F(NodeTransformTest, TheTransformIsItsFourStepsToTheBitAsTheNodeMovesAndTurns) {
    const auto steps = [](const Node& n) {
        const Vec2 anchor = n.getAnchorPointInPoints();
        const Vec2 pivot = n.isIgnoreAnchorPointForPosition() ? n.getPosition() + anchor : n.getPosition();
        const float radians = -degreesToRadians(n.getRotation());
        return AffineTransform::IDENTITY.translated(pivot.x, pivot.y)
            .rotated(std::sin(radians), std::cos(radians))
            .scaled(n.getScaleX(), n.getScaleY())
            .translated(-anchor.x, -anchor.y);
    };
    const auto sameBits = [](const AffineTransform& x, const AffineTransform& y) {
        const float a[] = {x.a, x.b, x.c, x.d, x.tx, x.ty};
        const float b[] = {y.a, y.b, y.c, y.d, y.tx, y.ty};
        return std::memcmp(a, b, sizeof a) == 0;
    };
    struct Case {
        const char* name;
        std::function<void(Node&)> change;
    };
    const Case cases[] = {
        {"a fractional move", [](Node& n) { n.setPosition(123.456f, -7.891f); }},
        {"to the origin's negative zero", [](Node& n) { n.setPosition(-0.f, -0.f); }},
        {"an odd turn", [](Node& n) { n.setRotation(-33.3f); }},
        {"a move after the turn", [](Node& n) { n.setPosition(0.1f, 1e7f); }},
        {"a quarter turn", [](Node& n) { n.setRotation(90.f); }},
        {"an uneven scale", [](Node& n) { n.setScale(0.3f, -1.7f); }},
        {"one axis scaled", [](Node& n) { n.setScaleY(2.5f); }},
        {"another anchor", [](Node& n) { n.setAnchorPoint(Vec2(0.37f, 1.2f)); }},
        {"another size", [](Node& n) { n.setContentSize(Size(13.3f, 0.7f)); }},
        {"the anchor ignored", [](Node& n) { n.setIgnoreAnchorPointForPosition(true); }},
        {"a move with the anchor ignored", [](Node& n) { n.setPosition(-55.5f, 0.f); }},
    };
    RefPtr<Node> node = Node::create();
    node->setContentSize(Size(32, 24));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(10.25f, 20.75f);
    EXPECT_TRUE(sameBits(node->getNodeToParentTransform(), steps(*node)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(*node);
        EXPECT_TRUE(sameBits(node->getNodeToParentTransform(), steps(*node)));
    }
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
