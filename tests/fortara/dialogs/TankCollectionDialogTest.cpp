// The tank collection as the factory builds it over the first-run owned-tank table (tanks 0 to
// 2 owned): what each mode shows, taps and picks through injected touches, the ways it closes,
// a fresh dialog per opening, and the screen itself (headless, dragged).
#include "dialogs/TankCollectionDialog.h"

#include <functional>
#include <string>
#include <vector>

#include "dialogs/DialogFactory.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "fortara/dialogs/DialogFixture.h"
#include "managers/Preferences.h"

namespace fortara_test {
namespace {

using fortara::DialogFactory;
using fortara::ModeCollection;
using fortara::TankCollectionDialog;

constexpr std::size_t Top = qv::stagekit::Dialog::TopLevel;
constexpr int kOwned = 0;   // a class C tank, owned from the first run
constexpr int kLocked = 4;  // a class B tank, still to buy; in the list's first rows

// Opens the list through the factory and keeps what its callbacks report: didHides_ counts
// finished hides and picks_ holds the handed indices in order. Both add up within a test, so loops
// that check them after several openings reset them on each pass.
class TankCollectionTest : public DialogTest {
protected:
    std::vector<std::string> sheets() const override {
        return {"button-sheet", "dialog-sheet", "loading-sheet", "tank-0-sheet", "tank-1-sheet"};
    }

    // Built by the factory with the saved selected tank, shown and settled.
    engine::RefPtr<TankCollectionDialog> open(ModeCollection mode, std::int64_t savedTank = 0) {
        // Must be written before the list is built, because the list takes its starting tank from
        // this value.
        qv::set<fortara::saved::SelectedTank>(savedTank);
        // The pointer keeps the dialog alive after it has hidden, so tests can still ask for its
        // state and compare it with a later one.
        engine::RefPtr<TankCollectionDialog> dialog(DialogFactory::createTankCollectionDialog(mode));
        if (!dialog) {
            // Only records the failure, as this function returns a value; the caller's ASSERT_NE
            // on the empty pointer ends the test.
            ADD_FAILURE() << "no dialog";
            return dialog;
        }
        dialog->addDialogDidHideCallback([this](qv::stagekit::Dialog*) { ++didHides_; }, 0);
        dialog->show(Top);
        // Half a second for the show to settle; the tests give each hide the same time.
        step(0.5f);
        return dialog;
    }
    // The callback that notes every index it is handed.
    TankCollectionDialog::TankSelectCallback noting() {
        return [this](int index) { picks_.push_back(index); };
    }
    // The container's parent decides: once a hide has finished the container is detached, although
    // the dialog object itself is still held by the test.
    static bool shown(const TankCollectionDialog* dialog) {
        return dialog->getContainer() && dialog->getContainer()->getParent();
    }
    // The tanks whose selection frame shows.
    static std::vector<int> framed(const TankCollectionDialog* dialog) {
        // Goes through all 21 tanks in index order, so the result can be compared as a whole. A
        // frame left behind on the previous tank would show up as an extra entry, and a button
        // without a frame counts as not framed.
        std::vector<int> tanks;
        for (int i = 0; i < 21; ++i) {
            engine::Node* frame = dialog->getTankButton(i)->getChildByTag(TankCollectionDialog::kFrameTag);
            if (frame && frame->isVisible()) {
                tanks.push_back(i);
            }
        }
        return tanks;
    }
    engine::Node* selectButton(const TankCollectionDialog* dialog) const {
        return dialog->getGroundSelectTank()->getChildByName("onBtnSelectTank");
    }

    int didHides_ = 0;
    std::vector<int> picks_;
};

TEST_F(TankCollectionTest, EachModeMarksLockedTanksAndBuildsItsList) {
    // The tint of a locked tank's images in PickToUpgrade, where its button stays enabled. In the
    // other two modes the button is disabled instead and the images stay white.
    const engine::Color3B dark(50, 50, 50);
    // extraHeight is what the scroll area adds to the tank content: 30 where the select part is
    // shown, -10 where it is not. Content 500 high would give 530 in the picking modes and 490 in
    // View.
    struct Row {
        ModeCollection mode;
        bool lockedEnabled;
        engine::Color3B lockedImages;
        float extraHeight;
        bool selectPart;
        std::vector<int> framed;
    };
    const Row rows[] = {
        {ModeCollection::View, false, engine::Color3B::WHITE, -10.f, false, {}},
        {ModeCollection::PickToPlay, false, engine::Color3B::WHITE, 30.f, true, {0}},
        {ModeCollection::PickToUpgrade, true, dark, 30.f, true, {0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.mode));
        engine::RefPtr<TankCollectionDialog> dialog = open(row.mode);
        ASSERT_NE(dialog.get(), nullptr);
        EXPECT_EQ(dialog->getMode(), row.mode);

        engine::ui::Button* locked = dialog->getTankButton(kLocked);
        engine::ui::Button* owned = dialog->getTankButton(kOwned);
        EXPECT_EQ(locked->isEnabled(), row.lockedEnabled);
        EXPECT_TRUE(owned->isEnabled());
        // A button shows one of these three images depending on its state, so the tint has to be
        // on each of them.
        for (engine::Node* image :
             {locked->getRendererNormal(), locked->getRendererClicked(), locked->getRendererDisabled()}) {
            EXPECT_EQ(image->getColor(), row.lockedImages);
        }
        EXPECT_EQ(owned->getRendererNormal()->getColor(), engine::Color3B::WHITE);
        // Owned and locked buttons both carry this child; only its colour tells them apart.
        EXPECT_EQ(locked->getChildByTag(TankCollectionDialog::kLockTag)->getColor(), engine::Color3B::GRAY);
        EXPECT_EQ(owned->getChildByTag(TankCollectionDialog::kLockTag)->getColor(), engine::Color3B::WHITE);

        const float contentHeight = dialog->getContentTanks()->getContentSize().height;
        EXPECT_FLOAT_EQ(dialog->getScrollView()->getInnerContainerSize().height, contentHeight + row.extraHeight);
        EXPECT_EQ(dialog->getGroundSelectTank()->isVisible(), row.selectPart);
        if (row.selectPart) {
            // On the dialog above the list it overlaps, so its button takes the touches there.
            EXPECT_EQ(dialog->getGroundSelectTank()->getParent(), dialog.get());
            EXPECT_EQ(dialog->getChildren().back(), dialog->getGroundSelectTank());
        }
        // View expects an empty list: it frames no tank, not even the saved one.
        EXPECT_EQ(framed(dialog.get()), row.framed);
        dialog->hide();
        step(0.5f);
    }
}

TEST_F(TankCollectionTest, TappingATankMovesTheFrameInThePickingModes) {
    struct Row {
        const char* what;
        ModeCollection mode;
        int tapped;
        int current;
        std::vector<int> framed;
        std::size_t sounds;
    };
    // In View even the owned tank 1 gives no sound and leaves the current tank at 0. Tank 4 is
    // locked: its button is disabled when picking to play, so the frame stays on 0, but it can be
    // picked for an upgrade, which moves both frame and current tank to 4. Tapping the tank
    // already framed still makes a sound.
    const Row rows[] = {
        {"view only", ModeCollection::View, 1, 0, {}, 0},
        {"another owned tank", ModeCollection::PickToPlay, 1, 1, {1}, 1},
        {"the framed tank", ModeCollection::PickToPlay, 0, 0, {0}, 1},
        {"a locked tank to play", ModeCollection::PickToPlay, kLocked, 0, {0}, 0},
        {"a locked tank to upgrade", ModeCollection::PickToUpgrade, kLocked, kLocked, {kLocked}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        engine::RefPtr<TankCollectionDialog> dialog = open(row.mode);
        ASSERT_NE(dialog.get(), nullptr);
        // Cleared after the opening, so that the count below is that of the tap alone.
        audio_.clear();
        tapNode(dialog->getTankButton(row.tapped));
        frame();
        EXPECT_EQ(dialog->getCurrentTank(), row.current);
        EXPECT_EQ(framed(dialog.get()), row.framed);
        EXPECT_EQ(effects8(), row.sounds);
        EXPECT_TRUE(shown(dialog.get())) << "a tap on a tank never closes the list";
        dialog->hide();
        step(0.5f);
    }
}

TEST_F(TankCollectionTest, SelectHandsTheFramedTankAndHides) {
    struct Row {
        const char* what;
        std::int64_t saved;
        int tapped;  // -1: no tap before select
        int handed;
    };
    // Tanks run from 0 to 20. A saved 2 is used as it stands, while 25 and -1 lie outside that
    // range and both fall back to tank 0.
    const Row rows[] = {
        {"the tapped tank", 0, 2, 2},
        {"the saved tank without a tap", 2, -1, 2},
        {"a saved tank past the collection", 25, -1, 0},
        {"a negative saved tank", -1, -1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        picks_.clear();
        didHides_ = 0;
        engine::RefPtr<TankCollectionDialog> dialog = open(ModeCollection::PickToPlay, row.saved);
        ASSERT_NE(dialog.get(), nullptr);
        dialog->addTankSelectCallback(noting());
        if (row.tapped >= 0) {
            tapNode(dialog->getTankButton(row.tapped));
            frame();
        }
        // With a tap the frame must be on the tapped tank; without one it must already be on the
        // tank that select will hand over, which for a saved 25 is 0.
        EXPECT_EQ(framed(dialog.get()), std::vector<int>{row.tapped >= 0 ? row.tapped : row.handed});
        // The tap on a tank has a sound of its own, so it is dropped here and the single effect
        // expected below belongs to the select button.
        audio_.clear();
        tapNode(selectButton(dialog.get()));
        step(0.5f);
        EXPECT_EQ(picks_, std::vector<int>{row.handed});
        EXPECT_EQ(effects8(), 1u);
        EXPECT_FALSE(shown(dialog.get()));
        EXPECT_EQ(didHides_, 1);
        // A saved 25 therefore remains 25 even though tank 0 was handed over.
        EXPECT_EQ(qv::get<fortara::saved::SelectedTank>(), row.saved) << "the opener writes the pick, not the list";
    }
}

TEST_F(TankCollectionTest, ALaterCallbackReplacesTheEarlierAndSelectActsOnce) {
    engine::RefPtr<TankCollectionDialog> dialog = open(ModeCollection::PickToUpgrade);
    ASSERT_NE(dialog.get(), nullptr);
    std::vector<int> earlier;
    dialog->addTankSelectCallback([&earlier](int index) { earlier.push_back(index); });
    // The call returns the dialog itself, so it can be chained. It also takes the place of the
    // callback set just above, which must never run.
    EXPECT_EQ(dialog->addTankSelectCallback(noting()), dialog.get());
    tapNode(selectButton(dialog.get()));
    // One frame only, not the half second a full hide is given, so that the second tap arrives
    // while the dialog is still closing.
    frame();
    tapNode(selectButton(dialog.get()));  // while it hides
    step(0.5f);
    EXPECT_TRUE(earlier.empty());
    EXPECT_EQ(picks_, std::vector<int>{0}) << "a second press during the hide hands nothing";
    EXPECT_EQ(didHides_, 1);
}

TEST_F(TankCollectionTest, AnOutsideTapOrTheBackKeyHidesWithoutAPick) {
    // Each way of closing is run against a newly opened list, with the same checks after it.
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"outside", [this] { tapAt({5.f, 5.f}); }},
        {"back key", [this] { pressBack(); }},
    };
    for (const auto& [what, close] : ways) {
        SCOPED_TRACE(what);
        picks_.clear();
        didHides_ = 0;
        engine::RefPtr<TankCollectionDialog> dialog = open(ModeCollection::PickToPlay);
        ASSERT_NE(dialog.get(), nullptr);
        dialog->addTankSelectCallback(noting());
        // Moves the frame away from the saved tank first, so the test also shows that framing
        // another tank hands nothing over by itself.
        tapNode(dialog->getTankButton(1));
        frame();
        close();
        step(0.5f);
        EXPECT_FALSE(shown(dialog.get()));
        EXPECT_TRUE(picks_.empty());
        EXPECT_EQ(didHides_, 1);
    }
}

TEST_F(TankCollectionTest, EachOpeningStartsOnTheSavedTank) {
    engine::RefPtr<TankCollectionDialog> first = open(ModeCollection::PickToPlay, 1);
    ASSERT_NE(first.get(), nullptr);
    first->addTankSelectCallback(noting());
    tapNode(first->getTankButton(2));
    frame();
    tapNode(selectButton(first.get()));
    step(0.5f);
    ASSERT_EQ(picks_, std::vector<int>{2});
    std::string crumbs;
    // Joined into one string because each step is searched for as a part of it; the order of the
    // steps is not checked.
    for (const std::string& line : crashLines()) {
        crumbs += line + "\n";
    }
    // Entries that end with an open bracket match whatever arguments follow. onExit() is among
    // them, so the lines can be searched only after the first list has hidden.
    for (const char* step : {"onNodeLoaded(", "loadStateTanks()", "createScrollContentTanks()",
                             "updateStateGroundSelect(", "highlightTankSelected()", "onEnter()",
                             "onBtnChangeTank(", "onBtnSelectTank()", "onExit()"}) {
        EXPECT_NE(crumbs.find(std::string("fortara::TankCollectionDialog::") + step), std::string::npos) << step;
    }

    engine::RefPtr<TankCollectionDialog> second = open(ModeCollection::PickToPlay, 1);
    ASSERT_NE(second.get(), nullptr);
    // `first` is still held here, so a different pointer really means a new object and not a
    // reused address.
    EXPECT_NE(second.get(), first.get());
    // Tank 2 was picked in the first list, but the saved value is 1 again, so the new one must
    // start from that and not from the earlier pick.
    EXPECT_EQ(second->getCurrentTank(), 1);
    EXPECT_EQ(framed(second.get()), std::vector<int>{1});
    EXPECT_FALSE(second->getTankSelectCallback()) << "no callback carries over";
}

TEST_F(TankCollectionTest, ShownHeadlessInEveryModeWithItsMembersAndAScrollingList) {
    for (const ModeCollection mode : {ModeCollection::View, ModeCollection::PickToPlay, ModeCollection::PickToUpgrade}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // Begins before the list opens, so that failed engine assertions during loading are in the
        // captured lines.
        android::ScopedLogCapture log(false);
        engine::RefPtr<TankCollectionDialog> dialog = open(mode);
        ASSERT_NE(dialog.get(), nullptr);
        EXPECT_EQ(linesWith(log.entries(), "assertion failed"), 0u);
        ASSERT_NE(dialog->getContentTanks(), nullptr);
        ASSERT_NE(dialog->getGroundSprTanks(), nullptr);
        ASSERT_NE(dialog->getGroundSelectTank(), nullptr);
        for (int i = 0; i < 21; ++i) {
            ASSERT_NE(dialog->getTankButton(i), nullptr) << i;
        }
        EXPECT_TRUE(shown(dialog.get()));
        EXPECT_EQ(dialog->getDialogLevel(), 1u);

        engine::ui::ScrollView* list = dialog->getScrollView();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->getParent(), dialog.get());
        // The inner container is the part that moves when the list scrolls, so the tanks have to
        // hang below it.
        EXPECT_EQ(dialog->getContentTanks()->getParent(), list->getInnerContainer());
        EXPECT_EQ(list->getContentSize(), engine::Size(350.f, 220.f));
        EXPECT_EQ(list->getDirection(), engine::ui::ScrollView::Direction::VERTICAL);
        EXPECT_TRUE(list->isBounceEnabled());
        engine::Node* frameOfSaved = dialog->getTankButton(0)->getChildByTag(TankCollectionDialog::kFrameTag);
        // Checks both directions at once: the saved tank's frame must leave drawn pixels in the
        // two picking modes and none in View.
        EXPECT_EQ(inkBox(frameOfSaved).size.width > 0.f, mode != ModeCollection::View) << "the frame is drawn";

        // A finger up the list, between two tank columns: the content follows up, never sideways.
        const engine::Rect box = worldRect(list);
        // Starts 40 above the lower edge of a list 220 high, so a drag of 100 upwards ends at 140,
        // still inside it.
        const engine::Vec2 from(box.getMidX(), box.getMinY() + 40.f);
        const engine::Vec2 before = list->getInnerContainerPosition();
        view_->handleTouchBegan(1, toFramePixel(from));
        // Five moves with a frame after each, every one 20 up and 3 to the side, which makes 100
        // up and 15 sideways in all. The content must follow by more than half the upward way,
        // while the sideways part must have no effect.
        for (int i = 1; i <= 5; ++i) {
            view_->handleTouchMoved(1, toFramePixel(from + engine::Vec2(3.f * i, 20.f * i)));
            frame();
        }
        view_->handleTouchEnded(1, toFramePixel(from + engine::Vec2(15.f, 100.f)));
        frame();
        EXPECT_GT(list->getInnerContainerPosition().y, before.y + 50.f);
        EXPECT_FLOAT_EQ(list->getInnerContainerPosition().x, before.x);
        drawFrame();
        // The mode's number is part of the name, so the three passes do not overwrite each other's
        // picture.
        saveShot(std::string("tank-collection-") + std::to_string(static_cast<int>(mode)));
        dialog->hide();
        step(0.5f);
    }
}

}  // namespace
}  // namespace fortara_test
