// The shop's booster tab: four booster packs bought with coins (buttons tagged 50 to 53): 20
// timers, 20 grenades, 20 helmets, or 20 of each. A pack pays its coin price through the
// shop's catalogue check, takes the pack item back out of the wallet and gives its boosters.
//
// Read from "interfaces/ShopBonusLayer.ccbi" (root class "ShopBonusLayer"). Engine thread only.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/shops/ShopTabLayer.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/UiWidgetLoader.h"

namespace engine {
class NodeLoaderLibrary;
}

namespace fortara {

class ShopBonusLayer : public ShopTabLayer {
public:
    using Loader = qv::GenericLoader<ShopBonusLayer, qv::UiWidgetLoader>;

    static constexpr const char* kClassName = "ShopBonusLayer";
    static constexpr const char* kLayoutFile = "interfaces/ShopBonusLayer.ccbi";
    static constexpr const char* kTrackScreen = "dialog_shop_bonus";
    // The tag of the first pack button; the pack index is the tag less this.
    static constexpr int kFirstPackTag = 50;
    // Boosters of each kind in a pack.
    static constexpr std::int32_t kPackBoosters = 20;

    static ShopBonusLayer* openNode();
    static ShopBonusLayer* create();
    static engine::NodeLoaderLibrary* createLoaderLibrary();

    void onButtonBuyClicked(engine::Ref* sender);
    // Gives the three amounts (zeros included) and sends a conversion per kind bought.
    void updateBonusBought(std::int32_t timer, std::int32_t grenade, std::int32_t helmet);

    // engine and layout hooks
    void onEnter() override;
    void onExit() override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;
    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;

    std::string getDescription() const override { return kClassName; }

protected:
    ShopBonusLayer() = default;

private:
    // the pack being bought
    int index_ = 0;
    std::string itemId_;
};

}  // namespace fortara
