// The shop's tank tab: a row of 21 cells, one per player tank in catalogue order, each with its
// picture, class badge, name and coin price. Five tanks are on offer each day, one from each
// class above C at that class's percent off; the offers are drawn once per day of the month
// (local date of the engine's clock) from the engine's shared random engine and kept in saved
// item 34. A tank bought here becomes owned through TankOwnership, and the tab's copy of the
// owned-tank table is then read back from the stored one, never written from the copy.
//
// Saved item 34 is "0" (none yet) or the compact JSON array [day, {"Index", "SaleOff"} x 5];
// any other text is treated as no offers (one error line) and replaced by a new draw.
//
// Read from "interfaces/ShopTankLayer.ccbi" (root class "ShopTankLayer"); built anew each time
// the shop selects its tank tab. Engine thread only.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/shops/ShopTabLayer.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/UiWidgetLoader.h"

namespace engine {
class NodeLoaderLibrary;
namespace ui {
class Widget;
}
}  // namespace engine

namespace fortara {

class ShopItemTank;

class ShopTankLayer : public ShopTabLayer {
public:
    using Loader = qv::GenericLoader<ShopTankLayer, qv::UiWidgetLoader>;

    static constexpr const char* kClassName = "ShopTankLayer";
    static constexpr const char* kLayoutFile = "interfaces/ShopTankLayer.ccbi";
    static constexpr const char* kTrackScreen = "dialog_shop_tank";
    // The row's geometry: one cell every 98.4 points, the first 8.2 in, all at height 65.
    static constexpr float kCellStep = 98.4f;
    static constexpr float kCellLeft = 8.2f;
    static constexpr float kCellY = 65.f;
    // Cell j carries the tag 60 + j.
    static constexpr int kFirstCellTag = 60;

    static ShopTankLayer* openNode();
    static ShopTankLayer* create();
    static engine::NodeLoaderLibrary* createLoaderLibrary();

    // Reuses today's offers or draws and saves new ones.
    void randomTankPackage();
    // One offer: a tank drawn uniformly from range[0] to range[1] (both included) at `percent`.
    static nlohmann::json getJsonPackage(const std::vector<int>& range, int percent);
    // Builds the 21 cells into the content widget.
    void loadListTanks();
    // Buys the tank for `price` coins: true when it became owned and was paid for; false, with
    // the wallet and saved items unchanged, when the coins are short or it is owned already.
    bool buyItemTank(int price, int tankIndex);

    // The offers as saved item 34 holds them when `text` has that form; none otherwise.
    static std::optional<nlohmann::json> parseOffers(const std::string& text);
    // Whether the tab's copy of the owned-tank table says the tank is owned.
    bool isTankOwned(int tankIndex) const;

    // engine and layout hooks
    void onEnter() override;
    void onExit() override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;
    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;

    // for tests
    const nlohmann::json& getOffers() const { return offers_; }
    const nlohmann::json& getTankOwners() const { return tankOwners_; }
    engine::ui::Widget* getWidgetContent() const { return widgetContent_; }
    ShopItemTank* getCell(int tankIndex) const;

    std::string getDescription() const override { return kClassName; }

protected:
    ShopTankLayer() = default;

private:
    void makeDailyTankPackages(int today);

    // this tab's copies of saved items 34 and 33
    nlohmann::json offers_ = nlohmann::json::array();
    nlohmann::json tankOwners_;

    // bound from the layout file; owned through the node tree
    engine::ui::Widget* widgetContent_ = nullptr;
};

}  // namespace fortara
