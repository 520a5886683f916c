// The stage-start dialog as the factory builds it over a plain scene, with the build's stage
// maps, sheets, layout and strings, saved data and wallet in the test's folder, the online
// store emptied around each test, and the lobby's requests recorded by the game-server client:
// paging stages and tanks, the flags, the difficulty and its observer, fight once, the ways it
// closes with or without returning the boosters, a partner's bad enemy kind, and the screen
// drawn at three frame sizes with injected touches.
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "constants/BonusType.h"
#include "constants/Difficulty.h"
#include "constants/TankCatalogue.h"
#include "dialogs/DialogFactory.h"
#include "dialogs/StageStartDialog.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "fortara/dialogs/DialogFixture.h"
#include "iap/IAPManager.h"
#include "managers/Preferences.h"
#include "online/DataManager.h"
#include "online/ServerConnector.h"
#include "online/SmartfoxLayer.h"
#include "sfs2x/data/SFSObject.h"
#include "sfs2x/util/ClientTestControl.h"
#include "sprites/MultilingualButton.h"
#include "sprites/MultilingualText.h"
#include "sprites/level/Level.h"

namespace fortara_test {
namespace {

using fortara::BoughtBonus;
using fortara::DialogFactory;
using fortara::Difficulty;
using fortara::GameMode;
using fortara::Level;
using fortara::StageStartDialog;
using Sfs2X::Util::ClientTestControl;

constexpr std::size_t Top = qv::stagekit::Dialog::TopLevel;
// The same key names a booster in the bought list, in the wallet that balance() reads and in the
// recorded events, so one constant serves all three checks.
constexpr const char* kHelmet = "bonus_helmet_id_key";
constexpr const char* kTank = "bonus_tank_id_key";
constexpr const char* kTimer = "bonus_timer_id_key";
// Tanks 0 to 2 are owned from the first run; 20 is still to buy.
constexpr std::int64_t kUnowned = 20;

// Every booster event as "result item level".
class BoosterEvents : public fortara::AnalyticsInterface {
public:
    // Holds a reference to the fixture's list, because the object itself is handed to the service
    // locator as a unique_ptr and the tests still have to read what it recorded.
    explicit BoosterEvents(Calls& events) : events_(events) {}
    void trackScreen(const std::string&) const override {}
    void trackEvent(const std::string&, const std::string&, const std::string&, float) const override {}
    void trackEvent(const fortara::Bundle& b) override {
        using Key = fortara::config::analytics::defaultvalue::KEYS;
        // Other bundles are dropped, so a test can compare the whole list for equality without
        // knowing what else the screen tracks.
        if (b.getDataByKey(Key::Action) != "track_booster") {
            return;
        }
        // Joins five values in a fixed order: category, result, sink type, booster name and level.
        // A helmet used on stage 17 reads "dialog_stage_start booster_used sink_booster
        // bonus_helmet_id_key 17".
        events_.push_back(b.getDataByKey(Key::Category) + " " + b.getDataByKey(Key::Result) + " " +
                          b.getDataByKey(Key::SinkType) + " " + b.getDataByKey(Key::BoosterName) + " " +
                          b.getDataByKey(Key::Level));
    }
    void trackGameStart(const std::string&, const std::string&) const override {}
    void trackGameEnd(const std::string&, const std::string&, std::int32_t) const override {}
    void trackConversion(const std::string&) const override {}
    void setUserProperty(const std::string&, const std::string&) const override {}

private:
    Calls& events_;
};

// The enemy slots as the dialog shows them: "count:frame" per slot ("-" for no icon).
using Slots = std::array<std::string, 4>;

// Each test starts from an empty enemy store, no bought boosters and easy difficulty. build() or
// open() then makes the dialog, and the static helpers turn its nodes into strings, flags and sums
// that compare in one assertion.
class StageStartTest : public DialogTest {
protected:
    // frameName() can only recognise a frame that is in the sprite frame cache, so the sheets with
    // tank icons and enemy frames belong in this list.
    std::vector<std::string> sheets() const override {
        return {"button-sheet", "dialog-sheet", "loading-sheet",
                "common-sheet", "tank-0-sheet", "tank-1-sheet"};
    }

    void SetUp() override {
        DialogTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the lines below would run on a half-made fixture.
        if (HasFatalFailure()) {
            return;
        }
        // As the game searches: the stage maps and the layout files by their bare names.
        auto* files = engine::FileUtils::getInstance();
        std::vector<std::string> paths = files->getSearchPaths();
        // Put in front, these folders are searched before the paths already set.
        paths.insert(paths.begin(), {"map", "interfaces"});
        files->setSearchPaths(paths);
        // Lookups made under the old paths must be forgotten, or a name already resolved could
        // keep its earlier result.
        files->purgeCachedEntries();
        fortara::ServiceLocator::registerAnalytics(std::make_unique<BoosterEvents>(boosterEvents_));
        fortara::IAPManager::getInstance().initialize();
        // A filled store is shown as it is rather than drawn anew, so enemies left over from
        // another test would change the counts expected here.
        fortara::DataManager::getInstance().clearData();
        fortara::Preferences::getInstance().clearBoughtBonuses();
        // Easy is the baseline the tests build on: title "Easy", fifteen enemies, and Medium after
        // one click.
        qv::set<fortara::saved::ChosenDifficulty>(Difficulty::Easy);
    }
    // The store and the preferences are singletons that outlive the fixture, so what a test left
    // in them is cleared here for the next one.
    void TearDown() override {
        fortara::DataManager::getInstance().clearData();
        fortara::Preferences::getInstance().clearBoughtBonuses();
        DialogTest::TearDown();
    }

    // Built by the factory for the campaign at the stage, with the saved tank.
    engine::RefPtr<StageStartDialog> build(std::int32_t stage, std::int64_t tank = 0) {
        // The tank has to be saved before the factory runs, because the dialog takes its starting
        // tank from this value as it is built.
        qv::set<fortara::saved::SelectedTank>(tank);
        engine::RefPtr<StageStartDialog> dialog(
            DialogFactory::createStageStartDialog(GameMode::Campaign, stage));
        // A fatal assertion cannot be used in a function that returns a value. The failure is
        // recorded, a null reference goes back, and callers must assert on it before using it.
        if (!dialog) {
            ADD_FAILURE() << "no dialog for stage " << stage;
        }
        return dialog;
    }
    // Built, shown at the top level and settled.
    engine::RefPtr<StageStartDialog> open(std::int32_t stage, std::int64_t tank = 0) {
        engine::RefPtr<StageStartDialog> dialog = build(stage, tank);
        if (dialog) {
            dialog->show(Top);
            step(0.5f);
        }
        return dialog;
    }
    // What counts is that the container is attached to a parent, so a dialog that was only built,
    // or has been hidden, reads as not shown.
    static bool shown(const StageStartDialog* dialog) {
        return dialog->getContainer() && dialog->getContainer()->getParent();
    }
    // Arrows carry the name of their handler, such as "onNextStageClicked". The result is null for
    // an absent child or one that is no menu item, and callers use it at once, so the selector
    // must match the layout exactly.
    static engine::MenuItem* arrow(const StageStartDialog* dialog, const std::string& selector) {
        return dynamic_cast<engine::MenuItem*>(dialog->getMenuSelect()->getChildByName(selector));
    }
    // The catalogue name of a tank icon or of an enemy's first frame facing up; "?" for another.
    static std::string frameName(const engine::SpriteFrame* frame) {
        auto* cache = engine::SpriteFrameCache::getInstance();
        for (std::size_t kind = 0; kind < fortara::TankCount; ++kind) {
            std::string format(fortara::TankFrameFormats[kind]);
            // The four characters "%d%d" become "11", giving names like "tank-d-basic-11.png".
            // Every catalogue format must contain that placeholder, since replace() throws when
            // find() comes back with npos.
            const std::string upFirst = format.replace(format.find("%d%d"), 4, "11");
            for (const std::string& name : {std::string(fortara::TankIcons[kind]), upFirst}) {
                engine::SpriteFrame* cached = cache->getSpriteFrameByName(name);
                // Frames are matched by texture and rectangle rather than by pointer, so a
                // separate frame object cut from the same place still gets its name. A null frame
                // matches nothing and ends as "?".
                if (frame && cached &&
                    const_cast<engine::SpriteFrame*>(frame)->getTexture() == cached->getTexture() &&
                    frame->getRect().equals(cached->getRect())) {
                    return name;
                }
            }
        }
        return "?";
    }
    static Slots slots(const StageStartDialog* dialog) {
        Slots shownSlots;
        for (int i = 0; i < 4; ++i) {
            engine::Scale9Sprite* icon = dialog->getIconBot(i);
            // An icon that is hidden but still holds a frame counts as not drawn, so a slot with
            // five enemies and no visible icon reads "5:-".
            const bool drawn = icon->isVisible() && icon->getSpriteFrame();
            shownSlots[static_cast<std::size_t>(i)] = dialog->getTextBotNumber(i)->getString() + ":" +
                                                      (drawn ? frameName(icon->getSpriteFrame()) : "-");
        }
        return shownSlots;
    }
    // The marks run easy, medium, hard, so a stage passed at medium only gives false, true, false.
    static std::vector<bool> marks(const StageStartDialog* dialog) {
        return {dialog->getCheck(0)->isVisible(), dialog->getCheck(1)->isVisible(),
                dialog->getCheck(2)->isVisible()};
    }
    static std::string title(const StageStartDialog* dialog) {
        return dialog->getButtonDifficulty()->getTitleText();
    }
    // Adds up the numbers as printed on the labels, so it checks the text the player sees and not
    // the store. std::stoi throws on a label without a number.
    static std::int32_t enemyTotal(const StageStartDialog* dialog) {
        std::int32_t total = 0;
        for (int i = 0; i < 4; ++i) {
            total += std::stoi(dialog->getTextBotNumber(i)->getString());
        }
        return total;
    }
    // Writes to the bought list directly, without a purchase. Tests read their starting balances
    // after this call, so they measure only what the dialog does later.
    static void listBoosters(std::initializer_list<BoughtBonus> bonuses) {
        for (const BoughtBonus& bonus : bonuses) {
            fortara::Preferences::getInstance().saveBoughtBonus(bonus);
        }
    }
    static std::int32_t balance(const std::string& item) {
        return fortara::IAPManager::getInstance().getItemBalance(item);
    }
    // Of the three samples, the two whose third field is true, helmet and timer, are the ones a
    // fight reports as used. The tank bonus has false there and produces no event.
    static const BoughtBonus helmet() { return {kHelmet, fortara::BonusType::Helmet, true, 0}; }
    static const BoughtBonus tankBonus() { return {kTank, fortara::BonusType::Tank, false, 2}; }
    static const BoughtBonus timer() { return {kTimer, fortara::BonusType::Timer, true, 3}; }

    // Filled by BoosterEvents through its reference, in the order the events are sent.
    Calls boosterEvents_;
};

TEST_F(StageStartTest, TheFactoryBuildsADrawnDialogWithEveryMember) {
    android::ScopedLogCapture log(false);
    engine::RefPtr<StageStartDialog> dialog = build(7);
    ASSERT_NE(dialog.get(), nullptr);
    // The loader logs one such error for a named member it cannot assign, so zero means that each
    // member the layout names was accepted with its type.
    EXPECT_EQ(linesWith(log.entries(ANDROID_LOG_ERROR), "assertion failed"), 0u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(dialog->getTextBotNumber(i), nullptr) << i;
        EXPECT_NE(dialog->getIconBot(i), nullptr) << i;
    }
    for (int d = 0; d < 3; ++d) {
        EXPECT_NE(dialog->getCheck(d), nullptr) << d;
    }
    EXPECT_TRUE(dialog->getTextStage() && dialog->getNodeMap() && dialog->getButtonDifficulty() &&
                dialog->getButtonFight() && dialog->getButtonBuy() && dialog->getLockLayer() &&
                dialog->getMenuSelect() && dialog->getSpriteTank() && dialog->getFlagNormal() &&
                dialog->getFlagBoss() && dialog->getWidgetContent() && dialog->getNameTank());
    EXPECT_EQ(dialog->getLevel(), 7);
    EXPECT_EQ(dialog->getGameMode(), GameMode::Campaign);
    EXPECT_EQ(dialog->getTextStage()->getString(), "Stage 7");
    EXPECT_EQ(title(dialog.get()), "Easy");
    ASSERT_NE(dialog->getPreview(), nullptr);
    EXPECT_EQ(dialog->getPreview()->getLevelNo(), 7);
    // The preview is a whole level shrunk to the width of the map node: a node half as wide as the
    // viewport would need a scale of 0.5.
    EXPECT_FLOAT_EQ(dialog->getPreview()->getScale(),
                    dialog->getNodeMap()->getContentSize().width / Level::kViewportSize);
    EXPECT_EQ(enemyTotal(dialog.get()), 15) << "easy stages queue fifteen";
    for (int i = 0; i < 4; ++i) {
        // Grey is a state of the icon and not another frame, which is why slots() can still name
        // the enemy by its frame.
        EXPECT_EQ(dialog->getIconBot(i)->getState(), engine::Scale9Sprite::State::GRAY);
    }
    EXPECT_EQ(dialog->getNameTank()->getString(), std::string(fortara::TankNames[0]));
    EXPECT_FLOAT_EQ(dialog->getSpriteTank()->getScale(), 1.8f);
    // Tank 0 is owned, so the fight button takes the place of the buy button.
    EXPECT_TRUE(dialog->getButtonFight()->isVisible());
    EXPECT_FALSE(dialog->getButtonBuy()->isVisible());
    EXPECT_TRUE(dialog->getCancellable());
    EXPECT_TRUE(dialog->usePopOutTransition() && dialog->fadeBackground());
    EXPECT_FALSE(dialog->useTransition() || dialog->blurBackground() || dialog->isFullscreen());
}

// Stages run from 1 to 250 and the arrows wrap at both ends: next from 250 gives 1 and back from 1
// gives 250. The rows at 40 check a plain step each way.
TEST_F(StageStartTest, StageArrowsWrapAndRedrawAllButTheEnemies) {
    const struct {
        std::int32_t from;
        const char* selector;
        std::int32_t to;
    } rows[] = {
        {250, "onNextStageClicked", 1},
        {1, "onBackStageClicked", 250},
        {40, "onNextStageClicked", 41},
        {40, "onBackStageClicked", 39},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.from) + " " + row.selector);
        // Without this a later row would open with the composition stored by the row before it.
        fortara::DataManager::getInstance().clearData();
        // Passed at medium only, the stage paged to; nothing on the first.
        qv::set<fortara::saved::StagePassed>(true, static_cast<std::uint64_t>(row.to), Difficulty::Medium);
        // Opened with a tank still to buy, so the buttons start as buy and any change to them can
        // be noticed after paging.
        engine::RefPtr<StageStartDialog> dialog = open(row.from, kUnowned);
        ASSERT_NE(dialog.get(), nullptr);
        const Slots first = slots(dialog.get());
        const engine::RefPtr<Level> firstPreview = dialog->getPreview();  // held: a new one cannot take a freed one's address
        EXPECT_EQ(marks(dialog.get()), (std::vector<bool>{false, false, false}));
        // The buttons follow the tank shown since the dialog opened, not the saved one.
        dialog->getButtonFight()->setVisible(true);
        // Sounds made while opening are discarded, so the count below covers the arrow's click
        // alone.
        audio_.clear();

        arrow(dialog.get(), row.selector)->activate();
        EXPECT_EQ(effects8(), 1u);
        EXPECT_EQ(dialog->getLevel(), row.to);
        ASSERT_NE(dialog->getPreview(), nullptr);
        EXPECT_NE(dialog->getPreview(), firstPreview.get());
        EXPECT_EQ(dialog->getPreview()->getLevelNo(), row.to);
        EXPECT_EQ(dialog->getNodeMap()->getChildrenCount(), 1u) << "the old preview is gone";
        EXPECT_EQ(dialog->getTextStage()->getString(), "Stage " + std::to_string(row.to));
        EXPECT_EQ(marks(dialog.get()), (std::vector<bool>{false, true, false}));
        // The fight button was made visible by hand before the click, so it can be hidden here
        // only if paging set the buttons again for tank 20.
        EXPECT_FALSE(dialog->getButtonFight()->isVisible());
        EXPECT_TRUE(dialog->getButtonBuy()->isVisible());
        EXPECT_EQ(slots(dialog.get()), first) << "the store keeps the first composition";
        // Takes the pass back for the next row. The first row marks stage 1 as passed, and the
        // second opens on stage 1 expecting no marks, so it would fail if the flag stayed.
        qv::set<fortara::saved::StagePassed>(false, static_cast<std::uint64_t>(row.to), Difficulty::Medium);
    }
}

// Stages 5 and 150 open with the boss flag, 7 and 151 with the normal one. Stage 155 is a multiple
// of five like the first two but lies past 150, and it gets the normal flag as well.
TEST_F(StageStartTest, OnlyTheOpeningStageDecidesTheFlags) {
    const struct {
        std::int32_t stage;
        bool boss;
    } rows[] = {{150, true}, {5, true}, {151, false}, {155, false}, {7, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stage);
        engine::RefPtr<StageStartDialog> dialog = build(row.stage);
        ASSERT_NE(dialog.get(), nullptr);
        EXPECT_EQ(dialog->getFlagBoss()->isVisible(), row.boss);
        EXPECT_EQ(dialog->getFlagNormal()->isVisible(), !row.boss);
    }
    // Built at 151 the dialog shows the normal flag, as the table proves. Reached by paging from
    // 150 it keeps the boss flag, because the arrows leave the flags alone.
    engine::RefPtr<StageStartDialog> dialog = build(150);
    ASSERT_NE(dialog.get(), nullptr);
    arrow(dialog.get(), "onNextStageClicked")->activate();
    EXPECT_EQ(dialog->getLevel(), 151);
    EXPECT_TRUE(dialog->getFlagBoss()->isVisible());
    EXPECT_FALSE(dialog->getFlagNormal()->isVisible());
}

// Tanks run from 0 to 20: next from 20 gives 0, back from 0 gives 20. Saved values outside that
// range, 25 and -1, start at tank 0, so back from a saved 25 shows 20 and next from a saved -1
// shows 1.
TEST_F(StageStartTest, TankArrowsWrapAndShowFightOrBuy) {
    const struct {
        std::int64_t saved;
        std::int64_t starts;
        const char* selector;
        std::int64_t shows;
        bool owned;
    } rows[] = {
        {20, 20, "onNextTankClicked", 0, true},  {0, 0, "onBackTankClicked", 20, false},
        {1, 1, "onNextTankClicked", 2, true},    {2, 2, "onNextTankClicked", 3, false},
        {25, 0, "onBackTankClicked", 20, false}, {-1, 0, "onNextTankClicked", 1, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.saved) + " " + row.selector);
        // Building is enough here, since activate() runs the arrow's handler without a touch and
        // so needs no dialog on screen.
        engine::RefPtr<StageStartDialog> dialog = build(3, row.saved);
        ASSERT_NE(dialog.get(), nullptr);
        EXPECT_EQ(dialog->getTank(), row.starts);
        arrow(dialog.get(), row.selector)->activate();
        EXPECT_EQ(dialog->getTank(), row.shows);
        const auto index = static_cast<std::size_t>(row.shows);
        EXPECT_EQ(dialog->getNameTank()->getString(), std::string(fortara::TankNames[index]));
        EXPECT_EQ(frameName(dialog->getSpriteTank()->getSpriteFrame()),
                  std::string(fortara::TankIcons[index]));
        EXPECT_EQ(dialog->getButtonFight()->isVisible(), row.owned);
        EXPECT_EQ(dialog->getButtonBuy()->isVisible(), !row.owned);
        EXPECT_EQ(qv::get<fortara::saved::SelectedTank>(), row.saved) << "paging saves nothing";
    }
}

// A click moves easy to medium, medium to hard and hard to easy, with totals of 15, 20 and 25. The
// stored 7 is no difficulty at all: it is shown as hard and so moves on to easy.
TEST_F(StageStartTest, DifficultyEmptiesTheStoreAndDrawsAFreshComposition) {
    const struct {
        int stored;
        const char* before;
        Difficulty next;
        const char* after;
        std::int32_t total;
    } rows[] = {
        {2, "Hard", Difficulty::Easy, "Easy", 15},
        {0, "Easy", Difficulty::Medium, "Medium", 20},
        {1, "Medium", Difficulty::Hard, "Hard", 25},
        {7, "Hard", Difficulty::Easy, "Easy", 15},
    };
    fortara::DataManager& store = fortara::DataManager::getInstance();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stored);
        // The cast lets the table store a raw number such as 7, which no enumerator names.
        qv::set<fortara::saved::ChosenDifficulty>(static_cast<Difficulty>(row.stored));
        // The hard mark belongs to stage 12 and not to the chosen difficulty, so it has to be
        // there after each redraw.
        qv::set<fortara::saved::StagePassed>(true, std::uint64_t{12}, Difficulty::Hard);
        engine::RefPtr<StageStartDialog> dialog = build(12);
        ASSERT_NE(dialog.get(), nullptr);
        EXPECT_EQ(title(dialog.get()), row.before);
        // A composition no difficulty draws: were the store not emptied, the redraw would show it.
        store.setEnemiesType({22, 22, 22, 22});
        store.setEnemiesCount({1, 1, 1, 1});
        store.setEnemiesLeft({22, 22, 22, 22});
        const engine::RefPtr<Level> before = dialog->getPreview();  // held: a new one cannot take a freed one's address
        audio_.clear();

        dialog->onDifficultyClicked();
        EXPECT_EQ(effects8(), 1u);
        EXPECT_EQ(qv::get<fortara::saved::ChosenDifficulty>(), row.next);
        EXPECT_EQ(title(dialog.get()), row.after);
        EXPECT_NE(dialog->getPreview(), before.get());
        EXPECT_EQ(enemyTotal(dialog.get()), row.total);
        EXPECT_EQ(store.getEnemiesCount().size(), 4u) << "the new composition is stored";
        EXPECT_EQ(marks(dialog.get()), (std::vector<bool>{false, false, true}));
        // Emptied so that the next row's build draws enemies for its own difficulty.
        store.clearData();
    }
}

// The dialog watches one saved value, the difficulty, and redraws when anything writes it, not
// just when its own button is clicked.
TEST_F(StageStartTest, OnlyADifficultyWriteRedrawsAndNoneReachesADestroyedDialog) {
    engine::RefPtr<StageStartDialog> dialog = build(9);
    ASSERT_NE(dialog.get(), nullptr);
    const engine::RefPtr<Level> first = dialog->getPreview();  // held: a new one cannot take a freed one's address

    // Another screen's writes: the chosen tank, the sound, a stage passed.
    qv::set<fortara::saved::SelectedTank>(std::int64_t{5});
    qv::set<fortara::saved::SoundOn>(false);
    // This is the stage on show, so a redraw of any cause would turn the easy mark on. While the
    // mark stays off nothing was redrawn, and it appears once the difficulty is written below.
    qv::set<fortara::saved::StagePassed>(true, std::uint64_t{9}, Difficulty::Easy);
    EXPECT_EQ(dialog->getPreview(), first.get());
    EXPECT_FALSE(dialog->getCheck(0)->isVisible()) << "nothing redrew the marks";
    EXPECT_EQ(title(dialog.get()), "Easy");

    qv::set<fortara::saved::ChosenDifficulty>(Difficulty::Hard);
    EXPECT_EQ(title(dialog.get()), "Hard");
    EXPECT_NE(dialog->getPreview(), first.get());
    EXPECT_TRUE(dialog->getCheck(0)->isVisible()) << "the stage was redrawn";

    dialog = nullptr;
    frame();  // the autorelease pool lets the dialog go
    // An observer still registered at this point would be called on a destroyed dialog. The check
    // that follows only confirms that the write itself went through.
    qv::set<fortara::saved::ChosenDifficulty>(Difficulty::Medium);
    EXPECT_EQ(qv::get<fortara::saved::ChosenDifficulty>(), Difficulty::Medium);
}

// The stage number is not wrapped or rejected at build time: 999 stays in the caption while the
// map node is empty and all four counts are zero.
TEST_F(StageStartTest, AStageWithoutAMapShowsNoPreviewAndNoEnemies) {
    engine::RefPtr<StageStartDialog> dialog = build(999);
    ASSERT_NE(dialog.get(), nullptr);
    EXPECT_EQ(dialog->getNodeMap()->getChildrenCount(), 0u);
    EXPECT_EQ(slots(dialog.get()), (Slots{"0:-", "0:-", "0:-", "0:-"}));
    EXPECT_EQ(dialog->getTextStage()->getString(), "Stage 999");
}

// Kind 99 has no catalogue entry, so its slot keeps the count of 5 and loses only the icon, and
// the other three slots are drawn as usual. The problem is logged once, for that one kind.
TEST_F(StageStartTest, APartnersKindOutsideTheCatalogueShowsNoIcon) {
    fortara::DataManager& store = fortara::DataManager::getInstance();
    // Filled before the build, because the dialog takes over a composition it finds in the store.
    // The counts 4, 5, 3 and 3 come back unchanged in the slots.
    store.setEnemiesType({21, 99, 22, 23});
    store.setEnemiesCount({4, 5, 3, 3});
    store.setEnemiesLeft({21, 99, 22, 23});
    android::ScopedLogCapture log(false);
    engine::RefPtr<StageStartDialog> dialog = build(4);
    ASSERT_NE(dialog.get(), nullptr);
    EXPECT_EQ(slots(dialog.get()),
              (Slots{"4:tank-d-basic-11.png", "5:-", "3:tank-d-fast-11.png", "3:tank-d-armor-11.png"}));
    EXPECT_EQ(linesWith(log.entries(), "outside the tank catalogue"), 1u);
}

TEST_F(StageStartTest, MembersMissingOrOfAnotherKindAreSkipped) {
    // A layout whose named members are of other kinds, the rest missing.
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("fortara-stage-start-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the build reads the file.
    std::ofstream(folder / StageStartDialog::kLayoutFile) << R"({"root": {"class": "StageStartDialog",
        "properties": [{"name": "contentSize", "type": "size", "value": [300, 200]}],
        "children": [
          {"class": "UIText", "member": {"name": "textStage", "target": "root"}, "properties": []},
          {"class": "Sprite", "member": {"name": "iconBot0", "target": "root"}, "properties": []},
          {"class": "UIButton", "member": {"name": "buttonDifficulty", "target": "root"}, "properties": []},
          {"class": "UIText", "member": {"name": "buttonFight", "target": "root"}, "properties": []}
        ]}})";
    auto* files = engine::FileUtils::getInstance();
    std::vector<std::string> paths = files->getSearchPaths();
    // First in the search order, this folder's layout hides the build's own file of the same name.
    paths.insert(paths.begin(), folder.string() + "/");
    files->setSearchPaths(paths);
    files->purgeCachedEntries();

    android::ScopedLogCapture log(false);
    engine::RefPtr<StageStartDialog> dialog = build(5);
    ASSERT_NE(dialog.get(), nullptr);
    // One error for each of the four members named with another kind. Members the layout leaves
    // out altogether add none.
    EXPECT_EQ(linesWith(log.entries(ANDROID_LOG_ERROR), "assertion failed"), 4u);
    EXPECT_EQ(dialog->getTextStage(), nullptr);
    EXPECT_EQ(dialog->getIconBot(0), nullptr);
    EXPECT_EQ(dialog->getButtonDifficulty(), nullptr);
    EXPECT_EQ(dialog->getButtonFight(), nullptr);
    int fights = 0;
    // There is no fight button to tap, so the callback shows that the handler still does its work
    // without it.
    dialog->setButtonFightCallback([&fights] { ++fights; });
    // The handlers are called directly because this layout has no menus, and a null sender is
    // accepted. The state still moves although nothing can be drawn: stage 5 to 6, tank 0 back to
    // 20, easy to medium, and one fight.
    dialog->onNextStageClicked(nullptr);
    dialog->onBackTankClicked(nullptr);
    dialog->onDifficultyClicked();
    dialog->onFightClicked();
    dialog->onBuyClicked();
    EXPECT_EQ(dialog->getLevel(), 6);
    EXPECT_EQ(dialog->getTank(), 20);
    EXPECT_EQ(qv::get<fortara::saved::ChosenDifficulty>(), Difficulty::Medium);
    EXPECT_EQ(fights, 1);
    dialog = nullptr;
    frame();
    fs::remove_all(folder);
}

// The lobby over a connector whose client records what it sends; nothing listens.
class StageStartFightTest : public StageStartTest {
protected:
    void SetUp() override {
        StageStartTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The endpoint and the recording are set before the connector exists, so its client has
        // the loopback address from the start and no early request is missed.
        ClientTestControl::SetEndpointOverride("127.0.0.1", 1);
        ClientTestControl::StartRecording();
        ::ServerConnector::CreateInstance();
        // The fight tests count requests sent through the lobby, so they make no sense without
        // this layer.
        ASSERT_NE(fortara::SmartfoxLayer::getInstance(), nullptr);
    }
    // The connector goes first, while recording and the loopback endpoint are still in force, so
    // nothing it sends on closing can reach another server.
    void TearDown() override {
        ::ServerConnector::DestroyInstance();
        ClientTestControl::StopRecording();
        ClientTestControl::ClearEndpointOverride();
        StageStartTest::TearDown();
    }
    // Picks the user state requests out of everything recorded and returns their values in the
    // order sent, so a repeated report shows up as a second entry.
    static std::vector<std::int32_t> userStates() {
        std::vector<std::int32_t> states;
        for (const auto& request : ClientTestControl::Recorded()) {
            if (request.command == "cmd_u_s") {
                states.push_back(request.params->GetInt("k_v"));
            }
        }
        return states;
    }
};

// The dialog opens with tank 1 and pages to 2, so the saved tank can become 2 only through the
// fight itself.
TEST_F(StageStartFightTest, FightReportsSavesRunsOnceAndKeepsTheBoosters) {
    engine::RefPtr<StageStartDialog> dialog = open(17, 1);
    ASSERT_NE(dialog.get(), nullptr);
    // Listed while the dialog is open, as its booster row lists them.
    listBoosters({helmet(), tankBonus(), timer()});
    // Read after the boosters are listed, so an unchanged balance at the end means that closing
    // gave nothing back.
    const std::int32_t helmets = balance(kHelmet);
    const std::int32_t timers = balance(kTimer);
    arrow(dialog.get(), "onNextTankClicked")->activate();
    ASSERT_EQ(dialog->getTank(), 2);
    std::vector<std::string> atCallback;
    // The callback takes a snapshot, which fixes the order of work: by then the state is sent and
    // tank 2 is saved, while the booster events are still to come, hence "states 1 tank 2 events
    // 0".
    dialog->setButtonFightCallback([&] {
        atCallback.push_back("states " + std::to_string(userStates().size()) + " tank " +
                             std::to_string(qv::get<fortara::saved::SelectedTank>()) + " events " +
                             std::to_string(boosterEvents_.size()));
    });
    audio_.clear();

    tapNode(dialog->getButtonFight());
    // The second tap must not run the callback, send the state or report the boosters again, so
    // the lists below hold the results of one fight.
    tapNode(dialog->getButtonFight());
    EXPECT_EQ(atCallback, (std::vector<std::string>{"states 1 tank 2 events 0"}));
    EXPECT_EQ(userStates(), (std::vector<std::int32_t>{2}));
    EXPECT_EQ(boosterEvents_, (Calls{"dialog_stage_start booster_used sink_booster bonus_helmet_id_key 17",
                                     "dialog_stage_start booster_used sink_booster bonus_timer_id_key 17"}));
    EXPECT_EQ(effects8(), 2u) << "the second tap only clicks";
    EXPECT_TRUE(dialog->hasFought());

    // The opener hides it (here after both taps, as a pushed scene would leave it open).
    dialog->hide();
    step(0.5f);
    EXPECT_FALSE(shown(dialog.get()));
    EXPECT_EQ(fortara::Preferences::getInstance().getBoughtBonuses().size(), 3u) << "kept for the battle";
    EXPECT_EQ(balance(kHelmet), helmets);
    EXPECT_EQ(balance(kTimer), timers);
}

// With no callback set, a tap does not count as the fight: no state is sent, the dialog stays open
// and hasFought() remains false. The guard against a second run is therefore never set, and each
// tap reports the booster again.
TEST_F(StageStartFightTest, FightWithoutACallbackOnlyReports) {
    engine::RefPtr<StageStartDialog> dialog = open(30, 1);
    ASSERT_NE(dialog.get(), nullptr);
    listBoosters({timer()});
    tapNode(dialog->getButtonFight());
    tapNode(dialog->getButtonFight());
    step(0.5f);
    EXPECT_TRUE(userStates().empty());
    EXPECT_EQ(qv::get<fortara::saved::SelectedTank>(), 1);
    EXPECT_EQ(boosterEvents_, (Calls{"dialog_stage_start booster_used sink_booster bonus_timer_id_key 30",
                                     "dialog_stage_start booster_used sink_booster bonus_timer_id_key 30"}));
    EXPECT_TRUE(shown(dialog.get()));
    EXPECT_FALSE(dialog->hasFought());
}

// Each way out has to put one helmet and one timer back in the wallet and empty the bought list,
// so that the same booster cannot be returned twice.
TEST_F(StageStartTest, EveryCloseWithoutAFightReturnsTheBoosters) {
    const engine::Vec2 outside(8.f, 160.f);
    enum class Close { TapOutside, BackKey, Buy, Collection, SceneLeft };
    const struct {
        const char* how;
        Close close;
    } rows[] = {
        {"a tap outside", Close::TapOutside}, {"the back key", Close::BackKey},     {"buy", Close::Buy},
        {"collection", Close::Collection},    {"the scene left", Close::SceneLeft},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.how);
        // A row can end with another scene running, as the last one does by design, so each row
        // first goes back to the fixture's own scene.
        director_->replaceScene(scene_.get());
        step(0.1f);
        // The buy button is visible only for a tank that is not owned, so that row opens with tank
        // 20 and the others with tank 0.
        engine::RefPtr<StageStartDialog> dialog = open(2, row.close == Close::Buy ? kUnowned : 0);
        ASSERT_NE(dialog.get(), nullptr);
        listBoosters({helmet(), timer()});
        const std::int32_t helmets = balance(kHelmet);
        const std::int32_t timers = balance(kTimer);
        switch (row.close) {
            case Close::TapOutside:
                tapAt(outside);
                break;
            case Close::BackKey:
                pressBack();
                break;
            case Close::Buy:
                tapNode(dialog->getButtonBuy());
                break;
            case Close::Collection:
                tapNode(dialog->getChildByName("onCollectionTankClicked"));
                break;
            case Close::SceneLeft:
                // Nobody calls hide() here, so leaving the running scene must be enough to return
                // the boosters.
                director_->replaceScene(engine::Scene::create());
                break;
        }
        step(0.5f);
        // Asks whether the dialog runs and not shown(), since a node in a replaced scene can keep
        // its parent after it has stopped running.
        EXPECT_FALSE(dialog->isRunning());
        EXPECT_EQ(balance(kHelmet), helmets + 1);
        EXPECT_EQ(balance(kTimer), timers + 1);
        EXPECT_TRUE(fortara::Preferences::getInstance().getBoughtBonuses().empty());
    }
}

// The outside callback is independent of closing and runs for the back key too: one tap and one
// key press make 2, with the dialog still open. Once it is cancellable, the next tap both counts
// as the third and closes it.
TEST_F(StageStartTest, NotCancellableItStaysButTheOutsideCallbackRuns) {
    engine::RefPtr<StageStartDialog> dialog = open(2);
    ASSERT_NE(dialog.get(), nullptr);
    int outsideTaps = 0;
    dialog->setCancellable(false);
    dialog->setTouchOutsideCallback([&outsideTaps] { ++outsideTaps; });
    tapAt({8.f, 160.f});
    pressBack();
    step(0.5f);
    EXPECT_TRUE(shown(dialog.get()));
    EXPECT_EQ(outsideTaps, 2);

    dialog->setCancellable(true);
    tapAt({8.f, 160.f});
    step(0.5f);
    EXPECT_FALSE(shown(dialog.get()));
    EXPECT_EQ(outsideTaps, 3);
}

// ---------------------------------------------------------------------------------------------
// drawn

class StageStartScreenTest : public StageStartTest, public ::testing::WithParamInterface<engine::Size> {
protected:
    // Google Test makes the parameter available before SetUp, so the fixture can take its frame
    // size from it.
    engine::Size frameSize() const override { return GetParam(); }
};

// Here the controls are reached by real touches at their screen positions, where the tests above
// mostly call activate() or the handlers.
TEST_P(StageStartScreenTest, EveryPartIsOnScreenAndTouchesReachTheHandlers) {
    engine::RefPtr<StageStartDialog> dialog = open(10);
    ASSERT_NE(dialog.get(), nullptr);
    // The pixel checks and the saved shot need a finished frame, so one is drawn first.
    drawFrame();
    // Keeps the shots of the different runs apart, for example "stage-start-480x320".
    const std::string size = std::to_string(static_cast<int>(GetParam().width)) + "x" +
                             std::to_string(static_cast<int>(GetParam().height));
    saveShot("stage-start-" + size);
    std::vector<std::pair<std::string, engine::Node*>> parts = {
        {"preview", dialog->getNodeMap()},
        {"caption", dialog->getTextStage()},
        {"difficulty", dialog->getButtonDifficulty()},
        {"tank", dialog->getSpriteTank()},
        {"fight", dialog->getButtonFight()},
    };
    for (int i = 0; i < 4; ++i) {
        parts.emplace_back("enemy " + std::to_string(i), dialog->getIconBot(i));
    }
    for (const auto& [name, node] : parts) {
        SCOPED_TRACE(name);
        const engine::Rect box = worldRect(node);
        EXPECT_TRUE(insideVisibleArea(box))
            << box.origin.x << "," << box.origin.y << " " << box.size.width << "x" << box.size.height;
        // A part that was laid out but never painted would leave a single flat colour under its
        // box.
        EXPECT_FALSE(allOneColour(pixelsUnder(box)));
    }

    // Stage 10 becomes 11, tank 0 becomes 1 and easy becomes medium. Tank 1 is owned, so the fight
    // button is still there for the last tap.
    tapNode(arrow(dialog.get(), "onNextStageClicked"));
    EXPECT_EQ(dialog->getTextStage()->getString(), "Stage 11");
    tapNode(arrow(dialog.get(), "onNextTankClicked"));
    EXPECT_EQ(dialog->getNameTank()->getString(), std::string(fortara::TankNames[1]));
    tapNode(dialog->getButtonDifficulty());
    EXPECT_EQ(title(dialog.get()), "Medium");
    int fights = 0;
    dialog->setButtonFightCallback([&fights] { ++fights; });
    tapNode(dialog->getButtonFight());
    EXPECT_EQ(fights, 1);
}

INSTANTIATE_TEST_SUITE_P(Frames, StageStartScreenTest,
                         ::testing::Values(engine::Size(480, 320), engine::Size(320, 240),
                                           engine::Size(2400, 1080)));

}  // namespace
}  // namespace fortara_test
