// The dialog base over a running scene: its six presentation flags and their effects, outside
// taps and the back key, and the freezing of the scene under a shown dialog.
#include "dialogs/DialogBase.h"

#include <climits>
#include <string>
#include <vector>

#include "engine/actions/IntervalActions.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "fortara/dialogs/DialogFixture.h"

namespace fortara_test {
namespace {

// Checks how each presentation choice of the dialog base shows on screen, how many frames it
// takes, which input closes a dialog, and that the scene beneath stands still meanwhile. A test
// fills in a set of flags by position, and the dialog built from it answers the base class's
// questions with them. Most checks are tables of cases run in a loop over one scene, so each round
// has to get its dialog out before the next begins. Frames are stepped by hand, which makes the
// durations exact.
struct Flags {
    bool slide = false;
    bool blur = false;
    bool popOut = false;
    bool fadeBlur = false;
    bool fullscreen = false;
    bool backdrop = false;
};

// A 100 x 60 dialog whose flags the test chooses before the set-up reads them.
class FlagDialog : public fortara::DialogBase {
public:
    // The flags go in through the constructor because init() already asks for them through the
    // virtual functions below. A failed init deletes the object and gives null.
    static FlagDialog* create(const Flags& flags) {
        auto* dialog = new FlagDialog(flags);
        if (!dialog->init()) {
            delete dialog;
            return nullptr;
        }
        dialog->setContentSize(engine::Size(100, 60));
        dialog->autorelease();
        return dialog;
    }
    // The flag names differ from the questions they answer: slide stands for the transition, and
    // backdrop for the faded background.
    bool useTransition() const override { return flags_.slide; }
    bool blurBackground() const override { return flags_.blur; }
    bool usePopOutTransition() const override { return flags_.popOut; }
    bool fadeBlurBackground() const override { return flags_.fadeBlur; }
    bool isFullscreen() const override { return flags_.fullscreen; }
    bool fadeBackground() const override { return flags_.backdrop; }

private:
    explicit FlagDialog(const Flags& flags) : flags_(flags) {}
    // A copy, so a dialog can be made from a temporary set of flags.
    Flags flags_;
};

// The opacities of the container's colour layers, bottom first.
std::vector<int> layerOpacities(const engine::Node* container) {
    std::vector<int> opacities;
    // A dialog may have no container, which counts as having no layers.
    if (!container) {
        return opacities;
    }
    for (engine::Node* child : container->getChildren()) {
        if (dynamic_cast<engine::LayerColor*>(child)) {
            opacities.push_back(child->getOpacity());
        }
    }
    return opacities;
}

class DialogBaseTest : public DialogTest {
protected:
    // Reports a failed creation without stopping, since ASSERT cannot be used in a function that
    // returns a value.
    engine::RefPtr<FlagDialog> make(const Flags& flags) {
        engine::RefPtr<FlagDialog> dialog(FlagDialog::create(flags));
        EXPECT_NE(dialog.get(), nullptr);
        return dialog;
    }
    bool inScene(const fortara::DialogBase* dialog) const {
        return dialog->getContainer() && dialog->getContainer()->getParent() == scene_.get();
    }
};

TEST_F(DialogBaseTest, PresentationFlagsGiveTheirEffects) {
    const struct {
        const char* name;
        Flags flags;
        int framesToActive;  // after show()
        int framesToGone;    // after hide()
        std::vector<int> shownLayers;  // colour layers once shown
    } rows[] = {
        // Without transitions the manager's closing step still is an action: the next frame.
        {"all off", {}, 1, 1, {}},
        {"pop-out", {false, false, true}, 18, 12, {150}},
        {"dark backdrop", {false, false, false, false, false, true}, 1, 1, {128}},
        // Both at z-order -1, the pop-out's layer added first.
        {"pop-out over the backdrop", {false, false, true, false, false, true}, 18, 12, {150, 128}},
        {"slide", {true}, 48, 48, {}},
    };
    // The flags are positional and trailing ones default to false: {false, false, true} is the
    // pop-out alone, and a sixth value turns on the backdrop.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto dialog = make(row.flags);
        EXPECT_EQ(dialog->getPosition(), engine::Vec2(kWidth / 2, kHeight / 2)) << "centred at creation";
        dialog->show(qv::stagekit::Dialog::TopLevel);
        if (row.flags.slide) {
            // One whole screen width left of the centre, where the slide starts; it ends at the
            // centre checked further down.
            EXPECT_EQ(dialog->getPosition(), engine::Vec2(-0.5f * kWidth, 0.5f * kHeight));
        }
        int toActive = 0;
        // The cap of 120 frames turns a dialog that never becomes active into a failed count
        // instead of an endless loop.
        while (!dialog->isActive() && toActive < 120) {
            frame();
            ++toActive;
        }
        EXPECT_EQ(toActive, row.framesToActive);
        EXPECT_TRUE(dialog->isActive());
        EXPECT_TRUE(inScene(dialog.get()));
        EXPECT_EQ(dialog->getPosition(), engine::Vec2(kWidth / 2, kHeight / 2));
        EXPECT_EQ(layerOpacities(dialog->getContainer()), row.shownLayers);
        EXPECT_FLOAT_EQ(dialog->getScale(), 1.f);

        dialog->hide();
        // Inactive at once, before any frame of the hide has run.
        EXPECT_FALSE(dialog->isActive());
        if (row.flags.popOut) {
            // Half of the 12 hide frames, so the layer must be caught between its full 150 and 0.
            frames(6);
            const std::vector<int> fading = layerOpacities(dialog->getContainer());
            ASSERT_FALSE(fading.empty());
            EXPECT_LT(fading.front(), 150) << "the pop-out layer fades out";
            EXPECT_GT(fading.front(), 0);
            if (row.flags.backdrop) {
                // With both layers present the pop-out's is first and the backdrop's last,
                // matching the {150, 128} of the row.
                EXPECT_EQ(fading.back(), 128) << "the constant backdrop does not fade";
            }
        }
        // Starts from the 6 frames already stepped above, so the total is still counted from
        // hide(): 6 and 6 more make 12.
        int toGone = row.flags.popOut ? 6 : 0;
        while (inScene(dialog.get()) && toGone < 120) {
            frame();
            ++toGone;
        }
        EXPECT_EQ(toGone, row.framesToGone);
        EXPECT_FALSE(inScene(dialog.get()));
        EXPECT_FALSE(dialog->isLocked());
        frame();
    }
}

TEST_F(DialogBaseTest, FullscreenKeepsItsPlaceUnlessItPopsOut) {
    // The fifth flag is fullscreen. Alone it leaves the dialog at the origin; with the pop-out as
    // well, the dialog is centred like the others.
    auto kept = make({false, false, false, false, true});
    EXPECT_EQ(kept->getPosition(), engine::Vec2::ZERO);
    auto popped = make({false, false, true, false, true});
    EXPECT_EQ(popped->getPosition(), engine::Vec2(kWidth / 2, kHeight / 2));
}

TEST_F(DialogBaseTest, BlurredBackdropIsTheLowestChildAndFadesWhenAsked) {
    for (const bool fade : {false, true}) {
        SCOPED_TRACE(fade ? "fading" : "at once");
        // Blur and the dark backdrop are both on, so the blur's place below another layer can be
        // checked; the fourth flag decides about the fading.
        auto dialog = make({false, true, false, fade, false, true});
        dialog->show(qv::stagekit::Dialog::TopLevel);
        engine::Node* container = dialog->getContainer();
        ASSERT_NE(container, nullptr);
        auto* blur = container->getChildByName<engine::Sprite>(fortara::DialogBase::kBlurSpriteName);
        ASSERT_NE(blur, nullptr);
        // The lowest possible z-order, so it sorts below the backdrop, which is at -1.
        EXPECT_EQ(blur->getLocalZOrder(), INT_MIN);
        EXPECT_EQ(container->getChildren().front(), blur) << "under the dark backdrop too";
        EXPECT_FLOAT_EQ(blur->getScale(), 4.f);
        // A fading blur starts invisible, the other fully opaque. After the 0.8 seconds stepped
        // next, both must be at 255.
        EXPECT_EQ(blur->getOpacity(), fade ? 0 : 255);
        step(0.8f);
        frame();
        EXPECT_EQ(blur->getOpacity(), 255);
        dialog->hide();
        // Without a pop-out or slide the hide is over in one frame, so the next round starts
        // without this dialog.
        frame();
    }
}

TEST_F(DialogBaseTest, HideWithoutItsBlurredBackdropWritesOneErrorLine) {
    auto dialog = make({false, true});
    dialog->show(qv::stagekit::Dialog::TopLevel);
    frame();
    ASSERT_TRUE(dialog->isActive());
    // Takes the sprite away behind the dialog's back, so hide() looks for it in vain.
    dialog->getContainer()->removeChildByName(fortara::DialogBase::kBlurSpriteName);
    android::ScopedLogCapture log(false);
    dialog->hide();
    // Counts the lines naming the sprite. The capture was opened just before hide(), so nothing
    // from the show can be among them.
    EXPECT_EQ(linesWith(log.entries(ANDROID_LOG_ERROR), fortara::DialogBase::kBlurSpriteName), 1u);
    frame();
    EXPECT_FALSE(inScene(dialog.get())) << "the hide goes on";
}

TEST_F(DialogBaseTest, OutsideTapsAndTheBackKey) {
    const engine::Vec2 inside(kWidth / 2, kHeight / 2);
    const engine::Vec2 outside(20, 20);
    enum class Input { Tap, Back };
    const struct {
        const char* name;
        bool cancellable;
        bool ignoreOutside;
        bool active;  // false: while the pop-out still runs
        Input input;
        engine::Vec2 begin;
        engine::Vec2 end;
        bool hidden;
    } rows[] = {
        {"outside tap", true, false, true, Input::Tap, outside, outside, true},
        {"inside tap", true, false, true, Input::Tap, inside, inside, false},
        {"begins inside, ends outside", true, false, true, Input::Tap, inside, outside, true},
        {"begins outside, ends inside", true, false, true, Input::Tap, outside, inside, false},
        {"not cancellable", false, false, true, Input::Tap, outside, outside, false},
        {"ignoring outside touches", true, true, true, Input::Tap, outside, outside, false},
        {"during the show", true, false, false, Input::Tap, outside, outside, false},
        {"back key", true, false, true, Input::Back, {}, {}, true},
        {"back key, not cancellable", false, false, true, Input::Back, {}, {}, false},
        {"back key during the show", true, false, false, Input::Back, {}, {}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The pop-out is there to give a stretch in which the dialog is shown but not yet active.
        auto dialog = make({false, false, true});
        dialog->setCancellable(row.cancellable);
        dialog->setIgnoreTouchOutside(row.ignoreOutside);
        dialog->show(qv::stagekit::Dialog::TopLevel);
        // 18 frames complete the pop-out and 6 stop within it; the assertion after this confirms
        // which case is being tested.
        frames(row.active ? 18 : 6);
        ASSERT_EQ(dialog->isActive(), row.active);
        if (row.input == Input::Tap) {
            // Begin and end are given apart because the end decides: a touch released outside
            // closes the dialog even if it began inside, and not the other way round.
            touch(row.begin, row.end);
        } else {
            pressBack();
        }
        // Covers the slowest case: 12 frames left of an interrupted show and 12 of a hide make 24,
        // so a hide put off until after the show would be noticed too.
        frames(30);
        EXPECT_EQ(!inScene(dialog.get()), row.hidden);
        if (inScene(dialog.get())) {
            // A dialog that rightly stayed up is made closable again and hidden by hand, or it
            // would still be over the scene in the next row.
            dialog->setCancellable(true);
            dialog->setIgnoreTouchOutside(false);
            dialog->hide();
            frames(12);
        }
        // Fatal, as a dialog left over would take the input meant for the following rows.
        ASSERT_FALSE(inScene(dialog.get()));
    }
}

// A node that counts its scheduled updates and runs a long move.
class SpyNode : public engine::Node {
public:
    static SpyNode* create() {
        auto* node = new SpyNode();
        node->init();
        node->autorelease();
        return node;
    }
    // Scheduling on entry means that counting starts when the node joins the running scene.
    void onEnter() override {
        engine::Node::onEnter();
        scheduleUpdate();
    }
    void update(float) override { ++updates; }
    int updates = 0;
};

TEST_F(DialogBaseTest, TheSceneUnderAShownDialogIsPausedFromShowToHide) {
    auto* spy = SpyNode::create();
    scene_->addChild(spy);
    spy->runAction(engine::MoveBy::create(100.f, engine::Vec2(6000, 0)));
    // Gets the move going before the show, so a standstill afterwards is due to the dialog.
    frames(2);
    auto dialog = make({false, false, true, false, false, true});

    // Steps some frames and returns how many updates the node got and whether it moved. Comparing
    // the positions exactly works since a paused move leaves them untouched.
    const auto moving = [&](int count) {
        const int updates = spy->updates;
        const float x = spy->getPositionX();
        frames(count);
        return std::make_pair(spy->updates - updates, spy->getPositionX() != x);
    };
    dialog->show(qv::stagekit::Dialog::TopLevel);
    EXPECT_EQ(moving(5), std::make_pair(0, false)) << "during the pop-out";
    // Frames 6 to 25 after the show, so this stretch runs across the end of the pop-out at 18 and
    // would catch a scene resumed at that point.
    EXPECT_EQ(moving(20), std::make_pair(0, false)) << "shown";
    dialog->hide();
    // Stops one frame before the hide ends. That last frame is stepped separately below and left
    // uncounted, so the test does not settle whether the scene already runs in it.
    EXPECT_EQ(moving(11), std::make_pair(0, false)) << "during the hide";
    frames(1);
    EXPECT_EQ(moving(3), std::make_pair(3, true)) << "after the hide";
}

}  // namespace
}  // namespace fortara_test
