// The bullet's step in single-player play: its motion in the engine's precision, the field's
// edge, the tiles it tests, meeting other bullets, hitting players' tanks, enemies and the base,
// and the end of its explosion.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "PlayerFixture.h"
#include "engine/base/AutoreleasePool.h"
#include "sprites/Explosion.h"
#include "sprites/bullets/Bullet.h"
#include "sprites/tanks/BoomTank.h"

namespace fortara::testing {
namespace {

// Builds bullets from tanks and bosses on a bare level and checks what one step does to them and
// to whatever they touch. Bullets go straight into the level's list, so each can be found by the
// others and the list order is the order of creation. Most tests then call the bullet's own
// update, which moves that bullet alone and leaves the rest where they were put. Those on the
// level's walk set the level to Playing, keep an enemy kind queued and call the level's update,
// which steps the listed bullets in turn. Outcomes are read from the bullet's state, the target's
// health or state, the wall tiles and the effects gathered in played_.
class BulletStepTest : public PlayerTest {
public:
    // A listed tank bullet of `owner` at its speed for fire power 1 (190 points a second).
    Bullet* tankBullet(Tank* owner, const engine::Vec2& position, Direction heading, float damage = 1.f) {
        Bullet* bullet =
            Bullet::create(level_, owner, position, heading, BulletType::Tank, damage, 190.f, 0.f, 0.f);
        EXPECT_NE(bullet, nullptr);
        // The list decides whom a bullet can meet and in which order the level's walk takes them,
        // so tests on the walk rely on the order of these calls.
        level_->getBullets().push_back(bullet);
        return bullet;
    }
    // The owner is a plain node on the map and no tank, which a bullet has to cope with when it
    // asks for its owner. `offset` is added to the heading's rotation in degrees, and `power` is
    // the last argument of create, apart from the damage of 1. At 120 points a second a step
    // covers 2 points.
    Bullet* bossBullet(const engine::Vec2& position, Direction heading, float power, float offset = 0.f) {
        engine::Node* boss = engine::Node::create();
        level_->getMap()->addChild(boss, 8);
        Bullet* bullet =
            Bullet::create(level_, boss, position, heading, BulletType::Boss, 1.f, 120.f, offset, power);
        EXPECT_NE(bullet, nullptr);
        level_->getBullets().push_back(bullet);
        return bullet;
    }
    // Owners kept out of the way of the bullets under test.
    Enemy* enemyOwner() { return aliveEnemy({380, 380}); }
    // Made on first use and then shared, so a test has at most one such player however many
    // bullets it fires; enemyOwner asks for a new enemy at each call.
    Player* playerOwner() {
        if (owner_ == nullptr) {
            owner_ = alivePlayer({40, 380});
        }
        return owner_;
    }
    // Rows here count from the bottom and the layer's from the top, hence the flip: row 0 is asked
    // for as kMapCells - 1. The answer is 0 where no tile stands.
    std::uint32_t wallAt(int column, int row) const {
        return level_->getMap()->getLayer("Terrain-1")->getTileGIDAt(
            engine::Vec2(static_cast<float>(column), static_cast<float>(kMapCells - 1 - row)));
    }

private:
    Player* owner_ = nullptr;
};

TEST_F(BulletStepTest, ABulletMovesInTheEnginesMixedPrecision) {
    Bullet* bullet = tankBullet(enemyOwner(), {200, 0}, Direction::Up);
    bullet->update(kStep);
    EXPECT_EQ(bullet->getPositionY(), 3.1666667f) << "190 x 0.016666668 in floats";
    EXPECT_EQ(bullet->getPositionX(), 200.f);
    // The second step starts from the already rounded position, so rounding that builds up from
    // step to step shows here. The comparisons are exact on purpose.
    bullet->update(kStep);
    EXPECT_EQ(bullet->getPositionY(), 6.3333335f);

    // A boss bullet turned 21 degrees past its heading flies at an angle; at 111 degrees the
    // x share differs in the last place both from all-float and from all-double arithmetic.
    Bullet* angled = bossBullet({100, 100}, Direction::Right, 1.f, 21.f);
    // Right is 90 degrees, clockwise from up, and the offset adds 21.
    ASSERT_EQ(angled->getRotation(), 111.f);
    angled->update(kStep);
    // The step is 120 / 60 = 2 points: x gains 2 x sin 111 = 1.867 and y changes by 2 x cos 111 =
    // -0.717.
    EXPECT_EQ(angled->getPositionX(), 101.867157f);
    EXPECT_EQ(angled->getPositionY(), 99.2832642f);
}

// The step keeps the heading's share along each axis; a bullet turned afterwards (a record
// read back, a rotation set) must fly its new way.
TEST_F(BulletStepTest, ABulletTurnedBetweenStepsFliesItsNewHeading) {
    Bullet* bullet = tankBullet(enemyOwner(), {200, 100}, Direction::Up);
    bullet->update(kStep);
    EXPECT_FLOAT_EQ(bullet->getPositionX(), 200.f);
    EXPECT_FLOAT_EQ(bullet->getPositionY(), 103.1666667f);
    // Only the rotation changes here, not the heading given at creation. A step of 190 / 60 =
    // 3.1667 points must now go wholly into x; shares kept from the step before would send it on
    // up to 106.33.
    bullet->setRotation(90.f);
    bullet->update(kStep);
    EXPECT_FLOAT_EQ(bullet->getPositionX(), 203.1666667f);
    EXPECT_FLOAT_EQ(bullet->getPositionY(), 103.1666667f);
    // Half a turn from the first step, so y comes back to the 100 it started from.
    bullet->setRotation(180.f);
    bullet->update(kStep);
    EXPECT_FLOAT_EQ(bullet->getPositionX(), 203.1666667f);
    EXPECT_FLOAT_EQ(bullet->getPositionY(), 100.f);
}

TEST_F(BulletStepTest, LeavingTheFieldExplodesItAndABaseItOverlapsStillFalls) {
    // Each bullet starts 2 points inside an edge and moves 3.17, so it ends outside: 414 becomes
    // 417.17 and 2 becomes -1.17.
    const struct {
        engine::Vec2 from;
        Direction heading;
    } rows[] = {{{200, 414}, Direction::Up},
                {{414, 200}, Direction::Right},
                {{200, 2}, Direction::Down},
                {{2, 200}, Direction::Left}};
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.heading));
        Bullet* bullet = tankBullet(enemyOwner(), row.from, row.heading);
        bullet->update(kStep);
        EXPECT_EQ(bullet->getState(), BulletState::Exploding);
    }
    Bullet* inside = tankBullet(enemyOwner(), {200, 410}, Direction::Up);
    inside->update(kStep);
    EXPECT_EQ(inside->getState(), BulletState::Flying) << "413.2 is still on the field";

    // The base is stood up at the edge so that one step both leaves the field and touches it. The
    // hit on the base must win: the bullet ends Dead and hidden, where the edge alone would leave
    // it Exploding. An early return at the edge would break this.
    Castle* castle = castleAt({300, 410});
    Bullet* bullet = tankBullet(enemyOwner(), {300, 414}, Direction::Up);
    bullet->update(kStep);
    EXPECT_EQ(castle->getState(), CastleState::Destroyed);
    EXPECT_EQ(bullet->getState(), BulletState::Dead);
    EXPECT_FALSE(bullet->isVisible());
}

TEST_F(BulletStepTest, TheFrontTilesLieAcrossTheHeadingAndStopAtTheMapsEdge) {
    using Cells = std::vector<GameCell>;
    const struct {
        const char* what;
        engine::Vec2 at;
        Direction heading;
        bool small;
        Cells cells;
    } rows[] = {
        {"up at (1, 20): the first is off the map", {8, 160}, Direction::Up, false, {}},
        {"up at (51, 20): three, then the edge", {408, 160}, Direction::Up, false, {{49, 20}, {50, 20}, {51, 20}}},
        {"up", {160, 160}, Direction::Up, false, {{18, 20}, {19, 20}, {20, 20}, {21, 20}}},
        {"right", {160, 160}, Direction::Right, false, {{20, 18}, {20, 19}, {20, 20}, {20, 21}}},
        {"down", {160, 160}, Direction::Down, false, {{18, 19}, {19, 19}, {20, 19}, {21, 19}}},
        {"left", {160, 160}, Direction::Left, false, {{19, 18}, {19, 19}, {19, 20}, {19, 21}}},
        {"small up", {160, 160}, Direction::Up, true, {{19, 20}, {20, 20}}},
        {"small right", {160, 160}, Direction::Right, true, {{20, 19}, {20, 20}}},
        {"small down", {160, 160}, Direction::Down, true, {{19, 19}, {20, 19}}},
        {"small left", {160, 160}, Direction::Left, true, {{19, 19}, {19, 20}}},
        {"small left at column 0", {0, 160}, Direction::Left, true, {}},
        {"no heading", {160, 160}, Direction::None, false, {}},
    };
    // One brick in an otherwise empty field: strips that cross (20, 20) must report it there, and
    // Empty in their other cells.
    putTile("Terrain-1", 20, 20, 49);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Bullet* bullet = tankBullet(enemyOwner(), row.at, row.heading);
        // The scale is what picks the two-cell strip over the four-cell one.
        if (row.small) {
            bullet->setScale(Bullet::kSmallBulletScale);
        }
        const Bullet::FrontTiles tiles = bullet->getFrontTiles();
        Cells cells;
        for (const auto& tile : tiles) {
            cells.push_back(tile->getCell());
            const bool brick = tile->getCell() == GameCell{20, 20};
            EXPECT_EQ(tile->getKind(), brick ? TileType::Brick : TileType::Empty);
            EXPECT_EQ(tile->getX(), tile->getCell().column * 8.f);
            EXPECT_EQ(tile->getY(), tile->getCell().row * 8.f);
        }
        // Compares the order as well as the cells, since the tile rules are applied in that order.
        EXPECT_EQ(cells, row.cells);
    }
}

TEST_F(BulletStepTest, EveryFrontTileGoesToTheTileRulesAfterTheFirstStopsIt) {
    // Fills the whole strip of a bullet at column 10, using two different wall tiles in turn.
    for (int column = 8; column <= 11; ++column) {
        putTile("Terrain-1", column, 20, column % 2 == 0 ? 49 : 50);
    }
    // 157 + 3.17 = 160.17, which is in row 20, so the walls come in front only through the move:
    // tiles are looked up after moving.
    Bullet* bullet = tankBullet(enemyOwner(), {80, 157}, Direction::Up);  // (10, 20) after the move
    played_.clear();
    bullet->update(kStep);
    EXPECT_EQ(bullet->getState(), BulletState::Exploding);
    // The first wall already sets the bullet exploding, yet the other three must go as well;
    // stopping at the first hit would leave a gap one cell wide.
    for (int column = 8; column <= 11; ++column) {
        EXPECT_EQ(wallAt(column, 20), 0u) << column;
    }
    // One effect for each of the four tiles, not one for the bullet.
    EXPECT_EQ(played_, (std::vector<int>{2, 2, 2, 2}));
}

// A strip found empty is not asked again while the bullet stays in its cell; a wall put there
// since must still stop it.
TEST_F(BulletStepTest, AWallPutInFrontOfAStillBulletsEmptyStripStopsIt) {
    Bullet* bullet = tankBullet(enemyOwner(), {80, 157}, Direction::Up);  // (10, 20) after the move
    bullet->update(kStep);
    ASSERT_EQ(bullet->getState(), BulletState::Flying);
    // A step of no time leaves the bullet in its cell but still runs the tile test, so the strip
    // is the same 8 to 11 in row 20 and whatever changes next is the map alone.
    bullet->update(0.f);
    ASSERT_EQ(bullet->getState(), BulletState::Flying) << "nothing in front yet";
    // Column 11 is the far end of the strip. An answer remembered as empty has to be dropped when
    // a tile changes, or the bullet would fly through this wall.
    putTile("Terrain-1", 11, 20, 49);
    played_.clear();
    bullet->update(0.f);
    EXPECT_EQ(bullet->getState(), BulletState::Exploding);
    EXPECT_EQ(wallAt(11, 20), 0u);
}

TEST_F(BulletStepTest, BulletsOfOpposedSidesMeetAndBothExplode) {
    const struct {
        const char* what;
        Side first;
        Side second;
        bool meet;
    } rows[] = {
        {"two enemy bullets pass each other", Side::Enemy, Side::Enemy, false},
        {"a player's bullet and a boss bullet meet", Side::Player, Side::Boss, true},
        {"a boss bullet and a player's bullet meet", Side::Boss, Side::Player, true},
        {"an enemy bullet and a player's bullet meet", Side::Enemy, Side::Player, true},
        {"an enemy and a boss bullet pass", Side::Enemy, Side::Boss, false},
        {"two players' bullets pass outside the duel", Side::Player, Side::Player, false},
    };
    float x = 40.f;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Each pair gets its own column, from x = 80 to 280, so bullets still flying from an
        // earlier row cannot meet those of a later one.
        x += 40.f;
        auto make = [&](Side side, Direction heading) {
            if (side == Side::Boss) {
                return bossBullet({x, 200}, heading, 1.f);
            }
            // The cast gives both branches one type; a Player pointer and an Enemy pointer have no
            // common type in a conditional expression.
            return tankBullet(side == Side::Player ? static_cast<Tank*>(playerOwner()) : enemyOwner(), {x, 200},
                              heading);
        };
        Bullet* first = make(row.first, Direction::Up);
        Bullet* second = make(row.second, Direction::Down);
        played_.clear();
        // Only the first bullet is stepped, so its update has to explode the other one too. It
        // moves at most 3.17 points from the shared position, and the two still overlap.
        first->update(kStep);
        const BulletState expected = row.meet ? BulletState::Exploding : BulletState::Flying;
        EXPECT_EQ(first->getState(), expected);
        EXPECT_EQ(second->getState(), expected);
        // A meeting plays one effect for the pair, not one for each bullet.
        EXPECT_EQ(played_, row.meet ? std::vector<int>{4} : std::vector<int>{});
    }

    Bullet* mine = tankBullet(playerOwner(), {330, 200}, Direction::Up);
    Bullet* exploding = tankBullet(enemyOwner(), {330, 200}, Direction::Down);
    exploding->explode();
    mine->update(kStep);
    EXPECT_EQ(mine->getState(), BulletState::Flying) << "an exploding bullet no longer counts";
}

// In the level's walk a bullet meets another where that one is now: one that has moved this
// step since an earlier bullet looked at it is met at its new place.
TEST_F(BulletStepTest, InTheLevelsWalkABulletMeetsAnotherWhereItHasMovedTo) {
    // Walked first and far from the others, it looks at the climbing bullet's box before that one
    // has moved. It is there so that a box remembered from this look would be out of date when the
    // falling bullet comes to its turn.
    Bullet* looker = tankBullet(playerOwner(), {100, 100}, Direction::Right);
    Bullet* climbing = tankBullet(enemyOwner(), {200, 200}, Direction::Up);
    const float height = climbing->getBoundingBox().size.height;
    // Five points apart: the climbing bullet's step (3.17) and the falling one's together close
    // the gap, either alone does not.
    Bullet* falling = tankBullet(playerOwner(), {200, 200 + height + 5.f}, Direction::Down);
    level_->putState(Level::Playing);
    // The kind left in the queue keeps the level in Playing, without which the later checks would
    // say nothing about the walk.
    level_->queue().push_back(kBasicKind);  // the field is not won
    level_->update(kStep);
    ASSERT_EQ(level_->getState(), Level::Playing);
    EXPECT_EQ(looker->getState(), BulletState::Flying);
    EXPECT_EQ(climbing->getState(), BulletState::Exploding);
    EXPECT_EQ(falling->getState(), BulletState::Exploding);
}

// A spent bullet leaves the level's walk as the walk reaches it: a hostile one after it in the
// list, right on it, meets nothing there, whether the spent one's box was still to be read or
// was read before it left (by a bullet of the same side as the later one, elsewhere).
TEST_F(BulletStepTest, InTheLevelsWalkABulletThatLeftIsMetByNone) {
    for (const bool readBefore : {false, true}) {
        SCOPED_TRACE(readBefore ? "read before it left" : "still to be read");
        level_->getBullets().clear();
        const float y = readBefore ? 300.f : 200.f;
        // On the player's side like `later`, so it looks at the enemy's spent bullet before the
        // walk reaches and drops that one. It is far off at x = 60 and meets nothing itself.
        Bullet* early = readBefore ? tankBullet(playerOwner(), {60, y}, Direction::Right) : nullptr;
        Bullet* spent = tankBullet(enemyOwner(), {200, y}, Direction::Up);
        // Dead before the walk starts but still in the list: it is the walk that takes it out.
        spent->destroy();
        Bullet* later = tankBullet(playerOwner(), {200, y}, Direction::Left);
        level_->putState(Level::Playing);
        level_->queue().push_back(kBasicKind);
        level_->update(kStep);
        ASSERT_EQ(level_->getState(), Level::Playing);
        // The spent bullet is gone in the same walk, leaving `later` alone, or `early` and
        // `later`.
        ASSERT_EQ(level_->getBullets().size(), readBefore ? 2u : 1u) << "the spent bullet left";
        EXPECT_EQ(later->getState(), BulletState::Flying);
        if (early != nullptr) {
            EXPECT_EQ(early->getState(), BulletState::Flying);
        }
    }
}

// A bullet that exploded earlier in the walk is met by none later in it.
TEST_F(BulletStepTest, InTheLevelsWalkABulletThatExplodedIsMetByNone) {
    Bullet* mine = tankBullet(playerOwner(), {200, 200}, Direction::Up);
    Bullet* theirs = tankBullet(enemyOwner(), {200, 200}, Direction::Down);
    // Hostile to `mine` and on the same spot, so only the state `mine` has by then keeps them
    // apart. It also shows that `mine` takes one opponent: it explodes with `theirs`, which is
    // listed first, and leaves this one flying.
    Bullet* later = tankBullet(enemyOwner(), {200, 200}, Direction::Left);
    level_->putState(Level::Playing);
    level_->queue().push_back(kBasicKind);
    level_->update(kStep);
    ASSERT_EQ(level_->getState(), Level::Playing);
    EXPECT_EQ(mine->getState(), BulletState::Exploding);
    EXPECT_EQ(theirs->getState(), BulletState::Exploding);
    EXPECT_EQ(later->getState(), BulletState::Flying);
}

// The walk meets a bullet by the opacity it has now: a see-through one is met by none (it can
// still meet an opaque one itself), one made opaque again counts again.
TEST_F(BulletStepTest, InTheLevelsWalkABulletIsMetByTheOpacityItHasNow) {
    const struct {
        const char* what;
        // Applied one after the other before the walk, so the last value has to count: 0 and then
        // 255 must meet again. The 40 shows that dimming is not enough; it takes an opacity of 0
        // to be passed over.
        std::vector<std::uint8_t> opacities;  // both bullets', in turn
        bool meet;
    } rows[] = {
        {"two opaque bullets", {}, true},
        {"two see-through bullets", {0}, false},
        {"two dimmed bullets", {40}, true},
        {"two bullets made opaque again", {0, 255}, true},
    };
    level_->putState(Level::Playing);
    level_->queue().push_back(kBasicKind);
    float x = 40.f;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        x += 60.f;
        Bullet* mine = tankBullet(playerOwner(), {x, 200}, Direction::Up);
        Bullet* theirs = tankBullet(enemyOwner(), {x, 200}, Direction::Down);
        for (const std::uint8_t opacity : row.opacities) {
            mine->setOpacity(opacity);
            theirs->setOpacity(opacity);
        }
        level_->update(kStep);
        ASSERT_EQ(level_->getState(), Level::Playing);
        const BulletState expected = row.meet ? BulletState::Exploding : BulletState::Flying;
        EXPECT_EQ(mine->getState(), expected);
        EXPECT_EQ(theirs->getState(), expected);
        // The see-through pair is still flying at this point. Destroying both bullets ends each
        // row's pair before the next level update.
        mine->destroy();
        theirs->destroy();
    }
}

TEST_F(BulletStepTest, PlayersTanksTakeHostileBulletsShieldsSpendThemFriendlyOnesPass) {
    Player* target = alivePlayer({200, 200}, 1);
    // Taken once as the base line: the friendly bullet and the shielded hit must leave it
    // unchanged, and only the last bullet lowers it.
    const int health = target->getHealth();

    Bullet* friendly = tankBullet(playerOwner(), {200, 200}, Direction::Up);
    friendly->update(kStep);
    EXPECT_EQ(friendly->getState(), BulletState::Flying);
    EXPECT_EQ(target->getHealth(), health);

    // With the shield up the bullet is still used up and goes straight to Dead, but no health is
    // lost.
    target->setShield(true);
    Bullet* spent = tankBullet(enemyOwner(), {200, 200}, Direction::Up);
    spent->update(kStep);
    EXPECT_EQ(spent->getState(), BulletState::Dead);
    EXPECT_EQ(target->getHealth(), health) << "the shield takes it";

    target->setShield(false);
    // 1.9 counts as 1 point of health; rounding to the nearest would take 2.
    Bullet* hit = tankBullet(enemyOwner(), {200, 200}, Direction::Up, 1.9f);
    hit->update(kStep);
    EXPECT_EQ(hit->getState(), BulletState::Dead);
    EXPECT_EQ(target->getHealth(), health - 1) << "the damage truncated";
}

TEST_F(BulletStepTest, APlayersBulletHurtsAnEnemyAndACarrierDropsItsPickupOnTheFirstHit) {
    Enemy* carrier = listedEnemy({200, 200});  // 2 hit points
    // The pickup hangs on this flag, which the first hit clears. That is why it drops while the
    // carrier still has 1 of its 2 hit points, and why the killing hit below adds none.
    carrier->setBonus(true);
    Bullet* bullet = tankBullet(playerOwner(), {200, 200}, Direction::Up);
    played_.clear();
    bullet->update(kStep);
    EXPECT_EQ(bullet->getState(), BulletState::Dead);
    EXPECT_EQ(carrier->getHealth(), 1);
    EXPECT_EQ(carrier->getStateLive(), TankState::Alive);
    EXPECT_EQ(played_, (std::vector<int>{21, 1})) << "the hit, then the drop";
    EXPECT_FALSE(carrier->getBonus());
    ASSERT_EQ(level_->getBonuses().size(), 1u);
    Bonus* pickup = level_->getBonuses().front();
    EXPECT_TRUE(pickup->getActive());
    EXPECT_EQ(pickup->getParent(), level_->getMap());

    // The second point of damage brings the health from 1 to 0 and the carrier explodes; the count
    // of pickups must stay at one.
    Bullet* again = tankBullet(playerOwner(), {200, 200}, Direction::Up);
    again->update(kStep);
    EXPECT_EQ(carrier->getStateLive(), TankState::Exploding);
    EXPECT_EQ(level_->getBonuses().size(), 1u) << "one pickup a carrier";

    Enemy* other = listedEnemy({300, 300});
    Bullet* enemys = tankBullet(enemyOwner(), {300, 300}, Direction::Up);
    enemys->update(kStep);
    EXPECT_EQ(enemys->getState(), BulletState::Flying) << "enemies do not hurt enemies";
    EXPECT_EQ(other->getHealth(), 2);
}

TEST_F(BulletStepTest, ABulletWhoseOwnerTheLevelDroppedStillCreditsTheKill) {
    Player* owner = alivePlayer({40, 380});
    Bullet* bullet = tankBullet(owner, {200, 200}, Direction::Up);
    // The next three lines take away the level's list, the map and the pool's pending release.
    // From then on the bullet's own hold on its owner is what keeps the tank alive, so the test
    // reads it through getOwner and no longer through `owner`.
    level_->getPlayers().clear();
    owner->removeFromParent();
    engine::AutoreleasePool::current().clear();
    Enemy* enemy = listedEnemy({200, 200});
    // One hit point, so the default damage of 1 kills and the reward is due.
    enemy->setHealth(1);
    bullet->update(kStep);
    EXPECT_EQ(enemy->getStateLive(), TankState::Exploding);
    // An owner may be a boss's plain node, so it has to be cast to a Player before a score can be
    // read.
    const auto* killer = dynamic_cast<const Player*>(bullet->getOwner());
    ASSERT_NE(killer, nullptr);
    EXPECT_EQ(killer->getScore(), enemy->getReward());
}

TEST_F(BulletStepTest, TheBossesStrongestBulletPassesEverythingButPlayersTanks) {
    Enemy* enemy = listedEnemy({200, 200});
    Castle* castle = castleAt({200, 200});
    Bullet* other = tankBullet(playerOwner(), {200, 200}, Direction::Down);
    // The bullet moves 2 points to y = 202, which is row 25, and x = 200 is column 25, so its
    // strip is columns 23 to 26: steel in every cell of it.
    for (int column = 23; column <= 26; ++column) {
        putTile("Terrain-1", column, 25, 130);  // steel across its front
    }
    // Power 3 is what sets this bullet apart. It lies on an enemy, a base and a player's bullet
    // with steel in front, and must come through its step with all of them unharmed.
    Bullet* strong = bossBullet({200, 200}, Direction::Up, 3.f);
    strong->update(kStep);
    EXPECT_EQ(strong->getState(), BulletState::Flying);
    EXPECT_EQ(enemy->getHealth(), 2);
    EXPECT_EQ(castle->getState(), CastleState::Standing);
    EXPECT_EQ(other->getState(), BulletState::Flying);
    EXPECT_EQ(wallAt(24, 25), 130u);

    // Created only now, so the first step had no player's tank to hit. The second step takes the
    // bullet from 202 to 204, right onto it.
    Player* player = alivePlayer({200, 204}, 1);
    const int health = player->getHealth();
    strong->update(kStep);
    EXPECT_EQ(strong->getState(), BulletState::Dead);
    EXPECT_EQ(player->getHealth(), health - 1);
}

TEST_F(BulletStepTest, APlayersBulletBlowsUpEveryKamikazeTankUnderIt) {
    fortara_test::addSolidFrame("tank-boom-boss-factory-1.png", 16, 16);
    // The tank needs both calls: the map holds it as a child and the level's list is where a
    // bullet finds it.
    auto kamikaze = [&](const engine::Vec2& position) {
        BoomTank* tank = BoomTank::create(level_, 45, 1000);
        tank->stopAllActions();  // no glide out of a factory
        tank->setPosition(position);
        level_->getMap()->addChild(tank, 9);
        level_->addBoomTank(tank);
        return tank;
    };
    BoomTank* first = kamikaze({200, 200});
    // Close enough for its 16-point picture to overlap the first tank's, so one bullet lies over
    // both. The tank at (300, 300) is the control.
    BoomTank* second = kamikaze({204, 206});
    BoomTank* away = kamikaze({300, 300});

    Bullet* enemys = tankBullet(enemyOwner(), {200, 200}, Direction::Up);
    enemys->update(kStep);
    EXPECT_EQ(enemys->getState(), BulletState::Flying) << "only a player's bullet";
    EXPECT_EQ(first->getState(), TankState::Alive);

    Bullet* bullet = tankBullet(playerOwner(), {200, 200}, Direction::Up);
    bullet->update(kStep);
    EXPECT_EQ(bullet->getState(), BulletState::Exploding);
    EXPECT_EQ(first->getState(), TankState::Exploding);
    EXPECT_EQ(second->getState(), TankState::Exploding);
    EXPECT_EQ(away->getState(), TankState::Alive);
    // Exploding does not unlist a tank: the bullet's step changes its state and leaves the level's
    // list as it was.
    EXPECT_EQ(level_->getBoomTanks().size(), 3u);
}

TEST_F(BulletStepTest, ABulletOfAnySideDestroysAStandingBase) {
    const struct {
        const char* what;
        Side side;
    } rows[] = {{"a player's", Side::Player}, {"an enemy's", Side::Enemy}, {"a boss's", Side::Boss}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Castle* castle = castleAt({208, 24});
        Bullet* bullet = row.side == Side::Boss ? bossBullet({208, 44}, Direction::Down, 1.f)
                                                : tankBullet(row.side == Side::Player ? static_cast<Tank*>(playerOwner())
                                                                                      : enemyOwner(),
                                                             {208, 44}, Direction::Down);
        // A tank's bullet comes down to 40.83 and a boss's to 42, both near enough to touch the
        // base at y = 24. No side is spared its effect, the player's own included.
        bullet->update(kStep);
        EXPECT_EQ(castle->getState(), CastleState::Destroyed);
        EXPECT_EQ(bullet->getState(), BulletState::Dead);
        // Each row stands up a new base on the same spot, so the fallen one is taken off the map
        // first.
        castle->removeFromParent();
    }
}

TEST_F(BulletStepTest, AnExplodingBulletDiesWhenItsExplosionEnds) {
    Bullet* bullet = tankBullet(enemyOwner(), {200, 200}, Direction::Up);
    bullet->explode();
    ASSERT_NE(bullet->getExplosion(), nullptr);
    // Holds the explosion after the bullet has let go of it, so that its parent can still be read
    // at the end.
    const engine::RefPtr<Explosion> explosion(bullet->getExplosion());
    bullet->update(kStep);
    EXPECT_EQ(bullet->getPosition(), engine::Vec2(200, 200)) << "an exploding bullet stands";
    int steps = 0;
    // The frame step runs the explosion's animation and the bullet's update then notices that it
    // has ended, so both are needed in this order. The bound of 60 steps keeps an explosion that
    // never ends from hanging the test.
    while (bullet->getState() == BulletState::Exploding && steps < 60) {
        director_->stepFrame(kStep);
        bullet->update(kStep);
        ++steps;
    }
    EXPECT_EQ(bullet->getState(), BulletState::Dead);
    EXPECT_FALSE(bullet->isVisible());
    EXPECT_EQ(bullet->getExplosion(), nullptr);
    EXPECT_EQ(explosion->getParent(), nullptr);
    // 0.4 s at 60 steps a second is 24 steps; fewer would mean that the picture was cut short.
    EXPECT_GE(steps, 24) << "the explosion's 0.4 s";

    // Without its picture there is no explosion: the next step drops the bullet.
    engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName("explosion-1.png");
    Bullet* bare = tankBullet(enemyOwner(), {200, 300}, Direction::Up);
    bare->explode();
    ASSERT_EQ(bare->getExplosion(), nullptr);
    bare->update(kStep);
    EXPECT_EQ(bare->getState(), BulletState::Dead);
}

// In the level's walk an exploding bullet stays listed while its explosion shows, and leaves
// the step after it ends.
TEST_F(BulletStepTest, InTheLevelsWalkAnExplodingBulletLeavesOnceItsExplosionEnds) {
    playerOwner();  // the field is not lost
    Bullet* bullet = tankBullet(enemyOwner(), {200, 200}, Direction::Up);
    bullet->explode();
    // The level drops the bullet from its list at the end; this reference keeps it valid for the
    // checks made after that.
    const engine::RefPtr<Bullet> kept(bullet);
    level_->putState(Level::Playing);
    level_->queue().push_back(kBasicKind);
    // Reads the list anew at each call and compares pointers only, so it also works once the
    // bullet has left.
    auto listed = [&] {
        const std::vector<Bullet*>& bullets = level_->getBullets();
        return std::find(bullets.begin(), bullets.end(), bullet) != bullets.end();
    };
    int steps = 0;
    for (; steps < 60 && bullet->getState() == BulletState::Exploding; ++steps) {
        director_->stepFrame(kStep);
        level_->update(kStep);
        ASSERT_EQ(level_->getState(), Level::Playing);
        // Holds in the very step that turns the bullet Dead as well: the walk changes the state
        // and leaves the entry in place.
        EXPECT_TRUE(listed());
    }
    EXPECT_GE(steps, 24) << "the explosion's 0.4 s";
    EXPECT_EQ(bullet->getState(), BulletState::Dead);
    EXPECT_FALSE(bullet->isVisible());
    // One more walk finds the bullet already Dead and takes it out, one step after its explosion
    // ended.
    level_->update(kStep);
    EXPECT_FALSE(listed());
}

}  // namespace
}  // namespace fortara::testing
