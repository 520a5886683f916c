// The loading cover over the running scene, and floating popup texts over dialogs.
#include <gtest/gtest.h>

#include <string>

#include "FrameFixture.h"
#include "Utils.h"
#include "engine/base/RefPtr.h"
#include "engine/director/GLView.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "managers/PopupManager.h"
#include "qv/stagekit/Dialog.h"
#include "sprites/MultilingualText.h"

namespace fortara_test {
namespace {

using fortara::PopupManager;
using fortara::Utils;

// Runs an empty scene under the director and checks what is laid over it: covers that take the
// touches, and popup texts that live for a set time. The game's switcher is made before the scene,
// since popups look their texts up by key. Tests push or add something, advance time by counted
// frames at 60 to the second, and then look at parents, z orders and positions. Nodes that are
// examined after their removal are held by a RefPtr, because leaving the scene may drop their last
// other reference.
class SceneTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        gameSwitcher();
        scene_ = engine::Scene::create();
        director_->runWithScene(scene_.get());
        frames(1);
    }
    void TearDown() override {
        // The base fixture is taken down while scene_ still holds the scene; the fixture's own
        // reference goes last.
        FrameTest::TearDown();
        scene_ = nullptr;
    }

    // Counts the node itself and then its whole subtree, so a cover nested inside another cover is
    // counted too.
    int coversUnder(engine::Node* node) const {
        int count = node->getName() == Utils::kLoadingLayerName ? 1 : 0;
        for (engine::Node* child : node->getChildren()) {
            count += coversUnder(child);
        }
        return count;
    }
    // Both touches use the same id and point, which a button takes as a click.
    void tap(const engine::Vec2& point) {
        auto* view = director_->getOpenGLView();
        view->injectTouchBegan(1, point);
        view->injectTouchEnded(1, point);
    }

    engine::RefPtr<engine::Scene> scene_;
};

TEST_F(SceneTest, TheCoverSwallowsATapMeantForAButtonUnderIt) {
    auto* button = engine::ui::Button::create();
    // Lets the size set next stand. The button has no image, so a size taken from its content
    // would leave nothing to hit.
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(engine::Size(100, 60));
    button->setPosition(engine::Vec2(240, 160));
    button->setTouchEnabled(true);
    int clicks = 0;
    button->addClickEventListener([&clicks](engine::Ref*) { ++clicks; });
    scene_->addChild(button);

    // A tap that works first proves the point lies on the button; otherwise the unchanged count
    // under the cover would prove nothing.
    tap(engine::Vec2(240, 160));
    ASSERT_EQ(clicks, 1) << "the tap reaches the button without a cover";

    Utils::pushLoadingLayer();
    auto* cover = dynamic_cast<engine::LayerColor*>(scene_->getChildByName(Utils::kLoadingLayerName));
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->getOpacity(), 128);
    // The largest 32-bit int, so no sibling can have a higher z order.
    EXPECT_EQ(cover->getLocalZOrder(), 2147483647);
    EXPECT_EQ(cover->getContentSize(), engine::Size(480, 320));
    // The size alone would not show a shifted cover; the box also fixes its corner at the origin.
    EXPECT_EQ(cover->getBoundingBox(), engine::Rect(0, 0, 480, 320));
    tap(engine::Vec2(240, 160));
    EXPECT_EQ(clicks, 1);

    Utils::popLoadingLayer();
    tap(engine::Vec2(240, 160));
    EXPECT_EQ(clicks, 2);
}

TEST_F(SceneTest, OnePopRemovesEveryCoverAnywhereInTheScene) {
    Utils::pushLoadingLayer();
    Utils::pushLoadingLayer();
    // A node of the same name deeper down, beside siblings the walk must not skip.
    auto* panel = engine::Node::create();
    scene_->addChild(panel);
    auto* nested = engine::Node::create();
    nested->setName(Utils::kLoadingLayerName);
    panel->addChild(nested);
    auto* inner = engine::Node::create();
    inner->setName(Utils::kLoadingLayerName);
    nested->addChild(inner);
    panel->addChild(engine::Node::create());
    // Two pushed covers, plus nested and the inner node below it, make four.
    ASSERT_EQ(coversUnder(scene_.get()), 4);

    Utils::popLoadingLayer();
    EXPECT_EQ(coversUnder(scene_.get()), 0);
    // The unnamed sibling of the removed node is what remains.
    EXPECT_EQ(panel->getChildrenCount(), 1u);
    frames(1);
    Utils::popLoadingLayer();  // nothing left: nothing happens
}

TEST_F(SceneTest, APopupOfTheSameTagReplacesTheFirstAtOnce) {
    auto& popups = PopupManager::getInstance();
    popups.addPopupText("_test_a_", "button_ok_key", engine::Vec2(100, 100));
    // Keeps the replaced popup alive, so that its parent and position can still be read further
    // down.
    engine::RefPtr<fortara::MultilingualText> first(popups.getPopupText("_test_a_"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getParent(), scene_.get());
    EXPECT_EQ(first->getString(), "OK");
    EXPECT_EQ(first->getFontSize(), 12.f);
    // A popup starts invisible, with scale and opacity both 0, and grows in over the following
    // frames.
    EXPECT_EQ(first->getScale(), 0.f);
    EXPECT_EQ(first->getOpacity(), 0);
    EXPECT_EQ(first->getAnchorPoint(), engine::Vec2(0.5f, 0.f));
    frames(3);

    popups.addPopupText("_test_a_", "button_cancel_key", engine::Vec2(100, 100));
    // The old popup leaves its parent within the call itself; no frame has passed since.
    EXPECT_EQ(first->getParent(), nullptr);
    auto* second = popups.getPopupText("_test_a_");
    EXPECT_EQ(second->getString(), "Cancel");

    popups.addPopupText("_test_b_", "button_claim_key", engine::Vec2(200, 100));
    EXPECT_EQ(second->getParent(), scene_.get()) << "another tag keeps both";
    EXPECT_EQ(popups.getPopupText("_test_b_")->getParent(), scene_.get());
    const float firstY = first->getPositionY();
    frames(60);
    EXPECT_EQ(first->getPositionY(), firstY) << "the replaced popup's actions stopped";
    // With the 60 frames before, this makes 3 s, longer than a popup's 2.7 s, so the two remaining
    // popups run out within the test.
    frames(120);
}

TEST_F(SceneTest, APopupStaysAboveADialogShownAfterItAndIsGoneAfterItsTime) {
    PopupManager::getInstance().addPopupText("_test_dialog_", "server_response_error_key",
                                             engine::Vec2(240, 160));
    engine::RefPtr<fortara::MultilingualText> popup(
        PopupManager::getInstance().getPopupText("_test_dialog_"));
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->getParent(), scene_.get());
    EXPECT_EQ(popup->getLocalZOrder(), qv::stagekit::Dialog::ContainerLocalZOrder + 1);

    // The dialog pauses every node of the scene, the popup among them.
    engine::RefPtr<qv::stagekit::Dialog> dialog(qv::stagekit::Dialog::create());
    dialog->setContentSize(engine::Size(100, 100));
    dialog->show(qv::stagekit::Dialog::TopLevel);
    frames(2);
    // Unless the dialog is really active, nothing has been paused and the checks on the popup's
    // movement would show nothing.
    ASSERT_TRUE(dialog->isActive());
    // The dialog sits in a container, so it is the container's z order that competes with the
    // popup's.
    EXPECT_GT(popup->getLocalZOrder(), dialog->getParent()->getLocalZOrder());

    frames(30);  // 0.53 s: popped in and drifting
    EXPECT_EQ(popup->getOpacity(), 255);
    EXPECT_FLOAT_EQ(popup->getScale(), 1.f);
    EXPECT_GT(popup->getPositionY(), 160.f);

    // 2 + 30 + 130 = 162 frames, which is 2.7 s at 60 a second.
    frames(130);  // 2.7 s in all
    EXPECT_EQ(popup->getParent(), nullptr);
    dialog->hide();
    frames(2);
}

TEST_F(SceneTest, APopupIsStillShownJustBeforeItsEnd) {
    PopupManager::getInstance().addPopupText("_test_time_", "button_ok_key", engine::Vec2(240, 160));
    engine::RefPtr<fortara::MultilingualText> popup(PopupManager::getInstance().getPopupText("_test_time_"));
    // Still present after 156 frames (2.6 s) and gone after 162 (2.7 s), so the popup's end falls
    // between the two.
    frames(156);  // 2.6 s
    EXPECT_EQ(popup->getParent(), scene_.get());
    frames(6);
    EXPECT_EQ(popup->getParent(), nullptr);
}

}  // namespace
}  // namespace fortara_test
