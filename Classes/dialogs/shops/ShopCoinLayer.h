// The shop's coin tab: two buttons that each play a free-reward video worth 5 coins, and a
// message with the amount for every rise of the coin balance while the tab exists (its balance
// listener ends with it). In an online game mode the buttons are hidden.
//
// Read from "interfaces/ShopCoinLayer.ccbi" (root class "ShopCoinLayer"). Engine thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dialogs/shops/ShopTabLayer.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/UiWidgetLoader.h"

namespace engine {
class NodeLoaderLibrary;
namespace ui {
class Button;
}
}  // namespace engine

namespace store {
class StoreEventListener;
}

namespace fortara {

class RewardedVideoAdComponent;

class ShopCoinLayer : public ShopTabLayer {
public:
    using Loader = qv::GenericLoader<ShopCoinLayer, qv::UiWidgetLoader>;

    static constexpr const char* kClassName = "ShopCoinLayer";
    static constexpr const char* kLayoutFile = "interfaces/ShopCoinLayer.ccbi";
    static constexpr const char* kTrackScreen = "dialog_shop_coin";
    // What one watched video pays.
    static constexpr std::int32_t kVideoCoins = 5;

    static ShopCoinLayer* openNode();
    static ShopCoinLayer* create();
    static engine::NodeLoaderLibrary* createLoaderLibrary();

    // The dialog base's set-up and the balance listener; true.
    bool initWithParams() override;
    ~ShopCoinLayer() override;

    void onButtonWatchAdClicked(engine::Ref* sender);

    // engine and layout hooks
    void onEnter() override;
    void onExit() override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;
    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;

    // for tests
    engine::ui::Button* getButtonWatchAdTop() const { return buttonWatchAdTop_; }
    engine::ui::Button* getButtonWatchAdBottom() const { return buttonWatchAdBottom_; }
    RewardedVideoAdComponent* getVideo() const { return video_; }

    std::string getDescription() const override { return kClassName; }

protected:
    ShopCoinLayer() = default;

private:
    void onVideoResult(bool earned);
    void onCoinsChanged(std::int32_t amountAdded);

    // attached to this layer as a component, which owns it
    RewardedVideoAdComponent* video_ = nullptr;
    std::unique_ptr<store::StoreEventListener> listener_;

    // bound from the layout file; owned through the node tree
    engine::ui::Button* buttonWatchAdTop_ = nullptr;
    engine::ui::Button* buttonWatchAdBottom_ = nullptr;
};

}  // namespace fortara
