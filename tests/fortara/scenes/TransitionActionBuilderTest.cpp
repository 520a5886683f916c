// The slide builder: where each side's nodes go, the ease-out, widgets kept from presses while
// they slide, null nodes and the follow-up action.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/actions/InstantActions.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widget.h"
#include "fixtures/engine/EngineFixture.h"
#include "scenes/SceneBase.h"

namespace fortara {
namespace {

using Builder = SceneBase::TransitionActionBuilder;

constexpr float kDistance = 40.f;
// At 60 frames a second this is 18 frames, or 19 with the first step, so kSlideFrames leaves 11 to
// spare.
constexpr float kDuration = 0.3f;
// Frames enough for a slide of kDuration to have ended, and the next one's first step.
constexpr int kSlideFrames = 30;

class TransitionActionBuilderTest : public engine::testing::EngineTest {
protected:
    // The base goes first because it provides the director. The single frame then lets the scene
    // start running before a test adds nodes to it.
    void SetUp() override {
        EngineTest::SetUp();
        scene_ = engine::Scene::create();
        director_->runWithScene(scene_.get());
        frames(1);
    }
    // The scene reference is dropped before the base takes the engine down, so the scene is not
    // held past it.
    void TearDown() override {
        scene_ = nullptr;
        EngineTest::TearDown();
    }
    // A node of the running scene at (100, 50).
    engine::Node* placed(engine::Node* node) {
        node->setPosition(100.f, 50.f);
        scene_->addChild(node);
        return node;
    }
    // The action runs on the scene rather than on a sliding node, so the built action must address
    // its own nodes. A null action fails the assertion, which returns from this helper only, not
    // from the calling test.
    void run(engine::FiniteTimeAction* action) {
        ASSERT_NE(action, nullptr);
        scene_->runAction(action);
    }

    engine::RefPtr<engine::Scene> scene_;
};

// One row per side. The member pointer lets a single test body call the four add methods, and y
// grows upwards, so top is +1.
struct SideCase {
    const char* side;
    Builder& (Builder::*add)(engine::Node*, float);
    engine::Vec2 outward;  // where prepare and buildExit move the node, per point of distance
};
const SideCase kSides[] = {
    {"left", &Builder::addLeft, {-1.f, 0.f}},
    {"right", &Builder::addRight, {1.f, 0.f}},
    {"top", &Builder::addTop, {0.f, 1.f}},
    {"bottom", &Builder::addBottom, {0.f, -1.f}},
};

TEST_F(TransitionActionBuilderTest, EachSideMovesOutOnPrepareInOnEnterAndOutOnExit) {
    for (const SideCase& c : kSides) {
        SCOPED_TRACE(c.side);
        engine::Node* node = placed(engine::Node::create());
        const engine::Vec2 home = node->getPosition();
        // For the left side this is (100, 50) + (-1, 0) * 40 = (60, 50).
        const engine::Vec2 away = home + c.outward * kDistance;
        Builder builder;
        (builder.*c.add)(node, kDistance).setDuration(kDuration).prepare();
        // No frame has passed since prepare(), so the node must have been moved at once and not by
        // an action.
        EXPECT_EQ(node->getPosition(), away);

        run(builder.buildEnter(nullptr));
        frames(1 + 9);  // the first step, then half the duration
        // Ease-out: past half the way after half the time.
        const float covered = (node->getPosition() - away).length() / kDistance;
        // An even slide would have covered about 0.5 here, so 0.6 tells the ease-out from it. The
        // upper bound shows that the slide is still under way.
        EXPECT_GT(covered, 0.6f);
        EXPECT_LT(covered, 1.f);
        frames(kSlideFrames);
        EXPECT_NEAR(node->getPosition().x, home.x, 1e-3f);
        EXPECT_NEAR(node->getPosition().y, home.y, 1e-3f);

        // The same builder is used again after entering, so building one action must not use up
        // its list of nodes.
        run(builder.buildExit(nullptr));
        frames(kSlideFrames);
        EXPECT_NEAR(node->getPosition().x, away.x, 1e-3f);
        EXPECT_NEAR(node->getPosition().y, away.y, 1e-3f);
    }
}

TEST_F(TransitionActionBuilderTest, AllSidesSlideTogetherAndNullNodesAreSkipped) {
    engine::Node* leftNode = placed(engine::Node::create());
    engine::Node* bottomNode = placed(engine::Node::create());
    Builder builder;
    // Null nodes stand before, between and after the real ones, so a skipped one must not end the
    // chain or shift the distances of the others.
    builder.addLeft(nullptr, kDistance)
        .addLeft(leftNode, kDistance)
        .addRight(nullptr, 5.f)
        .addBottom(bottomNode, 2 * kDistance)
        .addTop(nullptr, 5.f)
        .setDuration(kDuration);
    builder.prepare();
    EXPECT_EQ(leftNode->getPosition(), engine::Vec2(100.f - kDistance, 50.f));
    EXPECT_EQ(bottomNode->getPosition(), engine::Vec2(100.f, 50.f - 2 * kDistance));

    bool followed = false;
    run(builder.buildEnter(engine::CallFunc::create([&] { followed = true; })));
    // 21 frames cover one slide of 18 but not two in a row, which would take 36.
    frames(1 + 20);  // both arrive at the same time: the duration, not the sum
    EXPECT_NEAR(leftNode->getPosition().x, 100.f, 1e-3f);
    EXPECT_NEAR(bottomNode->getPosition().y, 50.f, 1e-3f);
    frames(2);
    EXPECT_TRUE(followed);
}

TEST_F(TransitionActionBuilderTest, WidgetsAreDisabledWhileTheySlideAndEnabledOnArrival) {
    // Both starting states end enabled: the builder does not restore what it found, so a widget
    // disabled beforehand comes out pressable.
    for (bool enabledBefore : {true, false}) {
        SCOPED_TRACE(enabledBefore ? "enabled before" : "disabled before");
        auto* widget = static_cast<engine::ui::Widget*>(placed(engine::ui::Widget::create()));
        widget->setEnabled(enabledBefore);
        Builder builder;
        builder.addRight(widget, kDistance).setDuration(kDuration).prepare();
        run(builder.buildEnter(nullptr));
        frames(2);
        EXPECT_FALSE(widget->isEnabled()) << "pressable while sliding";
        // 14 frames in all, still short of the 18 that the slide takes.
        frames(12);
        EXPECT_FALSE(widget->isEnabled());
        frames(kSlideFrames);
        EXPECT_TRUE(widget->isEnabled()) << "not pressable after arriving";
    }
}

TEST_F(TransitionActionBuilderTest, TheFollowUpRunsAfterTheSlidesEvenWithNothingToSlide) {
    engine::Node* node = placed(engine::Node::create());
    Builder builder;
    builder.addTop(node, kDistance).setDuration(kDuration);
    // Recorded inside the callback, so it shows where the node was when the follow-up ran: 50 + 40
    // = 90 if the slide had finished.
    float heightAtFollowUp = 0.f;
    int followUps = 0;
    run(builder.buildExit(engine::CallFunc::create([&] {
        ++followUps;
        heightAtFollowUp = node->getPosition().y;
    })));
    // About half of the 18 frames, so a follow-up started alongside the slide would already have
    // been counted.
    frames(10);
    EXPECT_EQ(followUps, 0) << "ran before the slide ended";
    frames(kSlideFrames);
    EXPECT_EQ(followUps, 1);
    EXPECT_NEAR(heightAtFollowUp, 50.f + kDistance, 1e-3f);

    // An empty builder still gives an action that runs its follow-up.
    Builder empty;
    run(empty.buildEnter(engine::CallFunc::create([&] { ++followUps; })));
    // With neither slides nor a follow-up the builder must still return an action, since run()
    // rejects null.
    run(empty.buildExit(nullptr));
    frames(3);
    // One from the slide above and one from the empty builder's enter action.
    EXPECT_EQ(followUps, 2);
}

}  // namespace
}  // namespace fortara
