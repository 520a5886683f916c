// The shop's dollar tab: four dollar packs bought with coins (buttons tagged 40 to 43). A pack
// pays its coin price through the shop's catalogue check, gives its dollars, shows them and
// takes the pack item back out of the wallet.
//
// Read from "interfaces/ShopDollarLayer.ccbi" (root class "ShopDollarLayer"). Engine thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "dialogs/shops/ShopTabLayer.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/UiWidgetLoader.h"

namespace engine {
class NodeLoaderLibrary;
}

namespace fortara {

class ShopDollarLayer : public ShopTabLayer {
public:
    using Loader = qv::GenericLoader<ShopDollarLayer, qv::UiWidgetLoader>;

    static constexpr const char* kClassName = "ShopDollarLayer";
    static constexpr const char* kLayoutFile = "interfaces/ShopDollarLayer.ccbi";
    static constexpr const char* kTrackScreen = "dialog_shop_dollar";
    // The tag of the first pack button; the pack index is the tag less this.
    static constexpr int kFirstPackTag = 40;
    // The prices the tab reports to analytics, kept apart from the catalogue's on purpose.
    static constexpr std::array<std::int32_t, 4> kReportedPrices = {25, 45, 200, 400};

    static ShopDollarLayer* openNode();
    static ShopDollarLayer* create();
    static engine::NodeLoaderLibrary* createLoaderLibrary();

    void onButtonBuyClicked(engine::Ref* sender);

    // engine and layout hooks
    void onEnter() override;
    void onExit() override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;
    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;

    std::string getDescription() const override { return kClassName; }

protected:
    ShopDollarLayer() = default;

private:
    // the pack being bought
    int index_ = 0;
    std::string itemId_;
};

}  // namespace fortara
