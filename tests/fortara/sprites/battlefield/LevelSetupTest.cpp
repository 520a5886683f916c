// The level's set-up: the enemy composition and its sharing with the online data store, the
// stages that have none, the player's tank by mode, and what entering the scene puts on the field.
#include <algorithm>
#include <map>
#include <set>

#include "LevelSetupFixture.h"
#include "managers/Preferences.h"
#include "sprites/input/InputHandler.h"

namespace fortara::testing {
namespace {

TEST_F(LevelSetupTest, TheQueueHoldsEachSlotsCountOfItsKindShuffledToTheDifficultysTotal) {
    // The bot-table positions allowed on stage 1; the four kinds drawn must come from this list.
    const std::vector<std::int32_t> candidates = Preferences::getInstance().getListIndexBotWithLevel(1);
    // The difficulty sets how many enemies the stage sends. 7 is no known difficulty and gets the
    // same total as 2.
    const struct {
        std::int32_t difficulty;
        std::size_t total;
    } cases[] = {{0, 15}, {1, 20}, {2, 25}, {7, 25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.difficulty);
        // Saved before the level is made, because the level composes its enemies while it is being
        // created.
        qv::set<saved::ChosenDifficulty>(static_cast<Difficulty>(c.difficulty));
        // Lists left in the store by the previous case would be played again instead of a new
        // draw, with the old total.
        DataManager::getInstance().clearData();
        SetupLevel* level = SetupLevel::make(1, GameMode::Campaign);
        ASSERT_NE(level, nullptr);

        EXPECT_EQ(level->getTotalEnemies(), c.total);
        EXPECT_EQ(level->getNumberOfEnemiesLeft(), c.total);
        std::set<std::int32_t> distinct;
        std::map<std::int32_t, std::int32_t> expected;
        std::vector<std::int32_t> inSlotOrder;
        std::int32_t sum = 0;
        for (std::int32_t slot = 0; slot < 4; ++slot) {
            // The slot holds a position in the bot table, while the queue holds the IndexBot found
            // at that position. The two must not be compared directly.
            const std::int32_t kind = level->getEnemyIndex(slot);
            const std::int32_t count = level->getEnemyCount(slot);
            EXPECT_NE(std::find(candidates.begin(), candidates.end(), kind), candidates.end()) << kind;
            EXPECT_GE(count, 0);
            distinct.insert(kind);
            const std::int32_t indexBot = level->getBots()[static_cast<std::size_t>(kind)]["IndexBot"].get<int>();
            // Added up rather than set, so the count comes out right even when two positions carry
            // the same IndexBot.
            expected[indexBot] += count;
            inSlotOrder.insert(inSlotOrder.end(), static_cast<std::size_t>(count), indexBot);
            sum += count;
        }
        EXPECT_EQ(distinct.size(), 4u) << "four different bot-table positions";
        EXPECT_EQ(sum, static_cast<std::int32_t>(c.total));
        std::map<std::int32_t, std::int32_t> queued;
        for (std::int32_t kind : level->queue()) {
            ++queued[kind];
        }
        // Compared as counts per kind, which leaves the order out; the order is checked on the
        // next line against the plain slot by slot list.
        EXPECT_EQ(queued, expected);
        EXPECT_NE(listed(level->queue()), inSlotOrder) << "shuffled";

        // Stored for the level that follows.
        const DataManager& store = DataManager::getInstance();
        EXPECT_EQ(store.getEnemiesCount(), counts(*level));
        EXPECT_EQ(store.getEnemiesType(), kinds(*level));
        EXPECT_EQ(store.getEnemiesLeft(), listed(level->queue()));
    }
}

TEST_F(LevelSetupTest, APreviewDrawsAndStoresItsCompositionAndTheBattleAfterItPlaysIt) {
    SetupLevel* preview = SetupLevel::make(1, GameMode::None);
    ASSERT_NE(preview, nullptr);
    engine::TileMapLayer* ground = preview->getMap()->getLayer("Terrain-0");
    // A tile that the water animation would change in a battle, so finding it unchanged after five
    // seconds shows that none runs.
    ground->setTileGID(193, engine::Vec2(3, 3));
    scene_->addChild(preview);
    frames(5.f);

    EXPECT_TRUE(preview->getPlayers().empty());
    EXPECT_EQ(preview->getCastle(), nullptr);
    EXPECT_EQ(preview->getBossManager(), nullptr);
    EXPECT_EQ(ground->getTileGIDAt(engine::Vec2(3, 3)), 193u) << "no water animation";
    EXPECT_TRUE(preview->getEnemies().empty()) << "no spawner";
    // The total of the medium difficulty the fixture saves, still complete because nothing was
    // sent out.
    EXPECT_EQ(preview->getNumberOfEnemiesLeft(), 20u);
    // The spawner node exists in a preview too; it just has no action running.
    EXPECT_EQ(preview->spawner()->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(DataManager::getInstance().getEnemiesLeft(), listed(preview->queue()));

    // Another draw would come out otherwise: the stored lists win.
    seedAll(424242);
    SetupLevel* battle = SetupLevel::make(1, GameMode::Campaign);
    ASSERT_NE(battle, nullptr);
    // Counts, kinds and the shuffled order all match, so the player meets what the preview showed.
    EXPECT_EQ(counts(*battle), counts(*preview));
    EXPECT_EQ(kinds(*battle), kinds(*preview));
    EXPECT_EQ(listed(battle->queue()), listed(preview->queue()));

    // Once the store is emptied the next level draws its own.
    DataManager::getInstance().clearData();
    SetupLevel* next = SetupLevel::make(1, GameMode::Campaign);
    ASSERT_NE(next, nullptr);
    EXPECT_NE(listed(next->queue()), listed(preview->queue()));
}

TEST_F(LevelSetupTest, StoredListsFromTheServerGiveOnlyFourSlotsAndNoNegativeCount) {
    DataManager& store = DataManager::getInstance();
    // Five entries where a level has four slots, and one count below zero: the fifth pair is
    // dropped and -2 is read as 0.
    store.setEnemiesType({3, 4, 21, 22, 23});
    store.setEnemiesCount({5, -2, 7, 1, 9});
    store.setEnemiesLeft({21, 3, 21});
    SetupLevel* level = SetupLevel::make(1, GameMode::Companion);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(counts(*level), (std::vector<std::int32_t>{5, 0, 7, 1}));
    EXPECT_EQ(kinds(*level), (std::vector<std::int32_t>{3, 4, 21, 22}));
    // A slot past the last gives 0 for both count and kind instead of reading beyond the lists.
    EXPECT_EQ(level->getEnemyCount(4), 0);
    EXPECT_EQ(level->getEnemyIndex(4), 0);
    EXPECT_EQ(listed(level->queue()), (std::vector<std::int32_t>{21, 3, 21}));
    // The counts add up to 5 + 0 + 7 + 1 = 13, yet the total is the length of the stored queue.
    EXPECT_EQ(level->getTotalEnemies(), 3u) << "the stored queue is what the stage sends";
    EXPECT_EQ(store.getEnemiesCount(), (std::vector<std::int32_t>{5, -2, 7, 1, 9})) << "the store is left as sent";

    // One empty list and the level stores its own over all three.
    store.setEnemiesLeft({});
    SetupLevel* own = SetupLevel::make(1, GameMode::Campaign);
    ASSERT_NE(own, nullptr);
    // The store counts as empty as soon as one of its lists is, so the level draws anew with the
    // 20 of the medium difficulty.
    EXPECT_EQ(own->getNumberOfEnemiesLeft(), 20u);
    EXPECT_EQ(store.getEnemiesType(), kinds(*own));
    EXPECT_EQ(store.getEnemiesCount(), counts(*own));
    EXPECT_EQ(store.getEnemiesLeft(), listed(own->queue()));
}

TEST_F(LevelSetupTest, StagesPastTheLastCompositionStageGetNone) {
    // The last stage with enemies depends on the mode: 250 in the campaign, 1004 in PvP. The pairs
    // stand on both sides of each limit, and the last row shows that Companion does not share the
    // limit of PvP.
    const struct {
        std::int32_t stage;
        GameMode mode;
        bool composed;
    } cases[] = {
        {250, GameMode::Campaign, true}, {251, GameMode::Campaign, false}, {251, GameMode::None, false},
        {251, GameMode::PvP, true},      {1004, GameMode::PvP, true},      {1005, GameMode::PvP, false},
        {1004, GameMode::Companion, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.stage << " in mode " << static_cast<int>(c.mode));
        // Every stage number here gets the map of stage 1, as a level needs a map file under its
        // own number.
        copyStage(c.stage);
        // Must be empty before the level is made: the check on the store below tells whether this
        // level wrote a composition.
        DataManager::getInstance().clearData();
        // The duel's bots are those of stage 1 whatever its number.
        DataManager::getInstance().getGameInfo()->mode = c.mode;
        SetupLevel* level = SetupLevel::make(c.stage, c.mode);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->getNumberOfEnemiesLeft(), c.composed ? 20u : 0u);
        EXPECT_EQ(DataManager::getInstance().isDataEmpty(), !c.composed);
        if (!c.composed) {
            EXPECT_EQ(counts(*level), (std::vector<std::int32_t>{0, 0, 0, 0}));
            EXPECT_EQ(kinds(*level), (std::vector<std::int32_t>{0, 0, 0, 0}));
        }
    }
}

TEST_F(LevelSetupTest, ThePlayersTankTakesItsSettingsByMode) {
    // Values unlike those of the instant-app game and of None, so the table can tell a saved
    // setting from a fixed one.
    qv::set<saved::Lives>(7);
    qv::set<saved::Score>(1234);
    qv::set<saved::Amphibious>(true);
    HUDLayer* hud = HUDLayer::create();
    ASSERT_NE(hud, nullptr);
    // The three battle modes take lives, score and the amphibious setting from the saved values;
    // InstantApp has its own 3 lives and no score, and None leaves zeros.
    const struct {
        GameMode mode;
        int lives;
        int score;
        bool amphibious;
        bool instant;
    } cases[] = {
        {GameMode::Campaign, 7, 1234, true, false}, {GameMode::Companion, 7, 1234, true, false},
        {GameMode::PvP, 7, 1234, true, false},      {GameMode::InstantApp, 3, 0, false, true},
        {GameMode::None, 0, 0, false, false},
    };
    const float startX = (director_->getWinSize().width - 164.f) / 2.f;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        SetupLevel* level = SetupLevel::make(1, c.mode, hud);
        ASSERT_NE(level, nullptr);
        ASSERT_EQ(level->getPlayers().size(), 1u);
        Player* player = level->getPlayers().front();
        EXPECT_EQ(player->getParent(), level->getMap());
        EXPECT_EQ(player->getLocalZOrder(), 9);
        EXPECT_EQ(player->getLevel(), level);
        // Making the level places the tank without spawning it.
        EXPECT_EQ(player->getStateLive(), TankState::NotSpawned);
        EXPECT_EQ(player->getPosition(), engine::Vec2(startX, 16));
        ASSERT_NE(player->getInputHandler(), nullptr);
        EXPECT_EQ(player->getInputHandler()->getInputSource(), hud);
        EXPECT_EQ(player->getLives(), c.lives);
        EXPECT_EQ(player->getScore(), c.score);
        EXPECT_EQ(player->getAmphibious(), c.amphibious);
        if (c.instant) {
            EXPECT_EQ(player->getSuperPowers(), 0);
            EXPECT_EQ(player->getMaxActiveBullets(), 1);
        }
        // The bullet speed has to match the power the tank ends up with, which for InstantApp is
        // 0.
        EXPECT_EQ(player->getBlSpeed(), static_cast<int>(Tank::getBulletSpeed(player->getSuperPowers())));
    }
    // The bullet speed is taken again after the instant-app game's power: from a stronger tank.
    setOwnedLevels(0, 3, 2, 6, 2);
    SetupLevel* instant = SetupLevel::make(1, GameMode::InstantApp, hud);
    ASSERT_NE(instant, nullptr);
    // Had the speed been kept from before the power was set to 0, it would be that of the stronger
    // tank.
    EXPECT_EQ(instant->getPlayers().front()->getBlSpeed(), static_cast<int>(Tank::getBulletSpeed(0)));

    // Without a HUD there is no player at all.
    SetupLevel* preview = SetupLevel::make(1, GameMode::Campaign);
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->getPlayers().empty());
}

TEST_F(LevelSetupTest, TheChosenTankPlaysUnlessItIsPastTheOwnedTanks) {
    HUDLayer* hud = HUDLayer::create();
    ASSERT_NE(hud, nullptr);
    // 20 is the last index that is played as saved; from 21 on the level falls back to tank 0.
    const struct {
        std::int64_t saved;
        std::int64_t played;
    } cases[] = {{5, 5}, {20, 20}, {21, 0}, {40, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        qv::set<saved::SelectedTank>(c.saved);
        SetupLevel* level = SetupLevel::make(1, GameMode::Campaign, hud);
        ASSERT_NE(level, nullptr);
        ASSERT_EQ(level->getPlayers().size(), 1u);
        EXPECT_EQ(level->getPlayers().front()->getIndexTank(), c.played);
    }
}

TEST_F(LevelSetupTest, EnteringDrawsTheBackgroundOfTheStageRepeatedBehindTheField) {
    // The desert picture belongs to stages 101 to 150; the cases stand on both sides of the two
    // limits.
    const struct {
        std::int32_t stage;
        const char* file;
    } cases[] = {{100, "auto/background.jpg"},
                 {101, "auto/background-desert.jpg"},
                 {150, "auto/background-desert.jpg"},
                 {151, "auto/background.jpg"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        copyStage(c.stage);
        SetupLevel* level = SetupLevel::make(c.stage, GameMode::None);
        ASSERT_NE(level, nullptr);
        scene_->addChild(level);
        engine::Sprite* background = nullptr;
        for (engine::Node* child : level->getChildren()) {
            // The background is found by its order of -1, which puts it behind the map. A child of
            // another type would leave the pointer null and fail the check below.
            if (child->getLocalZOrder() == -1) {
                background = dynamic_cast<engine::Sprite*>(child);
            }
        }
        ASSERT_NE(background, nullptr);
        // The cache gives back the texture it already holds for a file, so comparing pointers
        // tells which picture is shown.
        EXPECT_EQ(background->getTexture(), director_->getTextureCache()->addImage(c.file));
        const engine::Texture2D::TexParams& sampling = background->getTexture()->getTexParameters();
        EXPECT_EQ(sampling.minFilter, static_cast<GLenum>(GL_NEAREST));
        EXPECT_EQ(sampling.magFilter, static_cast<GLenum>(GL_NEAREST));
        EXPECT_EQ(sampling.wrapS, static_cast<GLenum>(GL_REPEAT));
        EXPECT_EQ(sampling.wrapT, static_cast<GLenum>(GL_REPEAT));
        // The fixture's picture is 16 points square, so a 416 point rectangle shows it 26 times
        // each way. That takes the GL_REPEAT wrapping checked above.
        EXPECT_EQ(background->getTextureRect(), engine::Rect(0, 0, 416, 416));
        EXPECT_EQ(background->getNormalizedPosition(), engine::Vec2(0.5f, 0.5f));
        // Taken out of the scene before the next case adds its own level.
        level->removeFromParent();
    }
}

TEST_F(LevelSetupTest, EnteringOrdersTheLayersPlacesTheBaseAndRunsTheWater) {
    SetupLevel* level = SetupLevel::make(1, GameMode::Campaign);
    ASSERT_NE(level, nullptr);
    ClassicTMXMap* map = level->getMap();
    engine::TileMapLayer* ground = map->getLayer("Terrain-0");
    // 193 and 210 each begin a cycle of three tiles two numbers apart; 195 is the second tile of
    // the first cycle. A cell that holds 195 from the start must stay as it is.
    ground->setTileGID(193, engine::Vec2(3, 3));
    ground->setTileGID(210, engine::Vec2(40, 7));
    ground->setTileGID(195, engine::Vec2(5, 5));
    // Entering the scene has to cope with a map that lacks one of the layers it orders.
    ASSERT_EQ(map->getLayer("Terrain-0-a"), nullptr) << "the fixture's map lacks one layer";
    scene_->addChild(level);

    const std::map<std::string, int> orders = {
        {"Terrain-1-z", 5}, {"Terrain-1-a", 3}, {"Terrain-0", 1}, {"Terrain-1", 3}, {"Terrain-2", 123456}};
    for (const auto& [name, z] : orders) {
        EXPECT_EQ(map->getLayer(name)->getLocalZOrder(), z) << name;
    }
    Castle* castle = level->getCastle();
    ASSERT_NE(castle, nullptr);
    EXPECT_EQ(castle->getParent(), map);
    EXPECT_EQ(castle->getLocalZOrder(), 4);
    // The middle of the bottom edge: with the anchor at (0.5, 0) the base stands on y = 0, centred
    // on 208.
    EXPECT_EQ(castle->getPosition(), engine::Vec2(208, 0));
    EXPECT_EQ(castle->getAnchorPoint(), engine::Vec2(0.5f, 0.f));

    // Each step half a second after the last, a frame early and a frame late.
    const struct {
        float at;
        std::uint32_t first;
        std::uint32_t second;
    } steps[] = {{0.45f, 193, 210}, {0.55f, 195, 212}, {0.95f, 195, 212}, {1.05f, 197, 214},
                 {1.45f, 197, 214}, {1.55f, 193, 210}, {2.05f, 195, 212}};
    float now = 0.f;
    for (const auto& step : steps) {
        // Steps by the difference from the last check, rounded to whole frames: 27 frames to 0.45
        // s, then 6 more to 0.55 s. After 1.5 s the cycle is back at its first tile.
        frames(step.at - now);
        now = step.at;
        SCOPED_TRACE(now);
        EXPECT_EQ(ground->getTileGIDAt(engine::Vec2(3, 3)), step.first);
        EXPECT_EQ(ground->getTileGIDAt(engine::Vec2(40, 7)), step.second);
        EXPECT_EQ(ground->getTileGIDAt(engine::Vec2(5, 5)), 195u) << "not the first frame of a cycle";
    }
    // The water's tile changes must not enter the map's edit log.
    EXPECT_TRUE(map->getEditLog().empty());
}

}  // namespace
}  // namespace fortara::testing
