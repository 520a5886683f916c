// A developer overlay: a grey layer with a vertical table of named entries, each running its
// action when tapped, and a "Back" item that closes it. The battle scene's developer bonus
// button opens one with an entry per bonus kind. Entries only grow; the layer lives until
// "Back" or its owner removes it. Engine thread only.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/TableView.h"
#include "scenes/BaseLayer.h"

namespace fortara {

class ListLayer : public BaseLayer, public engine::ui::TableViewDataSource, public engine::ui::TableViewDelegate {
public:
    using Action = std::function<void()>;

    static constexpr float kCellHeight = 40.f;
    // The label's centre above the cell's bottom.
    static constexpr float kLabelY = 15.f;
    // The cell's label: the table hands back used cells, the label is found by it.
    static constexpr int kLabelTag = 32;
    static constexpr const char* kFontFile = "fonts/Press Start.ttf";
    static constexpr float kFontSize = 18.f;
    static constexpr const char* kBackText = "Back";
    static constexpr int kBackMenuZOrder = 1;
    // A highlighted entry's label grows by this.
    static constexpr float kHighlightScale = 1.1f;

    static ListLayer* create();
    ~ListLayer() override;

    bool init() override;

    // Appends one entry (its name and a copy of its action) and shows it at once.
    void addTest(const std::string& name, const Action& action);

    // "Back": removes the layer from its parent.
    void onBackCallback(engine::Ref* sender);
    // Does nothing.
    void onMenuCallback(engine::Ref* sender);

    engine::ui::TableView* getTableView() const { return tableView_; }
    std::size_t getEntryCount() const { return names_.size(); }

    // the table's data source and delegate

    engine::Size cellSizeForTable(engine::ui::TableView* table) override;
    engine::ui::TableViewCell* tableCellAtIndex(engine::ui::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::ui::TableView* table) override;
    void tableCellTouched(engine::ui::TableView* table, engine::ui::TableViewCell* cell) override;
    void tableCellHighlight(engine::ui::TableView* table, engine::ui::TableViewCell* cell) override;
    void tableCellUnhighlight(engine::ui::TableView* table, engine::ui::TableViewCell* cell) override;

protected:
    ListLayer() = default;

private:
    // Keeps the layer until the end of the frame: an action or "Back" may remove it from
    // inside the table's or the menu's own touch handling.
    void holdUntilFrameEnd();
    void scaleLabel(engine::ui::TableViewCell* cell, float scale);

    std::vector<std::string> names_;
    std::vector<Action> actions_;
    // A child of the layer.
    engine::ui::TableView* tableView_ = nullptr;
};

}  // namespace fortara
