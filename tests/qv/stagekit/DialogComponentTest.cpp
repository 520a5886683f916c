// The dialog component: found by its name, handed the dialog, and with no callbacks it keeps
// its node running while a dialog shown through the manager pauses everything around it.
#include <string>
#include <vector>

#include "engine/actions/IntervalActions.h"
#include "engine/base/RefPtr.h"
#include "engine/director/EventDispatcher.h"
#include "engine/director/EventListener.h"
#include "engine/scene/Scene.h"
#include "fixtures/engine/EngineFixture.h"
#include "qv/stagekit/Dialog.h"
#include "qv/stagekit/DialogComponent.h"

namespace {

using engine::Node;
using engine::RefPtr;
using qv::stagekit::Dialog;
using qv::stagekit::DialogComponent;

class CountingNode : public Node {
public:
    // The new node is autoreleased, so a caller has to add it to a parent or hold a reference to
    // keep it.
    static CountingNode* create() {
        auto* node = new CountingNode();
        node->autorelease();
        return node;
    }
    void update(float) override { ++updates; }
    int updates = 0;
    int touches = 0;
};

using DialogComponentTest = engine::testing::EngineTest;

TEST_F(DialogComponentTest, IsNamedForTheManagerAndHandsOnTheDialog) {
    DialogComponent* component = DialogComponent::create();
    // The name is the key under which the component is found on a node, so it has to be the same
    // as DefaultName, which the lookup below uses.
    EXPECT_EQ(component->getName(), "_qvkit_dialog_component_");
    RefPtr<Node> node = Node::create();
    ASSERT_TRUE(node->addComponent(component));
    EXPECT_EQ(node->getComponent<DialogComponent>(DialogComponent::DefaultName), component);

    // Any address stands for the dialog here: the component only passes it on.
    alignas(8) char dialogStandIn[8];
    auto* dialog = reinterpret_cast<Dialog*>(dialogStandIn);
    std::vector<std::string> calls;
    // Calling these without callbacks must be harmless, since setting them is optional.
    component->pause(dialog);  // no callbacks yet: nothing happens
    component->resume(dialog);
    component->setPauseCallback(
        [&calls, dialog](Dialog* d) { calls.push_back(d == dialog ? "pause" : "?"); });
    component->setResumeCallback(
        [&calls, dialog](Dialog* d) { calls.push_back(d == dialog ? "resume" : "?"); });
    component->pause(dialog);
    component->resume(dialog);
    EXPECT_EQ(calls, (std::vector<std::string>{"pause", "resume"}));
}

TEST_F(DialogComponentTest, ANodeWithTheComponentKeepsRunningUnderADialog) {
    auto* scene = engine::Scene::create();
    director_->runWithScene(scene);
    frames(1);
    CountingNode* plain = CountingNode::create();
    CountingNode* kept = CountingNode::create();
    CountingNode* handed = CountingNode::create();  // its component has callbacks of its own
    kept->addComponent(DialogComponent::create());
    DialogComponent* withCallbacks = DialogComponent::create();
    handed->addComponent(withCallbacks);
    plain->addChild(kept);  // under a node that is paused: the component still decides
    scene->addChild(plain);
    scene->addChild(handed);
    // handed is left out on purpose: it gets an update but no action or touch listener, and its
    // component is tested through the callbacks.
    for (CountingNode* node : {plain, kept}) {
        node->scheduleUpdate();
        // 60 points in one second is one point per frame, so the x position can be read as the
        // number of frames the action has run.
        node->runAction(engine::MoveBy::create(1.f, engine::Vec2(60, 0)));
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [node](engine::Touch*, engine::Event*) {
            ++node->touches;
            // Not claiming the touch lets it go on to the other node's listener, so one touch can
            // raise both counters.
            return false;
        };
        director_->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    }
    handed->scheduleUpdate();
    std::vector<std::string> calls;
    RefPtr<Dialog> dialog = Dialog::create();
    withCallbacks->setPauseCallback([&](Dialog* d) { calls.push_back(d == dialog.get() ? "pause" : "?"); });
    withCallbacks->setResumeCallback([&](Dialog* d) { calls.push_back(d == dialog.get() ? "resume" : "?"); });
    // The event goes straight to the dispatcher and not through the view. Its position does not
    // matter, because the listeners count without testing where the touch is.
    const auto touch = [this] {
        engine::EventTouch event(engine::EventTouch::EventCode::BEGAN,
                                 {engine::Touch::create(0, engine::Vec2(1, 1))});
        director_->getEventDispatcher()->dispatchEvent(&event);
    };

    // The pause callback has already run when show returns; the check below comes before any frame
    // is stepped.
    dialog->show(Dialog::TopLevel);
    EXPECT_EQ(calls, (std::vector<std::string>{"pause"})) << "handed the dialog being pushed";
    frames(30);
    // The update, the action and the touch listener of a node without the component must all stop:
    // no update, no movement and, further down, no touch.
    EXPECT_EQ(plain->updates, 0);
    EXPECT_EQ(plain->getPositionX(), 0.f);
    EXPECT_EQ(kept->updates, 30);  // its update and its action still running
    EXPECT_NEAR(kept->getPositionX(), 30.f, 1e-3f);
    EXPECT_EQ(handed->updates, 30) << "its callback did nothing, so the node runs on";
    touch();
    EXPECT_EQ(plain->touches, 0);
    EXPECT_EQ(kept->touches, 1);

    dialog->hide();
    // One frame is stepped after hiding, before the resume is checked. Updates made in it are
    // discarded by the reset below.
    frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"pause", "resume"}));
    // Both counters start again at 0 so that 30 means exactly the frames stepped next. The touch
    // counters are not reset: plain is still at 0 from the paused phase, so its 1 at the end comes
    // from the touch after the dialog has gone.
    plain->updates = kept->updates = 0;
    frames(30);
    EXPECT_EQ(plain->updates, 30) << "resumed by the pop";
    EXPECT_EQ(kept->updates, 30);
    touch();
    EXPECT_EQ(plain->touches, 1);
}

}  // namespace
