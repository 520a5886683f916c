// The marine boss on the battlefield fixture's map: its lay-out, volleys at the base, the dive as
// one timeline of frames on the manual clock, rockets at the players' tanks, pause and resume,
// the online master's messages and the partner's handling, and the dive fields in the record.
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "../battlefield/PlayerFixture.h"
#include "engine/base/Random.h"
#include "engine/scene/ClippingRectangleNode.h"
#include "online/ServerConnector.h"
#include "sfs2x/data/SFSObject.h"
#include "sfs2x/util/ClientTestControl.h"
#include "sprites/HealthBar.h"
#include "sprites/bosses/BossManager.h"
#include "sprites/bosses/HitPointBoss.h"
#include "sprites/bosses/MarineBoss.h"
#include "sprites/bullets/Bullet.h"

namespace fortara::testing {
namespace {

using Sfs2X::Util::ClientTestControl;
using Sfs2X::Util::RecordedRequest;

// The smallest step of the manual clock. Every time a test reads off is a whole number of these,
// so a change can be seen up to one frame after its nominal time.
constexpr float kFrame = 1.f / 60.f;
// The body's centre on the fixture's 416-point map.
const engine::Vec2 kCentre(208.f, 370.f);

// Compares exactly, with no tolerance. The regions under test are expected to be the table's own
// values or whole numbers, so a rounding difference would already mean that another rectangle was
// set.
bool sameRect(const engine::Rect& a, const engine::Rect& b) {
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
           a.size.height == b.size.height;
}

class MarineBossTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        fortara_test::addSolidFrame(MarineBoss::kBodyFrame, 140, 80);
        fortara_test::addSolidFrame(MarineBoss::kGunFrame, 16, 24);
        fortara_test::addSolidFrame(MarineBoss::kMarkerFrame, 64, 64);
        for (int n = 1; n <= MarineBoss::kLaunchFrames; ++n) {
            fortara_test::addSolidFrame("boss-marine-rocket-go-" + std::to_string(n) + ".png", 24, 24);
        }
        for (int n = 1; n <= MarineBoss::kBlastFrames; ++n) {
            fortara_test::addSolidFrame("boss-marine-rocket-end-" + std::to_string(n) + ".png", 64, 96);
        }
        for (int n = 1; n <= 5; ++n) {
            fortara_test::addSolidFrame("boss-marine-anim-" + std::to_string(n) + ".png", 140, 80);
        }
        for (int n = 1; n <= HitPointBoss::kWreckFrameCount; ++n) {
            fortara_test::addSolidFrame("hit-point-explode-" + std::to_string(n) + ".png", 16, 16);
        }
    }

    MarineBoss* makeBoss(int index = 0) {
        MarineBoss* boss = MarineBoss::create(level_->getMap(), level_, index);
        // EXPECT rather than ASSERT, because an ASSERT macro returns without a value and cannot
        // stand in a function that returns one. A null boss is therefore still handed to the
        // caller.
        EXPECT_NE(boss, nullptr);
        return boss;
    }
    // Frames of 1/60 s for `seconds`; `each` runs after every frame with the time since the start.
    void run(float seconds, const std::function<void(float)>& each = {}) {
        // Rounds to the nearest frame, since the float quotient may fall just under a whole number
        // and a plain cast would then drop a frame: 3.1 s gives 186 frames.
        const int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 1; i <= frames; ++i) {
            director_->stepFrame(kFrame);
            if (each) {
                // The time is multiplied out from the frame count instead of being summed, so no
                // error builds up over long runs. The first time reported is one frame, not zero;
                // a caller that needs the state at zero has to read it before the run.
                each(static_cast<float>(i) * kFrame);
            }
        }
    }
    // Alive, in the level's list (the first of a kind puts itself there), with more health than
    // any rocket takes.
    Player* listedPlayer(const engine::Vec2& position) {
        Player* player = alivePlayer(position);
        // Well above 12, the largest rocket damage used in these tests, so a hit shows as lost
        // health and does not kill the tank.
        player->setHealth(50);
        std::vector<Player*>& players = level_->getPlayers();
        // Looks before adding, because a tank listed twice would upset the tests that foretell the
        // random pick from the list's length and order.
        if (std::find(players.begin(), players.end(), player) == players.end()) {
            players.push_back(player);
        }
        return player;
    }
    // True only when all turrets are visible, so one hidden turret is enough for false. The
    // timeline test therefore sees a change as soon as the first of them goes under.
    static bool turretsShown(const MarineBoss& boss) {
        for (const HitPointBoss* turret : boss.getHitPoints()) {
            if (!turret->isVisible()) {
                return false;
            }
        }
        return true;
    }
    // The dive from diveBoss to afloat again: 3 s wait, 4 stages down, 3 s under, 6 stages up.
    static constexpr float kWholeDiveSeconds = 3.f + 0.3f * 5 + 3.f + 0.3f * 6;
};

// ---------------------------------------------------------------------------------------------
// creation

TEST_F(MarineBossTest, LaysOutItsPartsOnTheMap) {
    struct Case {
        int index;
        float scale;
        int speedRocket;
        int damageRocket;
        int hitPoints;
    };
    // Three config indices with different values in at least two columns, so a boss that ignored
    // its index or read a neighbouring entry would fail. The rocket speed is the number of seconds
    // between two rockets: 5, 4 and 4.
    for (const Case& c : {Case{0, 0.5f, 5, 2, 10}, Case{3, 0.75f, 4, 8, 25}, Case{5, 1.f, 4, 12, 100}}) {
        SCOPED_TRACE(c.index);
        MarineBoss* boss = makeBoss(c.index);
        ASSERT_NE(boss, nullptr);
        ClassicTMXMap* map = level_->getMap();

        engine::ClippingRectangleNode* clip = boss->getClipNode();
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->getParent(), map);
        EXPECT_EQ(clip->getLocalZOrder(), MarineBoss::kShipZOrder);
        EXPECT_EQ(clip->getPosition(), kCentre);
        // The body's size centred on the node's own origin: half of 140 to the left and half of 80
        // down. The hull is a child of this node and is cut by the region as the dive goes on.
        EXPECT_TRUE(sameRect(clip->getClippingRegion(), engine::Rect(-70, -40, 140, 80)));
        EXPECT_EQ(boss->getParent(), clip);
        EXPECT_TRUE(shows(*boss, MarineBoss::kBodyFrame));

        engine::Sprite* dive = boss->getDiveSprite();
        // The dive picture hangs on the map and not in the clipping node, so the region that cuts
        // the hull leaves the picture whole.
        EXPECT_EQ(dive->getParent(), map);
        EXPECT_FALSE(dive->isVisible());
        // Four points left of the body's centre: 208 - 4 = 204, at the same height.
        EXPECT_EQ(dive->getPosition(), engine::Vec2(204, 370));
        EXPECT_TRUE(shows(*dive, "boss-marine-anim-1.png"));

        // Launcher, left gun, right gun; the guns went onto the map first.
        const auto& turrets = boss->getHitPoints();
        ASSERT_EQ(turrets.size(), 3u);
        const BossType kinds[] = {BossType::FixedTurret, BossType::Marine, BossType::Marine};
        // Measured from the centre at (208, 370), the launcher sits at (-6, 18), the left gun at
        // (-32, -8) and the right gun at (16, -8).
        const engine::Vec2 places[] = {{202, 388}, {176, 362}, {224, 362}};
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(turrets[i]->getType(), kinds[i]) << i;
            EXPECT_EQ(turrets[i]->getPosition(), places[i]) << i;
            EXPECT_EQ(turrets[i]->getParent(), map) << i;
            EXPECT_EQ(turrets[i]->getLocalZOrder(), MarineBoss::kTurretZOrder) << i;
            EXPECT_EQ(turrets[i]->getHealth(), c.hitPoints) << i;
        }
        EXPECT_TRUE(shows(*turrets[0], MarineBoss::kLauncherFrame));
        EXPECT_TRUE(shows(*turrets[1], MarineBoss::kGunFrame));
        const auto& children = map->getChildren();
        // Comparing the iterators compares the places in the child list. A node that is missing
        // would come back as the end and could pass as last, which is why the parent of each
        // turret is checked beforehand.
        const auto at = [&](const engine::Node* node) { return std::find(children.begin(), children.end(), node); };
        EXPECT_LT(at(turrets[1]), at(turrets[2]));
        EXPECT_LT(at(turrets[2]), at(turrets[0]));
        // Volleys start from turret 1 and so pass over the launcher at index 0.
        EXPECT_EQ(boss->getIndexFireBegin(), 1);
        if (HealthBar* bar = turrets[0]->getHealthBar()) {
            // Half the width and 0.7 of the height of the launcher's 24 by 24 frame.
            EXPECT_EQ(bar->getPosition(), engine::Vec2(12.f, 24.f * 0.7f));
        }

        for (engine::Sprite* rocket : {boss->getRocketMarker(), boss->getRocketBlast()}) {
            EXPECT_EQ(rocket->getParent(), map);
            EXPECT_FALSE(rocket->isVisible());
            EXPECT_EQ(rocket->getLocalZOrder(), MarineBoss::kRocketZOrder);
            EXPECT_FLOAT_EQ(rocket->getScale(), c.scale);
        }
        EXPECT_EQ(boss->getRocketMarker()->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
        // Anchored at the middle of its lower edge, so the blast's position is its foot and the
        // picture rises from there. The marker is anchored at its centre and so lies around the
        // target.
        EXPECT_EQ(boss->getRocketBlast()->getAnchorPoint(), engine::Vec2(0.5f, 0.f));

        EXPECT_EQ(boss->getSpeedRocket(), c.speedRocket);
        EXPECT_EQ(boss->getDamageRocket(), c.damageRocket);
        EXPECT_TRUE(boss->isScheduled(MarineBoss::kFireKey));
        EXPECT_TRUE(boss->isScheduled(MarineBoss::kRocketKey));
        // The stepping timer is not running at the start; only the fire and rocket timers are.
        EXPECT_FALSE(boss->isScheduled(MarineBoss::kDiveStepKey));
        // The wait before a dive runs as an action on this hidden node. The online master test
        // relies on that when it calls a dive off by stopping the node's actions.
        EXPECT_EQ(boss->getTimerNode()->getParent(), boss);
        EXPECT_FALSE(boss->getTimerNode()->isVisible());
        // A new ship rests at stage 1 with a step of 1, which means downwards. After a whole dive
        // it rests at stage 0 instead, so its second dive takes one step more to reach the same
        // stage.
        EXPECT_EQ(boss->getDiveStage(), 1);
        EXPECT_EQ(boss->getDiveStep(), 1);
        EXPECT_EQ(boss->getSubmerged(), 0);
        EXPECT_FALSE(boss->isDiving());
    }
}

// One cycle lasts 0.3 s: a turn of 45 degrees, a fade out and a fade in, 0.1 s each. No rocket has
// been fired, so the marker is hidden all the while, yet its actions run on.
TEST_F(MarineBossTest, MarkerTurnsAndFadesForEver) {
    MarineBoss* boss = makeBoss();
    engine::Sprite* marker = boss->getRocketMarker();
    run(0.15f);  // turned once, halfway through its fade out
    EXPECT_NEAR(marker->getRotation(), 45.f, 1.f);
    EXPECT_GT(marker->getOpacity(), 0);
    EXPECT_LT(marker->getOpacity(), 255);
    run(2.9f);  // ten whole cycles in, halfway through the eleventh turn
    // 3.05 s are ten cycles of 0.3 s and 0.05 s more: 10 * 45 + 22.5 = 472.5 degrees, which is
    // 112.5 after one full turn. A frame turns it by 7.5 degrees, so the tolerance is less than
    // one frame.
    EXPECT_NEAR(std::fmod(marker->getRotation(), 360.f), 112.5f, 5.f);
    EXPECT_EQ(marker->getOpacity(), 255);
}

TEST_F(MarineBossTest, MarineStagesGetTheShip) {
    for (const auto& [stage, index] : {std::pair{25, 0}, std::pair{150, 5}}) {
        BossManager* manager = BossManager::create(stage, level_->getMap(), level_);
        ASSERT_NE(manager, nullptr);
        ASSERT_EQ(manager->getListBoss().size(), 1u) << stage;
        // The cast gives null if the manager built some other kind of boss for the stage, and the
        // next check stops the test before the pointer is used.
        auto* boss = dynamic_cast<MarineBoss*>(manager->getListBoss().front());
        ASSERT_NE(boss, nullptr) << stage;
        EXPECT_EQ(boss->getIndexConfig(), index);
    }
}

// ---------------------------------------------------------------------------------------------
// volleys

TEST_F(MarineBossTest, VolleysAimAtTheBaseNeverAtAPlayer) {
    // A tank well away from the line to the base. Were a gun to aim at players, its heading would
    // differ plainly from the expected one.
    listedPlayer({40, 40});
    MarineBoss* boss = makeBoss(3);  // a volley every 5 s
    const auto& turrets = boss->getHitPoints();
    // The volley comes due at 5 s; the rest leaves time for the guns to turn and for both bullets
    // to enter the level's list.
    run(5.f + 0.55f);
    for (std::size_t i = 1; i < 3; ++i) {
        // The angle is worked out for each gun's own position, towards the middle of the map's
        // lower edge: half of 416 is 208.
        const float expected = BaseBoss::aimAngle(turrets[i]->getPosition(), engine::Vec2(208, 0));
        // The turn takes the short way round: the same heading, maybe a turn less.
        EXPECT_NEAR(std::remainder(turrets[i]->getRotation() - expected, 360.f), 0.f, 0.01f) << i;
    }
    EXPECT_EQ(turrets[0]->getRotation(), 0.f);  // the launcher takes no part
    EXPECT_EQ(level_->getBullets().size(), 2u);
}

TEST_F(MarineBossTest, NoVolleyWhileDeadOrDiving) {
    MarineBoss* boss = makeBoss();
    boss->diveBoss();
    // Just past the 3 s wait, so the ship counts as diving although it has not yet taken its first
    // step.
    run(3.1f);
    ASSERT_TRUE(boss->isDiving());
    boss->fire(0.f);
    run(1.f);
    EXPECT_TRUE(level_->getBullets().empty());
    // The guns do not even begin to turn, so the volley is refused at its start and not merely
    // when the bullets would leave.
    EXPECT_EQ(boss->getHitPoints()[1]->getNumberOfRunningActions(), 0u);

    // The first boss is still on the map, but only 5.1 s of its 9.3 s will have passed by the last
    // check. It remains under the dive's ban, so a bullet in the list could come only from the
    // dead one.
    MarineBoss* dead = makeBoss();
    dead->setState(BossState::Dead);
    dead->fire(0.f);
    run(1.f);
    EXPECT_TRUE(level_->getBullets().empty());
}

// ---------------------------------------------------------------------------------------------
// the dive

struct DiveView {
    // Seconds since the first hit, not since the dive began.
    float at;
    bool diving;
    int stage;
    bool pictureShown;
    bool turretsShown;
    // The clipping region; the picture's frame by its stage.
    engine::Rect region;
    int frame;
};

// Looks at the ship after each frame and keeps a view only when something changed, then compares
// the whole list with a table. A change too many, one missing or one out of order fails just as a
// late one does.
TEST_F(MarineBossTest, DiveRunsAsOneTimeline) {
    MarineBoss* boss = makeBoss();
    engine::Sprite* picture = boss->getDiveSprite();
    HitPointBoss* gun = boss->getHitPoints()[1];
    const auto view = [&](float at) {
        // Stays 0 if the picture shows none of its five frames, a value that no row of the table
        // accepts.
        int frame = 0;
        for (int n = 1; n <= 5; ++n) {
            if (shows(*picture, "boss-marine-anim-" + std::to_string(n) + ".png")) {
                frame = n;
            }
        }
        return DiveView{at, boss->isDiving(), boss->getDiveStage(), picture->isVisible(), turretsShown(*boss),
                        boss->getClipNode()->getClippingRegion(), frame};
    };
    std::vector<DiveView> changes;
    const auto note = [&](float at) {
        const DiveView now = view(at);
        const DiveView& last = changes.back();
        // Only these four fields make a new entry. The region and the picture's frame are stored
        // with it but do not start one, so they are checked at the moments when one of the four
        // changes.
        if (now.diving != last.diving || now.stage != last.stage || now.pictureShown != last.pictureShown ||
            now.turretsShown != last.turretsShown) {
            changes.push_back(now);
        }
    };

    // The first hit, then a second 2 s later: the dive waits for 3 s after the second.
    ASSERT_TRUE(boss->checkCollisionBoss(gun->getBoundingBox(), true, 1, nullptr));
    // The list must have an entry before the first run, since the comparison reads its last
    // element. It is also the row for time zero, which the run itself does not report.
    changes.push_back(view(0.f));
    run(2.f, note);
    ASSERT_TRUE(boss->checkCollisionBoss(gun->getBoundingBox(), true, 1, nullptr));
    // Each run counts its time from zero, so the 2 s already spent are added. The second hit
    // starts the wait afresh: the dive is due at 2 + 3 = 5 s, not at 3 s.
    run(kWholeDiveSeconds + 1.f, [&](float at) { note(2.f + at); });

    struct Expected {
        float at;
        bool diving;
        int stage;
        bool pictureShown;
        bool turretsShown;
        // The place of the region in the boss's table of rectangles. 0 is the whole ship afloat;
        // it still holds when the dive begins at 5 s, because the region changes only with the
        // first step 0.3 s later.
        int region;
        int frame;
    };
    const std::vector<Expected> expected = {
        {0.0f, false, 1, false, true, 0, 1},
        {5.0f, true, 1, true, true, 0, 1},   // 3 s after the second hit
        {5.3f, true, 2, true, true, 2, 2},
        {5.6f, true, 3, true, true, 3, 3},
        {5.9f, true, 4, true, true, 4, 4},
        {6.2f, true, 5, true, false, 5, 5},  // the turrets go under
        {6.5f, true, 6, false, false, 5, 5}, // under water
        {9.5f, true, 6, true, false, 5, 5},  // 3 s later, the picture again
        {9.8f, true, 5, true, true, 5, 5},   // the turrets come up
        {10.1f, true, 4, true, true, 4, 4},
        {10.4f, true, 3, true, true, 3, 3},
        {10.7f, true, 2, true, true, 2, 2},
        {11.0f, true, 1, true, true, 1, 1},
        {11.3f, false, 0, false, true, 0, 1},
    };
    // Has to stop the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(changes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        // One and a half frames are 0.025 s, far less than the 0.3 s between stages, so a row
        // cannot match its neighbour's time.
        EXPECT_NEAR(changes[i].at, expected[i].at, 1.5f * kFrame);
        EXPECT_EQ(changes[i].diving, expected[i].diving);
        EXPECT_EQ(changes[i].stage, expected[i].stage);
        EXPECT_EQ(changes[i].pictureShown, expected[i].pictureShown);
        EXPECT_EQ(changes[i].turretsShown, expected[i].turretsShown);
        EXPECT_TRUE(sameRect(changes[i].region, MarineBoss::kClipRects[static_cast<std::size_t>(expected[i].region)]));
        // While the picture is hidden its frame does not matter, and the number in those rows of
        // the table is not compared.
        if (expected[i].pictureShown) {
            EXPECT_EQ(changes[i].frame, expected[i].frame);
        }
    }
    // The next dive starts from the surface, so it shows stage 1 as well.
    boss->diveBoss();
    // 0.45 s into the dive one step has been taken. From the resting stage 0 it leads to 1,
    // whereas the first dive, starting from 1, was at 2 by this time.
    run(3.f + 0.45f);
    EXPECT_EQ(boss->getDiveStage(), 1);
    EXPECT_TRUE(sameRect(boss->getClipNode()->getClippingRegion(), MarineBoss::kClipRects[1]));
}

TEST_F(MarineBossTest, WhileDivingNothingHitsAndNothingFires) {
    Player* player = listedPlayer({208, 200});
    MarineBoss* boss = makeBoss(3);  // rockets every 4 s, volleys every 5 s
    const auto& turrets = boss->getHitPoints();
    boss->diveBoss();
    run(3.f + 0.1f);
    ASSERT_TRUE(boss->isDiving());
    for (const HitPointBoss* turret : turrets) {
        // Refused hits return false and take no health, so each turret keeps the full 25 of config
        // index 3. They must not start the wait over either, or the times below would no longer
        // fit.
        EXPECT_FALSE(boss->checkCollisionBoss(turret->getBoundingBox(), true, 5, player));
        EXPECT_EQ(turret->getHealth(), 25);
    }
    EXPECT_FALSE(boss->checkCollisionBoss(engine::Rect(kCentre.x - 10, kCentre.y - 10, 20, 20), true, 5, player));
    // The timers come round during the dive: no volley, no rocket.
    run(5.f);
    // 8.1 s after the call the ship is on its way up. Rockets came due at 4 and 8 s and a volley
    // at 5 s, all inside the dive, which lasts from 3 to 9.3 s.
    EXPECT_TRUE(boss->isDiving());
    EXPECT_TRUE(level_->getBullets().empty());
    EXPECT_FALSE(boss->getRocketMarker()->isVisible());
    // Afloat again, a turret is hit once more.
    run(kWholeDiveSeconds - 8.f + 0.2f);
    ASSERT_FALSE(boss->isDiving());
    EXPECT_TRUE(boss->checkCollisionBoss(turrets[1]->getBoundingBox(), true, 5, player));
}

// ---------------------------------------------------------------------------------------------
// rockets

TEST_F(MarineBossTest, RocketLandsOnThePlayersSpot) {
    Player* player = listedPlayer({100, 150});
    const int health = player->getHealth();
    MarineBoss* boss = makeBoss();  // a rocket every 5 s, damage 2, scale 0.5
    engine::Sprite* marker = boss->getRocketMarker();
    engine::Sprite* blast = boss->getRocketBlast();
    HitPointBoss* launcher = boss->getHitPoints()[0];

    run(5.05f);
    EXPECT_TRUE(marker->isVisible());
    EXPECT_EQ(marker->getPosition(), engine::Vec2(100, 150));
    // The sound of the launch. Other tests count this number to tell whether a rocket went off.
    EXPECT_EQ(played_, std::vector<int>{17});
    run(0.6f);  // halfway through the launch: frame 6 or 7 of 12
    // Either frame will do, because the look falls close to the change from one to the other.
    EXPECT_TRUE(shows(*launcher, "boss-marine-rocket-go-6.png") || shows(*launcher, "boss-marine-rocket-go-7.png"));
    EXPECT_FALSE(blast->isVisible());

    // The player drives off; the rocket still falls where it stood.
    player->setPosition({300, 150});
    run(2.2f - 0.6f);
    EXPECT_TRUE(blast->isVisible());
    // 40 points below the target, times the scale of 0.5: 150 - 20 = 130.
    EXPECT_EQ(blast->getPosition(), engine::Vec2(100, 130));
    EXPECT_TRUE(shows(*blast, "boss-marine-rocket-end-1.png"));
    // The blast is already visible but does no harm yet; the damage comes 0.4 s later, with the
    // landing.
    EXPECT_EQ(player->getHealth(), health);
    // Back on the spot before the landing. Where the tank stands at that moment decides the hit,
    // not where it stood at the launch or while the rocket was in the air.
    player->setPosition({100, 150});
    run(0.4f);
    // The landing, then the tank's hit.
    EXPECT_EQ(played_, (std::vector<int>{17, 18, 21}));
    EXPECT_FALSE(marker->isVisible());
    EXPECT_EQ(player->getHealth(), health - 2);
    // The blast began about 2.2 s after the launch and lasts until 3.5 s; this run ends at 3.65 s.
    // The next rocket is not due until 10 s on the clock, so it cannot show the blast again.
    run(1.f);  // the blast's 13 frames over 1.3 s end, and it hides
    EXPECT_FALSE(blast->isVisible());
}

TEST_F(MarineBossTest, BlastCatchesEveryTankInsideTheSquare) {
    struct Case {
        const char* what;
        engine::Vec2 offset;
        bool shield;
        TankState state;
        bool hit;
    };
    // Offsets are from the target. The shielded and the exploding tank both stand within reach, so
    // nothing but their state spares them, while the far one is spared by distance alone.
    const Case cases[] = {
        {"on the spot", {0, 0}, false, TankState::Alive, true},
        {"beside it, not the target", {20, 0}, false, TankState::Alive, true},
        {"below it", {0, -20}, false, TankState::Alive, true},
        {"far off", {60, 0}, false, TankState::Alive, false},
        {"shielded", {0, 10}, true, TankState::Alive, false},
        {"already exploding", {-10, 0}, false, TankState::Exploding, false},
    };
    MarineBoss* boss = makeBoss(5);  // damage 12, scale 1
    const engine::Vec2 target(200, 200);
    std::vector<std::pair<Player*, int>> tanks;
    for (const Case& c : cases) {
        Player* player = listedPlayer(target + c.offset);
        player->setShield(c.shield);
        player->setStateLive(c.state);
        // Health is noted after the shield and the state are set, so only what the rocket takes
        // counts as a difference.
        tanks.emplace_back(player, player->getHealth());
    }
    // Sends the rocket straight at a point, without the timer and the random pick, so the target
    // is the same in each run. The timer's own first rocket is due at 4 s, after the test is over.
    boss->addRocket(target);
    run(2.2f + 0.4f + 0.05f);
    for (std::size_t i = 0; i < tanks.size(); ++i) {
        // A tank that is hit goes from 50 to 38, once; the others keep what they had.
        EXPECT_EQ(tanks[i].first->getHealth(), tanks[i].second - (cases[i].hit ? 12 : 0)) << cases[i].what;
    }
    // The same shift as at the smaller scale, here 40 points in full because the scale is 1.
    EXPECT_EQ(boss->getRocketBlast()->getPosition(), target + engine::Vec2(0, -40));
}

TEST_F(MarineBossTest, RocketAimsAtThePlayerPickedByChance) {
    listedPlayer({60, 100});
    listedPlayer({300, 100});
    MarineBoss* boss = makeBoss();
    for (int round = 0; round < 4; ++round) {
        // Foretells the pick: the engine's state is copied, the same draw is made, and the state
        // is put back so that the boss draws that number again. This holds only while the boss
        // draws once over the list's indices before any other random number.
        const std::mt19937 saved = engine::randomEngine();
        const int pick = engine::random_int(0, 1);
        engine::randomEngine() = saved;
        boss->shootRocket(0.f);
        EXPECT_EQ(boss->getRocketMarker()->getPosition(), level_->getPlayers()[static_cast<std::size_t>(pick)]->getPosition());
    }
}

// A dead tank (the partner's waits off the field for its respawn) is no target; the pick
// is drawn all the same.
TEST_F(MarineBossTest, NoRocketAtADeadTank) {
    listedPlayer({60, 100});
    listedPlayer({300, 100})->setStateLive(TankState::Dead);
    MarineBoss* boss = makeBoss();
    std::set<int> picks;
    for (int round = 0; round < 8; ++round) {
        const std::mt19937 saved = engine::randomEngine();
        const int pick = engine::random_int(0, 1);
        engine::randomEngine() = saved;
        picks.insert(pick);
        // The marker stays visible after a shot, so it is hidden before each round; otherwise one
        // earlier rocket would hide the fact that a later round fired none.
        boss->getRocketMarker()->setVisible(false);
        boss->shootRocket(0.f);
        EXPECT_EQ(boss->getRocketMarker()->isVisible(), pick == 0) << round;
        // The engine has moved on from the saved state even when the dead tank was picked, so the
        // number was used up although no rocket left.
        EXPECT_NE(engine::randomEngine(), saved) << round;
    }
    // Guards the test itself: with only one of the two picks in all eight rounds, one of the
    // outcomes would never have been tried.
    EXPECT_EQ(picks.size(), 2u) << "both tanks were picked in the rounds";
}

TEST_F(MarineBossTest, NoPlayersNoRocket) {
    MarineBoss* boss = makeBoss();
    // Once by hand and once by the timer at 5 s. With an empty list there is no index to draw, so
    // both have to leave quietly, without marker or sound.
    boss->shootRocket(0.f);
    run(5.1f);
    EXPECT_FALSE(boss->getRocketMarker()->isVisible());
    EXPECT_TRUE(played_.empty());
}

TEST_F(MarineBossTest, DestroyedLauncherStopsTheRocketsWhileTheGunsFireOn) {
    listedPlayer({100, 100});
    MarineBoss* boss = makeBoss(3);  // rockets every 4 s, volleys every 5 s
    HitPointBoss* launcher = boss->getHitPoints()[0];
    // Damage equal to the launcher's whole health, which takes it exactly to zero and must count
    // as destroyed.
    ASSERT_TRUE(boss->checkCollisionBoss(launcher->getBoundingBox(), true, launcher->getHealth(), nullptr));
    ASSERT_EQ(launcher->getState(), HitPointState::Dead);
    run(kWholeDiveSeconds + 0.2f);  // the hit's dive
    ASSERT_FALSE(boss->isDiving());
    // Bullets and sounds from the time before are dropped, so the checks below see only what
    // happens once the ship is afloat.
    level_->getBullets().clear();
    played_.clear();
    // Covers the clock from 9.5 to 15 s. The rocket due at 12 s must stay away, while the volley
    // due at 10 s brings one bullet from each gun.
    run(5.5f);
    EXPECT_FALSE(boss->getRocketMarker()->isVisible());
    EXPECT_EQ(std::count(played_.begin(), played_.end(), 17), 0);
    EXPECT_EQ(level_->getBullets().size(), 2u);
}

// ---------------------------------------------------------------------------------------------
// pause and resume

TEST_F(MarineBossTest, PauseStopsTheTimersAndResumeRestartsThem) {
    MarineBoss* boss = makeBoss();
    boss->pauseBoss();
    EXPECT_TRUE(boss->getIsPause());
    for (const char* key : {MarineBoss::kFireKey, MarineBoss::kRocketKey, MarineBoss::kDiveStepKey}) {
        EXPECT_FALSE(boss->isScheduled(key)) << key;
    }
    // A hit during the pause arms no dive.
    boss->diveBoss();
    boss->resumeBoss();
    EXPECT_FALSE(boss->getIsPause());
    EXPECT_TRUE(boss->isScheduled(MarineBoss::kFireKey));
    EXPECT_TRUE(boss->isScheduled(MarineBoss::kRocketKey));
    // Longer than the 3 s wait, so a dive that the call had armed in spite of the pause would have
    // begun by now.
    run(3.5f);
    EXPECT_FALSE(boss->isDiving());
}

TEST_F(MarineBossTest, AFrozenShipAfloatStaysAfloat) {
    MarineBoss* boss = makeBoss();
    run(1.f);
    boss->pauseBoss();
    run(2.f);
    boss->resumeBoss();
    run(kWholeDiveSeconds);
    // Stage 1 shows that no dive took place at all, even one already finished: a completed dive
    // would have left the ship at stage 0.
    EXPECT_EQ(boss->getDiveStage(), 1);
    EXPECT_FALSE(boss->isDiving());
    EXPECT_TRUE(turretsShown(*boss));
    EXPECT_TRUE(sameRect(boss->getClipNode()->getClippingRegion(), MarineBoss::kClipRects[0]));
}

TEST_F(MarineBossTest, ThePauseFreezesEachPartOfTheDive) {
    struct Case {
        const char* when;
        // Seconds after the hit at which the pause falls.
        float pauseAt;
        int stageAtPause;
        bool divingAtPause;
        // Seconds after the resume at which the stage next changes.
        float nextChangeAfter;
        int nextStage;
    };
    // Under water the ship has been at the bottom since 4.5 s when the pause falls at 5.5 s. Of
    // the 3 s there, 2 remain; then the picture returns, and the first step up to stage 5 takes
    // 0.3 s more.
    const Case cases[] = {
        {"waiting to dive", 1.f, 1, false, 2.f + 0.3f, 2},      // 2 s of the wait left
        {"sinking", 3.45f, 2, true, 0.3f, 3},                   // the step starts over on resume
        {"under water", 5.5f, 6, true, 2.f + 0.3f, 5},          // 2 s under water left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        MarineBoss* boss = makeBoss();
        boss->diveBoss();
        run(c.pauseAt);
        ASSERT_EQ(boss->getDiveStage(), c.stageAtPause);
        ASSERT_EQ(boss->isDiving(), c.divingAtPause);
        boss->pauseBoss();
        // Longer than any wait or step that was left, so a timer still running through the pause
        // would change the stage.
        run(6.f);
        EXPECT_EQ(boss->getDiveStage(), c.stageAtPause);
        boss->resumeBoss();
        // Looks 0.1 s before the expected change and, after the next run, 0.1 s behind it. This
        // pins the change to a window shorter than one step.
        run(c.nextChangeAfter - 0.1f);
        EXPECT_EQ(boss->getDiveStage(), c.stageAtPause);
        run(0.2f);
        EXPECT_EQ(boss->getDiveStage(), c.nextStage);
        // Takes the ship off the map before the next case makes its own; the pointer is not used
        // after this.
        boss->removeFromParent();
    }
}

// ---------------------------------------------------------------------------------------------
// online

class MarineBossOnlineTest : public MarineBossTest {
protected:
    void SetUp() override {
        MarineBossTest::SetUp();
        // Set before the connector is created, so that it has only the local endpoint to go to
        // from the start.
        ClientTestControl::SetEndpointOverride("127.0.0.1", 1);
        ServerConnector::CreateInstance();
        DataManager::getInstance().getGameInfo()->mode = GameMode::Companion;
    }
    void TearDown() override {
        // Repeated here in case a test left while recording. Then the set-up is undone in reverse:
        // the connector goes before the endpoint override, and the base fixture last.
        ClientTestControl::StopRecording();
        ServerConnector::DestroyInstance();
        ClientTestControl::ClearEndpointOverride();
        MarineBossTest::TearDown();
    }
    std::vector<RecordedRequest> sentDuring(const std::function<void()>& call) {
        ClientTestControl::StartRecording();
        call();
        // Takes its own copy of the list before recording stops. Only requests made inside the
        // call are in it, so whatever the making of the boss sends is left out.
        auto sent = ClientTestControl::Recorded();
        ClientTestControl::StopRecording();
        return sent;
    }
    // The same five fields with the same types as the master's own message, which the first test
    // below checks. Tests that need a bad message start from this good one.
    static BaseBoss::Params rocketMessage(float x, float y) {
        auto params = Sfs2X::SFSObject::NewInstance();
        params->PutLong("delta_time", 1234);
        params->PutInt("owner_id", BaseBoss::kBossId);
        params->PutInt("x1", 0);
        params->PutFloat("g1", x);
        params->PutFloat("g2", y);
        return params;
    }
    // Another id makes a message meant for someone else, which the ship has to pass over.
    static BaseBoss::Params diveMessage(int id = BaseBoss::kBossId) {
        auto params = Sfs2X::SFSObject::NewInstance();
        params->PutLong("delta_time", 1234);
        params->PutInt("b8", id);
        return params;
    }
};

TEST_F(MarineBossOnlineTest, MasterSendsTheDiveAndTheRocket) {
    DataManager::getInstance().master = true;
    listedPlayer({120, 90});
    MarineBoss* boss = makeBoss();

    const auto dive = sentDuring([&] { boss->diveBoss(); });
    ASSERT_EQ(dive.size(), 1u);
    EXPECT_EQ(dive[0].command, "cmd_boss_update_position");
    EXPECT_EQ(dive[0].params->GetType("delta_time"), Sfs2X::SFSDataType::Long);
    EXPECT_EQ(dive[0].params->GetType("b8"), Sfs2X::SFSDataType::Int);
    EXPECT_EQ(dive[0].params->GetInt("b8"), 100);
    // Exactly the two fields above, so one added to the message has to be added here too.
    EXPECT_EQ(dive[0].params->Size(), 2u);

    // Cancel the dive so the rocket can go.
    boss->getTimerNode()->stopAllActions();
    const auto rocket = sentDuring([&] { boss->shootRocket(0.f); });
    ASSERT_EQ(rocket.size(), 1u);
    const auto& params = rocket[0].params;
    EXPECT_EQ(rocket[0].command, "cmd_boss_fire");
    EXPECT_EQ(params->GetType("delta_time"), Sfs2X::SFSDataType::Long);
    EXPECT_EQ(params->GetType("owner_id"), Sfs2X::SFSDataType::Int);
    EXPECT_EQ(params->GetInt("owner_id"), 100);
    EXPECT_EQ(params->GetType("x1"), Sfs2X::SFSDataType::Int);
    EXPECT_EQ(params->GetInt("x1"), 0);
    EXPECT_EQ(params->GetType("g1"), Sfs2X::SFSDataType::Float);
    // The position of the only listed tank, so the random pick has no say. 120 and 90 are whole
    // numbers that a float holds exactly, and an exact comparison is enough.
    EXPECT_EQ(params->GetFloat("g1"), 120.f);
    EXPECT_EQ(params->GetFloat("g2"), 90.f);
    EXPECT_EQ(params->Size(), 5u);
    // The master shows its own rocket at once and does not wait for its message to come back.
    EXPECT_TRUE(boss->getRocketMarker()->isVisible());
}

TEST_F(MarineBossOnlineTest, PartnerNeverDivesOrFiresRocketsOnItsOwn) {
    DataManager::getInstance().master = false;
    Player* player = listedPlayer({120, 90});
    MarineBoss* boss = makeBoss();
    HitPointBoss* gun = boss->getHitPoints()[1];
    const auto sent = sentDuring([&] {
        EXPECT_TRUE(boss->checkCollisionBoss(gun->getBoundingBox(), true, 1, player));
        boss->shootRocket(0.f);
        // Long enough for the timer's rockets at 5 and 10 s and for a whole dive of 9.3 s, had the
        // hit armed one. The run is inside the recording, so a late request would be caught as
        // well.
        run(12.f);
    });
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(gun->getHealth(), 9);  // the partner applies the hit it sees
    EXPECT_FALSE(boss->isDiving());
    EXPECT_EQ(boss->getDiveStage(), 1);
    EXPECT_EQ(std::count(played_.begin(), played_.end(), 17), 0);
}

TEST_F(MarineBossOnlineTest, PartnerDivesOnTheMastersMessage) {
    DataManager::getInstance().master = false;
    MarineBoss* boss = makeBoss();
    // First a dive for another id, then a message without any fields. Neither may arm the dive,
    // and the run that follows is longer than the 3 s wait.
    boss->handleUpdatePosition(diveMessage(99));
    boss->handleUpdatePosition(Sfs2X::SFSObject::NewInstance());
    run(3.1f);
    EXPECT_FALSE(boss->isDiving());
    boss->handleUpdatePosition(diveMessage());
    // The partner also waits 3 s from the moment it gets the message, so its dive begins later
    // than the master's by the time the message took.
    run(3.1f);
    EXPECT_TRUE(boss->isDiving());
}

TEST_F(MarineBossOnlineTest, PartnerFiresRocketsFromMessagesThatFit) {
    DataManager::getInstance().master = false;
    struct Case {
        const char* what;
        std::function<void(Sfs2X::ISFSObject&)> change;
        bool applied;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each row changes one field of a good message. The type counts as well as the value: a form
    // of 0 sent as a Float is refused although the number is right, and so is a whole number for y
    // sent as an Int.
    const Case cases[] = {
        {"as sent", [](Sfs2X::ISFSObject&) {}, true},
        {"another form", [](Sfs2X::ISFSObject& p) { p.PutInt("x1", 1); }, false},
        {"another boss", [](Sfs2X::ISFSObject& p) { p.PutInt("owner_id", 7); }, false},
        {"x not finite", [nan](Sfs2X::ISFSObject& p) { p.PutFloat("g1", nan); }, false},
        {"y an Int", [](Sfs2X::ISFSObject& p) { p.PutInt("g2", 90); }, false},
        {"form a Float", [](Sfs2X::ISFSObject& p) { p.PutFloat("x1", 0.f); }, false},
        {"no stamp", [](Sfs2X::ISFSObject& p) { p.PutNull("delta_time"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MarineBoss* boss = makeBoss();
        auto message = rocketMessage(150.f, 90.f);
        c.change(*message);
        played_.clear();
        boss->handleFire(message);
        EXPECT_EQ(boss->getRocketMarker()->isVisible(), c.applied);
        // One launch sound for a message that fits and none for the others, so a refused message
        // must not get halfway through the launch.
        EXPECT_EQ(played_.size(), c.applied ? 1u : 0u);
        if (c.applied) {
            EXPECT_EQ(boss->getRocketMarker()->getPosition(), engine::Vec2(150, 90));
        }
        boss->removeFromParent();
    }
}

// ---------------------------------------------------------------------------------------------
// record

TEST_F(MarineBossTest, RecordKeepsTheDiveWithTheCommonFields) {
    MarineBoss* boss = makeBoss(2);
    boss->diveBoss();
    run(3.f + 0.45f);  // sinking, at stage 2
    const nlohmann::json record = boss->save();
    // The stage, the time under water, the step and the diving flag, in this order; below them
    // come the boss type, the config index and one entry for each of the three turrets.
    EXPECT_EQ(record["d7"], 2);
    EXPECT_EQ(record["g3"], 0);
    EXPECT_EQ(record["g4"], 1);
    EXPECT_EQ(record["g5"], true);
    EXPECT_EQ(record["c2"], static_cast<int>(BossType::Marine));
    EXPECT_EQ(record["a1"], 2);
    EXPECT_EQ(record["c3"].size(), 3u);

    MarineBoss* copy = makeBoss(2);
    ASSERT_TRUE(copy->load(record));
    // Saving the copy again must give the same record, so each saved field has to be read back and
    // not just accepted.
    EXPECT_EQ(copy->save(), record);
    // The restored dive goes on.
    run(0.35f);
    // The run of 0.35 s is a little longer than one step, so the ship goes from stage 2 to 3 even
    // if the step starts from its beginning after loading.
    EXPECT_EQ(copy->getDiveStage(), 3);

    // A record that does not fit changes nothing, not even the common fields.
    struct Broken {
        const char* what;
        const char* key;
        // Null stands for a field to be removed; any other value replaces the one in the record.
        nlohmann::json value;
    };
    const Broken faults[] = {
        {"diving missing", "g5", nullptr},
        {"stage past the bottom", "d7", 7},
        {"step standing still", "g4", 0},
        {"submerged a float", "g3", 0.5},
        {"no such config index", "a1", 6},
    };
    for (const Broken& fault : faults) {
        SCOPED_TRACE(fault.what);
        nlohmann::json broken = record;
        // A valid value for a common field. If the loader applied the common part before it had
        // checked the dive fields, the boss would be dead after the failed load, and the check on
        // its state would show it.
        broken["a0"] = 1;  // dead, were it applied
        if (fault.value.is_null()) {
            broken.erase(fault.key);
        } else {
            broken[fault.key] = fault.value;
        }
        // A new boss for each fault, so that being alive and at stage 1 are its starting values
        // and not leftovers from an earlier load.
        MarineBoss* fresh = makeBoss(2);
        EXPECT_FALSE(fresh->load(broken));
        EXPECT_EQ(fresh->getState(), BossState::Alive);
        EXPECT_EQ(fresh->getDiveStage(), 1);
    }
}

}  // namespace
}  // namespace fortara::testing
