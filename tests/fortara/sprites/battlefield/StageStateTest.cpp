// The level's stage state record on small fields: what is written for each kind of object, the
// text form, what a fresh level restores from it, and the records that are refused whole.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "PlayerFixture.h"
#include "WarningLines.h"
#include "engine/actions/ActionManager.h"
#include "engine/director/Director.h"
#include "sprites/Bonus.h"
#include "sprites/bullets/Bullet.h"
#include "sprites/tanks/BoomTank.h"
#include "sprites/tanks/Enemy.h"
#include "sprites/tanks/Player.h"

namespace fortara::testing {
namespace {

using nlohmann::json;

class StageStateTest : public PlayerTest {
public:
    // The case tables fill levels through these.
    using PlayerTest::alivePlayer;
    using PlayerTest::listedEnemy;

    // A second field of the same stage, entered and quiet, as the battle screen opens one.
    OpenLevel* freshLevel() {
        OpenLevel* level = OpenLevel::make(GameMode::Campaign);
        EXPECT_NE(level, nullptr);
        scene_->addChild(level);
        quieten(level);
        return level;
    }
    // A flying bullet of `tank` with that id, in the level's list.
    static Bullet* fire(Tank* tank, int id) {
        Bullet* bullet = tank->addBullet(tank->getPosition(), tank->getDirection(), 1.f, 0.f, id);
        EXPECT_NE(bullet, nullptr);
        return bullet;
    }
    // A pickup on the field.
    Bonus* pickup(BonusType type, const engine::Vec2& position) {
        Bonus* bonus = Bonus::create(type);
        bonus->setPosition(position);
        bonus->setActive(true);
        level_->addBonus(bonus);
        return bonus;
    }
    void frames(float seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kStep)); ++i) {
            director_->stepFrame(kStep);
        }
    }
    bool isPaused(const engine::Node* node) const {
        return director_->getActionManager()->isTargetPaused(node);
    }
};

// ---------------------------------------------------------------------------------------------
// the edge cases, each a small level, its record, and the fresh level that read it

struct EdgeCase {
    const char* name;
    // Fills the played level.
    std::function<void(StageStateTest&, OpenLevel&)> arrange;
    // Changes the record before it is read (a record another client may send).
    std::function<void(json&)> mutate;
    // Readies the fresh level (its player tanks are its own).
    std::function<void(StageStateTest&, OpenLevel&)> prepare;
    std::function<void(StageStateTest&, const json&, OpenLevel&)> verify;
};

TEST_F(StageStateTest, EdgeCasesOfTheRecordAndTheirRestoredLevels) {
    const std::vector<EdgeCase> cases = {
        {"a level with nothing on it writes empty lists", [](StageStateTest&, OpenLevel&) {}, nullptr,
         nullptr,
         [](StageStateTest&, const json& record, OpenLevel& loaded) {
             for (const char* key : {"a1", "a9", "b6", "a3", "a4", "b1"}) {
                 EXPECT_EQ(record.at(key), json::array()) << key;
             }
             EXPECT_TRUE(loaded.getEnemies().empty());
             EXPECT_TRUE(loaded.getBonuses().empty());
         }},
        {
            "a tank record without a2.1 keeps the maximum health the tank had",
            [](StageStateTest& t, OpenLevel& level) {
                Enemy* enemy = t.listedEnemy({200, 200});
                enemy->setMaxHealth(7);
                enemy->setHealth(3);
                (void)level;
            },
            [](json& record) { record["a9"][0].erase("a2.1"); },
            nullptr,
            [](StageStateTest&, const json&, OpenLevel& loaded) {
                ASSERT_EQ(loaded.getEnemies().size(), 1u);
                const Enemy* enemy = loaded.getEnemies().front();
                Enemy* made = Enemy::create(loaded.getMap(), 1, engine::Vec2(0, 0), loaded.getBots());
                EXPECT_EQ(enemy->getHealth(), 3);
                EXPECT_EQ(enemy->getMaxHealth(), made->getMaxHealth());
                EXPECT_NE(enemy->getMaxHealth(), 7);
            },
        },
        {"spent bullets are not written, a dropped owner's by nobody",
         [](StageStateTest& t, OpenLevel& level) {
             Enemy* kept = t.listedEnemy({200, 200});
             fire(kept, 501);
             fire(kept, 502)->destroy();
             Enemy* dropped = t.listedEnemy({100, 300});
             fire(dropped, 503);
             level.getEnemies().pop_back();
             dropped->removeFromParent();
         },
         nullptr, nullptr,
         [](StageStateTest&, const json& record, OpenLevel& loaded) {
             ASSERT_EQ(record["a9"].size(), 1u);
             ASSERT_EQ(record["a9"][0]["b9"].size(), 1u);
             EXPECT_EQ(record["a9"][0]["b9"][0]["a7"], 501);
             ASSERT_EQ(loaded.getBullets().size(), 1u);
             EXPECT_EQ(loaded.getBullets().front()->getId(), 501);
             EXPECT_EQ(loaded.getBullets().front()->getOwner(), loaded.getEnemies().front());
         }},
        {"of two pickups only the last is collectable",
         [](StageStateTest& t, OpenLevel&) {
             t.pickup(BonusType::Helmet, {40, 40});
             t.pickup(BonusType::Timer, {80, 80});
         },
         [](json& record) {
             for (json& bonus : record["a1"]) {
                 bonus["active"] = true;
             }
         },
         nullptr,
         [](StageStateTest&, const json&, OpenLevel& loaded) {
             ASSERT_EQ(loaded.getBonuses().size(), 2u);
             EXPECT_FALSE(loaded.getBonuses()[0]->getActive());
             EXPECT_EQ(loaded.getBonuses()[0]->getType(), BonusType::Helmet);
             EXPECT_TRUE(loaded.getBonuses()[1]->getActive());
             EXPECT_EQ(loaded.getBonuses()[1]->getPosition(), engine::Vec2(80, 80));
         }},
        {"a freeze goes on until its time runs out",
         [](StageStateTest& t, OpenLevel& level) {
             t.listedEnemy({200, 200});
             level.applyBonusTimer(1.f);
         },
         nullptr, nullptr,
         [](StageStateTest& t, const json& record, OpenLevel& loaded) {
             EXPECT_FLOAT_EQ(record["b3"].get<float>(), 1.f);
             EXPECT_FLOAT_EQ(loaded.getRemainTimeFreez(), 1.f);
             ASSERT_EQ(loaded.getEnemies().size(), 1u);
             EXPECT_TRUE(t.isPaused(loaded.spawner()));
             EXPECT_TRUE(loaded.getEnemies().front()->getPaused());
             t.frames(0.5f);
             EXPECT_TRUE(t.isPaused(loaded.spawner())) << "still frozen half way";
             t.frames(0.6f);
             EXPECT_FALSE(t.isPaused(loaded.spawner()));
             EXPECT_FALSE(loaded.getEnemies().front()->getPaused());
             EXPECT_EQ(loaded.getRemainTimeFreez(), 0.f);
         }},
        {"b9 holds a player's bullets, read back where they flew",
         [](StageStateTest& t, OpenLevel&) {
             Player* player = t.alivePlayer({120, 120});
             player->setDirection(Direction::Right);
             fire(player, 601)->setPosition(engine::Vec2(150, 120));
         },
         nullptr,
         [](StageStateTest& t, OpenLevel& level) {
             Player* player = Player::create(level.getMap(), &level, 0, engine::Vec2(0, 0), Direction::Up);
             level.getMap()->addChild(player, Level::kPlayerZOrder);
             (void)t;
         },
         [](StageStateTest&, const json& record, OpenLevel& loaded) {
             const json& bullets = record["b1"][0]["b9"];
             ASSERT_EQ(bullets.size(), 1u);
             // Written back to the muzzle: (32 / 2 - 10) points behind its heading.
             EXPECT_EQ(bullets[0]["a5"], json::array({144.f, 120.f}));
             ASSERT_EQ(loaded.getBullets().size(), 1u);
             const Bullet* bullet = loaded.getBullets().front();
             EXPECT_EQ(bullet->getOwner(), loaded.getPlayers().front());
             EXPECT_EQ(bullet->getPosition(), engine::Vec2(150, 120));
             EXPECT_EQ(bullet->getDirection(), Direction::Right);
             EXPECT_EQ(loaded.getPlayers().front()->getPosition(), engine::Vec2(120, 120));
         }},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        OpenLevel* played = freshLevel();
        std::swap(level_, played);  // the fixture's helpers fill the played level
        c.arrange(*this, *level_);
        json record = level_->save();
        std::swap(level_, played);
        if (c.mutate) {
            c.mutate(record);
        }
        OpenLevel* loaded = freshLevel();
        if (c.prepare) {
            c.prepare(*this, *loaded);
        }
        const bool fits = loaded->load(record);
        EXPECT_TRUE(fits);
        c.verify(*this, record, *loaded);
        played->removeFromParent();
        loaded->removeFromParent();
    }
}

// ---------------------------------------------------------------------------------------------
// the text form

TEST_F(StageStateTest, TheRecordTextIsSortedAndCompact) {
    Enemy* enemy = listedEnemy({200, 200}, Direction::Down);
    enemy->setId(10);
    fire(enemy, 11);
    pickup(BonusType::Shovel, {40, 48});
    level_->setNumberOfDefeatedEnemies(21, 2);
    level_->queue().assign({3, 21});
    // Keys sorted at every depth ("a2" < "a2.1" < "a3"), no spaces, floats written as floats,
    // the bullet 6 points back up to where a tank heading down fired it.
    const std::string expected =
        R"({"a1":[{"active":true,"type":2,"x":40.0,"y":48.0}],"a2":0.0,"a3":[21],"a4":[2],"a5":false,"a6":4,)"
        R"("a7":[3,21],"a9":[{"a1":false,"a2":2,"a2.1":2,"a3":false,"a4":190,"a5":false,"a7":1,"a8":false,"a9":3,)"
        R"("b0":1,"b1":false,"b2":2,"b3":45,"b4":200.0,"b5":200.0,"b6":255,"b7":10,"b8":false,)"
        R"("b9":[{"a0":1,"a1":1.0,"a2":190.0,"a3":1,"a4":2,"a5":[200.0,206.0],"a6":1,"a7":11,"a8":180.0,"a9":0,)"
        R"("b0":10,"b1":false,"b2":false}],"c0":1050,"d0":true,"d1":0,"d2":false,"d3":50,"d4":21}],"b0":1,"b1":[],)"
        R"("b2":{"e":{"a":[],"b":[],"c":[],"d":[]}},"b3":0.0,"b4":15,"b5":0,"b6":[]})";
    EXPECT_EQ(level_->save().dump(), expected);
}

// ---------------------------------------------------------------------------------------------
// records that do not fit

TEST_F(StageStateTest, ARecordThatDoesNotFitIsRefusedWholeWithOneWarningNamingTheKey) {
    Enemy* enemy = listedEnemy({200, 200});
    fire(enemy, 701);
    Player* player = alivePlayer({120, 40});
    fire(player, 702);
    pickup(BonusType::Grenade, {64, 64});
    level_->setNumberOfDefeatedEnemies(21, 1);
    const json good = level_->save();

    struct Case {
        const char* name;
        const char* pointer;
        json value;  // null: the key is removed
        const char* named;
    };
    const std::vector<Case> cases = {
        {"a missing key", "/a9/0/b7", nullptr, "level.a9[0].b7"},
        {"a text where a number belongs", "/b1/0/b4", "120", "level.b1[0].b4"},
        {"an enemy kind of 25", "/a9/0/d4", 25, "level.a9[0].d4"},
        {"a heading of 7", "/a9/0/b2", 7, "level.a9[0].b2"},
        {"a position that is not a number", "/b1/0/b9/0/a5/0", std::nan(""), "level.b1[0].b9[0].a5[0]"},
        {"a pickup of kind 11", "/a1/0/type", 11, "level.a1[0].type"},
        {"a level state of 4", "/b5", 4, "level.b5"},
        {"a bullet state of 3", "/a9/0/b9/0/a6", 3, "level.a9[0].b9[0].a6"},
        {"counts longer than their kinds", "/a4/1", 5, "level.a4"},
        {"a huge unsigned health", "/a9/0/a2", std::uint64_t{1} << 40, "level.a9[0].a2"},
        {"a float too large for a float", "/a2", 1e300, "level.a2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json record = good;
        const json::json_pointer pointer(c.pointer);
        if (c.value.is_null()) {
            record[pointer.parent_pointer()].erase(pointer.back());
        } else {
            record[pointer] = c.value;
        }
        const std::string before = level_->save().dump();
        const std::size_t bullets = level_->getBullets().size();
        WarningLines warnings;
        EXPECT_FALSE(level_->load(record));
        ASSERT_EQ(warnings.lines.size(), 1u);
        EXPECT_NE(warnings.lines[0].find(std::string(c.named) + ":"), std::string::npos) << warnings.lines[0];
        EXPECT_EQ(level_->save().dump(), before);
        EXPECT_EQ(level_->getBullets().size(), bullets);
    }
}

TEST_F(StageStateTest, SurplusPlayerRecordsAreSkippedWithAWarningAndTheRestIsRead) {
    Player* player = alivePlayer({120, 40});
    player->setScore(900);
    json record = level_->save();
    record["b1"].push_back(record["b1"][0]);
    record["b1"][1]["e1"] = 5;
    OpenLevel* loaded = freshLevel();
    Player* only = Player::create(loaded->getMap(), loaded, 0, engine::Vec2(0, 0), Direction::Up);
    loaded->getMap()->addChild(only, Level::kPlayerZOrder);
    WarningLines warnings;
    EXPECT_TRUE(loaded->load(record));
    EXPECT_EQ(warnings.lines.size(), 1u);
    EXPECT_EQ(only->getScore(), 900);
    EXPECT_EQ(loaded->getPlayers().size(), 1u) << "no player is made for a record";
}

TEST_F(StageStateTest, ATankReadWhileSpawningOrExplodingGetsOnWithIt) {
    Enemy* spawning = listedEnemy({200, 200});
    spawning->setStateLive(TankState::Spawning);
    Enemy* exploding = listedEnemy({100, 100});
    exploding->setStateLive(TankState::Exploding);
    const json record = level_->save();
    OpenLevel* loaded = freshLevel();
    ASSERT_TRUE(loaded->load(record));
    ASSERT_EQ(loaded->getEnemies().size(), 2u);
    frames(Tank::kExplosionSeconds + 0.1f);
    EXPECT_EQ(loaded->getEnemies()[0]->getStateLive(), TankState::Alive);
    EXPECT_EQ(loaded->getEnemies()[1]->getStateLive(), TankState::Dead);
}

TEST_F(StageStateTest, AKamikazeTanksRecordIsTheTankRecordAndReadsBackIntoAnother) {
    BoomTank* tank = BoomTank::create(level_, 60, 1000);
    ASSERT_NE(tank, nullptr);
    tank->setPosition(engine::Vec2(88, 104));
    tank->setDirection(Direction::Left);
    tank->setHealth(4);
    tank->setId(42);
    const json record = tank->save();
    EXPECT_EQ(record.size(), 19u) << "the tank base's keys, a2.1 included";
    BoomTank* other = BoomTank::create(level_, 10, 1);
    ASSERT_TRUE(other->load(record));
    EXPECT_EQ(other->save(), record);
    EXPECT_FALSE(other->load(json{{"a1", true}})) << "a partial record is refused";
    EXPECT_EQ(other->save(), record);
}

TEST_F(StageStateTest, TimedStatesReadBackRunOutInsteadOfLastingForEver) {
    Player* player = alivePlayer({120, 40});
    player->setShrink(true);
    player->setShield(true);
    Enemy* enemy = listedEnemy({200, 200});
    enemy->changeStateSprite(true);
    const json record = level_->save();

    OpenLevel* loaded = freshLevel();
    Player* target = Player::create(loaded->getMap(), loaded, 0, engine::Vec2(0, 0), Direction::Up);
    loaded->getMap()->addChild(target, Level::kPlayerZOrder);
    ASSERT_TRUE(loaded->load(record));
    EXPECT_FLOAT_EQ(target->getScale(), Player::kSmallScale)
        << "small at once: bullets and grid follow the scale";
    EXPECT_TRUE(target->getShield());
    EXPECT_TRUE(loaded->getEnemies().front()->getHitTint());

    frames(Enemy::kHitFlashSeconds + 0.05f);
    EXPECT_FALSE(loaded->getEnemies().front()->getHitTint());
    frames(Player::kSpawnShieldSeconds);
    EXPECT_FALSE(target->getShield());
    frames(Player::kSmallSeconds - Player::kSpawnShieldSeconds + Player::kScaleSeconds + 0.1f);
    EXPECT_FALSE(target->getShrink());
    EXPECT_FLOAT_EQ(target->getScale(), 1.f);
}

}  // namespace
}  // namespace fortara::testing
