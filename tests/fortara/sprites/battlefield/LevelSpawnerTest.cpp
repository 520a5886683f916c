// The spawner on the manual clock: its timing, its limits, its pause, the entry points it takes
// and the headings it gives, the pickup a new carrier retires and the rewards it records; and
// the two battlefield generators: their known answers and their seed through the clock.
#include <set>

#include "LevelSetupFixture.h"

namespace fortara::testing {
namespace {

// The top row's three entry points.
const std::vector<std::pair<int, int>> kTopEntries = {{0, 384}, {192, 384}, {384, 384}};

// Tests take their level from enteredLevel() and then choose how to drive it: frames() lets the
// spawner's own timing bring enemies in, while a direct call to spawnEnemy() runs one round
// without waiting.
class LevelSpawnerTest : public LevelSetupTest {
protected:
    // A campaign level of stage 2 with these entry points, entered.
    SetupLevel* enteredLevel(const std::vector<std::pair<int, int>>& entries = kTopEntries) {
        // The stage is written before the level is made, since the level is built from the same
        // stage number 2.
        stageWithEntries(2, entries);
        SetupLevel* level = SetupLevel::make(2, GameMode::Campaign);
        EXPECT_NE(level, nullptr);
        // ASSERT macros need a function returning void, so a failed make only records an error
        // here and hands null on. That is why callers check the pointer before using it.
        if (level != nullptr) {
            scene_->addChild(level);
        }
        return level;
    }
    // An enemy on the level's list whose box covers the entry point with that lower-left corner.
    Enemy* enemyOn(SetupLevel* level, const engine::Vec2& corner) {
        Enemy* enemy = Enemy::create(level->getMap(), level, kBasicKind, engine::Vec2(200, 200), Direction::Up,
                                     botTable(botRow(1, 1, 2, 1)));
        EXPECT_NE(enemy, nullptr);
        // A position is the centre of a 32 by 32 box, hence the 16. Corner (4, 380) puts the
        // centre at (20, 396) and the box over x 4 to 36, which overlaps an entry square reaching
        // from 0 to 32.
        enemy->setPosition(corner + engine::Vec2(16, 16));
        level->getEnemies().push_back(enemy);
        return enemy;
    }
    static void dropEnemies(SetupLevel* level) {
        // The enemies leave their parent while the list can still name them; clearing first would
        // leave the nodes in the scene with nothing here to reach them.
        for (Enemy* enemy : level->getEnemies()) {
            enemy->removeFromParent();
        }
        level->getEnemies().clear();
    }
};

TEST_F(LevelSpawnerTest, RoundsComeFromThreeAndThreeQuarterSecondsEveryThreeWhileTheFieldHasRoom) {
    SetupLevel* level = enteredLevel();
    ASSERT_NE(level, nullptr);
    const std::size_t queued = level->getNumberOfEnemiesLeft();
    // Each change is bracketed 0.02 s either side of its due time: 3.75, 6.75, 9.75 and 12.75. The
    // last check lies beyond the rounds due at 15.75 and 18.75, which must pass without a fifth
    // enemy.
    const struct {
        float at;
        std::size_t onField;
    } checks[] = {{3.73f, 0}, {3.77f, 1}, {6.73f, 1}, {6.77f, 2}, {9.77f, 3}, {12.77f, 4}, {18.9f, 4}};
    float now = 0.f;
    for (const auto& check : checks) {
        // The table holds absolute times but frames() takes a length, so only the difference is
        // run: 3.73 s first, then 0.04 s.
        frames(check.at - now);
        now = check.at;
        SCOPED_TRACE(now);
        EXPECT_EQ(level->getEnemies().size(), check.onField);
    }
    EXPECT_EQ(level->getNumberOfEnemiesLeft(), queued - 4) << "nothing while four are on the field";

    // One gone, and the next round brings one in.
    Enemy* gone = level->getEnemies().front();
    // The enemy has to leave both the scene and the level's list, because the size of that list is
    // what the test counts as the field.
    gone->removeFromParent();
    level->getEnemies().erase(level->getEnemies().begin());
    // From 18.9 s this runs to 21.9 s and so takes in a single round, the one at 21.75 s.
    frames(3.f);
    EXPECT_EQ(level->getEnemies().size(), 4u);
    EXPECT_EQ(level->getNumberOfEnemiesLeft(), queued - 5);
}

TEST_F(LevelSpawnerTest, NothingComesWithAnEmptyQueueOrWhileTheSpawnerNodeIsPaused) {
    SetupLevel* level = enteredLevel();
    ASSERT_NE(level, nullptr);
    frames(1.f);
    level->spawner()->pause();
    // Unpaused, these six seconds would have covered the rounds at 3.75 s and 6.75 s.
    frames(6.f);
    EXPECT_TRUE(level->getEnemies().empty());
    level->spawner()->resume();
    // The cycle goes on where it was held: its first wait had 2.75 s left.
    frames(2.7f);
    EXPECT_TRUE(level->getEnemies().empty());
    frames(0.1f);
    EXPECT_EQ(level->getEnemies().size(), 1u);

    dropEnemies(level);
    level->queue().clear();
    // The field is clear and 6.1 s spans two more rounds, so the empty queue is what keeps enemies
    // away, not a full field or too short a wait.
    frames(6.1f);
    EXPECT_TRUE(level->getEnemies().empty());
}

TEST_F(LevelSpawnerTest, AnOccupiedEntryIsSkippedAndWithNoneFreeNothingSpawns) {
    SetupLevel* level = enteredLevel({{0, 384}, {192, 384}});
    ASSERT_NE(level, nullptr);
    Enemy* blocker = enemyOn(level, engine::Vec2(4, 380));
    // One call could return the free entry by luck; twelve in a row show that the occupied one is
    // not on offer.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(level->getFreeSpawningPosition(), engine::Vec2(192, 384));
    }
    // A box that only touches the square leaves it free.
    blocker->setPosition(engine::Vec2(48, 400));  // box from x 32: edge to edge
    // The set drops order and repeats, so this asks only that both entries turn up within 24 calls
    // and that no other point does.
    std::set<std::pair<float, float>> offered;
    for (int i = 0; i < 24; ++i) {
        const engine::Vec2 p = level->getFreeSpawningPosition();
        offered.insert({p.x, p.y});
    }
    EXPECT_EQ(offered, (std::set<std::pair<float, float>>{{0, 384}, {192, 384}}));

    // Centre (16, 400) covers the first entry's square exactly, and the next enemy does the same
    // to the second, so no entry is left.
    blocker->setPosition(engine::Vec2(16, 400));
    enemyOn(level, engine::Vec2(192, 384));
    EXPECT_EQ(level->getFreeSpawningPosition(), engine::Vec2(-1, -1));
    const std::size_t queued = level->getNumberOfEnemiesLeft();
    level->spawnEnemy();
    EXPECT_EQ(level->getEnemies().size(), 2u) << "(-1, -1) is no corner to spawn at";
    // A round that finds no entry leaves the queue as it was, so no waiting enemy is lost.
    EXPECT_EQ(level->getNumberOfEnemiesLeft(), queued);
}

TEST_F(LevelSpawnerTest, EntriesSnapToTheTanksGridAndOneOnNoBorderSpawnsNothing) {
    // (10, 390) snaps to the top-left corner; (200, 200) lies on no border.
    SetupLevel* level = enteredLevel({{10, 390}});
    ASSERT_NE(level, nullptr);
    level->spawnEnemy();
    ASSERT_EQ(level->getEnemies().size(), 1u);
    const Enemy* enemy = level->getEnemies().front();
    // Made for the snapped point's centre (16, 400): the top row, driven in from above.
    EXPECT_EQ(enemy->getPosition(), engine::Vec2(16, Enemy::kOutsideHigh));

    // Nothing stands on this entry, so occupancy is not what stops the spawn. A point off the
    // borders has no inward heading, as the (192, 192) case of the next test shows.
    SetupLevel* inland = enteredLevel({{200, 200}});
    ASSERT_NE(inland, nullptr);
    const std::size_t queued = inland->getNumberOfEnemiesLeft();
    inland->spawnEnemy();
    EXPECT_TRUE(inland->getEnemies().empty());
    EXPECT_EQ(inland->getNumberOfEnemiesLeft(), queued);
}

TEST_F(LevelSpawnerTest, EachBorderOffersItsInwardHeadingsInTheSeededOrder) {
    SetupLevel* level = enteredLevel({{0, 384}});
    ASSERT_NE(level, nullptr);
    using D = Direction;
    // The shuffle of two takes one draw: seed 1 gives 48271 (kept in order), seed 2 gives 96542
    // (swapped).
    const struct {
        engine::Vec2 corner;
        std::uint32_t seed;
        std::vector<Direction> headings;
    } cases[] = {
        {{0, 384}, 1, {D::Right, D::Down}}, {{0, 384}, 2, {D::Down, D::Right}}, {{384, 0}, 1, {D::Left, D::Up}},
        {{0, 0}, 2, {D::Up, D::Right}},     {{192, 384}, 1, {D::Down}},         {{384, 192}, 1, {D::Left}},
        {{192, 192}, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.corner.x << ", " << c.corner.y << " seed " << c.seed);
        // Seeding inside the loop makes every case start at its seed's first draw; otherwise the
        // order would depend on the cases before it.
        LevelRandom::spawner().seed(c.seed);
        EXPECT_EQ(level->shuffledSpawnHeadings(c.corner), c.headings);
    }
    std::set<Direction> firsts;
    // No reseeding here: the generator runs on from call to call, which is what lets the first
    // heading vary.
    for (int i = 0; i < 40; ++i) {
        firsts.insert(level->shuffledSpawnHeadings(engine::Vec2(0, 384)).front());
    }
    EXPECT_EQ(firsts, (std::set<Direction>{D::Right, D::Down})) << "either may come first";

    // The enemy made there drives in from above the top row, as every top-row enemy does.
    level->spawnEnemy();
    ASSERT_EQ(level->getEnemies().size(), 1u);
    EXPECT_EQ(level->getEnemies().front()->getPosition(), engine::Vec2(16, Enemy::kOutsideHigh));
    EXPECT_EQ(level->getEnemies().front()->getDirection(), D::Down);
}

TEST_F(LevelSpawnerTest, ANewBonusCarrierRetiresThePickupOnTheField) {
    SetupLevel* level = enteredLevel();
    ASSERT_NE(level, nullptr);
    enemyOn(level, engine::Vec2(200, 100));  // away from the entries
    Bonus* pickup = Bonus::create(BonusType::Helmet);
    ASSERT_NE(pickup, nullptr);
    pickup->setActive(true);
    // The pickup goes on the map and on the level's list, so that it is both shown and known to
    // the level as one on the field.
    level->getMap()->addChild(pickup, 123457);
    level->getBonuses().push_back(pickup);

    // Five to come: no carrier, the pickup stays.
    level->queue().assign(5, kBasicKind);
    level->spawnEnemy();
    ASSERT_EQ(level->getEnemies().size(), 2u);
    EXPECT_FALSE(level->getEnemies().back()->getBonus());
    EXPECT_TRUE(pickup->getActive());
    EXPECT_TRUE(pickup->isVisible());

    dropEnemies(level);
    enemyOn(level, engine::Vec2(200, 100));
    // The kind is the same as before and one other enemy is again on the field. What differs is
    // the queue's length at the moment of the spawn: six waiting makes a carrier, five does not.
    level->queue().assign(6, kBasicKind);
    level->spawnEnemy();
    ASSERT_EQ(level->getEnemies().size(), 2u);
    EXPECT_TRUE(level->getEnemies().back()->getBonus());
    EXPECT_FALSE(pickup->getActive());
    EXPECT_FALSE(pickup->isVisible());
}

TEST_F(LevelSpawnerTest, TheRewardOfEachSpawnedKindIsRecorded) {
    SetupLevel* level = enteredLevel();
    ASSERT_NE(level, nullptr);
    level->queue().assign({22, 3});
    EXPECT_EQ(level->getRewardOfEnemyIndex(22), 100);
    level->spawnEnemy();
    level->spawnEnemy();
    ASSERT_EQ(level->getEnemies().size(), 2u);
    // The lookup goes by the enemy's own kind, so it does not matter which of the two was spawned
    // first.
    for (const Enemy* enemy : level->getEnemies()) {
        EXPECT_EQ(level->getRewardOfEnemyIndex(enemy->getIndexConfig()), enemy->getReward());
        EXPECT_NE(enemy->getReward(), 100) << "a reward from the bot table, not the default";
    }
    EXPECT_EQ(level->getRewardOfEnemyIndex(23), 100) << "none of that kind came";
}

TEST_F(LevelSpawnerTest, TheSameSeamSeedGivesTheSameQueueAndTheSameSpawns) {
    const auto run = [this](std::uint32_t seed) {
        // Seeding comes before the level is made, because the queue is already filled when it is
        // read right afterwards.
        seedAll(seed);
        // Empties the shared data so that nothing from the previous run can feed this one and the
        // seed is the only difference.
        DataManager::getInstance().clearData();
        SetupLevel* level = enteredLevel();
        std::vector<float> trace;
        if (level == nullptr) {
            return trace;
        }
        for (std::int32_t kind : level->queue()) {
            trace.push_back(static_cast<float>(kind));
        }
        for (int round = 0; round < 8; ++round) {
            level->spawnEnemy();
            const Enemy* enemy = level->getEnemies().back();
            trace.insert(trace.end(), {enemy->getPosition().x, enemy->getPosition().y,
                                       static_cast<float>(enemy->getDirection())});
            // Clearing after each round keeps the entries free and the field below its limit of
            // four, so all eight rounds spawn and back() is the new enemy.
            dropEnemies(level);
        }
        level->removeFromParent();
        return trace;
    };
    const std::vector<float> first = run(77);
    // A level that failed to be made gives an empty trace, and two empty traces would compare
    // equal.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(run(77), first);
    EXPECT_NE(run(78), first);
}

TEST(LevelRandomTest, TheMinimalStandardGivesItsKnownAnswers) {
    LevelRandom& generator = LevelRandom::queue();
    // A draw multiplies the state by 48271 modulo 2147483647. From seed 1 that gives 48271, then
    // 48271 * 48271 = 2330089441, less the modulus 182605794. A state of 0 would stay 0 for good,
    // which is why it becomes 1.
    const struct {
        std::uint64_t seed;
        std::uint32_t first;
        std::uint32_t second;
    } cases[] = {
        {1, 48271, 182605794},
        {0, 48271, 182605794},               // 0 becomes 1
        {2147483647, 48271, 182605794},      // the modulus itself reduces to 0, then 1
        {2147483648ull, 48271, 182605794},   // one past the modulus reduces to 1
        {2, 96542, 365211588},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        generator.seed(c.seed);
        EXPECT_EQ(generator.next(), c.first);
        EXPECT_EQ(generator.next(), c.second);
    }
}

TEST(LevelRandomTest, BothTakeTheirSeedThroughTheClock) {
    engine::ManualClock clock;
    engine::Clock::install(&clock);
    clock.setSeed(1);
    LevelRandom::reseedFromClock();
    EXPECT_EQ(LevelRandom::queue().next(), 48271u);
    // Both start from the same seed but keep separate states: had the queue's draw moved this one
    // too, the answer would be 182605794.
    EXPECT_EQ(LevelRandom::spawner().next(), 48271u);
    clock.setSeed(0);
    LevelRandom::reseedFromClock();
    EXPECT_EQ(LevelRandom::spawner().next(), 48271u) << "0 becomes 1";
    // The clock is a local object, so it is uninstalled before it goes out of scope and leaves a
    // dangling pointer behind.
    engine::Clock::install(nullptr);
}

TEST(LevelRandomTest, DrawsAreUniformAndShufflesKeepEveryItem) {
    LevelRandom& generator = LevelRandom::spawner();
    generator.seed(12345);
    // One counter for each value from 3 to 9, both ends included. 7000 draws make 1000 expected
    // for each, and the fixed seed makes the counts the same on every run.
    std::vector<int> hits(7, 0);
    for (int i = 0; i < 7000; ++i) {
        const std::uint32_t value = generator.uniform(3, 9);
        // These are ASSERTs because the value becomes an index next: 2 - 3 would wrap round in
        // unsigned arithmetic and write far outside the vector.
        ASSERT_GE(value, 3u);
        ASSERT_LE(value, 9u);
        ++hits[value - 3];
    }
    for (int count : hits) {
        EXPECT_GT(count, 850);
        EXPECT_LT(count, 1150);
    }
    EXPECT_EQ(generator.uniform(4, 4), 4u);

    std::vector<int> items = {1, 2, 3, 4, 5, 6, 7, 8};
    generator.shuffle(items);
    // A copy is sorted so that items keeps its shuffled order for the last check, which tells a
    // real shuffle from one that did nothing.
    std::vector<int> sorted = items;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_NE(items, sorted);
}

}  // namespace
}  // namespace fortara::testing
