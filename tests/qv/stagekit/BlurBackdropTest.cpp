// The blurred backdrop of a dialog, drawn headless.
#include <climits>

#include "engine/scene/LayerColor.h"
#include "fixtures/engine/DrawingFixture.h"
#include "qv/stagekit/Dialog.h"
#include "qv/stagekit/DialogTransitions.h"

namespace qv {
namespace {

using engine::Color4B;
using BlurBackdropTest = engine::testing::DrawingTest;

TEST_F(BlurBackdropTest, TheCaptureLiesBehindTheDialogAndFadesOutWithIt) {
    auto* layer = engine::LayerColor::create(Color4B(200, 0, 0, 255));
    scene_->addChild(layer);
    // The red layer has to be drawn before the dialog shows, since the backdrop captures what is
    // on screen.
    drawFrame();

    engine::RefPtr<stagekit::Dialog> dialog = stagekit::Dialog::create();
    addBlurBackground(dialog.get(), 0.1f, 0.5f, 2);
    dialog->show(stagekit::Dialog::TopLevel);
    engine::Node* backdrop = dialog->getContainer()->getChildByName("blurred-background-sprite");
    ASSERT_NE(backdrop, nullptr);
    // No sibling can have a lower order, so the backdrop is drawn first, behind the dialog.
    EXPECT_EQ(backdrop->getLocalZOrder(), INT_MIN);
    EXPECT_EQ(backdrop->getOpacity(), 0) << "it fades in";
    for (int i = 0; i < 8; ++i) {
        drawFrame();
    }
    EXPECT_EQ(backdrop->getOpacity(), 255);

    // The scene turns blue underneath; the backdrop still shows the red it captured.
    layer->setColor(engine::Color3B(0, 0, 200));
    drawFrame();
    // Blurring an even colour leaves it even, so the pixel must stay close to the captured red; 8
    // is the tolerance.
    EXPECT_TRUE(engine::testing::near(pixel(60, 40), Color4B(200, 0, 0, 255), 8));

    dialog->hide();
    for (int i = 0; i < 8; ++i) {
        drawFrame();
    }
    EXPECT_TRUE(engine::testing::near(pixel(60, 40), Color4B(0, 0, 200, 255), 8)) << "gone with the dialog";
}

TEST_F(BlurBackdropTest, APopThatEndsBeforeTheFadeLeavesOneBackdropAtTheNextShow) {
    drawFrame();  // the scene runs
    engine::RefPtr<stagekit::Dialog> dialog = stagekit::Dialog::create();
    // A container of the game's own, kept between shows, so the next show reuses it.
    engine::RefPtr<engine::Node> container = engine::Node::create();
    container->addChild(dialog.get());
    addBlurBackground(dialog.get(), 1.0f, 0.5f, 2);  // a fade far longer than the pop
    // Counts by name, because getChildByName hands back a single node and would hide a leftover
    // second backdrop.
    auto backdrops = [&container] {
        int count = 0;
        for (engine::Node* child : container->getChildren()) {
            count += child->getName() == "blurred-background-sprite" ? 1 : 0;
        }
        return count;
    };
    // The container outlives each hide, so a backdrop left by one round would make the count two
    // in the next.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        dialog->show(stagekit::Dialog::TopLevel);
        drawFrame();
        drawFrame();
        EXPECT_EQ(backdrops(), 1);
        // Held by reference so that its opacity can still be read after the hide, even if the
        // container has let go of it.
        engine::RefPtr<engine::Node> current = container->getChildByName("blurred-background-sprite");
        for (int i = 0; i < 20; ++i) {
            drawFrame();
        }
        // The long fade-in need not have finished, so the hide is compared with the opacity
        // reached here and not with 255.
        const int shown = current->getOpacity();
        dialog->hide();
        drawFrame();
        drawFrame();
        EXPECT_LT(current->getOpacity(), shown) << "the will-hide fades the current backdrop";
        EXPECT_FALSE(dialog->isActive());
    }
}

}  // namespace
}  // namespace qv
