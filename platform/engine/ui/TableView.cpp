/*
 * Turns scroll positions into a set of live cells. computeOffsets builds running row offsets from
 * the data source, and updateVisibleCells searches them for the rows in view, recycles cells
 * outside that range and asks for the missing ones. Moves of the inner container arrive through
 * onInnerContainerMoved, which updating_ silences while the table itself is changing cells or
 * geometry. The offsets must match the data source's rows, so a changed count or size needs
 * reloadData.
 */
#include "engine/ui/TableView.h"

#include <algorithm>

namespace engine::ui {

namespace {
// A touch that moves farther than this (points) scrolls instead of tapping a cell.
constexpr float kTapSlop = 5.f;
}  // namespace

// The data source is queried before this returns, so it must be ready by then. Until reloadData
// fills offsets_, updateVisibleCells returns early.
TableView* TableView::create(TableViewDataSource* dataSource, const Size& viewSize) {
    auto* table = new TableView();
    if (!table->init()) {
        delete table;
        return nullptr;
    }
    table->autorelease();
    table->dataSource_ = dataSource;
    table->setContentSize(viewSize);
    table->reloadData();
    return table;
}

void TableView::setVerticalFillOrder(VerticalFillOrder order) {
    if (fillOrder_ != order) {
        fillOrder_ = order;
        reloadData();
    }
}

// Row lengths of 40 and 60 give offsets 0, 40, 100. The leading 0 is there even without rows, so
// back() is valid after this call. Negative counts and lengths are taken as 0, which keeps the
// offsets sorted for the binary searches.
void TableView::computeOffsets() {
    offsets_.assign(1, 0.f);
    sizes_.clear();
    const ssize_t count = dataSource_ ? std::max<ssize_t>(0, dataSource_->numberOfCellsInTableView(this)) : 0;
    for (ssize_t i = 0; i < count; ++i) {
        const Size size = dataSource_->tableCellSizeForIndex(this, i);
        sizes_.push_back(size);
        offsets_.push_back(offsets_.back() + std::max(0.f, isVertical() ? size.height : size.width));
    }
}

Vec2 TableView::offsetFromIndex(ssize_t idx) const {
    const float start = offsets_[static_cast<std::size_t>(idx)];
    if (!isVertical()) {
        return Vec2(start, 0.f);
    }
    if (fillOrder_ == VerticalFillOrder::TOP_DOWN) {
        // A cell is placed by its lower-left corner, so the row's end offset is used: in a
        // container 300 high, a first row of 40 sits at y 260.
        return Vec2(0.f, getInnerContainerSize().height - offsets_[static_cast<std::size_t>(idx) + 1]);
    }
    return Vec2(0.f, start);
}

ssize_t TableView::indexFromPoint(const Vec2& point) const {
    if (offsets_.size() < 2)
        return TableViewCell::kInvalidIndex;
    float along = isVertical() ? point.y : point.x;
    if (isVertical() && fillOrder_ == VerticalFillOrder::TOP_DOWN) {
        along = getInnerContainerSize().height - along;
    }
    if (along < 0.f || along >= offsets_.back())
        return TableViewCell::kInvalidIndex;
    // Finds the last offset not beyond the point, so a shared edge belongs to the later row: with
    // offsets 0, 40, 100, a distance of 40 gives row 1.
    auto it = std::upper_bound(offsets_.begin(), offsets_.end(), along);
    return static_cast<ssize_t>(it - offsets_.begin()) - 1;
}

void TableView::reloadData() {
    if (updating_)
        return;
    updating_ = true;
    std::vector<ssize_t> used;
    // The indices are copied first because recycle erases from cellsUsed_.
    for (const auto& entry : cellsUsed_) used.push_back(entry.first);
    for (ssize_t idx : used) recycle(idx);
    computeOffsets();
    const Size view = getContentSize();
    const float total = offsets_.back();
    setInnerContainerSize(isVertical() ? Size(view.width, total) : Size(total, view.height));
    // Show the first row.
    if (!isVertical()) {
        moveInnerContainer(Vec2(0.f, 0.f));
    } else if (fillOrder_ == VerticalFillOrder::TOP_DOWN) {
        moveInnerContainer(Vec2(0.f, minPosition().y));
    } else {
        moveInnerContainer(Vec2(0.f, 0.f));
    }
    // The moves above were ignored while updating_ was set, so the visible rows are filled
    // explicitly afterwards.
    updating_ = false;
    updateVisibleCells();
}

void TableView::onInnerContainerMoved() {
    if (!updating_)
        updateVisibleCells();
}

void TableView::recycle(ssize_t idx) {
    auto it = cellsUsed_.find(idx);
    if (it == cellsUsed_.end())
        return;
    // Holds the cell once the map entry is gone, through the delegate call and the removal from
    // its parent.
    RefPtr<TableViewCell> cell = it->second;
    cellsUsed_.erase(it);
    // A recycled cell may come back as another row, so the current touch must no longer count as a
    // tap on it.
    if (touchedCell_ == cell.get())
        touchedCell_ = nullptr;
    if (delegate_)
        delegate_->tableCellWillRecycle(this, cell.get());
    if (cell->getParent())
        cell->getParent()->removeChild(cell.get(), true);
    cell->reset();
    cellsFreed_.push_back(cell);
}

void TableView::placeCell(ssize_t idx, TableViewCell* cell) {
    cell->setIdx(idx);
    cell->setAnchorPoint(Vec2(0.f, 0.f));
    cell->setPosition(offsetFromIndex(idx));
    if (cell->getParent() != innerContainer_) {
        if (cell->getParent())
            cell->getParent()->removeChild(cell, false);
        innerContainer_->addChild(cell);
    }
    cellsUsed_[idx] = cell;
}

void TableView::updateVisibleCells() {
    if (!dataSource_ || !innerContainer_ || offsets_.size() < 2)
        return;
    updating_ = true;
    const Size view = getContentSize();
    const Vec2 position = getInnerContainerPosition();
    // The part of the inner container in view, along the direction, from the first row.
    float from = 0.f, to = 0.f;
    if (!isVertical()) {
        from = -position.x;
        to = from + view.width;
    } else if (fillOrder_ == VerticalFillOrder::TOP_DOWN) {
        // Rows count down from the inner container's top.
        from = getInnerContainerSize().height - (-position.y + view.height);
        // With an inner height of 300, a view height of 100 and y at -150, from is 50 and to is
        // 150.
        to = from + view.height;
    } else {
        from = -position.y;
        to = from + view.height;
    }
    const auto count = static_cast<ssize_t>(offsets_.size() - 1);
    auto first =
        static_cast<ssize_t>(std::upper_bound(offsets_.begin(), offsets_.end(), from) - offsets_.begin()) - 1;
    // A row starting exactly at the view's end is left out. The clamps below cover a bounce past
    // either edge, where from can be negative.
    auto last =
        static_cast<ssize_t>(std::lower_bound(offsets_.begin(), offsets_.end(), to) - offsets_.begin()) - 1;
    first = std::clamp<ssize_t>(first, 0, count - 1);
    last = std::clamp<ssize_t>(last, 0, count - 1);
    std::vector<ssize_t> gone;
    for (const auto& entry : cellsUsed_) {
        if (entry.first < first || entry.first > last)
            gone.push_back(entry.first);
    }
    // Recycling comes before the requests below, so the data source can dequeue these cells at
    // once.
    for (ssize_t idx : gone) recycle(idx);
    for (ssize_t idx = first; idx <= last; ++idx) {
        if (cellsUsed_.count(idx))
            continue;
        // A null cell leaves the row empty, and it is requested again on the next update.
        if (TableViewCell* cell = dataSource_->tableCellAtIndex(this, idx)) {
            placeCell(idx, cell);
        }
    }
    updating_ = false;
}

void TableView::updateCellAtIndex(ssize_t idx) {
    if (!dataSource_ || idx < 0 || static_cast<std::size_t>(idx) + 1 >= offsets_.size())
        return;
    if (!cellsUsed_.count(idx))
        return;
    // The cell goes to the back of cellsFreed_, so the next dequeueCell offers this same one.
    recycle(idx);
    updating_ = true;
    if (TableViewCell* cell = dataSource_->tableCellAtIndex(this, idx)) {
        placeCell(idx, cell);
    }
    updating_ = false;
}

TableViewCell* TableView::cellAtIndex(ssize_t idx) const {
    auto it = cellsUsed_.find(idx);
    return it == cellsUsed_.end() ? nullptr : it->second.get();
}

TableViewCell* TableView::dequeueCell() {
    if (cellsFreed_.empty())
        return nullptr;
    RefPtr<TableViewCell> cell = cellsFreed_.back();
    cellsFreed_.pop_back();
    // The caller's autorelease-free use: the cell stays alive until the frame ends.
    cell->retain();
    cell->autorelease();
    return cell.get();
}

// touches

bool TableView::onTouchBegan(Touch* touch, Event* event) {
    if (!ScrollView::onTouchBegan(touch, event))
        return false;
    touchedCell_ = nullptr;
    const ssize_t idx = indexFromPoint(innerContainer_->convertToNodeSpace(touch->getLocation()));
    if (TableViewCell* cell = cellAtIndex(idx)) {
        touchedCell_ = cell;
        if (delegate_)
            delegate_->tableCellHighlight(this, cell);
    }
    return true;
}

void TableView::onTouchMoved(Touch* touch, Event* event) {
    // Scrolling first may recycle the touched cell and clear touchedCell_; it then gets no
    // unhighlight call.
    ScrollView::onTouchMoved(touch, event);
    if (touchedCell_ && touch->getLocation().distance(getTouchBeganPosition()) > kTapSlop) {
        TableViewCell* cell = touchedCell_;
        touchedCell_ = nullptr;
        if (delegate_)
            delegate_->tableCellUnhighlight(this, cell);
    }
}

void TableView::onTouchEnded(Touch* touch, Event* event) {
    // The delegate may release the table or reload it during the callbacks, so both the table and
    // the cell are held until the base class has finished.
    RefPtr<TableView> keep(this);
    if (TableViewCell* cell = touchedCell_) {
        RefPtr<TableViewCell> keepCell(cell);
        touchedCell_ = nullptr;
        if (delegate_) {
            delegate_->tableCellUnhighlight(this, cell);
            delegate_->tableCellTouched(this, cell);
        }
    }
    ScrollView::onTouchEnded(touch, event);
}

void TableView::onTouchCancelled(Touch* touch, Event* event) {
    // Ends the highlight without reporting a tap.
    if (TableViewCell* cell = touchedCell_) {
        touchedCell_ = nullptr;
        if (delegate_)
            delegate_->tableCellUnhighlight(this, cell);
    }
    ScrollView::onTouchCancelled(touch, event);
}

}  // namespace engine::ui
