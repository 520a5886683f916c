// The stage map pushed over a plain scene with the build's layouts, sheets, stage maps and
// strings: pages and page turns, the thumbnails' places, the gate rule, the refocus, stage taps
// in each mode and edition, fights for the stage the dialog shows, the detours, leaving, and a
// layout that lacks members.
#include <android/log.h>
#include <android/log/LogCapture.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "constants/Boosters.h"
#include "dialogs/InfoDialog.h"
#include "dialogs/StageStartDialog.h"
#include "dialogs/shops/ShopTankLayer.h"
#include "engine/ui/ScrollView.h"
#include "dialogs/TankCollectionDialog.h"
#include "dialogs/TryLevelDialog.h"
#include "dialogs/shops/ShopDialog.h"
#include "fortara/dialogs/DialogFixture.h"
#include "fortara/scenes/MapFixture.h"
#include "scenes/LayoutLoaders.h"
#include "services/RewardedVideoAdComponent.h"
#include "sprites/BigBonusItem.h"
#include "sprites/MultilingualText.h"

namespace fortara_test {
namespace {

using fortara::GameMode;
using fortara::InfoDialog;
using fortara::MapLayer;
using fortara::MapWidget;
using fortara::StageStartDialog;
using fortara::TankCollectionDialog;

using MapLayerTest = MapTest;

// openNode builds the map without pushing it, so the page read here comes from the focus alone,
// before any entry step. Pages hold 12 stages, the first being (focus - 1) / 12 * 12 + 1 in whole
// numbers: focus 240 gives 19 * 12 + 1 = 229 and focus 241 gives 241. The last page ends at 250,
// ten stages in twelve cells.
TEST_F(MapLayerTest, TheFocusPicksThePageAndLastPageLeavesTwoCellsEmpty) {
    const struct {
        int focus;
        int first;
        int last;
    } cases[] = {{1, 1, 12}, {12, 1, 12}, {13, 13, 24}, {24, 13, 24}, {240, 229, 240}, {241, 241, 250}, {250, 241, 250}};
    for (const auto& c : cases) {
        engine::RefPtr<MapLayer> map(MapLayer::openNode(c.focus));
        ASSERT_NE(map.get(), nullptr);
        EXPECT_EQ(page(map.get()), stages(c.first, c.last)) << "focus " << c.focus;
    }
}

// A turn moves the focus by 12 and keeps the place within the page: 100 becomes 112, on page 109
// to 120. A result past 250 becomes 1 and one below 1 becomes 250, so 238 still reaches 250 while
// 239 would be 251 and wraps. Going back, 13 gives 1, but 12 gives 0 and wraps to 250.
TEST_F(MapLayerTest, PageTurnsWrapAtBothEnds) {
    const struct {
        int focus;
        bool forward;
        int focusAfter;
        int first;
        int last;
    } cases[] = {
        {1, false, 250, 241, 250},   {7, false, 250, 241, 250},  {12, false, 250, 241, 250},
        {13, false, 1, 1, 12},       {24, false, 12, 1, 12},     {241, true, 1, 1, 12},
        {250, true, 1, 1, 12},       {229, true, 241, 241, 250}, {238, true, 250, 241, 250},
        {239, true, 1, 1, 12},       {240, true, 1, 1, 12},      {100, true, 112, 109, 120},
    };
    for (const auto& c : cases) {
        // A plain pointer is enough here because the map isn't touched after its scene is popped.
        // Tests that read the map after it has left hold it in a RefPtr.
        MapLayer* map = pushIdle(c.focus);
        ASSERT_NE(map, nullptr);
        ASSERT_EQ(gate(map), fortara::GateLayer::Open);
        c.forward ? map->onForwardClicked() : map->onBackwardClicked();
        // The new focus and page are checked only after the whole turn: gate shut, pause, gate
        // open again.
        run(kTurnSeconds);
        EXPECT_EQ(map->getFocusLevel(), c.focusAfter) << "from " << c.focus;
        EXPECT_EQ(page(map), stages(c.first, c.last)) << "from " << c.focus;
        EXPECT_EQ(gate(map), fortara::GateLayer::Open) << "from " << c.focus;
        director_->popScene();
        frames(1);
    }
}

TEST_F(MapLayerTest, ThumbnailsSitInThreeRowsOfFourFromTheContainersSize) {
    engine::RefPtr<MapLayer> map(MapLayer::openNode(1));
    ASSERT_NE(map.get(), nullptr);
    // Forcing the size makes the expected places independent of the frame and the layout file.
    // drawMaps has to follow, as it lays the thumbnails out for the new size.
    map->getMapsWidget()->setContentSize(engine::Size(400.f, 260.f));
    map->drawMaps();
    // Row height (260 - 80) / 3 = 60; the file's 100 x 90 thumbnail is 66.7 wide at that
    // height, leaving gaps of (400 - 4 x 66.7) / 5 = 26.7.
    const struct {
        int stage;
        // Centre of the thumbnail. The first is one gap plus half a width, 26.667 + 33.333 = 60,
        // and each column adds a width and a gap, 93.333, so stage 4 stands at 60 + 3 * 93.333 =
        // 340.
        float x;
        // Centre of the row, counted from the bottom. Rows are 60 high and 10 apart with 10 below
        // the lowest, giving 40, 110 and 180. Of the 80 points left free, the remaining 50 lie
        // above the top row.
        float y;
    } cases[] = {
        {1, 60.f, 180.f},       {2, 153.333f, 180.f}, {4, 340.f, 180.f},       {5, 60.f, 110.f},
        {7, 246.667f, 110.f}, {9, 60.f, 40.f},      {12, 340.f, 40.f},
    };
    for (const auto& c : cases) {
        MapWidget* thumbnail = map->getThumbnail(c.stage);
        ASSERT_NE(thumbnail, nullptr) << c.stage;
        EXPECT_NEAR(thumbnail->getPosition().x, c.x, 0.01f) << "stage " << c.stage;
        EXPECT_NEAR(thumbnail->getPosition().y, c.y, 0.01f) << "stage " << c.stage;
        // The content size stays 100 x 90 and only the scale changes: 60 / 90 = 0.667 on both
        // axes, which makes the width 66.667.
        EXPECT_NEAR(thumbnail->getContentSize().height * thumbnail->getScaleY(), 60.f, 0.01f);
        EXPECT_NEAR(thumbnail->getContentSize().width * thumbnail->getScaleX(), 66.667f, 0.01f);
    }
}

TEST_F(MapLayerTest, StageTapsAndPageButtonsCountOnlyWhileTheGateIsOpenAndStill) {
    MapLayer* map = pushMap(1);
    ASSERT_NE(map, nullptr);
    // Taps stage 1 and tells whether a dialog came up. The click sound is expected on a refused
    // tap too, so a missing dialog can't be mistaken for a tap that never arrived. The handler
    // takes a stage number, so this works even when stage 1 is not on the page shown.
    auto tapCounts = [&] {
        const std::size_t before = clicks();
        map->onMapClicked(1);
        frames(1);
        EXPECT_EQ(clicks(), before + 1);
        return !shown<StageStartDialog>().empty();
    };
    // Entering: the side widgets slide, then the gate opens.
    EXPECT_FALSE(tapCounts()) << "during the slide";
    // Ends about 0.1 s into the gate's opening, so the state must be Moving. The next run then
    // carries it past the end of the opening.
    run(fortara::MapLayer::kSlideSeconds + 0.1f);
    ASSERT_EQ(gate(map), fortara::GateLayer::Moving);
    EXPECT_FALSE(tapCounts()) << "while the gate opens";
    run(fortara::MapLayer::kGateSeconds);
    ASSERT_EQ(gate(map), fortara::GateLayer::Open);

    // A page turn: a tap or a second press during it changes nothing; the page is rebuilt
    // behind the shut gate.
    map->onForwardClicked();
    run(0.2f);
    EXPECT_FALSE(tapCounts()) << "while the gate closes";
    // This press must be dropped. If it counted, the focus would end at 25 instead of the 13
    // expected below.
    map->onForwardClicked();
    // Takes up the 0.2 s already run, then finishes the closing and the pause with a little over.
    // At that moment the new page must be in place while the gate is still not Open.
    run(fortara::MapLayer::kGateSeconds - 0.2f + fortara::MapLayer::kPageTurnPauseSeconds + 0.05f);
    EXPECT_EQ(page(map), stages(13, 24));
    EXPECT_NE(gate(map), fortara::GateLayer::Open);
    run(fortara::MapLayer::kGateSeconds + 0.1f);
    EXPECT_EQ(map->getFocusLevel(), 13);
    EXPECT_EQ(gate(map), fortara::GateLayer::Open);
    EXPECT_TRUE(tapCounts());
}

// On entry the saved stage replaces the focus only when it is larger: saved 37 beats focus 5,
// while saved 3 or 5 leaves it at 5. Saved 251 is larger too but lies one past the last stage, so
// it wraps to 1, even from focus 241.
TEST_F(MapLayerTest, EnteringRefocusesOnTheSavedStageWhenItIsAhead) {
    const struct {
        std::uint64_t saved;
        int focus;
        int focusAfter;
        int first;
    } cases[] = {{37, 5, 37, 37}, {3, 5, 5, 1}, {5, 5, 5, 1}, {251, 5, 1, 1}, {251, 241, 1, 1}};
    for (const auto& c : cases) {
        qv::set<fortara::saved::Stage>(c.saved);
        // One frame is enough, since the refocus happens on entering and doesn't wait for the
        // slide or the gate.
        MapLayer* map = pushMap(c.focus);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->getFocusLevel(), c.focusAfter) << "saved " << c.saved << " focus " << c.focus;
        EXPECT_EQ(page(map).front(), c.first) << "saved " << c.saved << " focus " << c.focus;
        director_->popScene();
        frames(1);
    }
}

TEST_F(MapLayerTest, ComingBackFromAPushedSceneShowsTheNewCurrentStage) {
    MapLayer* map = pushIdle(1);
    ASSERT_NE(map, nullptr);
    director_->pushScene(engine::Scene::create());
    run(0.2f);
    // Saved while another scene covers the map, so only entering again can pick it up. Stage 30
    // falls on page 25 to 36, which must show one frame after the pop.
    qv::set<fortara::saved::Stage>(std::uint64_t{30});
    director_->popScene();
    frames(1);
    EXPECT_EQ(page(map), stages(25, 36));
    // Coming back runs the entry again, so the gate needs the full entry time before it is
    // expected to be open.
    run(kEntrySeconds);
    EXPECT_EQ(gate(map), fortara::GateLayer::Open);
}

// Unlike a page turn, these values are given directly when the map is built. Anything above 250
// becomes 1 and anything below 1 becomes 250, however far outside it is.
TEST_F(MapLayerTest, AFocusOutsideTheCampaignIsBroughtIntoIt) {
    const struct {
        int focus;
        int focusAfter;
    } cases[] = {{251, 1}, {1000, 1}, {0, 250}, {-3, 250}};
    for (const auto& c : cases) {
        // The capture has to start before openNode, because the errors looked for would be logged
        // while the page is being built.
        android::ScopedLogCapture log(false);
        engine::RefPtr<MapLayer> map(MapLayer::openNode(c.focus));
        ASSERT_NE(map.get(), nullptr);
        EXPECT_EQ(map->getFocusLevel(), c.focusAfter) << c.focus;
        EXPECT_FALSE(page(map.get()).empty()) << c.focus;
        // No thumbnail was built for a stage without a map.
        EXPECT_EQ(linesWith(log.entries(ANDROID_LOG_ERROR), ".tmx"), 0u) << c.focus;
    }
}

// ---- stage taps

TEST_F(MapLayerTest, StageTapsByModeAndWhetherTheStageIsOpen) {
    const struct {
        GameMode mode;
        bool isOpen;
        bool withCallback;
        bool warning;
        bool dialog;
        // The stage the callback should receive, with 0 meaning that it must not be called.
        int callbackStage;
        bool popped;
    } cases[] = {
        {GameMode::Campaign, false, false, true, false, 0, false},
        {GameMode::Companion, false, true, true, false, 0, false},
        {GameMode::Campaign, true, false, false, true, 0, false},
        {GameMode::Companion, true, true, false, false, 8, true},
        {GameMode::Companion, true, false, false, false, 0, true},
    };
    for (const auto& c : cases) {
        // Written on every pass, closed stages included, because the saved flag outlives the map
        // and would carry over from the case before.
        open(8, c.isOpen);
        // Holds the map past its own pop: the gate state and selected stage are read below after
        // the scene may have gone.
        engine::RefPtr<MapLayer> map(pushIdle(1));
        ASSERT_NE(map.get(), nullptr);
        // A closed stage gives the warning in both modes and never reaches the callback. An open
        // one brings the dialog in Campaign, while in Companion it reports the stage, if a
        // callback is set, and leaves the map either way.
        map->setGameMode(c.mode);
        std::vector<int> picked;
        if (c.withCallback) {
            map->setSelectMapCallback([&picked](int stage) { picked.push_back(stage); });
        }
        map->onMapClicked(8);
        // Long enough for a warning or dialog to appear. Leaving is judged only after the longer
        // run below, which covers the gate closing and the side widgets sliding out.
        run(0.1f);
        const auto label = std::to_string(static_cast<int>(c.mode)) + (c.isOpen ? " open" : " closed");
        EXPECT_EQ(shown<InfoDialog>().size(), c.warning ? 1u : 0u) << label;
        const auto dialogs = shown<StageStartDialog>();
        ASSERT_EQ(dialogs.size(), c.dialog ? 1u : 0u) << label;
        if (c.dialog) {
            EXPECT_EQ(dialogs.front()->getLevel(), 8);
            EXPECT_EQ(dialogs.front()->getMapLayer(), map.get());
            EXPECT_EQ(map->getSelectedLevel(), 8);
        }
        EXPECT_EQ(picked, c.callbackStage ? std::vector<int>{c.callbackStage} : std::vector<int>{}) << label;
        run(fortara::MapLayer::kGateSeconds + fortara::MapLayer::kSlideSeconds + 0.2f);
        EXPECT_EQ(director_->getRunningScene() == base_.get(), c.popped) << label;
        if (c.popped) {
            EXPECT_EQ(gate(map.get()), fortara::GateLayer::Closed) << label;
            // Picking a stage in Companion mode leaves the selected stage at 0. Only the case that
            // opens the dialog expects it to be set.
            EXPECT_EQ(map->getSelectedLevel(), 0) << label;
        } else {
            // The map is still running in these cases, so it is popped by hand to start the next
            // one over the base scene.
            director_->popScene();
            frames(1);
        }
    }
}

TEST_F(MapLayerTest, TwoQuickTapsOpenOneDialog) {
    MapLayer* map = pushIdle(1);
    ASSERT_NE(map, nullptr);
    const std::size_t sounds = clicks();
    auto crumbs = [this] {
        std::size_t count = 0;
        for (const std::string& line : crashLines()) {
            // Matches the full signature text in the breadcrumb, so changing the method's name,
            // namespace or parameters means changing this string as well.
            count += line.find("virtual void fortara::MapLayer::onMapClicked(int)") != std::string::npos ? 1 : 0;
        }
        return count;
    };
    const std::size_t crumbsBefore = crumbs();
    // The first two taps fall in the same frame, before the dialog has had any time to run. The
    // third comes 0.1 s later, with the dialog already up.
    map->onMapClicked(1);
    map->onMapClicked(1);
    run(0.1f);
    map->onMapClicked(1);
    run(0.5f);
    const auto dialogs = shown<StageStartDialog>();
    ASSERT_EQ(dialogs.size(), 1u);
    // Each tap still writes its breadcrumb and clicks.
    EXPECT_EQ(crumbs(), crumbsBefore + 3);
    EXPECT_EQ(clicks(), sounds + 3);
    // Once it has gone, a tap opens the next.
    dialogs.front()->hide();
    run(0.5f);
    EXPECT_TRUE(shown<StageStartDialog>().empty());
    // The count must drop to zero along with the dialog; the next tap is then expected to open a
    // new one.
    EXPECT_EQ(map->getOpenDialogCount(), 0u);
    map->onMapClicked(1);
    run(0.5f);
    EXPECT_EQ(shown<StageStartDialog>().size(), 1u);
}

// The dialog opened on stage 7, paged to stage 9 and fought.
struct FightCase {
    bool instant;
    // Whether stage 9 is open when the fight is pressed. Stage 7, where the dialog starts, is open
    // in every case.
    bool nineOpen;
};

class MapFightTest : public MapTest, public ::testing::WithParamInterface<FightCase> {};

// The dialog is opened on 7 and paged to 9, so the stage tapped and the stage shown differ. The
// fight must follow the one shown, both for the check that it is open and for the battle started.
TEST_P(MapFightTest, FightStartsTheStageTheDialogShowsWhenItIsOpen) {
    const FightCase c = GetParam();
    useInstantApp(c.instant);
    open(7);
    open(9, c.nineOpen);
    // Stands for an earlier run. A fight that starts must clear it and a refused one must leave
    // it, so it has to be true beforehand.
    qv::set<fortara::saved::RunSaved>(true);
    fortara::IAPManager& wallet = fortara::IAPManager::getInstance();
    wallet.initialize();
    // Leftover bonuses would break the later check that the number bought equals the number of
    // slots taken.
    fortara::Preferences::getInstance().clearBoughtBonuses();
    std::int64_t boostersBefore = 0;
    for (std::string_view id : fortara::BonusItemIds) {
        // Gives two of each so that no slot lacks stock. The total is summed after the gift and
        // includes any balance already there.
        wallet.giveItemBalance(std::string(id), 2);
        boostersBefore += wallet.getItemBalance(std::string(id));
    }
    engine::RefPtr<MapLayer> map(pushIdle(1));
    ASSERT_NE(map.get(), nullptr);
    map->onMapClicked(7);
    run(0.5f);
    auto dialogs = shown<StageStartDialog>();
    ASSERT_EQ(dialogs.size(), 1u);
    // Keeps the dialog valid through the paging and the fight press, whatever the scene does with
    // it meanwhile.
    engine::RefPtr<StageStartDialog> dialog(dialogs.front());
    // Every booster slot taken for the fight: each takes one from the wallet.
    std::size_t taken = 0;
    // Walks the dialog's whole tree, so the slots are found wherever the layout nests them. It is
    // a std::function because the lambda has to call itself by name.
    std::function<void(engine::Node*)> takeAll = [&](engine::Node* node) {
        if (auto* slot = dynamic_cast<fortara::BigBonusItem*>(node)) {
            slot->onBuyClicked();
            ++taken;
        }
        for (engine::Node* child : node->getChildren()) {
            takeAll(child);
        }
    };
    takeAll(dialog.get());
    // With no slot found, the refund check further down would pass without testing anything.
    ASSERT_GT(taken, 0u);
    ASSERT_EQ(fortara::Preferences::getInstance().getBoughtBonuses().size(), taken);
    const auto walletBoosters = [&wallet] {
        std::int64_t total = 0;
        for (std::string_view id : fortara::BonusItemIds) {
            total += wallet.getItemBalance(std::string(id));
        }
        return total;
    };
    // Each slot takes exactly one: if three were taken, the total over all boosters would be three
    // lower.
    ASSERT_EQ(walletBoosters(), boostersBefore - static_cast<std::int64_t>(taken));
    // Two steps, 7 to 8 to 9. Stage 8 was not opened by this test, so paging must pass through it
    // regardless.
    dialog->onNextStageClicked(nullptr);
    dialog->onNextStageClicked(nullptr);
    ASSERT_EQ(dialog->getLevel(), 9);
    dialog->onFightClicked();
    // Covers the dialog going away, the gate closing and the side widgets sliding out, which come
    // before the battle scene.
    run(0.5f + fortara::MapLayer::kGateSeconds + fortara::MapLayer::kSlideSeconds + 0.2f);

    if (!c.nineOpen) {
        // The fight refused gives back every booster taken for it.
        EXPECT_EQ(walletBoosters(), boostersBefore);
        EXPECT_TRUE(fortara::Preferences::getInstance().getBoughtBonuses().empty());
        // Nothing starts: the warning (the install prompt in the instant app), the map idle.
        EXPECT_TRUE(mapRunning(map.get()));
        EXPECT_EQ(gate(map.get()), fortara::GateLayer::Open);
        const auto info = shown<InfoDialog>();
        ASSERT_EQ(info.size(), 1u);
        ASSERT_NE(info.front()->getContentText(), nullptr);
        EXPECT_EQ(info.front()->getContentText()->getKey(),
                  std::optional<std::string>(c.instant ? "dialog_invitation_content_key"
                                                       : "dialog_warning_map_content_key"));
        EXPECT_TRUE(qv::get<fortara::saved::RunSaved>()) << "the run is left as it was";
        EXPECT_TRUE(opens_.empty());
        return;
    }
    auto* battle =
        dynamic_cast<fortara::GameLayer*>(director_->getRunningScene()->getChildByTag(fortara::GameLayer::kRootTag));
    ASSERT_NE(battle, nullptr);
    // Stage 9, not the 7 that was tapped.
    EXPECT_EQ(battle->getGameWidget()->getLevelNo(), 9);
    EXPECT_EQ(gate(map.get()), fortara::GateLayer::Closed);
    EXPECT_FALSE(qv::get<fortara::saved::RunSaved>()) << "a new run";
    if (c.instant) {
        // Replaced: the battle sits straight on the base scene.
        EXPECT_TRUE(opens_.empty());
        // A single pop tells the editions apart. Here it must reach the base scene, as the battle
        // took the map's place; in the other branch the battle was pushed on top, so the same pop
        // returns to the map.
        director_->popScene();
        frames(1);
        EXPECT_EQ(director_->getRunningScene(), base_.get());
    } else {
        EXPECT_EQ(opens_, Calls{"scene_map -> scene_game"});
        director_->popScene();
        frames(1);
        EXPECT_TRUE(mapRunning(map.get()));
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, MapFightTest,
                         ::testing::Values(FightCase{false, true}, FightCase{false, false}, FightCase{true, true},
                                           FightCase{true, false}));

TEST_F(MapLayerTest, TheCollectionDetourStoresThePickAndReopensTheDialog) {
    open(5);
    MapLayer* map = pushIdle(1);
    ASSERT_NE(map, nullptr);
    map->onMapClicked(5);
    run(0.5f);
    ASSERT_EQ(shown<StageStartDialog>().size(), 1u);
    // The dialog closes before the picker shows, so the run after this is longer and the list of
    // shown dialogs is fetched anew.
    shown<StageStartDialog>().front()->onCollectionTankClicked();
    run(0.8f);
    ASSERT_TRUE(shown<StageStartDialog>().empty());
    const auto pickers = shown<TankCollectionDialog>();
    ASSERT_EQ(pickers.size(), 1u);
    EXPECT_EQ(pickers.front()->getMode(), fortara::ModeCollection::PickToPlay);
    // Choosing a tank and confirming it are separate steps. The stored tank is checked after the
    // confirmation, and the dialog that returns must show both the old stage 5 and the new tank 2.
    pickers.front()->onBtnChangeTank(pickers.front()->getTankButton(2));
    pickers.front()->onBtnSelectTank();
    run(0.8f);
    EXPECT_EQ(qv::get<fortara::saved::SelectedTank>(), 2);
    const auto again = shown<StageStartDialog>();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again.front()->getLevel(), 5);
    EXPECT_EQ(again.front()->getTank(), 2);
}

TEST_F(MapLayerTest, TheBuyButtonOpensTheTankShopWhoseBackButtonBringsAFreshStageStartDialog) {
    MapLayer* map = pushIdle(1);
    ASSERT_NE(map, nullptr);
    map->onMapClicked(1);
    run(0.5f);
    ASSERT_EQ(shown<StageStartDialog>().size(), 1u);
    StageStartDialog* first = shown<StageStartDialog>().front();
    // Drops the opens noted so far, so that the comparison below sees only the shop's.
    opens_.clear();
    first->onBuyClicked();
    run(0.8f);
    EXPECT_TRUE(shown<StageStartDialog>().empty());
    const auto shops = shown<fortara::ShopDialog>();
    ASSERT_EQ(shops.size(), 1u);
    fortara::ShopDialog* shop = shops.front();
    EXPECT_EQ(shop->getCurrentTab(), fortara::ShopDialog::kTabTank);
    EXPECT_EQ(shop->getMapLayer(), map);
    // The shop keeps a reference to the layer it was opened from; coming from the map, the result
    // layer stays null.
    EXPECT_EQ(shop->getResultLayer(), nullptr);
    EXPECT_FALSE(shop->getCancellable());
    EXPECT_EQ(opens_, (Calls{"scene_map -> dialog_shop_tank"}));
    // The tanks for sale, in the scroll view of the shop's content area.
    ASSERT_EQ(shop->getContentItems()->getChildrenCount(), 1u);
    // The count check above must come first, as front() on an empty list is undefined.
    auto* view = dynamic_cast<engine::ui::ScrollView*>(shop->getContentItems()->getChildren().front());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->getInnerContainer()->getChildrenCount(), 1u);
    auto* tanks = dynamic_cast<fortara::ShopTankLayer*>(view->getInnerContainer()->getChildren().front());
    ASSERT_NE(tanks, nullptr);
    ASSERT_NE(tanks->getWidgetContent(), nullptr);
    EXPECT_EQ(tanks->getWidgetContent()->getChildrenCount(), 21u);

    shop->onButtonBackClicked();
    run(0.8f);
    EXPECT_TRUE(shown<fortara::ShopDialog>().empty());
    const auto again = shown<StageStartDialog>();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again.front()->getLevel(), 1);
    // Only the new stage dialog is counted. A count left behind by the shop would make this 2.
    EXPECT_EQ(map->getOpenDialogCount(), 1u) << "the shop's count went with it";
}

TEST_F(MapLayerTest, TheTryOfferRunsTheActionOnlyWhenTheVideoWasEarned) {
    MapLayer* map = pushIdle(1);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->getRewardedAdComponent(), nullptr);
    int tries = 0;
    // The action only counts its runs, so zero at the end shows it was not called.
    map->showTryLevelDialog([&tries] { ++tries; });
    run(0.5f);
    const auto offers = shown<fortara::TryLevelDialog>();
    ASSERT_EQ(offers.size(), 1u);
    // No video is ready with the null ads: the result is false and nothing runs.
    offers.front()->onFreeClicked();
    run(0.5f);
    EXPECT_EQ(tries, 0);
}

TEST_F(MapLayerTest, HomeAndTheBackKeyPopExceptInTheInstantApp) {
    const struct {
        bool instant;
        bool backKey;
        bool leaves;
    } cases[] = {{false, false, true}, {false, true, true}, {true, false, false}, {true, true, false}};
    for (const auto& c : cases) {
        // Set before the map is built, so that the home button's visibility and both ways of
        // leaving follow the edition.
        useInstantApp(c.instant);
        engine::RefPtr<MapLayer> map(pushIdle(1));
        ASSERT_NE(map.get(), nullptr);
        EXPECT_EQ(map->getHomeButton()->isVisible(), !c.instant);
        c.backKey ? pressBack() : map->onHomeClicked();
        run(fortara::MapLayer::kGateSeconds + fortara::MapLayer::kSlideSeconds + 0.2f);
        // On failure the label prints the two flags as digits, instant first: 10 means the instant
        // app left by the home button.
        EXPECT_EQ(director_->getRunningScene() == base_.get(), c.leaves) << c.instant << c.backKey;
        if (!c.leaves) {
            EXPECT_EQ(gate(map.get()), fortara::GateLayer::Open);
            director_->popScene();
            frames(1);
        }
    }
}

TEST_F(MapLayerTest, ALayoutLackingMembersStillPagesTapsAndLeaves) {
    // The container given as a sprite, no gate, no side widgets, no home button.
    const std::filesystem::path file = folder_ / "BrokenMapLayer.ccbi";
    // widgetMaps names a sprite where the map wants a widget, so the member is refused with one
    // logged assertion and stays null. The members that are simply absent add no assertion of
    // their own.
    std::ofstream(file) << R"({"root": {"class": "MapLayer", "properties": [], "children": [
        {"class": "Sprite", "member": {"name": "widgetMaps", "target": "root"}, "properties": []}]}})";
    android::ScopedLogCapture log(false);
    engine::RefPtr<MapLayer> map(fortara::readLayoutRoot<MapLayer>(MapLayer::createLoaderLibrary(1), file.c_str()));
    ASSERT_NE(map.get(), nullptr);
    EXPECT_EQ(linesWith(log.entries(ANDROID_LOG_ERROR), "assertion failed"), 1u);
    EXPECT_EQ(map->getMapsWidget(), nullptr);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(map.get());
    director_->pushScene(scene);
    run(kEntrySeconds);
    map->onForwardClicked();
    run(kTurnSeconds);
    // The focus is checked instead of the page, since the page helper reads the container's
    // children and the container is null here. The turn from 1 to 13 must complete without a gate
    // to close or open.
    EXPECT_EQ(map->getFocusLevel(), 13);
    // With no gate to be open, the tap must still count and bring the dialog.
    map->onMapClicked(1);
    run(0.5f);
    EXPECT_EQ(shown<StageStartDialog>().size(), 1u);
    shown<StageStartDialog>().front()->hide();
    run(0.5f);
    // Calls the handler directly, as there is no button to press. The map must still pop itself
    // without a gate to close or widgets to slide.
    map->onHomeClicked();
    run(kEntrySeconds);
    EXPECT_EQ(director_->getRunningScene(), base_.get());
}

}  // namespace
}  // namespace fortara_test
