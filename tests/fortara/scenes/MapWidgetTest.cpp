// The stage thumbnail read from its layout file with the build's stage maps, sheets and
// strings: what it shows from the saved progress, its stars and their visibility flag, the boss
// warning's stages, a stage without a map, and its tap.
#include <android/log.h>
#include <android/log/LogCapture.h>

#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "fortara/dialogs/DialogFixture.h"
#include "fortara/scenes/MapFixture.h"
#include "sprites/MultilingualText.h"
#include "sprites/level/Level.h"

namespace fortara_test {
namespace {

using fortara::Difficulty;
using fortara::MapWidget;

using MapWidgetTest = MapTest;

// Reads the own flag of stars 0 to 2. Hiding the node around them does not change these flags, so
// the visibility test below can still read three true values while getNodeStars() is hidden.
std::vector<bool> starsShown(MapWidget* widget) {
    return {widget->getStar(0)->isVisible(), widget->getStar(1)->isVisible(), widget->getStar(2)->isVisible()};
}

TEST_F(MapWidgetTest, StageOneAtFirstStartIsOpenWithoutStarsAndAFilledPreview) {
    // Opened before openNode(), so an assertion logged while the layout is read or the preview is
    // built gets counted below.
    android::ScopedLogCapture log(false);
    engine::RefPtr<MapWidget> widget(MapWidget::openNode(1));
    ASSERT_NE(widget.get(), nullptr);
    EXPECT_EQ(linesWith(log.entries(ANDROID_LOG_ERROR), "assertion failed"), 0u);
    EXPECT_EQ(widget->getTextTitle()->getString(), "Stage 1");
    EXPECT_FALSE(widget->isLevelLocked());
    EXPECT_FALSE(widget->getLayerLock()->isVisible());
    EXPECT_EQ(widget->getStars(), 0);
    EXPECT_TRUE(widget->getNodeStars()->isVisible());
    EXPECT_EQ(starsShown(widget.get()), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(widget->getWarningBoss()->isVisible());
    fortara::Level* preview = widget->getPreview();
    ASSERT_NE(preview, nullptr);
    const engine::Size area = widget->getWidgetMap()->getContentSize();
    // Width and height are compared separately, each as content size times its own scale. The
    // preview must fill the area on both axes; a single scale that keeps the proportions would
    // fail as soon as the two shapes differ. The tolerance takes up float rounding.
    EXPECT_NEAR(preview->getContentSize().width * preview->getScaleX(), area.width, 0.01f);
    EXPECT_NEAR(preview->getContentSize().height * preview->getScaleY(), area.height, 0.01f);
    EXPECT_EQ(preview->getPosition(), engine::Vec2(area.width / 2, area.height / 2));
}

TEST_F(MapWidgetTest, StarsCountTheDifficultiesPassedAndAClosedStageKeepsThem) {
    // The stars count passes and fill from the left; they do not stand for one difficulty each.
    // Easy and hard without medium make two, so stars 0 and 1 light up, and medium alone lights
    // star 0, not star 1.
    const struct {
        bool easy, medium, hard, open;
        std::vector<bool> shown;
    } cases[] = {
        {true, false, true, true, {true, true, false}},
        {false, true, false, false, {true, false, false}},
        {true, true, true, false, {true, true, true}},
        {false, false, false, true, {false, false, false}},
    };
    // The rows share one saved stage, so each writes all three passes and the open state, the
    // false ones too. Without that, the last row would still find the three passes of the row
    // before it.
    for (const auto& c : cases) {
        const std::uint64_t stage = 10;
        qv::set<fortara::saved::StagePassed>(c.easy, stage, Difficulty::Easy);
        qv::set<fortara::saved::StagePassed>(c.medium, stage, Difficulty::Medium);
        qv::set<fortara::saved::StagePassed>(c.hard, stage, Difficulty::Hard);
        // The progress is saved before openNode(), and a new thumbnail is built for each row, so
        // what it shows comes from this row's save and not from an update of an older widget.
        open(10, c.open);
        engine::RefPtr<MapWidget> widget(MapWidget::openNode(10));
        ASSERT_NE(widget.get(), nullptr);
        EXPECT_EQ(starsShown(widget.get()), c.shown);
        EXPECT_EQ(widget->getLayerLock()->isVisible(), !c.open);
        EXPECT_TRUE(widget->getNodeStars()->isVisible());
        EXPECT_TRUE(widget->getWarningBoss()->isVisible()) << "stage 10 is a boss stage, open or not";
    }
}

TEST_F(MapWidgetTest, TheBossWarningShowsOnEveryFifthStageUpTo150) {
    // Both conditions are needed: 150 is a multiple of five and the last stage that warns, 155 and
    // 250 are multiples past the limit, and 4 and 151 are not multiples.
    const struct {
        int stage;
        bool warning;
    } cases[] = {{5, true}, {10, true}, {150, true}, {4, false}, {151, false}, {155, false}, {250, false}};
    for (const auto& c : cases) {
        engine::RefPtr<MapWidget> widget(MapWidget::openNode(c.stage));
        ASSERT_NE(widget.get(), nullptr);
        EXPECT_EQ(widget->getWarningBoss()->isVisible(), c.warning) << c.stage;
    }
}

TEST_F(MapWidgetTest, StarCountAndTheVisibleFlag) {
    engine::RefPtr<MapWidget> widget(MapWidget::openNode(2));
    ASSERT_NE(widget.get(), nullptr);
    {
        android::ScopedLogCapture log(false);
        // One more than the three stars there are. The call reports one assertion but carries on:
        // the count is stored as 4, not cut to 3, and all three stars light up.
        widget->setStars(4);
        EXPECT_EQ(linesWith(log.entries(ANDROID_LOG_ERROR), "assertion failed"), 1u);
    }
    EXPECT_EQ(widget->getStars(), 4);
    EXPECT_EQ(starsShown(widget.get()), (std::vector<bool>{true, true, true}));

    widget->setStarsVisible(false);
    EXPECT_FALSE(widget->getNodeStars()->isVisible());
    widget->setStars(1);  // while hidden the single stars keep what they showed
    EXPECT_EQ(starsShown(widget.get()), (std::vector<bool>{true, true, true}));
    // Showing the stars again applies the count set while they were hidden: 1 keeps star 0 and
    // puts out stars 1 and 2 without another setStars() call.
    widget->setStarsVisible(true);
    EXPECT_TRUE(widget->getNodeStars()->isVisible());
    EXPECT_EQ(starsShown(widget.get()), (std::vector<bool>{true, false, false}));
}

TEST_F(MapWidgetTest, AStageWithoutAMapKeepsEverythingButThePreview) {
    engine::RefPtr<MapWidget> widget(MapWidget::openNode(251));
    ASSERT_NE(widget.get(), nullptr);
    EXPECT_EQ(widget->getTextTitle()->getString(), "Stage 251");
    // A stage without a map leaves the preview null and the map area without children, so code
    // that uses getPreview() has to allow for null.
    EXPECT_EQ(widget->getPreview(), nullptr);
    EXPECT_TRUE(widget->getWidgetMap()->getChildren().empty());
    EXPECT_TRUE(widget->getLayerLock()->isVisible());
    EXPECT_TRUE(widget->getNodeStars()->isVisible());
}

TEST_F(MapWidgetTest, ATapHandsTheStageOnAndWithoutACallbackOnlyWritesItsBreadcrumb) {
    engine::RefPtr<MapWidget> widget(MapWidget::openNode(7));
    ASSERT_NE(widget.get(), nullptr);
    // Both counts are taken after the thumbnail is built, so whatever opening it notes is left out
    // and the differences below belong to the tap.
    const std::size_t sounds = audio_.size();
    const std::size_t lines = crashLines().size();
    widget->onMapClicked();
    ASSERT_EQ(crashLines().size(), lines + 1);
    EXPECT_NE(crashLines().back().find("void fortara::MapWidget::onMapClicked()"), std::string::npos);
    EXPECT_EQ(audio_.size(), sounds) << "the thumbnail plays no sound";

    std::vector<int> taps;
    widget->setOnClickCallback([&taps](int stage) { taps.push_back(stage); });
    widget->onMapClicked();
    // The callback gets the number given to openNode(). Comparing the whole list also shows that
    // one tap calls it once and that the earlier tap, made without a callback, is not delivered
    // late.
    EXPECT_EQ(taps, std::vector<int>{7});
}

}  // namespace
}  // namespace fortara_test
