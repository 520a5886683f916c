// The offer shown when a single-player stage is lost: a time bar runs down for five seconds,
// and before it is empty the player may revive once, for a rewarded video or for one revive
// ticket bought with 5 coins. A revive gives the player one life and lets the stage go on;
// when the bar has run out the offer hides and the stage ends as game over.
//
// Saved item 17 is 1 while the offer stands and goes back to 0 on a revive. The factory adds
// the battle screen's pause before the show and its resume after the hide, so every way out
// resumes the battle first; the timeout adds the game over after that.
//
// Read from "interfaces/ReviveDialog.ccbi" (root class "ReviveDialog"); a member the file
// lacks stays null (one assertion line) and every use of it is skipped, and without a time bar
// the countdown runs on the dialog itself with the same timings. Not cancellable: a tap
// outside and the back key do nothing. Pops out over a dark backdrop. Engine thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dialogs/DialogBase.h"
#include "engine/layout/LayoutInterfaces.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/UiWidgetLoader.h"
#include "services/AdsInterface.h"
#include "services/RewardedVideoAdComponent.h"

namespace engine {
class Action;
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

class ReviveDialog : public DialogBase,
                     public engine::MemberVariableAssigner,
                     public engine::SelectorResolver,
                     public engine::NodeLoaderListener {
public:
    using Loader = qv::GenericLoader<ReviveDialog, qv::UiWidgetLoader>;

    static constexpr const char* kClassName = "ReviveDialog";
    static constexpr const char* kLayoutFile = "interfaces/ReviveDialog.ccbi";

    // The countdown: a short pause so the player sees the full bar, the bar running empty,
    // then a moment with both buttons off before the offer hides.
    static constexpr float kCountdownDelaySeconds = 0.5f;
    static constexpr float kCountdownBarSeconds = 4.5f;
    static constexpr float kCountdownHideDelaySeconds = 0.5f;
    // The coin background grows by this many points per character beyond the first, about one
    // digit of the label's font.
    static constexpr float kCoinCharacterWidth = 10.f;
    // A revive gives the player this many lives.
    static constexpr int kReviveLives = 1;

    // The free revive's video: the revive place, shown whenever the player asks.
    static constexpr AdsInterface::AdSpaceId kAdPlace = AdsInterface::AdSpaceId::InGameVideo;
    static constexpr RewardedVideoAdComponent::AdMode kAdMode = RewardedVideoAdComponent::AdMode::Anytime;
    static constexpr const char* kScreenName = "dialog_revive";
    // The wallet's revive ticket, 5 coins.
    static constexpr const char* kReviveItemId = "revive_id_key";

    // building

    // The offer read from the layout file for the battle screen; none when the file gives no
    // ReviveDialog root.
    static ReviveDialog* openNode(Game* game);
    // A set-up dialog handed to the engine's reference counting; none when the set-up failed.
    static ReviveDialog* create(Game* game);
    // A new library with the dialog's loader (making offers for that game) and the shared ones.
    static engine::NodeLoaderLibrary* createLoaderLibrary(Game* game);

    // The dialog base's set-up, not cancellable, the game kept (not owned), the wallet listener.
    virtual bool initWithParams(Game* game);
    ~ReviveDialog() override;

    // presentation
    bool useTransition() const override { return false; }
    bool blurBackground() const override { return false; }
    bool usePopOutTransition() const override { return true; }
    bool isFullscreen() const override { return false; }
    bool fadeBackground() const override { return true; }

    // Sets saved item 17 and arms the countdown on the bar (or the dialog); once, when the
    // layout file has been read. The clock runs while the dialog is in the running scene.
    void startCountdown();

    // handlers; each acts only while the offer is up and no revive is under way

    void onFreeClicked();
    void onCoinClicked();

    // engine and layout hooks

    // The engine resumes the dialog when it enters the scene.
    void resume() override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;
    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;

    // for tests

    Game* getGame() const { return game_; }
    engine::LayerColor* getTimeBar() const { return timeBar_; }
    engine::ui::Text* getCoinValue() const { return coinValue_; }
    engine::LayerColor* getCoinBackground() const { return coinBg_; }
    engine::ui::Button* getFreeButton() const { return buttonFree_; }
    engine::ui::Button* getCoinButton() const { return buttonCoin_; }
    RewardedVideoAdComponent* getRewardedVideo() const { return rewardedVideo_; }
    // The node whose actions carry the countdown: the bar, or the dialog without one.
    engine::Node* getCountdownRunner();
    bool isCountdownPaused() const { return countdownPaused_; }

    std::string getDescription() const override { return kClassName; }

protected:
    ReviveDialog() = default;

private:
    // A tap may act: shown, no transition running, no revive or timeout begun, no video awaited.
    bool canAct() const;
    void pauseCountdown();
    void resumeCountdown();
    void showCoinBalance(std::int32_t balance);
    void onVideoResult(bool earned);
    void onCurrencyBalanceChanged(const std::string& itemId, std::int32_t balance, std::int32_t amountAdded);
    void onGoodBalanceChanged(const std::string& itemId, std::int32_t balance, std::int32_t amountAdded);
    void showNotEnoughCoins();
    // Item 17 back to 0, the click event, one life for the level, then the hide.
    void revive(const char* buttonName);
    // The countdown's end: the game over after the factory's resume, then the hide.
    void onCountdownEnded();
    // Hides now, or once the show has finished; nothing while a hide already runs.
    void hideWhenPossible();

    Game* game_ = nullptr;
    std::unique_ptr<store::StoreEventListener> walletListener_;
    // Attached to the dialog when the layout has been read; owned by the dialog.
    RewardedVideoAdComponent* rewardedVideo_ = nullptr;

    // bound from the layout file; owned through the node tree
    engine::LayerColor* timeBar_ = nullptr;
    engine::ui::Text* coinValue_ = nullptr;
    engine::LayerColor* coinBg_ = nullptr;
    engine::ui::Button* buttonFree_ = nullptr;
    engine::ui::Button* buttonCoin_ = nullptr;

    // The coin background's width as the layout file gives it.
    float coinBgLayoutWidth_ = 0.f;
    // Held while it runs; its runner owns it too.
    engine::Action* countdown_ = nullptr;
    bool countdownStarted_ = false;
    bool countdownPaused_ = false;
    // A revive or the timeout has begun: nothing more may act.
    bool ended_ = false;
    // A free tap's video has not answered yet.
    bool waitingForVideo_ = false;
};

}  // namespace fortara
