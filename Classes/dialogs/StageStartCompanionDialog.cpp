/*
 * Runs the room in which a host and a guest prepare a companion match. The host's changes go into
 * the game settings and the saved values, then drawLevel rebuilds the preview, stores its enemy
 * lists and sends them to the guest, whose onMapEvent checks the answer, stores it and redraws.
 * Lobby events arrive through slots that are released on exit. A start answer leads through
 * onStartGame to closeForStart, which opens the battle once the room has hidden. Callbacks that
 * can outlive the room hold self_ weakly, and DataManager's master flag decides which side may
 * act.
 */
#include "dialogs/StageStartCompanionDialog.h"

#include <new>
#include <utility>
#include <vector>

#include "constants/Boosters.h"
#include "constants/GameMode.h"
#include "constants/TankCatalogue.h"
#include "dialogs/components/StageInfoView.h"
#include "engine/director/Director.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "iap/IAPManager.h"
#include "managers/Breadcrumb.h"
#include "managers/PopupManager.h"
#include "managers/Preferences.h"
#include "online/DataManager.h"
#include "online/LobbySupport.h"
#include "online/PreMatchSlots.h"
#include "online/PreMatchStart.h"
#include "online/ServerConnector.h"
#include "online/SmartfoxLayer.h"
#include "qv/core/Logger.h"
#include "qv/stagekit/DialogManager.h"
#include "qv/stagekit/QVButton.h"
#include "scenes/GameLayer.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "scenes/MapLayer.h"
#include "sfs2x/data/SFSObject.h"
#include "services/ClickSound.h"
#include "services/TrackHelper.h"
#include "sprites/BigBonusItem.h"
#include "sprites/MultilingualButton.h"
#include "sprites/MultilingualText.h"
#include "sprites/level/Level.h"
#include "sprites/level/LevelRandom.h"

namespace fortara {

namespace {

using qv::stagekit::Dialog;
using Self = StageStartCompanionDialog;

// The arrows are menu items, which call their handlers themselves; the buttons take theirs
// armed as they are read.
constexpr MenuItemSelector<Self> kMenuSelectors[] = {
    {"onNextStageClicked", &Self::onNextStageClicked},
    {"onBackStageClicked", &Self::onBackStageClicked},
};
constexpr LayoutSelector<Self> kSelectors[] = {
    {"StageStartCompanionDialog::onDifficultyClicked", &Self::onDifficultyClicked},
    {"StageStartCompanionDialog::onInviteClicked", &Self::onInviteClicked},
    {"StageStartCompanionDialog::onReadyClicked", &Self::onReadyClicked},
    {"StageStartCompanionDialog::onStartClicked", &Self::onStartClicked},
    {"StageStartCompanionDialog::onStageClicked", &Self::onStageClicked},
};

// The booster row sits low in its holder, one item every 0.143 of its width from the left.
constexpr float kItemStepX = 0.143f;
constexpr float kItemY = 0.13f;
// The largest queue a stage makes: the hard total.
constexpr std::size_t kMaxQueue = static_cast<std::size_t>(Level::kHardTotal);

using Slots = PreMatchSlots<Self>;

// The map update, the companion room's own slot: known by type and room as the others are.
struct MapSlot {
    Self* room;
    void operator()(SmartfoxLayer::Params params) const { room->onMapEvent(params); }
};

const qv::core::Logger& logger() { return qv::core::Logger::getSystemLogger(); }

void setShown(engine::Node* node, bool shown) {
    if (node) {
        node->setVisible(shown);
    }
}

engine::Vec2 windowCentre() { return lobby_support::windowCentre(); }

std::int32_t localUserId() {
    const ServerConnector* connector = ServerConnector::GetInstance();
    return connector ? connector->myUserId : 0;
}

bool isTankKind(std::int32_t kind) { return kind >= 0 && static_cast<std::size_t>(kind) < TankCount; }

// Kept between rooms, so a later room's booster row continues the same random sequence instead of
// starting a new one.
std::unique_ptr<LevelRandom>& boosterGenerator() {
    static std::unique_ptr<LevelRandom> generator;
    return generator;
}

}  // namespace

// ---- building

StageStartCompanionDialog* StageStartCompanionDialog::create(std::shared_ptr<GameInfo> game) {
    auto* room = new (std::nothrow) StageStartCompanionDialog();
    if (!room) {
        return nullptr;
    }
    if (!room->initWithParams(std::move(game))) {
        delete room;
        return nullptr;
    }
    room->autorelease();
    return room;
}

StageStartCompanionDialog* StageStartCompanionDialog::openNode(std::shared_ptr<GameInfo> game) {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithWidget);
    // The lambda holds its own shared_ptr to the game, so the game stays alive until the layout
    // reader makes the room, whatever the caller does with its pointer.
    library->registerNodeLoader(kClassName, Loader::create([game] { return StageStartCompanionDialog::create(game); }));
    qv::registerButtonExLoader(*library);
    return readLayoutRoot<StageStartCompanionDialog>(library, kLayoutFile);
}

StageStartCompanionDialog::~StageStartCompanionDialog() {
    // Expires the weak pointers held by pending callbacks first, so one that fires from here on
    // finds no room. After a failed initWithParams self_ may still be empty, and the reset then
    // does nothing.
    self_.reset();
    releaseServerCallbacks();
}

bool StageStartCompanionDialog::initWithParams(std::shared_ptr<GameInfo> game) {
    if (!game || !DialogBase::init()) {
        return false;
    }
    // A shared box around the raw pointer: callbacks keep a weak_ptr to it and lock it before
    // touching the room, without adding a reference that would keep the dialog alive.
    self_ = std::make_shared<Self*>(this);
    game_ = std::move(game);
    setCancellable(true);
    stage_ = game_->level;
    qv::set<saved::Stage>(static_cast<std::uint64_t>(stage_));
    qv::set<saved::ChosenDifficulty>(game_->difficulty);
    forEachSettings([](GameInfo& settings) { settings.mode = GameMode::Companion; });
    // Made after the two saved values above are written, so the first drawing is left to
    // onNodeLoaded, when the layout members are bound. A write to the saved stage does not redraw;
    // code that changes stage_ calls drawLevel itself.
    observer_ = std::make_unique<qv::DataHandler>(qv::DataHandler::LowestPriority);
    observer_->setCallback(qv::DataHandler::SetCallback([this](qv::DataId id, const std::string&, const std::string&) {
        if (id == saved::ChosenDifficulty::id) {
            updateDifficulty();
            drawLevel();
        }
    }));
    return true;
}

// Runs the change on the room's game and again on the store's when that is a different object;
// with one shared object it runs once. A change written to just one of them would leave the room
// and the answers to the partner disagreeing.
void StageStartCompanionDialog::forEachSettings(const std::function<void(GameInfo&)>& change) {
    change(*game_);
    // The answers and the start read the store's game, which the lobby may have handed over
    // as a copy.
    const std::shared_ptr<GameInfo> stored = DataManager::getInstance().getGameInfo();
    if (stored && stored != game_) {
        change(*stored);
    }
}

// ---- drawing

Level* StageStartCompanionDialog::getPreview() const {
    if (!nodeMap_) {
        return nullptr;
    }
    for (engine::Node* child : nodeMap_->getChildren()) {
        if (auto* level = dynamic_cast<Level*>(child)) {
            return level;
        }
    }
    return nullptr;
}

engine::ui::Text* StageStartCompanionDialog::getTextBotNumber(int slot) const {
    engine::ui::Text* const texts[] = {textBotNumber0_, textBotNumber1_, textBotNumber2_, textBotNumber3_};
    return slot >= 0 && slot < kEnemySlots ? texts[slot] : nullptr;
}

engine::Scale9Sprite* StageStartCompanionDialog::getIconBot(int slot) const {
    engine::Scale9Sprite* const icons[] = {iconBot0_, iconBot1_, iconBot2_, iconBot3_};
    return slot >= 0 && slot < kEnemySlots ? icons[slot] : nullptr;
}

// Rebuilds the preview of stage_ from scratch, takes the enemy figures from that new level, stores
// them, and then sends a map answer if one is owed. The order matters: requestAnswerMapInfo reads
// the lists back from the store, so sending earlier would pass on those of the previous drawing.
void StageStartCompanionDialog::drawLevel() {
    FORTARA_BREADCRUMB();
    if (nodeMap_) {
        nodeMap_->removeAllChildren();
    }
    Level* preview = Level::create(stage_, GameMode::None, nullptr);
    // Holds the level to the end of the function even when there is no nodeMap_ to own it, because
    // its enemy figures are read further down.
    const engine::RefPtr<Level> keep(preview);
    if (preview && nodeMap_) {
        const engine::Size holder = nodeMap_->getContentSize();
        const engine::Size field = preview->getContentSize();
        if (field.width > 0.f) {
            // Fits the width alone and scales evenly: a holder 300 wide and a field 600 wide give
            // 0.5. A field without width would mean a division by zero, so it keeps its scale.
            preview->setScale(holder.width / field.width);
        }
        preview->setPosition(engine::Vec2(holder.width * 0.5f, holder.height * 0.5f));
        nodeMap_->addChild(preview);
    }
    DataManager& store = DataManager::getInstance();
    std::vector<std::int32_t> kinds;
    std::vector<std::int32_t> counts;
    for (int slot = 0; slot < kEnemySlots; ++slot) {
        const std::int32_t kind = preview ? preview->getEnemyIndex(slot) : 0;
        const std::int32_t count = preview ? preview->getEnemyCount(slot) : 0;
        kinds.push_back(kind);
        counts.push_back(count);
        if (engine::ui::Text* text = getTextBotNumber(slot)) {
            text->setString(std::to_string(count));
        }
        StageInfoView::showEnemyIcon(getIconBot(slot), slot, kind);
    }
    if (preview) {
        store.setEnemiesType(kinds);
        store.setEnemiesCount(counts);
    }
    // The flag is set for the host's first drawing, a difficulty change or a stage pick, and
    // cleared here so that other redraws do not send again.
    if (answerPending_ && store.master) {
        requestAnswerMapInfo();
        answerPending_ = false;
    }
    StageInfoView::showPassedMarks(stage_, checkEasy_, checkMedium_, checkHard_);
    StageInfoView::showCaption(textStage_, &stage_);
}

void StageStartCompanionDialog::updateDifficulty() { StageInfoView::showDifficulty(buttonDifficulty_); }

// Puts both panels into the state without a partner. updatePlayer must run after it, not before,
// or the partner's name and the start or ready button would be hidden again.
void StageStartCompanionDialog::updateView() {
    setStatus(true, kPrepareKey);
    setStatus(false, kPrepareKey);
    if (myName_) {
        myName_->setString(kYou);
    }
    setShown(friendName_, false);
    setShown(friendStatus_, false);
    setShown(friendButtonInvite_, true);
    setShown(buttonReady_, false);
    setShown(buttonStart_, false);
}

void StageStartCompanionDialog::setStatus(bool own, const std::string& key) {
    MultilingualText* status = own ? myStatus_ : friendStatus_;
    if (key == kReadyKey) {
        // For either panel, as the room has always done.
        friendReady_ = true;
    }
    PreMatchStart::showReadyState(status, key);
}

// Fills one panel, then sets the tanks and buttons for both sides from the master flag. A null
// user keeps the name as it was and an empty key keeps the status; the tanks and buttons are set
// regardless.
void StageStartCompanionDialog::updatePlayer(bool own, const std::shared_ptr<UserInfo>& user,
                                             const std::string& statusKey) {
    engine::ui::Text* name = own ? myName_ : friendName_;
    if (user && name) {
        name->setString(user->name);
        name->setVisible(true);
    }
    if (!statusKey.empty()) {
        setStatus(own, statusKey);
    }
    const bool host = DataManager::getInstance().master;
    // Both take the size the own tank was shown at.
    engine::Size tankSize;
    // Measured before dress swaps a frame, as the content size may change with it. A tank of 100
    // by 80 at scale 0.5 is shown at 50 by 40; a new frame of 200 by 100 then gets the scales 0.25
    // and 0.4.
    if (myTank_) {
        const engine::Size own = myTank_->getContentSize();
        tankSize = engine::Size(own.width * myTank_->getScaleX(), own.height * myTank_->getScaleY());
    }
    const auto dress = [&tankSize](engine::Sprite* tank, const char* frameName) {
        if (!tank) {
            return;
        }
        if (engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName)) {
            tank->setSpriteFrame(frame);
        }
        const engine::Size size = tank->getContentSize();
        if (size.width > 0.f && size.height > 0.f) {
            tank->setScaleX(tankSize.width / size.width);
            tank->setScaleY(tankSize.height / size.height);
        }
    };
    dress(myTank_, host ? kHostTank : kGuestTank);
    dress(friendTank_, host ? kGuestTank : kHostTank);
    setShown(friendButtonInvite_, false);
    setShown(buttonStart_, host);
    setShown(buttonInvite_, false);
    setShown(buttonReady_, !host);
}

void StageStartCompanionDialog::resetBoosterGenerator() { boosterGenerator().reset(); }

void StageStartCompanionDialog::loadListBigBonusItem() {
    std::unique_ptr<LevelRandom>& generator = boosterGenerator();
    if (!generator) {
        generator = std::make_unique<LevelRandom>(LevelRandom::seededFromClock());
    }
    std::vector<std::int32_t> order(BonusItemIndices.begin(), BonusItemIndices.end());
    // Shuffled even when there is no holder, so the shared sequence moves on in the same way for
    // the rooms that follow.
    generator->shuffle(order);
    if (!widgetContent_) {
        return;
    }
    IAPManager& wallet = IAPManager::getInstance();
    // Entry 0 is left out: one booster, a different one each room, is not offered.
    for (std::size_t i = 1; i < order.size(); ++i) {
        BigBonusItem* item = BigBonusItem::node();
        if (!item) {
            logger().error("%s: no booster item from %s", __PRETTY_FUNCTION__, BigBonusItem::kLayoutFile);
            continue;
        }
        // One booster index picks the id and the type from parallel tables, whereas i sets the
        // place: i = 1 lands at 0.143 and i = 2 at 0.286 of the width. An item that fails to load
        // therefore leaves its place empty.
        const auto index = static_cast<std::size_t>(order[i]);
        const std::string itemId(BonusItemIds[index]);
        item->setItemId(itemId);
        item->setPrice(wallet.getCurrencyPrice(itemId));
        item->setType(BonusItemTypes[index]);
        item->setIndexConfig(order[i]);
        item->setTotalItem(wallet.getItemBalance(itemId));
        item->setNormalizedPosition(engine::Vec2(kItemStepX * static_cast<float>(i), kItemY));
        item->setLevelMap(stage_);
        widgetContent_->addChild(item);
    }
}

// ---- handlers

void StageStartCompanionDialog::onNextStageClicked(engine::Ref*) {
    FORTARA_BREADCRUMB();
    playClick();
    // Wraps from the last stage to the first. The arrows move stage_ without writing the saved
    // stage or the game settings, which onStagePicked does.
    stage_ = stage_ >= kLastStage ? kFirstStage : stage_ + 1;
    drawLevel();
}

void StageStartCompanionDialog::onBackStageClicked(engine::Ref*) {
    FORTARA_BREADCRUMB();
    playClick();
    stage_ = stage_ <= kFirstStage ? kLastStage : stage_ - 1;
    drawLevel();
}

void StageStartCompanionDialog::onDifficultyClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    if (!DataManager::getInstance().master) {
        return;
    }
    DataManager::getInstance().clearData();
    const Difficulty next = StageInfoView::nextDifficulty(qv::get<saved::ChosenDifficulty>());
    // The settings and answerPending_ have to be ready before the saved value changes, because the
    // redraw it causes sends the difficulty from the store's game.
    forEachSettings([next](GameInfo& settings) { settings.difficulty = next; });
    answerPending_ = true;
    // The observer redraws, and the redraw sends the answer.
    qv::set<saved::ChosenDifficulty>(next);
}

void StageStartCompanionDialog::onInviteClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    const engine::RefPtr<Self> keep(this);
    hide();
    if (SmartfoxLayer* lobby = SmartfoxLayer::getInstance()) {
        lobby->showInviteFriendDialog();
    }
}

void StageStartCompanionDialog::onReadyClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    setStatus(true, kReadyKey);
    if (buttonReady_) {
        buttonReady_->setEnabled(false);
    }
    if (SmartfoxLayer* lobby = SmartfoxLayer::getInstance()) {
        lobby->requestMatchingStateUpdate(DataManager::getInstance().getMyInfo(), MatchingState::Ready);
    }
}

// Asks for the start; nothing closes here. The room goes on in onStartGame when the server's
// answer arrives. The button is disabled once a request is about to go out, but stays usable after
// the not-ready message so the host can try again.
void StageStartCompanionDialog::onStartClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    if (!DataManager::getInstance().master) {
        return;
    }
    if (!friendReady_) {
        PopupManager::getInstance().addPopupText("guest_not_ready_toast_", "guest_not_ready_key", windowCentre());
        return;
    }
    if (buttonStart_) {
        buttonStart_->setEnabled(false);
    }
    if (SmartfoxLayer* lobby = SmartfoxLayer::getInstance()) {
        lobby->requestGameStart();
    }
}

void StageStartCompanionDialog::onStageClicked() {
    FORTARA_BREADCRUMB();
    if (!stageArmed_) {
        return;
    }
    playClick();
    // Taking the arm away stops a double tap from pushing two stage maps; onEnter gives it back
    // when the room returns to the running scene.
    stageArmed_ = false;
    if (!DataManager::getInstance().master) {
        return;
    }
    engine::Scene* scene = MapLayer::scene(static_cast<int>(qv::get<saved::Stage>()));
    auto* map = scene ? dynamic_cast<MapLayer*>(scene->getChildByTag(MapLayer::kRootTag)) : nullptr;
    if (!map) {
        logger().error("%s: no stage map to pick from", __PRETTY_FUNCTION__);
        return;
    }
    map->setGameMode(GameMode::Companion);
    const std::weak_ptr<Self*> alive = self_;
    map->setSelectMapCallback([alive](int stage) {
        if (const std::shared_ptr<Self*> room = alive.lock()) {
            (*room)->onStagePicked(stage);
        }
    });
    engine::Director::getInstance()->pushScene(scene);
    TrackHelper::getInstance().trackEventOpen(kTrackScreen, MapLayer::kTrackScreen);
}

// A stage outside kFirstStage to kLastStage becomes kFirstStage. The settings and answerPending_
// are set before drawLevel, which sends the picked level to the partner from the store's game.
void StageStartCompanionDialog::onStagePicked(int stage) {
    stage_ = stage >= kFirstStage && stage <= kLastStage ? stage : kFirstStage;
    qv::set<saved::Stage>(static_cast<std::uint64_t>(stage_));
    const std::int32_t picked = stage_;
    forEachSettings([picked](GameInfo& settings) { settings.level = picked; });
    answerPending_ = true;
    drawLevel();
}

// Leaving happens in the callback given to askToLeave, not on the tap itself, and the room may
// have gone by the time it runs.
void StageStartCompanionDialog::onClickedOutside() {
    const std::weak_ptr<Self*> alive = self_;
    PreMatchStart::askToLeave([alive] {
        const std::shared_ptr<Self*> room = alive.lock();
        if (!room) {
            return;
        }
        Self* self = *room;
        const engine::RefPtr<Self> keep(self);
        // The qualified call runs the base version; a plain virtual call would come back to this
        // override and ask again.
        self->DialogBase::onClickedOutside();
        Preferences::getInstance().resumeBoughtBonuses();
        self->forEachSettings([](GameInfo& settings) { settings.mode = GameMode::Campaign; });
        // Released before the leave request, so the lobby's report of the local player leaving
        // does not reach onPlayerLeaveRoom, which would hide the room and return to the root scene
        // a second time.
        self->releaseServerCallbacks();
        if (SmartfoxLayer* lobby = SmartfoxLayer::getInstance()) {
            lobby->requestLeaveRoom();
        }
        engine::Director::getInstance()->popToRootScene();
    });
}

// ---- server callbacks

void StageStartCompanionDialog::onMatchingStateGet(std::shared_ptr<UserInfo> user, MatchingState state) {
    if (!user) {
        updatePlayerLeaveRoom();
        return;
    }
    if (user->id != DataManager::getInstance().getFriendInfo()->id) {
        return;
    }
    if (state == MatchingState::Preparing) {
        updatePlayer(false, user, kPrepareKey);
    } else if (state == MatchingState::Ready) {
        updatePlayer(false, user, kReadyKey);
    }
}

void StageStartCompanionDialog::onPlayerLeaveRoom(boost::shared_ptr<Sfs2X::Entities::User> user) {
    if (!user) {
        return;
    }
    // The local player's own departure closes the room and resets the mode to Campaign, while the
    // partner's leaves the room open for a new invitation.
    if (user->Id() == localUserId()) {
        const engine::RefPtr<Self> keep(this);
        hide();
        forEachSettings([](GameInfo& settings) { settings.mode = GameMode::Campaign; });
        engine::Director::getInstance()->popToRootScene();
        return;
    }
    updatePlayerLeaveRoom();
}

// Turns the room back into an empty one hosted by whoever stayed, at the first stage on Easy. A
// guest left behind becomes host here, so that later taps on difficulty and stage are accepted.
void StageStartCompanionDialog::updatePlayerLeaveRoom() {
    DataManager& store = DataManager::getInstance();
    if (!store.master) {
        store.master = true;
    }
    setShown(friendButtonInvite_, false);
    setShown(buttonStart_, true);
    setShown(buttonInvite_, false);
    setShown(buttonReady_, false);
    // Reset before the difficulty is saved, because that write can make the observer redraw from
    // stage_.
    stage_ = kFirstStage;
    qv::set<saved::ChosenDifficulty>(Difficulty::Easy);
    qv::set<saved::Stage>(static_cast<std::uint64_t>(kFirstStage));
    // updateView settles the buttons set above: start ends hidden and the friend's invite button
    // shown. It does not touch buttonInvite_, which is shown afterwards.
    updateView();
    updateDifficulty();
    drawLevel();
    setShown(buttonInvite_, true);
    if (buttonDifficulty_) {
        buttonDifficulty_->setEnabled(true);
    }
    PopupManager::getInstance().addPopupText("friend_leave_room_toast_", "friend_leave_room_key", windowCentre());
}

void StageStartCompanionDialog::onStartGame(Params params) {
    // The type is tested before the value is read, and starting_ drops a repeated answer.
    if (!params || params->GetType("key_is_success") != Sfs2X::SFSDataType::Bool || !params->GetBool("key_is_success") ||
        starting_) {
        return;
    }
    const auto settings = GameInfo::newFromSFSObject(params->GetSFSObject("k_g_info"));
    if (!settings || !PreMatchStart::isPlayable(*settings)) {
        logger().warn("%s: a start answer whose game is no companion or duel stage; the room is left",
                      __PRETTY_FUNCTION__);
        refuseStart();
        return;
    }
    // Set before the wait below, so a second answer arriving while the room is still opening is
    // ignored.
    starting_ = true;
    if (!isActive() && isLocked()) {
        // The answer came while the room was still popping out (the partner was ready before
        // it opened): a hide is refused until the show ends, so the room closes then.
        const std::weak_ptr<Self*> alive = self_;
        addDialogDidShowCallback(
            [alive, settings](Dialog*) {
                const std::shared_ptr<Self*> room = alive.lock();
                if (room && (*room)->starting_ && !(*room)->closedForStart_) {
                    (*room)->closeForStart(settings);
                }
            },
            0);
        return;
    }
    closeForStart(settings);
}

// Hides the room and lets the did-hide callback open the battle. The callback has to be added
// before hide is called, or the end of the hide could pass without it.
void StageStartCompanionDialog::closeForStart(const std::shared_ptr<GameInfo>& settings) {
    closedForStart_ = true;
    if (const auto manager = qv::stagekit::LegacyDialogManager::getInstance()) {
        Dialog* top = manager->getTopDialog();
        if (top != nullptr && top != this && top->isActive()) {
            top->setVisible(false);
            top->hide();
        }
    }
    // startGame_ is copied into the callback and no room pointer is captured, so it can run after
    // the room has gone.
    addDialogDidHideCallback(
        [settings, restart = startGame_](Dialog*) {
            countMatch();
            // The agreed settings go into the store first: the battle scene's mode and level are
            // read back from there below.
            DataManager::getInstance().getGameInfo()->clone(settings);
            if (restart) {
                // Reopened by a result screen: the match goes on in the battle screen under it.
                restart();
            } else {
                engine::Director* director = engine::Director::getInstance();
                // Going back to the root first puts the battle directly on top of it, with no
                // scene of the waiting room between.
                director->popToRootScene();
                const auto game = DataManager::getInstance().getGameInfo();
                if (engine::Scene* battle = GameLayer::scene(game->mode, game->level)) {
                    director->pushScene(battle);
                }
            }
            TrackHelper::getInstance().trackEventOpen(kTrackScreen, GameLayer::kTrackScreen);
        },
        0);
    hide();
}

void StageStartCompanionDialog::refuseStart() {
    releaseServerCallbacks();
    PreMatchStart::leaveForRoot(this);
}

void StageStartCompanionDialog::countMatch() { PreMatchStart::countMatch(GameMode::Companion); }

// ---- the map exchange

void StageStartCompanionDialog::requestAskMapInfo() {
    if (DataManager::getInstance().master) {
        return;
    }
    auto params = Sfs2X::SFSObject::NewInstance();
    params->PutUtfString("k_a", "k_a_ask");
    params->PutInt("key_user_id", localUserId());
    if (SmartfoxLayer* lobby = SmartfoxLayer::getInstance()) {
        lobby->sendExntesionRequest("c_m_update", params);
    }
}

// Sends what the store holds, not stage_: the level and difficulty of its game and the three enemy
// lists. A caller that has changed the stage must let drawLevel store the new kinds and counts
// first.
void StageStartCompanionDialog::requestAnswerMapInfo() {
    DataManager& store = DataManager::getInstance();
    if (!store.master) {
        return;
    }
    const auto game = store.getGameInfo();
    auto params = Sfs2X::SFSObject::NewInstance();
    params->PutUtfString("k_a", "k_a_answer");
    params->PutIntArray("enemy_indexes", store.getEnemiesType());
    params->PutIntArray("enemy_counts", store.getEnemiesCount());
    params->PutIntArray("enemy_lefts", store.getEnemiesLeft());
    params->PutInt("k_m_i", game->level);
    params->PutInt("k_m_d", static_cast<std::int32_t>(game->difficulty));
    params->PutInt("key_user_id", localUserId());
    if (SmartfoxLayer* lobby = SmartfoxLayer::getInstance()) {
        lobby->sendExntesionRequest("c_m_update", params);
    }
}

// One slot carries both directions, told apart by k_a; an unknown action is ignored. An ask needs
// no role test here, since requestAnswerMapInfo returns for a guest.
void StageStartCompanionDialog::onMapEvent(Params params) {
    if (!params || params->GetType("k_a") != Sfs2X::SFSDataType::UtfString) {
        return;
    }
    const std::string action = params->GetUtfString("k_a");
    if (action == "k_a_answer") {
        if (handleHostAnswerMapInfo(*params)) {
            // The answer went to the store's game; the room's own copy follows it.
            const std::shared_ptr<GameInfo> stored = DataManager::getInstance().getGameInfo();
            game_->level = stored->level;
            game_->difficulty = stored->difficulty;
            stage_ = stored->level;
            updateDifficulty();
            drawLevel();
        }
    } else if (action == "k_a_ask") {
        requestAnswerMapInfo();
    }
}

// Checks the entire answer before the first write, so a refused one leaves the store and the saved
// values as they were. The key types come first, then the ranges, then the enemy tables against
// each other.
bool StageStartCompanionDialog::handleHostAnswerMapInfo(const Sfs2X::ISFSObject& params) {
    using Sfs2X::SFSDataType;
    for (const char* key : {"k_m_i", "k_m_d"}) {
        if (params.GetType(key) != SFSDataType::Int) {
            logger().warn("%s: a map answer without \"%s\" as a number is ignored", __PRETTY_FUNCTION__, key);
            return false;
        }
    }
    for (const char* key : {"enemy_indexes", "enemy_counts", "enemy_lefts"}) {
        if (params.GetType(key) != SFSDataType::IntArray) {
            logger().warn("%s: a map answer without \"%s\" as a list of numbers is ignored", __PRETTY_FUNCTION__, key);
            return false;
        }
    }
    const std::int32_t stage = params.GetInt("k_m_i");
    const std::int32_t difficulty = params.GetInt("k_m_d");
    const std::vector<std::int32_t> kinds = params.GetIntArray("enemy_indexes");
    const std::vector<std::int32_t> counts = params.GetIntArray("enemy_counts");
    const std::vector<std::int32_t> queue = params.GetIntArray("enemy_lefts");
    bool sound = stage >= kFirstStage && stage <= kLastStage && difficulty >= 0 && difficulty <= 2 &&
                 kinds.size() == counts.size() && kinds.size() <= static_cast<std::size_t>(kEnemySlots);
    // 64 bits wide, so a sum of large 32-bit counts does not overflow.
    std::int64_t total = 0;
    // Having sound in the loop condition keeps counts[i] in range: the loop is entered only when
    // both lists have the same length.
    for (std::size_t i = 0; sound && i < kinds.size(); ++i) {
        sound = isTankKind(kinds[i]) && counts[i] >= 0;
        total += counts[i];
    }
    // The queue names one tank per entry, so its length must equal the sum of the counts: counts
    // of 3 and 2 need five entries.
    sound = sound && total == static_cast<std::int64_t>(queue.size()) && queue.size() <= kMaxQueue;
    for (std::size_t i = 0; sound && i < queue.size(); ++i) {
        sound = isTankKind(queue[i]);
    }
    if (!sound) {
        logger().warn("%s: a map answer outside the stage, difficulty or enemy tables is ignored", __PRETTY_FUNCTION__);
        return false;
    }
    DataManager& store = DataManager::getInstance();
    const auto game = store.getGameInfo();
    game->level = stage;
    game->difficulty = static_cast<Difficulty>(difficulty);
    qv::set<saved::ChosenDifficulty>(game->difficulty);
    qv::set<saved::Stage>(static_cast<std::uint64_t>(stage));
    // Stored after the difficulty is saved: that write can make the observer run drawLevel, which
    // puts the preview's own kinds and counts into the store and would replace these.
    store.setEnemiesType(kinds);
    store.setEnemiesCount(counts);
    store.setEnemiesLeft(queue);
    return true;
}

// ---- the lobby's slots

void StageStartCompanionDialog::installServerCallbacks() { Slots::install(this); }

// Runs on exit, on leaving and again in the destructor, so it has to bear repeated calls. The map
// slot is emptied only while it holds this room, so a callback set by another room survives.
void StageStartCompanionDialog::releaseServerCallbacks() {
    Slots::release(this);
    SmartfoxLayer* lobby = SmartfoxLayer::sharedInstance_;
    if (lobby && Slots::holds<MapSlot>(lobby->getMapUpdateCallback(), this)) {
        lobby->setMapUpdateCallback({});
    }
}

// ---- engine and layout hooks

void StageStartCompanionDialog::onEnter() {
    DialogBase::onEnter();
    stageArmed_ = true;
    // Installed before the request below goes out, so its answer finds the slots in place. onExit
    // released them when the room last left the scene.
    installServerCallbacks();
    if (SmartfoxLayer* lobby = SmartfoxLayer::getInstance()) {
        lobby->sendExntesionRequest("cmd_matching_get", Sfs2X::SFSObject::NewInstance());
    }
}

void StageStartCompanionDialog::onExit() {
    DialogBase::onExit();
    releaseServerCallbacks();
}

// Brings the freshly read room to life. The host marks an answer as owed, so the first drawLevel
// sends the map to the partner; the guest asks for it and shows its own stage until the answer
// comes. updateView comes before updatePlayer because it hides the partner's name and status,
// which updatePlayer then fills.
void StageStartCompanionDialog::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    FORTARA_BREADCRUMB();
    for (engine::ui::Text* name : {myName_, friendName_}) {
        if (name) {
            name->setFontName(kNamesFont);
        }
    }
    if (DataManager::getInstance().master) {
        answerPending_ = true;
    } else {
        if (buttonDifficulty_) {
            buttonDifficulty_->setEnabled(false);
        }
        requestAskMapInfo();
    }
    drawLevel();
    updateDifficulty();
    updateView();
    updatePlayer(false, DataManager::getInstance().getFriendInfo(), kPrepareKey);
    loadListBigBonusItem();
    if (SmartfoxLayer* lobby = SmartfoxLayer::getInstance()) {
        lobby->setMapUpdateCallback(MapSlot{this});
    }
}

bool StageStartCompanionDialog::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this || name == nullptr) {
        return false;
    }
#define FORTARA_BIND(field) bindLayoutMember(name, #field, node, field, __FILE__, __func__, __LINE__)
    // #field makes the name expected from the layout file the same as the member's, trailing
    // underscore included, so renaming a member breaks its binding. The chain stops at the first
    // match and gives false when no name fits.
    return FORTARA_BIND(textBotNumber0_) || FORTARA_BIND(textBotNumber1_) || FORTARA_BIND(textBotNumber2_) ||
           FORTARA_BIND(textBotNumber3_) || FORTARA_BIND(iconBot0_) || FORTARA_BIND(iconBot1_) ||
           FORTARA_BIND(iconBot2_) || FORTARA_BIND(iconBot3_) || FORTARA_BIND(textStage_) || FORTARA_BIND(nodeMap_) ||
           FORTARA_BIND(checkEasy_) || FORTARA_BIND(checkMedium_) || FORTARA_BIND(checkHard_) ||
           FORTARA_BIND(buttonDifficulty_) || FORTARA_BIND(buttonInvite_) || FORTARA_BIND(buttonReady_) ||
           FORTARA_BIND(buttonStart_) || FORTARA_BIND(lockLayer_) || FORTARA_BIND(menuSelect_) ||
           FORTARA_BIND(spriteTank_) || FORTARA_BIND(myButtonInvite_) || FORTARA_BIND(widgetContent_) ||
           FORTARA_BIND(myName_) || FORTARA_BIND(friendName_) || FORTARA_BIND(myStatus_) ||
           FORTARA_BIND(friendStatus_) || FORTARA_BIND(myTank_) || FORTARA_BIND(friendTank_) ||
           FORTARA_BIND(friendButtonInvite_);
#undef FORTARA_BIND
}

engine::SEL_MenuHandler StageStartCompanionDialog::onResolveCCBCCMenuItemSelector(engine::Ref* target,
                                                                                  const char* selectorName) {
    if (const engine::SEL_MenuHandler arrow = resolveMenuItemSelector(this, target, selectorName, kMenuSelectors)) {
        return arrow;
    }
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

engine::SEL_CCControlHandler StageStartCompanionDialog::onResolveCCBCCControlSelector(engine::Ref*, const char*) {
    return nullptr;
}

}  // namespace fortara
