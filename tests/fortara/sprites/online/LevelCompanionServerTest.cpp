// The online level in a match over loopback TCP against a scripted peer as the partner in the
// same room, the match started by the server.
#include <set>

#include "LevelCompanionServerFixture.h"
#include "fortara/sprites/battlefield/WarningLines.h"
#include "sprites/Bonus.h"

namespace fortara::testing {
namespace {

// The peer is master here, so the level may add enemies solely from cmd_spawn_enemy messages. A
// level that also spawned on its own would show ids other than the two sent.
TEST_F(LevelCompanionPeerTest, ThePeerAsMasterSpawnsAndTheLevelMirrorsEachEnemyUnderThePeersId) {
    stageWithEntries(1, {{0, 0}});
    OpenCompanion* level = startMatch(true, {kBasicKind, kBasicKind, kBasicKind});
    ASSERT_NE(level, nullptr);
    for (int id : {20001, 20002}) {
        // The x values come out as 16 for id 20001 and 16 + 384 = 400 for 20002, so the two
        // enemies do not share a place. The lambda is the condition waited for, because the
        // message has to cross the server first.
        peerSends("cmd_spawn_enemy", spawnEnemyParams(kBasicKind, 16 + (id - 20001) * 384, 16, 1, id),
                  [&] { return enemyWithId(level, id) != nullptr; });
    }
    EXPECT_EQ(ids(level), (std::set<int>{20001, 20002}));
    // A mirrored spawn uses up a queue entry just as a local one does: three kinds less two spawns
    // leaves one. Without that the two clients would disagree on how many enemies are still to
    // come.
    EXPECT_EQ(level->queue().size(), 1u);
}

TEST_F(LevelCompanionPeerTest, TheLevelAsMasterSpawnsAndThePeerReceivesExactlyTheSpawns) {
    stageWithEntries(1, {{0, 0}, {384, 384}});
    OpenCompanion* level = startMatch(false, {kBasicKind, kBasicKind});
    ASSERT_NE(level, nullptr);
    // The spawner starts at four seconds and repeats after one, so 5.2 seconds cover the spawns at
    // 4 and 5 and empty the queue of two.
    play(5.2f);
    ASSERT_EQ(level->getEnemies().size(), 2u);
    // The level holds its enemies before the peer has heard of them, so the test keeps stepping
    // until both messages have arrived. Comparing ids afterwards shows that the messages name the
    // same enemies the level holds.
    ASSERT_TRUE(stepUntil([&] { return peer_->received("cmd_spawn_enemy").size() == 2; }));
    std::set<int> received;
    for (const Params& params : peer_->received("cmd_spawn_enemy")) {
        received.insert(params->GetInt("id"));
    }
    EXPECT_EQ(received, ids(level));
}

TEST_F(LevelCompanionPeerTest, WhenThePeerLeavesTheLevelIsMasterAndSpawnsAgainWithinASecond) {
    // peerSpawnedFirst concerns the peer's own tank, not its enemies: a peer that is master sends
    // one enemy in any case. The rows therefore cover a partner with and without a tank on the
    // field, as master and as guest, leaving by itself or cut off.
    const struct {
        const char* name;
        bool peerIsMaster;
        bool peerSpawnedFirst;
        bool closedByServer;
    } cases[] = {
        {"the master leaves before its first spawn", true, false, false},
        {"the master leaves after it", true, true, false},
        {"the other client leaves", false, true, false},
        {"the master's connection is closed", true, true, true},
    };
    stageWithEntries(1, {{0, 0}, {384, 384}, {0, 384}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The end of the loop body resets peer_, so a later row has to join a new match before it
        // can start one. The assertion stops the test if joining fails, since the lines below
        // dereference peer_.
        if (peer_ == nullptr) {
            ASSERT_NO_FATAL_FAILURE(joinNewMatch());  // the last row's peer is gone
        }
        OpenCompanion* level = startMatch(c.peerIsMaster, {kBasicKind, kBasicKind, kBasicKind, kBasicKind});
        ASSERT_NE(level, nullptr);
        const int peer = peer_->serverId();
        // The peer's counter ran ahead of this client's: its enemy's id is one this client
        // would give next.
        Utils::setLastIdForTesting(10010);
        if (c.peerIsMaster) {
            peerSends("cmd_spawn_enemy", spawnEnemyParams(kBasicKind, 400, 400, 2, 10011),
                      [&] { return enemyWithId(level, 10011) != nullptr; });
        }
        if (c.peerSpawnedFirst) {
            peerSends("cmd_player_spawn", playerSpawnParams(peer), [&] { return playerWithId(level, peer) != nullptr; });
        }
        // Three seconds stay short of the first spawn at four. In the row where this client is
        // already master the field is thus still empty, and in the others it holds just the peer's
        // enemy.
        play(3.f);
        const std::size_t before = level->getEnemies().size();
        // leaves_ runs on across the rows, so the wait below compares it with this value and not
        // with zero.
        const std::size_t leaves = leaves_;
        // A closed connection and a polite leave reach the server by different ways, yet both must
        // arrive here as a leave that makes this client master.
        if (c.closedByServer) {
            ASSERT_TRUE(server_->closeUser(peer));
        } else {
            peer_->leave(roomId_);
        }
        ASSERT_TRUE(stepUntil([&] { return leaves_ > leaves; }));
        EXPECT_TRUE(DataManager::getInstance().master);
        EXPECT_EQ(playerWithId(level, peer), nullptr);
        // Three seconds plus 1.05 pass the four-second mark, so a spawner that took over in time
        // has added at least one enemy by now.
        play(1.05f);
        EXPECT_GT(level->getEnemies().size(), before);
        // A set drops duplicates. If the new enemy were also given 10011, two enemies would yield
        // one id and the sizes would differ.
        EXPECT_EQ(ids(level).size(), level->getEnemies().size()) << "two enemies share an id";
        level->removeFromParent();
        online_ = nullptr;
        peer_.reset();
    }
}

TEST_F(LevelCompanionPeerTest, TheScriptedPeersBadMessagesAreRefusedAndLeaveTheLevelAsItWas) {
    OpenCompanion* level = startMatch(false, {kBasicKind});
    ASSERT_NE(level, nullptr);
    const int peer = peer_->serverId();
    // The partner's tank is spawned properly first, so the saved record holds real values that a
    // wrongly accepted message would change.
    peerSends("cmd_player_spawn", playerSpawnParams(peer), [&] { return level->getPlayers().size() == 2u; });
    // Paused, so the steps change nothing the messages might.
    level->putState(Level::Paused);
    const nlohmann::json before = partnerRecord(level->save());
    // Takes a valid message and spoils one field, so a refusal can be put down to that field
    // alone.
    const auto edited = [](Params params, const std::function<void(Sfs2X::ISFSObject&)>& edit) {
        edit(*params);
        return params;
    };
    // The first row is wrong by role and the second by sender. The others come from the right
    // sender with one bad field: a number out of range, a float in a2 where an integer belongs, or
    // a null pass.
    const struct {
        const char* command;
        Params params;
    } cases[] = {
        {"cmd_spawn_enemy", spawnEnemyParams(kBasicKind, 16, 16, 1, 30001)},  // a guest's spawn to the master
        {"cmd_player_spawn", playerSpawnParams(me_ + 1000)},                   // speaking for another user
        {"cmd_player_spawn", edited(playerSpawnParams(peer), [](auto& p) { p.PutInt("a2", 0); })},
        {"cmd_player_spawn", edited(playerSpawnParams(peer), [](auto& p) { p.PutInt("b3", 100000); })},
        {"cmd_player_spawn", edited(playerSpawnParams(peer), [](auto& p) { p.PutInt("b0", 99); })},
        {"cmd_player_spawn", edited(playerSpawnParams(peer), [](auto& p) { p.PutInt("c0", -1); })},
        {"cmd_player_spawn", edited(playerSpawnParams(peer), [](auto& p) { p.PutInt("b8", 3); })},
        {"cmd_player_spawn", edited(playerSpawnParams(peer), [](auto& p) { p.PutInt("key_user_lives", 100); })},
        {"cmd_player_spawn", edited(playerSpawnParams(peer), [](auto& p) { p.PutFloat("a2", 2.f); })},
        {"cmd_end_game", edited(endGameParams(true), [](auto& p) { p.PutNull("pass"); })},
    };
    WarningLines warnings;
    const std::int64_t startMicros = clock_.wallClockMicros();
    for (const auto& c : cases) {
        peer_->send(c.command, c.params);
    }
    // A burst of spawns for users that are no user of the room.
    for (int i = 0; i < 10000; ++i) {
        peer_->send("cmd_player_spawn", playerSpawnParams(50000 + i));
        // Frames run at i = 0, 100, 200 and so on, a hundred in all during the burst, so replies
        // are read while messages are still going out.
        if (i % 100 == 0) {
            frame();  // both sides take what the relay sends back as it comes
        }
    }
    // Ten rows and ten thousand spawns make 10010. The wait accepts that many or more, and the
    // exact comparison after it catches a message counted twice.
    const std::size_t expected = sizeof(cases) / sizeof(cases[0]) + 10000;
    // Ten thousand messages take their time through a sanitized server and client.
    ASSERT_TRUE(stepUntil([&] { return level->getRefusalLog().getRefusedCount() >= expected; }, 60));
    EXPECT_EQ(level->getRefusalLog().getRefusedCount(), expected);
    EXPECT_EQ(partnerRecord(level->save()), before);
    EXPECT_EQ(level->getPlayers().size(), 2u);
    // Ten lines a second of the clock and a count after each second that had more.
    const auto seconds = static_cast<std::size_t>((clock_.wallClockMicros() - startMicros) / 1000000) + 1;
    EXPECT_LE(warnings.lines.size(), 11u * seconds);
    EXPECT_GE(warnings.lines.size(), 10u);
}

TEST_F(LevelCompanionPeerTest, ThePeerPlaysThePartnersTankThroughTheServer) {
    OpenCompanion* level = startMatch(false, {kBasicKind});
    ASSERT_NE(level, nullptr);
    const int peer = peer_->serverId();
    // Saves afresh on each call, so the wait conditions below see the current state and not a copy
    // from the start.
    const auto record = [&] { return partnerRecord(level->save()); };
    // Returns the entry of b1 whose e4 is 1, or a null value if there is none. A null value has
    // size 0, so a wait for one entry in b9 goes on instead of passing.
    const auto partnerOf = [&](const nlohmann::json& saved) {
        for (const auto& player : saved["b1"]) {
            if (player["e4"] == 1) {
                return player;
            }
        }
        return nlohmann::json();
    };

    peerSends("cmd_player_spawn", playerSpawnParams(peer, 0, 3, 60, 2, 800),
              [&] { return playerWithId(level, peer) != nullptr; });
    Player* partner = playerWithId(level, peer);
    EXPECT_EQ(partnerOf(record())["a2"], 3);  // its health, as it said
    // A tank that has just been added is not spawned yet. Setting it alive skips that phase, so
    // the moves and shots below act on a live tank.
    partner->setStateLive(TankState::Alive);

    auto move = Sfs2X::SFSObject::NewInstance();
    move->PutLong("delta_time", 5);
    move->PutInt("id", peer);
    move->PutFloat("x", 300.f);
    move->PutFloat("y", 100.f);
    move->PutInt("dir", 255);
    peerSends("cmd_player_update_position", move,
              [&] { return partner->getPosition() == engine::Vec2(300, 100); });
    EXPECT_EQ(partnerOf(record())["b4"], 300.0);

    Enemy* enemy = enemyOn(level, engine::Vec2(300, 300), 10500);
    auto fire = Sfs2X::SFSObject::NewInstance();
    fire->PutLong("delta_time", 5);
    fire->PutInt("id", peer);
    fire->PutFloat("x", 300.f);
    fire->PutFloat("y", 100.f);
    fire->PutInt("dir", 0);
    fire->PutFloat("damage", 2.f);
    fire->PutFloat("speed", 190.f);
    // The hit message below names this id together with the owner. The id alone would not do, as
    // an enemy's bullet later in this test carries 10001 too.
    fire->PutInt("bullet_id", 10001);
    partner->setDirection(Direction::Up);
    peerSends("cmd_player_fire", fire, [&] { return partnerOf(record())["b9"].size() == 1; });

    auto hit = Sfs2X::SFSObject::NewInstance();
    hit->PutLong("delta_time", 5);
    hit->PutInt("bullet_id", 10001);
    hit->PutInt("bullet_owner_id", peer);
    hit->PutInt("enemy_id", 10500);
    hit->PutInt("side", 0);
    hit->PutFloat("damage", 2.f);
    hit->PutBool("dead", true);
    peerSends("cmd_bullet_enemy", hit, [&] { return enemy->getStateLive() == TankState::Exploding; });
    EXPECT_TRUE(partnerOf(record())["b9"].empty()) << "its bullet is spent";

    // The same message object serves for a second shot with a fresh id, its other fields staying
    // as they were. The first bullet is gone, so one entry in b9 again means the new one.
    fire->PutInt("bullet_id", 10002);
    peerSends("cmd_player_fire", fire, [&] { return partnerOf(record())["b9"].size() == 1; });
    Enemy* shooter = enemyOn(level, engine::Vec2(100, 300), 10600);
    Bullet* enemys = shooter->addBullet(engine::Vec2(), Direction::Down, 1.f, 0.f, 10001);
    auto meet = Sfs2X::SFSObject::NewInstance();
    meet->PutLong("delta_time", 5);
    meet->PutInt("bullet_id_1", 10002);
    meet->PutInt("bullet_id_2", 10001);
    // The last bullet is just a starting value. The loop replaces it with the bullet that matches
    // both id 10002 and the peer as owner.
    Bullet* partners = level->getBullets().back();
    for (Bullet* bullet : level->getBullets()) {
        if (bullet->getId() == 10002 && bullet->getIdOwner() == peer) {
            partners = bullet;
        }
    }
    peerSends("cmd_bullet_bullet", meet, [&] { return enemys->getState() != BulletState::Flying; });
    EXPECT_NE(partners->getState(), BulletState::Flying);

    Bonus* pickup = Bonus::create(BonusType::Money1000);
    pickup->setActive(true);
    level->addBonus(pickup);
    auto take = Sfs2X::SFSObject::NewInstance();
    // The message names a kind of pickup and not a particular one. With k_bgs true the matching
    // pickup on the field is used up; with false, as for the helmet below, the tank gets the
    // effect and the field keeps its pickup.
    take->PutInt("k_u_b_t", static_cast<int>(BonusType::Money1000));
    take->PutBool("k_bgs", true);
    take->PutInt("key_user_id", peer);
    peerSends("cmd_u_apply_bonus", take, [&] { return !pickup->getActive(); });

    Bonus* lying = Bonus::create(BonusType::Helmet);
    lying->setActive(true);
    level->addBonus(lying);
    play(0.1f);  // the spent pickup leaves the field
    // Taken after the spent pickup has gone, so a difference later can come only from the helmet
    // message.
    const nlohmann::json pickups = level->save()["a1"];
    take->PutInt("k_u_b_t", static_cast<int>(BonusType::Helmet));
    take->PutBool("k_bgs", false);
    peerSends("cmd_u_apply_bonus", take, [&] { return partner->getShield(); });
    EXPECT_EQ(level->save()["a1"], pickups) << "the field's pickups are untouched";
    EXPECT_TRUE(lying->getActive());
}

}  // namespace
}  // namespace fortara::testing
