// The bullet's making: where it is drawn, its rotation and scale, the boss bullet's power and
// animation, exploding and removal, the muzzle conversions, and an owner the level has dropped.
#include <set>
#include <string>

#include "BattlefieldFixture.h"
#include "sprites/Explosion.h"
#include "sprites/bullets/Bullet.h"

namespace fortara::testing {
namespace {

// Fires bullets by two routes, a tank's addBullet and Bullet::create with a plain node as owner,
// then reads back what each call left behind. A bullet starts Flying and goes on to Exploding
// through explode() or to Dead through destroy(), and the tests call these in both orders to pin
// which moves are refused. Many checks read state straight after a call; frames are stepped where
// an animation or a dropped owner needs time to show its effect. The helpers supply a boss owner
// and collect the pictures an animation passes through.
class BulletTest : public BattlefieldTest {
public:
    // A boss stand-in: any node can fire a boss bullet.
    engine::Node* bossNode() {
        engine::Node* boss = engine::Node::create();
        // The map's child list keeps the node in place while later frames run, so a test need not
        // hold or remove it.
        level_->getMap()->addChild(boss, 8);
        return boss;
    }
    // The pictures a sprite shows over `seconds`, stepped a frame at a time.
    std::set<std::string> picturesOver(const engine::Sprite& sprite, const std::string& stem, float seconds) {
        std::set<std::string> seen;
        for (float t = 0.f; t < seconds; t += engine::testing::kFrame) {
            frames(1);
            // Three is the highest picture number looked for, enough for the longest animation
            // expected below. The set drops repeats, so a looping animation still counts each
            // picture once.
            for (int n = 1; n <= 3; ++n) {
                const std::string name = stem + std::to_string(n) + ".png";
                if (shows(sprite, name)) {
                    seen.insert(name);
                }
            }
        }
        return seen;
    }
};

TEST_F(BulletTest, ATankBulletFliesOverTheTanksTurnedByItsHeading) {
    Enemy* enemy = aliveEnemy({100, 100}, Direction::Left);
    enemy->setScale(0.5f);
    // The call passes Up while the tank faces left, and the rotation expected below is 270, three
    // quarter turns from up: the tank's own heading shows in the result.
    Bullet* bullet = enemy->addBullet({}, Direction::Up, 1.f, 0.f, 5);
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(bullet->getParent(), level_->getMap());
    EXPECT_EQ(bullet->getLocalZOrder(), Bullet::kTankBulletZOrder);
    EXPECT_EQ(bullet->getRotation(), 270.f);
    EXPECT_EQ(bullet->getScale(), 0.5f) << "a shrunk tank fires small bullets";
    EXPECT_EQ(bullet->getBulletType(), BulletType::Tank);
    EXPECT_EQ(bullet->getState(), BulletState::Flying);
    EXPECT_FALSE(bullet->getCollideWithTile());
    EXPECT_FALSE(bullet->getCollideWithBullet());
    bullet->setupSprite(15.f);
    // The angle given is added to the heading's rotation: 270 + 15 = 285.
    EXPECT_EQ(bullet->getRotation(), 285.f);
}

TEST_F(BulletTest, ABossBulletsPowerIsKeptWithinOneToThreeAndPicksItsAnimation) {
    // A power below one is raised (0.7 gives 1), a fraction is cut rather than rounded (2.9 gives
    // 2), and a power above three is capped (5 gives 3).
    const struct {
        float given;
        int power;
        int frameCount;
    } rows[] = {{0.7f, 1, 2}, {2.9f, 2, 3}, {5.f, 3, 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.given);
        Bullet* bullet = Bullet::create(level_, bossNode(), {200, 300}, Direction::Down, BulletType::Boss, 2.f, 120.f,
                                        30.f, row.given);
        ASSERT_NE(bullet, nullptr);
        EXPECT_EQ(bullet->getPower(), row.power);
        EXPECT_EQ(bullet->getSide(), Side::Boss);
        EXPECT_EQ(bullet->getBulletType(), BulletType::Boss);
        EXPECT_EQ(bullet->getLocalZOrder(), Bullet::kBossBulletZOrder);
        // Down is 180 degrees, and the 30 passed to create is added to it.
        EXPECT_EQ(bullet->getRotation(), 210.f);
        const std::string stem = "bullet-boss-" + std::to_string(row.power) + "-";
        EXPECT_TRUE(shows(*bullet, stem + "1.png"));
        // Half a second has to cover a full round of the animation, or the slower pictures would
        // be missed and the count fall short.
        EXPECT_EQ(picturesOver(*bullet, stem, 0.5f).size(), static_cast<std::size_t>(row.frameCount));
    }
}

TEST_F(BulletTest, OnlyAFlyingBulletExplodes) {
    Enemy* enemy = aliveEnemy({100, 100});
    Bullet* bullet = enemy->addBullet({}, Direction::Up, 1.f, 0.f, 0);
    bullet->explode();
    EXPECT_EQ(bullet->getState(), BulletState::Exploding);
    EXPECT_EQ(bullet->getOpacity(), 0);
    Explosion* explosion = bullet->getExplosion();
    ASSERT_NE(explosion, nullptr);
    EXPECT_EQ(explosion->getParent(), bullet);
    EXPECT_EQ(explosion->getType(), ExplosionType::Small);
    EXPECT_EQ(explosion->getInterval(), Bullet::kExplosionSeconds);
    EXPECT_EQ(explosion->getNormalizedPosition(), engine::Vec2(0.5f, 0.5f));
    // A repeated call must leave the first explosion in place, so both the child count and the
    // pointer are compared.
    bullet->explode();
    EXPECT_EQ(bullet->getChildrenCount(), 1u) << "no second explosion";
    EXPECT_EQ(bullet->getExplosion(), explosion);

    // Destroyed while exploding: its explosion goes back for the next bullet.
    bullet->destroy();
    EXPECT_EQ(bullet->getChildrenCount(), 0u);
    EXPECT_EQ(bullet->getExplosion(), nullptr);
    frames(1);
    Bullet* next = enemy->addBullet({}, Direction::Up, 1.f, 0.f, 0);
    next->explode();
    // The same pointer shows that the explosion released by destroy() was handed on, not made
    // anew.
    EXPECT_EQ(next->getExplosion(), explosion);
    EXPECT_EQ(explosion->getParent(), next);

    // This bullet is destroyed without ever exploding: Dead is final, so the later explode() must
    // neither change the state nor attach an explosion.
    Bullet* removed = enemy->addBullet({}, Direction::Up, 1.f, 0.f, 0);
    removed->destroy();
    EXPECT_EQ(removed->getState(), BulletState::Dead);
    EXPECT_FALSE(removed->isVisible());
    removed->explode();
    EXPECT_EQ(removed->getState(), BulletState::Dead);
    EXPECT_EQ(removed->getExplosion(), nullptr);
}

TEST_F(BulletTest, TheMuzzleLiesAlongTheHeadingScaledLikeTheOwner) {
    Enemy* owner = aliveEnemy({100, 100});
    owner->setScale(0.5f);  // (32 / 2 - 10) x 0.5 = 3 points
    // Each row moves (50, 60) by those 3 points along its heading, so up gives y 63 and left gives
    // x 47; None has no direction and leaves the point alone.
    const struct {
        Direction heading;
        engine::Vec2 forward;
    } rows[] = {{Direction::Up, {50, 63}}, {Direction::Right, {53, 60}}, {Direction::Down, {50, 57}},
                {Direction::Left, {47, 60}}, {Direction::None, {50, 60}}};
    for (const auto& row : rows) {
        const engine::Vec2 forward = Bullet::convertToNodePosition({50, 60}, owner, row.heading);
        EXPECT_EQ(forward, row.forward) << static_cast<int>(row.heading);
        // Converting back with the same owner and heading must undo the offset exactly.
        EXPECT_EQ(Bullet::convertFromNodePosition(forward, owner, row.heading), engine::Vec2(50, 60));
    }
}

TEST_F(BulletTest, ABulletOutlivesNoOwnerTheLevelDropped) {
    Bullet* bullet = nullptr;
    {
        Enemy* enemy = listedEnemy({100, 100});
        // The id and scale are set before the drop so that reading them back through the bullet
        // can tell this tank is still intact.
        enemy->setId(10042);
        enemy->setScale(0.5f);
        bullet = enemy->addBullet({}, Direction::Up, 1.f, 0.f, 0);
        ASSERT_NE(bullet, nullptr);
        // The level drops a dead tank and takes it off the map while its bullet flies.
        level_->getEnemies().clear();
        enemy->removeFromParent();
    }
    // With the level's list and the map already done with the tank, emptying the pool ends any
    // pending release too, so what remains is the bullet's own hold on its owner.
    engine::AutoreleasePool::current().clear();
    frames(2);
    const auto* owner = dynamic_cast<const Tank*>(bullet->getOwner());
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->getId(), 10042);
    EXPECT_EQ(owner->getScale(), 0.5f);
    // The conversion still reads the dropped tank's scale: (32 / 2 - 10) x 0.5 gives 3 points up
    // from the origin.
    EXPECT_EQ(Bullet::convertToNodePosition({0, 0}, owner, Direction::Up), engine::Vec2(0, 3));
}

}  // namespace
}  // namespace fortara::testing
