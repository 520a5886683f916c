// The in-match commands on a small field: what each does on the master and on the other client,
// the reports about bullets told apart by their owners when both clients number alike, and the
// refusal of messages that are malformed or out of range.
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "LevelCompanionFixture.h"
#include "fortara/sprites/battlefield/WarningLines.h"
#include "fortara/sprites/bosses/BossFixture.h"
#include "sprites/Bonus.h"
#include "sprites/bosses/FactoryBoss.h"
#include "sprites/bosses/MarineBoss.h"
#include "sprites/tanks/BoomTank.h"

namespace fortara::testing {
namespace {

using Edit = std::function<void(Sfs2X::ISFSObject&)>;

// A field with the local tank and the partner's (both alive, apart), an enemy, a kamikaze tank,
// one bullet of each tank and one of the enemy's, all numbered 10001 as both clients would.
struct Field {
    // The pointers stay null from the point where the set-up gives up. The partner is the last
    // thing that can fail, so a test that asserts a non-null partner has also ruled out a missing
    // level.
    OpenCompanion* level = nullptr;
    Player* me = nullptr;
    Player* partner = nullptr;
    Enemy* enemy = nullptr;
    BoomTank* kamikaze = nullptr;
    Bullet* myBullet = nullptr;
    Bullet* partnersBullet = nullptr;
    // Numbered 10002, one past the two tanks' bullets. A report about bullet 10001 therefore never
    // means this one.
    Bullet* enemysBullet = nullptr;
};

// Fixture with two field builders and one builder of message parameters per command. The defaults
// it sends are valid, so a test makes a bad message by changing one key of a good one.
class LevelCompanionMatchTest : public LevelCompanionTest {
public:
    static constexpr int kEnemyId = 10050;
    static constexpr int kKamikazeId = 10060;
    // The number that the local tank's bullet and the partner's share. With the id alone a report
    // is ambiguous, so the level has to tell the two apart by owner or by sender.
    static constexpr int kBulletId = 10001;

    // Builds the full field for one mode and one role. The tests compare against the numbers set
    // here: local tank at (60, 60), partner at (360, 60) with health 3, enemy at (200, 300),
    // kamikaze tank at (300, 200).
    Field field(GameMode mode, bool master) {
        Field f;
        f.level = online(mode, master);
        if (f.level == nullptr) {
            return f;
        }
        f.level->putState(Level::Playing);
        // The partner enters through the same message the other client would send, so the field
        // depends on the spawn command working.
        deliver(f.level, "cmd_player_spawn", playerSpawnParams(kPartner, 0, 3), kPartner);
        f.me = playerWithId(f.level, kMe);
        f.partner = playerWithId(f.level, kPartner);
        // An EXPECT with a plain return, because GoogleTest's ASSERT macros return void and cannot
        // be used in a function that returns a Field. The caller asserts on the partner again and
        // stops there.
        EXPECT_NE(f.partner, nullptr);
        if (f.partner == nullptr) {
            return f;
        }
        // Both tanks are put straight into the alive state. No steps are run here, so the builder
        // cannot wait for them to become alive by themselves.
        f.me->setStateLive(TankState::Alive);
        f.me->setPosition(engine::Vec2(60, 60));
        f.partner->setStateLive(TankState::Alive);
        f.partner->setPosition(engine::Vec2(360, 60));
        f.partner->setHealth(3);
        f.enemy = enemyOn(f.level, engine::Vec2(200, 300), kEnemyId);
        f.kamikaze = BoomTank::create(f.level, 40, 1);
        // The id is set by hand so that a run message carrying 10060 finds this tank.
        f.kamikaze->setId(kKamikazeId);
        f.kamikaze->setPosition(engine::Vec2(300, 200));
        // The tank goes both on the map and, below, into the level's own list of kamikaze tanks.
        // Adding it to the map alone is not relied on to list it.
        f.level->getMap()->addChild(f.kamikaze, 9);
        f.level->addBoomTank(f.kamikaze);
        // This client's counter stands where the partner's stood when it numbered its bullet.
        Utils::setLastIdForTesting(kBulletId - 1);
        // The counter was set to 10000, so this bullet takes 10001, the same number given by hand
        // to the partner's bullet below. That is the clash the owner checks are tested against.
        f.myBullet = f.me->addBullet(engine::Vec2(), Direction::Up, 1.f, 0.f, static_cast<int>(Utils::generateID()));
        f.partnersBullet = f.partner->addBullet(engine::Vec2(), Direction::Up, 1.f, 0.f, kBulletId);
        // The master numbers its tank's bullets and its enemies' from one counter.
        f.enemysBullet = f.enemy->addBullet(engine::Vec2(), Direction::Down, 1.f, 0.f, kBulletId + 1);
        return f;
    }

    // A companion level in play, this client master or not, and the partner's tank alive on it;
    // nothing else.
    Field coop(bool master) {
        Field f;
        f.level = online(GameMode::Companion, master);
        if (f.level == nullptr) {
            return f;
        }
        f.level->putState(Level::Playing);
        deliver(f.level, "cmd_player_spawn", playerSpawnParams(kPartner), kPartner);
        f.partner = playerWithId(f.level, kPartner);
        EXPECT_NE(f.partner, nullptr);
        if (f.partner != nullptr) {
            f.partner->setStateLive(TankState::Alive);
        }
        return f;
    }

    // Runs the fill function at once, before returning, so a fill that captures by reference is
    // fine as long as its captures live through this call. With stamped false the object carries
    // no "delta_time", as for the bonus and points commands.
    static Params object(const std::function<void(Sfs2X::ISFSObject&)>& fill, bool stamped = true) {
        auto params = Sfs2X::SFSObject::NewInstance();
        if (stamped) {
            params->PutLong("delta_time", 5);
        }
        fill(*params);
        return params;
    }
    // The direction travels as a number. The rows below show 1 giving Right, 3 giving Left and 255
    // giving None, which is a tank standing still; 7 is refused.
    static Params position(int id, float x, float y, int dir) {
        return object([=](Sfs2X::ISFSObject& p) {
            p.PutInt("id", id);
            p.PutFloat("x", x);
            p.PutFloat("y", y);
            p.PutInt("dir", dir);
        });
    }
    // The same keys as a player's position plus the turn flag. With the flag set the enemy ends up
    // facing away from the direction sent: 0 sent, Down expected.
    static Params enemyPosition(int id, float x, float y, int dir, bool turn) {
        Params p = position(id, x, y, dir);
        p->PutBool("turn_around", turn);
        return p;
    }
    // The point (10, 400) and direction 2 are deliberately unlike the firing tank's own on the
    // test field, so a shot that starts at the tank shows that the receiver uses its own copy's
    // place and facing.
    static Params fire(int id, int bulletId, float damage = 1.f) {
        return object([=](Sfs2X::ISFSObject& p) {
            p.PutInt("id", id);
            p.PutFloat("x", 10.f);
            p.PutFloat("y", 400.f);
            p.PutInt("dir", 2);
            p.PutFloat("damage", damage);
            p.PutFloat("speed", 190.f);
            p.PutInt("bullet_id", bulletId);
        });
    }
    // Side 0 stands for a player's bullet and side 1 for an enemy's. The message has no owner id,
    // so for side 0 the bullet's owner has to come from the sender.
    static Params hitPlayer(int bulletId, int playerId, int side, float damage, bool shield) {
        return object([=](Sfs2X::ISFSObject& p) {
            p.PutInt("bullet_id", bulletId);
            p.PutInt("player_id", playerId);
            p.PutInt("side", side);
            p.PutFloat("damage", damage);
            p.PutBool("shield", shield);
        });
    }
    // Unlike the hit on a player, this report names the bullet's owner. A sender may report only
    // for itself: the partner naming the local tank as owner is refused under "sender".
    static Params hitEnemy(int bulletId, int ownerId, int enemyId, float damage, bool dead) {
        return object([=](Sfs2X::ISFSObject& p) {
            p.PutInt("bullet_id", bulletId);
            p.PutInt("bullet_owner_id", ownerId);
            p.PutInt("enemy_id", enemyId);
            p.PutInt("side", 0);
            p.PutFloat("damage", damage);
            p.PutBool("dead", dead);
        });
    }
    // One warning line naming the refused key, or none when `refusedKey` is null.
    static void expectRefused(const WarningLines& warnings, const char* refusedKey) {
        // The text streamed after EXPECT_TRUE is evaluated only when the check fails, so front()
        // is never called on an empty list.
        if (refusedKey == nullptr) {
            EXPECT_TRUE(warnings.lines.empty()) << warnings.lines.front();
            return;
        }
        // ASSERT leaves only this helper, not the test that called it. It is needed here because
        // the next check reads the first line.
        ASSERT_EQ(warnings.lines.size(), 1u);
        EXPECT_NE(warnings.lines[0].find(std::string("\"") + refusedKey + "\""), std::string::npos)
            << warnings.lines[0];
    }
    // Two bullet numbers and no owners. The tests expect a number shared by both tanks to be
    // settled by who sent the report and by what the other bullet is.
    static Params hitBullet(int first, int second) {
        return object([=](Sfs2X::ISFSObject& p) {
            p.PutInt("bullet_id_1", first);
            p.PutInt("bullet_id_2", second);
        });
    }
    // onField tells a pickup taken from the field, which must disappear there, from a booster the
    // player picked elsewhere, which must not touch the field. The user named must be the sender.
    static Params applyBonus(int type, bool onField, int user) {
        return object(
            [=](Sfs2X::ISFSObject& p) {
                p.PutInt("k_u_b_t", type);
                p.PutBool("k_bgs", onField);
                p.PutInt("key_user_id", user);
            },
            false);
    }
    static Params spawnBonus(int type, float x, float y) {
        return object([=](Sfs2X::ISFSObject& p) {
            p.PutInt("k_u_b_t", type);
            p.PutFloat("x", x);
            p.PutFloat("y", y);
        });
    }
    // The receiver is expected to place the tank at (120, 140) from b4 and b5, to take (1.5, -0.5)
    // from f5 and f6 as its step vector, and 2 from f4 as the duration of the segment.
    static Params kamikazeRun(int id) {
        return object([=](Sfs2X::ISFSObject& p) {
            p.PutInt("b7", id);
            p.PutFloat("f3", 90.f);
            p.PutFloat("b4", 120.f);
            p.PutFloat("b5", 140.f);
            p.PutFloat("f5", 1.5f);
            p.PutFloat("f6", -0.5f);
            p.PutFloat("f4", 2.f);
        });
    }
    static Params points(int value) {
        return object([=](Sfs2X::ISFSObject& p) { p.PutInt("k_v", value); }, false);
    }
    // Counts only active pickups of the type, so one that was taken counts as gone even if it
    // should still be listed.
    static int activeBonuses(Level* level, BonusType type) {
        int count = 0;
        for (Bonus* bonus : level->getBonuses()) {
            count += bonus->getActive() && bonus->getType() == type ? 1 : 0;
        }
        return count;
    }
};

// One message and what it must do. The parameters come from a function of the field, because some
// rows first have to put a pickup on that field before the message about it is built.
struct Row {
    const char* name;
    GameMode mode;
    bool master;
    const char* command;
    std::function<Params(const Field&)> params;
    int sender;
    std::function<void(const Field&)> expect;
};

// Each row gets a fresh field, one message and its own checks, and must leave no warning. Rows
// where nothing changes are as important as the others: an echo or a misdirected report has to be
// ignored quietly, not refused.
TEST_F(LevelCompanionMatchTest, EachCommandDoesItsPartOnTheMasterAndOnTheOtherClient) {
    using M = LevelCompanionMatchTest;
    const Row rows[] = {
        {"the partner's tank moves and drives on", GameMode::Companion, true, "cmd_player_update_position",
         [](const Field&) { return M::position(kPartner, 100.f, 120.f, 1); }, kPartner,
         [](const Field& f) {
             // The tank jumps to the point sent, from (360, 60) to (100, 120), and goes on in
             // direction 1, which is Right.
             EXPECT_EQ(f.partner->getPosition(), engine::Vec2(100, 120));
             EXPECT_EQ(f.partner->getNextMove(), Direction::Right);
             EXPECT_TRUE(f.partner->isVisible());
         }},
        {"the local tank's own move comes back and changes nothing", GameMode::Companion, true,
         "cmd_player_update_position", [](const Field&) { return M::position(kMe, 100.f, 120.f, 1); }, kMe,
         [](const Field& f) { EXPECT_EQ(f.me->getPosition(), engine::Vec2(60, 60)); }},
        {"the partner stands still", GameMode::Companion, false, "cmd_player_update_position",
         [](const Field&) { return M::position(kPartner, 100.f, 120.f, 255); }, kPartner,
         [](const Field& f) { EXPECT_EQ(f.partner->getNextMove(), Direction::None); }},
        {"the master's enemy moves on the other client", GameMode::Companion, false, "cmd_enemy_update_position",
         [](const Field&) { return M::enemyPosition(kEnemyId, 210.f, 310.f, 3, false); }, kPartner,
         [](const Field& f) {
             EXPECT_EQ(f.enemy->getPosition(), engine::Vec2(210, 310));
             EXPECT_EQ(f.enemy->getNextMove(), Direction::Left);
         }},
        {"the master's enemy turns round", GameMode::Companion, false, "cmd_enemy_update_position",
         [](const Field&) { return M::enemyPosition(kEnemyId, 210.f, 310.f, 0, true); }, kPartner,
         [](const Field& f) {
             // The turn is applied on top of the direction sent: 0 is up, so the enemy at (210,
             // 310) ends up facing Down.
             EXPECT_EQ(f.enemy->getPosition(), engine::Vec2(210, 310));
             EXPECT_EQ(f.enemy->getDirection(), Direction::Down);
         }},
        {"the master skips its enemy's echo", GameMode::Companion, true, "cmd_enemy_update_position",
         [](const Field&) { return M::enemyPosition(kEnemyId, 210.f, 310.f, 3, false); }, kMe,
         [](const Field& f) { EXPECT_EQ(f.enemy->getPosition(), engine::Vec2(200, 300)); }},
        {"the kamikaze tank's run on the master too", GameMode::Companion, true, "cmd_boomtank_update_position",
         [](const Field&) { return M::kamikazeRun(kKamikazeId); }, kMe,
         [](const Field& f) {
             // The master is not exempt here, unlike with its other enemies' positions: it places
             // the kamikaze tank from its own message when that comes back.
             EXPECT_EQ(f.kamikaze->getPosition(), engine::Vec2(120, 140));
             EXPECT_EQ(f.kamikaze->getStepVector(), engine::Vec2(1.5f, -0.5f));
             EXPECT_EQ(f.kamikaze->getSegmentDuration(), 2.f);
         }},
        {"the kamikaze tank's run on the other client", GameMode::Companion, false, "cmd_boomtank_update_position",
         [](const Field&) { return M::kamikazeRun(kKamikazeId); }, kPartner,
         [](const Field& f) { EXPECT_EQ(f.kamikaze->getPosition(), engine::Vec2(120, 140)); }},
        {"a partner that has just turned fires from where it is now", GameMode::Companion, true,
         "cmd_player_fire", [](const Field&) { return M::fire(kPartner, 10002, 2.f); }, kPartner,
         [](const Field& f) {
             // The field starts with three bullets, so the newest one at the back of the list is
             // the shot.
             Bullet* shot = f.level->getBullets().back();
             EXPECT_EQ(shot->getId(), 10002);
             EXPECT_EQ(shot->getIdOwner(), kPartner);
             // The message says direction 2, but the loop below has turned the partner Left before
             // delivery, and the shot follows the tank.
             EXPECT_EQ(shot->getDirection(), Direction::Left);
             EXPECT_EQ(shot->getDamage(), 2.f);
             // The shot leaves at about the tank's own height, 60, far from the 400 in the
             // message. The margin of 1 leaves room for the bullet's exact place at the gun.
             EXPECT_LT(std::abs(shot->getPosition().y - 60.f), 1.f);
         }},
        {"the enemy's shot on the other client", GameMode::Companion, false, "cmd_enemy_fire",
         [](const Field&) { return M::fire(kEnemyId, 10003); }, kPartner,
         [](const Field& f) {
             EXPECT_EQ(f.level->getBullets().back()->getId(), 10003);
             EXPECT_EQ(f.level->getBullets().back()->getSide(), Side::Enemy);
         }},
        {"the master skips its enemy's shot", GameMode::Companion, true, "cmd_enemy_fire",
         [](const Field&) { return M::fire(kEnemyId, 10003); }, kMe,
         [](const Field& f) { EXPECT_EQ(f.level->getBullets().size(), 3u); }},
        {"a player's hit naming the partner changes nothing", GameMode::PvP, true, "cmd_bullet_player",
         [](const Field&) { return M::hitPlayer(kBulletId, kPartner, 0, 2.f, false); }, kPartner,
         [](const Field& f) {
             // A report of a player's bullet that names the sender's own tank as the one hit. Both
             // the health and bullet 10001 must stay as they were.
             EXPECT_EQ(f.partner->getHealth(), 3);
             EXPECT_EQ(f.partnersBullet->getState(), BulletState::Flying);
         }},
        {"an enemy's hit naming the local tank changes nothing", GameMode::Companion, false, "cmd_bullet_player",
         [](const Field&) { return M::hitPlayer(kBulletId + 1, kMe, 1, 1.f, false); }, kMe,
         [](const Field& f) {
             // This client's own report coming back. Taking it would hurt the local tank a second
             // time.
             EXPECT_EQ(f.me->getStateLive(), TankState::Alive);
             EXPECT_EQ(f.enemysBullet->getState(), BulletState::Flying);
         }},
        {"a shielded hit spends the bullet only", GameMode::Companion, true, "cmd_bullet_player",
         [](const Field&) { return M::hitPlayer(kBulletId + 1, kPartner, 1, 2.f, true); }, kPartner,
         [](const Field& f) {
             // The damage of 2 is not taken from the health of 3, yet the bullet still goes, so it
             // cannot hit anything else.
             EXPECT_EQ(f.partner->getHealth(), 3);
             EXPECT_EQ(f.enemysBullet->getState(), BulletState::Dead);
             EXPECT_EQ(f.myBullet->getState(), BulletState::Flying);
         }},
        {"health 3 less 2.5 is 0 and the tank explodes", GameMode::Companion, true, "cmd_bullet_player",
         [](const Field&) { return M::hitPlayer(kBulletId + 1, kPartner, 1, 2.5f, false); }, kPartner,
         [](const Field& f) {
             // 3 less 2.5 leaves 0.5, but the health read back must be 0 and the tank must blow
             // up. A tank must not live on with a fraction of a point.
             EXPECT_EQ(f.partner->getHealth(), 0);
             EXPECT_EQ(f.partner->getStateLive(), TankState::Exploding);
         }},
        {"the partner's bullet hits the enemy", GameMode::Companion, true, "cmd_bullet_enemy",
         [](const Field&) { return M::hitEnemy(kBulletId, kPartner, kEnemyId, 1.f, true); }, kPartner,
         [](const Field& f) {
             // Both tanks have a bullet 10001; the owner id in the report picks the partner's and
             // leaves the local one flying.
             EXPECT_EQ(f.partnersBullet->getState(), BulletState::Dead);
             EXPECT_EQ(f.myBullet->getState(), BulletState::Flying);
             EXPECT_EQ(f.enemy->getStateLive(), TankState::Exploding);
         }},
        {"the partner's bullet meets the enemy's", GameMode::Companion, true, "cmd_bullet_bullet",
         [](const Field&) { return M::hitBullet(kBulletId, kBulletId + 1); }, kPartner,
         [](const Field& f) {
             // The sender owns the first bullet, so 10001 is the partner's here, while 10002 can
             // only be the enemy's.
             EXPECT_EQ(f.partnersBullet->getState(), BulletState::Exploding);
             EXPECT_EQ(f.enemysBullet->getState(), BulletState::Exploding);
             EXPECT_EQ(f.myBullet->getState(), BulletState::Flying);
         }},
        {"the master's enemy bullet meets the local tank's", GameMode::Companion, false, "cmd_bullet_bullet",
         [](const Field&) { return M::hitBullet(kBulletId + 1, kBulletId); }, kPartner,
         [](const Field& f) {
             // The same number 10001 from the same sender now means the local tank's bullet,
             // because the other one in the pair is the enemy's 10002, which the partner reports
             // as master.
             EXPECT_EQ(f.enemysBullet->getState(), BulletState::Exploding);
             EXPECT_EQ(f.myBullet->getState(), BulletState::Exploding);
             EXPECT_EQ(f.partnersBullet->getState(), BulletState::Flying);
         }},
        {"a pickup taken on the field is the field's", GameMode::Companion, true, "cmd_u_apply_bonus",
         [](const Field& f) {
             // Put on the field before the message is built, so that there is a pickup of this
             // type to take.
             Bonus* bonus = Bonus::create(BonusType::Money500);
             bonus->setActive(true);
             f.level->addBonus(bonus);
             return M::applyBonus(static_cast<int>(BonusType::Money500), true, kPartner);
         },
         kPartner,
         [](const Field& f) { EXPECT_EQ(M::activeBonuses(f.level, BonusType::Money500), 0); }},
        {"a booster from the picker leaves the field's pickups alone", GameMode::Companion, true,
         "cmd_u_apply_bonus",
         [](const Field& f) {
             Bonus* bonus = Bonus::create(BonusType::Helmet);
             bonus->setActive(true);
             f.level->addBonus(bonus);
             return M::applyBonus(static_cast<int>(BonusType::Helmet), false, kPartner);
         },
         kPartner,
         [](const Field& f) {
             // The helmet lying on the field stays active and alone, and the partner gets its
             // shield from the booster all the same.
             EXPECT_EQ(M::activeBonuses(f.level, BonusType::Helmet), 1);
             EXPECT_EQ(f.level->getBonuses().size(), 1u);
             EXPECT_TRUE(f.partner->getShield());
         }},
        {"a dropped pickup on its sender stays one", GameMode::Companion, true, "c_e_spawn_bonus",
         [](const Field& f) {
             Bonus* bonus = Bonus::create(BonusType::Timer);
             bonus->setActive(true);
             bonus->setPosition(engine::Vec2(150, 150));
             f.level->addBonus(bonus);
             return M::spawnBonus(static_cast<int>(BonusType::Timer), 150.f, 150.f);
         },
         kMe,
         [](const Field& f) {
             // The sender has already dropped this pickup itself. Its own message coming back must
             // not add a second one at (150, 150).
             EXPECT_EQ(M::activeBonuses(f.level, BonusType::Timer), 1);
             EXPECT_EQ(f.level->getBonuses().back()->getPosition(), engine::Vec2(150, 150));
         }},
        {"the partner's duel points", GameMode::PvP, false, "c_p_u", [](const Field&) { return M::points(15); },
         kPartner, [](const Field& f) { EXPECT_EQ(f.partner->getPoint(), 15); }},
        {"points outside the duel are ignored", GameMode::Companion, false, "c_p_u",
         [](const Field&) { return M::points(15); }, kPartner,
         [](const Field& f) { EXPECT_EQ(f.partner->getPoint(), 0); }},
        {"the local tank's own points leave the partner's", GameMode::PvP, false, "c_p_u",
         [](const Field&) { return M::points(15); }, kMe,
         [](const Field& f) { EXPECT_EQ(f.partner->getPoint(), 0); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Field f = field(row.mode, row.master);
        // ASSERT ends the whole test, not just this row, since the later rows would fail for the
        // same reason.
        ASSERT_NE(f.partner, nullptr);
        f.partner->setDirection(Direction::Left);  // it turned after its last message
        // Capturing begins after the field is built, so warnings counted for the row come from its
        // own message and not from the set-up.
        WarningLines warnings;
        deliver(f.level, row.command, row.params(f), row.sender);
        row.expect(f);
        EXPECT_TRUE(warnings.lines.empty()) << warnings.lines.front();
        // Takes the finished level away before the next row builds its own. The pointers in f must
        // not be used after this.
        f.level->removeFromParent();
    }
}

// Both tanks hold a flying bullet 10001. Each case says which of the two must leave the flying
// state, and the cases sent by each client check that neither side's report spends the other's
// bullet.
TEST_F(LevelCompanionMatchTest, ReportsAboutThePartnersBulletLeaveTheLocalBulletOfTheSameNumberAlone) {
    using M = LevelCompanionMatchTest;
    // The enemy's hit is numbered 10001 while the enemy's bullet is 10002, so it matches no enemy
    // bullet and neither tank's bullet may go in its place. 99999 is the number of no bullet on
    // the field, which leaves the shared number as the only match.
    const struct {
        const char* name;
        const char* command;
        Params params;
        int sender;
        bool mineGoes;
        bool partnersGoes;
    } cases[] = {
        {"a player's hit", "cmd_bullet_player", M::hitPlayer(kBulletId, kMe, 0, 1.f, true), kPartner, false, true},
        {"an enemy's hit numbered like both", "cmd_bullet_player", M::hitPlayer(kBulletId, kPartner, 1, 1.f, true),
         kPartner, false, false},
        {"an enemy hit", "cmd_bullet_enemy", M::hitEnemy(kBulletId, kPartner, kEnemyId, 1.f, false), kPartner, false,
         true},
        {"the local tank's enemy hit come back", "cmd_bullet_enemy", M::hitEnemy(kBulletId, kMe, kEnemyId, 1.f, false),
         kMe, true, false},
        {"bullets meeting", "cmd_bullet_bullet", M::hitBullet(kBulletId, 99999), kPartner, false, true},
        {"the local tank's bullets meeting come back", "cmd_bullet_bullet", M::hitBullet(kBulletId, 99999), kMe, true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Field f = field(GameMode::PvP, true);
        ASSERT_NE(f.partner, nullptr);
        deliver(f.level, c.command, c.params, c.sender);
        // Any state but Flying counts as gone, because a hit leaves a bullet dead while bullets
        // that meet explode first.
        EXPECT_EQ(f.myBullet->getState() != BulletState::Flying, c.mineGoes);
        EXPECT_EQ(f.partnersBullet->getState() != BulletState::Flying, c.partnersGoes);
        f.level->removeFromParent();
    }
}

// One case per message: the level must be the same after it as before, and exactly one line must
// be logged, naming the key at fault. A message is checked whole before any of it is applied, so a
// bad last key must not leave the first ones in effect.
TEST_F(LevelCompanionMatchTest, AMalformedOrOutOfRangeMessageIsDroppedWholeAndLogged) {
    using M = LevelCompanionMatchTest;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Changes the object in place and returns the same one. Putting a key again replaces its value
    // and its type, which is how an Int key becomes a Float or a null.
    const auto with = [](Params p, const Edit& edit) {
        edit(*p);
        return p;
    };
    const auto f = [](const char* key, float v) { return [=](Sfs2X::ISFSObject& p) { p.PutFloat(key, v); }; };
    const auto i = [](const char* key, int v) { return [=](Sfs2X::ISFSObject& p) { p.PutInt(key, v); }; };
    // Leaves the key present but null. The level must refuse it just as it refuses a wrong type.
    const auto drop = [](const char* key) { return [=](Sfs2X::ISFSObject& p) { p.PutNull(key); }; };
    // Some values are legal elsewhere: direction 255 stops a tank but cannot be turned round, so
    // it is refused for a turning enemy. 1e30 is finite and 1 << 30 fits an int, so both must fail
    // on range, not on being unreadable. Bullet id 1 sent as a Float fails on its type alone.
    const struct {
        const char* command;
        bool master;
        int sender;
        Params params;
        // The key the warning must quote, or "sender" where the values are good but that client
        // may not send them: a stranger, a client that is not the master moving an enemy, or one
        // speaking for the other's tank.
        const char* key;
    } cases[] = {
        {"cmd_player_update_position", true, kPartner, with(M::position(kPartner, 1, 1, 0), f("x", nan)), "x"},
        {"cmd_player_update_position", true, kPartner, with(M::position(kPartner, 1, 1, 0), f("y", inf)), "y"},
        {"cmd_player_update_position", true, kPartner, with(M::position(kPartner, 1, 1, 0), f("x", 1e30f)), "x"},
        {"cmd_player_update_position", true, kPartner, with(M::position(kPartner, 1, 1, 0), i("dir", 7)), "dir"},
        {"cmd_player_update_position", true, kPartner, with(M::position(kPartner, 1, 1, 0), drop("id")), "id"},
        {"cmd_player_update_position", true, kStranger, M::position(kPartner, 1, 1, 0), "sender"},
        {"cmd_enemy_update_position", false, kPartner, with(M::enemyPosition(kEnemyId, 1, 1, 0, true), i("dir", 255)),
         "dir"},
        {"cmd_enemy_update_position", false, kPartner,
         with(M::enemyPosition(kEnemyId, 1, 1, 0, false), drop("turn_around")), "turn_around"},
        {"cmd_enemy_update_position", true, kPartner, M::enemyPosition(kEnemyId, 1, 1, 0, false), "sender"},
        {"cmd_boomtank_update_position", false, kPartner, with(M::kamikazeRun(kKamikazeId), f("f4", -1.f)), "f4"},
        {"cmd_boomtank_update_position", false, kPartner, with(M::kamikazeRun(kKamikazeId), f("f5", nan)), "f5"},
        {"cmd_player_fire", true, kPartner, with(M::fire(kPartner, 10002), f("damage", 1e30f)), "damage"},
        {"cmd_player_fire", true, kPartner, with(M::fire(kPartner, 10002), f("damage", -1.f)), "damage"},
        {"cmd_player_fire", true, kPartner, with(M::fire(kPartner, 10002), f("speed", 0.f)), "speed"},
        {"cmd_enemy_fire", false, kPartner, with(M::fire(kEnemyId, 10003), f("damage", nan)), "damage"},
        {"cmd_bullet_player", true, kPartner, with(M::hitPlayer(kBulletId, kPartner, 1, 1.f, false), f("damage", 1e30f)),
         "damage"},
        {"cmd_bullet_player", true, kPartner, with(M::hitPlayer(kBulletId, kPartner, 1, 1.f, false), drop("shield")),
         "shield"},
        {"cmd_bullet_player", true, kPartner, M::hitPlayer(kBulletId, kMe, 1, 1.f, false), "sender"},
        {"cmd_bullet_enemy", true, kPartner, with(M::hitEnemy(kBulletId, kPartner, kEnemyId, 1, false), f("damage", inf)),
         "damage"},
        {"cmd_bullet_enemy", true, kPartner, M::hitEnemy(kBulletId, kMe, kEnemyId, 1, false), "sender"},
        {"cmd_bullet_bullet", true, kPartner, with(M::hitBullet(1, 2), f("bullet_id_1", 1.f)), "bullet_id_1"},
        {"cmd_u_apply_bonus", true, kPartner, M::applyBonus(11, true, kPartner), "k_u_b_t"},
        {"cmd_u_apply_bonus", true, kPartner, M::applyBonus(-1, false, kPartner), "k_u_b_t"},
        {"cmd_u_apply_bonus", true, kPartner, M::applyBonus(1, true, kMe), "sender"},
        {"c_e_spawn_bonus", true, kPartner, M::spawnBonus(2, nan, 100.f), "x"},
        {"c_e_spawn_bonus", true, kPartner, M::spawnBonus(20, 100.f, 100.f), "k_u_b_t"},
        {"c_p_u", false, kPartner, M::points(-1), "k_v"},
        {"c_p_u", false, kPartner, M::points(1 << 30), "k_v"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.key);
        // this-> is needed because the new variable already hides the method of the same name
        // inside its own initializer.
        Field field = this->field(GameMode::PvP, c.master);
        ASSERT_NE(field.partner, nullptr);
        // The whole saved state is compared, not single fields, so a change in a part that the
        // case did not think of shows up too.
        const nlohmann::json before = field.level->save();
        // Compared apart from the saved state, because a wrongly accepted bonus message would show
        // first as one more or one fewer pickup in this list.
        const std::size_t bonuses = field.level->getBonuses().size();
        WarningLines warnings;
        deliver(field.level, c.command, c.params, c.sender);
        EXPECT_EQ(field.level->save(), before);
        EXPECT_EQ(field.level->getBonuses().size(), bonuses);
        ASSERT_EQ(warnings.lines.size(), 1u);
        EXPECT_NE(warnings.lines[0].find(std::string("\"") + c.key + "\""), std::string::npos) << warnings.lines[0];
        field.level->removeFromParent();
    }
}

// The receiving client turns its boss's turrets from two parallel lists, turret numbers and
// angles. Lists that do not pair up must start no volley, and only some of those cases are worth a
// warning.
TEST_F(LevelCompanionMatchTest, TheBossTurnsItsTurretsOnlyForListsOfEqualLengthWithinItsTurrets) {
    // The test boss draws its turrets from this frame, so it has to exist before a level makes the
    // boss.
    fortara_test::addSolidFrame(TestBoss::kTurretFrame, 16, 24);
    // Every boss of the level becomes a TestBoss until the creator is reset at the end of the
    // test.
    BossManager::setCreatorForTesting([](BossType type, ClassicTMXMap*, Level* level, int index) {
        return TestBoss::create(level, type, index);
    });
    copyStage(5);
    // x1 holds the turret numbers and x2 the angles, entry by entry: {0} with {45} turns turret 0
    // to 45.
    const auto turn = [](std::vector<std::int32_t> turrets, std::vector<float> angles) {
        return object([=](Sfs2X::ISFSObject& p) {
            p.PutInt("b8", BaseBoss::kBossId);
            p.PutIntArray("x1", turrets);
            p.PutFloatArray("x2", angles);
        });
    };
    // Lists of unequal length, two turrets and one angle, are skipped without a line. Three
    // entries in both lists pair up but are more than the boss has turrets, and are refused with
    // one line, as is an angle that is NaN.
    const struct {
        const char* name;
        Params params;
        bool volley;
        std::size_t warnings;
    } cases[] = {
        {"one turret, one angle", turn({0}, {45.f}), true, 0},
        {"two turrets, one angle", turn({0, 1}, {45.f}), false, 0},
        {"more turrets than the boss has", turn({0, 1, 0}, {45.f, 45.f, 45.f}), false, 1},
        {"an angle that is not finite", turn({0}, {std::numeric_limits<float>::quiet_NaN()}), false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The mode and the role live in a singleton shared by the tests. This level is made by
        // hand and not through online(), so both are set before it is made.
        DataManager::getInstance().getGameInfo()->mode = GameMode::Companion;
        DataManager::getInstance().master = false;
        OpenCompanion* level = OpenCompanion::make(5, GameMode::Companion, hud_.get());
        ASSERT_NE(level, nullptr);
        scene_->addChild(level);
        // The cast is sound only because the creator set above returns a TestBoss. at(0) throws if
        // the level made no boss.
        auto* boss = static_cast<TestBoss*>(level->getBossManager()->getListBoss().at(0));
        WarningLines warnings;
        deliver(level, "cmd_boss_rt", c.params, kPartner);
        // The volley runs as a tagged action on the boss, so finding the tag right after delivery
        // shows that the lists were accepted; no steps are needed.
        EXPECT_EQ(boss->getActionByTag(BaseBoss::kVolleyActionTag) != nullptr, c.volley);
        EXPECT_EQ(warnings.lines.size(), c.warnings);
        level->removeFromParent();
    }
    // The creator outlives the test, so it is put back. Otherwise later tests that make a boss
    // level would get the test boss.
    BossManager::setCreatorForTesting(nullptr);
}

// What a master's boss sends in its ordinary run passes the other client's checks: the train
// turns back by a negative speed, the helicopter comes in from beyond an edge. Figures far past
// any run are still refused.
TEST_F(LevelCompanionMatchTest, TheBossesOrdinaryMovesPassTheChecksAndPointsFarOffDoNot) {
    fortara_test::addSolidFrame(TestBoss::kTurretFrame, 16, 24);
    // Static, so that the creator below can read it without capturing anything. Each case sets it
    // before making its level; the type the stage asks for is ignored.
    static BossType kind = BossType::Tank;
    BossManager::setCreatorForTesting([](BossType, ClassicTMXMap*, Level* level, int index) {
        return TestBoss::create(level, kind, index);
    });
    copyStage(5);
    // b1 and b2 are the point checked for the train, with one point a unit to either side, 299 and
    // 301 for 300. The speed in d3 may be negative, because that is how the train drives back.
    const auto train = [](int speed, float y) {
        return object([=](Sfs2X::ISFSObject& p) {
            p.PutInt("b8", BaseBoss::kBossId);
            p.PutUtfString("f3", "f4");
            p.PutFloat("b1", 300.f);
            p.PutFloat("b2", y);
            p.PutFloat("f1", 299.f);
            p.PutFloat("f2", y);
            p.PutFloat("b3", 301.f);
            p.PutFloat("b4", y);
            p.PutInt("d3", speed);
        });
    };
    // Only b2, the height of the helicopter's point, varies between the cases; the other
    // coordinates stay inside the field.
    const auto helicopter = [](float y) {
        return object([=](Sfs2X::ISFSObject& p) {
            p.PutInt("b8", BaseBoss::kBossId);
            p.PutFloat("b1", 200.f);
            p.PutFloat("b2", y);
            p.PutFloat("e1", 200.f);
            p.PutFloat("e2", 150.f);
        });
    };
    // The limits lie between the accepted and the refused cases: heights of 516 and -100 pass,
    // being 100 beyond an edge, while 832, a whole field further up, is refused under "b2".
    const float height = 416.f;
    const struct {
        const char* name;
        BossType kind;
        const char* command;
        Params params;
        const char* refusedKey;  // null: accepted
    } cases[] = {
        {"the train turning back", BossType::Train, "cmd_boss_update_position", train(-40, 200.f), nullptr},
        {"the train at no speed past the tables", BossType::Train, "cmd_boss_update_position", train(-100000, 200.f),
         "d3"},
        {"the helicopter coming in above the field", BossType::Helicopter, "cmd_boss_update_position",
         helicopter(height + 100.f), nullptr},
        {"the helicopter coming in below it", BossType::Helicopter, "cmd_boss_update_position", helicopter(-100.f),
         nullptr},
        {"a helicopter a field away", BossType::Helicopter, "cmd_boss_update_position", helicopter(height * 2.f),
         "b2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before make(), since the creator reads it while the level is being built.
        kind = c.kind;
        DataManager::getInstance().getGameInfo()->mode = GameMode::Companion;
        DataManager::getInstance().master = false;
        OpenCompanion* level = OpenCompanion::make(5, GameMode::Companion, hud_.get());
        ASSERT_NE(level, nullptr);
        scene_->addChild(level);
        ASSERT_EQ(level->getBossManager()->getListBoss().size(), 1u);
        WarningLines warnings;
        deliver(level, c.command, c.params, kPartner);
        expectRefused(warnings, c.refusedKey);
        level->removeFromParent();
    }
    BossManager::setCreatorForTesting(nullptr);
}

// One command, cmd_boss_fire, carries three kinds of attack. On the factory the key f2 and on the
// marine the key x1 marks the special one; without its own key the message is read as an ordinary
// boss bullet. Each case checks which of the three came about, and that the other two did not.
TEST_F(LevelCompanionMatchTest, TheFactorysKamikazeTankAndTheMarinesRocketGoByTheirVariantKeys) {
    const char* frames[] = {"boss-factory-hit-point-1.png",  "boss-factory-hit-point-2.png",
                            "boss-factory-hit-point-bg-1.png", "boss-factory-hit-point-bg-2.png",
                            "tank-boom-boss-factory-1.png",  "tank-boom-boss-factory-2.png",
                            MarineBoss::kBodyFrame,          MarineBoss::kGunFrame,
                            MarineBoss::kMarkerFrame,        "hit-point-explode-1.png",
                            "hit-point-explode-2.png",       "hit-point-explode-3.png"};
    for (const char* frame : frames) {
        fortara_test::addSolidFrame(frame, 24, 24);
    }
    // The frames are numbered from 1, so the last number is included.
    for (int n = 1; n <= MarineBoss::kLaunchFrames; ++n) {
        fortara_test::addSolidFrame("boss-marine-rocket-go-" + std::to_string(n) + ".png", 24, 24);
    }
    for (int n = 1; n <= MarineBoss::kBlastFrames; ++n) {
        fortara_test::addSolidFrame("boss-marine-rocket-end-" + std::to_string(n) + ".png", 24, 24);
    }
    for (int n = 1; n <= 5; ++n) {
        fortara_test::addSolidFrame("boss-marine-anim-" + std::to_string(n) + ".png", 24, 24);
    }
    constexpr int kFactoryStage = 10;
    constexpr int kMarineStage = 25;
    copyStage(kFactoryStage);
    copyStage(kMarineStage);
    constexpr int kTankId = 10900;
    // A valid message for the kamikaze tank. The edit runs last and so can replace what was put
    // before it. The tank's id is b7, its point b4 and b5, its damage f1 and its speed b3.
    const auto kamikaze = [](const Edit& edit) {
        return object([&](Sfs2X::ISFSObject& p) {
            p.PutInt("owner_id", BaseBoss::kBossId);
            p.PutInt("f2", 0);
            p.PutInt("b7", kTankId);
            p.PutFloat("b4", 200.f);
            p.PutFloat("b5", 220.f);
            p.PutInt("f1", 1);
            p.PutInt("b3", 40);
            edit(p);
        });
    };
    // A valid rocket: x1 of 0 launches it, and g1 and g2 are the point where the marker must
    // appear.
    const auto rocket = [](const Edit& edit) {
        return object([&](Sfs2X::ISFSObject& p) {
            p.PutInt("owner_id", BaseBoss::kBossId);
            p.PutInt("x1", 0);
            p.PutFloat("g1", 150.f);
            p.PutFloat("g2", 90.f);
            edit(p);
        });
    };
    // A valid boss bullet with neither f2 nor x1. c0 names the turret; -1 is accepted, while 3 is
    // refused as one the boss lacks. a7 is the bullet's number, which the checks look for.
    const auto bullet = [](const Edit& edit) {
        return object([&](Sfs2X::ISFSObject& p) {
            p.PutInt("owner_id", BaseBoss::kBossId);
            p.PutInt("c0", -1);
            p.PutInt("a7", 10950);
            p.PutFloat("b3", 200.f);
            p.PutFloat("b4", 300.f);
            p.PutInt("a1", 1);
            p.PutInt("a2", 100);
            p.PutFloat("a8", 0.f);
            p.PutInt("a0", Bullet::kLowestBossPower);
            edit(p);
        });
    };
    const Edit same = [](Sfs2X::ISFSObject&) {};
    // What a message must bring about. A refused message, an echo to the master and an unknown
    // variant all share Nothing; the refused key tells the first from the others.
    enum class Effect { Nothing, Kamikaze, Rocket, BossBullet };
    // A variant key with an unknown Int value is dropped quietly, but one of the wrong type is
    // refused with a line. On the marine f2 means nothing, so the factory's message is read as a
    // bullet and fails at c0, the first key it lacks.
    const struct {
        const char* name;
        int stage;
        bool master;
        int sender;
        Params params;
        Effect effect;
        const char* refusedKey;  // null: no warning
    } cases[] = {
        {"the factory's kamikaze tank", kFactoryStage, false, kPartner, kamikaze(same), Effect::Kamikaze, nullptr},
        {"the master skips its factory's echo", kFactoryStage, true, kMe, kamikaze(same), Effect::Nothing, nullptr},
        {"the factory without f2 fires a bullet", kFactoryStage, false, kPartner, bullet(same), Effect::BossBullet,
         nullptr},
        {"another f2 makes nothing", kFactoryStage, false, kPartner,
         kamikaze([](Sfs2X::ISFSObject& p) { p.PutInt("f2", 3); }), Effect::Nothing, nullptr},
        {"f2 as text", kFactoryStage, false, kPartner,
         kamikaze([](Sfs2X::ISFSObject& p) { p.PutUtfString("f2", "0"); }), Effect::Nothing, "f2"},
        {"a kamikaze id in use", kFactoryStage, false, kPartner,
         kamikaze([](Sfs2X::ISFSObject& p) { p.PutInt("b7", kMe); }), Effect::Nothing, "b7"},
        {"a kamikaze tank off the field", kFactoryStage, false, kPartner,
         kamikaze([](Sfs2X::ISFSObject& p) { p.PutFloat("b5", 1e30f); }), Effect::Nothing, "b5"},
        {"a kamikaze tank without speed", kFactoryStage, false, kPartner,
         kamikaze([](Sfs2X::ISFSObject& p) { p.PutInt("b3", 0); }), Effect::Nothing, "b3"},
        {"a kamikaze tank at its full power", kFactoryStage, false, kPartner,
         kamikaze([](Sfs2X::ISFSObject& p) { p.PutInt("f1", FactoryBoss::kBoomTankPower); }), Effect::Kamikaze,
         nullptr},
        {"a kamikaze tank of negative damage", kFactoryStage, false, kPartner,
         kamikaze([](Sfs2X::ISFSObject& p) { p.PutInt("f1", -1); }), Effect::Nothing, "f1"},
        {"a boss bullet of a kind the tables lack", kFactoryStage, false, kPartner,
         bullet([](Sfs2X::ISFSObject& p) { p.PutInt("a0", Bullet::kHighestBossPower + 1); }), Effect::Nothing, "a0"},
        {"a boss bullet from a turret the boss lacks", kFactoryStage, false, kPartner,
         bullet([](Sfs2X::ISFSObject& p) { p.PutInt("c0", 3); }), Effect::Nothing, "c0"},
        {"a boss bullet at infinite speed", kFactoryStage, false, kPartner,
         bullet([](Sfs2X::ISFSObject& p) { p.PutInt("a2", 2147483647); }), Effect::Nothing, "a2"},
        {"the marine's rocket", kMarineStage, false, kPartner, rocket(same), Effect::Rocket, nullptr},
        {"the master skips its marine's echo", kMarineStage, true, kMe, rocket(same), Effect::Nothing, nullptr},
        {"the marine without x1 fires a bullet", kMarineStage, false, kPartner, bullet(same), Effect::BossBullet,
         nullptr},
        {"another x1 launches nothing", kMarineStage, false, kPartner,
         rocket([](Sfs2X::ISFSObject& p) { p.PutInt("x1", 1); }), Effect::Nothing, nullptr},
        {"x1 as a Float", kMarineStage, false, kPartner,
         rocket([](Sfs2X::ISFSObject& p) { p.PutFloat("x1", 0.f); }), Effect::Nothing, "x1"},
        {"a rocket at no point", kMarineStage, false, kPartner,
         rocket([](Sfs2X::ISFSObject& p) { p.PutFloat("g1", std::numeric_limits<float>::quiet_NaN()); }),
         Effect::Nothing, "g1"},
        {"a rocket past the field", kMarineStage, false, kPartner,
         rocket([](Sfs2X::ISFSObject& p) { p.PutFloat("g2", -1000.f); }), Effect::Nothing, "g2"},
        {"the factory's f2 on the marine is its bullet, missing its keys", kMarineStage, false, kPartner,
         kamikaze(same), Effect::Nothing, "c0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataManager::getInstance().getGameInfo()->mode = GameMode::Companion;
        DataManager::getInstance().master = c.master;
        OpenCompanion* level = OpenCompanion::make(c.stage, GameMode::Companion, hud_.get());
        ASSERT_NE(level, nullptr);
        level->putState(Level::Playing);
        scene_->addChild(level);
        ASSERT_EQ(level->getBossManager()->getListBoss().size(), 1u);
        // Null on the factory's stage, which skips the rocket check below.
        auto* marine = dynamic_cast<MarineBoss*>(level->getBossManager()->getListBoss().front());
        // Taken before delivery, so that the check for a boss bullet is for exactly one more.
        const std::size_t bullets = level->getBullets().size();
        WarningLines warnings;
        deliver(level, "cmd_boss_fire", c.params, c.sender);
        // Number and place are both checked, since a tank made with the wrong one of its keys
        // would still be a single tank.
        const bool tank = level->getBoomTanks().size() == 1 && level->getBoomTanks()[0]->getId() == kTankId &&
                          level->getBoomTanks()[0]->getPosition() == engine::Vec2(200, 220);
        EXPECT_EQ(tank, c.effect == Effect::Kamikaze);
        // The flag above is also false for a tank with a wrong id or place, so the list itself
        // must be empty when no tank is due.
        if (c.effect != Effect::Kamikaze) {
            EXPECT_TRUE(level->getBoomTanks().empty());
        }
        const bool shot = level->getBullets().size() == bullets + 1 && level->getBullets().back()->getId() == 10950;
        EXPECT_EQ(shot, c.effect == Effect::BossBullet);
        if (marine != nullptr) {
            // The marker has to be shown and also stand at g1 and g2, (150, 90). A visible marker
            // elsewhere does not count as this launch.
            const bool launched = marine->getRocketMarker()->isVisible() &&
                                  marine->getRocketMarker()->getPosition() == engine::Vec2(150, 90);
            EXPECT_EQ(launched, c.effect == Effect::Rocket);
        }
        expectRefused(warnings, c.refusedKey);
        level->removeFromParent();
    }
}

// A spawn and the partner's first shots at the new enemy can come in one batch: the enemy
// becomes alive only at the next action update, and its hits must not be lost meanwhile (a lost
// kill left the enemy alive here for good).
TEST_F(LevelCompanionMatchTest, HitsOnAnEnemyStillComingOntoTheFieldTakeEffectOnceItIsAlive) {
    const Field f = coop(false);
    OpenCompanion* level = f.level;
    Player* partner = f.partner;
    ASSERT_NE(partner, nullptr);
    partner->setPosition(engine::Vec2(300, 300));
    WarningLines warnings;
    // One enemy shot dead, another hit once by a bullet of 1 that this client holds.
    deliver(level, "cmd_spawn_enemy", spawnEnemyParams(kBasicKind, 16, 16, 1, 10801), kPartner);
    deliver(level, "cmd_spawn_enemy", spawnEnemyParams(kBasicKind, 400, 16, 3, 10802), kPartner);
    deliver(level, "cmd_player_fire", fire(kPartner, 10803), kPartner);
    // Sent while enemy 10802 is not yet alive, so the level has to keep the hit of 1 for it.
    deliver(level, "cmd_bullet_enemy", hitEnemy(10803, kPartner, 10802, 1.f, false), kPartner);
    // No shot numbered 10804 was ever delivered here, so the kill is reported for a bullet this
    // client does not have. It must count all the same.
    deliver(level, "cmd_bullet_enemy", hitEnemy(10804, kPartner, 10801, 1.f, true), kPartner);
    // Held by reference, because the checks read them after steps that may take an enemy off the
    // field.
    const engine::RefPtr<Enemy> killed(enemyWithId(level, 10801));
    const engine::RefPtr<Enemy> hit(enemyWithId(level, 10802));
    ASSERT_TRUE(killed && hit);
    // Without this the test would prove nothing: an enemy already alive would have taken its hit
    // straight away.
    ASSERT_NE(killed->getStateLive(), TankState::Alive) << "still coming onto the field";
    // Set after the reports and before the first step. A hit taken too early would be overwritten
    // here and the health would stay at 3; a kept one brings it to 2 during the steps.
    hit->setHealth(3);
    const int health = hit->getHealth();
    steps(level, 3);
    EXPECT_EQ(killed->getStateLive(), TankState::Exploding);
    // The kill must also be counted, and once, not just shown as an explosion.
    EXPECT_EQ(level->getNumberOfDefeatedEnemies(kBasicKind, true), 1);
    EXPECT_EQ(hit->getStateLive(), TankState::Alive);
    EXPECT_EQ(hit->getHealth(), health - 1);
    // Long enough for a kept hit that was not cleared, or for this client's copy of the bullet, to
    // take a second point.
    steps(level, 60);
    EXPECT_EQ(hit->getHealth(), health - 1) << "taken once";
    EXPECT_TRUE(warnings.lines.empty()) << warnings.lines.front();
}

// The shooter takes its own hit when it reports it; its echo comes back while the spent bullet
// may still be listed, and must not take the hit again.
TEST_F(LevelCompanionMatchTest, TheShootersOwnEchoOfAHitTakesNoSecondHit) {
    OpenCompanion* level = online(GameMode::Companion, true);
    ASSERT_NE(level, nullptr);
    level->putState(Level::Playing);
    Player* me = playerWithId(level, kMe);
    ASSERT_NE(me, nullptr);
    me->setStateLive(TankState::Alive);
    Enemy* enemy = enemyOn(level, engine::Vec2(200, 300), 10810);
    enemy->setHealth(3);
    Bullet* bullet = me->addBullet(engine::Vec2(), Direction::Up, 1.f, 0.f, 10811);
    ASSERT_NE(bullet, nullptr);
    // As the shooter's bullet does on its hit: the hit taken, the bullet spent.
    enemy->bulletImpact(false, 1, enemy, me);
    bullet->destroy();
    // The echo finds the enemy at 2, already down from 3 by the direct impact, and must leave it
    // there.
    deliver(level, "cmd_bullet_enemy", hitEnemy(10811, kMe, 10810, 1.f, false), kMe);
    EXPECT_EQ(enemy->getHealth(), 2);
    EXPECT_EQ(enemy->getStateLive(), TankState::Alive);
    // The partner's report of its own bullet's hit is taken.
    deliver(level, "cmd_player_spawn", playerSpawnParams(kPartner), kPartner);
    deliver(level, "cmd_player_fire", fire(kPartner, 10812), kPartner);
    deliver(level, "cmd_bullet_enemy", hitEnemy(10812, kPartner, 10810, 1.f, false), kPartner);
    // 2 less the partner's 1. This shows that the echo was skipped for being this client's own,
    // not because the enemy stopped taking hits.
    EXPECT_EQ(enemy->getHealth(), 1);
}

// The shooter's report decides an enemy hit. This client's copy of the partner's bullet flies
// over the enemy without harming it and may then meet a wall and be gone (the other client
// drops a copy held at a wall at once) before the report comes: the hit counts all the same,
// once.
TEST_F(LevelCompanionMatchTest, APartnersReportedHitCountsOnceWhetherOrNotItsBulletIsStillHere) {
    // Both roles are run because they treat a copy at a wall differently, while the outcome of the
    // report must be the same.
    for (const bool master : {false, true}) {
        SCOPED_TRACE(master ? "on the master" : "on the other client");
        const Field f = coop(master);
        OpenCompanion* level = f.level;
        Player* partner = f.partner;
        ASSERT_NE(partner, nullptr);
        // The partner stands straight below the enemy, 80 units away and facing up, so the copy
        // has to cross the enemy on its way to the wall.
        partner->setPosition(engine::Vec2(200, 100));
        partner->setDirection(Direction::Up);
        const engine::RefPtr<Enemy> enemy(enemyOn(level, engine::Vec2(200, 180), 10820));
        enemy->setHealth(3);
        // A brick wall across the bullet's way, past the enemy.
        for (int column = 20; column < 30; ++column) {
            for (int row = 27; row < 29; ++row) {
                // The layer counts its rows from the top, so 51 - row converts from rows counted
                // upwards: 27 and 28 become 24 and 23.
                level->getMap()->getLayer("Terrain-1")->setTileGID(
                    40, engine::Vec2(static_cast<float>(column), static_cast<float>(51 - row)));
            }
        }
        level->applyBonusTimer(60.f);  // the enemy holds still
        deliver(level, "cmd_player_fire", fire(kPartner, 10821), kPartner);
        // Matches the owner as well as the number, since a number alone does not identify a
        // bullet.
        const auto listed = [&] {
            for (const Bullet* bullet : level->getBullets()) {
                if (bullet->getId() == 10821 && bullet->getIdOwner() == kPartner) {
                    return true;
                }
            }
            return false;
        };
        ASSERT_TRUE(listed());
        // The shot was the last bullet added. The reference keeps it readable after the other
        // client has dropped it from the list.
        const engine::RefPtr<Bullet> copy(level->getBullets().back());
        bool overEnemy = false;
        bool atWall = false;
        // The limit of 120 steps makes a copy that never reaches the wall fail at the assertion
        // below and not hang the test.
        for (int i = 0; i < 120 && !atWall; ++i) {
            steps(level, 1);
            // Once seen over the enemy it stays seen, because the copy has left the enemy behind
            // by the time it reaches the wall.
            overEnemy = overEnemy || copy->getBoundingBox().intersectsRect(enemy->getBoundingBox());
            // The master holds the copy hidden where it stopped; the other client drops it.
            atWall = master ? copy->getState() == BulletState::Flying && !copy->isVisible() : !listed();
        }
        ASSERT_TRUE(overEnemy && atWall) << "the copy flies over the enemy into the wall";
        EXPECT_EQ(enemy->getHealth(), 3) << "the copy harms no enemy";
        WarningLines warnings;
        // The same report twice: the health must go from 3 to 2 and not to 1.
        for (int n = 0; n < 2; ++n) {
            deliver(level, "cmd_bullet_enemy", hitEnemy(10821, kPartner, 10820, 1.f, false), kPartner);
        }
        EXPECT_EQ(enemy->getHealth(), 2);
        EXPECT_EQ(enemy->getStateLive(), TankState::Alive);
        EXPECT_NE(copy->getState(), BulletState::Flying) << "the report spends the copy";
        EXPECT_TRUE(warnings.lines.empty()) << warnings.lines.front();
        level->removeFromParent();
    }
}

// The match can end on this client while the master still spawns and the partner still
// shoots: an ended field steps no more, so an enemy still coming onto it must take the hits
// reported for it, kept ones and later ones alike, or the two fields end apart.
TEST_F(LevelCompanionMatchTest, HitsOnAnEnemyStillComingAreTakenWhenTheMatchEnds) {
    // The client that is not the master, which learns of both the enemies and the end of the match
    // from messages.
    const Field f = coop(false);
    ASSERT_NE(f.partner, nullptr);
    OpenCompanion* level = f.level;
    deliver(level, "cmd_spawn_enemy", spawnEnemyParams(kBasicKind, 16, 16, 1, 10831), kPartner);
    const engine::RefPtr<Enemy> kept(enemyWithId(level, 10831));
    ASSERT_TRUE(kept);
    // Set before the report, so the hit is measured from 3 whether it is taken at once or later.
    kept->setHealth(3);
    deliver(level, "cmd_bullet_enemy", hitEnemy(10832, kPartner, 10831, 1.f, false), kPartner);
    deliver(level, "cmd_end_game", endGameParams(false), kPartner);
    ASSERT_EQ(level->getState(), Level::Ended);
    // No steps were run between the report and this check, so it is the end of the match itself
    // that applies the kept hit.
    EXPECT_EQ(kept->getHealth(), 2) << "kept for the enemy, taken at the end";
    // After the end: a spawn the master made just before it, hit and then shot dead.
    deliver(level, "cmd_spawn_enemy", spawnEnemyParams(kBasicKind, 400, 16, 3, 10833), kPartner);
    const engine::RefPtr<Enemy> late(enemyWithId(level, 10833));
    ASSERT_TRUE(late);
    late->setHealth(3);
    deliver(level, "cmd_bullet_enemy", hitEnemy(10834, kPartner, 10833, 1.f, false), kPartner);
    // Nothing can be kept for later any more, so this hit must count at delivery: 3 to 2 with no
    // step in between.
    EXPECT_EQ(late->getHealth(), 2);
    deliver(level, "cmd_bullet_enemy", hitEnemy(10835, kPartner, 10833, 2.f, true), kPartner);
    // The second hit takes the remaining 2 and carries the dead flag, so the enemy explodes, again
    // without a step.
    EXPECT_EQ(late->getStateLive(), TankState::Exploding);
    // Just the late enemy: the first one still has 2 points left.
    EXPECT_EQ(level->getNumberOfDefeatedEnemies(kBasicKind, true), 1);
    steps(level, 30);
    EXPECT_EQ(kept->getHealth(), 2) << "taken once";
}

// A flood of bad messages must neither change the field nor fill the log. The warnings stop at ten
// lines in total for the five commands together, while the count of refusals goes on.
TEST_F(LevelCompanionMatchTest, AHundredThousandBadMessagesInASecondWriteTenLines) {
    Field f = field(GameMode::PvP, false);
    ASSERT_NE(f.partner, nullptr);
    const nlohmann::json before = f.level->save();
    const char* commands[] = {"cmd_player_update_position", "cmd_enemy_fire", "cmd_bullet_enemy", "cmd_bullet_player",
                              "cmd_u_apply_bonus"};
    WarningLines warnings;
    for (int n = 0; n < 100000; ++n) {
        auto params = Sfs2X::SFSObject::NewInstance();
        // No command gets a complete message: besides the bad values, the ids and the bonus type
        // are missing.
        params->PutFloat("x", std::numeric_limits<float>::quiet_NaN());
        params->PutFloat("damage", 1e30f);
        // n % 5 takes the commands in turn, so each is refused 20000 times. No steps are run
        // between the messages.
        deliver(f.level, commands[n % 5], params, kPartner);
    }
    EXPECT_EQ(f.level->save(), before);
    EXPECT_EQ(warnings.lines.size(), 10u);
    // The messages that wrote no line are still counted, so the log does not hide how many were
    // refused.
    EXPECT_EQ(f.level->getRefusalLog().getRefusedCount(), 100000u);
}

}  // namespace
}  // namespace fortara::testing
