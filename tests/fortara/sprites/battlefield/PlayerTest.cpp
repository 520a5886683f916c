// The player's tank on a level: its stats from the owned-tank table and the remote modifiers,
// its making, one movement step against tiles, the base and enemies, the slide on ice, and the
// commands of its input handler.
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "PlayerFixture.h"
#include "scenes/HUDLayer.h"
#include "sprites/HealthBar.h"
#include "sprites/input/InputHandler.h"

namespace fortara::testing {
namespace {

// The second owned level passed in SetUp gives a speed of 52, which the first modifier multiplies
// (52 x 1.5 = 78), while the second divides the shoot rate (950 / 2 = 475). Zero, negative, NaN
// and infinite modifiers give the same stats as 1.0, so a bad remote value can neither stop nor
// reverse a tank. Bullet speed stays 190 whatever the modifiers.
TEST_F(PlayerTest, StatsComeFromTheOwnedLevelsAndTheModifiersWhereTheseArePositiveNumbers) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double speed;
        double rate;
        int moveSpeed;
        int shootRate;
    } rows[] = {
        {1.0, 1.0, 52, 950},   {1.5, 1.0, 78, 950}, {1.0, 2.0, 52, 475}, {0.0, 0.0, 52, 950},
        {-1.0, -1.0, 52, 950}, {nan, nan, 52, 950}, {inf, inf, 52, 950},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.speed << " / " << row.rate);
        setModifiers(row.speed, row.rate);
        Player* player = newPlayer({100, 100});
        EXPECT_EQ(player->getHealth(), 3);
        EXPECT_EQ(player->getMaxHealth(), 3);
        EXPECT_EQ(player->getSuperPowers(), 1);
        EXPECT_EQ(player->getMoveSpeed(), row.moveSpeed);
        EXPECT_EQ(player->getShootRate(), row.shootRate);
        EXPECT_EQ(player->getBlSpeed(), 190);
        // Every row plays owned tank 0, and a tank already listed is not listed twice, so the list
        // is emptied for the next row's player to get in.
        level_->getPlayers().clear();
    }
}

// Covers two kinds of damage in one entry: a level of the wrong type and a level that is absent.
// Each falls back to the starting value of that same tank, index 4. No modifier is set here, so
// ModifierConfig answers 1.0 and the expected speed is the plain per-level formula.
TEST_F(PlayerTest, ADamagedOwnedEntryPlaysAtTheTanksStartingLevels) {
    nlohmann::json table = SavedTables::firstRunTankOwners();
    table[4]["Speed"] = "fast";
    table[4].erase("Power");
    qv::set<saved::TankOwners>(table.dump());
    Player* player = newPlayer({100, 100}, 4);
    EXPECT_EQ(player->getMoveSpeed(), Player::kSpeedPerLevel * TankStartSpeed[4] + Player::kBaseSpeed);
    EXPECT_EQ(player->getSuperPowers(), TankStartPower[4]);
}

TEST_F(PlayerTest, ANewTankFacesUpJoinsTheLevelOnceAndWearsAGreenBar) {
    Player* player = newPlayer({144, 16}, 21);
    EXPECT_EQ(player->getIndexTank(), 0) << "a kind out of range plays as tank 0";
    EXPECT_EQ(player->getDirection(), Direction::Up) << "created facing left";
    EXPECT_EQ(player->getSide(), Side::Player);
    EXPECT_EQ(player->getPosition(), engine::Vec2(144, 16));
    ASSERT_EQ(level_->getPlayers().size(), 1u);
    // The second tank of index 0 is still created and added to the map; only its entry in the
    // level's list is refused. Tests that need a fresh listed tank therefore clear the list first.
    Player* again = newPlayer({200, 16}, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(level_->getPlayers().size(), 1u) << "the same owned tank is not listed twice";

    // The zero-length update starts the spawn without moving the tank, and the frame after it lets
    // the spawn's action finish. The picture and the bar are checked only once the tank is alive.
    player->update(0.f);
    director_->stepFrame(kStep);
    ASSERT_EQ(player->getStateLive(), TankState::Alive);
    EXPECT_TRUE(shows(*player, tankFrame(0, 0, 1)));
    ASSERT_NE(player->getHealthBar(), nullptr);
    EXPECT_EQ(player->getHealthBar()->getCurrentProgress()->getColor(), engine::Color3B(0, 150, 0));
    Enemy* enemy = aliveEnemy({300, 300});
    enemy->setupSprite();
    ASSERT_NE(enemy->getHealthBar(), nullptr);
    EXPECT_EQ(enemy->getHealthBar()->getCurrentProgress()->getColor(), engine::Color3B::RED);
}

TEST_F(PlayerTest, TheWalkOverPlayersTanksFindsOtherAliveOnesThatOverlapStrictly) {
    Player* player = alivePlayer({100, 100});  // box 84..116 each way
    Enemy* enemy = aliveEnemy({300, 300});
    // The rectangle passed in is what gets tested, not the enemy's own box, so the enemy can stand
    // far off at (300, 300). Here 110..120 overlaps the player's 84..116, while the next rectangle
    // starts exactly at 116 and shares only an edge.
    EXPECT_TRUE(enemy->hasPlayerCollision({110, 110, 10, 10}));
    EXPECT_FALSE(enemy->hasPlayerCollision({116, 100, 10, 10})) << "touching only";
    EXPECT_FALSE(player->hasPlayerCollision({110, 110, 10, 10})) << "not itself";
    // The player's box ends at x 116, so a 32-wide tank centred near 130 overlaps it. Turning
    // normally aligns a tank, but here the position has to stay at exactly 130.
    enemy->setPosition({130, 100});
    enemy->rotate(Direction::Up, true);
    EXPECT_EQ(enemy->getPosition(), engine::Vec2(130, 100)) << "no snap onto a player's tank";

    // A kamikaze tank's touch deals its power, unless the shield is up.
    enemy->setSide(Side::Kamikaze);
    // From here hasPlayerCollision is more than a query: for a kamikaze tank each call that finds
    // an unshielded player takes health, so the order and number of calls matter. The shielded
    // call still reports the overlap but leaves health at 3; the next one takes it to 2.
    enemy->setSuperPowers(1);
    player->setShield(true);
    EXPECT_TRUE(enemy->hasPlayerCollision({110, 110, 10, 10}));
    EXPECT_EQ(player->getHealth(), 3);
    player->setShield(false);
    EXPECT_TRUE(enemy->hasPlayerCollision({110, 110, 10, 10}));
    EXPECT_EQ(player->getHealth(), 2);
    EXPECT_EQ(player->getStateLive(), TankState::Alive);
    // A power far above the 2 health left moves the player from Alive to Exploding. The same
    // rectangle then finds nothing, so a tank that is blowing up is not hit again.
    enemy->setSuperPowers(1000);
    EXPECT_TRUE(enemy->hasPlayerCollision({110, 110, 10, 10}));
    EXPECT_EQ(player->getStateLive(), TankState::Exploding);
    EXPECT_FALSE(enemy->hasPlayerCollision({110, 110, 10, 10})) << "only alive tanks";
}

// One step of a tank at (96, 96) (cell 12, 12) heading up, with something in front of it.
TEST_F(PlayerTest, OneStepAgainstWhatLiesAhead) {
    // Speed 52 over one frame of 1/60 s is about 0.867. At y 96 the 32-high tank reaches up to
    // 112, just where game row 14 begins, so even this small step takes its box into the tile
    // ahead.
    const float distance = 52.f * kStep;
    const struct {
        const char* what;
        const char* layer;  // a tile in the front row (game row 14), or none
        std::uint32_t gid;
        bool amphibious;
        bool moves;
    } rows[] = {
        {"empty ground", nullptr, 0, false, true}, {"brick", "Terrain-1", 33, false, false},
        {"steel", "Terrain-1", 129, false, false}, {"the second wall", "Terrain-1-a", 5, false, false},
        {"water", "Terrain-0", 192, false, false}, {"water, amphibious", "Terrain-0", 192, true, true},
        {"cover", "Terrain-2", 5, false, true},    {"ice", "Terrain-0", 96, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row gets its own tank, and the emptied list lets it take the place of the one
        // before, which has the same owned index.
        level_->getPlayers().clear();
        Player* player = alivePlayer({96, 96});
        player->setAmphibious(row.amphibious);
        if (row.layer != nullptr) {
            putTile(row.layer, 11, 14, row.gid);
        }
        player->move(Direction::Up, kStep);
        EXPECT_FLOAT_EQ(player->getPositionY(), row.moves ? 96.f + distance : 96.f);
        if (row.layer != nullptr) {
            // Gid 0 empties the cell again. Left in place, this row's tile would also stand in
            // front of the tanks of the rows that follow.
            putTile(row.layer, 11, 14, 0);
        }
        player->removeFromParent();
    }
}

TEST_F(PlayerTest, TheBaseAndEnemiesThatCannotBeDrivenThroughBlock) {
    Player* player = alivePlayer({96, 96});
    castleAt({96, 126});
    player->move(Direction::Up, kStep);
    EXPECT_EQ(player->getPositionY(), 96.f) << "the base's box overlaps the target box";
    level_->placeCastle(nullptr);

    // The enemy's box starts at 128.5 - 16 = 112.5 and the tank's top is at 112, so they are apart
    // at first and one step of 0.867 makes them overlap. The same pair then shows both outcomes,
    // before and after setCannotMoveThrough.
    Enemy* enemy = listedEnemy({96, 128.5f});
    player->move(Direction::Up, kStep);
    EXPECT_GT(player->getPositionY(), 96.f) << "an enemy still driving in can be driven through";
    enemy->setCannotMoveThrough();
    const float before = player->getPositionY();
    player->move(Direction::Up, kStep);
    EXPECT_EQ(player->getPositionY(), before);

    // After a respawn over an enemy the tank may pass until it is clear of every enemy.
    player->setPosition({96, 110});
    player->setAllowMoveThroughEnemy(true);
    player->move(Direction::Up, kStep);
    EXPECT_GT(player->getPositionY(), 110.f);
    // An update of zero seconds runs the check for overlapping enemies without moving the tank. At
    // y 110 the tank's top is 126, above the enemy's lower edge at 112.5, so the permission stays;
    // at y 60 the top is 76 and the permission is withdrawn.
    player->update(0.f);
    EXPECT_TRUE(player->getAllowMoveThroughEnemy()) << "still overlapping";
    player->setPosition({96, 60});
    player->update(0.f);
    EXPECT_FALSE(player->getAllowMoveThroughEnemy());
    // The tank starts clear of the enemy with its top at 106. A full second aims at y 142, whose
    // box 126..158 overlaps the enemy's 112.5..144.5, and the whole move is refused rather than
    // shortened to the point of contact.
    player->setPosition({96, 90});
    player->move(Direction::Up, 1.f);
    EXPECT_EQ(player->getPositionY(), 90.f) << "blocked again";
}

// A one-second move covers 52, far more than the 10 left before each edge. Unlike a move into an
// obstacle, it is cut short: 390 + 52 = 442 becomes 400, which is the map's 416 less half the
// tank's 32.
TEST_F(PlayerTest, TheStepIsClampedAtTheFourEdgesAndTheBarDropsNearTheTop) {
    const struct {
        Direction heading;
        engine::Vec2 from;
        engine::Vec2 to;
    } rows[] = {
        {Direction::Up, {200, 390}, {200, 400}},
        {Direction::Right, {390, 200}, {400, 200}},
        {Direction::Down, {200, 26}, {200, 16}},
        {Direction::Left, {26, 200}, {16, 200}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.heading));
        level_->getPlayers().clear();
        Player* player = alivePlayer(row.from);
        player->setDirection(row.heading);
        player->move(row.heading, 1.f);
        EXPECT_EQ(player->getPosition(), row.to);
        player->removeFromParent();
    }
    // Shrunk, the clamp uses half the size.
    level_->getPlayers().clear();
    // Starting at 400, the limit for a full-size tank, shows that shrinking opens further room:
    // half of the 16 it now measures is 8, and 416 - 8 = 408.
    Player* small = alivePlayer({200, 400});
    small->setShrink(true);
    small->move(Direction::Up, 1.f);
    EXPECT_EQ(small->getPositionY(), 408.f);
    small->removeFromParent();

    level_->getPlayers().clear();
    Player* player = alivePlayer({200, 300});
    player->setupSprite();
    ASSERT_NE(player->getHealthBar(), nullptr);
    player->move(Direction::Up, kStep);
    EXPECT_FALSE(player->getHealthBar()->isLowered());
    // The threshold is 416 - 22.4 = 393.6. One step from 393 reaches about 393.87 and lowers the
    // bar, and the one-second move down ends near 341.87, which raises it again. The earlier step
    // from 300 stays well below the threshold.
    player->setPosition({200, 393});  // a target at 416 - 0.7 x 32 or above
    player->move(Direction::Up, kStep);
    EXPECT_TRUE(player->getHealthBar()->isLowered());
    player->move(Direction::Down, 1.f);
    EXPECT_FALSE(player->getHealthBar()->isLowered());
}

TEST_F(PlayerTest, ThePictureFollowsTheHeadingTheTrackAndASheetLoadedAgain) {
    level_->getPlayers().clear();
    Player* player = alivePlayer({200, 200});
    auto* cache = engine::SpriteFrameCache::getInstance();
    const auto nameOf = [player](Direction heading, int track) {
        char name[64];
        std::snprintf(name, sizeof name, TankFrameFormats[static_cast<std::size_t>(player->getIndexTank())].data(),
                      static_cast<int>(heading), track);
        return std::string(name);
    };
    engine::SpriteFrame* sheet = cache->getSpriteFrameByName(nameOf(Direction::Up, 1));
    ASSERT_NE(sheet, nullptr);
    // A picture of its own for each name, told apart by its place on the texture; the sheet's
    // are put back at the end.
    std::vector<std::pair<std::string, engine::RefPtr<engine::SpriteFrame>>> sheets;
    // The frame now in the cache is stored in a RefPtr before its name is given to the new one, so
    // it stays alive until it is put back. The new frame shares the sheet's texture and size and
    // differs only in x, which lets a texture rectangle identify it.
    const auto own = [&](Direction heading, int track, float x) {
        sheets.emplace_back(nameOf(heading, track), cache->getSpriteFrameByName(nameOf(heading, track)));
        engine::SpriteFrame* frame = engine::SpriteFrame::createWithTexture(
            sheet->getTexture(), engine::Rect(x, 0.f, sheet->getRect().size.width, sheet->getRect().size.height));
        cache->addSpriteFrame(frame, nameOf(heading, track));
        return frame;
    };
    engine::SpriteFrame* up1 = own(Direction::Up, 1, 1.f);
    engine::SpriteFrame* up2 = own(Direction::Up, 2, 2.f);
    engine::SpriteFrame* right1 = own(Direction::Right, 1, 3.f);
    player->setDirection(Direction::Up);
    player->setupSprite();
    EXPECT_EQ(player->getTextureRect(), up1->getRect());
    // Each step swaps the track between 1 and 2, so two steps return to the first picture. That
    // leaves the tank on track 1, the name replaced next.
    player->move(Direction::Up, kStep);
    EXPECT_EQ(player->getTextureRect(), up2->getRect()) << "the other track";
    player->move(Direction::Up, kStep);
    EXPECT_EQ(player->getTextureRect(), up1->getRect());

    // The same name now answers another picture.
    const engine::Rect elsewhere(4.f, 0.f, up1->getRect().size.width, up1->getRect().size.height);
    engine::RefPtr<engine::SpriteFrame> again(engine::SpriteFrame::createWithTexture(up1->getTexture(), elsewhere));
    cache->addSpriteFrame(again.get(), nameOf(Direction::Up, 1));
    // setupSprite has to look the frame up by name again, because a frame remembered from before
    // would still show x 1 instead of 4.
    player->setupSprite();
    EXPECT_EQ(player->getTextureRect(), elsewhere);
    player->setDirection(Direction::Right);
    player->setupSprite();
    EXPECT_EQ(player->getTextureRect(), right1->getRect());
    // The frame cache is shared by the whole process, so the one-off frames must not outlast this
    // test. The checks made after the replacement are EXPECTs, which do not return early, so this
    // loop is reached even when one fails.
    for (const auto& [name, frame] : sheets) {
        cache->addSpriteFrame(frame.get(), name);
    }
}

// Ice over game rows 8 to 20 under columns 8 to 16; the tank leaves it going up.
TEST_F(PlayerTest, ReleasedOnIceTheTankSlidesUntilHalfASecondAfterItsLastStepOverIce) {
    for (int column = 8; column <= 16; ++column) {
        for (int row = 8; row <= 20; ++row) {
            putTile("Terrain-0", column, row, 96);
        }
    }
    Player* player = alivePlayer({96, 96});
    player->setNextMove(Direction::Up);
    // Twelve frames at about 0.867 bring the tank to y 106.4, and the 60 frames of the later
    // one-second drive to about 158.4. That still rounds to row 20, so the tank is over ice when
    // the loop below starts.
    drive(player, 0.2f);
    ASSERT_TRUE(player->getSliding());
    player->setNextMove(Direction::None);  // the stick let go
    EXPECT_EQ(player->getNextMove(), Direction::Up) << "ignored while sliding";

    // Each step over ice restarts the end of the slide: driving on for 1 s does not end it.
    drive(player, 1.f);
    EXPECT_TRUE(player->getSliding());
    EXPECT_EQ(player->getNextMove(), Direction::Up);
    // Cell row 20 is the last ice under the tank: it is left once y rounds to row 21.
    float lastIceY = 0.f;
    float stoppedAt = 0.f;
    int framesOff = -1;
    // The position is read before the update because a step looks at the ice under the place it
    // starts from. framesOff is -1 until ice has been seen, goes back to 0 on each step over it
    // and counts up afterwards. Row 21 begins at y 164, where y / 8 = 20.5 rounds up. The limit of
    // 120 frames makes a slide that never ends fail the checks instead of hanging.
    for (int frame = 0; frame < 120 && player->getNextMove() == Direction::Up; ++frame) {
        const float y = player->getPositionY();
        player->update(kStep);
        if (std::lround(y / 8.f) <= 20) {
            lastIceY = y;
            framesOff = 0;
        } else if (framesOff >= 0) {
            ++framesOff;
        }
        director_->stepFrame(kStep);
        stoppedAt = player->getPositionY();
    }
    EXPECT_GT(lastIceY, 0.f);
    EXPECT_EQ(player->getNextMove(), Direction::None);
    EXPECT_FALSE(player->getSliding());
    // Half a second at 60 frames per second is 30; the tolerance of one allows for the frame in
    // which the timer runs out.
    EXPECT_NEAR(framesOff, 30, 1) << "half a second of steps off the ice";
    drive(player, 1.f);
    EXPECT_EQ(player->getPositionY(), stoppedAt) << "stopped until the next command";
    player->setNextMove(Direction::Right);
    drive(player, 0.1f);
    EXPECT_GT(player->getPositionX(), 96.f);
}

TEST_F(PlayerTest, AStepWithNoHeadingSlidesOnOnlyWhileSliding) {
    // One cell of ice is enough: 96 / 8 = 12 in both directions, so the cell under the tank's
    // centre decides whether it slides.
    putTile("Terrain-0", 12, 12, 96);
    Player* player = alivePlayer({96, 96});
    player->move(Direction::Up, kStep);
    ASSERT_TRUE(player->getSliding());
    const float y = player->getPositionY();
    player->setNextMoveWithoutSendPos(Direction::None);
    player->move(Direction::None, kStep);
    EXPECT_GT(player->getPositionY(), y) << "on along the current heading";
    // The slide needs longer than half a second, since the tank is still over the ice cell at
    // first. From about y 97.7 it takes three more steps to pass 100, where the row rounds to 13,
    // and 30 frames follow, which fits in the 36 driven here.
    drive(player, 0.6f);
    ASSERT_FALSE(player->getSliding());
    const float rest = player->getPositionY();
    player->move(Direction::None, kStep);
    EXPECT_EQ(player->getPositionY(), rest);
}

TEST_F(PlayerTest, TheStepRunsTheHandlersCommandsAfterMoving) {
    // The stick and button pictures are registered before the HUD is created, so that it finds its
    // frames by name.
    for (const char* set : {"dpad", "joystick"}) {
        fortara_test::addSolidFrame(std::string(set) + "-bg.png", 128, 128);
        fortara_test::addSolidFrame(std::string(set) + "-circle.png", 64, 64);
    }
    fortara_test::addSolidFrame("action1Up.png", 55, 55);
    auto* hud = HUDLayer::create();
    ASSERT_NE(hud, nullptr);
    scene_->addChild(hud);
    Player* player = alivePlayer({96, 96});
    player->setInputHandler(InputHandler::create(player, hud));
    // The stick is pushed mostly to the right with a little upward drift, and the larger component
    // decides: the command is Right, not Up.
    hud->getJoystick()->updateVelocity(engine::Vec2(0.9f, 0.1f) * hud->getJoystick()->getJoystickRadius());
    player->update(kStep);
    EXPECT_EQ(player->getNextMove(), Direction::Right);
    EXPECT_EQ(player->getPosition(), engine::Vec2(96, 96)) << "moved first, by the move it had";
    // The handler's command takes effect one update late: the first update only stored Right, and
    // this one moves by it.
    player->update(kStep);
    EXPECT_GT(player->getPositionX(), 96.f);
    // A centred stick becomes the command None. It is accepted at once because there is no ice
    // here; a sliding tank would keep its move.
    hud->getJoystick()->updateVelocity(engine::Vec2::ZERO);
    player->update(kStep);
    EXPECT_EQ(player->getNextMove(), Direction::None);
}

}  // namespace
}  // namespace fortara::testing
