// The online level's match state: its record with the kill tallies, a partner's record loaded
// into a fresh level (tanks, tallies, freeze), the whole check before anything is applied, and
// the asks of a resync on the manual clock.
#include "LevelCompanionFixture.h"
#include "engine/director/Director.h"
#include "fortara/sprites/battlefield/RecordDiff.h"
#include "fortara/sprites/bosses/BossFixture.h"
#include "managers/PopupManager.h"
#include "sprites/MultilingualText.h"
#include "sprites/bosses/BossManager.h"

namespace fortara::testing {
namespace {

// Levels here are driven by hand: a test sets state directly, steps the level in sixtieths of a
// second and reads what it sent from the fixture's request log. Several tests build two levels in
// turn, a saver and a loader, and pass the JSON record between them as the network would.
class LevelCompanionResyncTest : public LevelCompanionTest {
protected:
    // Counts the state asks sent since the log was last taken and checks the payload of each on
    // the way. Taking the log empties it of other commands too, so a test that needs those must
    // read them first.
    static std::size_t asks() {
        std::size_t count = 0;
        for (const RecordedRequest& request : only(takeSent(), "cmd_game_state")) {
            EXPECT_EQ(request.params->GetKeys(), std::vector<std::string>{"k_a"});
            EXPECT_EQ(request.params->GetUtfString("k_a"), "ask_game_state");
            ++count;
        }
        return count;
    }
};

TEST_F(LevelCompanionResyncTest, TheTalliesAreSavedKindsAscendingEachSideInItsPair) {
    OpenCompanion* level = online(GameMode::Companion, true);
    ASSERT_NE(level, nullptr);
    // With no kills the four tally arrays are still written, as empty arrays. They can't be left
    // out, since load refuses a record that lacks one.
    const nlohmann::json empty = level->save();
    for (const char* key : {"c0", "c1", "c2", "c3"}) {
        EXPECT_EQ(empty.at(key), nlohmann::json::array()) << key;
    }
    // Kind 5 is set before kind 3, so the expected order 3, 5 can only come from sorting by kind.
    // The counts follow their kinds: c0 [3, 5] goes with c1 [1, 2]. The last argument picks the
    // pair, false for c0 and c1, true for c2 and c3.
    level->setNumberOfDefeatedEnemies(5, 2, false);
    level->setNumberOfDefeatedEnemies(3, 1, false);
    level->setNumberOfDefeatedEnemies(4, 7, true);
    const nlohmann::json record = level->save();
    EXPECT_EQ(record["c0"], nlohmann::json({3, 5}));
    EXPECT_EQ(record["c1"], nlohmann::json({1, 2}));
    EXPECT_EQ(record["c2"], nlohmann::json({4}));
    EXPECT_EQ(record["c3"], nlohmann::json({7}));
    EXPECT_TRUE(record.contains("b1") && record.contains("a9")) << "the base record is kept";
}

TEST_F(LevelCompanionResyncTest, ThePartnersRecordRebuildsBothTanksSwapsTheTalliesAndFreezesAgain) {
    // Saved by the master (this user); loaded by the partner's client.
    OpenCompanion* saver = online(GameMode::Companion, true);
    ASSERT_NE(saver, nullptr);
    saver->putState(Level::Playing);
    Player* partner = saver->addPlayer(kPartner, 1);
    ASSERT_NE(partner, nullptr);
    // The two tanks get different positions, and only the partner a score, so a load that mixed
    // them up would fail the checks below.
    saver->getPlayers().front()->setPosition(engine::Vec2(100.f, 120.f));
    partner->setPosition(engine::Vec2(300.f, 140.f));
    partner->setScore(77);
    Enemy* enemy = enemyOn(saver, engine::Vec2(200.f, 400.f), 4242);
    ASSERT_NE(enemy, nullptr);
    saver->applyBonusTimer(3.f);
    saver->setNumberOfDefeatedEnemies(2, 4, false);
    saver->setNumberOfDefeatedEnemies(6, 1, true);
    const nlohmann::json record = saver->save();
    saver->removeFromParent();

    // From here the same process plays the other client: the local user becomes the partner, the
    // room holds the master, and the loader is made with false for the master role.
    connector()->myUserId = kPartner;
    roomUsers_ = {kMe};
    OpenCompanion* loader = online(GameMode::Companion, false);
    ASSERT_NE(loader, nullptr);
    ASSERT_TRUE(loader->load(record));
    EXPECT_FALSE(loader->isSuspended());
    ASSERT_EQ(loader->getPlayers().size(), 2u);
    Player* master = playerWithId(loader, kMe);
    Player* own = playerWithId(loader, kPartner);
    ASSERT_NE(master, nullptr);
    ASSERT_NE(own, nullptr);
    // The index goes with the role, not with who is local: the master's tank keeps 0 and the
    // partner's 1 on both clients.
    EXPECT_EQ(master->getIndexTank(), 0);
    EXPECT_EQ(own->getIndexTank(), 1);
    EXPECT_EQ(master->getPosition(), engine::Vec2(100.f, 120.f));
    EXPECT_EQ(own->getPosition(), engine::Vec2(300.f, 140.f));
    EXPECT_EQ(own->getScore(), 77);
    EXPECT_EQ(master->getParent(), loader->getMap());
    // Each client keeps its own point of view.
    EXPECT_EQ(loader->getNumberOfDefeatedEnemies(6, false), 1);
    // Kind 2 was saved with false, as the saver's own kills, so here it reads back under true. The
    // next check shows that the tally moved and was not copied to both sides.
    EXPECT_EQ(loader->getNumberOfDefeatedEnemies(2, true), 4);
    EXPECT_EQ(loader->getNumberOfDefeatedEnemies(2, false), 0);

    Enemy* restored = enemyWithId(loader, 4242);
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->getPaused());
    steps(loader, 174);  // 2.9 s
    EXPECT_TRUE(restored->getPaused());
    // That makes 186 steps, 3.1 s, just past the 3 s freeze the saver applied.
    steps(loader, 12);
    EXPECT_FALSE(restored->getPaused());
}

TEST_F(LevelCompanionResyncTest, ARecordWithoutTheLocalTankAddsItAndAnnouncesItsSpawn) {
    OpenCompanion* saver = online(GameMode::Companion, true);
    ASSERT_NE(saver, nullptr);
    saver->putState(Level::Playing);
    nlohmann::json record = saver->save();
    // The partner's view: only its own tank.
    record["b1"][0]["b7"] = kPartner;
    // Index 1 goes with the partner's id, which leaves index 0 free for the local master that load
    // has to add.
    record["b1"][0]["e4"] = 1;
    saver->removeFromParent();

    OpenCompanion* loader = online(GameMode::Companion, true);
    ASSERT_NE(loader, nullptr);
    // Drops whatever making the level has sent, so the single spawn counted below comes from load.
    takeSent();
    ASSERT_TRUE(loader->load(record));
    ASSERT_EQ(loader->getPlayers().size(), 2u);
    Player* me = playerWithId(loader, kMe);
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(me->getIndexTank(), 0);
    EXPECT_EQ(me->getPosition(), startTile(loader, 17.5f, 49.5f));
    const auto spawns = only(takeSent(), "cmd_player_spawn");
    ASSERT_EQ(spawns.size(), 1u);
    EXPECT_EQ(spawns[0].params->GetInt("key_user_id"), kMe);
}

TEST_F(LevelCompanionResyncTest, APlayedMatchSavedLoadedAndSavedAgainGivesItsRecordWithThePairsSwapped) {
    stageWithEntries(1, {{0, 0}, {12, 0}, {24, 0}});
    OpenCompanion* saver = online(GameMode::Companion, true, {kBasicKind, kBasicKind, kBasicKind, kBasicKind});
    ASSERT_NE(saver, nullptr);
    ASSERT_NE(saver->addPlayer(kPartner, 1), nullptr);
    saver->startGame();
    steps(saver, 30 * 60);
    ASSERT_EQ(saver->getState(), Level::Playing);
    // Set after the match has run, with different counts on each side (2 and 1), so the comparison
    // would fail if load left the pairs where they were.
    saver->setNumberOfDefeatedEnemies(kBasicKind, 2, false);
    saver->setNumberOfDefeatedEnemies(3, 1, true);
    const nlohmann::json first = saver->save();
    EXPECT_FALSE(first["a9"].empty()) << "the master has spawned in 30 s";

    OpenCompanion* loader = online(GameMode::Companion, true);
    ASSERT_NE(loader, nullptr);
    ASSERT_TRUE(loader->load(first));
    nlohmann::json again = loader->save();
    // Load has exchanged the two sides once. Swapping them back here lets the whole record be
    // compared with the first in one go.
    std::swap(again["c0"], again["c2"]);
    std::swap(again["c1"], again["c3"]);
    EXPECT_EQ(firstDifference(first, again, 0.001), "");
}

TEST_F(LevelCompanionResyncTest, ARecordThatDoesNotFitChangesNothing) {
    fortara_test::addSolidFrame(TestBoss::kTurretFrame, 16, 24);
    // The creator is static and so outlives this test; it has to be cleared again at the end or
    // later tests would get the test boss too.
    BossManager::setCreatorForTesting([](BossType type, ClassicTMXMap*, Level* level, int index) {
        return TestBoss::create(level, type, index);
    });
    copyStage(5);
    const auto boss = [this]() -> OpenCompanion* {
        DataManager::getInstance().getGameInfo()->mode = GameMode::Companion;
        OpenCompanion* level = OpenCompanion::make(5, GameMode::Companion, hud_.get());
        if (level != nullptr) {
            scene_->addChild(level);
        }
        return level;
    };
    OpenCompanion* running = boss();
    ASSERT_NE(running, nullptr);
    // The first row relies on this boss: a record with an empty b6 is only wrong for a level that
    // has one.
    ASSERT_EQ(running->getBossManager()->getListBoss().size(), 1u);
    running->putState(Level::Paused);
    const nlohmann::json good = running->save();

    // Each row breaks one rule of the record and leaves the rest valid. The total is taken from
    // the record itself: with b4 at 20, the row would claim 21 kills.
    const struct {
        const char* name;
        std::function<void(nlohmann::json&)> spoil;
    } rows[] = {
        {"no boss record for the boss", [](nlohmann::json& r) { r["b6"] = nlohmann::json::array(); }},
        {"another stage", [](nlohmann::json& r) { r["b0"] = 6; }},
        {"kinds longer than counts", [](nlohmann::json& r) { r["c0"] = {1, 2}, r["c1"] = {1}; }},
        {"partner counts longer", [](nlohmann::json& r) { r["c2"] = {1}, r["c3"] = {1, 1}; }},
        {"a kind out of the table", [](nlohmann::json& r) { r["c0"] = {25}, r["c1"] = {1}; }},
        {"a negative count", [](nlohmann::json& r) { r["c2"] = {1}, r["c3"] = {-1}; }},
        {"more than the stage's total", [](nlohmann::json& r) { r["c0"] = {1}, r["c1"] = {r["b4"].get<int>() + 1}; }},
        {"a text for an array", [](nlohmann::json& r) { r["c1"] = "[]"; }},
        {"no tally", [](nlohmann::json& r) { r.erase("c3"); }},
        {"two tanks of one user", [](nlohmann::json& r) { r["b1"].push_back(r["b1"][0]); }},
        {"a base key spoilt", [](nlohmann::json& r) { r["a7"] = "queue"; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh copy for each row, so that the damage doesn't add up and every refusal is due to
        // its own row.
        nlohmann::json record = good;
        row.spoil(record);
        // The good record was saved before this score was set. A load that applied the tanks
        // before finding the fault would put the old score back and show up in the comparison
        // below.
        running->getPlayers().front()->setScore(12);
        const nlohmann::json before = running->save();
        EXPECT_FALSE(running->load(record));
        EXPECT_FALSE(running->isSuspended());
        EXPECT_EQ(running->getState(), Level::Paused);
        EXPECT_EQ(running->save(), before);
    }
    EXPECT_TRUE(running->load(good)) << "the rows spoil only what they name";
    running->removeFromParent();
    BossManager::setCreatorForTesting(nullptr);
}

TEST_F(LevelCompanionResyncTest, AResyncKeepsOneAskOutAsksAgainEveryTwoSecondsThenLeavesTheMatch) {
    OpenCompanion* level = online(GameMode::Companion, true);
    ASSERT_NE(level, nullptr);
    level->putState(Level::Playing);
    // Stepped on after its scene is gone.
    engine::RefPtr<OpenCompanion> held(level);
    engine::Scene* menu = scene_.get();
    engine::Scene* battle = engine::Scene::create();
    level->retain();
    level->removeFromParent();
    battle->addChild(level);
    level->release();
    // The menu scene stays beneath the battle on the director's stack, so leaving the match shows
    // as the menu running again.
    director_->pushScene(battle);
    director_->stepFrame(kStep);
    takeSent();

    // "c_s_r" asks at once and raises the store's flag; the step that clears it asks no more.
    deliver(level, "c_s_r", Sfs2X::SFSObject::NewInstance(), 0);
    DataManager::getInstance().setShouldResume(true);
    EXPECT_EQ(level->getState(), Level::Paused);
    EXPECT_TRUE(level->isAwaitingState());
    EXPECT_EQ(asks(), 1u);
    steps(level, 1);
    EXPECT_FALSE(DataManager::getInstance().getShouldResume());
    // A second event while the first ask is still unanswered must not send another.
    deliver(level, "c_s_r", Sfs2X::SFSObject::NewInstance(), 0);
    EXPECT_EQ(asks(), 0u);

    // Asks at 0, 2 and 4 s; at 6 s the toast and the menu (a few frames' leeway each).
    steps(level, 117);
    EXPECT_EQ(asks(), 0u);
    // The step counts run on from the first ask: 118 steps (1.97 s) bring none, 123 (2.05 s) bring
    // the second.
    steps(level, 5);
    EXPECT_EQ(asks(), 1u);
    steps(level, 113);
    EXPECT_EQ(asks(), 0u);
    // From 236 steps (3.93 s) to 246 (4.1 s), which takes in the third ask at 4 s.
    steps(level, 10);
    EXPECT_EQ(asks(), 1u);
    steps(level, 110);
    EXPECT_EQ(director_->getRunningScene(), battle);
    // The popup manager is shared, so a toast with this tag may be there already. Comparing
    // pointers shows that a new one was raised.
    const MultilingualText* earlier = PopupManager::getInstance().getPopupText(LevelCompanion::kLostToastTag);
    // From 356 steps (5.93 s), with the battle still running, to 366 (6.1 s). The third ask has
    // then had its two seconds, and the level leaves instead of asking a fourth time.
    steps(level, 10);
    EXPECT_EQ(asks(), 0u);
    MultilingualText* toast = PopupManager::getInstance().getPopupText("_server_disconnected_");
    ASSERT_NE(toast, nullptr);
    EXPECT_NE(toast, earlier);
    EXPECT_EQ(toast->getKey().value_or(""), "server_disconnected_key");
    EXPECT_FALSE(level->isAwaitingState());
    EXPECT_EQ(level->getState(), Level::Paused);
    EXPECT_EQ(director_->getRunningScene(), menu);
    // Five seconds, enough for two more asks if the timer were still running.
    steps(level, 300);
    EXPECT_EQ(asks(), 0u) << "a level that gave up asks no more";
}

TEST_F(LevelCompanionResyncTest, AnEndedMatchAsksForNoState) {
    OpenCompanion* level = online(GameMode::Companion, true);
    ASSERT_NE(level, nullptr);
    level->putState(Level::Ended);
    takeSent();
    deliver(level, "c_s_r", Sfs2X::SFSObject::NewInstance(), 0);
    DataManager::getInstance().setShouldResume(true);
    steps(level, 1);
    // The flag is consumed even though the match is over and nothing is asked; otherwise it would
    // stay raised in the shared store.
    EXPECT_FALSE(DataManager::getInstance().getShouldResume());
    EXPECT_EQ(asks(), 0u);
    EXPECT_EQ(level->getState(), Level::Ended);
    EXPECT_FALSE(level->isAwaitingState());
}

TEST_F(LevelCompanionResyncTest, ARefusedAnswerWaitsForTheNextAskAndTheThirdLeavesAtOnce) {
    OpenCompanion* level = online(GameMode::Companion, true);
    ASSERT_NE(level, nullptr);
    level->putState(Level::Playing);
    takeSent();
    level->startResync();
    EXPECT_EQ(asks(), 1u);
    level->refuseStateAnswer();
    EXPECT_FALSE(level->isAwaitingState()) << "that ask is answered";
    // A refusal ends the wait but not the two-second rhythm: 121 steps are 2.02 s, just enough for
    // the next ask.
    steps(level, 121);
    EXPECT_EQ(asks(), 1u);
    EXPECT_TRUE(level->isAwaitingState());
    level->refuseStateAnswer();
    steps(level, 121);
    EXPECT_EQ(asks(), 1u);
    const MultilingualText* earlier = PopupManager::getInstance().getPopupText(LevelCompanion::kLostToastTag);
    // This refuses the third ask. No step is run before the checks, so the toast must come from
    // the refusal itself and not from the timer.
    level->refuseStateAnswer();
    EXPECT_NE(PopupManager::getInstance().getPopupText(LevelCompanion::kLostToastTag), earlier);
    EXPECT_FALSE(level->isAwaitingState());
}

}  // namespace
}  // namespace fortara::testing
