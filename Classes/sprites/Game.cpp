/*
 * Runs the battle screen: it reads the screen's layout, opens one stage as a level inside the
 * clipped battlefield, steps that level and keeps the side panels' texts current. Opening starts
 * in onNodeLoaded, once the layout's nodes are bound, and passes through openLevel, createLevel
 * and setupLevel. After that startGame opens the gate, and the end of its animation schedules
 * update, which drives the level in fixed steps until it has ended. A pass or a fail is reported
 * through callbacks, and it is for their owner to move to the next stage or call endGame. Campaign
 * progress goes to the saved preferences as it is made, while the stage number, the current level
 * and the pause flag are shared by nearly every method.
 */
#include "sprites/Game.h"

#include <new>
#include <string>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/RefPtr.h"
#include "engine/layout/LayoutReader.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/ClippingRectangleNode.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Text.h"
#include "Utils.h"
#include "iap/GStoreAssets.h"
#include "iap/IAPManager.h"
#include "iap/StoreEventListener.h"
#include "managers/Breadcrumb.h"
#include "managers/GameServices.h"
#include "managers/Preferences.h"
#include "online/DataManager.h"
#include "online/GameInfo.h"
#include "online/SmartfoxLayer.h"
#include "qv/core/Logger.h"
#include "qv/core/StringUtils.h"
#include "qv/stagekit/UiLayoutLoader.h"
#include "scenes/GateLayer.h"
#include "scenes/HUDLayer.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "services/AudioInterface.h"
#include "services/ServiceLocator.h"
#include "services/TrackHelper.h"
#include "sprites/PanelFitter.h"
#include "sprites/RecordCheck.h"
#include "sprites/level/Level.h"
#include "sprites/online/LevelCompanion.h"
#include "sprites/tanks/Player.h"

namespace fortara {

namespace {

// Binds `field` under its own name, through the screens' member rule.
#define FORTARA_GAME_BIND(field)                                                                            \
    if (bindLayoutMember(memberVariableName, #field, node, field, Game::kSourceFile, __func__, __LINE__)) { \
        return true;                                                                                        \
    }

// A stage outside the mode's range becomes the first stage of that range, not the nearest one: a
// number past the last duel stage gives the first duel stage.
std::int32_t clampStage(GameMode mode, std::int32_t stage) {
    if (mode == GameMode::PvP) {
        return stage < Game::kFirstDuelStage || stage > Game::kLastDuelStage ? Game::kFirstDuelStage : stage;
    }
    return stage < Game::kFirstStage || stage > Game::kLastStage ? Game::kFirstStage : stage;
}

// Modes without a start event of their own, GameMode::None among them, give an empty name.
const char* playEventName(GameMode mode) {
    switch (mode) {
        case GameMode::PvP:
            return "play_pvp_start";
        case GameMode::Companion:
            return "play_companion_start";
        case GameMode::Campaign:
            return "play_campaign_start";
        default:
            return "";
    }
}

// True when the text changed.
bool setText(engine::ui::Text* text, const std::string& value) {
    // An equal text is left alone and reported as unchanged, which lets callers skip refitting the
    // panels on the many steps where nothing moved.
    if (!text || text->getString() == value) {
        return false;
    }
    text->setString(value);
    return true;
}

void showNode(engine::Node* node, bool visible) {
    if (node) {
        node->setVisible(visible);
    }
}

// A local player tank: every one offline, online only the one this device steers.
bool isLocalPlayer(const Player* player, GameMode mode) {
    return !isOnlineMode(mode) || DataManager::getInstance().isMe(player);
}

}  // namespace

// ---- creation

Game* Game::create(HUDLayer* hud, GameMode mode, std::int32_t stage) {
    // A screen whose setup fails is deleted here, before autorelease, so no pool holds it. A good
    // one is returned autoreleased: the caller must add it to a tree or retain it.
    auto* game = new (std::nothrow) Game();
    if (!game) {
        return nullptr;
    }
    if (!game->initWithParams(hud, mode, stage)) {
        delete game;
        return nullptr;
    }
    game->autorelease();
    return game;
}

// The arguments are captured by value, so the loader can make the screen later, when the layout
// reader meets the class name.
Game::Loader* Game::createLoader(HUDLayer* hud, GameMode mode, std::int32_t stage) {
    return Loader::create([hud, mode, stage] { return Game::create(hud, mode, stage); });
}

void Game::registerLayoutLoaders(engine::NodeLoaderLibrary* library) {
    library->registerNodeLoader("ClippingRectangleNode", qv::ClippingRectangleNodeLoader::loader());
    library->registerNodeLoader(GateLayer::kClassName, GateLayer::createEmbeddedLoader());
}

// Makes the screen from its own layout file. The root is created with GameMode::None and the first
// stage, so openLevel makes a plain Level and leaves the saved campaign stage untouched. Null when
// the root cannot be read.
Game* Game::create(HUDLayer* hud, const engine::Size& size) {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithLayoutAndWidget);
    registerLayoutLoaders(library);
    library->registerNodeLoader(kClassName, createLoader(hud, GameMode::None, kFirstStage));
    Game* game = readLayoutRoot<Game>(library, kLayoutFile);
    if (game) {
        game->setContentSize(size);
    }
    return game;
}

Game::Game() = default;
Game::~Game() {
    // First of all: a start function still held by the lobby must see the screen gone.
    liveness_.reset();
    // A pre-match room opened after this screen has gone starts a battle of its own. The lobby
    // lives as long as the process.
    if (smartfox_) {
        smartfox_->setStartGameCallback({});
    }
}

// Sets up what does not need the layout: mode, stage number, lobby and wallet listener. The level
// itself waits for onNodeLoaded, because setupLevel measures nodes that are bound while the file
// is read.
bool Game::initWithParams(HUDLayer* hud, GameMode mode, std::int32_t stage) {
    engine::ui::Widget::init();
    level_ = nullptr;
    mode_ = mode;
    hud_ = hud;
    levelNo_ = clampStage(mode, stage);
    // Each new screen begins with the saved run-over flag cleared; endGame raises it again when a
    // campaign run is lost.
    setCampaignOver(false);
    DataManager& data = DataManager::getInstance();
    if (data.isModeOnline()) {
        smartfox_ = SmartfoxLayer::getInstance();
        if (smartfox_) {
            smartfox_->registerListener();
            // The lobby layer moves from its old parent to this screen. The extra reference keeps
            // it alive between the two, and leaving without cleanup keeps its running actions and
            // timers.
            engine::RefPtr<SmartfoxLayer> keep(smartfox_);
            smartfox_->removeFromParentAndCleanup(false);
            addChild(smartfox_);
        }
    }
    if (auto info = data.getGameInfo()) {
        info->mode = mode;
    }
    walletListener_ = std::make_unique<store::StoreEventListener>();
    // Changes of other wallet items are ignored, since the dollar balance is the one amount this
    // screen shows.
    walletListener_->setGoodBalanceChangedCallback([this](const std::string& itemId, std::int32_t, std::int32_t) {
        if (itemId == GStoreAssets::DollarItemId) {
            updateTextDollar();
        }
    });
    return true;
}

// ---- layout binding

bool Game::onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) {
    // Names meant for another target are declined. For this screen each bind below returns as soon
    // as its name matches, and a name that matches none ends in false.
    if (target != this) {
        return false;
    }
    FORTARA_GAME_BIND(widgetLeft_)
    FORTARA_GAME_BIND(widgetRight_)
    FORTARA_GAME_BIND(spriteBorder_)
    FORTARA_GAME_BIND(clipperBattlefield_)
    FORTARA_GAME_BIND(widgetBattlefield_)
    FORTARA_GAME_BIND(layerGate_)
    FORTARA_GAME_BIND(textTime_)
    FORTARA_GAME_BIND(textScore_)
    FORTARA_GAME_BIND(textPlayerLive_)
    FORTARA_GAME_BIND(textLevel_)
    FORTARA_GAME_BIND(textEnemyLeft_)
    FORTARA_GAME_BIND(flagBoss_)
    FORTARA_GAME_BIND(flagNormal_)
    FORTARA_GAME_BIND(widgetContent_)
    FORTARA_GAME_BIND(textMyPoint_)
    FORTARA_GAME_BIND(textEnemyPoint_)
    FORTARA_GAME_BIND(nodeLevel_)
    FORTARA_GAME_BIND(nodeScore_)
    FORTARA_GAME_BIND(nodePlayerLive_)
    FORTARA_GAME_BIND(nodeEnemyLeft_)
    FORTARA_GAME_BIND(nodeMyPoint_)
    FORTARA_GAME_BIND(nodeEnemyPoint_)
    FORTARA_GAME_BIND(menuAuto_)
    return false;
}

#undef FORTARA_GAME_BIND

void Game::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    // A file that embeds this screen's own file (the battle scene's) reports the same node loaded
    // once more: the stage is opened once.
    if (layoutLoaded_) {
        return;
    }
    // Set before the stage is opened, so a repeated report finds the flag up and cannot open a
    // second level.
    layoutLoaded_ = true;
    FORTARA_BREADCRUMB();
    openLevel(levelNo_);
    updateTextDollar();
    // A duel counts points, so the two point nodes take the place of stage, score, lives and
    // enemies left. Other modes keep the visibility the layout gave these nodes.
    if (mode_ == GameMode::PvP) {
        showNode(nodeLevel_, false);
        showNode(nodeScore_, false);
        showNode(nodePlayerLive_, false);
        showNode(nodeEnemyLeft_, false);
        showNode(nodeMyPoint_, true);
        showNode(nodeEnemyPoint_, true);
    }
    createMenuAuto();
    // openLevel has already called fitPanels, but with no panel remembered yet. The call after
    // these two lines is the first that knows both panels, so it must stay last.
    leftFitter_.remember(widgetLeft_);
    rightFitter_.remember(widgetRight_, true);
    fitPanels();
}

// Builds the auto-play switch in code and puts it into the menu from the layout. A missing picture
// is logged and replaced by empty sprites, so the toggle still has its two entries and the indexes
// keep their meaning.
void Game::createMenuAuto() {
    auto* cache = engine::SpriteFrameCache::getInstance();
    auto item = [cache](const char* frame) -> engine::MenuItem* {
        engine::SpriteFrame* picture = cache->getSpriteFrameByName(frame);
        if (!picture) {
            qv::core::Logger::getSystemLogger().error("%s: sprite frame %s missing", __PRETTY_FUNCTION__, frame);
            return engine::MenuItemSprite::create(engine::Sprite::create(), engine::Sprite::create());
        }
        return engine::MenuItemSprite::create(engine::Sprite::createWithSpriteFrame(picture),
                                              engine::Sprite::createWithSpriteFrame(picture));
    };
    auto* toggle = engine::MenuItemToggle::createWithCallback([this](engine::Ref*) { toggleAutoPlay(); },
                                                             {item(kCheckFrame), item(kUncheckFrame)});
    // Index 0 is the checked picture and stands for auto-play on, index 1 the unchecked one. The
    // order of the two items above must match this.
    toggle->setSelectedIndex(autoPlay_ ? 0 : 1);
    if (menuAuto_) {
        menuAuto_->removeAllChildren();
        menuAuto_->addChild(toggle);
    }
}

void Game::toggleAutoPlay() {
    if (AudioInterface* audio = ServiceLocator::getAudio()) {
        audio->playSoundEffect(SoundEffect::Steel);
    }
    autoPlay_ = !autoPlay_;
    updateAutoPlay();
}

// Hands the switch's state to the local players of the current level. setupLevel calls it as well,
// so a level opened later takes over the setting instead of starting with its own.
void Game::updateAutoPlay() {
    if (!level_) {
        return;
    }
    for (Player* player : level_->getPlayers()) {
        if (player && isLocalPlayer(player, mode_)) {
            player->setAutoPlay(autoPlay_);
        }
    }
}

// ---- texts

void Game::updateTextDollar() {
    FORTARA_BREADCRUMB();
    // The label bound as textScore_ shows the wallet's dollar balance; the player's score is not
    // written to it here or in updateGameInfo.
    const std::int32_t balance =
        IAPManager::getInstance().getItemBalance(std::string(GStoreAssets::DollarItemId));
    if (setText(textScore_, Utils::convertNumberToText(balance, true))) {
        fitPanels();
    }
}

void Game::setPanelTopInset(float points) {
    leftFitter_.setTopInset(points);
    rightFitter_.setTopInset(points);
    fitPanels();
}

void Game::fitPanels() {
    leftFitter_.fit();
    rightFitter_.fit();
}

// The first player is the one whose score is remembered in startGame and whose state
// savePlayerData stores. Null without a level or without players, so callers check it.
Player* Game::firstPlayer() const {
    if (!level_ || level_->getPlayers().empty()) {
        return nullptr;
    }
    return level_->getPlayers().front();
}

// Writes the level's numbers into the panels and refits them once at the end, and then only if
// some text changed. The |= matters: it evaluates its right side even when changed is already
// true, so every label is still updated, which || would not do.
void Game::updateGameInfo(Level* level) {
    if (!level) {
        return;
    }
    const auto& players = level->getPlayers();
    bool changed = false;
    if (mode_ == GameMode::PvP) {
        // A duel shows the time remaining and other modes the time played. The cast drops any
        // fraction, so 59.9 seconds show as 59.
        const int remaining = static_cast<int>(level->getRemainingTime());
        changed |= setText(textTime_, shownTime_.of(remaining, 0, [remaining] { return Utils::createTimeString(remaining); }));
        if (!players.empty() && players[0]) {
            const int point = players[0]->getPoint();
            changed |= setText(textMyPoint_, shownMyPoint_.of(point, 0, [point] { return qv::core::format("%d", point); }));
        }
        // The second player is checked separately because the list may hold a single one; the
        // label then keeps its last text.
        if (players.size() >= 2 && players[1]) {
            const int point = players[1]->getPoint();
            changed |=
                setText(textEnemyPoint_, shownEnemyPoint_.of(point, 0, [point] { return qv::core::format("%d", point); }));
        }
    } else {
        const int elapsed = static_cast<int>(level->getDuration());
        changed |= setText(textTime_, shownTime_.of(elapsed, 0, [elapsed] { return Utils::createTimeString(elapsed); }));
    }
    const int left = static_cast<int>(level->getNumberOfEnemiesLeft());
    const int total = static_cast<int>(level->getTotalEnemies());
    // The text depends on two numbers, so both are passed: 3 left of 20 gives "3/20".
    changed |= setText(textEnemyLeft_,
                       shownEnemyLeft_.of(left, total, [left, total] { return qv::core::format("%d/%d", left, total); }));
    if (!players.empty() && players[0]) {
        const int lives = players[0]->getLives();
        changed |= setText(textPlayerLive_, shownLives_.of(lives, 0, [lives] { return std::to_string(lives); }));
    }
    const auto stage = static_cast<std::int64_t>(level->getLevelNo());
    changed |= setText(textLevel_, shownLevel_.of(stage, 0, [stage] { return std::to_string(stage); }));
    if (changed) {
        fitPanels();
    }
}

// ---- the stage

void Game::openLevel(std::int32_t stage) {
    FORTARA_BREADCRUMB();
    // Only stages with a map are opened: the online settings' stage or a duel stage moved on
    // by changeLevelNext may lie outside the mode's range.
    levelNo_ = clampStage(mode_, stage);
    // When no level can be made, the level opened before stays in place, although levelNo_ and the
    // saved campaign stage have already moved. load detects this case by comparing pointers.
    Level* level = createLevel(levelNo_);
    if (mode_ == GameMode::Campaign) {
        qv::set<saved::Stage>(static_cast<std::uint64_t>(levelNo_));
    }
    if (level) {
        setupLevel(level);
    } else {
        qv::core::Logger::getSystemLogger().error("%s: stage %d has no level", __PRETTY_FUNCTION__, levelNo_);
    }
    // A boss stage is a multiple of kBossStageEvery up to and including kLastBossStage. Exactly
    // one of the two flags is shown.
    const bool boss = levelNo_ <= kLastBossStage && levelNo_ % kBossStageEvery == 0;
    showNode(flagBoss_, boss);
    showNode(flagNormal_, !boss);
    fitPanels();
}

// The mode decides the class of the level: the two online modes get a LevelCompanion, the rest a
// plain Level. Only the co-op one gets a handler for a player out of lives; a duel passes an empty
// one.
Level* Game::createLevel(std::int32_t stage) {
    switch (mode_) {
        case GameMode::Companion:
            // A co-op player out of lives goes on to the battle scene's callback when one is set.
            return LevelCompanion::create(stage, mode_, hud_, [this](Player* player) {
                if (playerNoLiveCallback_) {
                    const PlayerCallback copy = playerNoLiveCallback_;
                    copy(player);
                }
            });
        case GameMode::PvP:
            return LevelCompanion::create(stage, mode_, hud_, LevelCompanion::NoLivesCallback());
        default:
            return Level::create(stage, mode_, hud_);
    }
}

// Sizes the clip and the border to the battlefield, puts the level into the clip and then retires
// the level before it. Without a battlefield widget the screen's own size is used, and without a
// clip the level becomes a direct child.
void Game::setupLevel(Level* level) {
    const engine::Size field = widgetBattlefield_ ? widgetBattlefield_->getContentSize() : getContentSize();
    if (clipperBattlefield_) {
        const engine::Size clip(field.width - kBorderInset, field.height - kBorderInset);
        clipperBattlefield_->setContentSize(clip);
        clipperBattlefield_->setClippingRegion(engine::Rect(0.f, 0.f, clip.width, clip.height));
        clipperBattlefield_->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        if (engine::Node* parent = clipperBattlefield_->getParent()) {
            const engine::Size outer = parent->getContentSize();
            clipperBattlefield_->setPosition(engine::Vec2(outer.width * 0.5f, outer.height * 0.5f));
        }
    }
    if (spriteBorder_) {
        spriteBorder_->setContentSize(field);
        if (engine::Node* parent = spriteBorder_->getParent()) {
            const engine::Size outer = parent->getContentSize();
            spriteBorder_->setPosition(engine::Vec2(outer.width * 0.5f, outer.height * 0.5f));
        }
    }
    engine::RefPtr<Level> keep(level);
    if (clipperBattlefield_) {
        const engine::Size clip = clipperBattlefield_->getContentSize();
        const engine::Size size = level->getContentSize();
        // The level is stretched to fill the clip, each axis on its own: a clip 624 wide and a
        // level 416 wide give a scale of 1.5. An empty size is skipped, as it would divide by
        // zero.
        if (size.width > 0.f && size.height > 0.f) {
            level->setScaleX(clip.width / size.width);
            level->setScaleY(clip.height / size.height);
        }
        level->setPosition(engine::Vec2(clip.width * 0.5f, clip.height * 0.5f));
        clipperBattlefield_->addChild(level);
    } else {
        addChild(level);
    }
    if (level_ && level_ != level) {
        level_->removeFromParent();
    }
    // Must come before the two calls below: updateAutoPlay reads level_, and would otherwise set
    // the players of the level just removed.
    level_ = level;
    updateAutoPlay();
    updateGameInfo(level_);
}

void Game::playLevel(std::int32_t stage) {
    FORTARA_BREADCRUMB();
    // Offline modes ignore the call. Online, openLevel brings a stage outside the mode's range
    // back to the first one.
    if (!isOnlineMode(mode_)) {
        return;
    }
    levelNo_ = stage;
    openLevel(stage);
}

// Moves the number on, and in a campaign saves it and marks the stage open, but opens no level.
// After the last stage it wraps to the first.
void Game::changeLevelNext() {
    FORTARA_BREADCRUMB();
    levelNo_ = levelNo_ >= kLastStage ? kFirstStage : levelNo_ + 1;
    if (mode_ == GameMode::Campaign) {
        qv::set<saved::Stage>(static_cast<std::uint64_t>(levelNo_));
        qv::set<saved::StageOpen>(true, static_cast<std::uint64_t>(levelNo_));
    }
}

bool Game::isCampaignOver() { return qv::get<saved::RunOver>() != 0; }

void Game::setCampaignOver(bool over) { qv::set<saved::RunOver>(over ? 1u : 0u); }

void Game::savePlayerData() {
    FORTARA_BREADCRUMB();
    if (Player* player = firstPlayer()) {
        // Negative values are raised to 0 before the cast, because -1 turned into an unsigned
        // 64-bit number would be saved as 18446744073709551615.
        qv::set<saved::Lives>(static_cast<std::uint64_t>(std::max(0, player->getLives())));
        qv::set<saved::Score>(static_cast<std::uint64_t>(std::max(0, player->getScore())));
        qv::set<saved::SuperPowerLevel>(static_cast<std::uint64_t>(std::max(0, player->getSuperPowers())));
        qv::set<saved::Amphibious>(player->getAmphibious());
        qv::set<saved::BulletsInFlight>(static_cast<std::uint64_t>(std::max(0, player->getMaxActiveBullets())));
    }
    // The score is read back from the preferences, so without a player the last saved one is
    // submitted.
    GameServices::getInstance().submitScore(qv::get<saved::Score>());
}

// ---- the fixed step

void Game::update(float dt) {
    engine::ui::Widget::update(dt);
    if (!level_) {
        return;
    }
    // Frame time is saved up and spent in whole steps, and the rest is carried over. Were
    // kStepSeconds 0.02, a frame of 0.05 s would run two steps and leave 0.01 for the next.
    accumulator_ += dt;
    // Fetched again before every pass: a pass may replace the level.
    while (level_ && accumulator_ >= kStepSeconds) {
        // Held through its step: the step may replace it, which drops it from the clip.
        engine::RefPtr<Level> level(level_);
        level->update(kStepSeconds);
        // Takes level_ and not the held level, so that after a replacement the panels show the new
        // one.
        updateGameInfo(level_);
        accumulator_ -= kStepSeconds;
    }
    // The end is looked at once a frame, after all its steps have run, and on whichever level is
    // current by then.
    if (!level_ || level_->getState() != Level::Ended) {
        return;
    }
    if (level_->getDone()) {
        passLevel();
        return;
    }
    level_->endGame(false);
    releaseControls();
    setControlsVisible(false);
    runCallback(failGameCallback_);
}

// Runs a single step of exactly dt, past the accumulator and without looking at whether the level
// has ended.
void Game::execute(float dt) {
    if (!level_) {
        return;
    }
    level_->update(dt);
    updateGameInfo(level_);
}

void Game::runCallback(const Callback& callback) {
    if (callback) {
        // A copy: the callback may replace the screen's own while it runs.
        Callback copy = callback;
        copy();
    }
}

void Game::releaseControls() {
    if (hud_) {
        hud_->unfocus();
    }
}

void Game::setControlsVisible(bool visible) {
    if (hud_) {
        hud_->setVisible(visible);
    }
}

// ---- running the battle

void Game::startGame() {
    FORTARA_BREADCRUMB();
    unscheduleUpdate();
    paused_ = false;
    if (!level_) {
        return;
    }
    setControlsVisible(true);
    if (Player* player = firstPlayer()) {
        lastScore_ = player->getScore();
    }
    // The level is started before the update is scheduled, so its first step already finds a
    // started battle.
    openGate(kGateSeconds, engine::CallFunc::create([this] {
                 paused_ = false;
                 if (level_) {
                     level_->startGame();
                 }
                 scheduleUpdate();
             }));
    TrackHelper::getInstance().trackEventPlay(kTrackScreen, playEventName(mode_), levelNo_);
}

// What holds the battle still is taking update off the schedule; update itself does not read
// paused_. Time left in the accumulator is kept for resumeGame.
void Game::pauseGame() {
    FORTARA_BREADCRUMB();
    unscheduleUpdate();
    paused_ = true;
    if (level_) {
        level_->pauseGame();
    }
    releaseControls();
    setControlsVisible(false);
}

void Game::resumeGame() {
    FORTARA_BREADCRUMB();
    scheduleUpdate();
    paused_ = false;
    if (level_) {
        level_->resumeGame();
    }
    setControlsVisible(true);
}

// Raises the pause flag but leaves the update scheduled; a caller that wants the level to stand
// still has to stop it separately.
void Game::closeGate(float duration, engine::FiniteTimeAction* action) {
    FORTARA_BREADCRUMB();
    paused_ = true;
    if (layerGate_) {
        layerGate_->closeGate(duration, action);
    }
}

void Game::openGate(float duration, engine::FiniteTimeAction* action) {
    FORTARA_BREADCRUMB();
    // With no gate layer the method ends here and the action is not run, so whatever a caller puts
    // in it, such as the start of the level, depends on the gate being bound.
    if (!layerGate_) {
        return;
    }
    // The flag is lowered before the caller's action runs, so that action already sees an unpaused
    // screen and may pause it again.
    engine::FiniteTimeAction* unpause = engine::CallFunc::create([this] { paused_ = false; });
    layerGate_->openGate(duration, action ? static_cast<engine::FiniteTimeAction*>(
                                                engine::Sequence::createWithTwoActions(unpause, action))
                                          : unpause);
}

// Closes a won stage. The callback comes last, when the progress is saved and the controls are
// down, so its owner can move on to the next stage straight away.
void Game::passLevel() {
    FORTARA_BREADCRUMB();
    unscheduleUpdate();
    if (!level_) {
        return;
    }
    level_->endGame(true);
    releaseControls();
    setControlsVisible(false);
    if (mode_ == GameMode::Campaign) {
        setCampaignOver(false);
        savePlayerData();
        // A pass is recorded per stage and per difficulty, so the same stage won on another
        // difficulty is a separate entry.
        qv::set<saved::StagePassed>(true, static_cast<std::uint64_t>(levelNo_), qv::get<saved::ChosenDifficulty>());
    }
    runCallback(passGameCallback_);
}

// Ends the level as lost at a caller's request. Nothing is saved here: the run-over flag and the
// player's data are written by endGame.
void Game::failLevel() {
    if (level_) {
        level_->endGame(false);
    }
    releaseControls();
    setControlsVisible(false);
    runCallback(failGameCallback_);
}

// Closes the whole run, not just a stage: music, saved state, the game-over picture and then the
// end callback. Without a level it only stops the update and raises the pause flag, and the
// callback is not run.
void Game::endGame() {
    FORTARA_BREADCRUMB();
    unscheduleUpdate();
    paused_ = true;
    if (!level_) {
        return;
    }
    setControlsVisible(false);
    if (AudioInterface* audio = ServiceLocator::getAudio()) {
        audio->playBackgroundMusic(BackgroundMusic::GameOver, false);
    }
    if (mode_ == GameMode::Campaign) {
        setCampaignOver(true);
        DataManager::getInstance().setResetLive(true);
        savePlayerData();
    }
    // The picture rises, holds and fades; the callback follows the whole sequence on the
    // screen itself, so it runs even when the picture is missing.
    const engine::Size size = widgetContent_ ? widgetContent_->getContentSize() : getContentSize();
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(kGameOverFrame);
    if (frame && widgetContent_) {
        engine::Sprite* picture = engine::Sprite::createWithSpriteFrame(frame);
        // The picture's centre starts half a content height below the bottom edge and rises to the
        // middle: with a height of 640 it goes from -320 to 320.
        picture->setPosition(engine::Vec2(size.width / 2.f, -size.height / 2.f));
        widgetContent_->addChild(picture);
        picture->runAction(engine::Sequence::create(
            engine::MoveTo::create(kGameOverRiseSeconds, engine::Vec2(size.width / 2.f, size.height / 2.f)),
            engine::DelayTime::create(kGameOverHoldSeconds),
            engine::EaseSineIn::create(engine::FadeOut::create(kGameOverFadeSeconds)), engine::RemoveSelf::create()));
    } else {
        qv::core::Logger::getSystemLogger().error("%s: no game-over picture to show", __PRETTY_FUNCTION__);
    }
    // The wait is the sum of the picture's three phases, so a change to its sequence must be made
    // here too.
    runAction(engine::Sequence::create(
        engine::DelayTime::create(kGameOverRiseSeconds + kGameOverHoldSeconds + kGameOverFadeSeconds),
        engine::CallFunc::create([this] { runCallback(endGameCallback_); })));
}

// ---- stage state

nlohmann::json Game::save() const {
    nlohmann::json record = nlohmann::json::object();
    if (level_) {
        record["level"] = level_->save();
    }
    DataManager::getInstance().gameStateText = record.dump();
    return record;
}

bool Game::load(const nlohmann::json& record) {
    // Checked before the running level is replaced: a record that does not fit leaves it playing.
    RecordCheck check("state");
    // The key is checked first because indexing a const JSON object with a missing key is
    // undefined; the code below relies on it being there.
    bool fits = check.object(record) && check.child(record, "level");
    if (fits) {
        RecordCheck nested("state.level");
        // The running level knows its stage's bosses, which the new one is made with again.
        fits = level_ != nullptr ? level_->checkLoad(record["level"], nested)
                                 : Level::checkRecord(record["level"], nested, isOnlineMode(mode_));
        check.adopt(nested);
    }
    if (!fits) {
        qv::core::Logger::getSystemLogger().warn("%s: %s; record refused, the running level plays on",
                                                 __PRETTY_FUNCTION__, check.fault().c_str());
        return false;
    }
    // A copy taken before the level is replaced, so the data outlives whatever the caller's
    // reference points into.
    const nlohmann::json levelRecord = record["level"];
    Level* before = level_;
    // The update is stopped while levels are swapped. resumeGame follows whether or not the new
    // level loaded, so the controls come back either way.
    pauseGame();
    openLevel(levelNo_);
    // The old pointer is compared but not followed, since openLevel may have freed it. Equal
    // pointers mean no new level was made. A false from here differs from the refusal above: the
    // running level may already have been replaced.
    const bool loaded = level_ != nullptr && level_ != before && level_->load(levelRecord);
    resumeGame();
    return loaded;
}

}  // namespace fortara
