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
        {"a level with nothing on it writes empty lists",
         [](StageStateTest&, OpenLevel&) {},
         nullptr,
         nullptr,
         [](StageStateTest&, const json& record, OpenLevel& loaded) {
             for (const char* key : {"a1", "a9", "b6", "a3", "a4", "b1"}) {
                 EXPECT_EQ(record.at(key), json::array()) << key;
             }
             EXPECT_TRUE(loaded.getEnemies().empty());
             EXPECT_TRUE(loaded.getBonuses().empty());
         }},
        {"a tank record without a2.1 keeps the maximum health the tank had",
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
         nullptr,
         nullptr,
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
         nullptr,
         nullptr,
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

}  // namespace
}  // namespace fortara::testing
