// The dialog component: found by its name, handed the dialog, and with no callbacks it keeps
// its node running while everything around it is paused the way the dialog manager pauses.
#include <string>
#include <vector>

#include "engine/actions/IntervalActions.h"
#include "engine/base/RefPtr.h"
#include "engine/director/EventDispatcher.h"
#include "engine/director/EventListener.h"
#include "engine/scene/Scene.h"
#include "fixtures/engine/EngineFixture.h"
#include "qv/stagekit/DialogComponent.h"
#include "qv/stagekit/QVDialogUtils.h"

namespace {

using engine::Node;
using engine::RefPtr;
using qv::stagekit::Dialog;
using qv::stagekit::DialogComponent;

class CountingNode : public Node {
public:
    static CountingNode* create() {
        auto* node = new CountingNode();
        node->autorelease();
        return node;
    }
    void update(float) override { ++updates; }
    int updates = 0;
    int touches = 0;
};

// What the manager does beneath a dialog: a node with the component is handed to it, every
// other node is paused (or resumed).
void pauseBeneath(Node* root, Dialog* dialog) {
    qv::doRecursively(root, [dialog](Node* node) {
        if (auto* component = node->getComponent<DialogComponent>(DialogComponent::DefaultName)) {
            component->pause(dialog);
        } else {
            node->pause();
        }
    });
}

void resumeBeneath(Node* root, Dialog* dialog) {
    qv::doRecursively(root, [dialog](Node* node) {
        if (auto* component = node->getComponent<DialogComponent>(DialogComponent::DefaultName)) {
            component->resume(dialog);
        } else {
            node->resume();
        }
    });
}

using DialogComponentTest = engine::testing::EngineTest;

TEST_F(DialogComponentTest, IsNamedForTheManagerAndHandsOnTheDialog) {
    DialogComponent* component = DialogComponent::create();
    EXPECT_EQ(component->getName(), "_qvkit_dialog_component_");
    RefPtr<Node> node = Node::create();
    ASSERT_TRUE(node->addComponent(component));
    EXPECT_EQ(node->getComponent<DialogComponent>(DialogComponent::DefaultName), component);

    // Any address stands for the dialog here: the component only passes it on.
    alignas(8) char dialogStandIn[8];
    auto* dialog = reinterpret_cast<Dialog*>(dialogStandIn);
    std::vector<std::string> calls;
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
    kept->addComponent(DialogComponent::create());
    scene->addChild(plain);
    scene->addChild(kept);
    for (CountingNode* node : {plain, kept}) {
        node->scheduleUpdate();
        node->runAction(engine::MoveBy::create(1.f, engine::Vec2(60, 0)));
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [node](engine::Touch*, engine::Event*) {
            ++node->touches;
            return false;
        };
        director_->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    }
    const auto touch = [this] {
        engine::EventTouch event(engine::EventTouch::EventCode::BEGAN,
                                 {engine::Touch::create(0, engine::Vec2(1, 1))});
        director_->getEventDispatcher()->dispatchEvent(&event);
    };

    pauseBeneath(scene, nullptr);
    frames(30);
    EXPECT_EQ(plain->updates, 0);
    EXPECT_EQ(plain->getPositionX(), 0.f);
    EXPECT_EQ(kept->updates, 30);  // its update and its action still running
    EXPECT_NEAR(kept->getPositionX(), 30.f, 1e-3f);
    touch();
    EXPECT_EQ(plain->touches, 0);
    EXPECT_EQ(kept->touches, 1);

    resumeBeneath(scene, nullptr);
    frames(30);
    EXPECT_EQ(plain->updates, 30);
    EXPECT_EQ(kept->updates, 60);
    touch();
    EXPECT_EQ(plain->touches, 1);
}

}  // namespace
