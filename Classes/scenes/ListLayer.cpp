/*
 * Shows a scrolling table of named entries over a grey shade, with a back item in the corner, and
 * runs the action of the entry touched. addTest stores each name and its action at the same index
 * and reloads the table, which then asks this layer for the count, size and content of its cells.
 * A touch goes back from the cell's index to the action. Because an action or the back item may
 * remove the layer, both paths first keep it alive for the rest of the frame.
 */
#include "scenes/ListLayer.h"

#include <new>

#include "constants/VisibleRect.h"
#include "engine/base/Color.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "qv/core/Logger.h"

namespace fortara {

ListLayer* ListLayer::create() {
    auto* layer = new (std::nothrow) ListLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    // Reached with a null pointer when allocation failed, which delete accepts.
    delete layer;
    return nullptr;
}

ListLayer::~ListLayer() {
    // The table may outlive the layer in someone else's hands; it must not call back here.
    if (tableView_) {
        tableView_->setDataSource(nullptr);
        tableView_->setDelegate(nullptr);
    }
}

bool ListLayer::init() {
    if (!BaseLayer::init()) {
        return false;
    }
    const engine::Rect visible = VisibleRect::getVisibleRect();

    engine::LayerColor* shade = engine::LayerColor::create(engine::Color4B::GRAY, visible.size.width, visible.size.height);
    if (shade) {
        shade->setPosition(visible.origin);
        addChild(shade);
    }

    engine::MenuItemFont* back =
        engine::MenuItemFont::create(kBackText, [this](engine::Ref* sender) { onBackCallback(sender); });
    const engine::Size backSize = back->getContentSize();
    // With an anchor of (0.5, 0.5), a 60 by 20 item sits 30 points left of the right edge and 10
    // above the bottom.
    const engine::Vec2 anchor = back->getAnchorPoint();
    // Its bottom-right corner on the visible rectangle's, whatever its anchor.
    back->setPosition(visible.getMaxX() - backSize.width * (1.f - anchor.x), visible.getMinY() + backSize.height * anchor.y);
    engine::Menu* menu = engine::Menu::create(back);
    menu->setPosition(0.f, 0.f);
    // The menu is added before the table, so its place above or below it rests on this z order.
    addChild(menu, kBackMenuZOrder);

    // The layer is the table's data source from here on; the destructor undoes this link and the
    // delegate's.
    tableView_ = engine::ui::TableView::create(this, visible.size);
    if (!tableView_) {
        return false;
    }
    tableView_->setDelegate(this);
    tableView_->setVerticalFillOrder(engine::ui::TableView::VerticalFillOrder::TOP_DOWN);
    // Its lower-left corner at (0, 0): the table covers the window, whatever the widget's anchor.
    tableView_->setAnchorPoint(engine::Vec2(0.f, 0.f));
    tableView_->setPosition(0.f, 0.f);
    addChild(tableView_);
    tableView_->reloadData();
    return true;
}

void ListLayer::addTest(const std::string& name, const Action& action) {
    // Both lists must grow before the reload, which reads the count and may build the new cell.
    names_.push_back(name);
    actions_.push_back(action);
    if (tableView_) {
        tableView_->reloadData();
    }
}

void ListLayer::onBackCallback(engine::Ref*) {
    // Removal may drop the last reference while the menu item's callback into this layer is still
    // running.
    holdUntilFrameEnd();
    removeFromParent();
}

void ListLayer::onMenuCallback(engine::Ref*) {}

engine::Size ListLayer::cellSizeForTable(engine::ui::TableView* table) {
    return engine::Size(table->getContentSize().width, kCellHeight);
}

engine::ui::TableViewCell* ListLayer::tableCellAtIndex(engine::ui::TableView* table, ssize_t idx) {
    // An index outside the list gives an empty label instead of reading past the names.
    const std::string name =
        idx >= 0 && static_cast<std::size_t>(idx) < names_.size() ? names_[static_cast<std::size_t>(idx)] : "";
    engine::ui::TableViewCell* cell = table->dequeueCell();
    // A recycled cell that still has its tagged label just gets new text; a recycled cell without
    // one, or a new cell, goes on to receive a label below.
    if (cell) {
        if (auto* label = dynamic_cast<engine::Label*>(cell->getChildByTag(kLabelTag))) {
            label->setString(name);
            return cell;
        }
    } else {
        cell = engine::ui::TableViewCell::create();
    }
    engine::Label* label = engine::Label::createWithTTF(name, kFontFile, kFontSize);
    label->setPosition(table->getContentSize().width / 2.f, kLabelY);
    label->setTag(kLabelTag);
    cell->addChild(label);
    return cell;
}

ssize_t ListLayer::numberOfCellsInTableView(engine::ui::TableView*) { return static_cast<ssize_t>(names_.size()); }

void ListLayer::tableCellTouched(engine::ui::TableView*, engine::ui::TableViewCell* cell) {
    const ssize_t idx = cell ? cell->getIdx() : engine::ui::TableViewCell::kInvalidIndex;
    // Checked against actions_, the list that is indexed below.
    if (idx < 0 || static_cast<std::size_t>(idx) >= actions_.size()) {
        qv::core::Logger::getSystemLogger().error("%s: the touched cell shows no entry", __PRETTY_FUNCTION__);
        return;
    }
    // A copy: the action may add entries or close the list, and the list's own goes with it.
    const Action action = actions_[static_cast<std::size_t>(idx)];
    holdUntilFrameEnd();
    // An entry may carry an empty action; touching it then does nothing.
    if (action) {
        action();
    }
}

void ListLayer::tableCellHighlight(engine::ui::TableView*, engine::ui::TableViewCell* cell) {
    scaleLabel(cell, kHighlightScale);
}

void ListLayer::tableCellUnhighlight(engine::ui::TableView*, engine::ui::TableViewCell* cell) { scaleLabel(cell, 1.f); }

void ListLayer::holdUntilFrameEnd() {
    // The retain is balanced by the autorelease, so the count ends unchanged, but the layer lives
    // at least until the pool is next drained.
    retain();
    autorelease();
}

void ListLayer::scaleLabel(engine::ui::TableViewCell* cell, float scale) {
    if (!cell) {
        return;
    }
    // Scales the label and not the cell, so the row keeps its size and place in the table.
    if (engine::Node* label = cell->getChildByTag(kLabelTag)) {
        label->setScale(scale);
    }
}

}  // namespace fortara
