// The battle scene's booster picker over a running campaign battle: its buttons, a tap that
// applies one booster and removes its record, a tap outside, the battle standing still under
// it, the records applied at the stage start and dropped at a level's end, and the picker drawn
// at three frame sizes with injected taps.
#include <algorithm>
#include <string>
#include <vector>

#include "constants/BonusType.h"
#include "dialogs/ChooseItemDialog.h"
#include "engine/ui/Button.h"
#include "fortara/scenes/BattleSceneFixture.h"
#include "iap/IAPManager.h"
#include "qv/stagekit/DialogManager.h"
#include "sprites/tanks/Player.h"

namespace fortara_test {
namespace {

using fortara::BonusType;
using fortara::BoughtBonus;
using fortara::ChooseItemDialog;
using fortara::GameLayer;
using fortara::Preferences;

// Saved records drive these tests: each writes them through Preferences, opens the picker by
// tapping the battle's booster button, then reads back the buttons, the sounds, the level's state
// and the ids still listed. Time moves only when frames are run, so a tap is followed by a short
// run before its result is checked. The list lives in a singleton that the base SetUp clears. The
// drawn suite inherits the same helpers and changes only the frame size.
const BoughtBonus kHelmet{"bonus_helmet_id_key", BonusType::Helmet, true, 0};
const BoughtBonus kShovel{"bonus_shovel_id_key", BonusType::Shovel, true, 1};
// The tank and ship records hold false in the third field where the other three hold true. The
// stage-start test expects just these two to be gone once the battle runs.
const BoughtBonus kTank{"bonus_tank_id_key", BonusType::Tank, false, 2};
const BoughtBonus kTimer{"bonus_timer_id_key", BonusType::Timer, true, 3};
const BoughtBonus kShip{"bonus_ship_id_key", BonusType::Ship, false, 4};

class BoosterPickerTest : public BattleSceneTest {
protected:
    // Clears first, so the list holds exactly these records in this order, with repeats kept.
    static void list(std::initializer_list<BoughtBonus> records) {
        Preferences::getInstance().clearBoughtBonuses();
        for (const BoughtBonus& record : records) {
            Preferences::getInstance().saveBoughtBonus(record);
        }
    }
    // Gives the ids in stored order, so one equality check covers count, order and repeats.
    static std::vector<std::string> listed() {
        std::vector<std::string> ids;
        for (const BoughtBonus& record : Preferences::getInstance().getBoughtBonuses()) {
            ids.push_back(record.itemId);
        }
        return ids;
    }
    // Only the manager's top dialog counts. Null can mean no manager, no dialog or another kind on
    // top, and the tests read it as closed.
    static ChooseItemDialog* picker() {
        const auto manager = qv::stagekit::LegacyDialogManager::getInstance();
        return manager ? dynamic_cast<ChooseItemDialog*>(manager->getTopDialog()) : nullptr;
    }
    // Keeps the holder's child order, which the tests match to record order. The dialog must have
    // its holder, since the children are read straight through it.
    static std::vector<engine::ui::Button*> buttons(const ChooseItemDialog* dialog) {
        std::vector<engine::ui::Button*> out;
        for (engine::Node* child : dialog->getNodeItemLeft()->getChildren()) {
            if (auto* button = dynamic_cast<engine::ui::Button*>(child)) {
                out.push_back(button);
            }
        }
        return out;
    }
    // The booster button tapped, the picker settled on top.
    ChooseItemDialog* open(GameLayer* layer) {
        // run(0.5f) is 30 frames: 0.5 * 60 + 0.5 = 30.5, cut to 30. Callers must check the result,
        // which is null if no picker came up.
        tapNode(layer->getItemButton());
        run(0.5f);
        return picker();
    }
    // Runs no frames itself, so the caller has to run the clock before looking for an effect.
    void tapAt(const engine::Vec2& point) {
        view_->handleTouchBegan(1, toFramePixel(point));
        view_->handleTouchEnded(1, toFramePixel(point));
    }
    // Needs a level that already has a player, because front() on an empty list is undefined.
    static fortara::Player* player(GameLayer* layer) { return layer->getGameWidget()->getLevel()->getPlayers().front(); }
    // Through the spawn shield, so a shield seen later is the helmet's.
    GameLayer* runningWithoutShield() {
        // pushRunning stops only 0.2 s after the entry, when the spawn shield may still be up, so
        // its full time is waited out here. A shield that remains is reported but the layer is
        // still returned.
        GameLayer* layer = pushRunning();
        if (layer) {
            run(fortara::Player::kSpawnShieldSeconds + 0.5f);
            EXPECT_FALSE(player(layer)->getShield());
        }
        return layer;
    }
};

TEST_F(BoosterPickerTest, ButtonsSpreadFromEdgeToEdgeAndOneSitsInTheMiddle) {
    GameLayer* layer = pushRunning();
    ASSERT_NE(layer, nullptr);
    // The x values are fractions of the holder's width: a lone button sits at 0.5, and n buttons
    // sit at i / (n - 1), so three give 0, 0.5 and 1.
    const struct {
        std::vector<BoughtBonus> records;
        std::vector<float> xs;
    } cases[] = {
        {{kHelmet}, {0.5f}},
        {{kHelmet, kTimer, kShovel}, {0.f, 0.5f, 1.f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.records.size());
        // The table holds vectors and list() takes only an initializer list, so its steps are
        // repeated here.
        Preferences::getInstance().clearBoughtBonuses();
        for (const BoughtBonus& record : c.records) {
            Preferences::getInstance().saveBoughtBonus(record);
        }
        ChooseItemDialog* dialog = open(layer);
        ASSERT_NE(dialog, nullptr) << "the booster button opens the picker at the top level";
        const std::vector<engine::ui::Button*> shown = buttons(dialog);
        ASSERT_EQ(shown.size(), c.xs.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_TRUE(shown[i]->getNormalizedPosition().fuzzyEquals(engine::Vec2(c.xs[i], 0.f), 1e-6f)) << "button " << i;
            EXPECT_FLOAT_EQ(shown[i]->getScale(), 1.5f);
        }
        // Hidden without a tap on a booster, and given time to go, so the next row's tap meets the
        // battle's own button again.
        dialog->hide();
        run(0.5f);
    }
}

TEST_F(BoosterPickerTest, ATapAppliesTheBoosterOnTouchEndRemovesTheFirstRecordAndCloses) {
    GameLayer* layer = runningWithoutShield();
    ASSERT_NE(layer, nullptr);
    // Two records share the helmet's id. Tapping the first must leave timer, helmet; removing the
    // last instead would leave helmet, timer.
    list({kHelmet, kTimer, kHelmet});
    ChooseItemDialog* dialog = open(layer);
    ASSERT_NE(dialog, nullptr);
    std::vector<engine::ui::Button*> shown = buttons(dialog);
    ASSERT_EQ(shown.size(), 3u);
    // Cleared after the picker has opened, so the sound counted below belongs to the booster tap
    // alone.
    audio_.clear();

    const engine::Rect box = worldRect(shown[0]);
    const engine::Vec2 centre(box.getMidX(), box.getMidY());
    // The touch is sent in two halves, with six frames between them, so the state can be checked
    // while the finger is still down.
    view_->handleTouchBegan(1, toFramePixel(centre));
    run(0.1f);
    EXPECT_FALSE(player(layer)->getShield()) << "nothing on touch begin";
    EXPECT_EQ(listed().size(), 3u);
    view_->handleTouchEnded(1, toFramePixel(centre));
    run(0.5f);
    EXPECT_EQ(std::count(audio_.begin(), audio_.end(), "effect 0"), 1);
    EXPECT_TRUE(player(layer)->getShield()) << "the helmet's shield";
    EXPECT_EQ(listed(), (std::vector<std::string>{kTimer.itemId, kHelmet.itemId}));
    EXPECT_EQ(picker(), nullptr) << "closed";

    // The dialog and its buttons are fetched again because the earlier pointers belong to the
    // closed picker. The timer's button is now first.
    dialog = open(layer);
    ASSERT_NE(dialog, nullptr);
    shown = buttons(dialog);
    ASSERT_EQ(shown.size(), 2u);
    tapNode(shown[0]);
    run(0.5f);
    EXPECT_GT(layer->getGameWidget()->getLevel()->getRemainTimeFreez(), 0.f) << "the timer froze the enemies";
    EXPECT_EQ(listed(), (std::vector<std::string>{kHelmet.itemId}));
}

TEST_F(BoosterPickerTest, TheBattleStandsStillUnderThePickerAndATapOutsideChangesNothing) {
    GameLayer* layer = pushRunning();
    ASSERT_NE(layer, nullptr);
    list({kHelmet, kTimer});
    fortara::Level* level = layer->getGameWidget()->getLevel();
    ChooseItemDialog* dialog = open(layer);
    ASSERT_NE(dialog, nullptr);
    // Read once the picker has settled, so time spent opening it does not count against the
    // standstill.
    const float before = level->getDuration();
    run(2.f);
    EXPECT_FLOAT_EQ(level->getDuration(), before) << "the level's time moved under the picker";

    // A point near the scene's corner, away from the booster buttons.
    tapAt({4.f, 4.f});
    run(0.5f);
    EXPECT_EQ(picker(), nullptr);
    EXPECT_EQ(listed(), (std::vector<std::string>{kHelmet.itemId, kTimer.itemId}));
    run(2.f);
    // The level gets at least the two seconds run here, so asking for more than one leaves slack.
    EXPECT_GT(level->getDuration(), before + 1.f) << "the battle goes on once the picker is closed";
}

TEST_F(BoosterPickerTest, TheStageStartAppliesTankAndShipAndALevelsEndDropsTheRest) {
    // Saved before the scene is pushed, because the stage start is what uses them up. Tests that
    // need their records untouched until the picker opens save them after pushRunning.
    list({kHelmet, kTank, kTimer, kShip});
    GameLayer* layer = pushRunning();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(listed(), (std::vector<std::string>{kHelmet.itemId, kTimer.itemId}));

    fortara::IAPManager& wallet = fortara::IAPManager::getInstance();
    wallet.initialize();
    // Read before the level ends and compared afterwards, so the check holds whatever balance the
    // wallet starts with.
    const std::int32_t helmets = wallet.getItemBalance(kHelmet.itemId);
    layer->getGameWidget()->passLevel();
    run(1.f);
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(wallet.getItemBalance(kHelmet.itemId), helmets) << "nothing goes back at a level's end";
}

// A picker file without its holder: the picker still opens and closes, with no button, and
// the list stays.
TEST_F(BoosterPickerTest, APickerFileWithoutItsHolderShowsNoButtonAndChangesNothing) {
    // Must come before the picker is opened, so that its layout is read from the altered copy.
    ASSERT_TRUE(useLayoutWithout(ChooseItemDialog::kLayoutFile, "nodeItemLeft"));

    GameLayer* layer = pushRunning();
    ASSERT_NE(layer, nullptr);
    list({kHelmet});
    ChooseItemDialog* dialog = open(layer);
    ASSERT_NE(dialog, nullptr);
    // The holder is checked directly, as buttons() would read through the null pointer.
    EXPECT_EQ(dialog->getNodeItemLeft(), nullptr);
    pressBack();
    run(0.5f);
    EXPECT_EQ(picker(), nullptr);
    EXPECT_EQ(listed(), (std::vector<std::string>{kHelmet.itemId}));
    // The search paths belong to a singleton. They are put back, and the cached lookups dropped,
    // so that later reads find the build's own layout.
    engine::FileUtils::getInstance()->setSearchPaths({"fonts", "configs", "map", "interfaces"});
    engine::FileUtils::getInstance()->purgeCachedEntries();
}

// ---- drawn

class BoosterPickerScreenTest : public BoosterPickerTest, public ::testing::WithParamInterface<engine::Size> {
protected:
    engine::Size frameSize() const override { return GetParam(); }
};

TEST_P(BoosterPickerScreenTest, ItsButtonsAreOnScreenAndEachTapAppliesItsBooster) {
    GameLayer* layer = runningWithoutShield();
    ASSERT_NE(layer, nullptr);
    // The helmet is last and the timer first, so the freeze checked at the end has to outlast two
    // more openings.
    list({kTimer, kShovel, kHelmet});
    ChooseItemDialog* dialog = open(layer);
    ASSERT_NE(dialog, nullptr);
    // Drawn before the shot and the pixel checks, which look at the picture on screen.
    drawFrame();
    saveShot("booster-picker-" + std::to_string(static_cast<int>(GetParam().width)) + "x" +
             std::to_string(static_cast<int>(GetParam().height)));
    for (engine::ui::Button* button : buttons(dialog)) {
        EXPECT_TRUE(insideVisibleArea(worldRect(button)));
        EXPECT_FALSE(allOneColour(pixelsUnder(worldRect(button)))) << "a blank button";
    }
    // Each opening shows the records left; the first button goes each time.
    for (std::size_t left = 3; left > 0; --left) {
        // The first pass uses the picker already open; the later ones reopen it, since each tap
        // closes it. The list shrinks to 2, 1 and 0, and the loop stops before the unsigned
        // counter can wrap.
        dialog = left == 3 ? dialog : open(layer);
        ASSERT_NE(dialog, nullptr);
        const std::vector<engine::ui::Button*> shown = buttons(dialog);
        ASSERT_EQ(shown.size(), left);
        tapNode(shown.front());
        run(0.5f);
        EXPECT_EQ(listed().size(), left - 1);
    }
    // The timer and helmet are checked by their effects; the shovel only by its record leaving the
    // list.
    fortara::Level* level = layer->getGameWidget()->getLevel();
    EXPECT_GT(level->getRemainTimeFreez(), 0.f);
    EXPECT_TRUE(player(layer)->getShield());
}

// The sizes cover three shapes: 3:2, 4:3 and a wide 20:9.
INSTANTIATE_TEST_SUITE_P(FrameSizes, BoosterPickerScreenTest,
                         ::testing::Values(engine::Size(480, 320), engine::Size(320, 240), engine::Size(2400, 1080)));

}  // namespace
}  // namespace fortara_test
