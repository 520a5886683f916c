// The factory: its layout, the kamikaze tanks it releases (timer, place, door, the cases that
// hold them back), volleys from its two guns only, its death with the large fire, pause and
// resume of its two timers, and online the master's spawn message and the partner's copy.
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "FactoryTrainBossFixture.h"
#include "constants/BossTables.h"
#include "sprites/bosses/BossManager.h"
#include "sprites/bosses/FactoryBoss.h"
#include "sprites/tanks/BoomTank.h"

namespace fortara::testing {
namespace {

using T = Sfs2X::SFSDataType;

// Builds a factory directly on the level's map, without going through the boss manager, so a test
// can choose the appearance index and call the boss's methods by hand.
class FactoryBossTest : public FactoryTrainBossTest {
protected:
    FactoryBoss* factory(int index = 0) {
        FactoryBoss* boss = FactoryBoss::create(level_->getMap(), level_, index);
        // EXPECT rather than ASSERT, since a fatal assertion returns without a value and cannot be
        // used in a function that returns a pointer.
        EXPECT_NE(boss, nullptr);
        return boss;
    }
    // The door is a child of the map, not of the boss, so it is looked up there by name and
    // outlives the boss's own removal.
    engine::Node* door() const { return level_->getMap()->getChildByName(FactoryBoss::kDoorName); }
};

TEST_F(FactoryBossTest, ItIsLaidOutWithItsCoreGunsSocketsAndDoorAtTheirPlacesAndOrders) {
    // Stage 60 is the factory's third appearance.
    engine::RefPtr<BossManager> manager(BossManager::create(60, level_->getMap(), level_));
    ASSERT_EQ(manager->getListBoss().size(), 1u);
    auto* boss = dynamic_cast<FactoryBoss*>(manager->getListBoss().front());
    ASSERT_NE(boss, nullptr);
    const engine::Vec2 body(208, 356);

    EXPECT_EQ(boss->getType(), BossType::Factory);
    // The index counts from zero, so the third appearance is 2, and the same index selects the
    // fire speed and hit points from the tables below.
    EXPECT_EQ(boss->getIndexConfig(), 2);
    EXPECT_EQ(boss->getParent(), level_->getMap());
    EXPECT_EQ(boss->getLocalZOrder(), 6);
    EXPECT_EQ(boss->getPosition(), body);
    EXPECT_TRUE(boss->isFrameDisplayed(frameNamed("boss-factory-hit-point-1.png")));
    // Turret 0 is the core, so firing from index 1 leaves it out and uses the guns at 1 and 2.
    EXPECT_EQ(boss->getIndexFireBegin(), 1);
    EXPECT_EQ(boss->getFireSpeed(), FactoryBossTables.fireSpeeds[2]);
    EXPECT_EQ(boss->getHealthHitPoint(), FactoryBossTables.hitPoints[2]);
    EXPECT_EQ(boss->getMoveSpeed(), 67) << "1.5 x 45, truncated";
    EXPECT_FALSE(boss->isExploded());

    ASSERT_NE(door(), nullptr);
    // 25 points below the body's centre: 356 - 25 = 331. This is the rest height the door returns
    // to after a dip.
    EXPECT_EQ(door()->getPosition(), engine::Vec2(208, 331));
    EXPECT_EQ(door()->getLocalZOrder(), 123456);
    EXPECT_TRUE(shows(*static_cast<engine::Sprite*>(door()), "boss-factory-hit-point-bg-1.png"));

    const auto& turrets = boss->getHitPoints();
    ASSERT_EQ(turrets.size(), 3u);
    // The core sits on the body itself; the guns stand 100 points to either side and 87 below it:
    // 208 - 100 = 108, 208 + 100 = 308, 356 - 87 = 269. Other tests here rely on this order, core
    // first.
    const struct {
        engine::Vec2 at;
        BossType kind;
        const char* frame;
    } expected[] = {
        {body, BossType::FixedTurret, "boss-factory-hit-point-1.png"},
        {{108, 269}, BossType::Factory, "boss-factory-hit-point-2.png"},
        {{308, 269}, BossType::Factory, "boss-factory-hit-point-2.png"},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(turrets[i]->getPosition(), expected[i].at);
        EXPECT_EQ(turrets[i]->getType(), expected[i].kind);
        EXPECT_TRUE(shows(*turrets[i], expected[i].frame));
        EXPECT_EQ(turrets[i]->getLocalZOrder(), 8);
        EXPECT_EQ(turrets[i]->getParent(), level_->getMap());
        EXPECT_EQ(turrets[i]->getLevel(), level_);
        EXPECT_EQ(turrets[i]->getHealth(), FactoryBossTables.hitPoints[2]);
    }
    EXPECT_EQ(turrets[0]->getName(), "HitPoint1");
    EXPECT_EQ(level_->getMap()->getChildByName("HitPoint1"), turrets[0]);
    EXPECT_EQ(turrets[1]->getAnchorPoint(), engine::Vec2(0.5f, 0.7f));
    ASSERT_NE(turrets[0]->getHealthBar(), nullptr);
    // The numbers imply a core picture 64 wide and 56 high: 64 / 2 = 32 and 0.75 x 56 = 42.
    EXPECT_EQ(turrets[0]->getHealthBar()->getPosition(), engine::Vec2(32, 42)) << "(w / 2, 0.75 h) of the core";

    const auto sockets = mapSpritesShowing("boss-factory-hit-point-bg-2.png");
    ASSERT_EQ(sockets.size(), 2u);
    // A set makes the check independent of child order, and two sockets on the same spot would
    // collapse into one entry and fail. Their order 6 puts them beneath the guns at 8.
    std::set<std::pair<float, float>> places;
    for (engine::Sprite* socket : sockets) {
        places.insert({socket->getPositionX(), socket->getPositionY()});
        EXPECT_EQ(socket->getLocalZOrder(), 6);
    }
    EXPECT_EQ(places, (std::set<std::pair<float, float>>{{108, 269}, {308, 269}}));
}

TEST_F(FactoryBossTest, VolleysEveryTwoSecondsFireFromTheGunsOnlyNeverTheCore) {
    listedPlayer({208, 40});
    FactoryBoss* boss = factory();
    // A float argument is a time in seconds. At 1.9 s the first volley has not begun.
    frames(1.9f);
    EXPECT_TRUE(bossBullets().empty());
    // This ends at 2.55 s, just after the first step at 2.5 s and before the next one 0.4 s later,
    // so each gun has fired exactly once.
    frames(0.1f + 0.5f + 0.05f);  // the volley at 2 s, its first step 0.5 s later
    const auto bullets = bossBullets();
    ASSERT_EQ(bullets.size(), 2u) << "one bullet from each gun";
    std::set<float> xs;
    for (Bullet* bullet : bullets) {
        xs.insert(bullet->getPositionX());
        EXPECT_EQ(bullet->getOwner(), boss);
        EXPECT_FLOAT_EQ(bullet->getScale(), 0.6f);
    }
    // The core's x is 208, and each gun stands 100 points away from it, so the x of a fresh bullet
    // tells which turret it left.
    EXPECT_EQ(xs.count(208.f), 0u) << "the core never fires";
}

// ---------------------------------------------------------------------------------------------
// kamikaze tanks

TEST_F(FactoryBossTest, AKamikazeTankLeavesEveryFireSpeedSecondsAndTheDoorDipsOffline) {
    listedPlayer({208, 40});
    FactoryBoss* boss = factory();
    // The table value is a number of whole seconds between tanks; the cast lets it be added to
    // frame times.
    const float every = static_cast<float>(boss->getFireSpeed());
    float elapsed = 0.f;
    // The extra second bounds the loop: if no tank ever comes, the test fails on the checks below
    // instead of running for ever.
    while (level_->getBoomTanks().empty() && elapsed < every + 1.f) {
        frames(kStep);
        elapsed += kStep;
    }
    // Two steps of slack cover the rounding of the summed steps and the frame on which the timer
    // fires.
    EXPECT_NEAR(elapsed, every, 2 * kStep);
    ASSERT_EQ(level_->getBoomTanks().size(), 1u);
    BoomTank* tank = level_->getBoomTanks().front();
    // At body + (-8, -40), at most one frame into its 30-point glide.
    EXPECT_NEAR(tank->getPositionX(), 200.f, 1e-3f);
    EXPECT_NEAR(tank->getPositionY(), 316.f, 1.01f);
    EXPECT_EQ(tank->getParent(), level_->getMap());
    EXPECT_EQ(tank->getLocalZOrder(), 9);
    // The tank takes its speed from the factory, which in turn depends on the appearance index.
    EXPECT_EQ(tank->getMoveSpeed(), boss->getMoveSpeed());
    EXPECT_EQ(tank->getSuperPowers(), 1000);
    EXPECT_GT(tank->getId(), 10000);

    // The door: down 10 points and back over 0.68 s.
    float lowest = door()->getPositionY();
    // The lowest point lasts only a moment, so the height is sampled after every step. The 45
    // steps have to outlast the whole dip for the door to be back at 331 afterwards.
    for (int i = 0; i < 45; ++i) {
        frames(kStep);
        lowest = std::min(lowest, door()->getPositionY());
    }
    EXPECT_NEAR(lowest, 321.f, 1.f);
    EXPECT_NEAR(door()->getPositionY(), 331.f, 1e-3f);

    // The steps spent watching the door already count towards the second interval, so one more
    // full interval brings the second tank but not a third.
    frames(every);
    ASSERT_EQ(level_->getBoomTanks().size(), 2u);
    EXPECT_NE(level_->getBoomTanks()[1]->getId(), tank->getId()) << "a new id each";
}

// Each condition is enough on its own to hold the tank back, and the door must stay still as well,
// since a dip without a tank would show a release that never happened.
TEST_F(FactoryBossTest, NoKamikazeTankWhileTheFactoryOrItsCoreIsDeadOrTheLevelPaused) {
    const struct {
        const char* what;
        std::function<void(FactoryBoss*)> hold;
    } rows[] = {
        {"boss dead", [](FactoryBoss* boss) { boss->setState(BossState::Dead); }},
        {"core dead", [](FactoryBoss* boss) { boss->getHitPoints()[0]->setState(HitPointState::Dead); }},
        {"level paused", [this](FactoryBoss*) { level_->putState(Level::Paused); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Level state and tank list are shared by all rows, so both are reset before each one.
        level_->putState(Level::Playing);
        level_->getBoomTanks().clear();
        FactoryBoss* boss = factory();
        row.hold(boss);
        // Called directly in place of waiting for the timer, so the check is on the method's own
        // conditions and not on whether the timer runs. The argument is the elapsed time a timer
        // callback receives.
        boss->createBoomTank(0.f);
        EXPECT_TRUE(level_->getBoomTanks().empty());
        EXPECT_EQ(door()->getNumberOfRunningActions(), 0u);
        boss->removeFromParent();
        // Boss and door are separate children of the map. A door left behind would share its name
        // with the next factory's and could be the one that door() finds.
        door()->removeFromParent();
    }
}

// Core and factory die separately: losing the core ends the tanks, but the boss lives until its
// last turret is gone, in whatever order they fall.
TEST_F(FactoryBossTest, TheCoreFirstStopsTheTanksAndTheFactoryDiesWithItsGunsInOneLargeFire) {
    listedPlayer({208, 40});
    FactoryBoss* boss = factory();
    HitPointBoss* core = boss->getHitPoints()[0];
    destroyTurret(boss, core);
    EXPECT_EQ(boss->getState(), BossState::Alive);
    // Waits past the moment when the first tank would have been due, so the empty list shows that
    // the dead core held it back.
    frames(static_cast<float>(boss->getFireSpeed()) + 0.1f);
    EXPECT_TRUE(level_->getBoomTanks().empty());
    EXPECT_FALSE(boss->isExploded());

    destroyTurret(boss, boss->getHitPoints()[1]);
    EXPECT_EQ(boss->getState(), BossState::Alive);
    // The last gun dies in the middle of a volley (the one of 8 s), while the boss's hook is
    // stopped.
    ASSERT_EQ(boss->getNumberOfRunningActions(), 1u);
    destroyTurret(boss, boss->getHitPoints()[2]);
    EXPECT_EQ(boss->getState(), BossState::Dead);
    EXPECT_TRUE(boss->isExploded()) << "at once";
    EXPECT_FALSE(core->isVisible());
    engine::Sprite* fire = boss->getExplodeSprite();
    ASSERT_NE(fire, nullptr);
    // The fire hangs on the map at the boss's position, not on the boss, so it does not depend on
    // the boss node to be drawn.
    EXPECT_EQ(fire->getParent(), level_->getMap());
    EXPECT_EQ(fire->getLocalZOrder(), 8);
    EXPECT_EQ(fire->getPosition(), boss->getPosition());
    EXPECT_FLOAT_EQ(fire->getScale(), 3.f);
    EXPECT_EQ(fire->getNumberOfRunningActions(), 1u) << "it burns for ever";

    // Counted once the fire exists. If the dead boss made another fire in the next three seconds
    // or in the extra update, this count would grow and the sprite pointer could change.
    const std::size_t children = level_->getMap()->getChildrenCount();
    frames(3.f);
    boss->update(kStep);
    EXPECT_EQ(boss->getExplodeSprite(), fire) << "once";
    EXPECT_EQ(level_->getMap()->getChildrenCount(), children);
    EXPECT_TRUE(level_->getBoomTanks().empty());
}

TEST_F(FactoryBossTest, AVolleyLongerThanTwoSecondsOverlapsTheNextAndSharesItsCount) {
    listedPlayer({208, 40});
    FactoryBoss* boss = factory();
    boss->setTotalBulletFire(3);  // 0.5 + 0.4 x 4 = 2.1 s
    // The volleys start at 2 s and 4 s. The first runs until 4.1 s, so at 4.05 s both are active.
    frames(2.f + 2.05f);
    EXPECT_EQ(boss->getNumberOfRunningActions(), 2u)
        << "the second volley starts while the first still runs";
    // Now at 6.15 s: the second volley ended at 6.1 s. A third began at 6 s, but its first step
    // comes at 6.5 s, so it adds no bullets to the total of 12.
    frames(2.1f);
    EXPECT_EQ(bossBullets().size(), 2u * 3u * 2u) << "each gun three bullets a volley, none lost";
    // Both volleys advance the same counter, so it must be back at zero for the next volley to
    // start its count afresh.
    EXPECT_EQ(boss->getCountBullet(), 0);
}

TEST_F(FactoryBossTest, PauseStopsBothTimersAndResumeRestartsThemWithTheirIntervals) {
    listedPlayer({208, 40});
    FactoryBoss* boss = factory();
    const float every = static_cast<float>(boss->getFireSpeed());
    // One second in, neither timer has fired; this second must not be credited after the resume.
    frames(1.f);
    boss->pauseBoss();
    EXPECT_TRUE(boss->getIsPause());
    // Long enough for both timers to have fired if either had gone on running.
    frames(every + 2.f);
    EXPECT_TRUE(bossBullets().empty());
    EXPECT_TRUE(level_->getBoomTanks().empty());

    boss->resumeBoss();
    EXPECT_FALSE(boss->getIsPause());
    // Had the second before the pause counted, a volley would have started 1 s after the resume.
    // None has at 1.9 s, so the interval began again in full.
    frames(1.9f);
    EXPECT_EQ(boss->getNumberOfRunningActions(), 0u);
    frames(0.15f);
    EXPECT_EQ(boss->getNumberOfRunningActions(), 1u) << "2 s after the resume";
    // Adds up to fireSpeed - 0.1 s since the resume, just short of the first tank; the 0.2 s that
    // follow cross the mark.
    frames(every - 2.15f);
    EXPECT_TRUE(level_->getBoomTanks().empty());
    frames(0.2f);
    EXPECT_EQ(level_->getBoomTanks().size(), 1u) << "fireSpeed s after the resume";
}

// None of these five keys may appear in the factory's record: it adds no fields of its own to what
// the base boss saves.
TEST_F(FactoryBossTest, ItsRecordIsTheBossRecordAlone) {
    FactoryBoss* boss = factory();
    const nlohmann::json record = boss->save();
    ASSERT_TRUE(record.is_object());
    for (const char* own : {"f1", "f2", "f6", "d6", "e3"}) {
        EXPECT_FALSE(record.contains(own)) << own;
    }
    // Built with another index, so matching records afterwards show that load replaced the saved
    // values instead of leaving those from creation.
    FactoryBoss* other = factory(1);
    EXPECT_TRUE(other->load(record));
    EXPECT_EQ(other->save(), record);
}

// ---------------------------------------------------------------------------------------------
// online

class OnlineFactoryBossTest : public OnlineFactoryTrainBossTest {
protected:
    FactoryBoss* factory() {
        FactoryBoss* boss = FactoryBoss::create(level_->getMap(), level_, 0);
        EXPECT_NE(boss, nullptr);
        return boss;
    }
    engine::Node* door() const { return level_->getMap()->getChildByName(FactoryBoss::kDoorName); }
    // A spawn as the master sends it, without the field `skip` when one is named.
    static boost::shared_ptr<Sfs2X::ISFSObject> spawn(int form, const std::string& skip = std::string()) {
        // The fields go in the same order and with the same types as the master's message checked
        // below. Naming one of the last five in `skip` leaves it out; the first three are always
        // present.
        auto params = Sfs2X::SFSObject::NewInstance();
        params->PutLong("delta_time", 5);
        params->PutInt("owner_id", 100);
        params->PutInt("f2", form);
        if (skip != "b7") params->PutInt("b7", 10042);
        if (skip != "b4") params->PutFloat("b4", 150.f);
        if (skip != "b5") params->PutFloat("b5", 250.f);
        if (skip != "f1") params->PutInt("f1", 1000);
        if (skip != "b3") params->PutInt("b3", 67);
        return params;
    }
};

TEST_F(OnlineFactoryBossTest, TheMasterSendsEachKamikazeTankInPlaceOfTheDoorsDip) {
    // The role is set before the factory is made, so the boss is in the master's role from its
    // creation on.
    DataManager::getInstance().master = true;
    FactoryBoss* boss = factory();
    // Called only for its effect: it takes the fire messages sent so far, so the later call
    // returns just those from createBoomTank.
    sent(BaseBoss::kFireCommand);
    boss->createBoomTank(0.f);
    ASSERT_EQ(level_->getBoomTanks().size(), 1u);
    BoomTank* tank = level_->getBoomTanks().front();
    // Offline the door dips with each tank; the online master sends the message and leaves the
    // door at rest.
    EXPECT_EQ(door()->getNumberOfRunningActions(), 0u);
    const auto messages = sent(BaseBoss::kFireCommand);
    ASSERT_EQ(messages.size(), 1u);
    const auto& params = *messages[0].params;
    // Compares names, types and order together, so a field sent as another number type fails even
    // if its value is right.
    EXPECT_EQ(layout(params), (std::vector<std::pair<std::string, T>>{{"delta_time", T::Long},
                                                                       {"owner_id", T::Int},
                                                                       {"f2", T::Int},
                                                                       {"b7", T::Int},
                                                                       {"b4", T::Float},
                                                                       {"b5", T::Float},
                                                                       {"f1", T::Int},
                                                                       {"b3", T::Int}}));
    EXPECT_EQ(params.GetLong("delta_time"), 900);
    EXPECT_EQ(params.GetInt("owner_id"), 100);
    EXPECT_EQ(params.GetInt("f2"), 0);
    // The partner gives its copy this id, so both sides know the tank by the same number.
    EXPECT_EQ(params.GetInt("b7"), tank->getId());
    // Exactly body + (-8, -40), that is 208 - 8 and 356 - 40: no frame has run, so the glide has
    // not moved the tank yet.
    EXPECT_EQ(params.GetFloat("b4"), 200.f);
    EXPECT_EQ(params.GetFloat("b5"), 316.f);
    EXPECT_EQ(params.GetInt("f1"), 1000);
    EXPECT_EQ(params.GetInt("b3"), boss->getMoveSpeed());
}

TEST_F(OnlineFactoryBossTest, ThePartnerSpawnsOnlyFromTheSpawnForm) {
    DataManager::getInstance().master = false;
    FactoryBoss* boss = factory();
    // The same call that makes a tank on the master does nothing here; the partner waits for the
    // message, or it would end up with two.
    boss->createBoomTank(0.f);
    EXPECT_TRUE(level_->getBoomTanks().empty()) << "no tank of its own";

    boss->handleFire(spawn(3));
    EXPECT_TRUE(level_->getBoomTanks().empty()) << "another f2";

    // Form 0 is the spawn. Id, place, speed and power all come from the message, and the position
    // is exact because no frame has run since.
    boss->handleFire(spawn(0));
    ASSERT_EQ(level_->getBoomTanks().size(), 1u);
    BoomTank* tank = level_->getBoomTanks().front();
    EXPECT_EQ(tank->getId(), 10042);
    EXPECT_EQ(tank->getPosition(), engine::Vec2(150, 250));
    EXPECT_EQ(tank->getMoveSpeed(), 67);
    EXPECT_EQ(tank->getSuperPowers(), 1000);
    EXPECT_EQ(tank->getLocalZOrder(), 9);
    EXPECT_EQ(door()->getNumberOfRunningActions(), 0u);

    // Without "f2": the bullet form.
    auto bullet = Sfs2X::SFSObject::NewInstance();
    bullet->PutLong("delta_time", 5);
    bullet->PutInt("owner_id", 100);
    bullet->PutInt("c0", 1);
    bullet->PutInt("a7", 777);
    // In this form b3 and b4 are the bullet's float place, here the left gun's, while in the spawn
    // form b3 is the tank's whole-number speed. The same keys carry different data, so the
    // presence of f2 has to decide how the message is read.
    bullet->PutFloat("b3", 108.f);
    bullet->PutFloat("b4", 269.f);
    bullet->PutInt("a1", 2);
    bullet->PutInt("a2", 100);
    bullet->PutFloat("a8", 12.f);
    bullet->PutInt("a0", 1);
    boss->handleFire(bullet);
    ASSERT_EQ(bossBullets().size(), 1u);
    EXPECT_EQ(bossBullets().front()->getId(), 777);
    // Still the one tank from before: the bullet message did not also go through the spawn path.
    EXPECT_EQ(level_->getBoomTanks().size(), 1u);
}

TEST_F(OnlineFactoryBossTest, AMalformedSpawnIsIgnoredWithOneWarning) {
    DataManager::getInstance().master = false;
    FactoryBoss* boss = factory();
    // Missing fields and wrong types are one group; NaN and infinity are the other, being proper
    // floats that pass a type check and need a test of their value.
    const struct {
        const char* what;
        std::function<void(Sfs2X::ISFSObject&)> spoil;
        std::string skip;
    } rows[] = {
        {"a field missing", [](Sfs2X::ISFSObject&) {}, "b5"},
        {"f2 of another type", [](Sfs2X::ISFSObject& p) { p.PutUtfString("f2", "0"); }, ""},
        {"a float in place of an int", [](Sfs2X::ISFSObject& p) { p.PutFloat("b7", 1.f); }, ""},
        {"not a number", [](Sfs2X::ISFSObject& p) { p.PutFloat("b4", std::nanf("")); }, ""},
        {"infinite", [](Sfs2X::ISFSObject& p) { p.PutFloat("b5", INFINITY); }, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto params = spawn(0, row.skip);
        row.spoil(*params);
        // Collects from just before the call, so each row must account for its own single warning.
        BossWarningLines warnings;
        boss->handleFire(params);
        EXPECT_EQ(warnings.lines.size(), 1u);
        EXPECT_TRUE(level_->getBoomTanks().empty());
        // Matters most for the f2 sent as text: the key is present, so the message must be dropped
        // and not taken for the bullet form, which is the one without f2.
        EXPECT_TRUE(bossBullets().empty());
    }
}

}  // namespace
}  // namespace fortara::testing
