// The helicopter boss on the battlefield: its creation, the passes it plans over a player (entry
// side, pod angle and offset, the fixed step), the end of a pass and the next one, the partner
// planning the master's pass from the message (and refusing malformed ones), the no-fire box
// round the base, its body that blocks nothing, death, pause and resume, the rotor's sound and
// its record. Frames on the manual clock; chance from the seeded engine.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "../bosses/BossFixture.h"
#include "engine/base/Random.h"
#include "fortara/sprites/map/MapTestFixture.h"
#include "online/ServerConnector.h"
#include "sfs2x/data/SFSObject.h"
#include "sfs2x/util/ClientTestControl.h"
#include "sprites/HealthBar.h"
#include "sprites/bosses/HelicopterBoss.h"

namespace fortara::testing {
namespace {

using Sfs2X::Util::ClientTestControl;
using Sfs2X::Util::RecordedRequest;

// The pictures the build's art gives them: the rotor 96 points square, the pod 32 x 36.
constexpr int kRotorEdge = 96;
constexpr int kPodWidth = 32;
constexpr int kPodHeight = 36;
// The field's edge in points. The entries from the top and from the right start beyond it: 416 +
// 18 + 36 = 470 up, 416 + 16 + 36 = 468 to the right.
constexpr float kField = 416.f;

// Runs a real HelicopterBoss on the fixture's level and map. Tests step it with frames(), call its
// handlers by hand, or go online to read what the master sends. Expected positions can be written
// as sums because the pictures have fixed sizes.
class HelicopterBossTest : public BossTest {
protected:
    void SetUp() override {
        BossTest::SetUp();
        // The manager makes the real kinds here.
        BossManager::setCreatorForTesting(nullptr);
        // The boss takes its pod size from the picture, and the entry points, the health bar's
        // place and the pod's hit box follow from it, so both frames must exist before a boss is
        // created.
        fortara_test::addSolidFrame(HelicopterBoss::kBodyFrame, kRotorEdge, kRotorEdge);
        fortara_test::addSolidFrame(HelicopterBoss::kTurretFrame, kPodWidth, kPodHeight);
        // The player a pass flies over is drawn from this engine; a fixed seed makes the draws the
        // same in each run.
        engine::seedRandom(11);
    }
    void TearDown() override {
        // Needed just after goOnline(). The recording ends before the connector is destroyed, and
        // the endpoint override is lifted once the connector is gone.
        if (online_) {
            ClientTestControl::StopRecording();
            ServerConnector::DestroyInstance();
            ClientTestControl::ClearEndpointOverride();
        }
        BossTest::TearDown();
    }

    // A failed creation is reported but does not end the test, since the null is returned to the
    // caller; a test that wants to stop there asserts on the result.
    HelicopterBoss* helicopter(int indexConfig = 0) {
        HelicopterBoss* boss = HelicopterBoss::create(level_->getMap(), level_, indexConfig);
        EXPECT_NE(boss, nullptr);
        return boss;
    }
    // Relies on the boss having a hit point: front() on an empty list is undefined. The creation
    // test asserts that there is exactly one.
    static HitPointBoss* pod(const HelicopterBoss* boss) { return boss->getHitPoints().front(); }
    // Engine frames of the level step's length (the boss runs on its own hook).
    void frames(int count, float dt = kStep) {
        for (int i = 0; i < count; ++i) {
            director_->stepFrame(dt);
        }
    }
    // An online match with a connector whose client records what it sends.
    void goOnline(bool master) {
        // The connector is made once per test; a second call changes no more than the role. The
        // flag also tells TearDown that there is something to undo.
        if (!online_) {
            ClientTestControl::SetEndpointOverride("127.0.0.1", 1);
            ServerConnector::CreateInstance();
            online_ = true;
        }
        DataManager::getInstance().getGameInfo()->mode = GameMode::Companion;
        DataManager::getInstance().master = master;
    }
    // Records what the client sends while the call runs. The list is copied out before the
    // recording stops, so the result stays valid through later recordings.
    std::vector<RecordedRequest> sentDuring(const std::function<void()>& call) {
        ClientTestControl::StartRecording();
        call();
        auto sent = ClientTestControl::Recorded();
        ClientTestControl::StopRecording();
        return sent;
    }
    // Keeps the requests of one command in the order they were sent, so that other traffic in the
    // same frames does not disturb a count.
    static std::vector<RecordedRequest> commandsNamed(const std::vector<RecordedRequest>& sent,
                                                      const std::string& command) {
        std::vector<RecordedRequest> found;
        for (const RecordedRequest& request : sent) {
            if (request.command == command) {
                found.push_back(request);
            }
        }
        return found;
    }
    // The bullets the boss fired so far.
    std::vector<Bullet*> bossBulletList() const {
        std::vector<Bullet*> found;
        for (Bullet* bullet : level_->getBullets()) {
            if (bullet->getBulletType() == BulletType::Boss) {
                found.push_back(bullet);
            }
        }
        return found;
    }
    // The index the engine's generator draws next among `count` players, its state kept.
    static int nextPlayerIndex(int count) {
        // The draw is made on the real engine and its state is then put back, so the boss's next
        // draw gives the same index. This holds as long as the boss draws over the same count and
        // nothing else draws in between.
        const std::mt19937 saved = engine::randomEngine();
        const int index = engine::random_int(0, count - 1);
        engine::randomEngine() = saved;
        return index;
    }
    // A message the partner accepts as it stands: b8 is the boss's id, b1 and b2 its position, e1
    // and e2 the target. The types count as much as the values, as the id must be an int and the
    // coordinates floats; the refusal test spoils one field at a time.
    static boost::shared_ptr<Sfs2X::SFSObject> movementMessage(float x, float y, float targetX, float targetY,
                                                               int id = BaseBoss::kBossId) {
        auto params = Sfs2X::SFSObject::NewInstance();
        params->PutLong("delta_time", 1234);
        params->PutInt("b8", id);
        params->PutFloat("b1", x);
        params->PutFloat("b2", y);
        params->PutFloat("e1", targetX);
        params->PutFloat("e2", targetY);
        return params;
    }
    // Counts from the last time played_ was cleared, so a test clears it before the part it
    // measures.
    std::size_t rotorSounds() const { return timesPlayed(static_cast<int>(SoundEffect::HelicopterBossMove)); }

    bool online_ = false;
};

// ---------------------------------------------------------------------------------------------
// creation

TEST_F(HelicopterBossTest, ItHoversOverTheMapMiddleWithItsPodUnderTheRotorAndTheStatsOfItsAppearance) {
    Player* player = alivePlayer({100, 60});
    ErrorLines errors;
    HelicopterBoss* boss = helicopter(2);
    ASSERT_NE(boss, nullptr);

    EXPECT_EQ(boss->getType(), BossType::Helicopter);
    // The middle of the 416 points across, 416 / 2 = 208. The pod hangs 28 points higher, 300 + 28
    // = 328, the same offset it has in a pass from the top.
    EXPECT_EQ(boss->getPosition(), engine::Vec2(208, 300));
    ASSERT_EQ(boss->getHitPoints().size(), 1u);
    HitPointBoss* turret = pod(boss);
    EXPECT_EQ(turret->getPosition(), engine::Vec2(208, 328));
    EXPECT_EQ(turret->getType(), BossType::Helicopter);
    EXPECT_EQ(turret->getHealth(), 100);
    EXPECT_EQ(boss->getTurretSize(), engine::Size(kPodWidth, kPodHeight));
    ASSERT_NE(turret->getHealthBar(), nullptr);
    // The middle of the pod's upper edge in the pod's own coordinates: (16, 36).
    EXPECT_EQ(turret->getHealthBar()->getPosition(), engine::Vec2(kPodWidth / 2.f, kPodHeight));
    EXPECT_TRUE(shows(*boss, HelicopterBoss::kBodyFrame));

    // Both on the map at one order, the rotor added after the pod so it is drawn over it.
    engine::Node* map = level_->getMap();
    EXPECT_EQ(boss->getParent(), map);
    EXPECT_EQ(turret->getParent(), map);
    EXPECT_EQ(boss->getLocalZOrder(), 123456);
    EXPECT_EQ(turret->getLocalZOrder(), 123456);
    const auto& children = map->getChildren();
    const auto podAt = std::find(children.begin(), children.end(), turret);
    const auto bodyAt = std::find(children.begin(), children.end(), boss);
    EXPECT_LT(podAt, bodyAt);

    // Stats of appearance 2: 3.0 x 45, fire every 6 s, 3 shots of power 1.
    EXPECT_EQ(boss->getMoveSpeed(), 135);
    EXPECT_EQ(boss->getFireSpeed(), 6);
    EXPECT_EQ(boss->getTotalBulletFire(), 3);
    EXPECT_EQ(boss->getIndexFireBegin(), 0);
    // 1 means that a pass is still to be planned. The next frame plans it and sets the flag to 0,
    // which the pass tests check.
    EXPECT_EQ(boss->getNewPath(), 1);
    EXPECT_EQ(boss->getTarget(), player->getPosition());

    // The fire timer, the sound timer and the rotor's turning run from creation on, without a call
    // to start them.
    EXPECT_TRUE(boss->isScheduled(HelicopterBoss::kFireKey));
    EXPECT_TRUE(boss->isScheduled(HelicopterBoss::kRotorSoundKey));
    EXPECT_NE(boss->getFanAction(), nullptr);
    EXPECT_TRUE(errors.lines.empty());

    // The stages of the helicopter get it, at their appearance.
    for (const auto& [stage, index] : {std::pair{15, 0}, std::pair{40, 1}, std::pair{140, 5}}) {
        SCOPED_TRACE(stage);
        BossManager* manager = BossManager::create(stage, level_->getMap(), level_);
        ASSERT_NE(manager, nullptr);
        const std::vector<BaseBoss*> bosses = manager->getListBoss();
        ASSERT_EQ(bosses.size(), 1u);
        // The manager's list holds BaseBoss pointers, so the cast proves the kind. It works
        // because SetUp took away the creator the boss fixture puts in.
        ASSERT_NE(dynamic_cast<HelicopterBoss*>(bosses.front()), nullptr);
        EXPECT_EQ(bosses.front()->getIndexConfig(), index);
        EXPECT_EQ(bosses.front()->getParent(), level_->getMap());
    }
}

TEST_F(HelicopterBossTest, WithoutPlayersItKeepsTheOriginAsItsTargetAndDrawsNoPlayer) {
    // Cleared before the creation, because the boss takes its first target while it is being
    // created.
    level_->getPlayers().clear();
    ErrorLines errors;
    HelicopterBoss* boss = helicopter();
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->getTarget(), engine::Vec2(0, 0));
    // Out of the map with still no player: a new pass is due, over the same target.
    boss->setPosition(-100, 200);
    boss->checkOutOfScreen();
    EXPECT_EQ(boss->getNewPath(), 1);
    EXPECT_EQ(boss->getTarget(), engine::Vec2(0, 0));
    // The message is built just when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();
}

TEST_F(HelicopterBossTest, TheRotorTurns45DegreesEveryTenthOfASecond) {
    HelicopterBoss* boss = helicopter();
    // Six steps of a sixtieth of a second make the 0.1 s of one turn. The sum is not exact in
    // floats, hence the tolerance.
    frames(6, 0.1f / 6.f);
    EXPECT_NEAR(boss->getRotation(), 45.f, 0.01f);
    frames(6, 0.1f / 6.f);
    EXPECT_NEAR(boss->getRotation(), 90.f, 0.01f);
}

// ---------------------------------------------------------------------------------------------
// passes

TEST_F(HelicopterBossTest, APassEntersFromTheSideFarthestFromThePlayerAndFliesThroughItsRowOrColumn) {
    // Halves of the pod as it stands unturned. The side entries use half the width and the top and
    // bottom ones half the height, even though the pod is turned a quarter for a pass from the
    // side.
    constexpr float kHalfW = kPodWidth / 2.f;
    constexpr float kHalfH = kPodHeight / 2.f;
    // One row per side. A player at (208, 24) is 392 points from the top and at most 208 from the
    // other sides, so the pass comes from the top. The pod's offset is opposite to the direction
    // of flight: it trails 28 points behind the rotor's centre.
    const struct {
        const char* where;
        engine::Vec2 player;
        engine::Vec2 entry;
        float angle;
        engine::Vec2 offset;
        engine::Vec2 direction;
    } rows[] = {
        {"near the bottom: from the top, down", {208, 24}, {208, kField + kHalfH + 36}, 0, {0, 28}, {0, -1}},
        {"near the left: from the right", {24, 200}, {kField + kHalfW + 36, 200}, 90, {28, 0}, {-1, 0}},
        {"near the top: from the bottom, up", {120, 400}, {120, 20 - kHalfH}, 180, {0, -28}, {0, 1}},
        {"near the right: from the left, rightwards", {400, 216}, {-kHalfW - 20, 216}, 270, {-28, 0}, {1, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.where);
        // With a single player in the list the draw has one possible result, and the target is
        // known.
        level_->getPlayers().clear();
        alivePlayer(row.player);
        HelicopterBoss* boss = helicopter();
        ASSERT_NE(boss, nullptr);
        ASSERT_EQ(boss->getTarget(), row.player);

        // The first frame plans the pass and already flies one step of it, so the expected places
        // are the entry plus one step. From the top that is 470 - 1.5 = 468.5.
        frames(1);
        // Speed 90 points a second at 1/60 s a frame: 1.5 points a frame.
        const engine::Vec2 step = row.direction * 1.5f;
        EXPECT_EQ(boss->getNewPath(), 0);
        EXPECT_NEAR(boss->getStep().x, step.x, 1e-4f);
        EXPECT_NEAR(boss->getStep().y, step.y, 1e-4f);
        EXPECT_NEAR(boss->getPositionX(), row.entry.x + step.x, 1e-3f);
        EXPECT_NEAR(boss->getPositionY(), row.entry.y + step.y, 1e-3f);
        EXPECT_EQ(pod(boss)->getRotation(), row.angle);
        EXPECT_NEAR(pod(boss)->getPositionX(), row.entry.x + row.offset.x + step.x, 1e-3f);
        EXPECT_NEAR(pod(boss)->getPositionY(), row.entry.y + row.offset.y + step.y, 1e-3f);

        // The pass keeps its step and runs through the player's column or row.
        frames(10);
        // One frame above and ten here: from the right, 468 - 11 * 1.5 = 451.5.
        EXPECT_NEAR(boss->getPositionX(), row.entry.x + step.x * 11.f, 1e-2f);
        EXPECT_NEAR(boss->getPositionY(), row.entry.y + step.y * 11.f, 1e-2f);
        // Compared exactly, without a tolerance: the step across the flight is 0, so that
        // coordinate stays the player's own.
        if (row.direction.x == 0.f) {
            EXPECT_EQ(boss->getPositionX(), row.player.x);
        } else {
            EXPECT_EQ(boss->getPositionY(), row.player.y);
        }
        // This boss stays on the map after its row. Paused, it neither flies nor fires during the
        // frames of the rows that follow.
        boss->pauseBoss();
    }
    // The bottom entry starts inside the field for a pod under 40 points high.
    EXPECT_GT(20.f - kHalfH, 0.f);
}

TEST_F(HelicopterBossTest, APassEndsMoreThanAPodHeightOutsideAndTheNextFrameFliesOverANewlyDrawnPlayer) {
    alivePlayer({208, 24});
    HelicopterBoss* boss = helicopter();
    frames(1);
    ASSERT_EQ(boss->getNewPath(), 0);

    // Exactly the height outside still counts as inside.
    boss->setPosition(208, -static_cast<float>(kPodHeight));
    boss->checkOutOfScreen();
    EXPECT_EQ(boss->getNewPath(), 0);

    Player* left = alivePlayer({24, 200}, 1);
    Player* right = alivePlayer({400, 120}, 2);
    // Read after both tanks have joined, because the drawn index counts in this list.
    const std::vector<Player*> players = level_->getPlayers();
    ASSERT_EQ(players.size(), 3u);
    const Player* drawn = players[static_cast<std::size_t>(nextPlayerIndex(3))];
    (void)left;
    (void)right;
    // One point further than the case above: -37 is past the pod's height of 36, so the pass ends.
    boss->setPosition(208, -kPodHeight - 1.f);
    // A single frame notices the end, draws the player and plans the new pass. That is why the
    // flag reads 0 again below, and the new target is what shows that a pass began.
    frames(1);
    EXPECT_EQ(boss->getTarget(), drawn->getPosition());
    EXPECT_EQ(boss->getNewPath(), 0);
    // Flying over the drawn player again: its row or column.
    const bool vertical = boss->getStep().x == 0.f;
    EXPECT_EQ(vertical ? boss->getPositionX() : boss->getPositionY(),
              vertical ? drawn->getPositionX() : drawn->getPositionY());
}

// A tank off the field (dead: the partner's waits off the field for its next spawn) is no
// target: the pass goes over the last target again.
TEST_F(HelicopterBossTest, ADeadTankDrawnLeavesTheLastTarget) {
    alivePlayer({208, 24});
    HelicopterBoss* boss = helicopter();
    frames(1);
    const engine::Vec2 first = boss->getTarget();
    // Added after the first frame, so the target noted above is the living tank's. As the second
    // in the list it has index 1, which the loop looks for.
    Player* dead = alivePlayer({-416, -416}, 1);
    dead->setStateLive(TankState::Dead);
    int deadDraws = 0;
    for (int pass = 0; pass < 6; ++pass) {
        // Looked up before the frame in which the boss makes the same draw, so the loop knows
        // which passes met the dead tank.
        const int drawn = nextPlayerIndex(2);
        deadDraws += drawn == 1;
        boss->setPosition(208, -kPodHeight - 1.f);
        frames(1);
        // Holds for both draws: the living tank has not moved, and the dead one leaves the target
        // as it was.
        EXPECT_EQ(boss->getTarget(), first) << pass;
    }
    // If the dead tank had not come up in the six draws, the loop would have proved nothing about
    // it.
    EXPECT_GT(deadDraws, 0) << "the dead tank was drawn in the passes";
}

TEST_F(HelicopterBossTest, TheMasterSendsTheNewPassAndThePartnerFliesTheVerySame) {
    alivePlayer({300, 40});
    goOnline(true);
    HelicopterBoss* master = helicopter(1);
    frames(1);
    // Beyond 416 + 36 = 452 on both axes, so the next frame ends the pass and the master plans
    // another.
    master->setPosition(500, 500);
    const auto sent = commandsNamed(sentDuring([&] { frames(1); }), "cmd_boss_update_position");
    ASSERT_EQ(sent.size(), 1u);
    const auto& message = sent.front().params;
    EXPECT_EQ(message->GetType("delta_time"), Sfs2X::SFSDataType::Long);
    EXPECT_EQ(message->GetInt("b8"), 100);
    // The message carries the place where the old pass ended, not the entry of the new one. The
    // partner plans the entry and the step for itself from this place and the target.
    EXPECT_EQ(message->GetFloat("b1"), 500.f);
    EXPECT_EQ(message->GetFloat("b2"), 500.f);
    EXPECT_EQ(message->GetFloat("e1"), 300.f);
    EXPECT_EQ(message->GetFloat("e2"), 40.f);
    EXPECT_FALSE(message->ContainsKey("b9"));
    // Taken one frame into the new pass, to be compared with the partner after one frame of its
    // own. The master is paused afterwards so that it flies no further.
    const engine::Vec2 masterAt = master->getPosition();
    const engine::Vec2 masterStep = master->getStep();
    master->pauseBoss();

    // The partner: its own copy, out of the map, never tests that itself.
    DataManager::getInstance().master = false;
    // Without players the partner has no target of its own, so the one it flies over later must
    // come from the message.
    level_->getPlayers().clear();
    HelicopterBoss* partner = helicopter(1);
    frames(1);
    // Far enough out for a master to end its pass. The partner sends nothing, keeps its flag at 0
    // and goes on flying out there.
    partner->setPosition(-500, 200);
    const auto quiet = sentDuring([&] { frames(3); });
    EXPECT_TRUE(commandsNamed(quiet, "cmd_boss_update_position").empty());
    EXPECT_EQ(partner->getNewPath(), 0);
    EXPECT_LT(partner->getPositionX(), -400.f);

    // Hidden and with a turned rotor, so that the handler has a visible state and a rotation to
    // put right.
    partner->setVisible(false);
    frames(3, 0.1f / 3.f);
    ASSERT_NE(partner->getRotation(), 0.f);
    // Takes over position and target and marks a pass as due; the planning waits for the next
    // frame.
    partner->handleUpdatePosition(message);
    EXPECT_EQ(partner->getNewPath(), 1);
    EXPECT_EQ(partner->getTarget(), engine::Vec2(300, 40));
    EXPECT_EQ(partner->getPosition(), engine::Vec2(500, 500));
    EXPECT_TRUE(partner->isVisible());
    // The rotor restarts from 0 and spins on from there.
    EXPECT_EQ(partner->getRotation(), 0.f);
    frames(1);
    // Compared exactly: both sides work out the pass from the same position, target and speed, so
    // even the rounding must agree.
    EXPECT_EQ(partner->getPosition(), masterAt);
    EXPECT_EQ(partner->getStep(), masterStep);
    frames(3);
    EXPECT_GT(partner->getRotation(), 0.f);
    // Four frames of a sixtieth have passed since the restart, less than the 0.1 s of a 45 degree
    // turn.
    EXPECT_LT(partner->getRotation(), 45.f);
}

TEST_F(HelicopterBossTest, ThePartnerIgnoresAMessageForAnotherBossOrWithAFieldMissingMistypedOrNotFinite) {
    goOnline(false);
    HelicopterBoss* boss = helicopter();
    // Plans the first pass, so the flag is 0 and a message wrongly taken would show as 1.
    frames(1);
    const engine::Vec2 at = boss->getPosition();
    const engine::Vec2 target = boss->getTarget();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each row spoils one field of an otherwise good message, by another id, a null, a wrong type
    // or a value that is not finite.
    const struct {
        const char* what;
        std::function<void(Sfs2X::SFSObject&)> spoil;
    } rows[] = {
        {"another boss", [](Sfs2X::SFSObject& m) { m.PutInt("b8", 101); }},
        {"no id", [](Sfs2X::SFSObject& m) { m.PutNull("b8"); }},
        {"the id as a float", [](Sfs2X::SFSObject& m) { m.PutFloat("b8", 100.f); }},
        {"no position x", [](Sfs2X::SFSObject& m) { m.PutNull("b1"); }},
        {"position y as an int", [](Sfs2X::SFSObject& m) { m.PutInt("b2", 5); }},
        {"target x not a number", [nan](Sfs2X::SFSObject& m) { m.PutFloat("e1", nan); }},
        {"target y infinite",
         [](Sfs2X::SFSObject& m) { m.PutFloat("e2", std::numeric_limits<float>::infinity()); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto message = movementMessage(10, 20, 30, 40);
        row.spoil(*message);
        boss->handleUpdatePosition(message);
        // Flag, position and target are checked together: a refused message must not be taken over
        // in part.
        EXPECT_EQ(boss->getNewPath(), 0);
        EXPECT_EQ(boss->getPosition(), at);
        EXPECT_EQ(boss->getTarget(), target);
    }
    boss->handleUpdatePosition(nullptr);
    EXPECT_EQ(boss->getPosition(), at);
    // The same message unspoilt is taken.
    boss->handleUpdatePosition(movementMessage(10, 20, 30, 40));
    // Shows that the refusals above came from the spoilt field and not from the message they were
    // built on.
    EXPECT_EQ(boss->getPosition(), engine::Vec2(10, 20));
    EXPECT_EQ(boss->getTarget(), engine::Vec2(30, 40));
}

// ---------------------------------------------------------------------------------------------
// fire

TEST_F(HelicopterBossTest, NoVolleyWhileThePodIsOverTheBaseOtherwiseItFiresAlongTheFlightHangingStill) {
    alivePlayer({24, 200});
    HelicopterBoss* boss = helicopter();  // fires every 10 s, 3 shots
    frames(1);
    ASSERT_EQ(pod(boss)->getRotation(), 90.f);

    // The pod placed by hand, the fire called by hand.
    boss->unscheduleUpdate();
    boss->unschedule(HelicopterBoss::kFireKey);
    // The rows probe the box's left edge at 144 and its top at 80 with a pod reaching 18 points
    // sideways and 16 up and down. At x = 140 it reaches 158 and overlaps; at 125.5 it ends at
    // 143.5, just clear. At y = 96.5 its lower edge is 80.5, also clear.
    const struct {
        const char* where;
        engine::Vec2 podAt;
        bool fires;
    } rows[] = {
        {"over the base", {208, 40}, false},
        {"at the box's left edge, overlapping", {140, 40}, false},
        // Turned a quarter, the pod's box is 36 wide and 32 high.
        {"left of the box, clear of its edge", {144 - kPodHeight / 2.f - 0.5f, 40}, true},
        {"above the box", {208, 80 + kPodWidth / 2.f + 0.5f}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.where);
        level_->getBullets().clear();
        pod(boss)->setPosition(row.podAt);
        boss->fire(0.f);
        // Three seconds cover a whole volley, whose last shot comes 0.5 + 2 * 0.4 = 1.3 s after
        // the call.
        frames(60 * 3);
        EXPECT_EQ(bossBullets(), row.fires ? 3u : 0u);
        EXPECT_EQ(boss->getCountBullet(), 0);
        // After a volley the boss flies on, which would carry the pod away from where the next row
        // puts it.
        boss->unscheduleUpdate();
    }
}

TEST_F(HelicopterBossTest, AVolleyFiresAlongTheFlightWhileTheHelicopterHangsStill) {
    // A pass along row 200 stays well above the no-fire box, whose top is at 80, so the volley is
    // not held back.
    alivePlayer({24, 200});
    HelicopterBoss* boss = helicopter();  // every 10 s, 3 shots 0.4 s apart after 0.5 s
    frames(1);
    const engine::Vec2 before = boss->getPosition();
    // 598 frames with the one above, just short of the 600 that make 10 s. The three frames that
    // follow bring the timer's call.
    frames(60 * 10 - 3);
    EXPECT_EQ(bossBullets(), 0u);
    frames(3);
    const engine::Vec2 firing = boss->getPosition();
    EXPECT_NE(firing, before);
    // Frames since the step before, and the bullets out by then. The sums of 36, 60 and 84 frames
    // are 0.6, 1.0 and 1.4 s, each 0.1 s after a shot due at 0.5, 0.9 and 1.3 s.
    const struct {
        int frames;
        std::size_t bullets;
    } steps[] = {{36, 1}, {24, 2}, {24, 3}};
    for (const auto& step : steps) {
        frames(step.frames);
        EXPECT_EQ(bossBullets(), step.bullets);
        EXPECT_EQ(boss->getPosition(), firing);
    }
    // The pod kept its rotation: the bullets leave along the flight, leftwards.
    EXPECT_EQ(pod(boss)->getRotation(), 90.f);
    Bullet* shot = bossBulletList().front();
    const engine::Vec2 from = shot->getPosition();
    // Moved by hand, so the direction is seen on this one bullet while the rest of the level
    // stands still.
    shot->update(0.1f);
    EXPECT_LT(shot->getPositionX(), from.x);
    EXPECT_NEAR(shot->getPositionY(), from.y, 1e-3f);
    // After the ending step it flies on.
    frames(30);
    EXPECT_EQ(bossBullets(), 3u);
    EXPECT_LT(boss->getPositionX(), firing.x);
}

TEST_F(HelicopterBossTest, ADeadHelicopterNeitherFiresNorFliesAndItsRotorStops) {
    alivePlayer({24, 200});
    HelicopterBoss* boss = helicopter();
    frames(3);
    // Damage equal to the whole health empties the pod; the check called next is what turns the
    // boss's state to Dead.
    pod(boss)->bulletImpact(pod(boss)->getHealth());
    boss->checkDeadHitPoints(nullptr);
    ASSERT_EQ(boss->getState(), BossState::Dead);
    frames(1);
    const engine::Vec2 at = boss->getPosition();
    const float rotation = boss->getRotation();
    EXPECT_EQ(boss->getFanAction(), nullptr);
    level_->getBullets().clear();
    boss->fire(0.f);
    // Twelve seconds, longer than the fire interval of 10 s, so a timer left running would show as
    // well as the direct call above.
    frames(60 * 12);
    EXPECT_EQ(bossBullets(), 0u);
    EXPECT_EQ(boss->getPosition(), at);
    EXPECT_EQ(boss->getRotation(), rotation);
    // Resumed, it stays dead and still.
    boss->pauseBoss();
    boss->resumeBoss();
    frames(30);
    EXPECT_EQ(boss->getFanAction(), nullptr);
    EXPECT_EQ(boss->getPosition(), at);
}

// ---------------------------------------------------------------------------------------------
// collisions

TEST_F(HelicopterBossTest, ItsBodyBlocksNeitherTanksNorBulletsAndOnlyItsPodIsHit) {
    Player* player = alivePlayer({24, 200});
    HelicopterBoss* boss = helicopter();
    boss->unscheduleUpdate();
    // Small squares on the two centres, 28 points apart. The one on the body ends at y = 304 while
    // the pod begins at 328 - 18 = 310, so it touches the rotor alone. The one on the pod lies
    // under the rotor too.
    const engine::Rect overBody(boss->getPositionX() - 4, boss->getPositionY() - 4, 8, 8);
    const engine::Rect overPod(pod(boss)->getPositionX() - 4, pod(boss)->getPositionY() - 4, 8, 8);

    // Tanks: neither the body nor the pod stops one.
    EXPECT_FALSE(player->hasBossCollision(overBody));
    EXPECT_FALSE(player->hasBossCollision(overPod));

    // Bullets: the body lets them pass, the pod takes the damage.
    const int health = pod(boss)->getHealth();
    // Emptied so that a sound made for a hit on the body would be noticed.
    played_.clear();
    EXPECT_FALSE(boss->checkCollisionBoss(overBody, true, 5, player));
    EXPECT_EQ(pod(boss)->getHealth(), health);
    EXPECT_TRUE(played_.empty());
    EXPECT_TRUE(boss->checkCollisionBoss(overPod, true, 5, player));
    EXPECT_EQ(pod(boss)->getHealth(), health - 5);
    // Without effect, only the pod counts too.
    EXPECT_FALSE(boss->checkCollisionBoss(overBody, false, 0, nullptr));
    EXPECT_TRUE(boss->checkCollisionBoss(overPod, false, 0, nullptr));
}

// ---------------------------------------------------------------------------------------------
// pause, sound

TEST_F(HelicopterBossTest, PauseStopsTheRotorAndBothTimersAndResumeStartsThemAnew) {
    alivePlayer({24, 200});
    HelicopterBoss* boss = helicopter();
    frames(1);
    boss->pauseBoss();
    EXPECT_TRUE(boss->getIsPause());
    EXPECT_EQ(boss->getFanAction(), nullptr);
    EXPECT_FALSE(boss->isScheduled(HelicopterBoss::kFireKey));
    EXPECT_FALSE(boss->isScheduled(HelicopterBoss::kRotorSoundKey));
    const engine::Vec2 at = boss->getPosition();
    const float rotation = boss->getRotation();
    played_.clear();
    // Eleven seconds, longer than both intervals: a timer that survived the pause would have
    // sounded or fired by now.
    frames(60 * 11);
    EXPECT_EQ(boss->getPosition(), at);
    EXPECT_EQ(boss->getRotation(), rotation);
    EXPECT_EQ(bossBullets(), 0u);
    EXPECT_EQ(rotorSounds(), 0u);

    boss->resumeBoss();
    EXPECT_FALSE(boss->getIsPause());
    ASSERT_NE(boss->getFanAction(), nullptr);
    // The timers start over with their whole intervals: the sound after 0.95 s, a volley after 10 s.
    frames(56);
    // 56 frames are 0.933 s, just short of 0.95; two more make 0.967 s and bring the first sound.
    EXPECT_EQ(rotorSounds(), 0u);
    frames(2);
    EXPECT_EQ(rotorSounds(), 1u);
    EXPECT_NE(boss->getPosition(), at);
    EXPECT_NE(boss->getRotation(), rotation);
    // 598 frames since the resume, 9.97 s, so the volley is not yet due. The next 120 frames take
    // it past 10 s and past the half second before the first shot.
    frames(60 * 9);
    EXPECT_EQ(bossBullets(), 0u);
    frames(60 * 2);
    EXPECT_GT(bossBullets(), 0u);
}

TEST_F(HelicopterBossTest, TheRotorSoundsEveryTimerTickUnlessDeadOrTheLevelIsPaused) {
    HelicopterBoss* boss = helicopter();
    level_->putState(Level::Playing);
    played_.clear();
    boss->soundFlyBoss(0.f);
    EXPECT_EQ(rotorSounds(), 1u);
    level_->putState(Level::Paused);
    boss->soundFlyBoss(0.f);
    EXPECT_EQ(rotorSounds(), 1u);
    // Back to Playing first, so that the silence below is due to the dead boss and not to the
    // paused level.
    level_->putState(Level::Playing);
    boss->setState(BossState::Dead);
    boss->soundFlyBoss(0.f);
    EXPECT_EQ(rotorSounds(), 1u);
}

// ---------------------------------------------------------------------------------------------
// record

TEST_F(HelicopterBossTest, TheRecordRoundTripsItsPassAndTarget) {
    alivePlayer({24, 200});
    HelicopterBoss* boss = helicopter();
    // Saved in the middle of a pass, when the flag is 0 and the step is set: e3 is the flag, e4
    // and e5 the step per frame, e1 and e2 the target.
    frames(5);
    const nlohmann::json record = boss->save();
    EXPECT_EQ(record.at("e3"), 0);
    EXPECT_FLOAT_EQ(record.at("e4").get<float>(), -1.5f);
    EXPECT_FLOAT_EQ(record.at("e5").get<float>(), 0.f);
    EXPECT_FLOAT_EQ(record.at("e1").get<float>(), 24.f);
    EXPECT_FLOAT_EQ(record.at("e2").get<float>(), 200.f);
    EXPECT_EQ(record.at("c2"), 2);

    // Without players the copy starts with the origin as its target, so the target compared below
    // can come from the record alone.
    level_->getPlayers().clear();
    HelicopterBoss* copy = helicopter();
    copy->unscheduleUpdate();
    ASSERT_TRUE(copy->load(record));
    EXPECT_EQ(copy->getNewPath(), 0);
    EXPECT_EQ(copy->getStep(), boss->getStep());
    EXPECT_EQ(copy->getTarget(), boss->getTarget());
    EXPECT_EQ(copy->getPosition(), boss->getPosition());
    // Saving the copy again covers the fields that have no check of their own here.
    EXPECT_EQ(copy->save(), record);

    // A record with its own fields spoilt changes nothing.
    for (const char* key : {"e3", "e4", "e1"}) {
        SCOPED_TRACE(key);
        nlohmann::json spoilt = record;
        spoilt[key] = "x";
        HelicopterBoss* other = helicopter();
        other->unscheduleUpdate();
        // The whole record is kept for the comparison: a refused load must leave no field changed,
        // including those that were readable.
        const nlohmann::json before = other->save();
        EXPECT_FALSE(other->load(spoilt));
        EXPECT_EQ(other->save(), before);
    }
}

}  // namespace
}  // namespace fortara::testing
