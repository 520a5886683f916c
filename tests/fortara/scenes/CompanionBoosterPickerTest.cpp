// The online match's booster picker over a running battle: its buttons, a tap that applies one
// booster to the local tank and tells the partner, the taps that spend nothing when the local
// tank is not on the field, the offline fallback, a file without its row, and the battle
// scene's booster button opening it while the match goes on.
#include <algorithm>
#include <string>
#include <vector>

#include <android/log.h>
#include <android/log/LogCapture.h>
#include "constants/BonusType.h"
#include "dialogs/ChooseItemCompanionDialog.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "fortara/scenes/OnlineBattleFixture.h"
#include "managers/PopupManager.h"
#include "sprites/MultilingualText.h"
#include "sfs2x/util/ClientTestControl.h"
#include "sprites/tanks/Player.h"

namespace fortara_test {
namespace {

using fortara::BonusType;
using fortara::BoughtBonus;
using fortara::ChooseItemCompanionDialog;
using fortara::GameLayer;
using fortara::GameMode;
using fortara::Preferences;
using Sfs2X::Util::RecordedRequest;

// Each test follows saved records through the online picker to three results: the effect on a
// tank, the records left, and the requests recorded for the partner. The fixture starts an online
// match, open() taps the booster button, and applied() picks the booster requests out of what was
// sent. Log lines are captured around an opening and counted here by substring, which shows when
// the picker complained about a record or its layout. Unlike in the campaign, the level's clock
// keeps running under this picker.
std::size_t linesWith(const std::vector<android::LogEntry>& entries, const std::string& text) {
    return static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(), [&](const android::LogEntry& entry) {
        return entry.text.find(text) != std::string::npos;
    }));
}

const BoughtBonus kHelmet{"bonus_helmet_id_key", BonusType::Helmet, true, 0};
// Same type as the first helmet but its own id, so a test can tell which of the two records was
// spent.
const BoughtBonus kSecondHelmet{"bonus_helmet_id_key_2", BonusType::Helmet, true, 0};
const BoughtBonus kShovel{"bonus_shovel_id_key", BonusType::Shovel, true, 1};
const BoughtBonus kTimer{"bonus_timer_id_key", BonusType::Timer, true, 3};
// The timer's type, but with 9 in the last field where the good records hold 0, 1 and 3. The
// picker is expected to log a warning and give it no button.
const BoughtBonus kDamaged{"bonus_damaged_id_key", BonusType::Timer, true, 9};

class CompanionBoosterPickerTest : public OnlineBattleTest {
protected:
    // Replaces the whole list, so calls do not add up. An empty argument leaves no records at all,
    // which the booster-button test relies on.
    static void list(std::initializer_list<BoughtBonus> records) {
        Preferences::getInstance().clearBoughtBonuses();
        for (const BoughtBonus& record : records) {
            Preferences::getInstance().saveBoughtBonus(record);
        }
    }
    // Comparing the whole vector also proves that the records left have kept their order.
    static std::vector<std::string> listed() {
        std::vector<std::string> ids;
        for (const BoughtBonus& record : Preferences::getInstance().getBoughtBonuses()) {
            ids.push_back(record.itemId);
        }
        return ids;
    }
    // Finds the dialog by its type; the tests take null to mean that it has closed or never
    // opened.
    ChooseItemCompanionDialog* picker() const { return findShown<ChooseItemCompanionDialog>(); }
    // A null dialog or a missing row gives an empty vector, so a size check fails cleanly instead
    // of crashing.
    static std::vector<engine::ui::Button*> buttons(const ChooseItemCompanionDialog* dialog) {
        std::vector<engine::ui::Button*> out;
        if (dialog && dialog->getNodeItemLeft()) {
            for (engine::Node* child : dialog->getNodeItemLeft()->getChildren()) {
                if (auto* button = dynamic_cast<engine::ui::Button*>(child)) {
                    out.push_back(button);
                }
            }
        }
        return out;
    }
    // The booster button tapped, the picker settled.
    ChooseItemCompanionDialog* open(GameLayer* layer) {
        // Null is a valid result here: with no records the button shows a message and opens
        // nothing.
        tapNode(layer->getItemButton());
        run(0.5f);
        return picker();
    }
    // Requests add up over a test, so a caller either compares the count with an earlier one or
    // calls forgetSent() first.
    static std::vector<RecordedRequest> applied() { return sent("cmd_u_apply_bonus"); }
};

TEST_F(CompanionBoosterPickerTest, ButtonsShowTheirPicturesAndSpreadFromEdgeToEdgeSkippingADamagedRecord) {
    GameLayer* layer = runningOnline();
    ASSERT_NE(layer, nullptr);
    ASSERT_FALSE(player(layer)->getShield());
    // Positions are spread over the buttons shown, not over the records. Helmet, damaged, shovel
    // gives two buttons at 0 and 1, and damaged, timer gives one at 0.5. Each row needs as many
    // pictures as x values, because only the x count is checked before both are indexed.
    const struct {
        std::vector<BoughtBonus> records;
        std::vector<float> xs;
        std::vector<const char*> pictures;
        std::size_t warnings;
    } cases[] = {
        {{kHelmet}, {0.5f}, {"bonus-helmet.png"}, 0},
        {{kHelmet, kTimer}, {0.f, 1.f}, {"bonus-helmet.png", "bonus-timer.png"}, 0},
        {{kHelmet, kTimer, kShovel}, {0.f, 0.5f, 1.f}, {"bonus-helmet.png", "bonus-timer.png", "bonus-shovel.png"}, 0},
        {{kHelmet, kDamaged, kShovel}, {0.f, 1.f}, {"bonus-helmet.png", "bonus-shovel.png"}, 1},
        {{kDamaged, kTimer}, {0.5f}, {"bonus-timer.png"}, 1},
    };
    for (const auto& c : cases) {
        // Gives each row its own number: 10, 20, 30, 31 and 21.
        SCOPED_TRACE(c.records.size() * 10 + c.warnings);
        Preferences::getInstance().clearBoughtBonuses();
        for (const BoughtBonus& record : c.records) {
            Preferences::getInstance().saveBoughtBonus(record);
        }
        // Starts before the picker is built, to catch the warnings logged while it opens, and is
        // new for each row, so the counts do not carry over.
        android::ScopedLogCapture log(false);
        ChooseItemCompanionDialog* dialog = open(layer);
        ASSERT_NE(dialog, nullptr) << "the booster button opens the picker";
        EXPECT_EQ(dialog->getDialogLevel(), fortara::CustomDialog::TopLevel);
        EXPECT_EQ(linesWith(log.entries(ANDROID_LOG_WARN), "outside the table"), c.warnings);
        const std::vector<engine::ui::Button*> shown = buttons(dialog);
        ASSERT_EQ(shown.size(), c.xs.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_TRUE(shown[i]->getNormalizedPosition().fuzzyEquals(engine::Vec2(c.xs[i], 0.f), 1e-6f)) << "button " << i;
            EXPECT_FLOAT_EQ(shown[i]->getScale(), 1.5f);
            // The frame is looked up by name and checked first, so a picture missing from the
            // cache is not mistaken for a wrong one on the button.
            engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(c.pictures[i]);
            ASSERT_NE(frame, nullptr);
            EXPECT_TRUE(shown[i]->getRendererNormal()->isFrameDisplayed(frame)) << c.pictures[i];
        }
        // Closing by hide() spends no record and clears the way for the next row's tap.
        dialog->hide();
        run(0.5f);
        EXPECT_EQ(picker(), nullptr);
    }
}

TEST_F(CompanionBoosterPickerTest, ATapAppliesTheBoosterToTheLocalTankTellsThePartnerAndSpendsOnlyThatRecord) {
    GameLayer* layer = runningOnline();
    ASSERT_NE(layer, nullptr);
    list({kHelmet, kTimer, kSecondHelmet});
    fortara::Level* level = layer->getGameWidget()->getLevel();
    // Compared after the tap to show that the booster acts on the tank directly, without a pickup
    // being placed on the field.
    const std::size_t pickups = level->getBonuses().size();
    ChooseItemCompanionDialog* dialog = open(layer);
    ASSERT_NE(dialog, nullptr);
    std::vector<engine::ui::Button*> shown = buttons(dialog);
    ASSERT_EQ(shown.size(), 3u);
    audio_.clear();

    // The second helmet: only its record goes.
    engine::ui::Button* tapped = shown[2];
    // The centre is worked out once, so the touch ends exactly where it began.
    const engine::Rect box = worldRect(tapped);
    const engine::Vec2 centre(box.getMidX(), box.getMidY());
    view_->handleTouchBegan(1, toFramePixel(centre));
    frames(1);
    EXPECT_FALSE(player(layer)->getShield()) << "nothing on touch begin";
    view_->handleTouchEnded(1, toFramePixel(centre));
    // One frame only: the effect must already be there, while the picker is still closing. That
    // lets the test see the tapped button disabled and try a second touch.
    frames(1);
    EXPECT_EQ(std::count(audio_.begin(), audio_.end(), "effect 0"), 1);
    EXPECT_TRUE(player(layer)->getShield()) << "the helmet's shield";
    EXPECT_FALSE(tapped->isEnabled());
    EXPECT_EQ(listed(), (std::vector<std::string>{kHelmet.itemId, kTimer.itemId}));
    const std::vector<RecordedRequest> told = applied();
    ASSERT_EQ(told.size(), 1u);
    // The request carries the booster's type and the local user's id, and its flag must be false
    // for a bought booster.
    EXPECT_EQ(told[0].params->GetInt("k_u_b_t"), static_cast<int>(BonusType::Helmet));
    EXPECT_FALSE(told[0].params->GetBool("k_bgs")) << "a bought booster, not a field pickup";
    EXPECT_EQ(told[0].params->GetInt("key_user_id"), kMe);
    EXPECT_EQ(level->getBonuses().size(), pickups) << "no pickup appears on the field";

    // A second finger while it shrinks away spends nothing more.
    view_->handleTouchBegan(2, toFramePixel(worldRect(shown[0]).origin + engine::Vec2(2, 2)));
    // Aimed two units inside the corner of the first helmet's button. If this touch counted, the
    // requests would rise to two and the list would drop to one.
    view_->handleTouchEnded(2, toFramePixel(worldRect(shown[0]).origin + engine::Vec2(2, 2)));
    run(0.5f);
    EXPECT_EQ(picker(), nullptr) << "closed";
    EXPECT_EQ(applied().size(), 1u);
    EXPECT_EQ(listed().size(), 2u);

    dialog = open(layer);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(buttons(dialog).size(), 2u) << "one button fewer";
}

TEST_F(CompanionBoosterPickerTest, WithNoLiveLocalTankATapSpendsNothingAndOnlyCloses) {
    // In the first row the tank is alive but carries another user's id; in the other two the id is
    // right and only the state rules it out.
    const struct {
        const char* label;
        int id;
        fortara::TankState state;
    } cases[] = {
        {"no tank of the local user", kMe + 1, fortara::TankState::Alive},
        {"dead", kMe, fortara::TankState::Dead},
        {"exploding", kMe, fortara::TankState::Exploding},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each row starts its own match, because it alters the tank's id and state.
        GameLayer* layer = runningOnline();
        ASSERT_NE(layer, nullptr);
        list({kHelmet});
        ChooseItemCompanionDialog* dialog = open(layer);
        ASSERT_NE(dialog, nullptr);
        fortara::Player* tank = player(layer);
        // Changed only after the picker has opened, so the tank has to be judged at the moment of
        // the tap.
        tank->setId(c.id);
        const fortara::TankState was = tank->getStateLive();
        tank->setStateLive(c.state);
        // Drops what was sent while the match started and the picker opened, so applied() can show
        // only what this tap sends.
        forgetSent();
        const std::vector<engine::ui::Button*> shown = buttons(dialog);
        ASSERT_EQ(shown.size(), 1u);
        tapNode(shown[0]);
        EXPECT_FALSE(tank->getShield());
        // Put back before the clock runs on, so the battle does not spend that half second with a
        // tank forced into a dead or exploding state. The shield is checked both before and after.
        tank->setStateLive(was);
        run(0.5f);
        EXPECT_EQ(picker(), nullptr) << "closed";
        EXPECT_TRUE(applied().empty());
        EXPECT_EQ(listed(), (std::vector<std::string>{kHelmet.itemId})) << "still bought";
        EXPECT_FALSE(tank->getShield());
        // Takes this row's battle off the stack and gives the director two frames to switch before
        // the next one is pushed.
        director_->popScene();
        frames(2);
    }
}

TEST_F(CompanionBoosterPickerTest, OfflineTheFirstPlayersTankGetsTheBoosterAndNothingIsSent) {
    // The default mode is the campaign, so no match is running. The spawn shield is waited out by
    // hand, because a shield seen later must come from the helmet.
    GameLayer* layer = pushRunning();
    ASSERT_NE(layer, nullptr);
    run(fortara::Player::kSpawnShieldSeconds + 0.5f);
    ASSERT_FALSE(player(layer)->getShield());
    list({kHelmet});
    // Opened directly because in a campaign battle the booster button brings up the other picker,
    // ChooseItemDialog.
    ChooseItemCompanionDialog* dialog = ChooseItemCompanionDialog::openNode(layer->getGameWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->show(fortara::CustomDialog::TopLevel);
    frames(2);
    const std::vector<engine::ui::Button*> shown = buttons(dialog);
    ASSERT_EQ(shown.size(), 1u);
    tapNode(shown[0]);
    run(0.5f);
    EXPECT_TRUE(player(layer)->getShield());
    EXPECT_TRUE(applied().empty());
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(picker(), nullptr);
}

// A picker file without its row: one assertion line, no button, and a tap outside still
// closes it with the list kept.
TEST_F(CompanionBoosterPickerTest, APickerFileWithoutItsRowShowsNoButtonAndStillCloses) {
    // The copy has to be in place before the picker reads its layout.
    ASSERT_TRUE(useLayoutWithout(ChooseItemCompanionDialog::kLayoutFile, "nodeItemLeft"));

    GameLayer* layer = runningOnline();
    ASSERT_NE(layer, nullptr);
    list({kHelmet});
    // Started once the match is running, so the single assertion line counted below comes from
    // opening or showing the picker.
    android::ScopedLogCapture log(false);
    ChooseItemCompanionDialog* dialog = open(layer);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getNodeItemLeft(), nullptr);
    EXPECT_EQ(linesWith(log.entries(ANDROID_LOG_ERROR), "assertion failed"), 1u);
    view_->handleTouchBegan(1, toFramePixel({4.f, 4.f}));
    view_->handleTouchEnded(1, toFramePixel({4.f, 4.f}));
    run(0.5f);
    EXPECT_EQ(picker(), nullptr);
    EXPECT_EQ(listed(), (std::vector<std::string>{kHelmet.itemId}));
    // Undoes the altered search path, which is shared by the whole process, and drops cached
    // lookups that could still lead to the copy.
    engine::FileUtils::getInstance()->setSearchPaths({"fonts", "configs", "map", "interfaces"});
    engine::FileUtils::getInstance()->purgeCachedEntries();
}

TEST_F(CompanionBoosterPickerTest, TheBoosterButtonOnlineOpensThePickerOverTheRunningMatchOrSaysNoneAreLeft) {
    GameLayer* layer = runningOnline();
    ASSERT_NE(layer, nullptr);
    fortara::Level* level = layer->getGameWidget()->getLevel();

    // With nothing to offer, the tap must open no picker and leave a message instead, which is
    // found by its tag. The comparison needs the English text to be in use.
    list({});
    EXPECT_EQ(open(layer), nullptr);
    fortara::MultilingualText* toast = fortara::PopupManager::getInstance().getPopupText(GameLayer::kBonusToastTag);
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->getString(), "No boosters left");

    list({kHelmet});
    ChooseItemCompanionDialog* dialog = open(layer);
    ASSERT_NE(dialog, nullptr);
    // Read after the picker has settled. One second is run and more than half a second is asked
    // for, which leaves room for uneven frames.
    const float before = level->getDuration();
    run(1.f);
    EXPECT_GT(level->getDuration(), before + 0.5f) << "the match goes on under the picker";
    EXPECT_FALSE(paused(layer));
}

// ---- drawn

class CompanionBoosterPickerScreenTest : public CompanionBoosterPickerTest,
                                         public ::testing::WithParamInterface<engine::Size> {
protected:
    engine::Size frameSize() const override { return GetParam(); }
};

TEST_P(CompanionBoosterPickerScreenTest, ItsButtonsAreOnScreenAndATouchAppliesOne) {
    GameLayer* layer = runningOnline();
    ASSERT_NE(layer, nullptr);
    ASSERT_FALSE(player(layer)->getShield());
    // The helmet is saved last so that its button is last in the row. It is the one tapped below,
    // and its shield shows that the touch reached the right button at this frame size.
    list({kTimer, kShovel, kHelmet});
    ChooseItemCompanionDialog* dialog = open(layer);
    ASSERT_NE(dialog, nullptr);
    // The shot and the blank-button check depend on this frame being drawn first.
    drawFrame();
    saveShot("companion-booster-picker-" + std::to_string(static_cast<int>(GetParam().width)) + "x" +
             std::to_string(static_cast<int>(GetParam().height)));
    const std::vector<engine::ui::Button*> shown = buttons(dialog);
    ASSERT_EQ(shown.size(), 3u);
    for (engine::ui::Button* button : shown) {
        EXPECT_TRUE(insideVisibleArea(worldRect(button)));
        EXPECT_FALSE(allOneColour(pixelsUnder(worldRect(button)))) << "a blank button";
    }
    tapNode(shown.back());
    run(0.5f);
    EXPECT_TRUE(player(layer)->getShield());
    // The two untouched records must remain in their saved order.
    EXPECT_EQ(listed(), (std::vector<std::string>{kTimer.itemId, kShovel.itemId}));
}

INSTANTIATE_TEST_SUITE_P(FrameSizes, CompanionBoosterPickerScreenTest,
                         ::testing::Values(engine::Size(480, 320), engine::Size(320, 240), engine::Size(2400, 1080)));

}  // namespace
}  // namespace fortara_test
