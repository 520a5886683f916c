// The small get-coins dialog offered when coins run short: 5 free coins for every free-reward
// video watched to the end, and, while it is open, a message with the amount over it for every
// rise of the coin balance (its balance listener and video component end with it).
//
// Read from "IAPDialog.ccbi" through the search paths (root class "IAPDialog"); a member the
// file lacks stays null (one assertion line) and its use is skipped. Cancellable: a tap outside
// or the back key hides it. Engine thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dialogs/DialogBase.h"
#include "engine/layout/LayoutInterfaces.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/UiWidgetLoader.h"

namespace engine {
class NodeLoaderLibrary;
}

namespace store {
class StoreEventListener;
}

namespace fortara {

class MultilingualText;
class RewardedVideoAdComponent;

class IAPDialog : public DialogBase,
                  public engine::MemberVariableAssigner,
                  public engine::SelectorResolver,
                  public engine::NodeLoaderListener {
public:
    using Loader = qv::GenericLoader<IAPDialog, qv::UiWidgetLoader>;

    static constexpr const char* kClassName = "IAPDialog";
    static constexpr const char* kLayoutFile = "IAPDialog.ccbi";
    static constexpr const char* kAmountKey = "iap_amount_coin_key";
    // What one watched video pays.
    static constexpr std::int32_t kVideoCoins = 5;

    // The dialog read from its layout file; none when the file gives no IAPDialog root.
    static IAPDialog* openNode();
    static IAPDialog* create();
    static engine::NodeLoaderLibrary* createLoaderLibrary();

    // The dialog base's set-up, then the balance listener; false when the base failed.
    bool init() override;
    ~IAPDialog() override;

    // presentation
    bool useTransition() const override { return false; }
    bool blurBackground() const override { return false; }
    bool usePopOutTransition() const override { return true; }
    bool isFullscreen() const override { return false; }
    bool fadeBackground() const override { return true; }

    void onFreeClicked();

    // engine and layout hooks
    void resume() override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;
    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;

    // for tests
    MultilingualText* getTextFreePack() const { return _textFreePack; }
    RewardedVideoAdComponent* getVideo() const { return video_; }

    std::string getDescription() const override { return kClassName; }

protected:
    IAPDialog() = default;

private:
    void onVideoResult(bool earned);
    void onCoinsChanged(std::int32_t amountAdded);

    // attached to this dialog as a component, which owns it
    RewardedVideoAdComponent* video_ = nullptr;
    std::unique_ptr<store::StoreEventListener> listener_;

    // bound from the layout file; owned through the node tree
    MultilingualText* _textFreePack = nullptr;
};

}  // namespace fortara
