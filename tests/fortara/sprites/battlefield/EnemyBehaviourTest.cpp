// The enemy's behaviour: its heading decision with the C generator seeded, its movement step
// (walls, clamps, the health bar, treads, passing through tanks, the base), turning round to
// face a player's tank close behind by difficulty, the decision timer on the manual clock with
// its shots, and online the master's position messages and the partner's passive copy.
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "PlayerFixture.h"
#include "StagekitUtils.h"
#include "constants/Difficulty.h"
#include "managers/Preferences.h"
#include "online/ServerConnector.h"
#include "sfs2x/data/SFSDataType.h"
#include "sfs2x/util/ClientTestControl.h"
#include "sprites/HealthBar.h"
#include "sprites/bullets/Bullet.h"

namespace fortara::testing {
namespace {

using Sfs2X::Util::ClientTestControl;
using Sfs2X::Util::RecordedRequest;

constexpr Direction kUp = Direction::Up;
constexpr Direction kRight = Direction::Right;
constexpr Direction kDown = Direction::Down;
constexpr Direction kLeft = Direction::Left;
constexpr Direction kNone = Direction::None;

float unit(int value) {
    return StagekitUtils::unitFromRandomValue(value);
}

// The C generator's first values from a seed; the generator is left seeded with it.
std::vector<int> drawsFrom(unsigned seed, int count) {
    std::srand(seed);
    std::vector<int> draws;
    for (int i = 0; i < count; ++i) {
        draws.push_back(std::rand());
    }
    std::srand(seed);
    return draws;
}

// The first seed whose first draws please `wanted`, seeded; its first draws.
std::vector<int> seedWhere(const std::function<bool(const std::vector<int>&)>& wanted, int count = 6) {
    for (unsigned seed = 1; seed < 100000; ++seed) {
        std::vector<int> draws = drawsFrom(seed, count);
        if (wanted(draws)) {
            return draws;
        }
    }
    ADD_FAILURE() << "no seed found";
    return std::vector<int>(static_cast<std::size_t>(count), 0);
}

// The decision's options once `heading` is taken out, in their order.
Direction otherOption(Direction heading, int draw) {
    std::vector<Direction> options = {kUp, kRight, kDown, kLeft, kNone};
    options.erase(std::find(options.begin(), options.end(), heading));
    return options[static_cast<std::size_t>(draw % 4)];
}

Direction oppositeOf(Direction heading) {
    return static_cast<Direction>((static_cast<int>(heading) + 2) % 4);
}

class EnemyBehaviourTest : public PlayerTest {
protected:
    // The basic kind moves 45 points a second.
    static constexpr float kSpeed = 45.f;

    void SetUp() override {
        PlayerTest::SetUp();
        setDifficulty(Difficulty::Easy);
    }

    static void setDifficulty(Difficulty difficulty) { qv::set<saved::ChosenDifficulty>(difficulty); }

    // Where a brick, steel, water or second-wall tile goes, by the tile map's layers.
    struct Tile {
        const char* layer;
        std::uint32_t gid;
    };
    static constexpr Tile kBrick{"Terrain-1", 33};
    static constexpr Tile kSteel{"Terrain-1", 129};
    static constexpr Tile kWater{"Terrain-0", 192};
    static constexpr Tile kSecondWall{"Terrain-1-a", 5};

    // An enemy at (208, 208) (cell 26, 26) heading up reads its front tiles in row 28,
    // columns 24 to 27.
    static constexpr int kFrontColumn = 25;
    static constexpr int kFrontRow = 28;

    // A player's tank, alive; making it lists it on the level.
    Player* listedPlayer(const engine::Vec2& position) { return alivePlayer(position); }
    void clearField() {
        for (Enemy* enemy : level_->getEnemies()) {
            enemy->removeFromParent();
        }
        for (Player* player : level_->getPlayers()) {
            player->removeFromParent();
        }
        level_->getEnemies().clear();
        level_->getPlayers().clear();
        level_->getBullets().clear();
    }
    // The enemy's moving heading and its drawn heading.
    static void head(Enemy* enemy, Direction heading) {
        enemy->setDirection(heading);
        enemy->setNextMove(heading);
    }
};

// ---------------------------------------------------------------------------------------------
// the decision

TEST_F(EnemyBehaviourTest, TheMoveDecisionByWhatBlocksTheEnemy) {
    enum class Answer { None, Keeps, TurnsOnFirstDraw, TurnsOnSecondDraw };
    enum class Other { Nothing, AlivePlayer, ExplodingPlayer, AliveEnemy };
    const auto keepDraw = [](const std::vector<int>& d) { return unit(d[0]) >= 0.4f; };
    const auto turnDraw = [](const std::vector<int>& d) { return unit(d[0]) < 0.4f; };
    const auto standStillDraw = [](const std::vector<int>& d) { return unit(d[0]) >= 0.4f && d[0] % 4 == 3; };
    const struct {
        const char* what;
        engine::Vec2 position;
        std::optional<Tile> ahead;
        Other other;
        TankState state;
        std::function<bool(const std::vector<int>&)> seed;
        Answer answer;
        int drawsUsed;
    } rows[] = {
        {"not alive", {208, 208}, std::nullopt, Other::Nothing, TankState::Exploding, keepDraw, Answer::None, 0},
        {"free, keeps its heading", {208, 208}, std::nullopt, Other::Nothing, TankState::Alive, keepDraw,
         Answer::Keeps, 1},
        {"free, turns at random", {208, 208}, std::nullopt, Other::Nothing, TankState::Alive, turnDraw,
         Answer::TurnsOnSecondDraw, 2},
        {"brick ahead", {208, 208}, kBrick, Other::Nothing, TankState::Alive, keepDraw, Answer::TurnsOnFirstDraw, 1},
        {"steel ahead", {208, 208}, kSteel, Other::Nothing, TankState::Alive, keepDraw, Answer::TurnsOnFirstDraw, 1},
        {"water ahead", {208, 208}, kWater, Other::Nothing, TankState::Alive, keepDraw, Answer::TurnsOnFirstDraw, 1},
        {"blocked, stands still", {208, 208}, kBrick, Other::Nothing, TankState::Alive, standStillDraw,
         Answer::TurnsOnFirstDraw, 1},
        {"the second wall ahead does not block", {208, 208}, kSecondWall, Other::Nothing, TankState::Alive, keepDraw,
         Answer::Keeps, 1},
        {"box left of the field", {10, 208}, std::nullopt, Other::Nothing, TankState::Alive, keepDraw,
         Answer::TurnsOnFirstDraw, 1},
        {"box below the field", {208, 12}, std::nullopt, Other::Nothing, TankState::Alive, keepDraw,
         Answer::TurnsOnFirstDraw, 1},
        {"box origin beyond 400", {417, 208}, std::nullopt, Other::Nothing, TankState::Alive, keepDraw,
         Answer::TurnsOnFirstDraw, 1},
        {"box origin at 400 is on the field", {208, 416}, std::nullopt, Other::Nothing, TankState::Alive, keepDraw,
         Answer::Keeps, 1},
        {"an alive player's tank overlapping", {208, 208}, std::nullopt, Other::AlivePlayer, TankState::Alive,
         keepDraw, Answer::TurnsOnFirstDraw, 1},
        {"an exploding player's tank overlapping", {208, 208}, std::nullopt, Other::ExplodingPlayer, TankState::Alive,
         keepDraw, Answer::Keeps, 1},
        {"another alive enemy overlapping", {208, 208}, std::nullopt, Other::AliveEnemy, TankState::Alive, keepDraw,
         Answer::TurnsOnFirstDraw, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        clearField();
        Enemy* enemy = listedEnemy(row.position, kUp);
        enemy->setStateLive(row.state);
        if (row.ahead) {
            putTile(row.ahead->layer, kFrontColumn, kFrontRow, row.ahead->gid);
        }
        if (row.other == Other::AlivePlayer || row.other == Other::ExplodingPlayer) {
            listedPlayer(row.position + engine::Vec2(20, 0))
                ->setStateLive(row.other == Other::AlivePlayer ? TankState::Alive : TankState::Exploding);
        } else if (row.other == Other::AliveEnemy) {
            listedEnemy(row.position + engine::Vec2(0, 20));
        }
        const std::vector<int> draws = seedWhere(row.seed);
        const Direction answer = enemy->getMoveDecision();
        switch (row.answer) {
            case Answer::None: EXPECT_EQ(answer, kNone); break;
            case Answer::Keeps: EXPECT_EQ(answer, kUp); break;
            case Answer::TurnsOnFirstDraw: EXPECT_EQ(answer, otherOption(kUp, draws[0])); break;
            case Answer::TurnsOnSecondDraw: EXPECT_EQ(answer, otherOption(kUp, draws[1])); break;
        }
        EXPECT_EQ(std::rand(), draws[static_cast<std::size_t>(row.drawsUsed)]) << "draws used";
        if (row.ahead) {
            putTile(row.ahead->layer, kFrontColumn, kFrontRow, 0);
        }
    }
}

TEST_F(EnemyBehaviourTest, NoHeadingFirstTakesOneOfTheFiveOptions) {
    // Options [up, right, down, left, none]; the draw picks right, then the free enemy keeps it.
    const std::vector<int> draws =
        seedWhere([](const std::vector<int>& d) { return d[0] % 5 == 1 && unit(d[1]) >= 0.4f; });
    Enemy* enemy = listedEnemy({208, 208}, kNone);
    EXPECT_EQ(enemy->getMoveDecision(), kRight);
    EXPECT_EQ(enemy->getDirection(), kRight);
    EXPECT_EQ(std::rand(), draws[2]);

    // Drawn "none" again: none is taken out, and the random turn picks among the four headings.
    const std::vector<int> still =
        seedWhere([](const std::vector<int>& d) { return d[0] % 5 == 4 && unit(d[1]) < 0.4f; });
    enemy->setDirection(kNone);
    EXPECT_EQ(enemy->getMoveDecision(), otherOption(kNone, still[2]));
}

// ---------------------------------------------------------------------------------------------
// the movement step

TEST_F(EnemyBehaviourTest, AWallAheadStopsTheStepAndTheEnemyDecidesAgainAtOnce) {
    const struct {
        const char* what;
        std::optional<Tile> ahead;
        bool moves;
        bool turns;  // the new decision turns it (the second wall does not count as blocked)
    } rows[] = {
        {"open ground", std::nullopt, true, false},
        {"brick", kBrick, false, true},
        {"steel", kSteel, false, true},
        {"water", kWater, false, true},
        {"the second wall", kSecondWall, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        clearField();
        Enemy* enemy = listedEnemy({208, 208}, kUp);
        head(enemy, kUp);
        if (row.ahead) {
            putTile(row.ahead->layer, kFrontColumn, kFrontRow, row.ahead->gid);
        }
        const std::vector<int> draws = seedWhere([](const std::vector<int>& d) { return unit(d[0]) >= 0.4f; });
        enemy->move(kStep);
        EXPECT_FLOAT_EQ(enemy->getPositionY(), row.moves ? 208.f + kSpeed * kStep : 208.f);
        EXPECT_EQ(enemy->getNextMove(), row.turns ? otherOption(kUp, draws[0]) : kUp);
        // A decision draws once here; a step that moves draws nothing.
        EXPECT_EQ(std::rand(), draws[row.moves ? 0 : 1]);
        if (row.ahead) {
            putTile(row.ahead->layer, kFrontColumn, kFrontRow, 0);
        }
    }
}

TEST_F(EnemyBehaviourTest, TheClampsKeepItInsideAndTheBarLowersExactlyAtTheTop) {
    const float dt = 0.5f;  // 22.5 points
    const struct {
        const char* what;
        Direction heading;
        engine::Vec2 from;
        engine::Vec2 to;
        bool lowered;
    } rows[] = {
        {"up to the top", kUp, {208, 395}, {208, 400}, true},
        {"up, short of the top", kUp, {208, 300}, {208, 322.5f}, false},
        {"right to the edge", kRight, {395, 208}, {400, 208}, false},
        {"down to the bottom", kDown, {208, 20}, {208, 16}, false},
        {"left to the edge", kLeft, {20, 208}, {16, 208}, false},
        {"along the top row", kRight, {100, 400}, {122.5f, 400}, true},
        {"down from the top row", kDown, {208, 400}, {208, 377.5f}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        clearField();
        Enemy* enemy = listedEnemy(row.from, row.heading);
        head(enemy, row.heading);
        enemy->setupSprite();
        ASSERT_NE(enemy->getHealthBar(), nullptr);
        enemy->getHealthBar()->updatePosition(!row.lowered);
        enemy->move(dt);
        EXPECT_FLOAT_EQ(enemy->getPositionX(), row.to.x);
        EXPECT_FLOAT_EQ(enemy->getPositionY(), row.to.y);
        EXPECT_EQ(enemy->getHealthBar()->isLowered(), row.lowered);
    }
}

TEST_F(EnemyBehaviourTest, TheTreadAlternatesWhileTheHeadingHoldsAndANewHeadingTurnsWithTheSnap) {
    Enemy* enemy = listedEnemy({203, 197}, kUp);
    head(enemy, kUp);
    for (const int tread : {2, 1, 2}) {
        enemy->move(kStep);
        EXPECT_TRUE(shows(*enemy, tankFrame(kBasicKind, 0, tread))) << tread;
    }
    const float y = enemy->getPositionY();
    enemy->setNextMove(kRight);
    enemy->move(kStep);
    EXPECT_EQ(enemy->getDirection(), kRight);
    EXPECT_TRUE(shows(*enemy, tankFrame(kBasicKind, 1, 2))) << "the tread frame is kept by a turn";
    // Snapped to the 16-point grid, then one step right.
    EXPECT_FLOAT_EQ(enemy->getPositionX(), 208.f + kSpeed * kStep);
    EXPECT_FLOAT_EQ(enemy->getPositionY(), 16.f * std::round(std::trunc(y) / 16.f));
}

TEST_F(EnemyBehaviourTest, AFrozenOrParalysedOrHeadinglessEnemyStaysPut) {
    const struct {
        const char* what;
        std::function<void(Enemy*)> make;
    } rows[] = {
        {"frozen", [](Enemy* e) { e->setPaused(true); }},
        {"paralysed", [](Enemy* e) { e->setParalised(true); }},
        {"no next move", [](Enemy* e) { e->setNextMove(kNone); }},
        {"spawning", [](Enemy* e) { e->setStateLive(TankState::Spawning); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        clearField();
        Enemy* enemy = listedEnemy({208, 208}, kUp);
        head(enemy, kUp);
        row.make(enemy);
        enemy->move(kStep);
        EXPECT_EQ(enemy->getPosition(), engine::Vec2(208, 208));
    }
}

TEST_F(EnemyBehaviourTest, ANewEnemyDrivesThroughTanksUntilItsNextBoxIsClearThenTheyBlockItForGood) {
    for (const bool player : {true, false}) {
        SCOPED_TRACE(player ? "a player's tank" : "an enemy");
        clearField();
        // The other tank's box spans y 204 to 236.
        if (player) {
            listedPlayer({208, 220});
        } else {
            listedEnemy({208, 220}, kUp);
        }
        Enemy* enemy = listedEnemy({208, 200}, kUp);
        head(enemy, kUp);
        const float dt = 0.2f;  // 9 points a step
        int steps = 0;
        while (enemy->getCanMoveThrough() && steps < 20) {
            const float before = enemy->getPositionY();
            const bool nextBoxClear = before + kSpeed * dt - 16.f >= 236.f;
            enemy->move(dt);
            ++steps;
            EXPECT_FLOAT_EQ(enemy->getPositionY(), before + kSpeed * dt) << "it drives on through";
            EXPECT_EQ(enemy->getCanMoveThrough(), !nextBoxClear) << steps;
        }
        EXPECT_FALSE(enemy->getCanMoveThrough());
        // Targets 209 to 245 overlap the other box; at 254 the boxes only touch.
        EXPECT_EQ(steps, 6);
        // Back down into the other tank: blocked now.
        head(enemy, kDown);
        const engine::Vec2 at = enemy->getPosition();
        enemy->move(dt);
        EXPECT_EQ(enemy->getPosition(), at);
        EXPECT_FALSE(enemy->getCanMoveThrough());
    }
}

TEST_F(EnemyBehaviourTest, TheBaseStopsItEvenWhileItMayDriveThroughTanks) {
    castleAt({208, 16});
    Enemy* enemy = listedEnemy({208, 48}, kDown);
    head(enemy, kDown);
    ASSERT_TRUE(enemy->getCanMoveThrough());
    enemy->move(kStep);
    EXPECT_EQ(enemy->getPosition(), engine::Vec2(208, 48)) << "the base's box is just below";
    EXPECT_TRUE(enemy->getCanMoveThrough()) << "a step the base stops does not end passing through";
}

TEST_F(EnemyBehaviourTest, AnEnemyEnteringAtTheTopDrivesInBeforeItsFirstDecision) {
    const struct {
        const char* what;
        int wallRow;
        float travelled;
    } rows[] = {
        // 29 steps of 0.75 points after the one that spawns it.
        {"open map", -1, 29 * 0.75f},
        {"a brick in row 51 stops it at once", 51, 0.f},
        // Row 50 comes ahead once the centre is below 428 (cell 53).
        {"a brick in row 50 stops it six steps in", 50, 6 * 0.75f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        clearField();
        if (row.wallRow >= 0) {
            putTile(kBrick.layer, 207 / 8, row.wallRow, kBrick.gid);
        }
        Enemy* enemy =
            Enemy::create(level_->getMap(), level_, kBasicKind, {208, 400}, kLeft, botTable(botRow(1, 1, 2, 1)));
        ASSERT_NE(enemy, nullptr);
        level_->getEnemies().push_back(enemy);
        EXPECT_EQ(enemy->getPosition(), engine::Vec2(208, 432));
        EXPECT_EQ(enemy->getNextMove(), kDown);
        // Half a second of steps, well before the first timer decision at 1.35 s, up to the
        // first brick ahead (where it decides again and may go anywhere).
        for (int i = 0; i < 30 && enemy->getNextMove() == kDown; ++i) {
            enemy->update(kStep);
            director_->stepFrame(kStep);
        }
        EXPECT_FLOAT_EQ(432.f - enemy->getPositionY(), row.travelled);
        EXPECT_EQ(enemy->getNextMove() == kDown, row.wallRow < 0) << "a decision only at a brick";
        if (row.wallRow >= 0) {
            putTile(kBrick.layer, 207 / 8, row.wallRow, 0);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// a player's tank behind

TEST_F(EnemyBehaviourTest, APlayersTankCloseBehindTurnsItRoundByDifficulty) {
    const Difficulty easy = Difficulty::Easy;
    const Difficulty medium = Difficulty::Medium;
    const Difficulty hard = Difficulty::Hard;
    // `gap`: from the enemy's back edge to the player's near edge; `aside`: the player's offset
    // across the heading (the strips cover one half of the enemy).
    const struct {
        Difficulty difficulty;
        Direction heading;
        float gap;
        float aside;
        bool turns;
    } rows[] = {
        {easy, kUp, 0, 0, false},      {easy, kLeft, 10, 0, false},    {medium, kUp, 40, 0, true},
        {medium, kUp, 60, 0, false},   {medium, kDown, 40, 0, true},   {medium, kLeft, 49, 0, true},
        {medium, kRight, 51, 0, false}, {hard, kUp, 90, 0, true},      {hard, kDown, 99, 0, true},
        {hard, kLeft, 60, 0, true},    {hard, kRight, 90, 0, true},    {hard, kRight, 110, 0, false},
        {hard, kUp, 40, 20, false},    {hard, kUp, 40, -20, true},     {hard, kLeft, 40, 20, false},
        {hard, kRight, 40, 20, true},  {hard, kRight, 40, -20, false}, {hard, kDown, 40, 20, true},
        {hard, kDown, 40, -20, false},
    };
    const engine::Vec2 centre(208, 208);
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "difficulty " << static_cast<int>(row.difficulty) << " heading "
                                          << static_cast<int>(row.heading) << " gap " << row.gap << " aside "
                                          << row.aside);
        clearField();
        setDifficulty(row.difficulty);
        const engine::Vec2 back = Tank::stepOf(oppositeOf(row.heading), 32.f + row.gap);
        const engine::Vec2 across = Tank::stepOf(static_cast<Direction>((static_cast<int>(row.heading) + 1) % 4),
                                                 row.aside);
        listedPlayer(centre + back + across);
        Enemy* enemy = listedEnemy(centre, row.heading);
        head(enemy, row.heading);
        enemy->move(kStep);
        EXPECT_EQ(enemy->getDirection(), row.turns ? oppositeOf(row.heading) : row.heading);
        EXPECT_EQ(enemy->getNextMove(), row.heading) << "the next move is kept";
        EXPECT_EQ(enemy->getPosition(), centre + Tank::stepOf(row.heading, kSpeed * kStep))
            << "it still steps along its next move";
    }
}

TEST_F(EnemyBehaviourTest, ATurnedEnemyTurnsBackAtTheNextStepAndAroundAgain) {
    setDifficulty(Difficulty::Hard);
    Player* player = listedPlayer({208, 140});
    Enemy* enemy = listedEnemy({208, 208}, kUp);
    head(enemy, kUp);
    enemy->move(kStep);
    EXPECT_EQ(enemy->getDirection(), kDown);
    // Its shot in between faces the player.
    ASSERT_TRUE(enemy->fire(false, false));
    EXPECT_EQ(level_->getBullets().back()->getDirection(), kDown);
    enemy->move(kStep);
    EXPECT_EQ(enemy->getDirection(), kDown) << "turned back to its move, then round again";
    player->setStateLive(TankState::Exploding);
    enemy->move(kStep);
    EXPECT_EQ(enemy->getDirection(), kUp);
}

// ---------------------------------------------------------------------------------------------
// the decision timer

class EnemyTimerTest : public EnemyBehaviourTest {
protected:
    // Steps frames until the enemy's next decision (nextMove leaves its heading: the enemy is
    // held in place facing a brick, so every decision turns it); the seconds taken. The fixed
    // step's frames, each stepping the enemy as the level does.
    float untilDecision(Enemy* enemy, float limit = 3.f) {
        float elapsed = 0.f;
        while (elapsed < limit) {
            enemy->update(kStep);
            director_->stepFrame(kStep);
            elapsed += kStep;
            if (enemy->getNextMove() != enemy->getDirection()) {
                lastDecision_ = enemy->getNextMove();
                enemy->setNextMove(enemy->getDirection());
                return elapsed;
            }
        }
        return -1.f;
    }
    // A spawned enemy at (208, 208) facing a brick, held in place.
    Enemy* heldEnemy(Level* level) {
        putTile(kBrick.layer, kFrontColumn, kFrontRow, kBrick.gid);
        Enemy* enemy = Enemy::create(level->getMap(), level, kBasicKind, {208, 400}, kDown,
                                     botTable(botRow(1, 1, 2, 1)));
        EXPECT_NE(enemy, nullptr);
        level->getEnemies().push_back(enemy);
        enemy->setPosition({208, 208});
        head(enemy, kUp);
        enemy->setParalised(true);
        return enemy;
    }

    Direction lastDecision_ = Direction::None;
};

TEST_F(EnemyTimerTest, TheTimerStartsOneSecondAfterCreationAndTicksEveryInterval) {
    Enemy* enemy = heldEnemy(level_);
    // One frame of slack: an action added in a frame first steps in the next one.
    EXPECT_NEAR(untilDecision(enemy), 1.35f, 2 * kStep);
    EXPECT_NEAR(untilDecision(enemy), 0.35f, 1.5f * kStep);
    EXPECT_NEAR(untilDecision(enemy), 0.35f, 1.5f * kStep);
}

TEST_F(EnemyTimerTest, ATickFiresOnItsDrawWhenTheIntervalAllowsAndAFrozenEnemyOnlyDecides) {
    // A blocked enemy's tick draws twice: its decision, then whether it fires.
    const std::vector<int> draws = seedWhere(
        [](const std::vector<int>& d) {
            return unit(d[1]) < 0.4f && unit(d[3]) >= 0.4f && unit(d[5]) < 0.4f && unit(d[7]) < 0.4f;
        },
        8);
    Enemy* enemy = heldEnemy(level_);
    const struct {
        const char* what;
        std::int64_t msBefore;
        std::size_t bullets;
    } ticks[] = {
        {"fires", 0, 1},
        {"its draw says no", 2000, 1},
        {"fires again", 2000, 2},
        {"within its fire interval", 100, 2},
    };
    for (const auto& tick : ticks) {
        SCOPED_TRACE(tick.what);
        advanceMs(tick.msBefore);
        ASSERT_GT(untilDecision(enemy), 0.f);
        EXPECT_EQ(level_->getBullets().size(), tick.bullets);
    }

    // Frozen: the ticks go on deciding, with draws that would fire, and nothing is shot.
    seedWhere([](const std::vector<int>& d) { return unit(d[1]) < 0.4f && unit(d[3]) < 0.4f; }, 4);
    enemy->setParalised(false);
    enemy->setPaused(true);
    for (int i = 0; i < 2; ++i) {
        advanceMs(2000);
        ASSERT_GT(untilDecision(enemy), 0.f) << "a frozen enemy keeps deciding";
        EXPECT_EQ(enemy->getPosition(), engine::Vec2(208, 208));
    }
    EXPECT_EQ(level_->getBullets().size(), 2u);
}

// ---------------------------------------------------------------------------------------------
// a path of waypoints

TEST_F(EnemyBehaviourTest, APathIsARunOfSpeedStepsAndNoSpeedGivesNone) {
    Enemy* enemy = listedEnemy({208, 208}, kUp);
    for (const int speed : {0, -5}) {
        enemy->setMoveSpeed(speed);
        EXPECT_TRUE(enemy->generatePath(kUp, true).empty()) << speed;
    }
    // On the grid in the open: up is taken; the run is (draw mod 26) x 8 + 8 points.
    enemy->setMoveSpeed(10);
    const std::vector<int> draws = seedWhere([](const std::vector<int>& d) { return d[0] % 26 == 5; });
    const std::vector<engine::Vec2> path = enemy->generatePath(kUp, true);
    ASSERT_EQ(path.size(), 4u);  // 48 points: 10, 20, 30, 40
    EXPECT_EQ(path.front(), engine::Vec2(208, 218));
    EXPECT_EQ(path.back(), engine::Vec2(208, 248));
    EXPECT_EQ(std::rand(), draws[1]);
    // At the top margin up is refused: the first perpendicular heading, right, is taken.
    enemy->setPosition({208, 408});
    enemy->generatePath(kUp, false);
    EXPECT_EQ(enemy->getDirection(), kRight);
}

// ---------------------------------------------------------------------------------------------
// online

class OnlineEnemyTest : public EnemyTimerTest {
protected:
    void SetUp() override {
        EnemyTimerTest::SetUp();
        // A connector that never reaches a server: recording keeps what it would send.
        ClientTestControl::SetEndpointOverride("127.0.0.1", 1);
        ServerConnector::CreateInstance();
        ServerConnector::GetInstance()->matchStartTick = clock_.wallClockMicros() / 1000 - 500;
        DataManager::getInstance().getGameInfo()->mode = GameMode::Companion;
        // The play-field of the companion mode in place of the campaign's.
        level_->removeFromParent();
        level_ = OpenLevel::make(GameMode::Companion);
        ASSERT_NE(level_, nullptr);
        scene_->addChild(level_);
        ClientTestControl::StartRecording();
    }
    void TearDown() override {
        ClientTestControl::StopRecording();
        ServerConnector::DestroyInstance();
        ClientTestControl::ClearEndpointOverride();
        EnemyTimerTest::TearDown();
    }
    // The position messages sent since the last call.
    static std::vector<RecordedRequest> positionsSent() {
        std::vector<RecordedRequest> positions;
        for (const RecordedRequest& request : ClientTestControl::Recorded()) {
            if (request.command == "cmd_enemy_update_position") {
                positions.push_back(request);
            }
        }
        ClientTestControl::StopRecording();
        ClientTestControl::StartRecording();
        return positions;
    }
    static void expectPosition(const RecordedRequest& sent, int id, const engine::Vec2& at, Direction heading,
                               bool turnAround) {
        const auto& params = *sent.params;
        EXPECT_EQ(params.GetKeys(), (std::vector<std::string>{"delta_time", "id", "x", "y", "dir", "turn_around"}));
        using T = Sfs2X::SFSDataType;
        const std::vector<T> types = {T::Long, T::Int, T::Float, T::Float, T::Int, T::Bool};
        for (std::size_t i = 0; i < types.size() && i < params.GetKeys().size(); ++i) {
            EXPECT_EQ(params.GetType(params.GetKeys()[i]), types[i]) << params.GetKeys()[i];
        }
        EXPECT_EQ(params.GetLong("delta_time"), 500);
        EXPECT_EQ(params.GetInt("id"), id);
        EXPECT_EQ(params.GetFloat("x"), at.x);
        EXPECT_EQ(params.GetFloat("y"), at.y);
        EXPECT_EQ(params.GetInt("dir"), static_cast<int>(heading));
        EXPECT_EQ(params.GetBool("turn_around"), turnAround);
    }
};

TEST_F(OnlineEnemyTest, TheMasterSendsEachTickDecisionEveryOnlineInterval) {
    DataManager::getInstance().master = true;
    Enemy* enemy = heldEnemy(level_);
    enemy->setId(10042);
    EXPECT_EQ(enemy->getMoveAndShootInterval(), 0.45f);
    positionsSent();
    EXPECT_NEAR(untilDecision(enemy), 1.45f, 2 * kStep);
    for (int tick = 0; tick < 3; ++tick) {
        SCOPED_TRACE(tick);
        const auto sent = positionsSent();
        ASSERT_EQ(sent.size(), 1u);
        expectPosition(sent[0], 10042, {208, 208}, lastDecision_, false);
        EXPECT_NEAR(untilDecision(enemy), 0.45f, 1.5f * kStep);
    }
}

TEST_F(OnlineEnemyTest, TheMasterSendsItsReDecisionAtAWallAndItsHeadingBeforeFacingAPlayer) {
    DataManager::getInstance().master = true;
    Enemy* enemy = listedEnemy({208, 208}, kUp);
    enemy->setId(10050);
    head(enemy, kUp);
    putTile(kBrick.layer, kFrontColumn, kFrontRow, kBrick.gid);
    seedWhere([](const std::vector<int>& d) { return unit(d[0]) >= 0.4f; });
    positionsSent();
    enemy->move(kStep);
    auto sent = positionsSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(enemy->getNextMove(), kUp);
    expectPosition(sent[0], 10050, {208, 208}, enemy->getNextMove(), false);
    putTile(kBrick.layer, kFrontColumn, kFrontRow, 0);

    // A player's tank close behind on hard: the heading it had goes out, then it turns round.
    setDifficulty(Difficulty::Hard);
    listedPlayer({208, 150});
    head(enemy, kUp);
    enemy->move(kStep);
    sent = positionsSent();
    ASSERT_EQ(sent.size(), 1u);
    expectPosition(sent[0], 10050, {208, 208}, kUp, true);
    EXPECT_EQ(enemy->getDirection(), kDown);
    EXPECT_FLOAT_EQ(enemy->getPositionY(), 208.f + kSpeed * kStep);
}

TEST_F(OnlineEnemyTest, ThePartnersCopyNeverDecidesFiresOrTurnsOnItsOwn) {
    DataManager::getInstance().master = false;
    setDifficulty(Difficulty::Hard);
    const std::vector<int> draws = seedWhere([](const std::vector<int>&) { return true; });
    Enemy* enemy = heldEnemy(level_);
    EXPECT_LT(untilDecision(enemy, 3.f), 0.f) << "no decision in three seconds";
    EXPECT_TRUE(level_->getBullets().empty());

    // At the wall: no new decision, no step.
    enemy->setParalised(false);
    enemy->move(kStep);
    EXPECT_EQ(enemy->getNextMove(), kUp);
    EXPECT_EQ(enemy->getPosition(), engine::Vec2(208, 208));
    putTile(kBrick.layer, kFrontColumn, kFrontRow, 0);

    // A player's tank close behind: no turn; the copy drives on.
    listedPlayer({208, 150});
    enemy->move(kStep);
    EXPECT_EQ(enemy->getDirection(), kUp);
    EXPECT_FLOAT_EQ(enemy->getPositionY(), 208.f + kSpeed * kStep);

    EXPECT_TRUE(ClientTestControl::Recorded().empty());
    EXPECT_EQ(std::rand(), draws[0]) << "nothing was drawn";
}

}  // namespace
}  // namespace fortara::testing
