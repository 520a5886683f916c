// The player's tank and what it earns and uses: bonuses picked up or bought with their score,
// dollars and floating text, the fortress and the freeze they call on the level, the kill credit
// offline and in the duel, the shield, auto-play, and the online rules of the owner's client.
#include <cstdlib>
#include <functional>

#include "PlayerFixture.h"
#include "Utils.h"
#include "managers/Preferences.h"
#include "online/ServerConnector.h"
#include "scenes/HUDLayer.h"
#include "sfs2x/util/ClientTestControl.h"
#include "sprites/bullets/Bullet.h"
#include "sprites/input/InputHandler.h"
#include "sprites/map/FortressTiles.h"

namespace fortara::testing {
namespace {

using Sfs2X::Util::ClientTestControl;
using Sfs2X::Util::RecordedRequest;

TEST_F(PlayerTest, BonusesPickedUpOrBoughtAddScoreDollarsAndAMoneyText) {
    // A null text marks the rows that show no label and play no sound, which are the bought ones.
    // Buying alone does not decide the credit: a bought Money3000 still adds 3000 to both counts,
    // while a bought Helmet adds nothing.
    const struct {
        BonusType type;
        bool pickedUp;
        int gained;  // to the score and, but for the double count, to the dollars
        int dollarsGained;
        const char* text;
    } rows[] = {
        {BonusType::Helmet, true, 1000, 500, "$500"},       {BonusType::Money2000, true, 2000, 2000, "$2000"},
        {BonusType::Money500, true, 500, 500, "$500"},      {BonusType::Tank, true, 1000, 500, "$500"},
        {BonusType::Money3000, false, 3000, 3000, nullptr}, {BonusType::Helmet, false, 0, 0, nullptr},
    };
    // One player goes through all the rows and keeps what it has earned, so each row compares the
    // score and the dollars with their values just before it.
    Player* player = alivePlayer({96, 96});
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << static_cast<int>(row.type) << (row.pickedUp ? " picked up" : " bought"));
        played_.clear();
        // The pickup lies away from the tank and the bonus is triggered directly. This is how the
        // label's place can be told apart: it appears at the pickup, 300 by 300, not at the
        // player.
        Bonus* pickup = pickupAt(row.type, {300, 300});
        const int score = player->getScore();
        const int wallet = dollars();
        player->triggerBonus(pickup, row.pickedUp);
        EXPECT_EQ(player->getScore() - score, row.gained);
        EXPECT_EQ(dollars() - wallet, row.dollarsGained);
        EXPECT_EQ(pickup->getActive(), !row.pickedUp);
        const auto labels = labelsOn(level_->getMap());
        if (row.text == nullptr) {
            EXPECT_TRUE(labels.empty());
            EXPECT_TRUE(played_.empty());
            continue;
        }
        EXPECT_EQ(played_, std::vector<int>{static_cast<int>(SoundEffect::Bonus)});
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0]->getString(), row.text);
        EXPECT_EQ(labels[0]->getPosition(), engine::Vec2(300, 300));
        EXPECT_EQ(labels[0]->getLocalZOrder(), 2147483647);
        EXPECT_EQ(labels[0]->getTTFConfig().fontSize, 10.f);
        // The two frames add up to 1.1 s, just beyond the label's second. It has to be gone before
        // the next row, which expects exactly one label on the map.
        director_->stepFrame(0.5f);
        director_->stepFrame(0.6f);
        EXPECT_TRUE(labelsOn(level_->getMap()).empty()) << "gone after a second";
    }
    // A missing pickup must be ignored. There is nothing to compare, and getting past the call is
    // the check.
    player->triggerBonus(nullptr, true);
}

TEST_F(PlayerTest, TheBonusesEffects) {
    Player* player = alivePlayer({96, 96});
    player->setLives(2);
    // The bonuses are triggered as bought ones, so their effects appear without the score and
    // dollars that a pickup would add.
    player->triggerBonus(Bonus::create(BonusType::Tank), false);
    EXPECT_EQ(player->getLives(), 3);
    player->triggerBonus(Bonus::create(BonusType::Ship), false);
    EXPECT_TRUE(player->getAmphibious());

    // The grenade: every enemy explodes, and nothing is credited.
    Enemy* first = listedEnemy({300, 300});
    Enemy* second = listedEnemy({200, 300});
    const int score = player->getScore();
    const int wallet = dollars();
    // Enemies destroyed by the grenade go through the same Exploding state as shot ones, but the
    // score, the dollars, the defeated count and the labels all stay as they were.
    player->triggerBonus(Bonus::create(BonusType::Grenade), false);
    EXPECT_EQ(first->getStateLive(), TankState::Exploding);
    EXPECT_EQ(second->getStateLive(), TankState::Exploding);
    EXPECT_EQ(player->getScore(), score);
    EXPECT_EQ(dollars(), wallet);
    EXPECT_EQ(level_->getNumberOfDefeatedEnemies(kBasicKind), 0);
    EXPECT_TRUE(labelsOn(level_->getMap()).empty());

    // Small: half size for 20 s; a second one 10 s later does not stretch the first one's time.
    player->triggerBonus(Bonus::create(BonusType::Small), false);
    EXPECT_TRUE(player->getShrink());
    director_->stepFrame(kStep);
    director_->stepFrame(0.3f);
    EXPECT_FLOAT_EQ(player->getScale(), 0.5f);
    // The first bonus has run for about 10 s here. The second one comes now, and 10.05 s later the
    // first one's 20 s are over and the tank grows back. Had the second restarted the time, it
    // would stay small until about 30 s.
    director_->stepFrame(9.7f);
    player->triggerBonus(Bonus::create(BonusType::Small), false);
    director_->stepFrame(10.05f);
    EXPECT_FALSE(player->getShrink()) << "20 s after the first";
    director_->stepFrame(0.3f);
    EXPECT_FLOAT_EQ(player->getScale(), 1.f);
}

TEST_F(PlayerTest, TheShovelBuildsSteelThatBlinksThenTurnsBackToBrick) {
    Player* player = alivePlayer({96, 96});
    level_->buildFortress(TileType::Brick);
    // A tile is laid on the second wall layer over the brick, so that the check below can show
    // that building steel clears that layer too.
    level_->getMap()->getLayer("Terrain-1-z")->setTileGID(35, engine::Vec2(22, 50));
    // The size is taken after the test's own tile changes. An equal size at the end shows that
    // neither the steel nor the return to brick was logged.
    const auto edits = level_->getMap()->getEditLog().size();
    player->triggerBonus(Bonus::create(BonusType::Shovel), false);
    for (const FortressTile& tile : kSteelFortress) {
        EXPECT_EQ(wallGid(tile), static_cast<std::uint32_t>(tile.gid))
            << tile.column << ", " << tile.layerRow;
    }
    EXPECT_EQ(level_->getMap()->getLayer("Terrain-1-z")->getTileGIDAt(engine::Vec2(22, 50)), 0u)
        << "cracks go";
    EXPECT_EQ(level_->getMap()->whatTileIs(GameCell{22, 0}), TileType::Steel);

    director_->stepFrame(kStep);
    director_->stepFrame(10.f);
    engine::Sprite* tile = level_->getMap()->getLayer("Terrain-1")->getTileAt(engine::Vec2(22, 51));
    ASSERT_NE(tile, nullptr);
    bool hidden = false;
    // About 10 s have passed, and the loop samples the next 1.2 s every 0.1 s. A single sample
    // might fall in a visible phase, so one hidden sample among the twelve is enough. The last
    // second then takes the total to about 12.2 s, past the end of the steel at 12 s.
    for (int i = 0; i < 12; ++i) {
        director_->stepFrame(0.1f);
        hidden = hidden || !tile->isVisible();
    }
    EXPECT_TRUE(hidden) << "blinking in the last 2 s";
    director_->stepFrame(1.f);
    for (const FortressTile& brick : kBrickFortress) {
        EXPECT_EQ(wallGid(brick), static_cast<std::uint32_t>(brick.gid));
    }
    EXPECT_EQ(level_->getMap()->getEditLog().size(), edits) << "the fortress is no edit of the stage";
}

TEST_F(PlayerTest, TheTimerFreezesEnemiesAndTheSpawnerForTenSeconds) {
    OpenLevel* level = level_;
    int spawnerTicks = 0;
    // An interval of 0 calls the counter on every frame the spawner is active, so a count that
    // stands still means the spawner is paused.
    level->spawner()->schedule([&spawnerTicks](float) { ++spawnerTicks; }, 0.f, "tick");
    Enemy* early = listedEnemy({300, 300});
    Player* player = alivePlayer({96, 96});
    player->triggerBonus(Bonus::create(BonusType::Timer), false);
    EXPECT_TRUE(early->getPaused());
    EXPECT_FLOAT_EQ(level_->getRemainTimeFreez(), 10.f);
    director_->stepFrame(kStep);
    // The count is read after the freeze has begun, so ticks from before it do not matter. It must
    // be the same about 5 s later and grow again once the freeze is over.
    const int ticks = spawnerTicks;
    director_->stepFrame(4.f);
    // This enemy arrives about 4 s into the freeze. It must be paused as well, but for the
    // remaining 6 s and not for 10 s of its own: both enemies are free at about 10.1 s.
    Enemy* late = listedEnemy({200, 300});
    director_->stepFrame(1.f);
    EXPECT_TRUE(late->getPaused()) << "arrived during the freeze";
    EXPECT_EQ(spawnerTicks, ticks);
    for (int i = 0; i < 5; ++i) {
        director_->stepFrame(1.f);
    }
    director_->stepFrame(0.1f);
    EXPECT_EQ(level_->getRemainTimeFreez(), 0.f);
    EXPECT_FALSE(early->getPaused());
    EXPECT_FALSE(late->getPaused()) << "paused only until the freeze ends";
    director_->stepFrame(kStep);
    EXPECT_GT(spawnerTicks, ticks);

    // A freeze of no length must not leave the enemies paused with nothing to release them. The
    // toggle after it works without a timer, so it holds until it is switched back.
    level_->applyBonusTimer(0.f);
    EXPECT_FALSE(early->getPaused());
    level_->toggleEnemyFreeze(true);
    EXPECT_TRUE(early->getPaused());
    level_->toggleEnemyFreeze(false);
    EXPECT_FALSE(early->getPaused());
}

// ---------------------------------------------------------------------------------------------
// kill credit

TEST_F(PlayerTest, AKillOfflineCreditsScoreDollarsTextAndTheDefeatedCountOnce) {
    Player* player = alivePlayer({96, 96});
    Enemy* enemy = listedEnemy({200, 200});
    const int reward = enemy->getReward();
    ASSERT_EQ(reward, 50);
    const int wallet = dollars();
    // The first hit destroys the enemy. The second hit and the direct explode reach a tank that is
    // already exploding, and neither may credit the kill again: 50 is added once, not three times.
    enemy->bulletImpact(false, 5, enemy, player);
    enemy->bulletImpact(false, 5, enemy, player);
    enemy->explode(player, false);
    EXPECT_EQ(player->getScore(), reward);
    EXPECT_EQ(dollars() - wallet, reward);
    EXPECT_EQ(level_->getNumberOfDefeatedEnemies(kBasicKind), 1);
    const auto labels = labelsOn(level_->getMap());
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->getString(), "$50");
    EXPECT_EQ(labels[0]->getPosition(), engine::Vec2(200, 200));
    EXPECT_EQ(labels[0]->getTTFConfig().fontSize, 9.f);
    director_->stepFrame(0.5f);
    director_->stepFrame(0.6f);
    EXPECT_TRUE(labelsOn(level_->getMap()).empty());

    // No killer, or no score wanted: nothing.
    Enemy* other = listedEnemy({300, 200});
    // The second argument asks for an explosion without credit, even though a killer is given. The
    // next call is the other way round: credit is wanted but there is no killer to receive it.
    other->explode(player, true);
    Enemy* third = listedEnemy({300, 300});
    third->explode(nullptr, false);
    EXPECT_EQ(player->getScore(), reward);
    EXPECT_EQ(level_->getNumberOfDefeatedEnemies(kBasicKind), 1);
}

// Adds a connector and an online mode to the player's fixture, with this client as user 7. Unlike
// the online bullet tests it keeps the level that the base fixture made, and what it looks at is
// the tank's own calls. Tests that need the duel change the mode themselves.
class OnlinePlayerTest : public PlayerTest {
public:
    static constexpr int kMe = 7;
    static constexpr int kPartner = 8;

    // The mode is Companion unless a test changes it. The user id set on the connector is what a
    // tank's own id is held against to tell whether this client owns it, so tankOf must give each
    // tank its id before it is used.
    void SetUp() override {
        PlayerTest::SetUp();
        ClientTestControl::SetEndpointOverride("127.0.0.1", 1);
        ServerConnector::CreateInstance();
        ServerConnector::GetInstance()->myUserId = kMe;
        DataManager::getInstance().getGameInfo()->mode = GameMode::Companion;
    }
    void TearDown() override {
        ClientTestControl::StopRecording();
        ServerConnector::DestroyInstance();
        ClientTestControl::ClearEndpointOverride();
        PlayerTest::TearDown();
    }
    // Each use gives only the requests made inside the call, so several can follow one another in
    // a test without adding up.
    std::vector<RecordedRequest> sentDuring(const std::function<void()>& call) {
        ClientTestControl::StartRecording();
        call();
        auto sent = ClientTestControl::Recorded();
        ClientTestControl::StopRecording();
        return sent;
    }
    Player* tankOf(int id, const engine::Vec2& position, std::int64_t slot) {
        Player* player = alivePlayer(position, slot);
        player->setId(id);
        return player;
    }
};

TEST_F(OnlinePlayerTest, InTheDuelOnlyTheKillersClientAddsPointsAndSendsTheTotal) {
    DataManager::getInstance().getGameInfo()->mode = GameMode::PvP;
    Player* mine = tankOf(kMe, {96, 96}, 0);
    Player* partner = tankOf(kPartner, {300, 96}, 1);
    const int wallet = dollars();

    Enemy* enemy = listedEnemy({200, 200});
    // The duel counts points in place of score and dollars, which stay untouched to the end of
    // this test. An enemy is worth 1 point.
    auto sent = sentDuring([&] { enemy->explode(mine, false); });
    EXPECT_EQ(mine->getPoint(), 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, "c_p_u");
    EXPECT_EQ(sent[0].params->GetInt("k_v"), 1);

    sent = sentDuring([&] { partner->explode(mine, false); });
    EXPECT_EQ(mine->getPoint(), 6) << "a player's tank is worth 5";
    ASSERT_EQ(sent.size(), 1u);
    // The message carries the new total and not the gain: 1 for the enemy plus 5 for the partner's
    // tank makes 6.
    EXPECT_EQ(sent[0].params->GetInt("k_v"), 6);

    Enemy* theirs = listedEnemy({200, 300});
    sent = sentDuring([&] { theirs->explode(partner, false); });
    EXPECT_TRUE(sent.empty()) << "the partner's client credits the partner";
    EXPECT_EQ(partner->getPoint(), 0);
    EXPECT_EQ(mine->getScore(), 0);
    EXPECT_EQ(dollars(), wallet);
}

TEST_F(OnlinePlayerTest, ThePositionGoesOutFromTheOwnersClientOnlyEvenWhenTheStandStillIsIgnored) {
    // The tile is laid where the tank stands: at 8 points a cell, column and row 12 begin at 96.
    // Moving on it is what sets the tank sliding further down.
    putTile("Terrain-0", 12, 12, 96);
    Player* mine = tankOf(kMe, {96, 96}, 0);
    Player* partner = tankOf(kPartner, {300, 300}, 1);
    EXPECT_TRUE(sentDuring([&] { partner->setNextMove(Direction::Up); }).empty());

    auto sent = sentDuring([&] { mine->setNextMove(Direction::Up); });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, "cmd_player_update_position");
    const auto& params = *sent[0].params;
    EXPECT_EQ(params.GetKeys(), (std::vector<std::string>{"delta_time", "id", "x", "y", "dir"}));
    EXPECT_EQ(params.GetType("delta_time"), Sfs2X::SFSDataType::Long);
    EXPECT_EQ(params.GetInt("id"), kMe);
    EXPECT_EQ(params.GetFloat("x"), 96.f);
    EXPECT_EQ(params.GetInt("dir"), 0);

    mine->move(Direction::Up, kStep);
    ASSERT_TRUE(mine->getSliding());
    // While the tank slides, the wish to stand still is not taken, so the direction sent is still
    // 0, the same as for Up before. The position goes out all the same, so the other client keeps
    // following the slide.
    sent = sentDuring([&] { mine->setNextMove(Direction::None); });
    ASSERT_EQ(sent.size(), 1u) << "sent though ignored";
    EXPECT_EQ(sent[0].params->GetInt("dir"), 0);

    // A tank that is exploding takes no new move and reports no position, even on its owner's
    // client.
    mine->setStateLive(TankState::Exploding);
    EXPECT_TRUE(sentDuring([&] { mine->setNextMove(Direction::Left); }).empty());
}

TEST_F(OnlinePlayerTest, OnlyTheOwnersClientPicksUpAnnouncingItFirstAndReadsInput) {
    // The partner's tank drives up against the pickup first, and it has to stay active. The own
    // tank then does the same from the same spot, so ownership is the one difference between the
    // two outcomes.
    Player* partner = tankOf(kPartner, {96, 96}, 1);
    Bonus* pickup = pickupAt(BonusType::Money1000, {96, 120});
    auto sent = sentDuring([&] { partner->move(Direction::Up, kStep); });
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(pickup->getActive()) << "its pickups arrive as messages";

    Player* mine = tankOf(kMe, {96, 96}, 0);
    sent = sentDuring([&] { mine->move(Direction::Up, kStep); });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, "cmd_u_apply_bonus");
    EXPECT_EQ(sent[0].params->GetInt("k_u_b_t"), static_cast<int>(BonusType::Money1000));
    EXPECT_TRUE(sent[0].params->GetBool("k_bgs"));
    EXPECT_EQ(sent[0].params->GetInt("key_user_id"), kMe);
    EXPECT_FALSE(pickup->getActive());
    EXPECT_EQ(mine->getScore(), 1000);

    for (const char* set : {"dpad", "joystick"}) {
        // The HUD's stick and button are built from these pictures, so they are put in the cache
        // before the layer is created.
        fortara_test::addSolidFrame(std::string(set) + "-bg.png", 128, 128);
        fortara_test::addSolidFrame(std::string(set) + "-circle.png", 64, 64);
    }
    fortara_test::addSolidFrame("action1Up.png", 55, 55);
    auto* hud = HUDLayer::create();
    ASSERT_NE(hud, nullptr);
    scene_->addChild(hud);
    // Both tanks get handlers on the same HUD, so the same push of the stick to the left reaches
    // both. Only the owner's tank may turn it into a move.
    partner->setInputHandler(InputHandler::create(partner, hud));
    mine->setInputHandler(InputHandler::create(mine, hud));
    hud->getJoystick()->updateVelocity(engine::Vec2(-0.9f, 0.f) * hud->getJoystick()->getJoystickRadius());
    partner->update(kStep);
    mine->update(kStep);
    EXPECT_EQ(partner->getNextMove(), Direction::None) << "driven by its messages alone";
    EXPECT_EQ(mine->getNextMove(), Direction::Left);
}

// ---------------------------------------------------------------------------------------------
// shield and bonuses' end

TEST_F(PlayerTest, TheShieldLastsItsTimeRedInItsLastSecondAndRestartsOnANewCall) {
    Player* player = spawnedPlayer({96, 96});
    engine::Sprite* picture = player->getShieldSprite();
    ASSERT_TRUE(player->getShield()) << "3 s after the spawn";
    EXPECT_TRUE(picture->isVisible());
    // The spawn shield lasts 3 s and turns red for its last one. At 2.1 s it is red, and at 3.1 s
    // both the flag and the picture are gone.
    director_->stepFrame(2.1f);
    EXPECT_EQ(picture->getColor(), engine::Color3B::RED);
    director_->stepFrame(1.f);
    EXPECT_FALSE(player->getShield());
    EXPECT_FALSE(picture->isVisible());

    player->triggerBonus(Bonus::create(BonusType::Helmet), false);
    director_->stepFrame(kStep);
    EXPECT_EQ(picture->getColor(), engine::Color3B::WHITE);
    director_->stepFrame(5.f);
    // The new call comes about 5 s into the helmet's 10 s. At 8.8 s after it the picture is still
    // white, at 9.1 s it is red and at 10.1 s it is over. Had the first run gone on, the shield
    // would have ended long before the first of these checks.
    player->shield(10.f);  // a new helmet restarts the whole sequence
    director_->stepFrame(kStep);
    director_->stepFrame(8.8f);
    EXPECT_TRUE(player->getShield());
    EXPECT_EQ(picture->getColor(), engine::Color3B::WHITE);
    director_->stepFrame(0.3f);
    EXPECT_EQ(picture->getColor(), engine::Color3B::RED);
    director_->stepFrame(1.f);
    EXPECT_FALSE(player->getShield());

    player->setStateLive(TankState::Exploding);
    player->shield(10.f);
    EXPECT_FALSE(player->getShield()) << "only when alive";
}

TEST_F(PlayerTest, RemovingBonusesResetsTheRunsItemsAndBoughtBoostersApplyOnlyThoseNotKept) {
    // The saved values are set away from their defaults first, so that the reset to 0, false and 1
    // can be seen. The same goes for the tank's own flags and scale.
    qv::set<saved::SuperPowerLevel>(3);
    qv::set<saved::Amphibious>(true);
    qv::set<saved::BulletsInFlight>(4);
    Player* player = alivePlayer({96, 96});
    player->setAmphibious(true);
    player->setShrink(true);
    player->setScale(0.5f);
    // The explosion is what takes the run's items away, both the saved ones and those on the tank.
    // The flags change at once, while the scale needs some frames to return to 1.
    player->explode(nullptr, false);
    EXPECT_EQ(qv::get<saved::SuperPowerLevel>(), 0u);
    EXPECT_FALSE(qv::get<saved::Amphibious>());
    EXPECT_EQ(qv::get<saved::BulletsInFlight>(), 1u);
    EXPECT_FALSE(player->getAmphibious());
    EXPECT_FALSE(player->getShrink());
    director_->stepFrame(kStep);
    director_->stepFrame(0.3f);
    EXPECT_FLOAT_EQ(player->getScale(), 1.f);

    // The exploding tank is taken off the list so that the boosters are tried on a new one, with
    // no score and none of the old items.
    level_->getPlayers().clear();
    Player* fresh = alivePlayer({96, 96});
    auto& bought = Preferences::getInstance().getBoughtBonuses();
    // The third value marks a booster as kept for later. The Tank and the Ship are applied and
    // leave the list, while the Timer and the Grenade stay in it in their old order.
    bought = {{"a", BonusType::Tank, false, 1},
              {"b", BonusType::Timer, true, 2},
              {"c", BonusType::Ship, false, 3},
              {"d", BonusType::Grenade, true, 4}};
    const int lives = fresh->getLives();
    const int wallet = dollars();
    fresh->applyBoughtBonuses();
    EXPECT_EQ(fresh->getLives(), lives + 1);
    EXPECT_TRUE(fresh->getAmphibious());
    EXPECT_EQ(level_->getRemainTimeFreez(), 0.f) << "kept for later";
    ASSERT_EQ(bought.size(), 2u);
    EXPECT_EQ(bought[0].itemId, "b");
    EXPECT_EQ(bought[1].itemId, "d");
    EXPECT_EQ(fresh->getScore(), 0) << "a bought booster adds nothing";
    EXPECT_EQ(dollars(), wallet);
    // The list is a reference into the shared preferences, which outlive this test, so the two
    // boosters that were kept are removed by hand.
    bought.clear();
}

// ---------------------------------------------------------------------------------------------
// auto-play

TEST_F(PlayerTest, AutoPlayFacesAndShootsTheFirstEnemyItsProbesFind) {
    Player* player = alivePlayer({96, 96});
    player->setShootRate(0);
    Enemy* right = listedEnemy({300, 96});
    Enemy* below = listedEnemy({96, 30});
    right->setCannotMoveThrough();
    below->setCannotMoveThrough();
    // A fixed seed makes whatever auto-play draws from std::rand come out the same in each run.
    std::srand(5);
    // One enemy stands level with the tank on the right and the other straight below, so probes to
    // both sides would succeed. The order of the probes decides, and one call both turns the tank
    // and fires one bullet that way.
    EXPECT_EQ(player->getMoveDecision(), Direction::Right) << "left, then right, before down";
    EXPECT_EQ(player->getDirection(), Direction::Right);
    ASSERT_EQ(level_->getBullets().size(), 1u);
    EXPECT_EQ(level_->getBullets()[0]->getDirection(), Direction::Right);
    EXPECT_EQ(labelsOn(level_->getMap()).size(), 0u);
    std::size_t children = level_->getMap()->getChildrenCount();
    player->hasEnemyAhead(Direction::Up);
    EXPECT_EQ(level_->getMap()->getChildrenCount(), children) << "the probe is taken away";

    // Water ahead stops a probe, also for an amphibious tank.
    right->setPosition({96, 300});
    below->setPosition({400, 400});
    player->setDirection(Direction::Up);
    player->setAmphibious(true);
    EXPECT_TRUE(player->hasEnemyAhead(Direction::Up));
    for (int column = 0; column < kMapCells; ++column) {
        // The row is filled over the full width so that no gap lets the probe through. At 8 points
        // a cell, row 20 begins at 160, between the tank at 96 and the enemy at 300.
        putTile("Terrain-0", column, 20, 192);
    }
    EXPECT_FALSE(player->hasEnemyAhead(Direction::Up));
    player->setPosition({96, 144});  // the water row just ahead
    // The obstacle check reports the water even for an amphibious tank, and the probes rely on
    // that. Driving makes the exception itself, so the move goes through although this check says
    // true.
    EXPECT_TRUE(player->isIntersectWithObstacles(player->getPosition()));
    player->move(Direction::Up, kStep);
    EXPECT_GT(player->getPositionY(), 144.f) << "it still drives across";
}

// A probe is the box of the bullet the tank would fire now: its picture as the cache holds it
// and the tank's scale, each time; and it takes the id such a bullet would.
TEST_F(PlayerTest, AProbeIsTheBoxOfTheBulletTheTankWouldFireNow) {
    Player* player = alivePlayer({96, 96});
    player->setDirection(Direction::Up);
    Enemy* enemy = listedEnemy({120, 300});  // its side 4 points right of a narrow bullet's
    enemy->setCannotMoveThrough();
    // The name of the picture depends on the tank's super powers. Frames added under that same
    // name replace the one a new bullet would use, which is how the cases change the bullet's
    // width.
    const std::string picture = Bullet::tankPicture(player->getSuperPowers());
    const struct {
        const char* what;
        int pictureWidth;  // 0: as it is
        float scale;
        bool found;
    } cases[] = {
        {"the narrow picture", 0, 1.f, false},
        {"a wide picture put in the cache", 24, 1.f, true},
        {"the wide picture at half size", 0, 0.5f, false},
        {"a wide picture again", 26, 1.f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.pictureWidth > 0) {
            fortara_test::addSolidFrame(picture, c.pictureWidth, 8);
        }
        player->setScale(c.scale);
        // Reading the counter takes an id itself. If this call gives n, the probe takes n + 1 and
        // the next call gives n + 2; a difference of 1 would mean the probe took none.
        const std::uint32_t before = Utils::generateID();
        EXPECT_EQ(player->hasEnemyAhead(Direction::Up), c.found);
        EXPECT_EQ(Utils::generateID(), before + 2) << "one id for the probe";
    }
}

TEST_F(PlayerTest, AutoPlayHoldsItsShotWithTheBaseAheadAndWhilePaused) {
    Player* player = alivePlayer({208, 96});
    player->setShootRate(0);
    player->setAutoPlay(true);
    std::srand(11);
    // The count starts from an empty list each time. The tank is turned down again before every
    // tick, as auto-play may have turned it away, and the clock moves 10 ms so that shots can
    // follow one another.
    const auto shotsIn = [&](int ticks) {
        level_->getBullets().clear();
        for (int i = 0; i < ticks; ++i) {
            player->setDirection(Direction::Down);
            player->autoPlayTick();
            advanceMs(10);
        }
        return level_->getBullets().size();
    };
    // Without a base the tank does fire in 20 ticks. This has to be shown first, or the zeros
    // below would prove nothing about what holds the shots back.
    EXPECT_GT(shotsIn(20), 0u);
    castleAt({208, 16});
    EXPECT_TRUE(player->hasCastleAhead(Direction::Down));
    EXPECT_FALSE(player->hasCastleAhead(Direction::Left));
    EXPECT_EQ(shotsIn(20), 0u);
    // The base is taken away again, so that the two checks that follow depend on the pause and on
    // the auto-play switch alone, each tried with the other one out of the way.
    level_->placeCastle(nullptr);
    player->setPaused(true);
    EXPECT_EQ(shotsIn(20), 0u);
    player->setPaused(false);
    player->setAutoPlay(false);
    EXPECT_EQ(shotsIn(20), 0u) << "a tick does nothing with auto-play off";
}

TEST_F(PlayerTest, TheMarkedEnemyNearTheBaseIsLookedUpBeforeItIsTouched) {
    Player* player = alivePlayer({96, 96});
    Enemy* near = listedEnemy({100, 150});
    listedEnemy({200, 300});
    // The search marks its find by colouring it red, and the tank remembers it for the next call.
    // The enemy at 200 by 300 is listed as well but too far off to be chosen.
    EXPECT_EQ(player->findEnemyCloseToCastle(), near);
    EXPECT_EQ(near->getColor(), engine::Color3B::RED);
    // The level drops it (and frees it when nothing else holds it).
    level_->getEnemies().erase(level_->getEnemies().begin());
    near->removeFromParent();
    EXPECT_EQ(player->findEnemyCloseToCastle(), nullptr);
    Enemy* next = listedEnemy({50, 100});
    EXPECT_EQ(player->findEnemyCloseToCastle(), next);
    // This time the marked enemy is still listed but has moved away. The search returns nothing,
    // and since the enemy can still be touched its colour is set back to white.
    next->setPosition({50, 250});
    EXPECT_EQ(player->findEnemyCloseToCastle(), nullptr) << "moved away: let go";
    EXPECT_EQ(next->getColor(), engine::Color3B::WHITE);
}

}  // namespace
}  // namespace fortara::testing
