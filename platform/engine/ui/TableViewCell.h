// One cell of a table view: a plain node the data source fills, told which row it shows.
// Cells that scroll out of view are kept for reuse (see TableView::dequeueCell).
#pragma once

#include <sys/types.h>

#include "engine/scene/Node.h"

namespace engine::ui {

class TableViewCell : public Node {
public:
    // The index of a cell that shows no row.
    static constexpr ssize_t kInvalidIndex = -1;

    static TableViewCell* create();

    ssize_t getIdx() const { return idx_; }
    void setIdx(ssize_t idx) { idx_ = idx; }
    // Marks the cell as showing no row (done when it is put aside for reuse).
    virtual void reset() { idx_ = kInvalidIndex; }

protected:
    TableViewCell() = default;

private:
    ssize_t idx_ = kInvalidIndex;
};

}  // namespace engine::ui
