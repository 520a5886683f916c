/*
 * Runs the main menu: it binds the layout's nodes, slides the widgets in, and sends each button to
 * a dialog, another scene or the lobby log-in. When the enter transition ends, a privacy or rate
 * prompt may come first; doEnterAction then brings the widgets in and checks the daily gift.
 * _widgetsOut ties entering and leaving together: moveForward sets it before the slide-out and
 * doEnterAction clears it, so one slide opens one scene. Callbacks that may outlive the menu hold
 * a copy of handle_, which the destructor empties, and must test it before reaching the menu.
 */
#include "scenes/MenuLayer.h"

#include <new>
#include <utility>

#include "dialogs/AchievementDialog.h"
#include "dialogs/DialogFactory.h"
#include "dialogs/InfoDialog.h"
#include "dialogs/LoginConfirmDialog.h"
#include "dialogs/PrivacyDialog.h"
#include "dialogs/RateDialog.h"
#include "dialogs/TankUpgradeDialog.h"
#include "dialogs/UserInfoDialog.h"
#include "dialogs/shops/ShopDialog.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Clock.h"
#include "engine/director/Director.h"
#include "engine/director/Event.h"
#include "engine/director/EventDispatcher.h"
#include "engine/director/EventListener.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/platform/UrlOpener.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "fortara/BuildSettings.h"
#include "iap/StoreEventListener.h"
#include "managers/Breadcrumb.h"
#include "managers/FacebookManager.h"
#include "managers/GameServices.h"
#include "managers/PopupManager.h"
#include "managers/Preferences.h"
#include "online/DataManager.h"
#include "online/GameInfo.h"
#include "online/LoginType.h"
#include "online/SmartfoxLayer.h"
#include "qv/core/Logger.h"
#include "qv/stagekit/Console.h"
#include "qv/stagekit/QVDataHandler.h"
#include "scenes/GameLayer.h"
#include "scenes/AboutLayer.h"
#include "scenes/HelpLayer.h"
#include "scenes/CrateLayer.h"
#include "scenes/GateLayer.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "scenes/MapLayer.h"
#include "scenes/SettingsLayer.h"
#include "services/ClickSound.h"
#include "services/TrackHelper.h"
#include "sprites/MultilingualText.h"

namespace fortara {

namespace {

constexpr LayoutSelector<MenuLayer> kSelectors[] = {
    {"MenuLayer::onStageClicked", &MenuLayer::onStageClicked},
    {"MenuLayer::onMultiplayerClicked", &MenuLayer::onMultiplayerClicked},
    {"MenuLayer::onAboutClicked", &MenuLayer::onAboutClicked},
    {"MenuLayer::onCoinShopClicked", &MenuLayer::onCoinShopClicked},
    {"MenuLayer::onDollarShopClicked", &MenuLayer::onDollarShopClicked},
    {"MenuLayer::onLeaderboardClicked", &MenuLayer::onLeaderboardClicked},
    {"MenuLayer::onExitClicked", &MenuLayer::onExitClicked},
    {"MenuLayer::onHelpClicked", &MenuLayer::onHelpClicked},
    {"MenuLayer::onSettingClicked", &MenuLayer::onSettingClicked},
    {"MenuLayer::onRateClicked", &MenuLayer::onRateClicked},
    {"MenuLayer::onDailyGiftClicked", &MenuLayer::onDailyGiftClicked},
    {"MenuLayer::onAchievementClicked", &MenuLayer::onAchievementClicked},
    {"MenuLayer::onTankUpgradeClicked", &MenuLayer::onTankUpgradeClicked},
    {"MenuLayer::onUserInfoClicked", &MenuLayer::onUserInfoClicked},
    {"MenuLayer::onCrateClicked", &MenuLayer::onCrateClicked},
};

// Brings the wall clock to whole minutes: 90,000,000 microseconds give 1. canOpenRateApp subtracts
// a time kept in minutes from it.
constexpr std::int64_t kMicrosPerMinute = 60'000'000;

// Binds `field` under its own name, through the screens' member rule.
#define FORTARA_MENU_LAYER_BIND(field)                                                                            \
    if (bindLayoutMember(memberVariableName, #field, node, field, MenuLayer::kSourceFile, __func__, __LINE__)) { \
        return true;                                                                                              \
    }

// A layout may lack a member, which leaves its pointer null, so a null node is simply passed over.
void showNode(engine::Node* node, bool visible) {
    if (node) {
        node->setVisible(visible);
    }
}

engine::Vec2 windowCentre() {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    return {window.width * 0.5f, window.height * 0.5f};
}

// The stage the play entries open: the current one, or the first once the campaign is won
// (item 9 then names a stage past the last, which has no map).
int playableStage(std::uint64_t current) {
    // Compared as unsigned 64-bit values before narrowing, so a stored number too large for an int
    // falls back to the first stage and never reaches the cast. Zero falls back too, while
    // kLastStage itself is kept.
    if (current < static_cast<std::uint64_t>(MenuLayer::kFirstStage) ||
        current > static_cast<std::uint64_t>(MenuLayer::kLastStage)) {
        return MenuLayer::kFirstStage;
    }
    return static_cast<int>(current);
}

}  // namespace

// ---- building

engine::Scene* MenuLayer::scene() {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithWidget);
    library->registerNodeLoader(kClassName, Loader::create([] { return MenuLayer::create(); }));
    library->registerNodeLoader(GateLayer::kClassName, GateLayer::createEmbeddedLoader());
    engine::Scene* scene = engine::Scene::create();
    // A layout that gives no menu is logged, and the caller still gets a scene, only an empty one.
    if (MenuLayer* layer = readLayoutRoot<MenuLayer>(library, kLayoutFile)) {
        layer->setTag(kRootTag);
        scene->addChild(layer);
    } else {
        qv::core::Logger::getSystemLogger().error("%s: \"%s\" gave no menu", __PRETTY_FUNCTION__, kLayoutFile);
    }
    return scene;
}

MenuLayer* MenuLayer::create() {
    auto* layer = new (std::nothrow) MenuLayer();
    if (!layer) {
        return nullptr;
    }
    // init may have registered listeners before it failed; the destructor run by this delete takes
    // them back.
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

MenuLayer::~MenuLayer() {
    stopListeningForStatusChanges();
    // Whatever the menu handed out now finds nothing.
    *handle_ = nullptr;
    // Null when init stopped before creating the listener.
    if (keyListener_) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(keyListener_.get());
        // A dispatch that still holds the listener finds no handler.
        keyListener_->onKeyReleased = nullptr;
    }
}

bool MenuLayer::init() {
    if (!SceneBase::init()) {
        return false;
    }
    keyListener_ = engine::EventListenerKeyboard::create();
    keyListener_->onKeyReleased = [this](engine::KeyCode code, engine::Event* event) { onKeyReleased(code, event); };
    // Ties the listener to this layer's place in the scene graph. The member keeps its own
    // reference, which the destructor needs to remove it.
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keyListener_.get(),
                                                                                                this);
    listenForStatusChanges();
    return true;
}

// ---- layout binding

bool MenuLayer::onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) {
    if (target != this) {
        return false;
    }
    // Each line returns as soon as its name matches, so reaching the end means no field took the
    // node. The macro looks a field up by its own spelling, which is why some names here have a
    // leading underscore and others do not: they have to match the layout file.
    FORTARA_MENU_LAYER_BIND(spriteLogo_)
    FORTARA_MENU_LAYER_BIND(widgetRight_)
    FORTARA_MENU_LAYER_BIND(widgetLeft_)
    FORTARA_MENU_LAYER_BIND(widgetMenu_)
    FORTARA_MENU_LAYER_BIND(layerGate_)
    FORTARA_MENU_LAYER_BIND(_coinValue)
    FORTARA_MENU_LAYER_BIND(_dollarValue)
    FORTARA_MENU_LAYER_BIND(_coinShopBtn)
    FORTARA_MENU_LAYER_BIND(_dollarShopBtn)
    FORTARA_MENU_LAYER_BIND(_btnSound)
    FORTARA_MENU_LAYER_BIND(_btnMusic)
    FORTARA_MENU_LAYER_BIND(_textRank)
    FORTARA_MENU_LAYER_BIND(_sprRank)
    FORTARA_MENU_LAYER_BIND(_textProcess)
    FORTARA_MENU_LAYER_BIND(_sprProcess)
    FORTARA_MENU_LAYER_BIND(_sprAvatar)
    FORTARA_MENU_LAYER_BIND(_giftNotification)
    FORTARA_MENU_LAYER_BIND(_upgradeNotification)
    FORTARA_MENU_LAYER_BIND(_crateNotification)
    FORTARA_MENU_LAYER_BIND(_userNotification)
    FORTARA_MENU_LAYER_BIND(_achievementNotification)
    return false;
}

#undef FORTARA_MENU_LAYER_BIND

engine::SEL_MenuHandler MenuLayer::onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

engine::SEL_CCControlHandler MenuLayer::onResolveCCBCCControlSelector(engine::Ref*, const char*) { return nullptr; }

void MenuLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    FORTARA_BREADCRUMB();
    // The file is authored at the design size: the menu spans the window, and the members the
    // file placed by percent follow it.
    setContentSize(engine::Director::getInstance()->getWinSize());
    for (engine::Node* child : getChildren()) {
        // Only widgets carry percent positions; other nodes stay where the file put them.
        if (auto* widget = dynamic_cast<engine::ui::Widget*>(child)) {
            widget->updateSizeAndPosition(getContentSize());
        }
    }
    renderBackground(this);

    const engine::Size size = getContentSize();
    const engine::Size gate = layerGate_ ? layerGate_->getGateSize() : engine::Size();
    // Half the width the gate leaves free: a window of 960 with a gate of 640 gives 160 on each
    // side. Without a gate its size counts as zero, and each side takes half the window.
    const float margin = (size.width - gate.width) * 0.5f;
    for (engine::ui::Widget* side : {widgetLeft_, widgetRight_}) {
        if (side) {
            side->setContentSize(engine::Size(margin, gate.height));
        }
    }
    // The logo's distance and the menu's add up to the window height. For a window 640 high and a
    // menu distance of 200, the logo travels 440.
    getTransitionBuilder()
        .addLeft(widgetLeft_, margin)
        .addRight(widgetRight_, margin)
        .addTop(spriteLogo_, size.height - kMenuSlideDistance)
        .addBottom(widgetMenu_, kMenuSlideDistance)
        .setDuration(kSlideSeconds)
        .prepare();
    // The widgets have just been prepared for sliding in, and the flag has to say so: if it were
    // false, doEnterAction would return at once and the menu would never slide in.
    _widgetsOut = true;
    showNode(_userNotification, false);
    showNode(_achievementNotification, false);

    if (SmartfoxLayer* lobby = SmartfoxLayer::getInstance()) {
        if (lobby->getParent() != this) {
            // The lobby is a single shared node and a node can have only one parent, so it is
            // detached first. Passing false keeps its running actions and timers through the move.
            lobby->removeFromParentAndCleanup(false);
            addChild(lobby);
        }
    }
    loadInfoUser();
}

// ---- entering

void MenuLayer::onEnter() {
    FORTARA_BREADCRUMB();
    SceneBase::onEnter();
    setupScreen();
    SmartfoxLayer* lobby = SmartfoxLayer::getInstance();
    if (!lobby) {
        return;
    }
    lobby->registerListener();
    if (FacebookManager::getInstance().isLoggedIn()) {
        // Renews the zone log-in on each entry while the social session lasts. The callback is
        // empty, so a failure here opens no dialog, unlike a log-in the player asked for.
        lobby->requestLoginZone(LoginType::Facebook, SmartfoxLayer::LoginZoneCallback{});
    }
}

void MenuLayer::resume() {
    FORTARA_BREADCRUMB();
    SceneBase::resume();
    // Both may have changed while another screen or dialog was in front.
    updateAvatar();
    updateNotification();
}

void MenuLayer::onEnterTransitionDidFinish() {
    FORTARA_BREADCRUMB();
    SceneBase::onEnterTransitionDidFinish();
    // The prompts get a copy of the handle and not `this`, because a dialog at the top level does
    // not belong to the menu.
    Handle handle = handle_;
    // Whichever way the prompt closes, the entry follows; a prompt outliving the menu reaches
    // nothing of it.
    auto thenEnter = [handle](qv::stagekit::Dialog*) {
        if (MenuLayer* menu = *handle) {
            menu->doEnterAction();
        }
    };
    // Privacy comes before rating, and one entry shows at most one of the two: this branch returns
    // before the rate check.
    if (!qv::get<saved::PrivacyAccepted>()) {
        // Opened from an action, so the dialog is built after this transition callback has
        // returned.
        runAction(engine::CallFunc::create([handle, thenEnter] {
            if (!*handle) {
                return;
            }
            PrivacyDialog* dialog = PrivacyDialog::openNode();
            if (!dialog) {
                (*handle)->doEnterAction();
                return;
            }
            // Added before show, so no way of closing the prompt can slip past it; the slide-in
            // depends on this callback.
            dialog->addDialogDidHideCallback(thenEnter, 0);
            dialog->show(qv::stagekit::Dialog::TopLevel);
            trackOpen("dialog_privacy");
        }));
        return;
    }
    if (!canOpenRateApp()) {
        doEnterAction();
        return;
    }
    runAction(engine::CallFunc::create([handle, thenEnter] {
        if (!*handle) {
            return;
        }
        RateDialog* dialog = DialogFactory::createRateDialog();
        if (!dialog) {
            (*handle)->doEnterAction();
            return;
        }
        dialog->addDialogDidHideCallback(thenEnter, 0);
        dialog->show(qv::stagekit::Dialog::TopLevel);
        trackOpen("dialog_rate");
    }));
}

void MenuLayer::doEnterAction() {
    FORTARA_BREADCRUMB();
    // Makes a second call harmless: only a menu whose widgets are out slides in, so the slide and
    // the gift check are not repeated.
    if (!_widgetsOut) {
        return;
    }
    _widgetsOut = false;
    // The check follows the slide after a short delay. `false` means the dialog opens only if a
    // gift is due. Plain `this` is enough, since the action runs on the menu itself.
    engine::FiniteTimeAction* check = engine::Sequence::createWithTwoActions(
        engine::DelayTime::create(kGiftCheckDelaySeconds), engine::CallFunc::create([this] { openDailyGift(false); }));
    runAction(getTransitionBuilder().buildEnter(check));
}

bool MenuLayer::canOpenRateApp() {
    // Once the player has rated, the prompt does not come back, however much time has passed.
    if (qv::get<saved::Rated>()) {
        return false;
    }
    const std::int64_t now = engine::Clock::get().wallClockMicros() / kMicrosPerMinute;
    // A clock set back makes the difference negative, which counts as too early.
    return now - DataManager::getInstance().getTimeOpenGame() >= kRateAfterMinutes;
}

bool MenuLayer::canGetGiftReward() {
    const DataManager& store = DataManager::getInstance();
    // Exactly kGiftIntervalSeconds is not enough; it takes a second more. openDailyGift makes the
    // same comparison, so the two must change together.
    return store.getServerTime() - store.lastGiftTime > kGiftIntervalSeconds;
}

void MenuLayer::openDailyGift(bool force) {
    const DataManager& store = DataManager::getInstance();
    // Without gift information there is nothing to work out. The automatic check then stays
    // silent, while a tap, which passes `force`, gets a message.
    if (!store.hasDailyGiftInfo) {
        if (force) {
            PopupManager::getInstance().addPopupText(kGiftToastTag, kGiftErrorKey, windowCentre());
        }
        return;
    }
    const std::int64_t elapsed = store.getServerTime() - store.lastGiftTime;
    const bool due = elapsed > kGiftIntervalSeconds;
    // The badge is brought up to date even when no dialog follows.
    showNode(_giftNotification, due);
    // A tap opens the dialog before the gift is due as well; the elapsed time goes to the dialog
    // along with the claim callback.
    if (!due && !force) {
        return;
    }
    Handle handle = handle_;
    // The claim is answered by the server, possibly after the menu has been replaced.
    InfoDialog* dialog = DialogFactory::createDailyGiftDialog(elapsed, [handle](InfoDialog*) {
        if (MenuLayer* menu = *handle) {
            showNode(menu->_giftNotification, false);
        }
    });
    if (!dialog) {
        return;
    }
    dialog->show(qv::stagekit::Dialog::TopLevel);
    trackOpen("dialog_daily_reward");
}

void MenuLayer::onKeyReleased(engine::KeyCode code, engine::Event* event) {
    // Other keys go on to the remaining listeners untouched.
    if (code != engine::KeyCode::KEY_BACK) {
        return;
    }
    if (event) {
        // Keeps one press of the back key from being handled by another listener as well.
        event->stopPropagation();
    }
    onExitClicked();
}

// ---- moving on

void MenuLayer::trackOpen(const char* screen) { TrackHelper::getInstance().trackEventOpen(kTrackScreen, screen); }

bool MenuLayer::moveForward(std::function<engine::Scene*()> target, const char* screen) {
    // Once per slide: a second tap during the slide-out would push a second screen.
    if (_widgetsOut) {
        return false;
    }
    // Set before the slide starts and left set while the next scene is in front. doEnterAction
    // clears it when the menu comes back and slides in again.
    _widgetsOut = true;
    // Copied into a string because the action runs after this call has returned.
    std::string to = screen;
    // The target function runs at the end of the slide, so the next scene is not built at the
    // moment of the tap.
    runAction(getTransitionBuilder().buildExit(engine::CallFunc::create([target = std::move(target), to] {
        engine::Scene* next = target();
        if (!next) {
            qv::core::Logger::getSystemLogger().error("%s: no scene to open for %s", __PRETTY_FUNCTION__, to.c_str());
            return;
        }
        // Pushed, not replaced: the menu stays underneath, and popping the new scene brings it
        // back through its enter transition.
        engine::Director::getInstance()->pushScene(next);
        TrackHelper::getInstance().trackEventOpen(kTrackScreen, to);
    })));
    return true;
}

void MenuLayer::onStageClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    // Checked here as well as in moveForward, so that no question dialog opens over a slide
    // already under way.
    if (_widgetsOut) {
        return;
    }
    const bool resumable = qv::get<saved::RunSaved>();
    const std::uint64_t over = qv::get<saved::RunOver>();
    const int stage = playableStage(qv::get<saved::Stage>());
    // The resume question is worth asking only when a run is saved and not yet over; every other
    // combination starts a new run at once.
    if (over != 0 || !resumable) {
        startNewRun(stage);
        return;
    }
    Handle handle = handle_;
    // The two answers differ in timing. Resume waits until the dialog has hidden, while a new game
    // starts hiding it and begins the slide straight away. Both use the stage read at the tap.
    InfoDialog* question = DialogFactory::createQuestionDialog(
        kResumeTitleKey, true, kResumeKey,
        [handle, stage](InfoDialog* dialog) {
            // The slide waits for the question to be gone.
            dialog->addDialogDidHideCallback(
                [handle, stage](qv::stagekit::Dialog*) {
                    if (MenuLayer* menu = *handle) {
                        menu->resumeRun(stage);
                    }
                },
                0);
            dialog->hide();
        },
        kNewGameKey,
        [handle, stage](InfoDialog* dialog) {
            dialog->hide();
            if (MenuLayer* menu = *handle) {
                menu->startNewRun(stage);
            }
        });
    if (question) {
        question->show(qv::stagekit::Dialog::TopLevel);
    }
}

void MenuLayer::resumeRun(int stage) {
    // Goes straight to the battle without the map and resets nothing, so the saved run is still as
    // it was when the battle opens.
    moveForward([stage] { return GameLayer::scene(GameMode::Campaign, stage); }, "scene_game");
}

void MenuLayer::startNewRun(int stage) {
    // moveForward would refuse as well, but only after the lines below had wiped the saved run.
    // The check must stay ahead of them.
    if (_widgetsOut) {
        return;
    }
    qv::set<saved::SuperPowerLevel>(0);
    qv::set<saved::Amphibious>(false);
    qv::set<saved::BulletsInFlight>(1);
    Preferences::getInstance().resetData();
    // With the saved mark gone, the next tap on play no longer offers to resume, unless a run has
    // been saved in the meantime.
    qv::set<saved::RunSaved>(false);
    moveForward([stage] { return MapLayer::scene(stage); }, "scene_map");
}

void MenuLayer::onMultiplayerClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    // The lobby log-in below uses the Facebook account, so that session has to exist first.
    if (!FacebookManager::getInstance().isLoggedIn()) {
        askForSocialLogIn();
        return;
    }
    requestZoneLogIn(handle_);
}

void MenuLayer::askForSocialLogIn() {
    // The handle travels through the whole chain, from the confirm dialog to the Facebook log-in
    // to the zone log-in, because the menu may be gone before any of them answers.
    const Handle handle = handle_;
    LoginConfirmDialog* confirm = DialogFactory::createLoginConfirmDialog([handle](qv::stagekit::Dialog* dialog) {
        dialog->hide();
        FacebookManager::getInstance().logIn([handle](bool success, const std::string&) {
            if (!success) {
                // Uses nothing of the menu, so the message appears even if the menu has been
                // replaced meanwhile.
                PopupManager::getInstance().addPopupText(kSocialLogInFailedTag, "info_dialog_login_failed_key",
                                                         windowCentre());
                return;
            }
            requestZoneLogIn(handle);
        });
    });
    if (confirm) {
        confirm->show(qv::stagekit::Dialog::TopLevel);
    }
}

void MenuLayer::requestZoneLogIn(const Handle& handle) {
    // Works from the handle alone and never touches `this`, which lets the Facebook answer call it
    // after the menu is gone. Without a lobby the request is dropped silently.
    SmartfoxLayer* lobby = SmartfoxLayer::getInstance();
    if (!lobby) {
        return;
    }
    // Kept by the lobby until the next log-in request, which may come after the menu is gone.
    lobby->requestLoginZone(LoginType::Facebook, [handle](bool success) {
        if (MenuLayer* menu = *handle) {
            menu->onZoneLoggedIn(success);
        }
    });
}

void MenuLayer::onZoneLoggedIn(bool success) {
    if (!success) {
        if (InfoDialog* failed = DialogFactory::createLoginFailedDialog()) {
            failed->show(qv::stagekit::Dialog::TopLevel);
            trackOpen("dialog_login_fail");
        }
        return;
    }
    playClick();
    DataManager& store = DataManager::getInstance();
    // The mode and the master flag are written before the invite dialog opens, so that whatever it
    // leads to already finds them set.
    store.getGameInfo()->mode = GameMode::Companion;
    store.master = true;
    if (SmartfoxLayer* lobby = SmartfoxLayer::getInstance()) {
        lobby->showInviteFriendDialog();
    }
}

// ---- the other buttons

void MenuLayer::onLeaderboardClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    TrackHelper::getInstance().trackEventClick(kTrackScreen, "Leaderboard button");
    GameServices::getInstance().showHighscoresLeaderboard();
}

void MenuLayer::onExitClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    // The back key arrives here too, so the button and the key ask the same question.
    if (InfoDialog* dialog = DialogFactory::createExitDialog()) {
        dialog->show(qv::stagekit::Dialog::TopLevel);
        trackOpen("dialog_exit");
    }
}

void MenuLayer::onRateClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    // The wait is an action of the menu and blocks nothing; the store page opens when it ends.
    runAction(engine::Sequence::createWithTwoActions(
        engine::DelayTime::create(kRateDelaySeconds),
        engine::CallFunc::create([] { engine::UrlOpener::open(settings::FORTARA_STORE_PAGE); })));
}

void MenuLayer::onDailyGiftClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    TrackHelper::getInstance().trackEventClick(kTrackScreen, "Daily gift button");
    // `true` makes a tap answer every time: with the dialog, due or not, or with the error message
    // when there is no gift information.
    openDailyGift(true);
}

// The screens and dialogs these open come with their own work; the tap is already recorded
// and heard.

void MenuLayer::onAboutClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    // Like the other scene buttons, a tap during a slide still clicks but opens nothing, because
    // moveForward refuses it.
    moveForward([] { return AboutLayer::scene(); }, "scene_about");
}

void MenuLayer::onCoinShopClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    if (ShopDialog* shop = DialogFactory::createShopDialog()) {
        // The tab is chosen before show, so the shop appears on it at once. The dollar button
        // below differs only in its tab and tracking name.
        shop->showTabCoin();
        shop->show(qv::stagekit::Dialog::TopLevel);
        trackOpen("dialog_shop_coin");
    }
}

void MenuLayer::onDollarShopClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    if (ShopDialog* shop = DialogFactory::createShopDialog()) {
        shop->showTabDollar();
        shop->show(qv::stagekit::Dialog::TopLevel);
        trackOpen("dialog_shop_dollar");
    }
}

void MenuLayer::onHelpClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    moveForward([] { return HelpLayer::scene(); }, "scene_help");
}

void MenuLayer::onSettingClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    moveForward([] { return SettingsLayer::scene(); }, "scene_setting");
}

void MenuLayer::onAchievementClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    TrackHelper::getInstance().trackEventClick(kTrackScreen, "Achievement button");
    if (AchievementDialog* dialog = DialogFactory::createAchievementDialog()) {
        // Gives the dialog its way back to the menu, and has to be done before it is shown.
        dialog->setMenuLayer(this);
        dialog->show(qv::stagekit::Dialog::TopLevel);
        trackOpen("dialog_achievement");
    }
}

void MenuLayer::onTankUpgradeClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    if (TankUpgradeDialog* dialog = DialogFactory::createTankUpgradeDialog()) {
        dialog->show(qv::stagekit::Dialog::TopLevel);
        // The name comes from the dialog's own constant, so the open event here cannot drift from
        // the name the dialog declares.
        trackOpen(TankUpgradeDialog::kTrackScreen);
    }
}

void MenuLayer::onUserInfoClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    if (UserInfoDialog* profile = DialogFactory::createUserInfoDialog()) {
        profile->setMenuLayer(this);
        profile->show(qv::stagekit::Dialog::TopLevel);
        trackOpen("dialog_user_info");
    }
}

void MenuLayer::onCrateClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    // The crate scene is built after the slide-out, and the menu's badges are refreshed by resume
    // when the player returns.
    moveForward([] { return CrateLayer::scene(); }, "scene_crate");
}

}  // namespace fortara
