// The duel's result scene drawn at phone frame sizes (3:2, 4:3, 20:9): once its gate has opened,
// both players' names, pictures, outcome words and coin texts, replay and back lie inside the
// visible area with something drawn on them, and a finger on replay reaches its handler.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "fortara/scenes/ResultPvPFixture.h"
#include "scenes/GateLayer.h"
#include "sprites/MultilingualButton.h"
#include "sprites/MultilingualText.h"

namespace fortara_test {
namespace {

using fortara::ResultPvPLayer;

// The name ends up in the test's own name and in the screenshot's, so it keeps to letters and
// digits, which GoogleTest accepts there, and differs from case to case.
struct FrameCase {
    const char* name;
    float width;
    float height;
};

class ResultPvPScreenTest : public ResultPvPTest, public ::testing::WithParamInterface<FrameCase> {
protected:
    engine::Size frameSize() const override { return {GetParam().width, GetParam().height}; }

    // Checks one node against the last frame drawn, so drawFrame must have run first. The null
    // assertion returns from this helper only, and the caller goes on to its next node.
    void expectDrawnInside(const char* name, engine::Node* node) {
        SCOPED_TRACE(name);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->isVisible());
        const engine::Rect box = worldRect(node);
        EXPECT_TRUE(insideVisibleArea(box)) << box.origin.x << ", " << box.origin.y << " " << box.size.width
                                            << " x " << box.size.height;
        // A node can be visible and well placed yet draw nothing, for example with an empty text;
        // its rectangle would then hold a single colour.
        EXPECT_FALSE(allOneColour(pixelsUnder(box)));
    }
};

TEST_P(ResultPvPScreenTest, TheShownResultLiesInsideTheFrameAndAnswersFingers) {
    fortara::DataManager::getInstance().getMyInfo()->name = "Ana";
    fortara::DataManager::getInstance().getFriendInfo()->name = "Bo";
    // Three points against one makes the local side the winner, so the two sides show different
    // words and coin texts.
    ResultPvPLayer* shown = shownResult({{kMe, 3}, {kPartner, 1}});
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->getGateLayer()->getGateState(), fortara::GateLayer::Open);
    drawFrame();
    saveShot(std::string("result_pvp_scene_") + GetParam().name);
    expectDrawnInside("my name", shown->getMyName());
    expectDrawnInside("my picture", shown->getMyAvatar());
    expectDrawnInside("my outcome", shown->getMyResult());
    expectDrawnInside("my coins", shown->getMyResultCoin());
    expectDrawnInside("partner's name", shown->getFriendName());
    expectDrawnInside("partner's picture", shown->getFriendAvatar());
    expectDrawnInside("partner's outcome", shown->getFriendResult());
    expectDrawnInside("partner's coins", shown->getFriendResultCoin());
    expectDrawnInside("back", shown->getBackButton());
    fortara::MultilingualButton* replay = nullptr;
    // Replay is found by its type: the first MultilingualButton among the content widget's direct
    // children is kept, and later ones are passed over.
    for (engine::Node* child : shown->getContentWidget()->getChildren()) {
        replay = replay ? replay : dynamic_cast<fortara::MultilingualButton*>(child);
    }
    expectDrawnInside("replay", replay);

    audio_.clear();
    tapNode(replay);
    // The gate was asserted Open before the tap, so Moving can only mean that it has begun to
    // close.
    EXPECT_EQ(shown->getGateLayer()->getGateState(), fortara::GateLayer::Moving) << "replay reached its handler";
}

INSTANTIATE_TEST_SUITE_P(Frames, ResultPvPScreenTest,
                         ::testing::Values(FrameCase{"480x320", 480.f, 320.f}, FrameCase{"320x240", 320.f, 240.f},
                                           FrameCase{"2400x1080", 2400.f, 1080.f}),
                         [](const ::testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

}  // namespace
}  // namespace fortara_test
