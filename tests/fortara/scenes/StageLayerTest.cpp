// The developer stage picker: paging with its wraps, swipes and taps through the view, the try
// video, the ten-step items by build, the start stage, the battle's own enemy composition, and a
// layout without its members.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

#include "engine/scene/LayerColor.h"
#include "fortara/scenes/StageFixture.h"
#include "online/DataManager.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/MenuLayer.h"
#include "sprites/Game.h"
#include "sprites/level/Level.h"

namespace fortara_test {
namespace {

using fortara::StageLayer;
using Place = ScriptedAds::Place;

// The four paging functions are static and take only a stage number, so they are tested without a
// fixture or a layer. The stages form a ring from 1 to 250.
TEST(StagePaging, EachHandlerWrapsAtTheEnds) {
    struct Case {
        int (*turn)(int);
        const char* handler;
        int from;
        int to;
    };
    // A step past an end carries its remainder round: 7 - 10 + 250 is 247, and 245 + 10 - 250 is
    // 5. The pairs around each limit fix where the wrap begins: 240 goes to 250 but 241 to 1, and
    // 11 goes to 1 but 10 to 250. Stepping back from 0 stays at 0.
    const Case cases[] = {
        {StageLayer::stageBefore, "back", 1, 250},      {StageLayer::stageBefore, "back", 2, 1},
        {StageLayer::stageBefore, "back", 0, 0},        {StageLayer::stageAfter, "next", 250, 1},
        {StageLayer::stageAfter, "next", 249, 250},     {StageLayer::stageTenBefore, "back 10", 7, 247},
        {StageLayer::stageTenBefore, "back 10", 11, 1}, {StageLayer::stageTenBefore, "back 10", 10, 250},
        {StageLayer::stageTenAfter, "next 10", 245, 5}, {StageLayer::stageTenAfter, "next 10", 240, 250},
        {StageLayer::stageTenAfter, "next 10", 241, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.turn(c.from), c.to) << c.handler << " from " << c.from;
    }
}

TEST_F(StageTest, EveryHandlerRedrawsOnePreviewAndTheTitle) {
    StageLayer* picker = openPicker(7);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->getStage(), 7);
    EXPECT_EQ(title(picker), titleOf(7));
    EXPECT_EQ(previews(picker), 1u);
    struct Step {
        void (StageLayer::*handler)(engine::Ref*);
        int stage;
    };
    // One chain through a single picker: 7, 247, 7, 17, 16, 17. The first two steps cross the wrap
    // in both directions, and each expected stage depends on the step before it.
    const Step steps[] = {
        {&StageLayer::onBackStage10Clicked, 247}, {&StageLayer::onNextStage10Clicked, 7},
        {&StageLayer::onNextStage10Clicked, 17},  {&StageLayer::onBackStageClicked, 16},
        {&StageLayer::onNextStageClicked, 17},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.stage);
        // Read before the handler runs, so that the check at the end of the round sees exactly one
        // click for each call.
        const std::size_t clicksBefore = clicks();
        const engine::RefPtr<engine::Node> before = picker->getLevelNode()->getChildByTag(StageLayer::kPreviewTag);  // held: a new one cannot take a freed one's address
        (picker->*step.handler)(nullptr);
        frames(1);
        EXPECT_EQ(picker->getStage(), step.stage);
        EXPECT_EQ(title(picker), titleOf(step.stage));
        EXPECT_EQ(previews(picker), 1u);
        // Looked up again by tag, because the handler should have put a new node in place of the
        // held one. Together with the count of one, this shows that the old preview was taken away
        // and not left underneath.
        engine::Node* preview = picker->getLevelNode()->getChildByTag(StageLayer::kPreviewTag);
        ASSERT_NE(preview, nullptr);
        EXPECT_NE(preview, before.get());
        EXPECT_EQ(preview->getLocalZOrder(), StageLayer::kPreviewZOrder);
        // The content size is unscaled, so the width on screen is that size times the scale.
        EXPECT_NEAR(preview->getContentSize().width * preview->getScaleX(), StageLayer::kPreviewWidth, 0.01f);
        EXPECT_EQ(clicks(), clicksBefore + 1);
    }
}

TEST_F(StageTest, ASavedStageWithoutAMapStartsAtTheFirst) {
    // 251 lies just past the last stage and 0 just before the first. Both fall back to stage 1,
    // and a preview is still drawn.
    for (int saved : {251, 0}) {
        StageLayer* picker = openPicker(saved);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->getStage(), 1) << saved;
        EXPECT_EQ(previews(picker), 1u);
    }
}

// Drags begun outside the touch area, the page view and the menus; the visible width is 480.
TEST_F(StageTest, ASwipeOfMoreThanAtwentiethOfTheWidthTurnsOnePage) {
    StageLayer* picker = openPicker(10);
    ASSERT_NE(picker, nullptr);
    // The cases below rest on this width: a twentieth of 480 is 24, so 24 points must not turn a
    // page and 25 must.
    ASSERT_FLOAT_EQ(director_->getVisibleSize().width, 480.f);
    const engine::Vec2 start{110.f, 12.f};
    struct Case {
        const char* drag;
        engine::Vec2 move;
        int stage;
    };
    // The stage carries over from case to case: 10, 11, 10, 10, 10, 11. A drag to the left goes
    // forward and one to the right goes back. The 100 point drag is four times the limit and still
    // turns a single page, and 25 points upwards turn none.
    const Case cases[] = {
        {"24 left", {-24.f, 0.f}, 10},  {"25 left", {-25.f, 0.f}, 11},  {"25 right", {25.f, 0.f}, 10},
        {"24 right", {24.f, 0.f}, 10},  {"25 up", {0.f, 25.f}, 10},     {"100 left", {-100.f, 0.f}, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drag);
        drag(start, start + c.move);
        EXPECT_EQ(picker->getStage(), c.stage);
    }
    EXPECT_EQ(director_->getRunningScene(), picker->getParent()) << "no drag started a battle";
}

TEST_F(StageTest, AVerticalSwipeOnTheTouchAreaTurnsNoPageAndStartsNothing) {
    StageLayer* picker = openPicker(10);
    ASSERT_NE(picker, nullptr);
    const engine::Rect area = fortara::worldBoundingBox(picker->getTouchLayer());
    // Starts one point above the lower edge of the touch area and rises 25 points, which is past
    // the 24 that would turn a page if the movement were sideways.
    drag({area.getMidX(), area.getMinY() + 1.f}, {area.getMidX(), area.getMinY() + 1.f + 25.f});
    // Waits as long as a transition takes, so that a battle started by mistake would have become
    // the running scene by the time of the checks.
    run(kTransitionSeconds + 0.2f);
    EXPECT_EQ(picker->getStage(), 10);
    EXPECT_EQ(director_->getRunningScene(), picker->getParent());
}

TEST_F(StageTest, ATapStartsAnOpenStageInsideTheTouchAreaOnly) {
    // Both flags are set explicitly, so the outcome does not hang on what the saved state holds by
    // default.
    qv::set<fortara::saved::StageOpen>(true, 12u);
    qv::set<fortara::saved::StageOpen>(false, 13u);
    struct Case {
        const char* tap;
        int stage;
        bool inside;
        bool starts;
    };
    // The first two cases each lack one condition: a tap outside on an open stage, then a tap
    // inside on a closed one. The case that starts a battle comes last, because that battle stays
    // on the scene stack above its picker.
    for (const Case& c : {Case{"outside", 12, false, false}, Case{"closed stage", 13, true, false},
                          Case{"open stage", 12, true, true}}) {
        SCOPED_TRACE(c.tap);
        StageLayer* picker = openPicker(c.stage);
        ASSERT_NE(picker, nullptr);
        // The lock and the try button go together: both show on the closed stage 13 and neither on
        // the open stage 12.
        EXPECT_EQ(picker->getLockLayer()->isVisible(), c.stage == 13);
        EXPECT_EQ(picker->getTryButton()->isVisible(), c.stage == 13);
        const engine::Rect area = fortara::worldBoundingBox(picker->getTouchLayer());
        tapAt(c.inside ? engine::Vec2(area.getMidX(), area.getMidY()) : engine::Vec2(110.f, 12.f));
        run(kTransitionSeconds + 0.2f);
        fortara::GameLayer* battle = pushedBattle();
        EXPECT_EQ(battle != nullptr, c.starts);
        if (battle) {
            EXPECT_EQ(battle->getGameMode(), fortara::GameMode::Campaign);
            EXPECT_EQ(battle->getGameWidget()->getLevel()->getLevelNo(), 12);
            // Two scenes mean the battle was pushed. Had it replaced the picker, the stack would
            // hold one.
            EXPECT_EQ(director_->getSceneStackSize(), 2u) << "the picker stays under the battle";
        }
    }
}

TEST_F(StageTest, TheTryButtonStartsAClosedStageOnlyAfterAWatchedVideo) {
    qv::set<fortara::saved::StageOpen>(false, 40u);
    struct Case {
        const char* video;
        bool loaded;
        bool earned;
        bool starts;
    };
    // The watched video comes last, as its battle is pushed over the picker and would be in the
    // way of a further case.
    for (const Case& c : {Case{"none ready", false, false, false}, Case{"skipped", true, false, false},
                          Case{"watched", true, true, true}}) {
        SCOPED_TRACE(c.video);
        StageLayer* picker = openPicker(40);
        ASSERT_NE(picker, nullptr);
        // Set before the try is clicked, since the case is about what the click finds ready.
        ads_->setVideoLoaded(Place::FreeRewardVideo, c.loaded);
        picker->onTryClicked();
        frames(1);
        // With no video loaded there is none to end, so that case checks the click alone.
        // Otherwise the script ends the video, and c.earned says whether the reward was earned.
        if (c.loaded) {
            EXPECT_TRUE(ads_->endVideo(c.earned));
        }
        run(kTransitionSeconds + 0.3f);
        fortara::GameLayer* battle = pushedBattle();
        EXPECT_EQ(battle != nullptr, c.starts);
        if (battle) {
            EXPECT_EQ(battle->getGameWidget()->getLevel()->getLevelNo(), 40);
        }
        // Checked in every case, including the watched one: the reward is a single battle and the
        // saved flag stays false.
        EXPECT_FALSE(qv::get<fortara::saved::StageOpen>(40u)) << "the try does not open the stage";
    }
}

TEST_F(StageTest, TheTitleItemNeverActs) {
    StageLayer* picker = openPicker(12);
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(picker->getTitleItem(), nullptr);
    EXPECT_FALSE(picker->getTitleItem()->isEnabled());
    // The tap goes through the view to the item's place, so the test covers the touch path as well
    // as the disabled flag.
    tapNode(picker->getTitleItem());
    run(kTransitionSeconds + 0.2f);
    EXPECT_EQ(director_->getRunningScene(), picker->getParent());
}

TEST_F(StageTest, TheTenStepItemsShowOnlyInDeveloperBuilds) {
    for (bool release : {true, false}) {
        // Set before the picker is opened, so the layer is built under the build kind being
        // tested. TearDown clears the override, so it does not reach other tests.
        fortara::PlatformAgent::overrideReleaseForTesting(release);
        StageLayer* picker = openPicker(5);
        ASSERT_NE(picker, nullptr);
        // The items exist in both kinds of build and differ only in visibility, so the pointers
        // must be valid even in release.
        ASSERT_NE(picker->getBack10Item(), nullptr);
        ASSERT_NE(picker->getNext10Item(), nullptr);
        EXPECT_EQ(picker->getBack10Item()->isVisible(), !release) << release;
        EXPECT_EQ(picker->getNext10Item()->isVisible(), !release) << release;
    }
}

TEST_F(StageTest, TheBattlePlaysItsOwnStagesEnemiesNotTheFirstPreviews) {
    const std::vector<std::int32_t> kinds200 = fortara::Preferences::getInstance().getListIndexBotWithLevel(200);
    auto allOf200 = [&](const std::vector<std::int32_t>& kinds) {
        // The empty check is needed because all_of is true for an empty list, and a store without
        // enemies would otherwise count as a match.
        return !kinds.empty() && std::all_of(kinds.begin(), kinds.end(), [&](std::int32_t kind) {
            return std::find(kinds200.begin(), kinds200.end(), kind) != kinds200.end();
        });
    };
    qv::set<fortara::saved::StageOpen>(true, 200u);
    StageLayer* picker = openPicker(1);
    ASSERT_NE(picker, nullptr);
    fortara::DataManager& store = fortara::DataManager::getInstance();
    // A guard on the test itself: if the kinds in the store already fitted stage 200, the last
    // check would pass without the battle having drawn anything.
    ASSERT_FALSE(allOf200(store.getEnemiesType())) << "the fixture needs a first preview of other enemy kinds";
    // Nineteen steps of ten lead from 1 to 191, and the nine single steps below lead on to 200,
    // without crossing the wrap at 250.
    for (int i = 0; i < 19; ++i) {
        picker->onNextStage10Clicked(nullptr);
    }
    for (int i = 0; i < 9; ++i) {
        picker->onNextStageClicked(nullptr);
    }
    ASSERT_EQ(picker->getStage(), 200);
    picker->startGame();
    run(kTransitionSeconds + 0.3f);
    ASSERT_NE(pushedBattle(), nullptr);
    EXPECT_TRUE(allOf200(store.getEnemiesType())) << "the battle drew stage 200's kinds";
}

TEST_F(StageTest, BackReplacesThePickerWithTheMenu) {
    StageLayer* picker = openPicker(3);
    ASSERT_NE(picker, nullptr);
    picker->onBackClicked();
    run(kTransitionSeconds + 0.2f);
    engine::Scene* running = director_->getRunningScene();
    ASSERT_NE(running, nullptr);
    EXPECT_NE(dynamic_cast<fortara::MenuLayer*>(running->getChildByTag(fortara::MenuLayer::kRootTag)), nullptr);
    // One scene on the stack shows that the menu replaced the picker, unlike a battle, which is
    // pushed over it.
    EXPECT_EQ(director_->getSceneStackSize(), 1u);
}

TEST_F(StageTest, APickerWithoutItsMembersStillPagesTouchesAndStarts) {
    const std::string file = folder_.string() + "/bare.ccbi";
    // The stream is a temporary destroyed at the end of this statement, which flushes and closes
    // the file before the loader reads it. The layout has a root and one plain Node that claims
    // the name touchLayer. The property lists use json::array() because a bare pair of braces
    // would not state an empty array.
    std::ofstream(file) << nlohmann::json{{"root",
                                           {{"class", "StageLayer"},
                                            {"properties", nlohmann::json::array()},
                                            {"children",
                                             {{{"class", "Node"},
                                               {"member", {{"name", "touchLayer"}, {"target", "root"}}},
                                               {"properties", nlohmann::json::array()}}}}}}}
                               .dump();
    // The layer is read straight from the file, not through StageLayer::scene(), so the test
    // builds the scene around it. The RefPtr holds the layer from here to the end of the test.
    engine::RefPtr<StageLayer> picker(
        fortara::readLayoutRoot<StageLayer>(StageLayer::createLoaderLibrary(), file.c_str()));
    ASSERT_NE(picker.get(), nullptr);
    EXPECT_EQ(picker->getTouchLayer(), nullptr) << "a node of another kind";
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(picker.get());
    director_->replaceScene(scene);
    frames(2);
    // The stage reaches 3 from a start at 1: this click adds one, and the 50 point drag to the
    // left below adds another. The try and the drag that goes nowhere must leave it alone.
    picker->onNextStageClicked(nullptr);
    picker->onTryClicked();
    drag({110.f, 12.f}, {110.f, 12.f});
    drag({110.f, 12.f}, {60.f, 12.f});
    EXPECT_EQ(picker->getStage(), 3);
    picker->startGame();
    run(kTransitionSeconds + 0.2f);
    EXPECT_NE(pushedBattle(), nullptr);
}

}  // namespace
}  // namespace fortara_test
