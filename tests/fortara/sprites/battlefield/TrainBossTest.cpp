// The train: its track, body and turrets, running between the track's ends (which lie where
// the turret's width puts them), the salvo with its one-second halt, pause and resume, its
// record, and online the master's pause and resume forms and bullets and the partner's copy.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "FactoryTrainBossFixture.h"
#include "constants/BossTables.h"
#include "sprites/bosses/BossManager.h"
#include "sprites/bosses/TrainBoss.h"

namespace fortara::testing {
namespace {

using T = Sfs2X::SFSDataType;

// Configuration 5 runs at 90 points a second and fires every 2 s: both track ends are reached
// before the first salvo.
constexpr int kFastIndex = 5;

// A copy of the turrets' angles, left to right. Two copies taken some time apart tell whether the
// swings are running.
std::vector<float> rotations(const TrainBoss* boss) {
    std::vector<float> found;
    for (const HitPointBoss* turret : boss->getHitPoints()) {
        found.push_back(turret->getRotation());
    }
    return found;
}

class TrainBossTest : public FactoryTrainBossTest {
protected:
    // EXPECT instead of ASSERT, since an ASSERT cannot be used in a function that returns a value.
    TrainBoss* train(int index = 0) {
        TrainBoss* boss = TrainBoss::create(level_->getMap(), level_, index);
        EXPECT_NE(boss, nullptr);
        return boss;
    }
    // Frames until the train stops (at most `seconds`); the time it took.
    float runUntilStopped(TrainBoss* boss, float seconds) {
        // One step at a time, so the returned time is exact to a frame. The limit ends the loop
        // for a train that never stops, which is why callers check isStopped() afterwards.
        float elapsed = 0.f;
        while (!boss->isStopped() && elapsed < seconds) {
            frames(kStep);
            elapsed += kStep;
        }
        return elapsed;
    }
    // The turrets keep their places along the body.
    static void expectTurretsOnBody(const TrainBoss* boss) {
        // The turrets' positions are in the map's coordinates, so they have to be moved along with
        // the body in every step. A small tolerance allows for rounding in the summed floats; the
        // height must match exactly.
        ASSERT_EQ(boss->getHitPoints().size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(boss->getHitPoints()[i]->getPositionX() - boss->getPositionX(), TrainBoss::kTurretOffsets[i],
                        1e-3f)
                << i;
            EXPECT_EQ(boss->getHitPoints()[i]->getPositionY(), 374.f);
        }
    }
};

TEST_F(TrainBossTest, ItIsLaidOutOnItsTrackWithThreeTurretsLeftToRight) {
    // Stage 95 is the train's fourth appearance.
    engine::RefPtr<BossManager> manager(BossManager::create(95, level_->getMap(), level_));
    // ASSERT, because front() on an empty list is undefined.
    ASSERT_EQ(manager->getListBoss().size(), 1u);
    auto* boss = dynamic_cast<TrainBoss*>(manager->getListBoss().front());
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->getType(), BossType::Train);
    // Configurations count from 0, so the fourth appearance uses number 3, and the table values
    // below are read at 3 as well.
    EXPECT_EQ(boss->getIndexConfig(), 3);
    EXPECT_EQ(boss->getMoveSpeed(), 67) << "1.5 x 45, truncated";
    EXPECT_EQ(boss->getFireSpeed(), TrainBossTables.fireSpeeds[3]);
    EXPECT_EQ(boss->getIndexFireBegin(), 0);
    EXPECT_FALSE(boss->isStopped());

    // 23 pieces 19 points apart end at 22 * 19 = 418, just past the field's width of 416. With z
    // orders 3, 6 and 8 the rails lie under the body and the body under the turrets.
    const auto rails = mapSpritesShowing("boss-train-railway.png");
    ASSERT_EQ(rails.size(), 23u);
    for (std::size_t i = 0; i < rails.size(); ++i) {
        EXPECT_EQ(rails[i]->getPosition(), engine::Vec2(19.f * static_cast<float>(i), 374.f)) << i;
        EXPECT_EQ(rails[i]->getLocalZOrder(), 3);
    }
    EXPECT_EQ(boss->getParent(), level_->getMap());
    EXPECT_EQ(boss->getLocalZOrder(), 6);
    EXPECT_TRUE(boss->isFrameDisplayed(frameNamed("boss-train-back-ground.png")));
    EXPECT_EQ(boss->getPosition(), engine::Vec2(208, 374));
    EXPECT_EQ(boss->getPrePosition(), engine::Vec2(208, 374));

    // The places are the start at 208 plus the offsets -50, 44 and 124.
    const float xs[] = {158, 252, 332};
    ASSERT_EQ(boss->getHitPoints().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const HitPointBoss* turret = boss->getHitPoints()[i];
        EXPECT_EQ(turret->getPosition(), engine::Vec2(xs[i], 374)) << i;
        EXPECT_EQ(turret->getType(), BossType::Train);
        EXPECT_TRUE(shows(*turret, "boss-train-hit-point.png"));
        EXPECT_EQ(turret->getLocalZOrder(), 8);
        EXPECT_EQ(turret->getHealth(), TrainBossTables.hitPoints[3]);
    }
    // Twice the turret's 24, not half the train's 300; 416 - (300 - 24) / 2.
    EXPECT_EQ(boss->leftEnd(), 48.f);
    EXPECT_EQ(boss->rightEnd(), 278.f);
}

// At 90 points a second the right end is 70 points away, about 0.78 s, and the left end 160
// points, about 1.78 s. Both come before the salvo at 2 s, so it is the end of the track that
// stops the train.
TEST_F(TrainBossTest, ItRunsWithItsTurretsAndStopsClampedAndReversedAtEitherEnd) {
    const struct {
        const char* what;
        int speedSign;
        float end;
    } rows[] = {{"right", 1, 278.f}, {"left", -1, 48.f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TrainBoss* boss = train(kFastIndex);
        boss->setMoveSpeed(row.speedSign * boss->getMoveSpeed());
        frames(0.5f);
        // The tolerance is a little over one step, 90 / 60 = 1.5 points.
        EXPECT_NEAR(boss->getPositionX(), 208.f + row.speedSign * 90.f * 0.5f, 1.6f);
        expectTurretsOnBody(boss);

        const float took = runUntilStopped(boss, 1.9f);
        ASSERT_TRUE(boss->isStopped()) << took;
        // The clamp applies to the next position, while the body stays where its last step took
        // it. The speed is turned round at the stop, not when the train leaves.
        EXPECT_EQ(boss->getNextPosition().x, row.end);
        EXPECT_NEAR(boss->getPositionX(), row.end, 1.5f) << "short of the end by less than a step";
        EXPECT_EQ(boss->getMoveSpeed(), -row.speedSign * 90);
        expectTurretsOnBody(boss);
        const float stoppedAt = boss->getPositionX();
        // On the left run the salvo at 2 s falls into this wait; its halt keeps the train standing
        // just the same.
        frames(0.3f);
        EXPECT_EQ(boss->getPositionX(), stoppedAt);
        for (HitPointBoss* turret : boss->getHitPoints()) {
            // The turrets are taken off one by one along with the body, so that the next row
            // starts with a single train on the map.
            turret->removeFromParent();
        }
        boss->removeFromParent();
    }
}

// A train at an end has no timer of its own for leaving: the end of a salvo's halt sets it free.
// Stopped at 0.78 s it therefore stands until 3 s, when the halt of the salvo at 2 s is over.
TEST_F(TrainBossTest, AtAnEndItWaitsForItsNextSalvoAndLeavesReversedOneSecondAfter) {
    TrainBoss* boss = train(kFastIndex);
    const float took = runUntilStopped(boss, 1.9f);  // the right end after about 0.78 s
    ASSERT_TRUE(boss->isStopped());
    const float stoppedAt = boss->getPositionX();
    frames(2.f - took + 0.9f);  // the salvo at 2 s, its halt to 3 s
    EXPECT_EQ(boss->getPositionX(), stoppedAt);
    EXPECT_EQ(bossBullets().size(), 3u);
    // This ends 3.2 s after the start: 0.2 s of running at 90 a second is about 18 points, well
    // over the 10 asked for.
    frames(0.3f);
    EXPECT_FALSE(boss->isStopped());
    EXPECT_LT(boss->getPositionX(), stoppedAt - 10.f) << "back to the left";
    expectTurretsOnBody(boss);
}

TEST_F(TrainBossTest, ASalvoHaltsTheTrainForOneSecondWhileEachLiveTurretFiresOneBulletAlongItsSwing) {
    TrainBoss* boss = train();
    destroyTurret(boss, boss->getHitPoints()[1]);
    // Cleared after the turret's destruction, so that its sounds do not mix with those of the
    // salvo.
    played_.clear();
    frames(2.9f);
    EXPECT_TRUE(bossBullets().empty());
    // Frame by frame to the salvo at 3 s.
    float elapsed = 2.9f;
    // Goes on frame by frame so that the checks below see the bullets before they have moved away
    // and the turrets at the angles they fired at. The bound at 3.5 s ends the loop if no salvo
    // comes.
    while (bossBullets().empty() && elapsed < 3.5f) {
        frames(kStep);
        elapsed += kStep;
    }
    EXPECT_NEAR(elapsed, 3.f, 2 * kStep);
    const auto bullets = bossBullets();
    ASSERT_EQ(bullets.size(), 2u) << "the dead middle turret does not fire";
    EXPECT_TRUE(boss->isStopped());
    // Bullets come in the turrets' order with the dead one left out, so the second bullet belongs
    // to the third turret.
    const HitPointBoss* fired[] = {boss->getHitPoints()[0], boss->getHitPoints()[2]};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bullets[i]->getPosition(), fired[i]->getPosition() + engine::Vec2(0, -6));
        EXPECT_FLOAT_EQ(bullets[i]->getRotation(), 180.f + fired[i]->getRotation()) << "heading down plus the swing";
        EXPECT_EQ(bullets[i]->getDamage(), static_cast<float>(TrainBossTables.damages[0]));
        EXPECT_EQ(bullets[i]->getSpeed(), static_cast<float>(TrainBossTables.bulletSpeeds[0]));
        EXPECT_EQ(bullets[i]->getPower(), TrainBossTables.bulletPowers[0]);
        EXPECT_FLOAT_EQ(bullets[i]->getScale(), 0.7f);
        EXPECT_EQ(bullets[i]->getOwner(), boss);
    }
    EXPECT_EQ(std::count(played_.begin(), played_.end(), 12), 2) << "the power-1 firing sound each";

    // The train already stood at its end when the salvo came. That it stands still says little
    // here, so the unchanged angles are the real sign of the halt.
    const float x = boss->getPositionX();
    const std::vector<float> swing = rotations(boss);
    frames(0.9f);
    EXPECT_EQ(boss->getPositionX(), x);
    EXPECT_EQ(rotations(boss), swing) << "the swings stop for the halt";
    frames(0.2f);
    EXPECT_FALSE(boss->isStopped());
    EXPECT_LT(boss->getPositionX(), x) << "it had reached the right end at 1.75 s and now runs back";
    EXPECT_NE(rotations(boss)[0], swing[0]) << "the live turrets swing again";
    EXPECT_EQ(rotations(boss)[1], swing[1]) << "not the dead one";
}

TEST_F(TrainBossTest, NoSalvoFromADeadTrainOrOnAPausedLevel) {
    TrainBoss* boss = train();
    level_->putState(Level::Paused);
    // fire() is called directly with 0, which leaves the timer out of it. The refused salvo must
    // not start a halt either, or the train would stop without having fired.
    boss->fire(0.f);
    EXPECT_TRUE(bossBullets().empty());
    EXPECT_FALSE(boss->isStopped());
    // Back to Playing first, so that the next refusal can come from the dead state alone.
    level_->putState(Level::Playing);
    boss->setState(BossState::Dead);
    boss->fire(0.f);
    EXPECT_TRUE(bossBullets().empty());
    const float x = boss->getPositionX();
    frames(0.5f);
    EXPECT_EQ(boss->getPositionX(), x) << "a dead train stays where it is";
}

TEST_F(TrainBossTest, PauseHoldsItsHookAndTimerAndResumeRestartsTheTimerWithItsInterval) {
    TrainBoss* boss = train();
    frames(1.f);
    boss->pauseBoss();
    const float x = boss->getPositionX();
    // Long enough to pass the 3 s at which the salvo would have been due without the pause.
    frames(4.f);
    EXPECT_EQ(boss->getPositionX(), x);
    EXPECT_TRUE(bossBullets().empty());
    boss->resumeBoss();
    frames(0.5f);
    EXPECT_GT(boss->getPositionX(), x);
    // 2.9 s after the resume. Had the timer kept the second it had run before the pause, the salvo
    // would have come after 2 s.
    frames(2.4f);
    EXPECT_TRUE(bossBullets().empty()) << "the interval starts again at the resume";
    frames(0.2f);
    EXPECT_EQ(bossBullets().size(), 3u);
}

// Resuming restarts the hook and the timer but does not clear the stop. The train stopped at an
// end still needs a full interval of 2 s plus the halt of 1 s before it moves.
TEST_F(TrainBossTest, AStoppedTrainStaysStoppedAfterAResumeUntilASalvoEnds) {
    TrainBoss* boss = train(kFastIndex);
    runUntilStopped(boss, 1.9f);
    ASSERT_TRUE(boss->isStopped());
    const float x = boss->getPositionX();
    boss->pauseBoss();
    boss->resumeBoss();
    frames(1.8f);  // the resumed timer fires 2 s after the resume
    EXPECT_EQ(boss->getPositionX(), x);
    // 3.1 s after the resume, so the train has been running for about a tenth of a second.
    frames(0.3f + 1.f);
    EXPECT_FALSE(boss->isStopped());
    EXPECT_LT(boss->getPositionX(), x);
}

// The halt's wait is not held by the pause: it clears the stop after its second while the train is
// paused. The stop and the pause are two separate conditions, and the train moves when neither
// applies. The swings likewise wait for the resume.
TEST_F(TrainBossTest, PausedDuringTheHaltItIsNoLongerStoppedAfterTheWaitButMovesOnlyAfterItsResume) {
    TrainBoss* boss = train();
    boss->fire(0.f);
    ASSERT_TRUE(boss->isStopped());
    frames(0.5f);
    boss->pauseBoss();
    const std::vector<float> swing = rotations(boss);
    frames(0.6f);
    EXPECT_FALSE(boss->isStopped());
    const float x = boss->getPositionX();
    frames(0.5f);
    EXPECT_EQ(boss->getPositionX(), x);
    EXPECT_EQ(rotations(boss), swing);
    boss->resumeBoss();
    frames(0.2f);
    EXPECT_GT(boss->getPositionX(), x);
}

// The record keeps the position and the goal apart. A stopped train stands up to a step short of
// 278, so "f1" holds the goal and the body's own place is compared separately.
TEST_F(TrainBossTest, ItsRecordKeepsWhereItIsHeadingAndWhetherItStands) {
    TrainBoss* boss = train(kFastIndex);
    runUntilStopped(boss, 1.9f);
    const nlohmann::json record = boss->save();
    ASSERT_TRUE(record.is_object());
    EXPECT_EQ(record.at("f1"), 278.f);
    EXPECT_EQ(record.at("f2"), 374.f);
    EXPECT_EQ(record.at("f6"), true);

    TrainBoss* other = train(kFastIndex);
    ASSERT_TRUE(other->load(record));
    EXPECT_TRUE(other->isStopped());
    EXPECT_EQ(other->getNextPosition(), engine::Vec2(278, 374));
    EXPECT_EQ(other->getPosition(), boss->getPosition());
    EXPECT_EQ(other->getMoveSpeed(), -90);
    // Saving the loaded train gives the same record again, so no field is lost or changed on the
    // way.
    EXPECT_EQ(other->save(), record);

    const struct {
        const char* what;
        std::function<void(nlohmann::json&)> spoil;
    } rows[] = {
        {"f6 missing", [](nlohmann::json& r) { r.erase("f6"); }},
        {"f6 not a bool", [](nlohmann::json& r) { r["f6"] = 1; }},
        {"f1 a text", [](nlohmann::json& r) { r["f1"] = "278"; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row spoils its own copy; the good record stays as it is for the next one.
        nlohmann::json spoilt = record;
        row.spoil(spoilt);
        // The fresh train has speed 40 and the record -90, so a record applied in part would show
        // up here. The fields have to be checked before the first of them is put to use.
        TrainBoss* fresh = train();
        EXPECT_FALSE(fresh->load(spoilt));
        EXPECT_FALSE(fresh->isStopped());
        EXPECT_EQ(fresh->getMoveSpeed(), 40) << "none of the record applies";
        EXPECT_EQ(fresh->getPosition(), engine::Vec2(208, 374));
    }
}

// ---------------------------------------------------------------------------------------------
// online

class OnlineTrainBossTest : public OnlineFactoryTrainBossTest {
protected:
    TrainBoss* train(int index = 0) {
        TrainBoss* boss = TrainBoss::create(level_->getMap(), level_, index);
        EXPECT_NE(boss, nullptr);
        return boss;
    }
    // The pause form as the master sends it, marked by "f4" in "f3". Naming one field in skip
    // leaves that one out; delta_time and "b8" are put in regardless. The three x values differ,
    // so a mix-up of position, goal and previous position is noticed.
    static boost::shared_ptr<Sfs2X::ISFSObject> pauseForm(const std::string& skip = std::string()) {
        auto params = Sfs2X::SFSObject::NewInstance();
        if (skip != "f3") {
            params->PutUtfString("f3", "f4");
        }
        params->PutLong("delta_time", 5);
        params->PutInt("b8", 100);
        const std::pair<const char*, float> fields[] = {{"b1", 60.f},  {"b2", 374.f}, {"f1", 48.f},
                                                        {"f2", 374.f}, {"b3", 61.f},  {"b4", 374.f}};
        for (const auto& [key, value] : fields) {
            if (skip != key) {
                params->PutFloat(key, value);
            }
        }
        if (skip != "d3") {
            params->PutInt("d3", 40);
        }
        return params;
    }
    // The resume form, marked by "f5": it carries a position but neither goal nor speed.
    static boost::shared_ptr<Sfs2X::ISFSObject> resumeForm(bool withY = true) {
        auto params = Sfs2X::SFSObject::NewInstance();
        params->PutUtfString("f3", "f5");
        params->PutLong("delta_time", 5);
        params->PutInt("b8", 100);
        params->PutFloat("b1", 100.f);
        if (withY) {
            params->PutFloat("b2", 374.f);
        }
        return params;
    }
    // Without "a7" for a bullet id of 0.
    static boost::shared_ptr<Sfs2X::ISFSObject> bulletForm(int bulletId) {
        // A bullet of turret 0, starting at (158, 368): the turret's place on a new train, 6
        // points further down.
        auto params = Sfs2X::SFSObject::NewInstance();
        params->PutLong("delta_time", 5);
        params->PutInt("owner_id", 100);
        params->PutInt("c0", 0);
        if (bulletId != 0) {
            params->PutInt("a7", bulletId);
        }
        params->PutFloat("b3", 158.f);
        params->PutFloat("b4", 368.f);
        params->PutInt("a1", 1);
        params->PutInt("a2", 50);
        params->PutFloat("a8", 5.f);
        params->PutInt("a0", 1);
        return params;
    }
};

TEST_F(OnlineFactoryTrainBossTest, TheMasterSendsThePauseFormAtATrackEnd) {
    DataManager::getInstance().master = true;
    TrainBoss* boss = TrainBoss::create(level_->getMap(), level_, kFastIndex);
    ASSERT_NE(boss, nullptr);
    sent(BaseBoss::kUpdatePositionCommand);
    float elapsed = 0.f;
    // The loop is written out because this test runs on the base fixture, which lacks
    // runUntilStopped.
    while (!boss->isStopped() && elapsed < 1.9f) {
        frames(kStep);
        elapsed += kStep;
    }
    ASSERT_TRUE(boss->isStopped());
    const auto messages = sent(BaseBoss::kUpdatePositionCommand);
    ASSERT_EQ(messages.size(), 1u);
    const auto& params = *messages[0].params;
    // Names, order and types are compared together: the receiver refuses a field of another type,
    // as the malformed rows further down show.
    EXPECT_EQ(layout(params), (std::vector<std::pair<std::string, T>>{{"f3", T::UtfString},
                                                                       {"delta_time", T::Long},
                                                                       {"b8", T::Int},
                                                                       {"b1", T::Float},
                                                                       {"b2", T::Float},
                                                                       {"f1", T::Float},
                                                                       {"f2", T::Float},
                                                                       {"b3", T::Float},
                                                                       {"b4", T::Float},
                                                                       {"d3", T::Int}}));
    EXPECT_EQ(params.GetUtfString("f3"), "f4");
    EXPECT_EQ(params.GetLong("delta_time"), 900);
    EXPECT_EQ(params.GetInt("b8"), 100);
    // "b1" is where the train really stands and "f1" the end it was heading for. The partner needs
    // both, since the two may be up to a step apart.
    EXPECT_EQ(params.GetFloat("b1"), boss->getPositionX());
    EXPECT_EQ(params.GetFloat("b2"), 374.f);
    EXPECT_EQ(params.GetFloat("f1"), 278.f);
    EXPECT_EQ(params.GetFloat("f2"), 374.f);
    EXPECT_EQ(params.GetFloat("b3"), boss->getPrePosition().x);
    EXPECT_EQ(params.GetFloat("b4"), 374.f);
    EXPECT_EQ(params.GetInt("d3"), -90) << "already reversed";
}

// The resume form leaves together with the salvo. The partner runs the one-second halt by itself
// after receiving it, so sending it after the halt would make the partner start a second late.
TEST_F(OnlineTrainBossTest, TheMastersSalvoSendsItsBulletsAndTheResumeFormAtOnce) {
    DataManager::getInstance().master = true;
    TrainBoss* boss = train();
    sent(BaseBoss::kFireCommand);
    boss->fire(0.f);
    const auto bullets = sent(BaseBoss::kFireCommand);
    ASSERT_EQ(bullets.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& params = *bullets[i].params;
        const HitPointBoss* turret = boss->getHitPoints()[i];
        EXPECT_EQ(params.GetInt("c0"), static_cast<int>(i));
        // The message carries the bare swing of the turret, without the 180 degrees that a
        // bullet's own rotation adds for heading down.
        EXPECT_EQ(params.GetFloat("a8"), turret->getRotation());
        EXPECT_EQ(params.GetFloat("b3"), turret->getPositionX());
        EXPECT_EQ(params.GetFloat("b4"), 368.f);
    }
    // Recording starts afresh, so that the first salvo's resume form is not counted with the
    // second's. The second salvo comes at once: the halt does not stop a direct call of fire().
    Sfs2X::Util::ClientTestControl::StopRecording();
    Sfs2X::Util::ClientTestControl::StartRecording();
    boss->fire(0.f);
    const auto resumes = sent(BaseBoss::kUpdatePositionCommand);
    ASSERT_EQ(resumes.size(), 1u) << "with the salvo, not after its halt";
    const auto& params = *resumes[0].params;
    EXPECT_EQ(layout(params), (std::vector<std::pair<std::string, T>>{{"f3", T::UtfString},
                                                                       {"delta_time", T::Long},
                                                                       {"b8", T::Int},
                                                                       {"b1", T::Float},
                                                                       {"b2", T::Float}}));
    EXPECT_EQ(params.GetUtfString("f3"), "f5");
    // No frame has run, so the train is still at its start.
    EXPECT_EQ(params.GetFloat("b1"), 208.f);
    EXPECT_EQ(params.GetFloat("b2"), 374.f);
}

// On the partner the train relies on the master's messages to stop: after 1 s it is near 298, past
// the end at 278. Its own salvo is refused without a bullet or a message.
TEST_F(OnlineTrainBossTest, ThePartnerRunsPastTheEndsFiresNothingOfItsOwnAndAppliesThePauseForm) {
    DataManager::getInstance().master = false;
    TrainBoss* boss = train(kFastIndex);
    frames(1.f);
    EXPECT_GT(boss->getPositionX(), 278.f) << "no end test on the partner";
    EXPECT_FALSE(boss->isStopped());
    boss->fire(0.f);
    EXPECT_TRUE(bossBullets().empty());
    EXPECT_TRUE(sent(BaseBoss::kUpdatePositionCommand).empty());

    // Hidden first, so that the visible train below is the work of the form.
    boss->setVisible(false);
    boss->handleUpdatePosition(pauseForm());
    EXPECT_EQ(boss->getPosition(), engine::Vec2(60, 374));
    EXPECT_EQ(boss->getNextPosition(), engine::Vec2(48, 374));
    EXPECT_EQ(boss->getPrePosition(), engine::Vec2(61, 374));
    // The train ran at 90 before; the 40 comes from "d3" in the form.
    EXPECT_EQ(boss->getMoveSpeed(), 40);
    EXPECT_TRUE(boss->isStopped());
    EXPECT_TRUE(boss->isVisible());
    // The pause form starts no wait of its own, so the train is still standing after half a
    // second.
    frames(0.5f);
    EXPECT_EQ(boss->getPosition(), engine::Vec2(60, 374));
}

TEST_F(OnlineTrainBossTest, ThePartnersResumeFormHaltsTheTrainForOneSecondThenItRuns) {
    DataManager::getInstance().master = false;
    TrainBoss* boss = train();
    // The form first puts the train at the master's place and then halts it for a second, so both
    // copies leave from the same point.
    boss->handleUpdatePosition(resumeForm());
    EXPECT_EQ(boss->getPosition(), engine::Vec2(100, 374));
    EXPECT_TRUE(boss->isStopped());
    frames(0.9f);
    EXPECT_EQ(boss->getPositionX(), 100.f);
    frames(0.2f);
    EXPECT_FALSE(boss->isStopped());
    EXPECT_GT(boss->getPositionX(), 100.f);
}

// One train goes through all the rows, which works because each refused message leaves it as it
// was. No frame runs in between, so the start at (208, 374) stays the value to compare with.
TEST_F(OnlineTrainBossTest, AnUnknownFormOrAMalformedMessageChangesNothing) {
    DataManager::getInstance().master = false;
    TrainBoss* boss = train();
    const struct {
        const char* what;
        // A function rather than a ready object, so each row builds its message when it is due.
        std::function<boost::shared_ptr<Sfs2X::ISFSObject>()> message;
        std::size_t warnings;
    } rows[] = {
        {"f3 of another text",
         [] {
             auto p = pauseForm();
             p->PutUtfString("f3", "f6");
             return p;
         },
         0},
        {"f3 missing", [] { return pauseForm("f3"); }, 1},
        {"d3 missing", [] { return pauseForm("d3"); }, 1},
        {"b1 an int",
         [] {
             auto p = pauseForm();
             p->PutInt("b1", 60);
             return p;
         },
         1},
        {"f1 not finite",
         [] {
             auto p = pauseForm();
             p->PutFloat("f1", INFINITY);
             return p;
         },
         1},
        {"resume without b2", [] { return resumeForm(false); }, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Made anew in each round, so it holds that row's lines and no others.
        BossWarningLines warnings;
        boss->handleUpdatePosition(row.message());
        // A malformed message has to give exactly one warning. For an unknown form the bounds are
        // 0 and 1, so it may be dropped with or without a line.
        EXPECT_LE(warnings.lines.size(), 1u);
        EXPECT_GE(warnings.lines.size(), row.warnings);
        EXPECT_EQ(boss->getPosition(), engine::Vec2(208, 374));
        EXPECT_EQ(boss->getMoveSpeed(), 40);
        EXPECT_FALSE(boss->isStopped());
    }
}

TEST_F(OnlineTrainBossTest, ThePartnersBulletFormAlsoStopsTheSwingsOfTheLiveTurrets) {
    DataManager::getInstance().master = false;
    TrainBoss* boss = train();
    // A malformed bullet is refused and the swings go on.
    boss->handleFire(bulletForm(0));
    EXPECT_TRUE(bossBullets().empty());
    // Taken after the refused bullet; the angles must then go on changing.
    std::vector<float> swing = rotations(boss);
    frames(0.2f);
    EXPECT_NE(rotations(boss), swing);

    boss->handleFire(bulletForm(502));
    ASSERT_EQ(bossBullets().size(), 1u);
    EXPECT_EQ(bossBullets().front()->getId(), 502);
    // The 5 is the "a8" of the form, so the turret takes over the master's angle instead of
    // keeping its own.
    EXPECT_EQ(boss->getHitPoints()[0]->getRotation(), 5.f) << "the base turns the firing turret";
    // Copied after the bullet has turned the turret, so the comparison checks standing still and
    // not the turn itself. Half a second is more than the 0.2 s that was enough to see a change
    // above.
    swing = rotations(boss);
    frames(0.5f);
    EXPECT_EQ(rotations(boss), swing);
}

}  // namespace
}  // namespace fortara::testing
