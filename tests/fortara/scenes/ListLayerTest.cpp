// The developer list layer: its table and "Back" item, entries added while it shows, cells
// reused while a long list scrolls, a touched cell's action (which may grow or close the list
// it runs from), highlight, and "Back".
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/ui/TableView.h"
#include "fortara/scenes/DeveloperScenesFixture.h"
#include "scenes/ListLayer.h"

namespace fortara_test {
namespace {

using fortara::ListLayer;

// Gives each test a fresh, empty list on a scene that is already running, so entries are added
// while the list shows. The tests read rows through the table and its cells, and drive touches
// with the base fixture's press, moveTo, release and frame.
class ListLayerTest : public DeveloperScenesTest {
protected:
    void SetUp() override {
        DeveloperScenesTest::SetUp();
        scene_ = run(engine::Scene::create());
        list_ = ListLayer::create();
        ASSERT_NE(list_, nullptr);
        // The list joins the scene only after the scene was handed to run. Both members are plain
        // pointers, and once a test closes the list, list_ must not be read after the next frame.
        scene_->addChild(list_);
    }

    // Passes a null cell through as null, so a row outside the window and a cell without a label
    // under tag 32 both come back as null. Check the result before using it where a row may be
    // scrolled away.
    static engine::Label* labelOf(engine::ui::TableViewCell* cell) {
        return cell ? dynamic_cast<engine::Label*>(cell->getChildByTag(32)) : nullptr;
    }
    engine::ui::TableView* table() const { return list_->getTableView(); }

    engine::Scene* scene_ = nullptr;
    ListLayer* list_ = nullptr;
};

TEST_F(ListLayerTest, WithoutEntriesShowsAnEmptyTableAndTheBackItemOnAGreyShade) {
    ASSERT_NE(table(), nullptr);
    EXPECT_EQ(table()->getUsedCellCount(), 0u);
    EXPECT_EQ(table()->getContentSize(), engine::Size(480.f, 320.f));
    EXPECT_EQ(table()->getBoundingBox().origin, engine::Vec2(0.f, 0.f));

    engine::MenuItemFont* back = nullptr;
    bool shaded = false;
    // Menu and shade are told apart by type, so the order of the children does not matter. With
    // several colour layers the last one would decide shaded.
    for (engine::Node* child : list_->getChildren()) {
        if (auto* menu = dynamic_cast<engine::Menu*>(child)) {
            EXPECT_EQ(menu->getLocalZOrder(), 1);
            ASSERT_EQ(menu->getChildren().size(), 1u);
            back = dynamic_cast<engine::MenuItemFont*>(menu->getChildren().front());
        } else if (auto* shade = dynamic_cast<engine::LayerColor*>(child)) {
            shaded = shade->getColor() == engine::Color3B::GRAY && shade->getContentSize() == engine::Size(480.f, 320.f);
        }
    }
    EXPECT_TRUE(shaded);
    ASSERT_NE(back, nullptr);
    auto* text = dynamic_cast<engine::Label*>(back->getLabel());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "Back");
    // Right edge at 480 and bottom at 0 put the item in the lower right corner of the 480 x 320
    // list.
    EXPECT_FLOAT_EQ(back->rect().getMaxX(), 480.f);
    EXPECT_FLOAT_EQ(back->rect().getMinY(), 0.f);
}

TEST_F(ListLayerTest, AnEntryAddedWhileOnScreenShowsAtOnceInTheListsFont) {
    list_->addTest("Helmet", [] {});
    engine::Label* label = labelOf(table()->cellAtIndex(0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Helmet");
    EXPECT_EQ(label->getTTFConfig().fontFilePath, "fonts/Press Start.ttf");
    EXPECT_FLOAT_EQ(label->getTTFConfig().fontSize, 18.f);
    EXPECT_FALSE(label->isUsingSystemFont());
    EXPECT_EQ(label->getPosition(), engine::Vec2(240.f, 15.f));

    list_->addTest("Star", [] {});
    EXPECT_EQ(table()->getUsedCellCount(), 2u);
    // Cells are fetched again after the second entry rather than kept from before it, since adding
    // may hand the rows to other cells.
    EXPECT_EQ(labelOf(table()->cellAtIndex(0))->getString(), "Helmet") << "filled from the top down";
    EXPECT_EQ(labelOf(table()->cellAtIndex(1))->getString(), "Star");
    // Y grows upwards, so the later row has the smaller value.
    EXPECT_LT(table()->cellAtIndex(1)->getPositionY(), table()->cellAtIndex(0)->getPositionY());
}

TEST_F(ListLayerTest, ScrollingAListOfFortyReusesCellsAndEveryVisibleCellShowsItsOwnName) {
    constexpr int kEntries = 40;
    for (int i = 0; i < kEntries; ++i) {
        list_->addTest("Entry " + std::to_string(i), [] {});
    }
    // Held, so a new cell cannot take the address of a freed one.
    std::map<engine::ui::TableViewCell*, engine::RefPtr<engine::ui::TableViewCell>> seen;
    // With rows 40 points high, forty entries take 1600 points and leave 1280 to scroll past the
    // 320-point window. Each 5 percent step moves 64 points, or 1.6 rows, so rows leave and enter
    // at every stop.
    for (float percent = 0.f; percent <= 100.f; percent += 5.f) {
        SCOPED_TRACE(percent);
        table()->jumpToPercentVertical(percent);
        int visible = 0;
        for (int i = 0; i < kEntries; ++i) {
            engine::ui::TableViewCell* cell = table()->cellAtIndex(i);
            if (!cell) {
                continue;
            }
            ++visible;
            seen.emplace(cell, engine::RefPtr<engine::ui::TableViewCell>(cell));
            // A reused cell must carry both the new index and the new text; a stale one would fail
            // here or at the name below.
            EXPECT_EQ(cell->getIdx(), i);
            ASSERT_NE(labelOf(cell), nullptr);
            EXPECT_EQ(labelOf(cell)->getString(), "Entry " + std::to_string(i));
        }
        // 320 / 40 gives eight whole rows, and a stop between rows shows one more.
        EXPECT_GE(visible, 8);
    }
    EXPECT_NE(table()->cellAtIndex(kEntries - 1), nullptr) << "the end was reached";
    // A window's worth of cells and the one or two crossing its edges.
    EXPECT_LE(seen.size(), 10u);
}

TEST_F(ListLayerTest, ATouchedCellRunsACopyOfItsActionWhichMayGrowOrCloseTheList) {
    std::vector<std::string> ran;
    // Small enough to sit inside the list's own function object, which moves when the list grows.
    list_->addTest("Grow and close", [this, &ran] {
        // Fifty additions make the list's storage grow while this action is still running.
        for (int i = 0; i < 50; ++i) {
            list_->addTest("More", [] {});
        }
        list_->onBackCallback(nullptr);
        // Reads the captured reference after the growth and the close. An action run in place, not
        // from a copy, would be reading a closure that had already moved.
        ran.push_back("grown and closed");
    });
    list_->addTest("Second", [&ran] { ran.push_back("second"); });

    // The first row is the top 40 points of the window.
    const engine::Vec2 row0(240.f, 300.f);
    press(row0);
    EXPECT_FLOAT_EQ(labelOf(table()->cellAtIndex(0))->getScale(), 1.1f) << "highlighted while held";
    release(row0);
    EXPECT_EQ(ran, std::vector<std::string>{"grown and closed"});
    // Checked before the frame ends, while list_ still points to a live layer.
    EXPECT_EQ(list_->getParent(), nullptr);
    frame();  // the closed list goes with the frame's end
}

TEST_F(ListLayerTest, HighlightScalesTheLabelAndADragAwayTakesItBack) {
    int runs = 0;
    list_->addTest("Entry", [&runs] { ++runs; });
    engine::Label* label = labelOf(table()->cellAtIndex(0));
    ASSERT_NE(label, nullptr);

    press({240.f, 300.f});
    EXPECT_FLOAT_EQ(label->getScale(), 1.1f);
    // The finger moves 100 points down, well outside the only row, which ends at 280.
    moveTo({240.f, 200.f});
    EXPECT_FLOAT_EQ(label->getScale(), 1.f);
    release({240.f, 200.f});
    EXPECT_EQ(runs, 0) << "a drag is no tap";

    // The same two callbacks called directly, without a touch, must give the same scales.
    list_->tableCellHighlight(table(), table()->cellAtIndex(0));
    EXPECT_FLOAT_EQ(label->getScale(), 1.1f);
    list_->tableCellUnhighlight(table(), table()->cellAtIndex(0));
    EXPECT_FLOAT_EQ(label->getScale(), 1.f);
}

TEST_F(ListLayerTest, BackRemovesTheLayer) {
    list_->addTest("Entry", [] {});
    engine::Node* back = nullptr;
    for (engine::Node* child : list_->getChildren()) {
        if (auto* menu = dynamic_cast<engine::Menu*>(child)) {
            back = menu->getChildren().front();
        }
    }
    ASSERT_NE(back, nullptr);
    // The box is in the menu's coordinates but is used as a touch point, which holds as long as
    // the menu and the list sit at the origin.
    const engine::Vec2 centre(back->getBoundingBox().getMidX(), back->getBoundingBox().getMidY());
    press(centre);
    release(centre);
    EXPECT_EQ(list_->getParent(), nullptr);
    // The list was the only child the fixture added, so nothing may remain.
    EXPECT_TRUE(scene_->getChildren().empty());
    frame();
}

}  // namespace
}  // namespace fortara_test
