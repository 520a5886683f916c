// The co-op result scene drawn at phone frame sizes: once a passed boss stage's tally has shown
// whole, every text and picture of it sits inside the visible area, inside the content panel,
// with something drawn on it.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/Scale9Sprite.h"
#include "fortara/scenes/CompanionResultFixture.h"

namespace fortara_test {
namespace {

using fortara::ResultCompanionLayer;

struct FrameCase {
    const char* name;
    float width;
    float height;
};

class ResultCompanionScreenTest : public CompanionResultTest, public ::testing::WithParamInterface<FrameCase> {
protected:
    engine::Size frameSize() const override { return {GetParam().width, GetParam().height}; }
};

TEST_P(ResultCompanionScreenTest, TheWholeTallyDrawsInsideThePanelAndTheFrame) {
    CompanionStage played{5, true, {12, 3, 0, 1}, {3, 2, 4, 1}};
    played.myScore = 123400;
    played.partnerScore = 98700;
    ResultCompanionLayer* layer = finish(played);
    ASSERT_NE(layer, nullptr);
    runTo(layer->getTallyDelay() + 1.f);
    drawFrame();
    saveShot(std::string("result_companion_") + GetParam().name);

    // The layout file's panel: the content's first child.
    engine::Node* panel = layer->getContentWidget()->getChildren().front();
    ASSERT_NE(dynamic_cast<engine::Scale9Sprite*>(panel), nullptr);
    const engine::Rect inside = worldRect(panel);
    int checked = 0;
    for (engine::Node* child : layer->getContentWidget()->getChildren()) {
        if (child == panel || !child->isVisible()) {
            continue;
        }
        SCOPED_TRACE(checked);
        const engine::Rect box = worldRect(child);
        EXPECT_TRUE(insideVisibleArea(box)) << box.origin.x << ", " << box.origin.y << " " << box.size.width << " x "
                                            << box.size.height;
        EXPECT_TRUE(inside.containsPoint(box.origin) &&
                    inside.containsPoint({box.getMaxX(), box.getMaxY()}))
            << "within the panel " << inside.origin.x << ", " << inside.origin.y << " " << inside.size.width << " x " << inside.size.height << " / " << box.origin.x << ", " << box.origin.y << " " << box.size.width << " x " << box.size.height;
        EXPECT_FALSE(allOneColour(pixelsUnder(box)));
        ++checked;
    }
    // Title, time, sides, enemies, two totals, 4 rows of 7, boss picture and reward, the score
    // row and the reward row (3 each), the button.
    EXPECT_EQ(checked, 1 + 2 + 2 + 1 + 2 + 28 + 2 + 3 + 3 + 1);
}

INSTANTIATE_TEST_SUITE_P(Frames, ResultCompanionScreenTest,
                         ::testing::Values(FrameCase{"480x320", 480.f, 320.f}, FrameCase{"320x240", 320.f, 240.f},
                                           FrameCase{"2400x1080", 2400.f, 1080.f}),
                         [](const ::testing::TestParamInfo<FrameCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 ch = ch == 'x' ? '_' : ch;
                             }
                             return name;
                         });

}  // namespace
}  // namespace fortara_test
