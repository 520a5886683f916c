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

// Checks where nodes end up: their position, bounding box, transform and conversions between
// spaces, without drawing anything. Tables give most expected boxes by hand, and these are
// compared here within a small tolerance because turning and scaling round. Since a node keeps its
// box and parts of its transform between reads, other tests read, change and read again to catch a
// stale value, and one compares bit by bit with a transform built afresh. A root node is held in a
// RefPtr, and children live through their parent.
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
    // Set before the child has a parent, so the position can be worked out only once it is added:
    // (0.5 * 200, 0.25 * 100) = (100, 25). The resize below moves it to (200, 10) with no call on
    // the child.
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
        // The size is set before the anchor matters: a middle anchor on 40 x 20 is (20, 10) in
        // points, which puts the unscaled box at (80, 40).
        node->setContentSize(Size(40, 20));
        node->setPosition(100, 50);
        node->setAnchorPoint(c.anchor);
        node->setScale(c.scaleX, c.scaleY);
        // Positive angles turn clockwise: about a bottom-left anchor at 90 degrees the 40-long
        // side points down from y = 50 to 10, giving (100, 10, 20, 40).
        node->setRotation(c.rotation);
        // When ignored, the anchor no longer shifts the node but is still the pivot of scale and
        // rotation. At (100, 50) the pivot is (120, 60), so doubling to 80 x 40 around it gives
        // the corner (80, 40).
        node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        // At 45 degrees each side of the box is (40 + 20) * 0.7071 = 42.4264, and half of that off
        // the centre (100, 50) gives (78.7868, 28.7868).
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
            // A fresh node for each pass, so that one change cannot leak into the next. It stays
            // under the parent, whose 200 x 200 size the normalized case needs: (0.5, 0.5) becomes
            // (100, 100) and the box starts at (80, 90).
            Node* node = Node::create();
            parent->addChild(node);
            node->setContentSize(Size(40, 20));
            node->setAnchorPoint(Vec2(0.5f, 0.5f));
            node->setPosition(100, 50);
            // This read is part of the test and not only a check of the setup: it makes the node
            // keep a box, which the change must then make out of date.
            expectRectNear(node->getBoundingBox(), {80, 40, 40, 20});
            c.change(*node);
            if (transformFirst) {
                // Called for its side effect; the result is not needed. If taking the transform
                // also cleared the mark that the box is out of date, the read below would return
                // the old box.
                node->convertToWorldSpace(Vec2::ZERO);
            }
            expectRectNear(node->getBoundingBox(), c.expected);
        }
    }
    // A normalized position follows the parent's size, and the box with it.
    Node* follower = parent->getChildren().back();
    // The last child comes from the table's last entry, so the normalized case has to stay last.
    // Its position becomes (50, 50), and the 40 x 20 box around it starts at (30, 40).
    parent->setContentSize(Size(100, 100));
    expectRectNear(follower->getBoundingBox(), {30, 40, 40, 20});
}

// The transform and box of a node that only moved are made from parts kept from before; they
// must be the very bits the whole product gives, for any turn, scale and anchor, and follow a
// change of any of them.
TEST_F(NodeTransformTest, AMovedNodesTransformAndBoxAreTheWholeProductsBits) {
    struct Case {
        const char* name;
        float rotation, scaleX, scaleY;
        Vec2 anchor;
        bool ignoreAnchor;
    };
    // Quarter turns are where sine and cosine come out as tiny values instead of exact zeros; the
    // odd angle, mirroring and uneven scales rule out shortcuts that hold only for simple nodes.
    const Case cases[] = {
        {"upright", 0, 1, 1, {0.5f, 0.5f}, false},
        {"a quarter turn, scaled", 90, 0.5f, 0.5f, {0.5f, 0.5f}, false},
        {"a half turn", 180, 1, 1, {0.5f, 0.5f}, false},
        {"three quarters, off-centre anchor", 270, 1.3f, 0.7f, {0.2f, 0.9f}, false},
        {"an odd angle, mirrored", 33.3f, -1, 2, {1, 0}, false},
        {"anchor ignored, turned", 90, 1, 1, {0.5f, 0.5f}, true},
        {"corner anchor, turned", 90, 1, 1, {0, 0}, false},
    };
    // Negative zeros, and a very large value beside a very small one, show up any difference in
    // the order of the additions, which ordinary positions could hide.
    const Vec2 positions[] = {{100.25f, 50.5f}, {-0.f, -0.f}, {0.f, -3.75f}, {-12.1f, 7.3f}, {1e6f, -1e-7f}};
    const auto expectWhole = [](const Node& node) {
        const Vec2 anchor = node.getAnchorPointInPoints();
        // With the anchor ignored, the position names the bottom-left corner, so the pivot lies
        // further in by the anchor: by (20, 10) for a middle anchor on 40 x 20.
        const Vec2 pivot = node.isIgnoreAnchorPointForPosition() ? node.getPosition() + anchor : node.getPosition();
        // Node angles run clockwise in degrees, while the transform takes counter-clockwise
        // radians, hence the minus sign.
        const float radians = -degreesToRadians(node.getRotation());
        // Moves to the pivot, turns, scales, then steps back by the anchor. The order of these
        // steps must stay as it is, because another grouping of the same arithmetic may round
        // differently and change the bits.
        const AffineTransform whole = AffineTransform::IDENTITY.translated(pivot.x, pivot.y)
                                          .rotated(std::sin(radians), std::cos(radians))
                                          .scaled(node.getScaleX(), node.getScaleY())
                                          .translated(-anchor.x, -anchor.y);
        const AffineTransform t = node.getNodeToParentTransform();
        const float got[6] = {t.a, t.b, t.c, t.d, t.tx, t.ty};
        const float want[6] = {whole.a, whole.b, whole.c, whole.d, whole.tx, whole.ty};
        // Comparing bytes allows no tolerance and tells 0 from -0, which == on floats does not.
        EXPECT_EQ(std::memcmp(got, want, sizeof got), 0) << "tx " << t.tx << " / " << whole.tx << ", ty " << t.ty
                                                          << " / " << whole.ty;
        const Size size = node.getContentSize();
        const Rect box = node.getBoundingBox();
        // The expected box is the full content rectangle put through the fresh transform, so it
        // does not depend on anything the node has kept.
        const Rect wholeBox = whole.applyToRect(Rect(0, 0, size.width, size.height));
        const float gotBox[4] = {box.origin.x, box.origin.y, box.size.width, box.size.height};
        const float wantBox[4] = {wholeBox.origin.x, wholeBox.origin.y, wholeBox.size.width, wholeBox.size.height};
        EXPECT_EQ(std::memcmp(gotBox, wantBox, sizeof gotBox), 0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Node> node = Node::create();
        node->setContentSize(Size(40, 20));
        node->setAnchorPoint(c.anchor);
        node->setScale(c.scaleX, c.scaleY);
        node->setRotation(c.rotation);
        node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        for (const Vec2& position : positions) {
            // From the second position on only the position has changed since the last read, which
            // is the case where the node may reuse its kept parts.
            node->setPosition(position);
            expectWhole(*node);
        }
        // Each change after the moves: the kept parts must not outlive it.
        node->setRotation(c.rotation + 90.f);
        expectWhole(*node);
        node->setScale(c.scaleX * 3.f, c.scaleY);
        expectWhole(*node);
        // Swapping x and y moves an uneven anchor, (0.2, 0.9) to (0.9, 0.2); the middle and corner
        // anchors stay as they were.
        node->setAnchorPoint(Vec2(c.anchor.y, c.anchor.x));
        expectWhole(*node);
        // A new size also moves the anchor in points: a middle anchor goes from (20, 10) to (5,
        // 30), so the transform changes and not just the box.
        node->setContentSize(Size(10, 60));
        expectWhole(*node);
        // One more move after the other changes, so that parts kept anew since then are used as
        // well.
        node->setPosition(positions[0]);
        expectWhole(*node);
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
    // Uneven scale on a turned node under another turned node gives a skewed transform, so the way
    // back needs a true inverse and not just the steps undone one by one on the totals.
    mid->setScale(0.5f, 2.f);
    root->addChild(mid);
    Node* leaf = Node::create();
    leaf->setPosition(7, 3);
    mid->addChild(leaf);

    for (const Vec2& p : {Vec2(0, 0), Vec2(12.5f, -3), Vec2(-100, 250)}) {
        const Vec2 world = leaf->convertToWorldSpace(p);
        // Going out and back must return the starting point, within rounding, also for points far
        // outside the nodes.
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
    // Node space starts at the bottom-left corner: 10 + 5 - 5 = 10 and 20 + 5 - 5 = 20, where the
    // last 5 is the middle anchor of the 10 x 10 box.
    EXPECT_EQ(b->convertToWorldSpace(Vec2(0, 0)), Vec2(10, 20));
    // The AR forms measure from the anchor instead, so the same (0, 0) lands on (15, 25), and the
    // line below takes it back.
    EXPECT_EQ(b->convertToWorldSpaceAR(Vec2(0, 0)), Vec2(15, 25));
    EXPECT_EQ(b->convertToNodeSpaceAR(Vec2(15, 25)), Vec2(0, 0));
}

}  // namespace
}  // namespace engine::testing
