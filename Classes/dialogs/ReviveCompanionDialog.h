// The revive offer of an online co-op match, shown over the running match when the local
// player's tank has no lives left (the partner plays on; nothing pauses). For five seconds the
// player may pay a revive ticket (5 coins) to bring the tank back with one life; when the time
// runs out, or the player is short of coins, the offer hides and the game server hears that the
// player declines. The free button of the layout does nothing here, and a tap outside the panel
// never closes it.
//
// Saved item 17 is set when the countdown starts and goes back only on a paid revive.
//
// Read from "ReviveCompanionDialog.ccbi" (root class "ReviveCompanionDialog"); a member the file
// lacks stays null (one assertion line) and every use of it is skipped; without a time bar the
// countdown runs on the dialog itself with the same timings. Engine thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dialogs/CustomDialog.h"
#include "engine/layout/LayoutInterfaces.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/UiWidgetLoader.h"

namespace engine {
class LayerColor;
class NodeLoaderLibrary;
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace engine
namespace store {
class StoreEventListener;
}

namespace fortara {

class Game;

class ReviveCompanionDialog : public CustomDialog,
                              public engine::MemberVariableAssigner,
                              public engine::SelectorResolver,
                              public engine::NodeLoaderListener {
public:
    using Loader = qv::GenericLoader<ReviveCompanionDialog, qv::UiWidgetLoader>;

    static constexpr const char* kClassName = "ReviveCompanionDialog";
    static constexpr const char* kLayoutFile = "ReviveCompanionDialog.ccbi";
    // The countdown: the full bar for a moment, the bar running empty, then a moment with the
    // coin button off before the offer hides.
    static constexpr float kCountdownDelaySeconds = 0.5f;
    static constexpr float kCountdownBarSeconds = 4.5f;
    static constexpr float kCountdownHideDelaySeconds = 0.5f;
    // The coin background grows by this many points per character beyond the first.
    static constexpr float kCoinCharacterWidth = 10.f;
    static constexpr int kReviveLives = 1;
    static constexpr const char* kReviveItemId = "revive_id_key";
    static constexpr const char* kTrackCategory = "dialog_revive";
    static constexpr const char* kNotEnoughCoinTag = "revive_not_enough_coin";
    static constexpr const char* kNotEnoughCoinKey = "popup_not_enough_coin_key";

    // The offer read from the layout file for the battle screen; none when the file gives no
    // ReviveCompanionDialog root. The battle scene shows it at `CustomDialog::TopLevel`.
    static ReviveCompanionDialog* openNode(Game* game);
    static ReviveCompanionDialog* create(Game* game);
    static engine::NodeLoaderLibrary* createLoaderLibrary(Game* game);

    // The in-game dialog's set-up, the battle screen kept (not owned), the wallet listener.
    virtual bool initWithParams(Game* game);
    ~ReviveCompanionDialog() override;

    // Sets saved item 17 and arms the countdown; once, when the layout file has been read.
    void startCountdown();
    void onFreeClicked();
    void onCoinClicked();
    // A tap outside the panel changes nothing.
    void onClickedOutside() override {}

    // engine and layout hooks

    void resume() override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;
    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;

    // for tests

    Game* getGame() const { return game_; }
    engine::LayerColor* getTimeBar() const { return _timeBar; }
    engine::ui::Text* getCoinValue() const { return _coinValue; }
    engine::LayerColor* getCoinBackground() const { return _coinBg; }
    engine::ui::Button* getCoinButton() const { return _buttonCoin; }

    std::string getDescription() const override { return kClassName; }

protected:
    ReviveCompanionDialog() = default;

private:
    // The node whose actions carry the countdown: the bar, or the dialog without one.
    engine::Node* countdownRunner();
    void showCoinBalance(std::int32_t balance);
    void onGoodBalanceChanged(const std::string& itemId);
    // The server hears the decline once the offer has left the scene; then it hides.
    void decline();
    // Nothing more acts once the offer is on its way out.
    void finish();

    Game* game_ = nullptr;
    std::unique_ptr<store::StoreEventListener> walletListener_;
    // bound from the layout file; owned through the node tree
    engine::LayerColor* _timeBar = nullptr;
    engine::LayerColor* _coinBg = nullptr;
    engine::ui::Text* _coinValue = nullptr;
    engine::ui::Button* _buttonCoin = nullptr;
    bool countdownStarted_ = false;
    // A revive, a decline or the match's end has begun to close the offer.
    bool ended_ = false;
};

}  // namespace fortara
