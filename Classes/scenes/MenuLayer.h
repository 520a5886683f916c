// The main menu, root of the front end's scene stack: the loading scene, the developer stage
// picker and the developer test list replace the running scene with it, and every screen it
// pushes (the stage map, a resumed battle, ...) pops back to it. It shows the logo, two side
// panels of buttons and the menu widget with the two play entries; it runs the privacy, rating
// and daily-gift prompts on entry, answers the back key with the exit dialog and gives the
// online lobby's retained node its place in the menu's scene.
//
// Read from "interfaces/MenuLayer.ccbi"; a member the file lacks or gives with another node kind
// stays null (one assertion line) and every use of it is skipped. Engine thread only.
//
// Lifecycle: when the file has been read the logo and the three widgets stand off-screen
// (widgetsOut); every entry of the scene refreshes the lobby's listeners and zone log-in, and
// when its transition has finished the prompts run and then the widgets slide in (0.3 s) and the
// daily gift is checked 0.5 s after they arrive. A forward move slides them out first and then
// pushes; a return the menu did not start finds them in place and runs no entry animation.
// Actions handed to the lobby, the social log-in or a dialog hold a weak handle: one that runs
// after the menu is gone does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/base/RefPtr.h"
#include "engine/layout/LayoutInterfaces.h"
#include "engine/layout/StandardLoaders.h"
#include "qv/stagekit/GenericLoader.h"
#include "scenes/SceneBase.h"

namespace engine {
class EventListenerKeyboard;

class Scene;
class Sprite;
enum class KeyCode : int;
class Event;
namespace ui {
class Button;
class Text;
class Widget;
}  // namespace ui
}  // namespace engine

namespace qv {
class DataHandler;
}
namespace store {
class StoreEventListener;
}

namespace fortara {

class GateLayer;
class MultilingualText;
class SmartfoxLayer;

class MenuLayer : public SceneBase,
                  public engine::MemberVariableAssigner,
                  public engine::SelectorResolver,
                  public engine::NodeLoaderListener {
public:
    using Loader = qv::GenericLoader<MenuLayer, engine::LayerLoader>;
    // What an action handed out by the menu holds: it reads null once the menu is gone.
    using Handle = std::shared_ptr<MenuLayer*>;

    static constexpr const char* kClassName = "MenuLayer";
    static constexpr const char* kLayoutFile = "interfaces/MenuLayer.ccbi";
    static constexpr const char* kSourceFile = "Classes/scenes/MenuLayer";
    static constexpr const char* kTrackScreen = "scene_menu";
    // Every screen's root layer carries this tag inside its scene.
    static constexpr int kRootTag = 255;
    // The side widgets' slides in both directions.
    static constexpr float kSlideSeconds = 0.3f;
    // The logo comes down from the top by the height less this, the menu widget up by this.
    static constexpr float kMenuSlideDistance = 200.f;
    // The automatic gift check waits this long after the widgets have arrived.
    static constexpr float kGiftCheckDelaySeconds = 0.5f;
    // The store page opens this long after the rate tap, so the click is heard first.
    static constexpr float kRateDelaySeconds = 0.1f;
    // The daily gift is due once a whole day has passed since the last one.
    static constexpr std::int64_t kGiftIntervalSeconds = 86399;
    // The rate prompt waits until the game has been open this many whole minutes.
    static constexpr std::int64_t kRateAfterMinutes = 10;
    // The campaign's last stage; a current stage past it (the campaign won) plays stage 1.
    static constexpr int kLastStage = 250;
    static constexpr int kFirstStage = 1;
    static constexpr const char* kGiftToastTag = "_daily_gift_";
    static constexpr const char* kGiftErrorKey = "server_response_error_key";
    // The toast of a failed or cancelled social log-in from the multiplayer button.
    static constexpr const char* kSocialLogInFailedTag = "_login_facebook_failed";
    static constexpr const char* kResumeTitleKey = "resume_dialog_title_key";
    static constexpr const char* kResumeKey = "resume_dialog_resume_key";
    static constexpr const char* kNewGameKey = "resume_dialog_new_game_key";

    // building

    // A new scene holding the menu read from its layout file, the layer tagged 255; an empty
    // scene when the file gives no menu.
    static engine::Scene* scene();
    // A new menu after init; none when that fails. Used by the layout loader.
    static MenuLayer* create();
    ~MenuLayer() override;

    bool init() override;

    // layout binding (only when the file addresses this menu)

    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;

    // engine hooks

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void resume() override;
    void onKeyReleased(engine::KeyCode code, engine::Event* event);

    // entry and prompts

    // The widgets slide in, then the automatic gift check 0.5 s after they arrive; nothing
    // while they are in place.
    void doEnterAction();
    // The gift check: force for the button, which also answers when the server has not.
    void openDailyGift(bool force);
    // Not rated, and the game open for more than 9 whole minutes.
    static bool canOpenRateApp();
    // More than 86,399 s since the last daily gift by the server's clock.
    static bool canGetGiftReward();

    // button handlers

    void onStageClicked();
    void onMultiplayerClicked();
    void onAboutClicked();
    void onCoinShopClicked();
    void onDollarShopClicked();
    void onLeaderboardClicked();
    void onExitClicked();
    void onHelpClicked();
    void onSettingClicked();
    void onRateClicked();
    void onDailyGiftClicked();
    void onAchievementClicked();
    void onTankUpgradeClicked();
    void onUserInfoClicked();
    void onCrateClicked();

    // for the status and tests; each may be null

    const Handle& getHandle() const { return handle_; }
    bool areWidgetsOut() const { return _widgetsOut; }
    engine::Sprite* getLogo() const { return spriteLogo_; }
    engine::ui::Widget* getLeftWidget() const { return widgetLeft_; }
    engine::ui::Widget* getRightWidget() const { return widgetRight_; }
    engine::ui::Widget* getMenuWidget() const { return widgetMenu_; }
    GateLayer* getGate() const { return layerGate_; }
    engine::Sprite* getGiftNotification() const { return _giftNotification; }
    engine::Sprite* getUserNotification() const { return _userNotification; }
    engine::Sprite* getAchievementNotification() const { return _achievementNotification; }

    // the player's status (MenuLayerStatus.cpp); each skips a member the layout lacks

    // The two balances: updateCoinButton, then updateDollarButton.
    void setupScreen();
    // The rank badge, name, progress text and bar; a saved rank outside 0 to 15 reads as the
    // nearest of them.
    void loadInfoUser();
    // One balance in short text, its shop button 10 points wider per character.
    void updateCoinButton();
    void updateDollarButton();
    // The social picture when logged in (on a later frame), else the default picture.
    void updateAvatar();
    // The badges, in their order: upgrade, user info, achievement, crates.
    void updateNotification();
    // Some owned tank can take its next level of hit points, power, speed or fire rate.
    static bool canUpgradeTank();

    engine::ui::Text* getCoinValue() const { return _coinValue; }
    engine::ui::Text* getDollarValue() const { return _dollarValue; }
    engine::ui::Button* getCoinShopButton() const { return _coinShopBtn; }
    engine::ui::Button* getDollarShopButton() const { return _dollarShopBtn; }
    MultilingualText* getRankText() const { return _textRank; }
    engine::Sprite* getRankSprite() const { return _sprRank; }
    engine::ui::Text* getProgressText() const { return _textProcess; }
    engine::Sprite* getProgressBar() const { return _sprProcess; }
    engine::Sprite* getAvatar() const { return _sprAvatar; }
    engine::Sprite* getUpgradeNotification() const { return _upgradeNotification; }
    engine::Sprite* getCrateNotification() const { return _crateNotification; }

protected:
    MenuLayer() = default;

private:
    // The forward move: the widgets out (0.3 s), then `target`'s scene pushed and the open
    // event to `screen`. False, and nothing moves, unless the widgets stand in place.
    bool moveForward(std::function<engine::Scene*()> target, const char* screen);
    // The stage button's two ways on, at the current stage (stage 1 past the campaign's end).
    void resumeRun(int stage);
    void startNewRun(int stage);
    // The multiplayer button without a social log-in: the confirmation, whose button hides it
    // and starts the social log-in, then the zone log-in.
    void askForSocialLogIn();
    // The zone log-in as a social-network user, answered to the menu while it lives.
    static void requestZoneLogIn(const Handle& handle);
    // The multiplayer log-in's answer.
    void onZoneLoggedIn(bool success);
    // An open event from the menu.
    static void trackOpen(const char* screen);

    Handle handle_ = std::make_shared<MenuLayer*>(this);
    engine::RefPtr<engine::EventListenerKeyboard> keyListener_;

    // bound from the layout file; the node tree owns them
    engine::Sprite* spriteLogo_ = nullptr;
    engine::ui::Widget* widgetRight_ = nullptr;
    engine::ui::Widget* widgetLeft_ = nullptr;
    engine::ui::Widget* widgetMenu_ = nullptr;
    GateLayer* layerGate_ = nullptr;
    engine::ui::Text* _coinValue = nullptr;
    engine::ui::Text* _dollarValue = nullptr;
    engine::ui::Button* _coinShopBtn = nullptr;
    engine::ui::Button* _dollarShopBtn = nullptr;
    engine::ui::Button* _btnSound = nullptr;
    engine::ui::Button* _btnMusic = nullptr;
    MultilingualText* _textRank = nullptr;
    engine::Sprite* _sprRank = nullptr;
    engine::ui::Text* _textProcess = nullptr;
    engine::Sprite* _sprProcess = nullptr;
    engine::Sprite* _sprAvatar = nullptr;
    engine::Sprite* _giftNotification = nullptr;
    engine::Sprite* _upgradeNotification = nullptr;
    engine::Sprite* _crateNotification = nullptr;
    engine::Sprite* _userNotification = nullptr;
    engine::Sprite* _achievementNotification = nullptr;
    // True while the side widgets stand off-screen.
    bool _widgetsOut = false;

    // The status redraws on wallet changes and saved-data writes while the menu lives.
    void listenForStatusChanges();
    void stopListeningForStatusChanges();
    std::unique_ptr<store::StoreEventListener> balanceListener_;
    std::unique_ptr<qv::DataHandler> dataObserver_;
};

}  // namespace fortara
