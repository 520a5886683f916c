/*
 * Creates autoreleased cells, which live on only if something retains them.
 */
#include "engine/ui/TableViewCell.h"

namespace engine::ui {

TableViewCell* TableViewCell::create() {
    auto* cell = new TableViewCell();
    cell->autorelease();
    return cell;
}

}  // namespace engine::ui
