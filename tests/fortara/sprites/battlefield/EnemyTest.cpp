// The enemy's making: stats from its row of the bot table (a damaged row plays as level 1),
// kinds outside the catalogue, where it enters, the picture-only enemy, and who carries a bonus.
#include <string>
#include <vector>

#include "BattlefieldFixture.h"
#include "fortara/sprites/map/MapTestFixture.h"

namespace fortara::testing {
namespace {

using EnemyTest = BattlefieldTest;

// The table's other rows hold 9s and this kind's row holds 1, 1, 2, 1, so a lookup in the wrong
// row shows up in the numbers. The third value is the hit points: it alone is 2, and so is the
// health expected below.
TEST_F(EnemyTest, StatsComeFromTheKindsRowOfTheBotTable) {
    nlohmann::json table = botTable(botRow(9, 9, 9, 9));
    table[kBasicKind] = botRow(1, 1, 2, 1);
    Enemy* enemy = Enemy::create(level_->getMap(), level_, kBasicKind, {208, 400}, Direction::Down, table);
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->getMoveSpeed(), 45);
    EXPECT_EQ(enemy->getSuperPowers(), 1);
    EXPECT_EQ(enemy->getBlSpeed(), 190);
    EXPECT_EQ(enemy->getHealth(), 2);
    EXPECT_EQ(enemy->getMaxHealth(), 2);
    EXPECT_EQ(enemy->getShootRate(), 1050);
    EXPECT_EQ(enemy->getReward(), 50);
    EXPECT_EQ(enemy->getSide(), Side::Enemy);
    EXPECT_EQ(enemy->getMoveAndShootInterval(), 0.35f);
    EXPECT_EQ(enemy->getParent(), level_->getMap());
    EXPECT_EQ(enemy->getLocalZOrder(), 9);
    // This enemy carries no bonus. A carrier whose blink is off shows the same gray state, as the
    // blink test below checks.
    EXPECT_EQ(enemy->getState(), engine::Scale9Sprite::State::GRAY);
    EXPECT_TRUE(enemy->getCanMoveThrough());
}

// Only the damaged field falls back to level 1; the sound fields of the row keep their values. In
// the first row Speed 2 still gives 52 while the missing HitPoint gives health 1, and in the
// second HitPoint 4 survives a Speed of text, which plays as 45.
TEST_F(EnemyTest, ADamagedRowPlaysAsLevelOneWithOneErrorLine) {
    const struct {
        const char* what;
        nlohmann::json row;
        int moveSpeed;
        int health;
        int shootRate;
    } rows[] = {
        {"a field missing", {{"Speed", 2}, {"Power", 1}, {"ShootRate", 1}}, 52, 1, 1050},
        {"a field of text", {{"Speed", "fast"}, {"Power", 1}, {"HitPoint", 4}, {"ShootRate", 1}}, 45, 4, 1050},
        {"a fraction", {{"Speed", 1}, {"Power", 1}, {"HitPoint", 2}, {"ShootRate", 2.5}}, 45, 2, 1050},
        {"no row at all", nullptr, 45, 1, 1050},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        nlohmann::json table = botTable(botRow(9, 9, 9, 9));
        // For the last case the row is JSON null: the key is there but holds no object. Every
        // value then comes from level 1, still with a single error line rather than one for each
        // field.
        table[kBasicKind] = row.row;
        // Declared inside the loop and before the enemy is made, so each count covers one row of
        // cases alone.
        ErrorLines errors;
        Enemy* enemy = Enemy::create(level_->getMap(), level_, kBasicKind, {208, 400}, Direction::Down, table);
        ASSERT_NE(enemy, nullptr);
        EXPECT_EQ(enemy->getMoveSpeed(), row.moveSpeed);
        EXPECT_EQ(enemy->getHealth(), row.health);
        EXPECT_EQ(enemy->getShootRate(), row.shootRate);
        EXPECT_EQ(errors.lines.size(), 1u);
    }
    // A table that is no table at all.
    ErrorLines errors;
    // The text "0" converts to a JSON string, so there are no rows to look up and the whole enemy
    // plays at level 1.
    Enemy* enemy = Enemy::create(level_->getMap(), level_, kBasicKind, {208, 400}, Direction::Down, "0");
    ASSERT_NE(enemy, nullptr);
    // All level 1 earns 40, where the row with 2 hit points in the first test earned 50.
    EXPECT_EQ(enemy->getReward(), 40);
    EXPECT_EQ(errors.lines.size(), 1u);
}

// A bad index must not stop the spawn: the enemy is still made, as kind 0, and the log names the
// index that was asked for.
TEST_F(EnemyTest, AKindOutsideTheCatalogueBecomesKindZero) {
    for (const int kind : {-1, 25}) {
        // The log keeps growing from one pass to the next, so only lines added after this point
        // are searched; an older line cannot satisfy the check.
        const std::size_t before = crashLines().size();
        Enemy* enemy = Enemy::create(level_->getMap(), level_, kind, {208, 400}, Direction::Down,
                                     botTable(botRow(1, 1, 1, 1)));
        ASSERT_NE(enemy, nullptr);
        EXPECT_EQ(enemy->getIndexConfig(), 0) << kind;
        const auto lines = crashLines();
        bool named = false;
        for (std::size_t i = before; i < lines.size(); ++i) {
            named |= lines[i].find("Enemy::init index out of rank " + std::to_string(kind)) != std::string::npos;
        }
        EXPECT_TRUE(named) << kind;
    }
}

// Entry points lie 16 points inside the field, and the start is 32 points further out across the
// nearest edge: 400 + 32 = 432 at the top, 16 - 32 = -16 at the left or bottom.
TEST_F(EnemyTest, AnEnemyEntersFromJustOutsideItsEdge) {
    const struct {
        engine::Vec2 entry;
        engine::Vec2 start;
        Direction heading;
    } rows[] = {
        {{208, 400}, {208, 432}, Direction::Down},
        {{16, 208}, {-16, 208}, Direction::Right},
        {{400, 208}, {432, 208}, Direction::Left},
        {{208, 16}, {208, -16}, Direction::Up},  // the bottom row, which the spawner heads up
        {{16, 400}, {16, 432}, Direction::Down},  // a corner: the top row first
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.entry.x << ", " << row.entry.y);
        // The heading passed is Left in every row, so except for the right edge, where Left is
        // also the answer, an enemy that kept its argument would fail.
        Enemy* enemy = Enemy::create(level_->getMap(), level_, kBasicKind, row.entry, Direction::Left,
                                     botTable(botRow(1, 1, 1, 1)));
        ASSERT_NE(enemy, nullptr);
        EXPECT_EQ(enemy->getPosition(), row.start);
        EXPECT_EQ(enemy->getDirection(), row.heading);
        // The next move has to agree with the heading, or the enemy would turn away before it had
        // come onto the field.
        EXPECT_EQ(enemy->getNextMove(), row.heading);
    }
    // On no edge: left where it was made, with the heading it was given.
    Enemy* lost = Enemy::create(level_->getMap(), level_, kBasicKind, {200, 200}, Direction::Left,
                                botTable(botRow(1, 1, 1, 1)));
    // The entry point (200, 200) is not applied either: the node stays at its origin.
    EXPECT_EQ(lost->getPosition(), engine::Vec2::ZERO);
    EXPECT_EQ(lost->getDirection(), Direction::Left);
}

TEST_F(EnemyTest, APictureOnlyEnemyIsAliveAtOnceFacingUp) {
    // This form of create takes a parent, a kind, a position and the table, but no level and no
    // heading. With a null parent the enemy is attached to nothing, so these checks must hold
    // without a map.
    Enemy* picture = Enemy::create(nullptr, 23, {40, 60}, botTable(botRow(1, 1, 1, 1)));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getLevel(), nullptr);
    // No update has run yet. An enemy on the field becomes alive only after some frames, as the
    // blink test below shows.
    EXPECT_EQ(picture->getStateLive(), TankState::Alive);
    EXPECT_EQ(picture->getDirection(), Direction::Up);
    EXPECT_EQ(picture->getPosition(), engine::Vec2(40, 60));
    EXPECT_TRUE(shows(*picture, tankFrame(23, 0, 1)));
    EXPECT_FALSE(picture->getBonus());
    EXPECT_EQ(picture->getParent(), nullptr);
}

// Three conditions must hold together: the field has at least one enemy, none of them carries, and
// the number left in the queue divides by six. So 12 and 0 pass, 13 does not, and an empty field
// gives no carrier even with 12 left.
TEST_F(EnemyTest, OneNewEnemyInSixCarriesABonusWhileNoneOnTheFieldDoes) {
    const struct {
        const char* what;
        int onField;
        bool carrierOnField;
        std::size_t left;
        bool carries;
    } rows[] = {
        {"an empty field", 0, false, 12, false},
        {"enemies, none carrying, 12 left", 2, false, 12, true},
        {"enemies, none carrying, 13 left", 2, false, 13, false},
        {"enemies, none carrying, 0 left", 1, false, 0, true},
        {"a carrier on the field", 2, true, 12, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Enemies listed by the previous row would otherwise count as being on the field, and a
        // carrier among them would block the bonus.
        level_->getEnemies().clear();
        for (int i = 0; i < row.onField; ++i) {
            // At most the first enemy carries, so the last row has one carrier beside a plain
            // enemy.
            listedEnemy({100.f + 40.f * static_cast<float>(i), 100.f})->setBonus(row.carrierOnField && i == 0);
        }
        // The length of the queue is the "left" of the row; it is set just before the enemy is
        // made because the bonus is decided during creation.
        level_->queue().assign(row.left, kBasicKind);
        Enemy* enemy = Enemy::create(level_->getMap(), level_, kBasicKind, {208, 400}, Direction::Down,
                                     botTable(botRow(1, 1, 1, 1)));
        EXPECT_EQ(enemy->getBonus(), row.carries);
    }
}

TEST_F(EnemyTest, ACarrierBlinksOnceAliveAndTheHitFlashesRed) {
    level_->getEnemies().clear();
    // One plain enemy on the field and six in the queue meet the conditions for a bonus, which the
    // assertion on the carrier confirms before anything else is tested.
    listedEnemy({100, 100});
    level_->queue().assign(6, kBasicKind);
    Enemy* carrier = Enemy::create(level_->getMap(), level_, kBasicKind, {208, 400}, Direction::Down,
                                   botTable(botRow(1, 1, 3, 1)));
    ASSERT_TRUE(carrier->getBonus());
    carrier->update(1.f / 60.f);
    frames(2);
    ASSERT_EQ(carrier->getStateLive(), TankState::Alive);
    EXPECT_TRUE(carrier->getBlinkOn()) << "the first tick";
    // A whole number here counts frames, not seconds: 21 frames at 60 a second are 0.35 s, just
    // past the third of a second after which the blink turns off.
    frames(21);
    EXPECT_FALSE(carrier->getBlinkOn()) << "a third of a second later";
    carrier->setupSprite();
    EXPECT_EQ(carrier->getState(), engine::Scale9Sprite::State::GRAY);

    carrier->warningBulletImpact();
    // Comparing the whole list shows that the hit played exactly one sound and that nothing before
    // it played any.
    EXPECT_EQ(played_, std::vector<int>{21});
    frames(8);
    EXPECT_TRUE(carrier->getHitTint());
    EXPECT_EQ(carrier->getColor(), engine::Color3B::RED);
    // Eight frames after the hit the tint is on; seven more make 15, by which time it is off and
    // the colour is back to white.
    frames(7);
    EXPECT_FALSE(carrier->getHitTint());
    EXPECT_EQ(carrier->getColor(), engine::Color3B::WHITE);

    // A hit after the flash ended flashes again; one while it runs gets a flash of its own.
    carrier->warningBulletImpact();
    frames(8);
    EXPECT_TRUE(carrier->getHitTint()) << "the second hit";
    // The third hit lands 8 frames after the second, while that flash still runs. Five frames
    // later the second is at 13 and has cleared the tint; three more bring the third to its own
    // frame 8, tinted again; six more bring it to 14, ended.
    carrier->warningBulletImpact();
    frames(5);
    EXPECT_FALSE(carrier->getHitTint()) << "the second hit's flash ended";
    frames(3);
    EXPECT_TRUE(carrier->getHitTint()) << "the third hit's own flash";
    frames(6);
    EXPECT_FALSE(carrier->getHitTint());
    EXPECT_EQ(carrier->getColor(), engine::Color3B::WHITE);
}

}  // namespace
}  // namespace fortara::testing
