// The online level on its own: the slots and start tiles by mode and role, lives, the spawner
// on the master only, the queue by mode, the end of a match on the server's echo (and without
// it), deaths, respawns and revives of the local tank, and the kill tallies by side.
#include <algorithm>
#include <set>

#include "LevelCompanionFixture.h"
#include "fortara/sprites/battlefield/WarningLines.h"
#include "fortara/sprites/bosses/BossFixture.h"
#include "sprites/Castle.h"

namespace fortara::testing {
namespace {

TEST_F(LevelCompanionTest, EachTankStartsOnItsSlotsTileWithTheModesLives) {
    // The master has slot 0 and the other client slot 1, so the two rows of a mode are mirror
    // images: the local tile of one is the partner's tile in the other. Companions start side by
    // side on row 49.5. Duellists share column 25.5 and face each other from rows 49.5 and 1.5,
    // with the largest 32-bit integer as their lives.
    const struct {
        GameMode mode;
        bool master;
        int localSlot;
        float localColumn, localRow;
        Direction localFacing;
        float partnerColumn, partnerRow;
        Direction partnerFacing;
        int lives;
    } cases[] = {
        {GameMode::Companion, true, 0, 17.5f, 49.5f, Direction::Up, 33.5f, 49.5f, Direction::Up, 3},
        {GameMode::Companion, false, 1, 33.5f, 49.5f, Direction::Up, 17.5f, 49.5f, Direction::Up, 3},
        {GameMode::PvP, true, 0, 25.5f, 49.5f, Direction::Up, 25.5f, 1.5f, Direction::Down, 2147483647},
        {GameMode::PvP, false, 1, 25.5f, 1.5f, Direction::Down, 25.5f, 49.5f, Direction::Up, 2147483647},
    };
    for (const auto& c : cases) {
        // Ten times the mode plus the role gives each row its own number in a failure message.
        SCOPED_TRACE(static_cast<int>(c.mode) * 10 + c.master);
        OpenCompanion* level = online(c.mode, c.master);
        ASSERT_NE(level, nullptr);
        ASSERT_EQ(level->getPlayers().size(), 1u);
        Player* me = level->getPlayers().front();
        EXPECT_EQ(me->getId(), kMe);
        EXPECT_EQ(me->getIndexTank(), c.localSlot);
        EXPECT_EQ(me->getLocalZOrder(), 9);
        EXPECT_EQ(me->getStateLive(), TankState::NotSpawned);
        EXPECT_EQ(me->getPosition(), startTile(level, c.localColumn, c.localRow));
        EXPECT_EQ(me->getDirection(), c.localFacing);
        EXPECT_EQ(me->getLives(), c.lives);

        // The partner's first spawn message adds its tank in the other slot.
        deliver(level, "cmd_player_spawn", playerSpawnParams(kPartner, 0, 3, 60, 2, 800, 1), kPartner);
        ASSERT_EQ(level->getPlayers().size(), 2u);
        Player* partner = playerWithId(level, kPartner);
        ASSERT_NE(partner, nullptr);
        // The slots are 0 and 1, so one minus the local slot is the other: 1 for the master's
        // partner, 0 for the guest's.
        EXPECT_EQ(partner->getIndexTank(), 1 - c.localSlot);
        EXPECT_EQ(partner->getPosition(), startTile(level, c.partnerColumn, c.partnerRow));
        EXPECT_EQ(partner->getDirection(), c.partnerFacing);
        EXPECT_EQ(partner->getLives(), c.lives);
        // These values were carried by the spawn message, in the order 3, 60, 2, 800, 1. The lives
        // checked above were not: they follow from the mode, and the 0 in the message marks a
        // plain spawn.
        EXPECT_EQ(partner->getHealth(), 3);
        EXPECT_EQ(partner->getMoveSpeed(), 60);
        EXPECT_EQ(partner->getSuperPowers(), 2);
        EXPECT_EQ(partner->getShootRate(), 800);
        EXPECT_TRUE(partner->getAmphibious());
        // Takes the level out of the scene so it does not run on beside the next row's.
        level->removeFromParent();
    }
}

TEST_F(LevelCompanionTest, StartingThePlayAnnouncesTheLocalTanksSpawn) {
    OpenCompanion* level = online(GameMode::Companion, true);
    ASSERT_NE(level, nullptr);
    // Drops what was sent while the level was made, so the list read below holds only what
    // startGame sends.
    takeSent();
    level->startGame();
    const auto sent = takeSent();
    ASSERT_EQ(names(sent), std::vector<std::string>{"cmd_player_spawn"});
    const Params& params = sent[0].params;
    Player* me = level->getPlayers().front();
    // Vectors are compared in order, so this fixes the sequence of the keys as well as their
    // names. A new or dropped key fails here too.
    EXPECT_EQ(params->GetKeys(),
              (std::vector<std::string>{"delta_time", "key_user_id", "key_user_lives", "a2", "b3", "b0", "c0", "b8"}));
    EXPECT_EQ(params->GetInt("key_user_id"), kMe);
    EXPECT_EQ(params->GetInt("key_user_lives"), 0);
    EXPECT_EQ(params->GetInt("a2"), me->getHealth());
    EXPECT_EQ(params->GetInt("b3"), me->getMoveSpeed());
    EXPECT_EQ(params->GetInt("b0"), me->getSuperPowers());
    EXPECT_EQ(params->GetInt("c0"), me->getShootRate());
    // The flag travels as an integer, 1 or 0, not as a boolean.
    EXPECT_EQ(params->GetInt("b8"), me->getAmphibious() ? 1 : 0);
}

TEST_F(LevelCompanionTest, OnlyTheMasterSpawnsFromFourSecondsOnOncePerSecond) {
    stageWithEntries(1, {{0, 0}});
    for (bool master : {true, false}) {
        SCOPED_TRACE(master);
        OpenCompanion* level = online(GameMode::Companion, master, {kBasicKind, kBasicKind, kBasicKind});
        ASSERT_NE(level, nullptr);
        takeSent();
        // The times are counted from the start of the match and lie 0.05 seconds on either side of
        // the spawns at 4 and 5. A spawner that is early, late or fires twice misses one of the
        // counts.
        const struct {
            float until;
            std::size_t onField;
        } checks[] = {{3.95f, 0}, {4.05f, 1}, {4.95f, 1}, {5.05f, 2}};
        float now = 0.f;
        for (const auto& check : checks) {
            // The helper takes a length of time and the table holds moments, hence the difference:
            // 3.95, then 0.10, 0.90 and 0.10 seconds.
            frames(check.until - now);
            now = check.until;
            SCOPED_TRACE(now);
            EXPECT_EQ(level->getEnemies().size(), master ? check.onField : 0u);
        }
        const auto sent = only(takeSent(), "cmd_spawn_enemy");
        ASSERT_EQ(sent.size(), master ? 2u : 0u);
        for (std::size_t i = 0; i < sent.size(); ++i) {
            // Messages and enemies are paired by position, which holds because a spawn adds the
            // enemy at the end of the list and nothing is removed in this test.
            const Enemy* enemy = level->getEnemies()[i];
            const Params& params = sent[i].params;
            EXPECT_EQ(params->GetKeys(), (std::vector<std::string>{"delta_time", "index", "x", "y", "dir", "id"}));
            EXPECT_EQ(params->GetInt("id"), enemy->getId());
            EXPECT_GT(enemy->getId(), static_cast<int>(Utils::kFirstIdBase));
            EXPECT_EQ(params->GetInt("index"), kBasicKind);
            // The stage entry is at 0 and the enemy is announced at 16, the same shift that puts
            // an entry at 384 at 400.
            EXPECT_EQ(params->GetInt("x"), 16);
            EXPECT_EQ(params->GetInt("y"), 16);
            EXPECT_TRUE(params->GetInt("dir") == 0 || params->GetInt("dir") == 1) << params->GetInt("dir");
        }
        level->removeFromParent();
    }
}

TEST_F(LevelCompanionTest, TheCornerSendsRightOrUpAndTheMiddleOfTheMapNothing) {
    stageWithEntries(1, {{0, 0}});
    std::set<int> headings;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        // The multiplication wraps at 32 bits and spreads the small numbers 1 to 12 over the whole
        // range, so neighbouring seeds do not start alike. The heading is drawn at random, which
        // is why several levels are tried.
        seedAll(seed * 2654435761u);
        OpenCompanion* level = online(GameMode::Companion, true);
        ASSERT_NE(level, nullptr);
        takeSent();
        level->spawnEnemy();
        ASSERT_EQ(level->getEnemies().size(), 1u);
        const auto sent = takeSent();
        ASSERT_EQ(sent.size(), 1u);
        headings.insert(sent[0].params->GetInt("dir"));
        EXPECT_EQ(sent[0].params->GetInt("x"), 16);
        EXPECT_EQ(sent[0].params->GetInt("y"), 16);
        level->removeFromParent();
    }
    // Equality asks for two things: both headings turn up within the twelve tries, and no other
    // one does.
    EXPECT_EQ(headings, (std::set<int>{0, 1}));

    stageWithEntries(1, {{192, 192}});
    OpenCompanion* level = online(GameMode::Companion, true);
    ASSERT_NE(level, nullptr);
    takeSent();
    // The call goes straight to the spawner, so the empty field comes from the entry at 192, 192
    // and not from the timer. Nothing may be sent either, or the partner would gain an enemy this
    // client lacks.
    level->spawnEnemy();
    EXPECT_TRUE(level->getEnemies().empty());
    EXPECT_TRUE(takeSent().empty());
}

TEST_F(LevelCompanionTest, TheDuelsQueueKeepsItsLengthAndTheCompanionsShrinksOnBothClients) {
    stageWithEntries(1, {{0, 0}});
    const std::vector<std::int32_t> queue = {21, 22, 23, 24};
    for (GameMode mode : {GameMode::Companion, GameMode::PvP}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // Both modes start with four kinds. A spawn leaves three in the companion mode, while the
        // duel puts the kind back and stays at four.
        const std::size_t expected = mode == GameMode::PvP ? 4u : 3u;
        OpenCompanion* master = online(mode, true, queue);
        ASSERT_NE(master, nullptr);
        takeSent();
        master->spawnEnemy();
        EXPECT_EQ(master->queue().size(), expected);
        const auto sent = takeSent();
        ASSERT_EQ(sent.size(), 1u);
        master->removeFromParent();

        OpenCompanion* other = online(mode, false, queue);
        ASSERT_NE(other, nullptr);
        // The guest gets the very message the master sent, so this also shows that what one client
        // writes the other accepts.
        deliver(other, "cmd_spawn_enemy", sent[0].params, kPartner);
        EXPECT_EQ(other->getEnemies().size(), 1u);
        EXPECT_EQ(other->queue().size(), expected);
        if (mode == GameMode::PvP) {
            // A multiset ignores order: the same four kinds must still be there, wherever the
            // returned one was put.
            std::multiset<std::int32_t> kinds(other->queue().begin(), other->queue().end());
            EXPECT_EQ(kinds, (std::multiset<std::int32_t>{21, 22, 23, 24}));
        }
        other->removeFromParent();
    }
}

TEST_F(LevelCompanionTest, TheDuelsTimeUpIsRequestedOnceAndEndsOnTheFirstEcho) {
    OpenCompanion* level = online(GameMode::PvP, true);
    ASSERT_NE(level, nullptr);
    level->putState(Level::Playing);
    // The duel lasts 180 seconds. Starting at 179.95, the thirty steps, half a second, cross the
    // limit early and then stay beyond it, so a request repeated on each step would show up as
    // more than one message.
    level->setDuration(179.95f);
    takeSent();
    steps(level, 30);
    const auto sent = only(takeSent(), "cmd_end_game");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].params->GetBool("pass"));
    EXPECT_EQ(level->getState(), Level::Playing) << "the sender waits for the echo";

    // The partner's request arrives first; this client's own echo then changes nothing.
    deliver(level, "cmd_end_game", endGameParams(false), kPartner);
    EXPECT_EQ(level->getState(), Level::Ended);
    // The partner's request said false and was the first to arrive, so it decides the result. The
    // later echo with true must not turn it round.
    EXPECT_FALSE(level->getDone());
    deliver(level, "cmd_end_game", endGameParams(true), kMe);
    EXPECT_FALSE(level->getDone());
}

TEST_F(LevelCompanionTest, ALostBaseIsRequestedAsALossAndFreezesTheBulletsWhileWaiting) {
    OpenCompanion* level = online(GameMode::Companion, true);
    ASSERT_NE(level, nullptr);
    ASSERT_NE(level->getCastle(), nullptr);
    level->putState(Level::Playing);
    Player* me = level->getPlayers().front();
    me->setStateLive(TankState::Alive);
    me->setPosition(engine::Vec2(200, 200));
    Bullet* bullet = me->addBullet(engine::Vec2(), Direction::Up, 1.f, 0.f, 10500);
    ASSERT_NE(bullet, nullptr);
    level->getCastle()->setState(CastleState::Destroyed);
    takeSent();
    const engine::Vec2 before = bullet->getPosition();
    // No echo is delivered, so the level spends these steps waiting in the Playing state. The
    // destroyed castle is seen on each of them, yet one request goes out.
    steps(level, 20);
    EXPECT_EQ(bullet->getPosition(), before);
    const auto sent = only(takeSent(), "cmd_end_game");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sent[0].params->GetBool("pass"));
}

TEST_F(LevelCompanionTest, AnUnansweredEndRequestEndsTheLevelAfterFiveSecondsAndALateEchoChangesNothing) {
    // With an empty queue and no enemies the level is won at once, so the request goes out as soon
    // as the steps begin.
    OpenCompanion* level = online(GameMode::Companion, true, {});
    ASSERT_NE(level, nullptr);
    level->putState(Level::Playing);
    WarningLines warnings;
    // At sixty steps a second this makes 290 steps, about 4.8 seconds, just inside the wait. The
    // twenty further on bring it to 310, about 5.2 seconds, just past it.
    steps(level, 60 * 5 - 10);
    EXPECT_EQ(level->getState(), Level::Playing);
    EXPECT_TRUE(level->isEndRequested());
    steps(level, 20);
    EXPECT_EQ(level->getState(), Level::Ended);
    // Without an answer the level takes the result it had asked for, a win. The late echo says
    // false and must leave that as it is.
    EXPECT_TRUE(level->getDone());
    EXPECT_EQ(warnings.lines.size(), 1u);
    deliver(level, "cmd_end_game", endGameParams(false), kMe);
    EXPECT_TRUE(level->getDone());
    // The sent messages were not cleared before, so this covers the whole test: running out of
    // time does not send the request again.
    EXPECT_EQ(only(takeSent(), "cmd_end_game").size(), 1u);
}

// The AI ticks, auto-play and the spawner run on timers outside the step: once the match has
// ended they must fall silent too, or the partner hears moves and shots of a finished match.
TEST_F(LevelCompanionTest, AnEndedMatchsTanksNeitherMoveFireNorSend) {
    OpenCompanion* level = online(GameMode::Companion, true);
    ASSERT_NE(level, nullptr);
    level->putState(Level::Playing);
    Player* me = level->getPlayers().front();
    me->setStateLive(TankState::Alive);
    me->setPosition(engine::Vec2(200, 120));
    me->setAutoPlay(true);
    Enemy* enemy = enemyOn(level, engine::Vec2(200, 300), 10900);
    takeSent();
    steps(level, 180);
    const auto during = names(takeSent());
    // Both tanks must have been sending during play. Otherwise the silence checked after the end
    // would prove nothing.
    ASSERT_NE(std::count(during.begin(), during.end(), "cmd_enemy_update_position"), 0);
    ASSERT_NE(std::count(during.begin(), during.end(), "cmd_player_update_position"), 0);

    deliver(level, "cmd_end_game", endGameParams(true), kMe);
    ASSERT_EQ(level->getState(), Level::Ended);
    const engine::Vec2 mine = me->getPosition();
    const engine::Vec2 its = enemy->getPosition();
    const std::size_t bullets = level->getBullets().size();
    // Five seconds after the end against three during play, so a timer that fired before has ample
    // time to fire again.
    steps(level, 300);
    EXPECT_EQ(names(takeSent()), std::vector<std::string>{});
    EXPECT_EQ(me->getPosition(), mine);
    EXPECT_EQ(enemy->getPosition(), its);
    EXPECT_EQ(level->getBullets().size(), bullets);
}

TEST_F(LevelCompanionTest, ABossKillEndsTheLevelAtOnceOnEachClientWithoutAMessage) {
    fortara_test::addSolidFrame(TestBoss::kTurretFrame, 16, 24);
    // The creator is a hook shared by the whole program, not part of a level. It is set before a
    // level is made, and cleared after the loop so that later tests get the usual bosses.
    BossManager::setCreatorForTesting([](BossType type, ClassicTMXMap*, Level* level, int index) {
        return TestBoss::create(level, type, index);
    });
    copyStage(5);
    for (bool master : {true, false}) {
        SCOPED_TRACE(master);
        // The level is made directly from stage 5 here and not through the online helper, so the
        // mode and the role have to be set by hand first.
        DataManager::getInstance().getGameInfo()->mode = GameMode::Companion;
        DataManager::getInstance().master = master;
        OpenCompanion* level = OpenCompanion::make(5, GameMode::Companion, hud_.get());
        ASSERT_NE(level, nullptr);
        scene_->addChild(level);
        ASSERT_NE(level->getBossManager(), nullptr);
        ASSERT_EQ(level->getBossManager()->getListBoss().size(), 1u);
        level->putState(Level::Playing);
        // Two steps with a living boss show that the level does not end by itself, so the end seen
        // later is due to the kill.
        steps(level, 2);
        EXPECT_EQ(level->getState(), Level::Playing);
        level->getBossManager()->getListBoss().front()->setState(BossState::Dead);
        takeSent();
        // A single step has to be enough. Each client sees the dead boss for itself, so there is
        // no request and no echo to wait for, in either role.
        level->update(kStep);
        EXPECT_EQ(level->getState(), Level::Ended);
        EXPECT_TRUE(level->getDone());
        EXPECT_TRUE(only(takeSent(), "cmd_end_game").empty());
        level->removeFromParent();
    }
    BossManager::setCreatorForTesting(nullptr);
}

TEST_F(LevelCompanionTest, TheLocalTanksDeathEndsItsLivesOrBringsItBack) {
    // With no lives left the tank stays hidden and the callback is told once. With two, one is
    // spent, the tank returns and its spawn is announced, and the callback stays silent.
    const struct {
        int lives;
        int callbacks;
        bool visible;
        int livesAfter;
        std::vector<std::string> sent;
    } cases[] = {
        {0, 1, false, 0, {}},
        {2, 0, true, 1, {"cmd_player_spawn"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lives);
        int callbacks = 0;
        OpenCompanion* level =
            online(GameMode::Companion, true, {kBasicKind}, [&callbacks](Player*) { ++callbacks; });
        ASSERT_NE(level, nullptr);
        level->putState(Level::Playing);
        Player* me = level->getPlayers().front();
        me->setLives(c.lives);
        me->setStateLive(TankState::Alive);
        me->explode(nullptr, true);
        // Clears what the explosion may have sent, so the list read below covers just what follows
        // it.
        takeSent();
        // Long enough for the explosion to finish, which is when the tank's fate is decided.
        frames(0.7f);
        EXPECT_EQ(callbacks, c.callbacks);
        EXPECT_EQ(me->isVisible(), c.visible);
        EXPECT_EQ(me->getLives(), c.livesAfter);
        const auto sent = takeSent();
        EXPECT_EQ(names(sent), c.sent);
        if (!sent.empty()) {
            EXPECT_EQ(me->getStateLive(), TankState::NotSpawned);
            // A respawn from the tank's own lives carries 0, as the first spawn does. A number
            // above 0 stands for lives gained by a revive.
            EXPECT_EQ(sent[0].params->GetInt("key_user_lives"), 0);
        }
        level->removeFromParent();
    }
}

TEST_F(LevelCompanionTest, ThePartnersDeadTankWaitsOffTheFieldForItsNextSpawn) {
    OpenCompanion* level = online(GameMode::Companion, true);
    ASSERT_NE(level, nullptr);
    deliver(level, "cmd_player_spawn", playerSpawnParams(kPartner), kPartner);
    Player* partner = playerWithId(level, kPartner);
    ASSERT_NE(partner, nullptr);
    partner->setStateLive(TankState::Alive);
    partner->explode(nullptr, true);
    frames(0.7f);
    // This client does not bring the partner back by itself. It parks the tank outside the map,
    // where nothing can meet it, until the partner's own client announces the spawn.
    EXPECT_EQ(partner->getPosition(), engine::Vec2(-416, -416));

    // Its next spawn with revive lives 2 brings it back on its tile with one life spent.
    deliver(level, "cmd_player_spawn", playerSpawnParams(kPartner, 2), kPartner);
    EXPECT_EQ(partner->getStateLive(), TankState::NotSpawned);
    EXPECT_EQ(partner->getLives(), 1);
    EXPECT_EQ(partner->getPosition(), startTile(level, 33.5f, 49.5f));
    EXPECT_TRUE(partner->isVisible());
}

TEST_F(LevelCompanionTest, ReviveBringsTheLocalTankBackDuringPlayAndNeverReopensAnEndedMatch) {
    OpenCompanion* level = online(GameMode::Companion, true);
    ASSERT_NE(level, nullptr);
    level->putState(Level::Playing);
    Player* me = level->getPlayers().front();
    me->setLives(0);
    me->setStateLive(TankState::Dead);
    level->getCastle()->setState(CastleState::Destroyed);
    takeSent();
    EXPECT_TRUE(level->reviveWithLives(1));
    // The revive grants one life and the return spends it, which leaves 0. The message carries the
    // granted number, 1, so that the partner's client can make the same subtraction.
    EXPECT_EQ(me->getLives(), 0);
    EXPECT_EQ(me->getStateLive(), TankState::NotSpawned);
    // The castle has to be rebuilt together with the tank, or the level would ask for the end
    // again on its next step.
    EXPECT_EQ(level->getCastle()->getState(), CastleState::Standing);
    auto sent = takeSent();
    ASSERT_EQ(names(sent), std::vector<std::string>{"cmd_player_spawn"});
    EXPECT_EQ(sent[0].params->GetInt("key_user_lives"), 1);

    // Ended: nothing comes back, on this client alone or at all.
    level->getCastle()->setState(CastleState::Destroyed);
    level->requestEndgame(false);
    deliver(level, "cmd_end_game", endGameParams(false), kMe);
    ASSERT_EQ(level->getState(), Level::Ended);
    me->setStateLive(TankState::Dead);
    takeSent();
    // New and Paused are put over a match that has already ended. The refusal must therefore rest
    // on the end itself and not just on the current state.
    for (int state : {Level::Ended, Level::New, Level::Paused}) {
        SCOPED_TRACE(state);
        level->putState(state);
        // Saved anew for each state, after the state is set, so that the comparison shows the
        // effect of the revive call alone.
        const nlohmann::json before = level->save();
        EXPECT_FALSE(level->reviveWithLives(1));
        EXPECT_EQ(level->save(), before);
        EXPECT_EQ(level->getCastle()->getState(), CastleState::Destroyed);
        EXPECT_TRUE(takeSent().empty());
    }
}

TEST_F(LevelCompanionTest, KillTalliesAreKeptPerSideAndAnUnknownKindReadsZero) {
    OpenCompanion* level = online(GameMode::Companion, true);
    ASSERT_NE(level, nullptr);
    // The two sides get different numbers for the same kind, so a tally kept in common would read
    // wrong for one of them. Kind 22 is set for the partner only and must read 0 on the local
    // side.
    level->setNumberOfDefeatedEnemies(21, 4, false);
    level->setNumberOfDefeatedEnemies(21, 2, true);
    level->setNumberOfDefeatedEnemies(22, 1, true);
    const struct {
        int kind;
        bool partner;
        int count;
    } cases[] = {{21, false, 4}, {21, true, 2}, {22, true, 1}, {22, false, 0}, {23, true, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(level->getNumberOfDefeatedEnemies(c.kind, c.partner), c.count) << c.kind << " " << c.partner;
    }
}

// The tank that scores a kill credits its side: the local tank's kills are this client's own.
TEST_F(LevelCompanionTest, AKillIsCountedOnTheKillersSide) {
    OpenCompanion* level = online(GameMode::Companion, true);
    ASSERT_NE(level, nullptr);
    level->putState(Level::Playing);
    deliver(level, "cmd_player_spawn", playerSpawnParams(kPartner), kPartner);
    Player* me = playerWithId(level, kMe);
    Player* partner = playerWithId(level, kPartner);
    ASSERT_TRUE(me && partner);
    // The first argument of explode is the tank that scores the kill. One kill for the local tank
    // and two for the partner keep the counts apart, so swapped sides would fail both checks.
    enemyOn(level, engine::Vec2(100, 300), 10901)->explode(me, false);
    enemyOn(level, engine::Vec2(200, 300), 10902)->explode(partner, false);
    enemyOn(level, engine::Vec2(300, 300), 10903)->explode(partner, false);
    EXPECT_EQ(level->getNumberOfDefeatedEnemies(kBasicKind, false), 1);
    EXPECT_EQ(level->getNumberOfDefeatedEnemies(kBasicKind, true), 2);
}

}  // namespace
}  // namespace fortara::testing
