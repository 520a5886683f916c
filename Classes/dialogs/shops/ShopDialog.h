// The shop: a modal dialog with four tabs under its tab strip (20 coins, 21 dollars, 22 boosters,
// 23 tanks), each tab's content a layer of its own built from its layout file when the tab is
// selected. It serves its tabs with the two coin checks and the shared not-enough-coins and
// purchase messages. Every opener follows one sequence: DialogFactory::createShopDialog(), the
// map or result link where the opener is one of those, showTabCoin / showTabDollar /
// showTabTank, show at TopLevel, then the open event.
//
// Read from "interfaces/ShopDialog.ccbi" (root class "ShopDialog"); a member the file lacks
// stays null (one assertion line) and its use is skipped. Not cancellable once the factory has
// made it: only its back button closes it. Engine thread only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/DialogBase.h"
#include "engine/layout/LayoutInterfaces.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/UiWidgetLoader.h"

namespace engine {
class NodeLoaderLibrary;
namespace ui {
class ScrollView;
}
}  // namespace engine

namespace fortara {

class MapLayer;
class ResultLayer;

class ShopDialog : public DialogBase,
                   public engine::MemberVariableAssigner,
                   public engine::SelectorResolver,
                   public engine::NodeLoaderListener {
public:
    using Loader = qv::GenericLoader<ShopDialog, qv::UiWidgetLoader>;

    static constexpr const char* kClassName = "ShopDialog";
    static constexpr const char* kLayoutFile = "interfaces/ShopDialog.ccbi";

    // The tab tags; each is the tag of its button under the tab strip.
    static constexpr int kTabCoin = 20;
    static constexpr int kTabDollar = 21;
    static constexpr int kTabBonus = 22;
    static constexpr int kTabTank = 23;

    static constexpr const char* kCoinItemId = "coin_currency_item_id_key";
    static constexpr const char* kDollarItemId = "dollar_currency_item_id_key";

    // building

    // The shop read from its layout file; none when the file gives no ShopDialog root.
    static ShopDialog* openNode();
    static ShopDialog* create();
    static engine::NodeLoaderLibrary* createLoaderLibrary();

    // The dialog base's set-up; true whatever it gave.
    virtual bool initWithParams();

    // presentation
    bool useTransition() const override { return false; }
    bool blurBackground() const override { return false; }
    bool usePopOutTransition() const override { return true; }
    bool fadeBlurBackground() const override { return false; }
    bool fadeBackground() const override { return true; }

    // the openers' links, not owned; only the back button reads them
    virtual MapLayer* getMapLayer() const { return mapLayer_; }
    virtual void setMapLayer(MapLayer* map) { mapLayer_ = map; }
    virtual ResultLayer* getResultLayer() const { return resultLayer_; }
    virtual void setResultLayer(ResultLayer* result) { resultLayer_ = result; }

    // tabs

    void showTabCoin() { highLightTabSelect(kTabCoin); }
    void showTabDollar() { highLightTabSelect(kTabDollar); }
    void showTabTank() { highLightTabSelect(kTabTank); }
    // Selects a tab: the current one only gets its button highlighted again; another replaces
    // the content. A tag without a content layer leaves the content area empty.
    void highLightTabSelect(int tag);
    // A new horizontal scroll view of the container's size holding `content`.
    engine::ui::ScrollView* getScrollView(engine::Node* container, engine::Node* content);
    // The content area takes the shop's width less the left panel's.
    void setupScreen();

    // services of the tabs

    // Buys one unit of the catalogue item with coins; the not-enough-coins message and false
    // when the coins do not cover it; false when the wallet did not add the unit.
    bool checkBuyItem(const std::string& itemId);
    // Takes `price` coins; the not-enough-coins message and false when they are short.
    bool checkCoinBuyItem(int price);
    // Whether every (item id, amount) of a pack fits in the wallet whole; when one does not, the
    // failed-purchase message and false, before anything is taken.
    bool checkGoodsFit(const std::vector<std::pair<std::string, std::int32_t>>& goods);
    // The purchase message: the frame as header icon and the plain text, at top level.
    void createDialogPurchaseSucs(const std::string& frameName, const std::string& text);

    // handlers

    void onButtonTabClicked(engine::Ref* sender);
    void onButtonBackClicked();

    // engine and layout hooks

    void onEnter() override;
    void onExit() override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;
    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;

    // for tests
    int getCurrentTab() const { return currentTab_; }
    engine::Node* getContentItems() const { return contentItems_; }
    engine::Node* getGroundBtnTop() const { return groundBtnTop_; }
    engine::Node* getGroundLeft() const { return groundLeft_; }

    std::string getDescription() const override { return kClassName; }

protected:
    ShopDialog() = default;

private:
    void showNotEnoughCoins();
    void replaceContent(int tag);

    MapLayer* mapLayer_ = nullptr;
    ResultLayer* resultLayer_ = nullptr;
    // 0 until the layout is loaded.
    int currentTab_ = 0;

    // bound from the layout file; owned through the node tree
    engine::Node* groundBtnTop_ = nullptr;
    engine::Node* contentItems_ = nullptr;
    engine::Node* groundLeft_ = nullptr;
};

}  // namespace fortara
