// Table views: cells only for rows in view, reuse of cells that scroll out, fill order and taps.
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/ui/TableView.h"

namespace engine::testing {
namespace {

using ui::TableView;
using ui::TableViewCell;

// Rows of 40 points; notes what the table asks and reports.
class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    // The width follows the table, so only the height of 40 matters for the row arithmetic in the
    // tests.
    Size cellSizeForTable(TableView* table) override { return Size(table->getContentSize().width, 40); }
    TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) override {
        // A cell that scrolled out is asked for first, and a new one is made only when the table
        // has none to give. The two counters record which way each request went.
        TableViewCell* cell = table->dequeueCell();
        if (cell) {
            ++reused;
        } else {
            cell = TableViewCell::create();
            ++made;
        }
        // A reused cell still carries the name of its former row, so the name is set on both
        // paths.
        cell->setName("row" + std::to_string(idx));
        return cell;
    }
    ssize_t numberOfCellsInTableView(TableView*) override { return count; }
    void tableCellTouched(TableView*, TableViewCell* cell) override {
        journal.push_back("touched " + cell->getName());
    }
    void tableCellHighlight(TableView*, TableViewCell* cell) override {
        journal.push_back("on " + cell->getName());
    }
    void tableCellUnhighlight(TableView*, TableViewCell* cell) override {
        journal.push_back("off " + cell->getName());
    }

    // The table learns of a change only when it asks again: set this before the table is built, or
    // call reloadData() afterwards.
    ssize_t count = 100;
    int made = 0;
    int reused = 0;
    std::vector<std::string> journal;
};

class TableViewTest : public UiTest {
public:
    // 200 x 100 at the origin: two and a half rows in view.
    TableView* table(TableView::VerticalFillOrder order) {
        TableView* t = TableView::create(&rows_, Size(200, 100));
        t->setAnchorPoint(Vec2(0, 0));
        t->setDelegate(&rows_);
        t->setVerticalFillOrder(order);
        scene_->addChild(t);
        return t;
    }
    // Serves as both data source and delegate. As a fixture member it outlives the test body, and
    // the scene reference is dropped in TearDown() before it is destroyed.
    Rows rows_;
};

TEST_F(TableViewTest, TopDownPutsRowZeroAtTheTop) {
    TableView* t = table(TableView::VerticalFillOrder::TOP_DOWN);
    EXPECT_EQ(t->getInnerContainerSize(), Size(200, 4000));
    ASSERT_NE(t->cellAtIndex(0), nullptr);
    // The content is 100 x 40 = 4000 high, so the lower edge of row 0 is at 4000 - 40 = 3960.
    EXPECT_EQ(t->cellAtIndex(0)->getPosition(), Vec2(0, 3960));
    // The view shows y 3900 to 4000. Row 2 spans 3880 to 3920 and is half in view, while row 3
    // ends at 3880 and gets no cell.
    EXPECT_NE(t->cellAtIndex(2), nullptr);
    EXPECT_EQ(t->cellAtIndex(3), nullptr) << "out of view";
    EXPECT_EQ(t->getUsedCellCount(), 3u);
}

TEST_F(TableViewTest, ScrollingReusesCellsInsteadOfMakingNew) {
    TableView* t = table(TableView::VerticalFillOrder::TOP_DOWN);
    const int madeAtStart = rows_.made;
    // Each step moves 5 percent of 3900, or 195 points, which is more than the view's height, so
    // the rows in view are replaced every time. At 195 points rows 4 to 7 are touched, four
    // instead of three, hence the one extra cell allowed below.
    for (int step = 0; step < 20; ++step) {
        t->jumpToPercentVertical(static_cast<float>(step) * 5.f);
    }
    t->jumpToBottom();
    EXPECT_LE(rows_.made, madeAtStart + 1) << "at most one more than fits at once";
    EXPECT_GT(rows_.reused, 50);
    ASSERT_NE(t->cellAtIndex(99), nullptr);
    EXPECT_EQ(t->cellAtIndex(99)->getIdx(), 99);
    // The index comes from the table and the name from the data source; both must match for a
    // reused cell.
    EXPECT_EQ(t->cellAtIndex(99)->getName(), "row99");
    EXPECT_EQ(t->cellAtIndex(0), nullptr);
}

TEST_F(TableViewTest, ReloadAsksAgainAndShortContentStartsAtTheTop) {
    TableView* t = table(TableView::VerticalFillOrder::TOP_DOWN);
    rows_.count = 1;
    t->reloadData();
    EXPECT_EQ(t->getUsedCellCount(), 1u);
    // Content shorter than the view is still laid out from the view's top: 100 - 40 = 60.
    EXPECT_EQ(t->cellAtIndex(0)->getPosition(), Vec2(0, 60)) << "top of a 100-point view";
    rows_.count = 0;
    t->reloadData();
    EXPECT_EQ(t->getUsedCellCount(), 0u);
}

TEST_F(TableViewTest, BottomUpPutsRowZeroAtTheBottom) {
    // Set before the table exists, so no reload is needed. Two rows fill 80 of the 100 points and
    // stack upwards from 0.
    rows_.count = 2;
    TableView* t = table(TableView::VerticalFillOrder::BOTTOM_UP);
    EXPECT_EQ(t->cellAtIndex(0)->getPosition(), Vec2(0, 0));
    EXPECT_EQ(t->cellAtIndex(1)->getPosition(), Vec2(0, 40));
}

TEST_F(TableViewTest, TapHighlightsAndTouchesTheCellADragDoesNot) {
    table(TableView::VerticalFillOrder::TOP_DOWN);
    drag({100, 90}, {100, 90});  // row 0 spans y 60..100
    // The highlight goes off before the touch is reported, so a handler for the touch finds the
    // cell already unhighlighted.
    EXPECT_EQ(rows_.journal, (std::vector<std::string>{"on row0", "off row0", "touched row0"}));
    rows_.journal.clear();
    drag({100, 30}, {100, 80});  // row 1 spans y 20..60
    // The press highlights row 1, then the movement turns the touch into a scroll, which takes the
    // highlight away and reports no touch.
    EXPECT_EQ(rows_.journal, (std::vector<std::string>{"on row1", "off row1"}));
}

}  // namespace
}  // namespace engine::testing
