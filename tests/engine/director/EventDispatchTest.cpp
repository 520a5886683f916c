// Dispatch order, swallowing, pausing and removal of event listeners.
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/director/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "fixtures/engine/EngineFixture.h"

namespace engine::testing {
namespace {

using Names = std::vector<std::string>;

// Checks in what order the dispatcher calls listeners and which ones it leaves out. Callbacks
// write names into seen_ as they run, so its order is the call order, and a test compares it with
// the expected names after injecting input. SetUp puts a scene on the director and steps one
// frame; child then builds the tree, touchSpy makes a recording listener and tap sends one touch
// through the view. A listener made without a node has to be registered by the test itself, and
// seen_ has to be cleared between two taps that are judged apart.
class EventDispatchTest : public EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        scene_ = Scene::create();
        director_->runWithScene(scene_.get());
        frames(1);
        dispatcher_ = director_->getEventDispatcher();
        seen_.clear();
    }
    void TearDown() override {
        scene_ = nullptr;
        EngineTest::TearDown();
    }

    // The parent keeps the node; the caller gets a plain pointer that is good only while something
    // still holds the node.
    Node* child(Node* parent, const std::string& name, int z = 0) {
        Node* node = Node::create();
        node->setName(name);
        parent->addChild(node, z);
        return node;
    }

    // A touch listener on `node` that notes its began calls and claims when `claim` is set.
    EventListenerTouchOneByOne* touchSpy(Node* node, bool claim, bool swallow) {
        auto* listener = EventListenerTouchOneByOne::create();
        // The name is copied here, so renaming the node later does not change what is recorded. A
        // null node gives "fixed" and skips the registration below, which leaves the choice of a
        // fixed priority to the caller.
        const std::string name = node ? node->getName() : "fixed";
        listener->onTouchBegan = [this, name, claim](Touch*, Event*) {
            seen_.push_back(name);
            return claim;
        };
        listener->onTouchEnded = [this, name](Touch*, Event*) { seen_.push_back(name + ".ended"); };
        listener->setSwallowTouches(swallow);
        if (node) {
            dispatcher_->addEventListenerWithSceneGraphPriority(listener, node);
        }
        return listener;
    }

    // Both calls use touch id 1 and the same point, so they are the two ends of one touch. The
    // callbacks run inside these calls: the tests read seen_ straight afterwards without stepping
    // a frame.
    void tap() {
        director_->getOpenGLView()->injectTouchBegan(1, Vec2(10, 10));
        director_->getOpenGLView()->injectTouchEnded(1, Vec2(10, 10));
    }

    RefPtr<Scene> scene_;
    EventDispatcher* dispatcher_ = nullptr;
    Names seen_;
};

// Scene listeners hear in the reverse of drawing order: "front" at z 5, then the subtree of
// "middle" at 0, then "back" at -1. Inside the subtree the child at z 0 lies over its parent and
// the one at -2 under it, which gives "middle.child", "middle", "middle.under". Negative fixed
// priorities come before the whole scene, positive ones after it.
TEST_F(EventDispatchTest, SceneGraphPriorityIsFrontMostFirstBetweenFixedPriorities) {
    Node* back = child(scene_.get(), "back", -1);
    Node* middle = child(scene_.get(), "middle", 0);
    Node* front = child(scene_.get(), "front", 5);
    Node* onTopOfMiddle = child(middle, "middle.child", 0);
    Node* underMiddle = child(middle, "middle.under", -2);
    // The nodes are registered in another order than the expected one, so order of registration
    // alone could not give the right result.
    for (Node* n : {back, middle, front, onTopOfMiddle, underMiddle}) {
        touchSpy(n, false, false);
    }
    auto* early = touchSpy(nullptr, false, false);
    // Replaces the callback from touchSpy, which would note "fixed" for both listeners and leave
    // them indistinguishable.
    early->onTouchBegan = [this](Touch*, Event*) { seen_.push_back("fixed-10"); return false; };
    dispatcher_->addEventListenerWithFixedPriority(early, -10);
    auto* late = touchSpy(nullptr, false, false);
    late->onTouchBegan = [this](Touch*, Event*) { seen_.push_back("fixed+3"); return false; };
    dispatcher_->addEventListenerWithFixedPriority(late, 3);

    tap();
    EXPECT_EQ(seen_, (Names{"fixed-10", "front", "middle.child", "middle", "middle.under", "back", "fixed+3"}));

    seen_.clear();
    back->setGlobalZOrder(1.f);
    tap();
    // Index 0 still belongs to "fixed-10", because global z only reorders the scene listeners;
    // index 1 is the first of those.
    EXPECT_EQ(seen_[1], "back") << "a higher global z comes first";
}

TEST_F(EventDispatchTest, SwallowingAndClaims) {
    struct Case {
        const char* name;
        bool frontClaims, frontSwallows;
        Names expected;
    };
    // "back" claims in each case, so its absence means the touch never got to it. Only a touch
    // that is both claimed and swallowed stops at "front". A listener that refused the began call
    // gets no ended call, which is why "front.ended" is missing from the last row.
    const Case cases[] = {
        {"claimed and swallowed", true, true, {"front", "front.ended"}},
        {"claimed, not swallowed", true, false, {"front", "back", "front.ended", "back.ended"}},
        {"not claimed: swallowing does not apply", false, true, {"front", "back", "back.ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new engine and scene. The framework has already run SetUp once and will
        // run TearDown after the last case, so tearing down first keeps the pairs matched.
        TearDown();
        SetUp();
        Node* back = child(scene_.get(), "back", 0);
        Node* front = child(scene_.get(), "front", 1);
        touchSpy(back, true, false);
        touchSpy(front, c.frontClaims, c.frontSwallows);
        tap();
        EXPECT_EQ(seen_, c.expected);
    }
}

TEST_F(EventDispatchTest, PausedAndStoppedNodesAreSkipped) {
    Node* paused = child(scene_.get(), "paused", 2);
    // This node is never given a parent, so it does not run, and its listener stays silent in both
    // taps although it is registered.
    Node* detached = Node::create();
    detached->setName("detached");
    Node* live = child(scene_.get(), "live", 1);
    for (Node* n : {paused, detached, live}) {
        touchSpy(n, false, false);
    }
    paused->pause();
    tap();
    EXPECT_EQ(seen_, (Names{"live"}));
    seen_.clear();
    // Resuming is enough to bring the listener back; it keeps its registration and its place in
    // front of "live", 2 against 1.
    paused->resume();
    tap();
    EXPECT_EQ(seen_, (Names{"paused", "live"}));
}

TEST_F(EventDispatchTest, ListenerRemovedDuringDispatchIsSkipped) {
    Node* front = child(scene_.get(), "front", 2);
    Node* back = child(scene_.get(), "back", 1);
    auto* backListener = touchSpy(back, false, false);
    auto* frontListener = touchSpy(front, false, false);
    // The callback removes a listener the dispatch has yet to reach and also the one that is
    // running. The first must not be called any more, and both must be off the count once the
    // dispatch is over.
    frontListener->onTouchBegan = [&](Touch*, Event*) {
        seen_.push_back("front");
        dispatcher_->removeEventListener(backListener);
        dispatcher_->removeEventListener(frontListener);
        return false;
    };
    tap();
    EXPECT_EQ(seen_, (Names{"front"}));
    EXPECT_EQ(dispatcher_->getListenerCount(), 0u);
    seen_.clear();
    tap();
    EXPECT_TRUE(seen_.empty());
}

TEST_F(EventDispatchTest, StopPropagationEndsTheDispatch) {
    auto* first = EventListenerKeyboard::create();
    first->onKeyReleased = [this](KeyCode code, Event* event) {
        seen_.push_back("first:" + std::to_string(static_cast<int>(code)));
        event->stopPropagation();
    };
    auto* second = EventListenerKeyboard::create();
    second->onKeyReleased = [this](KeyCode, Event*) { seen_.push_back("second"); };
    dispatcher_->addEventListenerWithSceneGraphPriority(first, child(scene_.get(), "top", 1));
    dispatcher_->addEventListenerWithSceneGraphPriority(second, child(scene_.get(), "bottom", 0));
    // With false the view reports a release, which is what onKeyReleased waits for. The expected
    // "first:6" also pins the number behind KEY_BACK.
    director_->getOpenGLView()->injectKey(KeyCode::KEY_BACK, false);
    EXPECT_EQ(seen_, (Names{"first:6"}));
}

TEST_F(EventDispatchTest, ListenersGoWithTheirNode) {
    Node* node = child(scene_.get(), "node", 0);
    touchSpy(node, false, false);
    touchSpy(child(scene_.get(), "stays", 0), false, false);
    int custom = 0;
    auto* listener = EventListenerCustom::create("renderer_recreated", [&](EventCustom*) { ++custom; });
    dispatcher_->addEventListenerWithSceneGraphPriority(listener, node);
    dispatcher_->dispatchCustomEvent("renderer_recreated");
    dispatcher_->dispatchCustomEvent("other");
    EXPECT_EQ(custom, 1);
    // Three listeners are registered at this point: touch and custom on "node", touch on "stays".
    // Both kinds must go with the node, which leaves a count of 1.
    node->removeFromParent();
    frames(1);  // the node is gone with the pool
    EXPECT_EQ(dispatcher_->getListenerCount(), 1u);
    tap();
    EXPECT_EQ(seen_, (Names{"stays"}));
    dispatcher_->dispatchCustomEvent("renderer_recreated");
    EXPECT_EQ(custom, 1);
}

TEST_F(EventDispatchTest, TouchesCarryTheirHistoryInWorldPoints) {
    Node* node = child(scene_.get(), "node", 0);
    Vec2 delta, start, previous;
    auto* listener = EventListenerTouchOneByOne::create();
    // Claiming the touch is what makes its later moves come to this listener.
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchMoved = [&](Touch* t, Event*) {
        delta = t->getDelta();
        start = t->getStartLocation();
        previous = t->getPreviousLocation();
    };
    dispatcher_->addEventListenerWithSceneGraphPriority(listener, node);
    GLView* view = director_->getOpenGLView();
    // The 480 x 320 frame shows the design space 1:1; frame y grows downwards.
    view->handleTouchBegan(3, Vec2(100, 300));
    view->handleTouchMoved(3, Vec2(110, 290));
    view->handleTouchMoved(3, Vec2(130, 280));
    // Design y is 320 minus frame y, so the three points are (100, 20), (110, 30) and (130, 40).
    // The start stays at the first, the previous point is the second, and the delta is the third
    // minus the second: (20, 10).
    EXPECT_EQ(start, Vec2(100, 20));
    EXPECT_EQ(previous, Vec2(110, 30));
    EXPECT_EQ(delta, Vec2(20, 10));
    view->handleTouchEnded(3, Vec2(130, 280));
    view->handleTouchMoved(3, Vec2(0, 0));  // a finger that is up: ignored
    // Had the late move been delivered, the delta would have become (0, 320) minus (130, 40), that
    // is (-130, 280).
    EXPECT_EQ(delta, Vec2(20, 10));
}

}  // namespace
}  // namespace engine::testing
