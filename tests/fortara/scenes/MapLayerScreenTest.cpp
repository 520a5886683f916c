// The stage map drawn headless at phone frame sizes after its gate has opened: the page inside
// its container with a drawn preview in every thumbnail, the covers on closed stages, the three
// buttons on screen, and fingers through the view turning pages, opening the stage-start dialog
// from a thumbnail and leaving by home. FORTARA_SCREENSHOT_DIR keeps a picture of each size.
#include <vector>

#include "constants/Difficulty.h"
#include "dialogs/StageStartDialog.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "fortara/scenes/MapFixture.h"
#include "managers/Preferences.h"

namespace fortara_test {
namespace {

using fortara::MapLayer;
using fortara::MapWidget;

class MapScreenTest : public MapTest, public ::testing::WithParamInterface<engine::Size> {
protected:
    engine::Size frameSize() const override { return GetParam(); }

    bool inside(const engine::Rect& inner, const engine::Rect& outer) const {
        constexpr float kSlack = 0.5f;
        return inner.getMinX() >= outer.getMinX() - kSlack && inner.getMaxX() <= outer.getMaxX() + kSlack &&
               inner.getMinY() >= outer.getMinY() - kSlack && inner.getMaxY() <= outer.getMaxY() + kSlack;
    }
};

TEST_P(MapScreenTest, TheOpenMapShowsItsPageAndAnswersFingers) {
    const engine::Size frame = GetParam();
    engine::RefPtr<MapLayer> map(pushIdle(1));
    ASSERT_NE(map.get(), nullptr);
    ASSERT_EQ(gate(map.get()), fortara::GateLayer::Open);
    drawFrame();
    saveShot("stage-map-" + std::to_string(static_cast<int>(frame.width)) + "x" +
             std::to_string(static_cast<int>(frame.height)));

    const engine::Rect container = worldRect(map->getMapsWidget());
    ASSERT_EQ(page(map.get()), stages(1, 12));
    for (int stage = 1; stage <= 12; ++stage) {
        MapWidget* thumbnail = map->getThumbnail(stage);
        EXPECT_TRUE(inside(worldRect(thumbnail), container)) << "stage " << stage;
        const auto preview = pixelsUnder(worldRect(thumbnail->getWidgetMap()));
        ASSERT_FALSE(preview.empty()) << "stage " << stage;
        EXPECT_FALSE(allOneColour(preview)) << "stage " << stage << " has a blank preview";
        // Only stage 1 is open at first start.
        EXPECT_EQ(thumbnail->getLayerLock()->isVisible(), stage != 1) << "stage " << stage;
    }
    const engine::Rect cover = inkBox(map->getThumbnail(2)->getLayerLock());
    EXPECT_GT(cover.size.width, 0.f) << "the cover draws over the preview";

    engine::ui::Button* backward = backwardButton(map.get());
    engine::ui::Button* forward = buttonIn(map->getRightWidget());
    ASSERT_NE(backward, nullptr);
    ASSERT_NE(forward, nullptr);
    for (engine::Node* button : {static_cast<engine::Node*>(backward), static_cast<engine::Node*>(forward),
                                 static_cast<engine::Node*>(map->getHomeButton())}) {
        EXPECT_TRUE(insideVisibleArea(worldRect(button))) << "a button off screen";
    }

    tapNode(forward);
    run(kTurnSeconds);
    EXPECT_EQ(page(map.get()), stages(13, 24));
    tapNode(backward);
    run(kTurnSeconds);
    EXPECT_EQ(page(map.get()), stages(1, 12));

    tapNode(map->getThumbnail(1));
    run(0.5f);
    const auto dialogs = shown<fortara::StageStartDialog>();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs.front()->getLevel(), 1);
    dialogs.front()->hide();
    run(0.5f);

    tapNode(map->getHomeButton());
    run(kEntrySeconds);
    EXPECT_EQ(director_->getRunningScene(), base_.get());
}

// A stage passed at every difficulty: its three stars stand inside the card's border, clear of
// the preview and of each other, each at least a sixth of the card's height.
TEST_P(MapScreenTest, ThePassedStagesStarsStandInsideTheCardBesideThePreview) {
    using Difficulty = fortara::Difficulty;
    for (const Difficulty difficulty : {Difficulty::Easy, Difficulty::Medium, Difficulty::Hard}) {
        qv::set<fortara::saved::StagePassed>(true, 1u, difficulty);
    }
    engine::RefPtr<MapLayer> map(pushIdle(1));
    ASSERT_NE(map.get(), nullptr);
    drawFrame();
    saveShot("stage-map-stars-" + std::to_string(static_cast<int>(GetParam().width)) + "x" +
             std::to_string(static_cast<int>(GetParam().height)));
    MapWidget* card = map->getThumbnail(1);
    ASSERT_NE(card, nullptr);
    const engine::Rect box = worldRect(card);
    // The card's frame draws its border in the outer 3 of its 90 points.
    const float border = 3.f * box.size.height / card->getContentSize().height;
    const engine::Rect inner(box.getMinX() + border, box.getMinY() + border, box.size.width - 2.f * border,
                             box.size.height - 2.f * border);
    const engine::Rect preview = worldRect(card->getWidgetMap());
    std::vector<engine::Rect> stars;
    for (int i = 0; i < MapWidget::kMaxStars; ++i) {
        SCOPED_TRACE(i);
        engine::Sprite* star = card->getStar(i);
        ASSERT_NE(star, nullptr);
        ASSERT_TRUE(star->isVisible());
        const engine::Rect at = worldRect(star);
        EXPECT_TRUE(inside(at, inner)) << at.getMinX() << ", " << at.getMinY() << " " << at.size.width << " x "
                                       << at.size.height;
        EXPECT_GE(at.size.height, box.size.height / 6.f) << "tiny";
        EXPECT_LE(at.getMaxY(), preview.getMinY() + 0.5f) << "over the preview";
        for (const engine::Rect& other : stars) {
            EXPECT_LE(other.getMaxX(), at.getMinX() + 0.5f) << "over the star before it";
        }
        stars.push_back(at);
        EXPECT_FALSE(allOneColour(pixelsUnder(at)));
    }
}

INSTANTIATE_TEST_SUITE_P(FrameSizes, MapScreenTest,
                         ::testing::Values(engine::Size(480.f, 320.f), engine::Size(320.f, 240.f),
                                           engine::Size(1024.f, 768.f), engine::Size(1280.f, 720.f),
                                           engine::Size(2400.f, 1080.f)));

}  // namespace
}  // namespace fortara_test
