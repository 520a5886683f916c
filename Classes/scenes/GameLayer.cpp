#include "scenes/GameLayer.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

#include "dialogs/ChooseItemCompanionDialog.h"
#include "dialogs/ChooseItemDialog.h"
#include "dialogs/ConfirmExitMatchDialog.h"
#include "dialogs/CustomDialog.h"
#include "dialogs/DialogFactory.h"
#include "dialogs/InfoDialog.h"
#include "dialogs/ReviveCompanionDialog.h"
#include "dialogs/ReviveDialog.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Widget.h"
#include "managers/Breadcrumb.h"
#include "managers/PlatformAgent.h"
#include "managers/PopupManager.h"
#include "managers/Preferences.h"
#include "online/DataManager.h"
#include "online/GameInfo.h"
#include "online/SmartfoxLayer.h"
#include "qv/core/Logger.h"
#include "qv/stagekit/BackButtonComponent.h"
#include "qv/stagekit/Console.h"
#include "scenes/GateLayer.h"
#include "scenes/HUDLayer.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "scenes/ListLayer.h"
#include "scenes/PauseLayer.h"
#include "scenes/ResultCompanionLayer.h"
#include "scenes/ResultLayer.h"
#include "scenes/ResultPvPLayer.h"
#include "services/AudioInterface.h"
#include "services/ClickSound.h"
#include "services/ConfigDefaults.h"
#include "services/ConfigInterface.h"
#include "services/InterstitialAdComponent.h"
#include "services/RewardedVideoAdComponent.h"
#include "services/ServiceLocator.h"
#include "services/TrackHelper.h"
#include "sprites/Bonus.h"
#include "sprites/Game.h"
#include "sprites/bosses/BossManager.h"
#include "sprites/level/Level.h"

namespace fortara {

namespace {

constexpr LayoutSelector<GameLayer> kSelectors[] = {
    {"GameLayer::onPauseClicked", &GameLayer::onPauseClicked},
    {"GameLayer::onItemClicked", &GameLayer::onItemClicked},
    {"GameLayer::onDownloadClicked", &GameLayer::onDownloadClicked},
};

struct ControlSelector {
    const char* name;
    void (GameLayer::*handler)(engine::Ref*, int);
};

constexpr ControlSelector kControlSelectors[] = {
    {"onPassClicked", &GameLayer::onPassClicked},
    {"onBonusClicked", &GameLayer::onBonusClicked},
    {"onAdToggleClicked", &GameLayer::onAdToggleClicked},
    {"onFailClicked", &GameLayer::onFailClicked},
};

// Binds `field` under its own name, through the screens' member rule.
#define FORTARA_GAME_LAYER_BIND(field)                                                                            \
    if (bindLayoutMember(memberVariableName, #field, node, field, GameLayer::kSourceFile, __func__, __LINE__)) { \
        return true;                                                                                              \
    }

void showNode(engine::Node* node, bool visible) {
    if (node) {
        node->setVisible(visible);
    }
}

void setSize(engine::Node* node, const engine::Size& size) {
    if (node) {
        node->setContentSize(size);
    }
}

// The battle screen from its own layout file, as the battle screen's file has it read; a bare
// screen when that file cannot be read.
Game* readBattleScreen(HUDLayer* hud, GameMode mode, int stage) {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithLayoutAndWidget);
    Game::registerLayoutLoaders(library);
    library->registerNodeLoader(Game::kClassName, Game::createLoader(hud, mode, stage));
    if (Game* game = readLayoutRoot<Game>(library, Game::kLayoutFile)) {
        return game;
    }
    qv::core::Logger::getSystemLogger().error("%s: \"%s\" gave no battle screen; a bare one instead",
                                              __PRETTY_FUNCTION__, Game::kLayoutFile);
    return Game::create(hud, mode, stage);
}

// The pause panel from its own layout file; a bare panel when that file cannot be read.
PauseLayer* readPausePanel() {
    if (PauseLayer* panel = PauseLayer::node()) {
        return panel;
    }
    return PauseLayer::create();
}

engine::Vec2 windowCentre() {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    return {window.width * 0.5f, window.height * 0.5f};
}

}  // namespace

// ---- building

engine::Scene* GameLayer::scene(GameMode mode, int stage) {
    return sceneHolding(openNode(mode, stage), kRootTag);
}

GameLayer* GameLayer::openNode(GameMode mode, int stage) {
    return readScene(mode, stage, [mode](HUDLayer* hud) { return GameLayer::create(hud, mode); });
}

GameLayer* GameLayer::readScene(GameMode mode, int stage, const SceneMaker& makeScene) {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithLayoutAndWidget);
    // A failed initialisation leaves the battle without controls.
    HUDLayer* hud = HUDLayer::create();
    Game::registerLayoutLoaders(library);
    library->registerNodeLoader(kClassName, Loader::create([hud, makeScene] { return makeScene(hud); }));
    library->registerNodeLoader(Game::kClassName,
                                Game::Loader::create([hud, mode, stage] { return readBattleScreen(hud, mode, stage); }));
    library->registerNodeLoader(PauseLayer::kClassName, PauseLayer::Loader::create([] { return readPausePanel(); }));
    return readLayoutRoot<GameLayer>(library, kLayoutFile);
}

GameLayer* GameLayer::create(HUDLayer* hud, GameMode mode) {
    auto* layer = new (std::nothrow) GameLayer();
    if (!layer) {
        return nullptr;
    }
    if (!layer->initWithParams(hud, mode)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool GameLayer::initWithParams(HUDLayer* hud, GameMode mode) {
    // The screen base's result is not what decides: the battle runs without its console too.
    SceneBase::init();
    mode_ = mode;
    hud_ = hud;
    if (hud_) {
        addChild(hud_, kHudZOrder);
    }
    if (auto* back = qv::BackButtonComponent::create([this] { onBackKey(); })) {
        addComponent(back);
    }
    if (mode != GameMode::None) {
        interstitialAdComponent_ = InterstitialAdComponent::create(AdsInterface::AdSpaceId::EndGameInterstitial);
        if (interstitialAdComponent_) {
            interstitialAdComponent_->setScreenName(kTrackScreen);
            addComponent(interstitialAdComponent_);
        }
        rewardedAdComponent_ = RewardedVideoAdComponent::create(AdsInterface::AdSpaceId::InGameVideo,
                                                                 RewardedVideoAdComponent::AdMode::Interval);
        if (rewardedAdComponent_) {
            rewardedAdComponent_->setScreenName(kTrackScreen);
            addComponent(rewardedAdComponent_);
        }
    }
    return true;
}

// ---- layout binding

bool GameLayer::onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) {
    if (target != this) {
        return false;
    }
    FORTARA_GAME_LAYER_BIND(spriteTop_)
    FORTARA_GAME_LAYER_BIND(buttonPause_)
    FORTARA_GAME_LAYER_BIND(buttonBack_)
    FORTARA_GAME_LAYER_BIND(widgetLeft_)
    FORTARA_GAME_LAYER_BIND(widgetRight_)
    FORTARA_GAME_LAYER_BIND(widgetGame_)
    FORTARA_GAME_LAYER_BIND(layerPause_)
    FORTARA_GAME_LAYER_BIND(buttonDownload_)
    FORTARA_GAME_LAYER_BIND(buttonBonus_)
    FORTARA_GAME_LAYER_BIND(buttonAd_)
    FORTARA_GAME_LAYER_BIND(buttonPass_)
    FORTARA_GAME_LAYER_BIND(buttonFail_)
    FORTARA_GAME_LAYER_BIND(_buttonItem)
    return false;
}

#undef FORTARA_GAME_LAYER_BIND

engine::SEL_MenuHandler GameLayer::onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

engine::SEL_CCControlHandler GameLayer::onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) {
    if (target != this || !selectorName) {
        return nullptr;
    }
    for (const ControlSelector& entry : kControlSelectors) {
        if (layoutSelectorName(entry.name) == selectorName) {
            return static_cast<engine::SEL_CCControlHandler>(entry.handler);
        }
    }
    return nullptr;
}

void GameLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    FORTARA_BREADCRUMB();
    // Saved item 24 as the screen base wrote it at this scene's creation: the build's flag.
    const bool developer = qv::get<saved::DeveloperMode>();
    for (engine::Node* button : {static_cast<engine::Node*>(buttonFail_), static_cast<engine::Node*>(buttonBonus_),
                                 static_cast<engine::Node*>(buttonPass_), static_cast<engine::Node*>(buttonAd_)}) {
        showNode(button, developer);
    }
    layOutPanels();
    if (layerPause_) {
        layerPause_->setVisible(false);
        layerPause_->setBackMenuClickedCallback([this] { backToMenu(); });
        layerPause_->setPlayClickedCallback([this] { resumeGame(); });
    }
    pauseTransition_.addLeft(layerPause_ ? layerPause_->getLeftPanelWidget() : nullptr, sideWidth_)
        .setDuration(kSlideSeconds)
        .prepare();
    renderBackground(this);
    setOutcomeCallbacks();
    const bool online = DataManager::getInstance().isModeOnline();
    showNode(buttonBack_, online);
    showNode(buttonPause_, !online);
    // Only the instant-app edition offers the full game; a full-edition player never sees it.
    showNode(buttonDownload_, PlatformAgent::isInstantApp());
}

void GameLayer::placeAtSceneX(engine::Node* panel, float sceneX) const {
    engine::Node* parent = panel ? panel->getParent() : nullptr;
    if (!parent) {
        return;
    }
    const float leftEdge = sceneX + panel->getAnchorPoint().x * panel->getContentSize().width;
    const engine::Vec2 at = parent->convertToNodeSpace(convertToWorldSpace(engine::Vec2(leftEdge, 0.f)));
    panel->setPositionX(at.x);
}

void GameLayer::layOutPanels() {
    // The file is authored at the design size: the scene spans the window, and the members the
    // file placed by percent follow it.
    setContentSize(engine::Director::getInstance()->getWinSize());
    for (engine::Node* child : getChildren()) {
        if (auto* widget = dynamic_cast<engine::ui::Widget*>(child)) {
            widget->updateSizeAndPosition(getContentSize());
        }
    }
    GateLayer* gate = widgetGame_ ? widgetGame_->getGateLayer() : nullptr;
    const engine::Size gateSize = gate ? gate->getGateSize() : engine::Size();
    sideWidth_ = (getContentSize().width - gateSize.width) * 0.5f;
    const engine::Size panel(sideWidth_, gateSize.height);
    engine::Node* gameLeft = widgetGame_ ? widgetGame_->getLeftPanelWidget() : nullptr;
    engine::Node* gameRight = widgetGame_ ? widgetGame_->getRightPanelWidget() : nullptr;
    setSize(widgetLeft_, panel);
    setSize(widgetRight_, panel);
    setSize(layerPause_ ? layerPause_->getLeftPanelWidget() : nullptr, panel);
    setSize(gameLeft, panel);
    setSize(gameRight, panel);
    // The battle screen is laid out at the design width and centred: its side panels go to the
    // frame's edges, whatever width the frame has, before their pieces are fitted into them.
    placeAtSceneX(gameLeft, 0.f);
    placeAtSceneX(gameRight, getContentSize().width - sideWidth_);
    if (widgetGame_) {
        widgetGame_->fitPanels();
    }

    // The banner keeps its room only in the instant-app edition; the field gives it that height.
    engine::Size banner;
    if (spriteTop_ && PlatformAgent::isInstantApp()) {
        banner = spriteTop_->getContentSize();
    }
    setSize(spriteTop_, banner);
    if (widgetGame_) {
        widgetGame_->setPanelTopInset(banner.height);
    }
    engine::Node* field = widgetGame_ ? widgetGame_->getWidgetBattleField() : nullptr;
    if (field && gateSize.height > 0.f) {
        field->setScale((gateSize.height - banner.height) / gateSize.height);
        // Scaled about its centre the field would still reach under the banner by half the
        // banner's height: it moves down by that much and fills the room below the banner.
        field->setPositionY(field->getPositionY() - banner.height * 0.5f);
    }

    getTransitionBuilder()
        .addLeft(widgetLeft_, sideWidth_)
        .addRight(widgetRight_, sideWidth_)
        .addLeft(gameLeft, sideWidth_)
        .addRight(gameRight, sideWidth_)
        .setDuration(kSlideSeconds)
        .prepare();
}

// ---- entering and leaving

void GameLayer::onEnterTransitionDidFinish() {
    FORTARA_BREADCRUMB();
    SceneBase::onEnterTransitionDidFinish();
    resetOutcome();
    // Every entry, the next stage's after a result too, refuses pause and the back key until its
    // slide-in is over: a pause then would slide the panels against the entry and leave the
    // stage unstarted.
    started_ = false;
    runAction(getTransitionBuilder().buildEnter(engine::CallFunc::create([this] {
        started_ = true;
        if (widgetGame_) {
            widgetGame_->startGame();
        }
    })));
}

void GameLayer::onExit() {
    FORTARA_BREADCRUMB();
    // The children leave first: the pause panel asks for the music back, which is then stopped.
    SceneBase::onExit();
    if (AudioInterface* audio = ServiceLocator::getAudio()) {
        audio->stopAllSoundEffects();
        audio->stopBackgroundMusic();
    }
}

void GameLayer::resume() {
    FORTARA_BREADCRUMB();
    SceneBase::resume();
}

// ---- pause and resume

bool GameLayer::canTogglePause() const {
    if (!widgetGame_ || !started_ || leaving_ || isStageEnding()) {
        return false;
    }
    const GateLayer* gate = widgetGame_->getGateLayer();
    return !gate || gate->getGateState() != GateLayer::Moving;
}

void GameLayer::pauseGame() {
    FORTARA_BREADCRUMB();
    if (!canTogglePause() || widgetGame_->isGamePaused()) {
        return;
    }
    widgetGame_->pauseGame();
    widgetGame_->closeGate(kGateSeconds, nullptr);
    showNode(layerPause_, true);
    runAction(engine::Spawn::createWithTwoActions(getTransitionBuilder().buildExit(nullptr),
                                                  pauseTransition_.buildEnter(nullptr)));
    showNode(hud_, false);
    showNode(buttonDownload_, false);
}

void GameLayer::resumeGame() {
    FORTARA_BREADCRUMB();
    if (!canTogglePause() || !widgetGame_->isGamePaused()) {
        return;
    }
    widgetGame_->openGate(kGateSeconds, engine::CallFunc::create([this] {
        if (widgetGame_) {
            widgetGame_->resumeGame();
        }
    }));
    engine::FiniteTimeAction* hidePanel = engine::CallFunc::create([this] { showNode(layerPause_, false); });
    runAction(engine::Spawn::createWithTwoActions(pauseTransition_.buildExit(hidePanel),
                                                  getTransitionBuilder().buildEnter(nullptr)));
    showNode(hud_, true);
    showNode(buttonDownload_, PlatformAgent::isInstantApp());
}

void GameLayer::onBackKey() {
    if (widgetGame_ && widgetGame_->isGamePaused()) {
        resumeGame();
    } else {
        pauseGame();
    }
}

void GameLayer::backToMenu() {
    // Once: a second tap or the back key during the slide would pop the screen under this one.
    if (leaving_) {
        return;
    }
    leaving_ = true;
    if (SmartfoxLayer* lobby = SmartfoxLayer::getInstance()) {
        lobby->requestLeaveRoom(SmartfoxLayer::LeaveRoomCallback{});
        lobby->requestUpdateUserState(UserState::Idle);
    }
    if (auto info = DataManager::getInstance().getGameInfo()) {
        info->mode = GameMode::Campaign;
    }
    if (widgetGame_) {
        widgetGame_->savePlayerData();
    }
    engine::FiniteTimeAction* pop = engine::CallFunc::create([] { engine::Director::getInstance()->popScene(); });
    runAction(engine::Spawn::createWithTwoActions(getTransitionBuilder().buildExit(pop),
                                                  pauseTransition_.buildExit(nullptr)));
}

// ---- buttons

void GameLayer::onPauseClicked() {
    FORTARA_BREADCRUMB();
    if (isStageEnding()) {
        return;
    }
    playClick();
    if (!DataManager::getInstance().isModeOnline()) {
        pauseGame();
        return;
    }
    if (leaving_) {
        return;
    }
    if (ConfirmExitMatchDialog* dialog = DialogFactory::createConfirmExitMatchDilalog()) {
        dialog->show(CustomDialog::TopLevel);
    }
}

void GameLayer::onItemClicked() {
    FORTARA_BREADCRUMB();
    if (isStageEnding()) {
        return;
    }
    playClick();
    if (Preferences::getInstance().getBoughtBonuses().empty()) {
        PopupManager::getInstance().addPopupText(kBonusToastTag, kNoBonusLeftKey, windowCentre());
        return;
    }
    // An online match goes on under its picker; a single-player battle pauses under its own.
    if (DataManager::getInstance().isModeOnline()) {
        if (ChooseItemCompanionDialog* picker = ChooseItemCompanionDialog::openNode(widgetGame_)) {
            picker->show(CustomDialog::TopLevel);
        }
    } else if (ChooseItemDialog* picker = ChooseItemDialog::openNode(widgetGame_)) {
        picker->show(qv::stagekit::Dialog::TopLevel);
    }
}

void GameLayer::onDownloadClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    if (getActionByTag(kInstallRequestTag)) {
        return;  // the earlier tap's request has not run yet
    }
    engine::CallFunc* request = engine::CallFunc::create([] { PlatformAgent::showInstallPrompt(); });
    request->setTag(kInstallRequestTag);
    runAction(request);
}

void GameLayer::onPassClicked(engine::Ref*, int) {
    FORTARA_BREADCRUMB();
    if (widgetGame_ && !isStageEnding()) {
        widgetGame_->passLevel();
    }
}

void GameLayer::onFailClicked(engine::Ref*, int) {
    FORTARA_BREADCRUMB();
    if (widgetGame_ && !isStageEnding()) {
        widgetGame_->failLevel();
    }
}

void GameLayer::onAdToggleClicked(engine::Ref*, int) { FORTARA_BREADCRUMB(); }

void GameLayer::onBonusClicked(engine::Ref*, int) {
    FORTARA_BREADCRUMB();
    showBonusList();
}

void GameLayer::showBonusList() {
    // One list at a time: the removal by tag after a choice would take only one of two.
    if (getChildByTag(kBonusListTag)) {
        return;
    }
    ListLayer* list = ListLayer::create();
    if (!list) {
        qv::core::Logger::getSystemLogger().error("%s: the bonus list could not be made", __PRETTY_FUNCTION__);
        return;
    }
    for (const BonusDebugEntry& entry : BonusDebugEntries) {
        const BonusType type = entry.type;
        list->addTest(entry.label, [this, type] {
            Bonus* bonus = spawnBonus(type);
            Level* level = widgetGame_ ? widgetGame_->getLevel() : nullptr;
            if (bonus && level) {
                level->addBonus(bonus);
            }
            runAction(engine::Sequence::create(engine::DelayTime::create(kBonusListRemoveSeconds),
                                               engine::CallFunc::create([this] { removeChildByTag(kBonusListTag, true); })));
        });
    }
    addChild(list, kBonusListZOrder, kBonusListTag);
}

Bonus* GameLayer::spawnBonus(BonusType type) {
    FORTARA_BREADCRUMB();
    const int first = std::rand();
    const int second = std::rand();
    const float x = static_cast<float>((first % kBonusGridCells + 1) * kBonusGridStep);
    const float y = static_cast<float>((second % kBonusGridCells + 1) * kBonusGridStep);
    Bonus* bonus = Bonus::create(type);
    if (!bonus) {
        return nullptr;
    }
    bonus->setPosition(engine::Vec2(x, y));
    bonus->setActive(true);
    bonus->setVisible(false);
    return bonus;
}

// ---- the end of a stage

namespace {

// Runs the wrapped action on its first call only; every later call does nothing.
std::function<void()> runOnce(std::function<void()> action) {
    auto pending = std::make_shared<std::function<void()>>(std::move(action));
    return [pending] {
        if (!*pending) {
            return;
        }
        std::function<void()> run = std::move(*pending);
        *pending = nullptr;
        run();
    };
}

const char* endEventName(GameMode mode, bool won) {
    switch (mode) {
        case GameMode::PvP:
            return won ? "play_pvp_win" : "play_pvp_lose";
        case GameMode::Companion:
            return won ? "play_companion_win" : "play_companion_lose";
        case GameMode::Campaign:
            return won ? "play_campaign_win" : "play_campaign_lose";
        default:
            return "";
    }
}

}  // namespace

bool GameLayer::isOnlineBattle(const Game* game) const {
    return game && isOnlineMode(game->getGameMode());
}

void GameLayer::setOutcomeCallbacks() {
    if (!widgetGame_) {
        return;
    }
    widgetGame_->setPassGameCallback([this] { passGame(); });
    widgetGame_->setFailGameCallback([this] { failGame(); });
    widgetGame_->setEndGameCallback([this] { endGame(); });
    // A co-op player out of lives is no outcome of the stage: the match goes on.
    widgetGame_->setPlayerNoLiveCallback([this](Player*) {
        if (!isStageEnding()) {
            showRevive(widgetGame_);
        }
    });
}

void GameLayer::resetOutcome() {
    outcome_ = Outcome::None;
    stopAllActionsByTag(kEndOfStageTag);
}

void GameLayer::passGame() {
    // The first report of a stage's end decides; later ones find the outcome taken.
    if (isStageEnding()) {
        return;
    }
    outcome_ = Outcome::Ending;
    showResult(widgetGame_);
}

void GameLayer::failGame() {
    // A lost level reports itself on every frame until something pauses the battle.
    if (isStageEnding()) {
        return;
    }
    if (isOnlineBattle(widgetGame_)) {
        outcome_ = Outcome::Ending;
        showResult(widgetGame_);
        return;
    }
    outcome_ = Outcome::Reviving;
    showRevive(widgetGame_);
}

void GameLayer::endGame() {
    // The game over that follows an offer closed without a revive.
    if (outcome_ == Outcome::Ending) {
        return;
    }
    outcome_ = Outcome::Ending;
    showResult(widgetGame_);
}

void GameLayer::showResult(Game* game) {
    FORTARA_BREADCRUMB();
    if (!game) {
        return;
    }
    // The gate closes only from open: a second call while it closes or stays closed is dropped
    // with its follow-up, so one stage end pushes one result scene.
    if (isOnlineBattle(game)) {
        game->closeGate(kGateSeconds, engine::CallFunc::create([this, game] {
            runAction(getTransitionBuilder().buildExit(engine::CallFunc::create([this, game] {
                trackEndGame();
                pushOnlineResult(game);
            })));
        }));
        return;
    }
    const Level* level = game->getLevel();
    const BossManager* bosses = level ? level->getBossManager() : nullptr;
    const bool boss = bosses && !bosses->getListBoss().empty();
    std::function<void()> pushResult = [this, game] {
        trackEndGame();
        engine::Scene* result = ResultLayer::scene(game);
        if (!result) {
            qv::core::Logger::getSystemLogger().error("%s: \"%s\" gave no result scene", __PRETTY_FUNCTION__,
                                                      ResultLayer::kLayoutFile);
            return;
        }
        engine::Director::getInstance()->pushScene(result);
    };
    engine::Action* wait = engine::Sequence::createWithTwoActions(
        engine::DelayTime::create(boss ? kBossResultWaitSeconds : kResultWaitSeconds),
        engine::CallFunc::create([this, game, pushResult] {
            game->closeGate(kGateSeconds, engine::CallFunc::create([this, pushResult] {
                engine::Action* slide = getTransitionBuilder().buildExit(
                    engine::CallFunc::create([this, pushResult] { showAdEndGame(pushResult); }));
                slide->setTag(kEndOfStageTag);
                runAction(slide);
            }));
        }));
    wait->setTag(kEndOfStageTag);
    runAction(wait);
}

void GameLayer::pushOnlineResult(Game* game) {
    const bool duel = game->getGameMode() == GameMode::PvP;
    if (!duel && game->getGameMode() != GameMode::Companion) {
        return;
    }
    engine::Scene* result = duel ? ResultPvPLayer::scene(game) : ResultCompanionLayer::scene(game);
    if (!result) {
        qv::core::Logger::getSystemLogger().error("%s: \"%s\" gave no result scene", __PRETTY_FUNCTION__,
                                                  duel ? ResultPvPLayer::kLayoutFile : ResultCompanionLayer::kLayoutFile);
        return;
    }
    engine::Director::getInstance()->pushScene(result);
}

void GameLayer::showAdEndGame(std::function<void()> done) {
    std::function<void()> finish = runOnce(std::move(done));
    // The instant-app edition shows no end-of-stage ad; a battle without components has none.
    if (PlatformAgent::isInstantApp() || !interstitialAdComponent_) {
        finish();
        return;
    }
    interstitialAdComponent_->setCallback(finish);
    std::int64_t cycle = ServiceLocator::getConfig()->getLong(config::remote::kInterstitialRewardedInterval);
    if (cycle == 0) {
        cycle = kDefaultAdCycle;
    }
    if (rewardedAdComponent_ && static_cast<std::int64_t>(adCounter_) % cycle == kVideoTurn) {
        // The component answers false inside showAd when no video shows: that answer is not
        // the video's end, the interstitial is tried and decides.
        struct VideoTry {
            bool insideShow = true;
            bool answeredInside = false;
        };
        auto attempt = std::make_shared<VideoTry>();
        rewardedAdComponent_->setCallback([attempt, finish](bool) {
            if (attempt->insideShow) {
                attempt->answeredInside = true;
                return;
            }
            finish();
        });
        const bool shown = rewardedAdComponent_->showAd();
        attempt->insideShow = false;
        if (shown) {
            ++adCounter_;
            if (attempt->answeredInside) {
                finish();
            }
            return;
        }
    }
    if (interstitialAdComponent_->showAd()) {
        ++adCounter_;
    }
}

void GameLayer::trackEndGame() {
    const Game* game = widgetGame_;
    const Level* level = game ? game->getLevel() : nullptr;
    const bool won = level && level->getDone();
    const GameMode mode = game ? game->getGameMode() : mode_;
    TrackHelper& track = TrackHelper::getInstance();
    track.trackEventPlay(kTrackScreen, endEventName(mode, won), game ? game->getLevelNo() : 0);
    track.trackEventOpen(kTrackScreen, kResultScreen);
}

void GameLayer::showRevive(Game* game) {
    FORTARA_BREADCRUMB();
    if (!game) {
        return;
    }
    if (PlatformAgent::isInstantApp()) {
        showInstantRevive(game);
        return;
    }
    if (game->getGameMode() == GameMode::Companion) {
        // Over the running match: the partner plays on. Without an offer the local tank stays
        // out, as after a declined one.
        if (ReviveCompanionDialog* offer = DialogFactory::createAskingReviveCompanionDialog(game)) {
            offer->show(CustomDialog::TopLevel);
        } else {
            qv::core::Logger::getSystemLogger().error("%s: no companion revive offer could be made", __PRETTY_FUNCTION__);
            game->playerNotRevive();
        }
        return;
    }
    ReviveDialog* offer = DialogFactory::createAskingReviveDialog(game);
    if (!offer) {
        // Without an offer the stage would stand lost behind its reports: it ends as game over.
        qv::core::Logger::getSystemLogger().error("%s: no revive offer could be made; game over", __PRETTY_FUNCTION__);
        game->endGame();
        return;
    }
    // The offer keeps the campaign-over item at 1 while it stands and a revive puts it back to
    // 0: then the stage goes on and its next outcome acts. After the timeout the game over
    // follows instead.
    constexpr int kHidePriority = 0;
    offer->addDialogDidHideCallback(
        [this](qv::stagekit::Dialog*) {
            if (outcome_ == Outcome::Reviving && !Game::isCampaignOver()) {
                outcome_ = Outcome::None;
            }
        },
        kHidePriority);
    offer->show(qv::stagekit::Dialog::TopLevel);
    TrackHelper::getInstance().trackEventOpen(kTrackScreen, kReviveScreen);
}

void GameLayer::showInstantRevive(Game* game) {
    InfoDialog* offer = DialogFactory::createInstantAsking4ReviveDialog(game);
    if (!offer) {
        qv::core::Logger::getSystemLogger().error("%s: no revive offer could be made; game over", __PRETTY_FUNCTION__);
        game->endGame();
        return;
    }
    // The offer closes only through its revive: the stage goes on and its next outcome acts.
    // The offer holds the scene: its hide may come while the scene is being taken down.
    constexpr int kHidePriority = 0;
    const engine::RefPtr<GameLayer> self(this);
    offer->addDialogDidHideCallback(
        [self](qv::stagekit::Dialog*) {
            if (self->outcome_ == Outcome::Reviving) {
                self->outcome_ = Outcome::None;
            }
        },
        kHidePriority);
    offer->show(qv::stagekit::Dialog::TopLevel);
}

bool GameLayer::shouldShowRateDialog() {
    if (PlatformAgent::isInstantApp()) {
        return false;
    }
    if (ServiceLocator::getConfig()->getLong(config::remote::kRatingReminderInterval) != adCounter_) {
        return false;
    }
    return engine::random_int(0, kRateDrawMax) < kRateDrawBelow;
}

}  // namespace fortara
