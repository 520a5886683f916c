// One cell of the shop's tank tab: the tank's picture and class badge, its name on the info
// button, its coin price on the buy button and, for a tank on offer, the sale tag with the
// percent off ("-20%"). Both buttons are disabled while the tank is owned.
//
// Read from "interfaces/ShopItemTank.ccbi" (root class "ShopItemTank"); a member the file lacks
// stays null (one assertion line) and its use is skipped. The tab it belongs to is its parent's
// owner and outlives it. Engine thread only.
#pragma once

#include <cstdint>

#include "engine/layout/LayoutInterfaces.h"
#include "engine/layout/NodeLoader.h"
#include "engine/scene/Node.h"
#include "qv/stagekit/GenericLoader.h"

namespace engine {
class Sprite;
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace engine

namespace fortara {

class ShopTankLayer;

class ShopItemTank : public engine::Node,
                     public engine::MemberVariableAssigner,
                     public engine::SelectorResolver,
                     public engine::NodeLoaderListener {
public:
    using Loader = qv::GenericLoader<ShopItemTank, engine::NodeLoader>;

    static constexpr const char* kClassName = "ShopItemTank";
    static constexpr const char* kLayoutFile = "interfaces/ShopItemTank.ccbi";

    // The layout file's cell; none when its root is of another class.
    static ShopItemTank* node();
    static ShopItemTank* create();

    bool init() override;

    virtual std::int32_t getIndexConfig() const { return indexConfig_; }
    virtual void setIndexConfig(std::int32_t index) { indexConfig_ = index; }
    virtual std::int32_t getPrice() const { return price_; }
    virtual void setPrice(std::int32_t price) { price_ = price; }
    virtual ShopTankLayer* getShopTankLayer() const { return shopTankLayer_; }
    virtual void setShopTankLayer(ShopTankLayer* layer) { shopTankLayer_ = layer; }

    // Fills the cell for the tank; a percent other than 0 shows the sale tag and discounts.
    void loadContent(int index, bool owned, int percent);
    void onButtonBuyClicked();

    // engine and layout hooks
    void onEnter() override;
    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;
    void onNodeLoaded(engine::Node*, engine::NodeLoader*) override {}

    // for tests; the members may be null
    engine::Sprite* getSpriteTank() const { return spriteTank_; }
    engine::Sprite* getSpriteType() const { return spriteType_; }
    engine::ui::Button* getBtnInfoTank() const { return btnInfoTank_; }
    engine::ui::Button* getBtnBuyTank() const { return btnBuyTank_; }
    engine::Node* getNodeSale() const { return nodeSale_; }
    engine::ui::Text* getTextSale() const { return textSale_; }

protected:
    ShopItemTank() = default;

private:
    std::int32_t indexConfig_ = 0;
    // after the discount
    std::int32_t price_ = 0;
    ShopTankLayer* shopTankLayer_ = nullptr;

    // bound from the layout file; owned through the node tree
    engine::Sprite* spriteTank_ = nullptr;
    engine::Sprite* spriteType_ = nullptr;
    engine::ui::Button* btnInfoTank_ = nullptr;
    engine::ui::Button* btnBuyTank_ = nullptr;
    engine::Node* nodeSale_ = nullptr;
    engine::ui::Text* textSale_ = nullptr;
};

}  // namespace fortara
