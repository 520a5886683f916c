// A scrolling list of cells built on demand: the data source says how many rows there are,
// how large each is and makes the cell for a row; only the rows in view have cells, and a
// cell that scrolls out is put aside and offered again through dequeueCell. A tap on a cell
// (a touch that ends without dragging) is reported to the delegate, with highlight and
// unhighlight around it.
//
// Rows run along the direction: from the top down (TOP_DOWN, row 0 at the top) or from the
// bottom up when vertical, from the left when horizontal. Content shorter than the view
// starts at the top (or left) edge.
#pragma once

#include <sys/types.h>

#include <map>
#include <vector>

#include "engine/ui/ScrollView.h"
#include "engine/ui/TableViewCell.h"

namespace engine::ui {

class TableView;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    // The size of row `idx`; by default every row has cellSizeForTable.
    virtual Size tableCellSizeForIndex(TableView* table, ssize_t idx) { return cellSizeForTable(table); }
    virtual Size cellSizeForTable(TableView* table) { return Size::ZERO; }
    // The cell for row `idx`: a dequeued one or a new one (the table holds it).
    virtual TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) = 0;
    virtual ssize_t numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
    virtual void tableCellHighlight(TableView* table, TableViewCell* cell) {}
    virtual void tableCellUnhighlight(TableView* table, TableViewCell* cell) {}
    // The cell scrolled out (or the table reloads) and is put aside for reuse.
    virtual void tableCellWillRecycle(TableView* table, TableViewCell* cell) {}
};

class TableView : public ScrollView {
public:
    enum class VerticalFillOrder { TOP_DOWN, BOTTOM_UP };

    // The data source is not held; it must outlive the table or be cleared.
    static TableView* create(TableViewDataSource* dataSource, const Size& viewSize);

    void setDataSource(TableViewDataSource* dataSource) { dataSource_ = dataSource; }
    TableViewDataSource* getDataSource() const { return dataSource_; }
    void setDelegate(TableViewDelegate* delegate) { delegate_ = delegate; }
    TableViewDelegate* getDelegate() const { return delegate_; }
    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return fillOrder_; }

    // Asks the data source again for the count, sizes and the cells in view; every cell in
    // use is put aside first. Shows the first row.
    void reloadData();
    // Asks the data source for row `idx` again when it is in view.
    void updateCellAtIndex(ssize_t idx);
    // The cell showing row `idx`, or none when the row is not in view.
    TableViewCell* cellAtIndex(ssize_t idx) const;
    // A cell put aside for reuse, or none.
    TableViewCell* dequeueCell();
    // Rows that have a cell now.
    std::size_t getUsedCellCount() const { return cellsUsed_.size(); }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    std::string getDescription() const override { return "TableView"; }

protected:
    TableView() = default;

    void onInnerContainerMoved() override;
    bool isVertical() const { return direction_ != Direction::HORIZONTAL; }
    // Where row `idx` sits in the inner container.
    Vec2 offsetFromIndex(ssize_t idx) const;
    // The row under a point of the inner container, or kInvalidIndex.
    ssize_t indexFromPoint(const Vec2& point) const;
    void computeOffsets();
    void updateVisibleCells();
    void recycle(ssize_t idx);
    void placeCell(ssize_t idx, TableViewCell* cell);

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    VerticalFillOrder fillOrder_ = VerticalFillOrder::BOTTOM_UP;
    // Distance of each row's start from the first row's, along the direction; one extra at
    // the end for the total.
    std::vector<float> offsets_;
    std::vector<Size> sizes_;
    std::map<ssize_t, RefPtr<TableViewCell>> cellsUsed_;
    std::vector<RefPtr<TableViewCell>> cellsFreed_;
    bool updating_ = false;
    TableViewCell* touchedCell_ = nullptr;
};

}  // namespace engine::ui
