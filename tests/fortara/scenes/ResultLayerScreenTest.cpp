// The result scene drawn at phone frame sizes: a finger on skip during the tally ends it, and
// after the end step the title, the rows, the total and the end buttons sit inside the visible
// area with something drawn on them; a finger on the double reward asks for its video.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Scale9Sprite.h"
#include "engine/ui/Button.h"
#include "fixtures/ads/ScriptedAds.h"
#include "fortara/scenes/ResultSceneFixture.h"
#include "sprites/MultilingualButton.h"
#include "sprites/MultilingualText.h"

namespace fortara_test {
namespace {

using fortara::ResultLayer;

struct FrameCase {
    const char* name;
    float width;
    float height;
};

class ResultLayerScreenTest : public ResultSceneTest, public ::testing::WithParamInterface<FrameCase> {
protected:
    engine::Size frameSize() const override { return {GetParam().width, GetParam().height}; }

    void SetUp() override {
        ResultSceneTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        auto ads = std::make_unique<ScriptedAds>();
        ads_ = ads.get();
        fortara::ServiceLocator::registerAds(std::move(ads));
        ads_->setVideoLoaded(ScriptedAds::Place::DoubleRewardVideo, true);
    }

    void expectDrawnInside(const char* name, engine::Node* node) {
        SCOPED_TRACE(name);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->isVisible());
        const engine::Rect box = worldRect(node);
        EXPECT_TRUE(insideVisibleArea(box)) << box.origin.x << ", " << box.origin.y << " " << box.size.width
                                            << " x " << box.size.height;
        EXPECT_FALSE(allOneColour(pixelsUnder(box)));
    }

    ScriptedAds* ads_ = nullptr;
};

TEST_P(ResultLayerScreenTest, TheEndedTallyShowsInsideTheFrameAndAnswersFingers) {
    // A won crate stage, so every row kind shows.
    ResultLayer* layer = finish(7, true, {3, 2, 1, 2});
    ASSERT_NE(layer, nullptr);
    runTo(1.f);
    ASSERT_FALSE(layer->hasEnded());
    tapNode(layer->getSkipButton());
    EXPECT_TRUE(layer->hasEnded()) << "skip reached its handler";
    runTo(2.f);  // the gate has opened

    drawFrame();
    saveShot(std::string("result_scene_") + GetParam().name);
    engine::Node* title = nullptr;
    for (engine::Node* child : layer->getContentWidget()->getChildren()) {
        auto* text = dynamic_cast<fortara::MultilingualText*>(child);
        if (text && text->getKey() == "result_scene_stage_complete_key") {
            title = text;
        }
    }
    expectDrawnInside("title", title);
    // The crate row lifts the title, yet it stays below the panel's top border (the frame's outer
    // 8 points), whole, and above the time row.
    engine::Node* panel = nullptr;
    engine::Node* timeCaption = nullptr;
    for (engine::Node* child : layer->getContentWidget()->getChildren()) {
        if (!panel && dynamic_cast<engine::Scale9Sprite*>(child)) {
            panel = child;
        }
        auto* text = dynamic_cast<fortara::MultilingualText*>(child);
        if (text && text->getKey() == "result_scene_time_key") {
            timeCaption = text;
        }
    }
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(timeCaption, nullptr);
    const engine::Rect panelBox = worldRect(panel);
    const float border = 8.f * panelBox.size.height / panel->getContentSize().height;
    const engine::Rect titleBox = worldRect(title);
    EXPECT_LE(titleBox.getMaxY(), panelBox.getMaxY() - border + 0.5f) << "in the panel's top border";
    EXPECT_GE(titleBox.getMinY(), worldRect(timeCaption).getMaxY() - 0.5f) << "over the time row";
    EXPECT_FLOAT_EQ(title->getScale(), 1.f);
    const std::vector<engine::Node*>& nodes = layer->getTallyNodes();
    for (std::size_t row = 0; row < 4; ++row) {
        expectDrawnInside("count", nodes.at(row * 2));
        expectDrawnInside("amount", nodes.at(row * 2 + 1));
    }
    expectDrawnInside("total", layer->getTotalText());
    expectDrawnInside("crate", nodes.back());
    // The rows the title pushed down keep clear of the end buttons.
    for (engine::Node* button : {static_cast<engine::Node*>(layer->getReplayButton()),
                                 static_cast<engine::Node*>(layer->getContinueButton())}) {
        EXPECT_GE(worldRect(nodes.back()).getMinY(), worldRect(button).getMaxY() - 0.5f) << "the crate over a button";
    }
    expectDrawnInside("replay", layer->getReplayButton());
    expectDrawnInside("continue", layer->getContinueButton());
    expectDrawnInside("back", layer->getBackButton());
    expectDrawnInside("double reward", layer->getDoubleRewardButton());

    tapNode(layer->getDoubleRewardButton());
    EXPECT_EQ(ads_->calls(ScriptedAds::Place::DoubleRewardVideo).showVideo, 1) << "double reward reached its handler";
    ads_->endVideo(false);
    frames(2);
}

INSTANTIATE_TEST_SUITE_P(Frames, ResultLayerScreenTest,
                         ::testing::Values(FrameCase{"480x320", 480.f, 320.f}, FrameCase{"320x240", 320.f, 240.f},
                                           FrameCase{"1024x768", 1024.f, 768.f}, FrameCase{"1280x720", 1280.f, 720.f},
                                           FrameCase{"2400x1080", 2400.f, 1080.f}),
                         [](const ::testing::TestParamInfo<FrameCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 if (c == 'x') {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

}  // namespace
}  // namespace fortara_test
