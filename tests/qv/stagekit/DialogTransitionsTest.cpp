// The horizontal dialog slide and the back-key component.
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"
#include "fixtures/engine/EngineFixture.h"
#include "qv/stagekit/BackButtonComponent.h"
#include "qv/stagekit/Dialog.h"
#include "qv/stagekit/DialogTransitions.h"

namespace qv {
namespace {

using engine::testing::EngineTest;
using stagekit::Dialog;

// Checks the positions a dialog passes through during its horizontal slide, and which back-key
// handler answers a key press. Both tests work on a scene run by the fixture: the first samples
// the position while frames are stepped, the second sends keys through the view and records the
// handlers called. A shown dialog takes the key because the nodes underneath it are paused.
class DialogTransitionsTest : public EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        scene_ = engine::Scene::create();
        director_->runWithScene(scene_.get());
        frames(1);
    }
    void TearDown() override {
        EngineTest::TearDown();
        scene_ = nullptr;
    }
    void backKey() { director_->getOpenGLView()->injectKey(engine::KeyCode::KEY_BACK, false); }

    engine::RefPtr<engine::Scene> scene_;
};

TEST_F(DialogTransitionsTest, TheSlideRestartsFromTheLeftAtEveryShow) {
    engine::RefPtr<Dialog> dialog = Dialog::create();
    addHorizontalTransition(dialog.get(), 0.8f, 0.8f);
    // The second round starts from a dialog left at 720, so it proves that each show puts it back
    // on the left.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        dialog->show(Dialog::TopLevel);
        // The expected positions fit a window 480 wide: the middle is 240, the start 0 - 240 and
        // the end 480 + 240 = 720.
        EXPECT_FLOAT_EQ(dialog->getPositionX(), -240.f) << "half a window left of the screen";
        EXPECT_FLOAT_EQ(dialog->getPositionY(), 160.f);
        frames(10);
        EXPECT_GT(dialog->getPositionX(), 240.f) << "the elastic settle overshoots the middle";
        // Fifty frames in all outlast the 0.8 s slide, so it has settled.
        frames(40);
        EXPECT_TRUE(dialog->isActive());
        EXPECT_FLOAT_EQ(dialog->getPositionX(), 240.f);
        dialog->hide();
        frames(10);
        EXPECT_LT(dialog->getPositionX(), 300.f) << "an elastic-in start barely moves";
        frames(40);
        EXPECT_FLOAT_EQ(dialog->getPositionX(), 720.f) << "off to the right";
        EXPECT_FALSE(dialog->isLocked());
    }
}

TEST_F(DialogTransitionsTest, TheBackKeyReachesOnlyTheFrontMostHandler) {
    std::vector<std::string> calls;
    engine::Node* screen = engine::Node::create();
    scene_->addChild(screen);
    screen->addComponent(BackButtonComponent::create([&] { calls.push_back("screen"); }));
    engine::Node* behind = engine::Node::create();
    // A local z order of -1 puts this node behind the screen, whose handler must therefore get the
    // key first.
    scene_->addChild(behind, -1);
    behind->addComponent(BackButtonComponent::create([&] { calls.push_back("behind"); }));

    backKey();
    EXPECT_EQ(calls, (std::vector<std::string>{"screen"})) << "stopped at the front-most";

    engine::RefPtr<Dialog> dialog = Dialog::create();
    dialog->addComponent(BackButtonComponent::create([&] { calls.push_back("dialog"); }));
    dialog->show(Dialog::TopLevel);
    // This dialog has no transitions, so one frame completes its show, and later its hide.
    frames(1);
    calls.clear();
    backKey();
    EXPECT_EQ(calls, (std::vector<std::string>{"dialog"})) << "the screen underneath is paused";

    dialog->hide();
    frames(1);
    calls.clear();
    director_->getOpenGLView()->injectKey(engine::KeyCode::KEY_SPACE, false);
    EXPECT_TRUE(calls.empty()) << "other keys do nothing";
    backKey();
    // The pop has resumed the screen, so its handler answers again.
    EXPECT_EQ(calls, (std::vector<std::string>{"screen"}));

    // A node out of the running scene does not react.
    calls.clear();
    screen->removeFromParent();
    behind->removeFromParent();
    backKey();
    EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace qv
