// The gate curtain read from its layout file over the generated sheets: the states and their
// refusals, the sounds' places in the sequence, the doors' moves, the side panels' sizes and
// the layouts that do not give it what it binds.
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/InstantActions.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "fortara/scenes/FrameScenesFixture.h"
#include "scenes/GateLayer.h"

namespace fortara_test {
namespace {

using fortara::GateLayer;

// The numbers these two sounds leave in effects_, where the tests read which were played and in
// what order.
constexpr int kOpenSound = 11;
constexpr int kCloseSound = 10;

// Gives the tests a gate in a running scene and an action that records the moment it runs. The
// gate's calls are checked through three things: its state, the sounds in effects_, and what the
// action noted.
class GateLayerTest : public FrameScenesTest {
protected:
    void SetUp() override {
        FrameScenesTest::SetUp();
        // A fatal failure in SetUp() keeps the test body from running, so no test goes on without
        // the sheet.
        ASSERT_TRUE(loadSheet("common-sheet"));
    }
    // The gate from its file, in a running scene.
    GateLayer* showGate() {
        GateLayer* gate = GateLayer::openNode();
        // A null gate is handed back with no scene started; the tests check for it before going
        // on.
        if (gate) {
            engine::Scene* scene = engine::Scene::create();
            scene->addChild(gate);
            director_->runWithScene(scene);
            frame();
        }
        return gate;
    }
    // An action that notes, when it runs, the gate's state and the sounds heard so far.
    engine::CallFunc* note(GateLayer* gate) {
        // The lambda holds plain pointers to the fixture and the gate, so both must still exist
        // when the action runs. The sounds are copied, so what is played later does not change
        // what was noted.
        return engine::CallFunc::create([this, gate] {
            ++actionRuns_;
            stateAtAction_ = gate->getGateState();
            soundsAtAction_ = effects_;
        });
    }
    int count(const android::ScopedLogCapture& capture, const std::string& part) const {
        int n = 0;
        for (const auto& entry : capture.entries(ANDROID_LOG_ERROR)) {
            // Adds one for each error line that holds the text, however often it occurs in that
            // line.
            n += entry.text.find(part) != std::string::npos;
        }
        return n;
    }

    int actionRuns_ = 0;
    // Stays -1 until a noted action runs.
    int stateAtAction_ = -1;
    std::vector<int> soundsAtAction_;
};

TEST_F(GateLayerTest, AWrongStateCallDoesNothingNotEvenTheAction) {
    GateLayer* gate = showGate();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->getGateState(), GateLayer::Closed) << "created closed";
    gate->closeGate(0.5f, note(gate));
    // 60 frames are a second, twice the time asked for, so an action that was merely delayed would
    // have run by now.
    frames(60);
    EXPECT_EQ(gate->getGateState(), GateLayer::Closed);
    EXPECT_EQ(actionRuns_, 0);
    EXPECT_TRUE(effects_.empty());

    // While the doors move, both calls are dropped with their actions.
    gate->openGate(0.5f, nullptr);
    // Sent before a frame has run: the gate counts as moving from the openGate() call itself. The
    // 40 frames below outlast the 30 of the opening, so a queued call would show as a second sound
    // or a run of the action.
    gate->openGate(0.5f, note(gate));
    gate->closeGate(0.5f, note(gate));
    frames(40);
    EXPECT_EQ(gate->getGateState(), GateLayer::Open);
    EXPECT_EQ(actionRuns_, 0);
    EXPECT_EQ(effects_, std::vector<int>{kOpenSound}) << "one opening only";
}

TEST_F(GateLayerTest, OpeningAndClosingMoveEachDoorByItsWidthThenRunTheAction) {
    GateLayer* gate = showGate();
    ASSERT_NE(gate, nullptr);
    ASSERT_NE(gate->getLeftGate(), nullptr);
    ASSERT_NE(gate->getRightGate(), nullptr);
    // The closed positions are the reference for both moves: each door must leave by its own width
    // and come back to exactly here.
    const engine::Vec2 left = gate->getLeftGate()->getPosition();
    const engine::Vec2 right = gate->getRightGate()->getPosition();
    const float leftWidth = gate->getLeftGate()->getContentSize().width;
    const float rightWidth = gate->getRightGate()->getContentSize().width;
    // With a width of zero the left door would not move, and the position checks would pass
    // without testing it.
    ASSERT_GT(leftWidth, 0.f);

    gate->openGate(0.5f, note(gate));
    // Checked before a frame has run, so the sound comes from the call and not from a step after
    // the doors.
    EXPECT_EQ(effects_, std::vector<int>{kOpenSound}) << "at once";
    EXPECT_EQ(gate->getGateState(), GateLayer::Moving);
    // 0.5 s is 30 frames; the sequence's last steps follow in the frame that ends the moves.
    for (int i = 0; i < 29; ++i) {
        frame();
        ASSERT_EQ(gate->getGateState(), GateLayer::Moving) << "frame " << i;
    }
    // Frames 30 and 31: the first ends the half second, the second leaves room for rounding in the
    // summed frame times.
    frames(2);
    EXPECT_EQ(gate->getGateState(), GateLayer::Open);
    EXPECT_EQ(actionRuns_, 1);
    EXPECT_EQ(stateAtAction_, GateLayer::Open) << "the action comes after the state";
    EXPECT_FLOAT_EQ(gate->getLeftGate()->getPosition().x, left.x - leftWidth);
    EXPECT_FLOAT_EQ(gate->getRightGate()->getPosition().x, right.x + rightWidth);

    // Emptied so that the list the action copies can hold the close sound alone; finding it there
    // proves the sound came before the action.
    effects_.clear();
    gate->closeGate(0.5f, note(gate));
    EXPECT_TRUE(effects_.empty()) << "the close sound waits for the doors";
    for (int i = 0; i < 29; ++i) {
        frame();
        ASSERT_EQ(gate->getGateState(), GateLayer::Moving) << "frame " << i;
    }
    frames(2);
    EXPECT_EQ(gate->getGateState(), GateLayer::Closed);
    EXPECT_EQ(actionRuns_, 2);
    EXPECT_EQ(stateAtAction_, GateLayer::Closed);
    EXPECT_EQ(soundsAtAction_, std::vector<int>{kCloseSound}) << "played before the caller's action";
    EXPECT_EQ(effects_, std::vector<int>{kCloseSound});
    EXPECT_FLOAT_EQ(gate->getLeftGate()->getPosition().x, left.x);
    EXPECT_FLOAT_EQ(gate->getRightGate()->getPosition().x, right.x);
}

TEST_F(GateLayerTest, SidePanelsFillTheSpaceBesideTheGate) {
    GateLayer* gate = showGate();
    ASSERT_NE(gate, nullptr);
    ASSERT_NE(gate->getLeftPanel(), nullptr);
    ASSERT_NE(gate->getRightPanel(), nullptr);
    ASSERT_EQ(gate->getGateSize(), engine::Size(384, 320));
    // No resize() has been called by the test yet, so this size was set while the gate was loaded:
    // (480 - 384) / 2 = 48.
    EXPECT_EQ(gate->getLeftPanel()->getContentSize(), engine::Size(48, 320)) << "sized once the file is read";

    // The gate keeps its 384 points in a wider layer, so each side gets (568 - 384) / 2 = 92. It
    // is resize() that works the panels out again from the new content size.
    gate->setContentSize(engine::Size(568, 320));
    gate->resize();
    EXPECT_EQ(gate->getLeftPanel()->getContentSize(), engine::Size(92, 320));
    EXPECT_EQ(gate->getRightPanel()->getContentSize(), engine::Size(92, 320));
}

TEST_F(GateLayerTest, OpenNodeGivesNoneWhenTheFileHoldsNoGate) {
    android::ScopedLogCapture capture(false);
    // A well-formed layout whose root is another class; the second file below cannot be parsed at
    // all. Both must end in null.
    writeOwnFile("interfaces/GateLayer.ccbi", R"({"root": {"class": "Layer", "properties": []}})");
    EXPECT_EQ(GateLayer::openNode(), nullptr);
    writeOwnFile("interfaces/GateLayer.ccbi", "{ not a layout");
    EXPECT_EQ(GateLayer::openNode(), nullptr);
}

TEST_F(GateLayerTest, AMemberOfTheWrongTypeIsLeftOutAndTheGateStillWorks) {
    android::ScopedLogCapture capture(false);
    // The left door and the left panel as plain widgets.
    writeOwnFile("interfaces/GateLayer.ccbi", R"({"root": {"class": "GateLayer", "properties": [
        {"name": "contentSize", "type": "size", "value": [480, 320]}], "children": [
      {"class": "UIWidget", "member": {"name": "widgetGate", "target": "root"},
       "properties": [{"name": "contentSize", "type": "size", "value": [384, 320]}]},
      {"class": "UIWidget", "member": {"name": "spriteGateLeft", "target": "root"}, "properties": []},
      {"class": "Sprite", "member": {"name": "spriteGateRight", "target": "root"}, "properties": [
        {"name": "spriteFrame", "type": "spriteFrame", "value": {"sheet": "common-sheet.plist", "frame": "gate-right.png"}}]},
      {"class": "UIWidget", "member": {"name": "spriteSideLeft", "target": "root"}, "properties": []}]}})");
    // The capture is already open, because the lines counted below are written while the file is
    // read.
    GateLayer* gate = showGate();
    ASSERT_NE(gate, nullptr);
    // The left door and the left panel give one line each. The right panel is absent from the file
    // and gives none.
    EXPECT_EQ(count(capture, "assertion failed"), 2) << "one line a wrong member";
    EXPECT_EQ(count(capture, "file: GateLayer function: onAssignCCBMemberVariable"), 2);
    EXPECT_EQ(gate->getLeftGate(), nullptr);
    EXPECT_EQ(gate->getLeftPanel(), nullptr);
    EXPECT_EQ(gate->getRightPanel(), nullptr) << "not in the file";
    const float right = gate->getRightGate()->getPosition().x;

    // Both panels are null here, so resize() has to pass over them.
    gate->setContentSize(engine::Size(568, 320));
    gate->resize();
    gate->openGate(0.5f, note(gate));
    // One frame more than the 30 of the move. With just the right door to move, the state, the
    // sound and the action must still follow.
    frames(31);
    EXPECT_EQ(gate->getGateState(), GateLayer::Open);
    EXPECT_EQ(actionRuns_, 1);
    EXPECT_FLOAT_EQ(gate->getRightGate()->getPosition().x, right + gate->getRightGate()->getContentSize().width);
    gate->closeGate(0.5f, note(gate));
    frames(31);
    EXPECT_EQ(gate->getGateState(), GateLayer::Closed);
    EXPECT_EQ(actionRuns_, 2);
    // The list was not cleared in between, so this is the whole run: one opening, then one
    // closing.
    EXPECT_EQ(effects_, (std::vector<int>{kOpenSound, kCloseSound}));
}

}  // namespace
}  // namespace fortara_test
