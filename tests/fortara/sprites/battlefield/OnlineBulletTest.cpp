// The bullet's step in an online match: which client resolves and reports each hit (other
// bullets, players' tanks, enemies), what the others do to their copy meanwhile, and what the
// hit reports read off their actors. Wall hits need the online level's tile rules: its own tests
// take a bullet to a wall.
#include <functional>
#include <string>
#include <vector>

#include "PlayerFixture.h"
#include "Utils.h"
#include "online/ServerConnector.h"
#include "online/SmartfoxLayer.h"
#include "sfs2x/util/ClientTestControl.h"
#include "sprites/bullets/Bullet.h"

namespace fortara::testing {
namespace {

using Sfs2X::Util::ClientTestControl;
using Sfs2X::Util::RecordedRequest;

// The tests play one client of a two-player match, user 7, with the partner's tank as user 8. A
// bullet is placed right on its target and stepped once, and two things are compared: the requests
// this client sends, and what it does to its own copy of the bullet and target. No server has to
// answer, as the requests are recorded.
class OnlineBulletTest : public PlayerTest {
public:
    static constexpr int kMe = 7;
    static constexpr int kPartner = 8;
    static constexpr int kEnemyId = 10077;

    void SetUp() override {
        PlayerTest::SetUp();
        // The endpoint is overridden before the connector is created, and the user id can be set
        // only once the connector exists. The mode is in the game info before the online level is
        // made, and that level then takes the place of the one from the base fixture.
        ClientTestControl::SetEndpointOverride("127.0.0.1", 1);
        ServerConnector::CreateInstance();
        ServerConnector::GetInstance()->myUserId = kMe;
        DataManager::getInstance().getGameInfo()->mode = GameMode::Companion;
        level_->removeFromParent();
        OpenLevel* online = OpenLevel::make(GameMode::Companion);
        ASSERT_NE(online, nullptr);
        scene_->addChild(online);
        level_ = online;
    }
    // The connector is destroyed while the endpoint override still stands, and the base fixture is
    // taken down last, in the reverse of the order in SetUp.
    void TearDown() override {
        ClientTestControl::StopRecording();
        ServerConnector::DestroyInstance();
        ClientTestControl::ClearEndpointOverride();
        PlayerTest::TearDown();
    }
    // Returns the requests made while the call runs and no others, so a test can set up its actors
    // outside without their traffic being counted. The list is read before recording stops.
    std::vector<RecordedRequest> sentDuring(const std::function<void()>& call) {
        ClientTestControl::StartRecording();
        call();
        auto sent = ClientTestControl::Recorded();
        ClientTestControl::StopRecording();
        return sent;
    }
    // Keeps the order of sending, so comparing the result checks which commands went out, how
    // many, and in what sequence.
    static std::vector<std::string> commandsOf(const std::vector<RecordedRequest>& sent) {
        std::vector<std::string> commands;
        for (const RecordedRequest& request : sent) {
            commands.push_back(request.command);
        }
        return commands;
    }

    // Owners: a player's tank by user id (off the field's middle), an enemy.
    Player* tankOf(int id, const engine::Vec2& position, std::int64_t slot) {
        Player* player = alivePlayer(position, slot);
        player->setId(id);
        return player;
    }
    // The tank is made on the first call and the same one is returned afterwards, wherever a test
    // has moved it since. The partner's works the same way in slot 1, while enemyOwner makes a new
    // enemy on each call.
    Player* mine() { return mine_ != nullptr ? mine_ : (mine_ = tankOf(kMe, {40, 380}, 0)); }
    Player* partners() { return partner_ != nullptr ? partner_ : (partner_ = tankOf(kPartner, {380, 40}, 1)); }
    Enemy* enemyOwner() { return aliveEnemy({380, 380}); }
    enum class Shooter { Mine, Partners, Enemy };
    Bullet* bulletOf(Shooter shooter, const engine::Vec2& position, Direction heading) {
        // Player and Enemy pointers have no common type that a conditional expression could pick
        // by itself, so the players are cast to Tank and the enemy converts to that.
        Tank* owner = shooter == Shooter::Mine       ? static_cast<Tank*>(mine())
                      : shooter == Shooter::Partners ? static_cast<Tank*>(partners())
                                                     : enemyOwner();
        Bullet* bullet = Bullet::create(level_, owner, position, heading, BulletType::Tank, 1.f, 190.f, 0.f, 0.f);
        EXPECT_NE(bullet, nullptr);
        // The reports name bullets by id, so each gets its own here; the tests compare these ids
        // with the parameters sent.
        bullet->setId(static_cast<int>(Utils::generateID()));
        level_->getBullets().push_back(bullet);
        return bullet;
    }
    // A fresh field: no tanks or bullets of earlier cases.
    void resetPlayers() {
        for (Bullet* bullet : level_->getBullets()) {
            bullet->removeFromParent();
        }
        level_->getBullets().clear();
        for (Player* player : level_->getPlayers()) {
            player->removeFromParent();
        }
        level_->getPlayers().clear();
        // The cached pointers are cleared along with the list. Otherwise mine() and partners()
        // would go on returning tanks that are no longer on the level.
        mine_ = partner_ = nullptr;
    }

private:
    Player* mine_ = nullptr;
    Player* partner_ = nullptr;
};

TEST_F(OnlineBulletTest, AMeetingIsReportedOnceByTheClientThatFiredTheBullet) {
    // alreadySeen is the flag on the first bullet before its step, and seen the flag expected
    // after it. In the partner's row the flag is set although nothing is sent and both bullets fly
    // on: the meeting is noted but left to the other client to resolve.
    const struct {
        const char* what;
        GameMode mode;
        Shooter first;
        Shooter second;
        bool alreadySeen;
        bool reported;
        bool seen;
    } rows[] = {
        {"my bullet meets an enemy's", GameMode::Companion, Shooter::Mine, Shooter::Enemy, false, true, true},
        {"the partner's bullet is left to the partner", GameMode::Companion, Shooter::Partners, Shooter::Enemy, false,
         false, true},
        {"a meeting already reported", GameMode::Companion, Shooter::Mine, Shooter::Enemy, true, false, true},
        {"companions' bullets pass", GameMode::Companion, Shooter::Mine, Shooter::Partners, false, false, false},
        {"in the duel two players' bullets meet", GameMode::PvP, Shooter::Mine, Shooter::Partners, false, true, true},
    };
    float x = 40.f;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        DataManager::getInstance().getGameInfo()->mode = row.mode;
        // Bullets of earlier rows stay on the level, so each row gets its own column 48 points on:
        // 88, 136, 184, 232 and 280. A shared column would let a bullet meet one left by an
        // earlier row.
        x += 48.f;
        Bullet* first = bulletOf(row.first, {x, 200}, Direction::Up);
        Bullet* second = bulletOf(row.second, {x, 200}, Direction::Down);
        first->setCollideWithBullet(row.alreadySeen);
        played_.clear();
        // Only the first bullet is stepped. Whatever happens to the second one is done by the
        // first one's step, and one sound is played for the pair, not one for each.
        const auto sent = sentDuring([&] { first->update(kStep); });
        EXPECT_EQ(first->getCollideWithBullet(), row.seen);
        if (row.reported) {
            ASSERT_EQ(commandsOf(sent), (std::vector<std::string>{"cmd_bullet_bullet"}));
            EXPECT_EQ(sent[0].params->GetInt("bullet_id_1"), first->getId());
            EXPECT_EQ(sent[0].params->GetInt("bullet_id_2"), second->getId());
            EXPECT_EQ(first->getState(), BulletState::Exploding);
            EXPECT_EQ(second->getState(), BulletState::Exploding);
            EXPECT_EQ(played_, (std::vector<int>{4}));
        } else {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(first->getState(), BulletState::Flying);
            EXPECT_EQ(second->getState(), BulletState::Flying);
        }
    }
}

TEST_F(OnlineBulletTest, AHitOnAPlayersTankIsResolvedByOneClientAndDimmedOnTheOthers) {
    // For an enemy's bullet the client that owns the target resolves the hit; between rivals it is
    // the client that fired. A bullet passes a companion and its own shooter. Where it neither
    // resolves nor passes, it stays Flying with an opacity of 1 until the other client's report.
    const struct {
        const char* what;
        GameMode mode;
        Shooter shooter;
        bool targetMine;
        bool shield;
        bool resolves;
        bool passes;
    } rows[] = {
        {"an enemy's bullet on my tank", GameMode::Companion, Shooter::Enemy, true, false, true, false},
        {"an enemy's bullet on my shielded tank", GameMode::Companion, Shooter::Enemy, true, true, true, false},
        {"an enemy's bullet on the partner's tank", GameMode::Companion, Shooter::Enemy, false, false, false, false},
        {"my bullet on my companion", GameMode::Companion, Shooter::Mine, false, false, false, true},
        {"my bullet on my rival", GameMode::PvP, Shooter::Mine, false, false, true, false},
        {"my rival's bullet on my tank", GameMode::PvP, Shooter::Partners, true, false, false, false},
        {"my bullet on my own tank", GameMode::PvP, Shooter::Mine, true, false, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        resetPlayers();
        DataManager::getInstance().getGameInfo()->mode = row.mode;
        Player* target = row.targetMine ? mine() : partners();
        Player* other = row.targetMine ? partners() : mine();
        target->setPosition({200, 200});
        // Both tanks exist in every row, so the one that is not the target is kept in its corner
        // and the bullet at the middle touches the target alone.
        other->setPosition(row.targetMine ? engine::Vec2(380, 40) : engine::Vec2(40, 380));
        target->setShield(row.shield);
        target->setHealth(3);  // no hit here destroys it
        const int health = target->getHealth();
        Bullet* bullet = bulletOf(row.shooter, {200, 200}, Direction::Up);

        const auto sent = sentDuring([&] { bullet->update(kStep); });
        if (row.resolves) {
            ASSERT_EQ(commandsOf(sent), (std::vector<std::string>{"cmd_bullet_player"}));
            const auto& params = *sent[0].params;
            EXPECT_EQ(params.GetInt("bullet_id"), bullet->getId());
            EXPECT_EQ(params.GetInt("player_id"), target->getId());
            EXPECT_EQ(params.GetInt("side"), static_cast<int>(bullet->getSide()));
            EXPECT_EQ(params.GetFloat("damage"), 1.f);
            EXPECT_EQ(params.GetBool("shield"), row.shield);
            EXPECT_EQ(bullet->getState(), BulletState::Dead);
            // A shield does not stop the report or save the bullet, it only saves the health: 3
            // stays 3 with it and becomes 2 without it.
            EXPECT_EQ(target->getHealth(), row.shield ? health : health - 1);
        } else {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(bullet->getState(), BulletState::Flying);
            EXPECT_EQ(bullet->getOpacity(), row.passes ? 255 : 1);
            EXPECT_EQ(target->getHealth(), health);
        }
    }
}

TEST_F(OnlineBulletTest, AnEnemyHitIsReportedAppliedAndItsPickupAnnouncedOnTheShootersClientOnly) {
    // The enemy's 2 hit points spread the test over two hits of damage 1. The first takes it to 1
    // and releases the pickup, the second destroys it.
    Enemy* carrier = listedEnemy({200, 200});  // 2 hit points
    carrier->setId(kEnemyId);
    carrier->setBonus(true);

    Bullet* theirs = bulletOf(Shooter::Partners, {200, 200}, Direction::Up);
    auto sent = sentDuring([&] { theirs->update(kStep); });
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(theirs->getState(), BulletState::Flying) << "it flies on until the report";
    EXPECT_EQ(carrier->getHealth(), 2);
    EXPECT_TRUE(carrier->getBonus());
    // The partner's bullet is still flying over the enemy, as this client did not resolve its hit.
    // It is destroyed here so that it plays no part in the hits that follow.
    theirs->destroy();

    Bullet* bullet = bulletOf(Shooter::Mine, {200, 200}, Direction::Up);
    sent = sentDuring([&] { bullet->update(kStep); });
    ASSERT_EQ(commandsOf(sent), (std::vector<std::string>{"cmd_bullet_enemy", "c_e_spawn_bonus"}));
    const auto& hit = *sent[0].params;
    EXPECT_EQ(hit.GetInt("bullet_id"), bullet->getId());
    EXPECT_EQ(hit.GetInt("bullet_owner_id"), kMe);
    EXPECT_EQ(hit.GetInt("enemy_id"), kEnemyId);
    EXPECT_EQ(hit.GetInt("side"), 0);
    EXPECT_EQ(hit.GetFloat("damage"), 1.f);
    EXPECT_FALSE(hit.GetBool("dead"));
    EXPECT_EQ(bullet->getState(), BulletState::Dead);
    EXPECT_EQ(carrier->getHealth(), 1);
    ASSERT_EQ(level_->getBonuses().size(), 1u);
    // The announcement is compared with the pickup that really lies on the level, not with fixed
    // values, so the other client is told the same type and place.
    const Bonus* pickup = level_->getBonuses().front();
    const auto& drop = *sent[1].params;
    EXPECT_EQ(drop.GetInt("k_u_b_t"), static_cast<int>(pickup->getType()));
    EXPECT_EQ(drop.GetFloat("x"), pickup->getPositionX());
    EXPECT_EQ(drop.GetFloat("y"), pickup->getPositionY());

    Bullet* last = bulletOf(Shooter::Mine, {200, 200}, Direction::Up);
    sent = sentDuring([&] { last->update(kStep); });
    // One command and not two: the pickup went with the first hit, so the second reports the kill
    // alone.
    ASSERT_EQ(commandsOf(sent), (std::vector<std::string>{"cmd_bullet_enemy"}));
    EXPECT_TRUE(sent[0].params->GetBool("dead"));
    EXPECT_EQ(carrier->getStateLive(), TankState::Exploding);
}

TEST_F(OnlineBulletTest, AReportWithoutItsActorsSendsNothing) {
    SmartfoxLayer* lobby = SmartfoxLayer::getInstance();
    Bullet* bullet = bulletOf(Shooter::Mine, {200, 200}, Direction::Up);
    // Every call lacks at least one actor that the report would read an id or a position from. The
    // request has to be given up before that read, and nothing may be sent half filled.
    const std::function<void()> calls[] = {
        [&] { lobby->requestBulletHitWall(nullptr, nullptr, false, nlohmann::json::object()); },
        [&] { lobby->requestBulletHitPlayer(bullet, nullptr); },
        [&] { lobby->requestBulletHitPlayer(nullptr, mine()); },
        [&] { lobby->requestBulletHitEnemy(bullet, nullptr, true); },
        [&] { lobby->requestBulletHitBullet(bullet, nullptr); },
        [&] { lobby->requestEnemySpawnBonus(nullptr); },
    };
    for (const auto& call : calls) {
        EXPECT_TRUE(sentDuring(call).empty());
    }
    // The counterpart to the calls above: with both actors present a request does go out, so the
    // silence before was due to the missing ones. The same bullet may stand for both, since only
    // its id is read.
    const auto sent = sentDuring([&] { lobby->requestBulletHitBullet(bullet, bullet); });
    EXPECT_EQ(commandsOf(sent), (std::vector<std::string>{"cmd_bullet_bullet"}));
}

}  // namespace
}  // namespace fortara::testing
