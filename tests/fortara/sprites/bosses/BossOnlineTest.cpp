// The boss online: the master sends the turns and the bullets of its volleys, the partner
// applies both (skipping bad turret indices, unequal arrays and malformed fields) and never
// starts a volley of its own; an online kill pays no dollars.
#include <limits>

#include "BossFixture.h"
#include "online/ServerConnector.h"
#include "sfs2x/data/SFSObject.h"
#include "sfs2x/util/ClientTestControl.h"

namespace fortara::testing {
namespace {

using Sfs2X::Util::ClientTestControl;
using Sfs2X::Util::RecordedRequest;
using T = Sfs2X::SFSDataType;

// Adds an online match to the boss battlefield: a connector aimed at the local machine, a recorder
// that catches the requests, one living player and a loose tank boss with two turrets. Tests
// choose the role by setting master, or act as the partner by passing messages straight to the
// boss's handlers.
class BossOnlineTest : public BossTest {
protected:
    void SetUp() override {
        BossTest::SetUp();
        // The override must be in place before the connector is made, so that it does not reach
        // for a real server.
        ClientTestControl::SetEndpointOverride("127.0.0.1", 1);
        ServerConnector::CreateInstance();
        // The match is set to have begun 900 ms before the fixture clock's present time, which is
        // why the first message carries a delta_time of 900.
        ServerConnector::GetInstance()->matchStartTick = clock_.wallClockMicros() / 1000 - 900;
        DataManager::getInstance().getGameInfo()->mode = GameMode::Companion;
        player_ = alivePlayer({208.f, 100.f});
        level_->getPlayers().push_back(player_);
        level_->putState(Level::Playing);
        boss_ = looseBoss();
        // Two steps a volley, with one bullet from each of the two turrets in a step, make four
        // bullets in all.
        boss_->setTotalBulletFire(2);
        // Recording starts last, so requests made while setting up do not count in the tests.
        ClientTestControl::StartRecording();
    }
    // This undoes SetUp backwards: the connector goes while its endpoint override still holds, and
    // the battlefield goes last.
    void TearDown() override {
        ClientTestControl::StopRecording();
        ServerConnector::DestroyInstance();
        ClientTestControl::ClearEndpointOverride();
        BossTest::TearDown();
    }
    // Copies are returned in the order of sending, which the tests use to tell the steps and
    // turrets of a volley apart.
    static std::vector<RecordedRequest> sent(const std::string& command) {
        std::vector<RecordedRequest> found;
        for (const RecordedRequest& request : ClientTestControl::Recorded()) {
            if (request.command == command) {
                found.push_back(request);
            }
        }
        return found;
    }
    static void expectShape(const Sfs2X::ISFSObject& params, const std::vector<std::string>& keys,
                            const std::vector<T>& types) {
        // Keys are compared as a list, so their order counts as well as their names. The loop
        // stops at the shorter list, so a wrong count cannot read past the end.
        EXPECT_EQ(params.GetKeys(), keys);
        for (std::size_t i = 0; i < keys.size() && i < types.size(); ++i) {
            EXPECT_EQ(params.GetType(keys[i]), types[i]) << keys[i];
        }
    }
    // A bullet-form fire message as the master sends it.
    static boost::shared_ptr<Sfs2X::SFSObject> fireMessage(int turret) {
        auto params = Sfs2X::SFSObject::NewInstance();
        params->PutLong("delta_time", 5);
        params->PutInt("owner_id", 100);
        // The turret index is not checked here, so tests can also pass one that the boss does not
        // have.
        params->PutInt("c0", turret);
        params->PutInt("a7", 4321);
        params->PutFloat("b3", 150.f);
        params->PutFloat("b4", 250.f);
        params->PutInt("a1", 4);
        params->PutInt("a2", 90);
        // This is the turret's angle. The bullet made from it is turned by a further 180 degrees,
        // so 33 becomes 213.
        params->PutFloat("a8", 33.f);
        params->PutInt("a0", 2);
        return params;
    }
    static boost::shared_ptr<Sfs2X::SFSObject> rotateMessage(const std::vector<std::int32_t>& indices,
                                                             const std::vector<float>& angles) {
        auto params = Sfs2X::SFSObject::NewInstance();
        params->PutLong("delta_time", 5);
        params->PutInt("b8", 100);
        // The two arrays belong together by position: x2[i] is the angle for turret x1[i]. Their
        // lengths are not compared here, which lets a test send unequal ones.
        params->PutIntArray("x1", indices);
        params->PutFloatArray("x2", angles);
        return params;
    }

    Player* player_ = nullptr;
    // The boss stands on the fixture's first level, outside any manager. A test that calls
    // stageLevel() replaces that level and must take its boss and player from the new one.
    TestBoss* boss_ = nullptr;
};

TEST_F(BossOnlineTest, TheMasterSendsItsTurnsAndEachBullet) {
    DataManager::getInstance().master = true;
    // The aims go out at once in one message for both turrets, before any frame has run; the
    // bullets only follow as the volley plays.
    boss_->fire(0.f);
    const auto turns = sent("cmd_boss_rt");
    ASSERT_EQ(turns.size(), 1u);
    const Sfs2X::ISFSObject& rt = *turns[0].params;
    expectShape(rt, {"delta_time", "b8", "x1", "x2"}, {T::Long, T::Int, T::IntArray, T::FloatArray});
    EXPECT_EQ(rt.GetLong("delta_time"), 900);
    EXPECT_EQ(rt.GetInt("b8"), 100);
    EXPECT_EQ(rt.GetIntArray("x1"), (std::vector<std::int32_t>{0, 1}));
    const std::vector<float> angles = rt.GetFloatArray("x2");
    ASSERT_EQ(angles.size(), 2u);
    // Each turret aims from its own position, so the two angles differ although the target is the
    // same player.
    EXPECT_FLOAT_EQ(angles[0], BaseBoss::aimAngle(TestBoss::kTurretPositions[0], player_->getPosition()));
    EXPECT_FLOAT_EQ(angles[1], BaseBoss::aimAngle(TestBoss::kTurretPositions[1], player_->getPosition()));

    // 1.5 s is long enough for both steps of the volley.
    run(1.5f);
    const auto bullets = sent("cmd_boss_fire");
    ASSERT_EQ(bullets.size(), 4u);  // two steps, two turrets
    // Within a step turret 0 fires before turret 1, so entry 1 is the right turret's first bullet,
    // and it pairs with entry 1 of the level's bullet list.
    const Sfs2X::ISFSObject& fire = *bullets[1].params;
    expectShape(fire, {"delta_time", "owner_id", "c0", "a7", "b3", "b4", "a1", "a2", "a8", "a0"},
                {T::Long, T::Int, T::Int, T::Int, T::Float, T::Float, T::Int, T::Int, T::Float, T::Int});
    EXPECT_EQ(fire.GetInt("owner_id"), 100);
    EXPECT_EQ(fire.GetInt("c0"), 1);
    EXPECT_EQ(fire.GetInt("a7"), level_->getBullets()[1]->getId());
    EXPECT_EQ(fire.GetFloat("b3"), TestBoss::kTurretPositions[1].x);
    EXPECT_EQ(fire.GetFloat("b4"), TestBoss::kTurretPositions[1].y);
    EXPECT_EQ(fire.GetInt("a1"), boss_->getDamage());
    EXPECT_EQ(fire.GetInt("a2"), boss_->getBulletSpeed());
    // The message holds the turret's angle and not the bullet's, so the half turn is added back
    // before comparing.
    EXPECT_FLOAT_EQ(fire.GetFloat("a8") + 180.f, level_->getBullets()[1]->getRotation());
    EXPECT_EQ(fire.GetInt("a0"), boss_->getPowerBullet());
}

TEST_F(BossOnlineTest, ABulletMadeWithoutSendingSendsNothing) {
    DataManager::getInstance().master = true;
    // The last two arguments are whether to send and the index of the turret.
    boss_->createBullet({100.f, 100.f}, Direction::Down, 1.f, 60.f, 0.f, 1.f, false, 0);
    EXPECT_TRUE(sent("cmd_boss_fire").empty());
    // Fractions are chosen to show the rounding: damage, speed and power are cut to whole numbers
    // (1.9 to 1, 60.7 to 60, 2.8 to 2), while the angle keeps its 12.5.
    boss_->createBullet({100.f, 100.f}, Direction::Down, 1.9f, 60.7f, 12.5f, 2.8f, true, 1);
    const auto bullets = sent("cmd_boss_fire");
    ASSERT_EQ(bullets.size(), 1u);
    EXPECT_EQ(bullets[0].params->GetInt("a1"), 1);
    EXPECT_EQ(bullets[0].params->GetInt("a2"), 60);
    EXPECT_EQ(bullets[0].params->GetInt("a0"), 2);
    EXPECT_EQ(bullets[0].params->GetFloat("a8"), 12.5f);
}

TEST_F(BossOnlineTest, ThePartnerNeverStartsAVolleyOfItsOwn) {
    DataManager::getInstance().master = false;
    const int frames = boss_->frames;
    boss_->fire(0.f);
    run(2.f);
    EXPECT_EQ(bossBullets(), 0u);
    EXPECT_TRUE(ClientTestControl::Recorded().empty());
    // The per-frame hook keeps running, so the refused volley has not left the boss halted as a
    // real one would.
    EXPECT_GT(boss_->frames, frames);
}

TEST_F(BossOnlineTest, ThePartnerMakesTheMastersBulletAndTurnsItsTurret) {
    boss_->handleFire(fireMessage(1));
    ASSERT_EQ(bossBullets(), 1u);
    Bullet* bullet = level_->getBullets().back();
    // The bullet takes the master's number instead of drawing one of its own, so both sides know
    // it by the same id.
    EXPECT_EQ(bullet->getId(), 4321);
    EXPECT_EQ(bullet->getPosition(), engine::Vec2(150.f, 250.f));
    EXPECT_EQ(bullet->getDamage(), 4.f);
    EXPECT_EQ(bullet->getSpeed(), 90.f);
    EXPECT_EQ(bullet->getPower(), 2);
    EXPECT_FLOAT_EQ(bullet->getRotation(), 213.f);
    EXPECT_FLOAT_EQ(boss_->turret(1)->getRotation(), 33.f);
    // Applying a message must not send one back.
    EXPECT_TRUE(ClientTestControl::Recorded().empty());
    // A turret index outside the list only skips the turn.
    const float rotation = boss_->turret(0)->getRotation();
    // The turrets are 0 and 1, so 2 and -1 lie just outside on either side. Both bullets are still
    // made, which brings the count to 1 + 2 = 3.
    for (int index : {2, -1}) {
        boss_->handleFire(fireMessage(index));
    }
    EXPECT_EQ(bossBullets(), 3u);
    EXPECT_FLOAT_EQ(boss_->turret(0)->getRotation(), rotation);
}

TEST_F(BossOnlineTest, ThePartnerIgnoresAFireMessageWithAFieldMissingMistypedOrNotFinite) {
    for (const char* key : {"c0", "a7", "b3", "b4", "a1", "a2", "a8", "a0"}) {
        auto missing = fireMessage(0);
        // Missing.
        auto without = Sfs2X::SFSObject::NewInstance();
        // The message is rebuilt key by key, keeping each value's type, so that the one left out
        // is the only difference from a good message.
        for (const std::string& k : missing->GetKeys()) {
            if (k == key) {
                continue;
            }
            if (missing->GetType(k) == T::Int) {
                without->PutInt(k, missing->GetInt(k));
            } else if (missing->GetType(k) == T::Float) {
                without->PutFloat(k, missing->GetFloat(k));
            } else {
                without->PutLong(k, missing->GetLong(k));
            }
        }
        boss_->handleFire(without);
        // Another type.
        auto mistyped = fireMessage(0);
        // The key stays present but now holds a string, so a check for presence alone would let it
        // through.
        mistyped->PutUtfString(key, "7");
        boss_->handleFire(mistyped);
    }
    // Only the two coordinates and the angle are sent as floats, so only these can be infinite or
    // not a number.
    for (const char* key : {"b3", "b4", "a8"}) {
        auto infinite = fireMessage(0);
        infinite->PutFloat(key, std::numeric_limits<float>::infinity());
        boss_->handleFire(infinite);
        auto nan = fireMessage(0);
        nan->PutFloat(key, std::numeric_limits<float>::quiet_NaN());
        boss_->handleFire(nan);
    }
    boss_->handleFire(nullptr);
    // One count at the end covers all the messages above, as any bullet made from one of them
    // would still be on the list.
    EXPECT_EQ(bossBullets(), 0u);
}

TEST_F(BossOnlineTest, ThePartnerTurnsToTheMastersAimsAndCountsTheVolleyWithoutBullets) {
    std::vector<bool> states;
    boss_->setStateUpdateCallback([&states](bool running) { states.push_back(running); });
    const int frames = boss_->frames;
    // Only index 1 exists; 5 and -2 are skipped together with their angles, and the rest of the
    // message still applies.
    boss_->handleRotateTo(rotateMessage({1, 5, -2}, {200.f, 10.f, 20.f}));
    EXPECT_EQ(states, std::vector<bool>{false});
    run(0.6f);
    // Adding 360 before the remainder brings a negative angle into range, so -160 also counts as
    // 200.
    EXPECT_NEAR(std::fmod(boss_->turret(1)->getRotation() + 360.f, 360.f), 200.f, 1e-3f);
    // The hook has stood still since the message came, because the boss halts while its turrets
    // turn and the volley runs.
    EXPECT_EQ(boss_->frames, frames);
    // At 1 s both steps have been counted although no bullet was made: on this side bullets come
    // only from the master's fire messages.
    run(0.4f);
    EXPECT_EQ(boss_->getCountBullet(), 2);
    run(0.4f);  // the ending step at 1.3 s
    EXPECT_EQ(boss_->getCountBullet(), 0);
    EXPECT_EQ(states, (std::vector<bool>{false, true, true}));
    // The new aim also becomes the centre of the swing, so the turret goes on swinging around 200.
    EXPECT_NEAR(std::fmod(boss_->turret(1)->getRotateOld() + 360.f, 360.f), 200.f, 1e-3f);
    run(0.2f);
    EXPECT_GT(boss_->frames, frames);
    EXPECT_EQ(bossBullets(), 0u);
    EXPECT_TRUE(ClientTestControl::Recorded().empty());
}

TEST_F(BossOnlineTest, ARotateMessageWithUnequalOrBadArraysChangesNothing) {
    std::vector<bool> states;
    boss_->setStateUpdateCallback([&states](bool running) { states.push_back(running); });
    const float rotation = boss_->turret(0)->getRotation();
    // Four bad messages in a row: two turrets with one angle, an angle that is not a number, a
    // single float in place of the array, and none at all.
    boss_->handleRotateTo(rotateMessage({0, 1}, {90.f}));
    boss_->handleRotateTo(rotateMessage({0}, {std::numeric_limits<float>::quiet_NaN()}));
    auto wrong = rotateMessage({0}, {90.f});
    wrong->PutFloat("x2", 90.f);
    boss_->handleRotateTo(wrong);
    boss_->handleRotateTo(nullptr);
    // An accepted message reports false at once, so an empty list shows that no turn was begun.
    EXPECT_TRUE(states.empty());
    const int frames = boss_->frames;
    // The turret's own swing is switched off, so that any change of its angle during the run would
    // have to come from a message.
    boss_->turret(0)->unscheduleUpdate();
    run(0.6f);
    EXPECT_GT(boss_->frames, frames);
    EXPECT_FLOAT_EQ(boss_->turret(0)->getRotation(), rotation);
}

TEST_F(BossOnlineTest, AnOnlineKillScoresAndMarksButPaysNoDollars) {
    stageLevel(5);
    TestBoss* boss = managedBoss();
    ASSERT_NE(boss, nullptr);
    Player* player = alivePlayer({100.f, 100.f});
    const std::int32_t wallet = dollars();
    for (std::size_t i = 0; i < 2; ++i) {
        // The 4 x 4 rectangle lies on one turret only, so each pass kills one of them. The second
        // death brings down the boss without a separate call, and the player passed in is credited
        // with the score and the mark.
        boss->checkCollisionBoss(around(TestBoss::kTurretPositions[i]), true, 1000, player);
    }
    EXPECT_EQ(boss->getState(), BossState::Dead);
    EXPECT_EQ(player->getScore(), 3000);
    EXPECT_TRUE(player->getBossKiller());
    EXPECT_EQ(dollars(), wallet);
}

}  // namespace
}  // namespace fortara::testing
