// The base's states and pictures, its destruction, and the explosion's frame timing and its
// two endings, frame by frame on the manual clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "BattlefieldSpritesFixture.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "sprites/Castle.h"
#include "sprites/Explosion.h"

namespace fortara_test {
namespace {

using fortara::Castle;
using fortara::CastleState;
using fortara::Explosion;
using fortara::ExplosionType;

using SpritesTest = BattlefieldSpritesTest;

TEST_F(SpritesTest, TheBaseShowsThePictureOfItsTwoStatesAndKeepsItForAnyOther) {
    const struct {
        int state;
        const char* before;
        const char* after;
    } cases[] = {
        {0, "castle-destroyed.png", "castle-standing.png"},
        {2, "castle-standing.png", "castle-destroyed.png"},
        {1, "castle-destroyed.png", "castle-destroyed.png"},
        {1, "castle-standing.png", "castle-standing.png"},
        {7, "castle-destroyed.png", "castle-destroyed.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        engine::RefPtr<Castle> castle(Castle::create());
        ASSERT_TRUE(castle);
        EXPECT_TRUE(shows(*castle, "castle-standing.png"));
        EXPECT_EQ(castle->getState(), CastleState::Standing);
        castle->setState(std::string(c.before) == "castle-standing.png" ? CastleState::Standing
                                                                        : CastleState::Destroyed);
        castle->setState(static_cast<CastleState>(c.state));
        EXPECT_EQ(static_cast<int>(castle->getState()), c.state);
        EXPECT_TRUE(shows(*castle, c.after));
    }
}

TEST_F(SpritesTest, DestroyingTheBaseRunsALargeShortExplosionAtItsCentreThatRemovesItself) {
    engine::RefPtr<Castle> castle(onStage(Castle::create()));
    castle->setPosition(208, 0);
    castle->destroy();
    EXPECT_EQ(castle->getState(), CastleState::Destroyed);
    EXPECT_TRUE(shows(*castle, "castle-destroyed.png"));
    ASSERT_EQ(castle->getChildrenCount(), 1u);
    auto* explosion = dynamic_cast<Explosion*>(castle->getChildren().front());
    ASSERT_NE(explosion, nullptr);
    EXPECT_EQ(explosion->getType(), ExplosionType::Large);
    EXPECT_FLOAT_EQ(explosion->getInterval(), 0.2f);
    EXPECT_FLOAT_EQ(explosion->getScale(), 1.f);
    EXPECT_EQ(explosion->getPosition(), engine::Vec2(16, 16));

    frames(20);  // 0.33 s
    EXPECT_EQ(castle->getChildrenCount(), 0u);
    EXPECT_TRUE(shows(*castle, "castle-destroyed.png"));
}

TEST_F(SpritesTest, TheBaseNeedsItsPicture) {
    engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName("castle-standing.png");
    EXPECT_EQ(Castle::create(), nullptr);
    EXPECT_NE(Explosion::create({}, ExplosionType::Small, 0.4f, 1.f), nullptr);
    engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName("explosion-1.png");
    EXPECT_EQ(Explosion::create({}, ExplosionType::Small, 0.4f, 1.f), nullptr);
}

// Frame by frame, which picture shows; each picture must hold for the interval over the count.
TEST_F(SpritesTest, EachKindShowsItsFramesInOrderForAnEqualShareOfTheInterval) {
    const struct {
        const char* name;
        int type;
        float interval;
        int frameCount;
    } cases[] = {
        {"small", 0, 0.4f, 7},
        {"large", 1, 0.2f, 9},
        {"another value is large", 5, 0.2f, 9},
    };
    // Fine steps so a share of 0.022 s is measured to a millisecond.
    constexpr float kStep = 0.001f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::RefPtr<engine::Node> parent(onStage(engine::Node::create()));
        engine::RefPtr<Explosion> explosion(
            Explosion::create({10, 20}, static_cast<ExplosionType>(c.type), c.interval, 2.f));
        ASSERT_TRUE(explosion);
        EXPECT_TRUE(shows(*explosion, "explosion-1.png"));
        EXPECT_EQ(explosion->getPosition(), engine::Vec2(10, 20));
        EXPECT_FLOAT_EQ(explosion->getScale(), 2.f);
        EXPECT_FALSE(explosion->getExploded());
        parent->addChild(explosion.get());
        explosion->explode(false);
        director_->stepFrame(0.f);  // the action takes its first step in the next frame

        std::vector<float> startOf(static_cast<std::size_t>(c.frameCount) + 1, -1.f);
        float elapsed = 0.f;
        for (int step = 0; step < static_cast<int>(c.interval / kStep) + 50; ++step) {
            for (int n = 1; n <= c.frameCount + 2; ++n) {
                if (n <= c.frameCount && startOf[n] < 0 &&
                    shows(*explosion, "explosion-" + std::to_string(n) + ".png")) {
                    startOf[n] = elapsed;
                }
            }
            director_->stepFrame(kStep);
            elapsed += kStep;
        }
        const float share = c.interval / static_cast<float>(c.frameCount);
        for (int n = 2; n <= c.frameCount; ++n) {
            SCOPED_TRACE(n);
            ASSERT_GE(startOf[n], 0.f);
            EXPECT_NEAR(startOf[n] - startOf[n - 1], share, 0.0025f);
        }
        EXPECT_FALSE(shows(*explosion, "explosion-" + std::to_string(c.frameCount + 1) + ".png"));
        EXPECT_TRUE(shows(*explosion, "explosion-" + std::to_string(c.frameCount) + ".png"));
        EXPECT_TRUE(explosion->getExploded());
        EXPECT_EQ(explosion->getParent(), parent.get());
    }
}

// Explosions share what they play; one that starts after a picture was replaced in the cache
// (a sheet read again) must play the new picture, and one already playing keeps its own.
TEST_F(SpritesTest, AnExplosionPlaysThePicturesTheCacheHoldsWhenItStarts) {
    engine::RefPtr<Explosion> first(onStage(Explosion::create({}, ExplosionType::Small, 0.4f, 1.f)));
    first->explode(false);
    const engine::RefPtr<engine::SpriteFrame> was(frameNamed("explosion-2.png"));
    engine::SpriteFrame* other = frameNamed("explosion-6.png");
    ASSERT_TRUE(was && other);
    engine::SpriteFrame* replacement =
        engine::SpriteFrame::createWithTexture(other->getTexture(), other->getRect());
    engine::SpriteFrameCache::getInstance()->addSpriteFrame(replacement, "explosion-2.png");
    engine::RefPtr<Explosion> second(onStage(Explosion::create({}, ExplosionType::Small, 0.4f, 1.f)));
    second->explode(false);
    frames(5);  // 0.083 s: the second of seven shares of 0.4 s
    EXPECT_TRUE(second->isFrameDisplayed(replacement));
    EXPECT_TRUE(first->isFrameDisplayed(was.get()));
}

TEST_F(SpritesTest, AStayingExplosionReportsExplodedOnlyOnceItHasPlayed) {
    engine::RefPtr<Explosion> explosion(onStage(Explosion::create({}, ExplosionType::Small, 0.4f, 1.f)));
    bool called = false;
    explosion->setCallback([&] { called = true; });
    explosion->explode(false);
    frames(23);  // 0.383 s: the last frame shows, the animation has not ended
    EXPECT_FALSE(explosion->getExploded());
    frames(3);
    EXPECT_TRUE(explosion->getExploded());
    EXPECT_TRUE(shows(*explosion, "explosion-7.png"));
    EXPECT_FALSE(called);
}

// A bullet's explosion, kept once the bullet is done with it, is what the next create gives: as
// a new one, playing from its first picture to its end again. One held elsewhere is not kept.
TEST_F(SpritesTest, ARecycledExplosionComesBackAsANewOneAndOneHeldElsewhereIsNotKept) {
    engine::RefPtr<engine::Node> parent(onStage(engine::Node::create()));
    Explosion* first = Explosion::create({}, ExplosionType::Small, 0.4f, 1.f);
    ASSERT_TRUE(first);
    parent->addChild(first);
    first->explode(false);
    frames(26);
    ASSERT_TRUE(first->getExploded());
    Explosion::recycle(first);
    EXPECT_EQ(parent->getChildrenCount(), 0u);

    Explosion* again = Explosion::create({3, 4}, ExplosionType::Small, 0.2f, 2.f);
    ASSERT_EQ(again, first);
    EXPECT_TRUE(shows(*again, "explosion-1.png"));
    EXPECT_EQ(again->getPosition(), engine::Vec2(3, 4));
    EXPECT_FLOAT_EQ(again->getScale(), 2.f);
    EXPECT_FLOAT_EQ(again->getInterval(), 0.2f);
    EXPECT_FALSE(again->getExploded());
    parent->addChild(again);
    again->explode(false);
    frames(4);  // 0.067 s: the third of seven shares of 0.2 s
    EXPECT_TRUE(shows(*again, "explosion-3.png"));
    frames(10);
    EXPECT_TRUE(again->getExploded());
    EXPECT_TRUE(shows(*again, "explosion-7.png"));

    const engine::RefPtr<Explosion> held(again);
    Explosion::recycle(again);
    EXPECT_EQ(again->getParent(), nullptr);
    EXPECT_NE(Explosion::create({}, ExplosionType::Small, 0.4f, 1.f), again);
}

// Freed with the node that showed it, half played and with a callback holding another node:
// the next create gives it as a new one, with nothing of its last run left on it.
TEST_F(SpritesTest, AnExplosionFreedWithItsParentComesBackAsANewOne) {
    engine::RefPtr<engine::Node> held(engine::Node::create());
    Explosion* first = nullptr;
    // Which object it is, where a new one could take the freed one's address.
    std::uint64_t arrival = 0;
    {
        engine::RefPtr<engine::Node> parent(onStage(engine::Node::create()));
        first = Explosion::create({}, ExplosionType::Large, 0.4f, 1.f);
        ASSERT_TRUE(first);
        parent->addChild(first);
        arrival = first->getOrderOfArrival();
        first->setCallback([held] {});
        first->explode(true);
        frames(5);
        ASSERT_FALSE(first->isFrameDisplayed(frameNamed("explosion-1.png")));
        parent->removeFromParent();
    }
    frames(1);
    EXPECT_EQ(held->getReferenceCount(), 1u) << "its callback let go";
    Explosion* again = Explosion::create({3, 4}, ExplosionType::Small, 0.2f, 2.f);
    ASSERT_EQ(again, first);
    ASSERT_EQ(again->getOrderOfArrival(), arrival);
    EXPECT_EQ(again->getParent(), nullptr);
    EXPECT_EQ(again->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(shows(*again, "explosion-1.png"));
    EXPECT_EQ(again->getType(), ExplosionType::Small);
    EXPECT_FALSE(again->getExploded());
    onStage(again);
    again->explode(false);
    frames(14);
    EXPECT_TRUE(again->getExploded());
    EXPECT_TRUE(shows(*again, "explosion-7.png"));
}

// The parent holds the only reference: the callback runs after the removal, from an object
// the removal must not have freed (the sanitizers watch it).
TEST_F(SpritesTest, ARemovingExplosionLeavesItsParentThenRunsItsCallbackOnce) {
    engine::RefPtr<engine::Node> parent(onStage(engine::Node::create()));
    Explosion* explosion = Explosion::create({}, ExplosionType::Large, 0.2f, 1.f);
    parent->addChild(explosion);
    int calls = 0;
    bool parentGoneAtCall = false;
    explosion->setCallback([&, explosion] {
        ++calls;
        parentGoneAtCall = parent->getChildrenCount() == 0 && explosion->getParent() == nullptr;
        // The explosion itself is still readable after the removal.
        EXPECT_FLOAT_EQ(explosion->getInterval(), 0.2f);
    });
    explosion->explode(true);
    frames(30);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(parentGoneAtCall);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(SpritesTest, ACallbackThatThrowsIsLoggedAndTheFrameGoesOn) {
    engine::RefPtr<engine::Node> parent(onStage(engine::Node::create()));
    Explosion* explosion = Explosion::create({}, ExplosionType::Small, 0.1f, 1.f);
    parent->addChild(explosion);
    explosion->setCallback([] { throw std::runtime_error("caller fault"); });
    explosion->explode(true);
    EXPECT_NO_THROW(frames(10));
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

}  // namespace
}  // namespace fortara_test
