// The online level's receiving end: the dispatcher, the spawn echoes, the partner's spawns, and
// every refusal of a message that is malformed, out of range or speaks for someone else; then
// a user leaving the match.
#include <algorithm>
#include <functional>

#include "LevelCompanionFixture.h"
#include "fortara/sprites/battlefield/WarningLines.h"
#include "managers/PopupManager.h"
#include "sprites/MultilingualText.h"
#include "sprites/tanks/BoomTank.h"

namespace fortara::testing {
namespace {

using Edit = std::function<void(Sfs2X::ISFSObject&)>;

TEST_F(LevelCompanionTest, ASpawnEchoMakesNothingOnTheMasterAndTheMastersEnemyOnTheOther) {
    stageWithEntries(1, {{0, 0}});
    OpenCompanion* master = online(GameMode::Companion, true);
    ASSERT_NE(master, nullptr);
    takeSent();
    master->spawnEnemy();
    const auto sent = takeSent();
    ASSERT_EQ(sent.size(), 1u);
    deliver(master, "cmd_spawn_enemy", sent[0].params, kMe);
    EXPECT_EQ(master->getEnemies().size(), 1u);
    const Enemy* original = master->getEnemies().front();

    OpenCompanion* other = online(GameMode::Companion, false, {kBasicKind, 22});
    ASSERT_NE(other, nullptr);
    deliver(other, "cmd_spawn_enemy", sent[0].params, kPartner);
    ASSERT_EQ(other->getEnemies().size(), 1u);
    const Enemy* copy = other->getEnemies().front();
    EXPECT_EQ(copy->getId(), original->getId());
    EXPECT_EQ(copy->getIndexConfig(), kBasicKind);
    EXPECT_EQ(copy->getPosition(), original->getPosition());
    EXPECT_EQ(copy->getDirection(), original->getDirection());
    EXPECT_EQ(other->queue(), std::deque<std::int32_t>{22});
    EXPECT_EQ(other->getRewardOfEnemyIndex(kBasicKind), copy->getReward());
    // The dispatcher wrote the command's name into the object for later readers.
    EXPECT_EQ(sent[0].params->GetUtfString("cmd"), "cmd_spawn_enemy");
}

TEST_F(LevelCompanionTest, TheLocalTanksOwnSpawnEchoChangesNothing) {
    OpenCompanion* level = online(GameMode::Companion, false);
    ASSERT_NE(level, nullptr);
    Player* me = level->getPlayers().front();
    me->setStateLive(TankState::Alive);
    const nlohmann::json before = level->save();
    WarningLines warnings;
    deliver(level, "cmd_player_spawn", playerSpawnParams(kMe, 3, 1, 40, 1, 500), kMe);
    EXPECT_EQ(level->save(), before);
    EXPECT_EQ(me->getStateLive(), TankState::Alive);
    EXPECT_TRUE(warnings.lines.empty());
}

// One refused message: the command, the level's role, the sender's stamp, the parameters and
// the key the warning names.
struct Refusal {
    const char* name;
    const char* command;
    bool master;
    int sender;
    Edit edit;
    const char* key;
};

Params spawnOf(const Edit& edit, int id = 10900) {
    Params params = LevelCompanionTest::spawnEnemyParams(21, 112, 208, 1, id);
    if (edit) {
        edit(*params);
    }
    return params;
}

TEST_F(LevelCompanionTest, AMalformedOrForgedMessageIsRefusedWholeWithOneWarningNamingTheKey) {
    const auto drop = [](const char* key) { return [key](Sfs2X::ISFSObject& p) { p.PutNull(key); }; };
    const auto asFloat = [](const char* key) { return [key](Sfs2X::ISFSObject& p) { p.PutFloat(key, 2.f); }; };
    const auto set = [](const char* key, int value) {
        return [key, value](Sfs2X::ISFSObject& p) { p.PutInt(key, value); };
    };
    const Refusal cases[] = {
        {"spawn: a kind the enemy table lacks", "cmd_spawn_enemy", false, kPartner, set("index", 25), "index"},
        {"spawn: a negative kind", "cmd_spawn_enemy", false, kPartner, set("index", -1), "index"},
        {"spawn: no heading", "cmd_spawn_enemy", false, kPartner, set("dir", 4), "dir"},
        {"spawn: heading none", "cmd_spawn_enemy", false, kPartner, set("dir", 255), "dir"},
        {"spawn: right of the field", "cmd_spawn_enemy", false, kPartner, set("x", 500), "x"},
        {"spawn: half off the field", "cmd_spawn_enemy", false, kPartner, set("x", 4), "x"},
        {"spawn: below the field", "cmd_spawn_enemy", false, kPartner, set("y", -30), "y"},
        {"spawn: above the field", "cmd_spawn_enemy", false, kPartner, set("y", 2000000), "y"},
        {"spawn: an id in use", "cmd_spawn_enemy", false, kPartner, set("id", 10777), "id"},
        {"spawn: the local tank's id", "cmd_spawn_enemy", false, kPartner, set("id", kMe), "id"},
        {"spawn: no heading key", "cmd_spawn_enemy", false, kPartner, drop("dir"), "dir"},
        {"spawn: a Float position", "cmd_spawn_enemy", false, kPartner, asFloat("x"), "x"},
        {"spawn: a Float id", "cmd_spawn_enemy", false, kPartner, asFloat("id"), "id"},
        {"spawn: from a user outside the room", "cmd_spawn_enemy", false, kStranger, {}, "sender"},
        {"spawn: unstamped", "cmd_spawn_enemy", false, 0, {}, "sender"},
        {"spawn: from a guest to the master", "cmd_spawn_enemy", true, kPartner, {}, "sender"},
        {"player spawn: for a user outside the room", "cmd_player_spawn", true, kStranger,
         set("key_user_id", kStranger), "key_user_id"},
        {"player spawn: for the partner by another", "cmd_player_spawn", true, kStranger, {}, "sender"},
        {"player spawn: unstamped", "cmd_player_spawn", true, 0, {}, "sender"},
        {"player spawn: no health", "cmd_player_spawn", true, kPartner, set("a2", 0), "a2"},
        {"player spawn: health past the tables", "cmd_player_spawn", true, kPartner, set("a2", 1000), "a2"},
        {"player spawn: no speed", "cmd_player_spawn", true, kPartner, set("b3", -5), "b3"},
        {"player spawn: speed past the tables", "cmd_player_spawn", true, kPartner, set("b3", 100000), "b3"},
        {"player spawn: no fire power", "cmd_player_spawn", true, kPartner, set("b0", 0), "b0"},
        {"player spawn: fire power past the tables", "cmd_player_spawn", true, kPartner, set("b0", 99), "b0"},
        {"player spawn: no shoot rate", "cmd_player_spawn", true, kPartner, set("c0", 0), "c0"},
        {"player spawn: shoot rate past the tables", "cmd_player_spawn", true, kPartner, set("c0", 2000000),
         "c0"},
        {"player spawn: amphibious 2", "cmd_player_spawn", true, kPartner, set("b8", 2), "b8"},
        {"player spawn: negative revive lives", "cmd_player_spawn", true, kPartner, set("key_user_lives", -1),
         "key_user_lives"},
        {"player spawn: 100 revive lives", "cmd_player_spawn", true, kPartner, set("key_user_lives", 100),
         "key_user_lives"},
        {"player spawn: no id", "cmd_player_spawn", true, kPartner, drop("key_user_id"), "key_user_id"},
        {"player spawn: a Float health", "cmd_player_spawn", true, kPartner, asFloat("a2"), "a2"},
        {"end: no outcome", "cmd_end_game", true, kPartner, drop("pass"), "pass"},
        {"end: an Int outcome", "cmd_end_game", true, kPartner, set("pass", 1), "pass"},
        {"end: from a user outside the room", "cmd_end_game", true, kStranger, {}, "sender"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        OpenCompanion* level = online(GameMode::Companion, c.master);
        ASSERT_NE(level, nullptr);
        level->putState(Level::Playing);
        enemyOn(level, engine::Vec2(300, 300), 10777);
        Params params;
        if (std::string(c.command) == "cmd_spawn_enemy") {
            params = spawnOf(c.edit);
        } else if (std::string(c.command) == "cmd_player_spawn") {
            params = playerSpawnParams(kPartner);
        } else {
            params = endGameParams(true);
        }
        if (c.edit && std::string(c.command) != "cmd_spawn_enemy") {
            c.edit(*params);
        }
        const nlohmann::json before = level->save();
        const std::size_t players = level->getPlayers().size();
        WarningLines warnings;
        deliver(level, c.command, params, c.sender);
        EXPECT_EQ(level->save(), before);
        EXPECT_EQ(level->getPlayers().size(), players);
        EXPECT_EQ(level->getEnemies().size(), 1u);
        EXPECT_EQ(level->getState(), Level::Playing);
        ASSERT_EQ(warnings.lines.size(), 1u);
        EXPECT_NE(warnings.lines[0].find(c.command), std::string::npos) << warnings.lines[0];
        EXPECT_NE(warnings.lines[0].find(std::string("\"") + c.key + "\""), std::string::npos) << warnings.lines[0];
        level->removeFromParent();
    }
}

TEST_F(LevelCompanionTest, ASpawnAtANegativeXIsIgnoredWithoutAWord) {
    OpenCompanion* level = online(GameMode::Companion, false);
    ASSERT_NE(level, nullptr);
    WarningLines warnings;
    deliver(level, "cmd_spawn_enemy", spawnOf([](Sfs2X::ISFSObject& p) { p.PutInt("x", -1); }), kPartner);
    EXPECT_TRUE(level->getEnemies().empty());
    EXPECT_TRUE(warnings.lines.empty());
}

TEST_F(LevelCompanionTest, ASecondPartnersTankIsRefused) {
    roomUsers_ = {kPartner, kStranger};
    connector()->getSmartFox()->RoomManager()->Remove(1);
    OpenCompanion* level = online(GameMode::Companion, true);
    ASSERT_NE(level, nullptr);
    deliver(level, "cmd_player_spawn", playerSpawnParams(kPartner), kPartner);
    ASSERT_EQ(level->getPlayers().size(), 2u);
    WarningLines warnings;
    deliver(level, "cmd_player_spawn", playerSpawnParams(kStranger), kStranger);
    EXPECT_EQ(level->getPlayers().size(), 2u);
    ASSERT_EQ(warnings.lines.size(), 1u);
    EXPECT_NE(warnings.lines[0].find("\"key_user_id\""), std::string::npos);
}

TEST_F(LevelCompanionTest, AnEventWithoutItsNameOrItsObjectIsRefusedAndOtherNamesAreLeftAlone) {
    OpenCompanion* level = online(GameMode::Companion, false);
    ASSERT_NE(level, nullptr);
    const nlohmann::json before = level->save();
    const struct {
        LevelCompanion::Event event;
        std::size_t warnings;
    } cases[] = {
        {event("cmd_spawn_enemy", nullptr, kPartner), 1},
        {[] {
             auto values = boost::make_shared<Sfs2X::Core::EventParams>();
             values->Put("params", spawnOf({}));
             return boost::make_shared<Sfs2X::Core::SFSEvent>(Sfs2X::Core::SFSEvent::EXTENSION_RESPONSE, values);
         }(),
         1},
        {event("cmd_start_game", nullptr, 0), 0},
        {event("cmd_game_state", spawnOf({}), kPartner), 0},
        {nullptr, 0},
    };
    for (const auto& c : cases) {
        WarningLines warnings;
        level->handleExtensionResponse(c.event);
        EXPECT_EQ(warnings.lines.size(), c.warnings);
        EXPECT_EQ(level->save(), before);
    }
}

TEST_F(LevelCompanionTest, ABurstOfSpawnsForUnknownUsersIsRefusedWithTheWarningsCapped) {
    OpenCompanion* level = online(GameMode::Companion, true);
    ASSERT_NE(level, nullptr);
    const nlohmann::json before = level->save();
    WarningLines warnings;
    for (int i = 0; i < 10000; ++i) {
        const int user = 100 + i;
        deliver(level, "cmd_player_spawn", playerSpawnParams(user), user);
    }
    EXPECT_EQ(level->save(), before);
    EXPECT_EQ(level->getPlayers().size(), 1u);
    EXPECT_EQ(warnings.lines.size(), 10u);
    EXPECT_EQ(level->getRefusalLog().getRefusedCount(), 10000u);

    // A second later the count of the lines left out follows, and lines are written again.
    advanceMs(1000);
    level->update(kStep);
    ASSERT_EQ(warnings.lines.size(), 11u);
    EXPECT_NE(warnings.lines[10].find("9990"), std::string::npos) << warnings.lines[10];
    deliver(level, "cmd_player_spawn", playerSpawnParams(kStranger), kStranger);
    EXPECT_EQ(warnings.lines.size(), 12u);
}

// ---------------------------------------------------------------------------------------------
// leaving

TEST_F(LevelCompanionTest, WhenThePartnerLeavesThisClientIsMasterWithIdsPastEveryEnemysAndSpawnsWithinASecond) {
    stageWithEntries(1, {{0, 0}, {384, 384}});
    const struct {
        const char* name;
        bool master;
        bool partnerSpawned;
        bool toast;
    } cases[] = {
        {"the master leaves before its first spawn", false, false, false},
        {"the master leaves after its spawn", false, true, true},
        {"the other client leaves the master", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenCompanion* level = online(GameMode::Companion, c.master, {kBasicKind, kBasicKind, kBasicKind});
        ASSERT_NE(level, nullptr);
        level->putState(Level::Playing);
        frames(3.f);  // the spawner's first round is a second away
        ASSERT_TRUE(level->getEnemies().empty());
        // The leaver's enemies, numbered past this client's counter.
        Utils::setLastIdForTesting(10010);
        Enemy* enemy = enemyOn(level, engine::Vec2(300, 100), 20050);
        Player* me = level->getPlayers().front();
        me->setStateLive(TankState::Alive);
        me->setPosition(engine::Vec2(200, 200));
        Bullet* mine = me->addBullet(engine::Vec2(), Direction::Up, 1.f, 0.f, 10001);
        Bullet* stopped = enemy->addBullet(engine::Vec2(), Direction::Down, 1.f, 0.f, 20060);
        stopped->setCollideWithTile(true);
        Bullet* theirs = nullptr;
        if (c.partnerSpawned) {
            deliver(level, "cmd_player_spawn", playerSpawnParams(kPartner), kPartner);
            Player* partner = playerWithId(level, kPartner);
            ASSERT_NE(partner, nullptr);
            partner->setStateLive(TankState::Alive);
            partner->setPosition(engine::Vec2(100, 300));
            theirs = partner->addBullet(engine::Vec2(), Direction::Up, 1.f, 0.f, 10001);
        }
        MultilingualText* toastBefore = PopupManager::getInstance().getPopupText(LevelCompanion::kLeaveToastTag);

        level->handlePlayerLeaveRoom(boost::make_shared<Sfs2X::Entities::User>(kPartner, "partner"));
        EXPECT_TRUE(DataManager::getInstance().master);
        EXPECT_EQ(playerWithId(level, kPartner), nullptr);
        EXPECT_EQ(level->getPlayers().size(), 1u);
        EXPECT_EQ(PopupManager::getInstance().getPopupText(LevelCompanion::kLeaveToastTag) != toastBefore, c.toast);
        EXPECT_EQ(mine->getState(), BulletState::Flying);
        EXPECT_EQ(stopped->getState(), c.master ? BulletState::Flying : BulletState::Dead);
        if (theirs != nullptr) {
            EXPECT_EQ(theirs->getState(), BulletState::Dead);
        }

        // The next enemy comes within a second, under an id the leaver never gave.
        takeSent();
        frames(1.05f);
        ASSERT_EQ(level->getEnemies().size(), 2u);
        EXPECT_GT(level->getEnemies().back()->getId(), 20050);
        EXPECT_EQ(only(takeSent(), "cmd_spawn_enemy").size(), 1u);
        level->removeFromParent();
    }
}

TEST_F(LevelCompanionTest, TheLocalUserLeavingGoesBackToCampaignPaused) {
    OpenCompanion* level = online(GameMode::Companion, true);
    ASSERT_NE(level, nullptr);
    level->putState(Level::Playing);
    level->handlePlayerLeaveRoom(boost::make_shared<Sfs2X::Entities::User>(kMe, "me"));
    EXPECT_EQ(DataManager::getInstance().getGameInfo()->mode, GameMode::Campaign);
    EXPECT_EQ(level->getState(), Level::Paused);
    EXPECT_EQ(level->getPlayers().size(), 1u);
}

}  // namespace
}  // namespace fortara::testing
