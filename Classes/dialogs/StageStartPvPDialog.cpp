/*
 * Keeps two players together in a waiting room until their match starts or one of them leaves.
 * onNodeLoaded draws both sides, installs the lobby slots and reports this player as ready; when
 * the partner turns ready, onMatchingStateGet asks the server for the start. onStartGame then
 * checks the answer and hides the room, and the battle scene is opened only after the hide. Work
 * that may finish late, such as a picture download or the leave question, holds a weak handle to
 * self_, so it can tell whether the dialog still exists. starting_ shuts out leaving and further
 * start answers once a match is accepted.
 */
#include "dialogs/StageStartPvPDialog.h"

#include <new>
#include <utility>

#include "constants/GameMode.h"
#include "dialogs/FinishCreate.h"
#include "engine/actions/Animate.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/director/Director.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Text.h"
#include "iap/IAPManager.h"
#include "managers/Breadcrumb.h"
#include "managers/DownloadImage.h"
#include "managers/PopupManager.h"
#include "online/DataManager.h"
#include "online/GameInfo.h"
#include "online/LobbySupport.h"
#include "online/PreMatchSlots.h"
#include "online/PreMatchStart.h"
#include "online/SmartfoxLayer.h"
#include "qv/core/Logger.h"
#include "qv/stagekit/DialogManager.h"
#include "scenes/GameLayer.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "sfs2x/data/SFSObject.h"
#include "services/ClickSound.h"
#include "services/TrackHelper.h"
#include "sprites/AvatarPicture.h"
#include "sprites/MultilingualText.h"

namespace fortara {

namespace {

using qv::stagekit::Dialog;
using Self = StageStartPvPDialog;

constexpr LayoutSelector<Self> kSelectors[] = {
    {"StageStartPvPDialog::onPlayClicked", &Self::onPlayClicked},
};


using Slots = PreMatchSlots<Self>;

const qv::core::Logger& logger() { return qv::core::Logger::getSystemLogger(); }

void setShown(engine::Node* node, bool shown) {
    if (node) {
        node->setVisible(shown);
    }
}

}  // namespace

// ---- building

StageStartPvPDialog* StageStartPvPDialog::create() {
    return finishCreate(new (std::nothrow) StageStartPvPDialog());
}

StageStartPvPDialog* StageStartPvPDialog::openNode() {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithWidget);
    library->registerNodeLoader(kClassName, Loader::create([] { return StageStartPvPDialog::create(); }));
    return readLayoutRoot<StageStartPvPDialog>(library, kLayoutFile);
}

StageStartPvPDialog::~StageStartPvPDialog() {
    // The handle is dropped first, so a callback that fires from here on finds it expired and does
    // not touch a dialog that is being destroyed.
    self_.reset();
    unregisterListener();
}

bool StageStartPvPDialog::initWithParams() {
    if (!DialogBase::init()) {
        return false;
    }
    // Holds a plain pointer to the dialog, not a reference: weak copies show whether the dialog is
    // still alive without keeping it alive.
    self_ = std::make_shared<Self*>(this);
    setCancellable(true);
    DataManager::getInstance().getGameInfo()->mode = GameMode::PvP;
    return true;
}

// ---- drawing

void StageStartPvPDialog::updatePlayerState(bool mine, const std::string& key) {
    PreMatchStart::showReadyState(mine ? myStatus_ : friendStatus_, key);
}

// The sprite is passed as a pointer to member and looked up only when the picture arrives, by
// which time the dialog may be gone; the lookup then gives null. With an empty address the
// layout's own picture stays.
void StageStartPvPDialog::showPicture(const std::string& url, engine::Sprite* StageStartPvPDialog::*avatar) {
    if (url.empty()) {
        return;
    }
    const std::weak_ptr<Self*> alive = self_;
    DownloadImage::getInstance().downloadImage(
        url, avatarPictureCallback(
                 alive, [alive, avatar]() -> engine::Sprite* {
                     const std::shared_ptr<Self*> room = alive.lock();
                     return room ? (*room)->*avatar : nullptr;
                 },
                 kClassName));
}

// ---- the lobby's slots and the downloads

void StageStartPvPDialog::registerListener() { Slots::install(this); }

// Download callbacks are kept by address, so each one is cleared through the address stored in
// onNodeLoaded. Leaving the room, onExit and the destructor all come through here, so one dialog
// runs this several times and it has to stay repeatable.
void StageStartPvPDialog::unregisterListener() {
    for (const std::string* url : {&myPictureUrl_, &friendPictureUrl_}) {
        if (!url->empty()) {
            DownloadImage::getInstance().setCallback(*url, {});
        }
    }
    Slots::release(this);
}

// ---- server callbacks

void StageStartPvPDialog::onMatchingStateGet(std::shared_ptr<UserInfo> user, MatchingState state) {
    if (!user) {
        updatePlayerLeaveRoom();
        return;
    }
    const std::shared_ptr<UserInfo> partner = DataManager::getInstance().getFriendInfo();
    // Reports about anyone but the partner are dropped, this player's own included: with partner
    // 9, a report for user 7 changes nothing. Without a known partner there is nobody to compare
    // with.
    if (!partner || user->id != partner->id) {
        return;
    }
    if (state == MatchingState::Preparing) {
        updatePlayerState(false, kPrepareKey);
    } else if (state == MatchingState::Ready) {
        updatePlayerState(false, kReadyKey);
        setShown(loadingNode_, true);
        // Each side asks once it sees the partner ready; the server starts one match.
        if (SmartfoxLayer* lobby = SmartfoxLayer::getInstance()) {
            lobby->requestGameStart();
        }
    }
}

void StageStartPvPDialog::onPlayerLeaveRoom(boost::shared_ptr<Sfs2X::Entities::User>) { updatePlayerLeaveRoom(); }

void StageStartPvPDialog::updatePlayerLeaveRoom() {
    // Releasing the slots or popping the scenes may end the last outside reference while this
    // method is still running.
    const engine::RefPtr<Self> keep(this);
    PopupManager::getInstance().addPopupText("friend_leave_room_toast_", "friend_leave_room_key",
                                             lobby_support::windowCentre());
    setShown(friendName_, false);
    setShown(friendAvatar_, false);
    setShown(friendStatus_, false);
    DataManager::getInstance().getGameInfo()->mode = GameMode::Campaign;
    // The slots are released before the leave request, so what the server sends because of it no
    // longer comes back into this dialog.
    unregisterListener();
    if (SmartfoxLayer* lobby = SmartfoxLayer::getInstance()) {
        lobby->requestLeaveRoom();
    }
    engine::Director::getInstance()->popToRootScene();
}

void StageStartPvPDialog::onStartGame(Params params) {
    // The type is tested before the value is read, so a missing key or one of another type counts
    // as no success.
    if (!params || params->GetType("key_is_success") != Sfs2X::SFSDataType::Bool || !params->GetBool("key_is_success")) {
        return;
    }
    if (starting_) {
        // One match, one ticket: the partner's start request may bring a second answer.
        logger().info("%s: a further start answer while starting is ignored", __PRETTY_FUNCTION__);
        return;
    }
    const auto settings = GameInfo::newFromSFSObject(params->GetSFSObject("k_g_info"));
    if (!settings || !PreMatchStart::isPlayable(*settings)) {
        logger().warn("%s: a start answer whose game is no companion or duel stage; the room is left",
                      __PRETTY_FUNCTION__);
        refuseStart();
        return;
    }
    // Set only after the settings have passed, so a refused start does not block the outside tap.
    // From here on onClickedOutside does nothing and a second answer is ignored.
    starting_ = true;
    // A leave question open over the room goes: the match is on, and its OK would leave the
    // server room under a starting battle.
    if (const auto manager = qv::stagekit::LegacyDialogManager::getInstance()) {
        Dialog* top = manager->getTopDialog();
        if (top != nullptr && top != this && top->isActive()) {
            top->setVisible(false);
            top->hide();
        }
    }
    // Added before the hide is scheduled, so it is in place whichever way the room closes. It
    // captures the settings and not the dialog, because the battle must open even if the room is
    // already gone.
    addDialogDidHideCallback(
        [settings](Dialog*) {
            trackPlayTimes();
            DataManager& store = DataManager::getInstance();
            store.getGameInfo()->clone(settings);
            const auto game = store.getGameInfo();
            // Read back from the store after the clone, so the mode is the one the server sent;
            // only a PvP match costs a ticket.
            if (game->mode == GameMode::PvP) {
                // The guest's wallet was asked when it accepted; the match goes on whatever the buy says.
                std::string ignored;
                IAPManager::getInstance().buyItem(kTicketItem, &ignored);
            }
            engine::Director* director = engine::Director::getInstance();
            // Popping first puts the battle directly on the root scene, so its end does not lead
            // back to this room. If no battle scene can be made, the player stays at the root.
            director->popToRootScene();
            if (engine::Scene* battle = GameLayer::scene(game->mode, game->level)) {
                director->pushScene(battle);
            }
            TrackHelper::getInstance().trackEventOpen(kTrackScreen, GameLayer::kTrackScreen);
        },
        0);
    const std::weak_ptr<Self*> alive = self_;
    // The hide waits for kHideDelaySeconds. By then something else may have closed the room, so
    // both the handle and isActive are checked to avoid a second hide.
    runAction(engine::Sequence::create(engine::DelayTime::create(kHideDelaySeconds), engine::CallFunc::create([alive] {
                                           const std::shared_ptr<Self*> room = alive.lock();
                                           if (room && (*room)->isActive()) {
                                               (*room)->hide();
                                           }
                                       })));
}

void StageStartPvPDialog::refuseStart() {
    unregisterListener();
    PreMatchStart::leaveForRoot(this);
}

// Static, because the hide callback in onStartGame calls it without a dialog at hand.
void StageStartPvPDialog::trackPlayTimes() { PreMatchStart::countMatch(GameMode::PvP); }

// ---- handlers

void StageStartPvPDialog::onPlayClicked() {
    FORTARA_BREADCRUMB();
    playClick();
}

void StageStartPvPDialog::onClickedOutside() {
    if (starting_) {
        return;
    }
    const std::weak_ptr<Self*> alive = self_;
    // The answer comes whenever the player gives it, possibly after the partner has left and the
    // room has closed; an expired handle then makes it do nothing.
    PreMatchStart::askToLeave([alive] {
        const std::shared_ptr<Self*> room = alive.lock();
        if (!room) {
            return;
        }
        Self* self = *room;
        const engine::RefPtr<Self> keep(self);
        // The qualified call goes straight to the base's closing. A plain call would come back to
        // this class's override and ask the question again.
        self->DialogBase::onClickedOutside();
        DataManager::getInstance().getGameInfo()->mode = GameMode::Campaign;
        self->unregisterListener();
        if (SmartfoxLayer* lobby = SmartfoxLayer::getInstance()) {
            lobby->requestLeaveRoom();
        }
        engine::Director::getInstance()->popToRootScene();
    });
}

// ---- engine and layout hooks

void StageStartPvPDialog::onEnter() {
    FORTARA_BREADCRUMB();
    DialogBase::onEnter();
}

void StageStartPvPDialog::onExit() {
    FORTARA_BREADCRUMB();
    DialogBase::onExit();
    unregisterListener();
}

void StageStartPvPDialog::resume() {
    FORTARA_BREADCRUMB();
    DialogBase::resume();
}

void StageStartPvPDialog::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    FORTARA_BREADCRUMB();
    for (engine::ui::Text* name : {friendName_, myName_}) {
        if (name) {
            name->setFontName(kNamesFont);
        }
    }
    if (loadingNode_) {
        if (engine::Animation* animation = engine::AnimationCache::getInstance()->getAnimation(kLoadingAnimation)) {
            loadingNode_->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
        } else {
            logger().warn("%s: no cached animation \"%s\"; the waiting sprite stands still", __PRETTY_FUNCTION__,
                          kLoadingAnimation);
        }
        // Stays hidden until onMatchingStateGet hears that the partner is ready.
        loadingNode_->setVisible(false);
    }
    updatePlayerState(true, kReadyKey);
    updatePlayerState(false, kPrepareKey);
    DataManager& store = DataManager::getInstance();
    const std::shared_ptr<UserInfo> me = store.getMyInfo();
    const std::shared_ptr<UserInfo> partner = store.getFriendInfo();
    if (myName_ && me) {
        myName_->setString(me->name);
    }
    if (friendName_ && partner) {
        friendName_->setString(partner->name);
    }
    // Kept as members because unregisterListener needs the same addresses later to clear the
    // callbacks.
    myPictureUrl_ = me ? me->getAvatarUrl() : std::string();
    friendPictureUrl_ = partner ? partner->getAvatarUrl() : std::string();
    showPicture(myPictureUrl_, &Self::myAvatar_);
    showPicture(friendPictureUrl_, &Self::friendAvatar_);
    if (!store.master && myTank_ && friendTank_) {
        // The guest sees its own tank on its side: the pictures change places at the own tank's size.
        const engine::Size size = myTank_->getContentSize();
        // Both frames are held before either sprite changes, since setSpriteFrame lets go of the
        // old frame and could free it before the other sprite has taken it. The sizes are set
        // afterwards because a new frame brings its own size along.
        const engine::RefPtr<engine::SpriteFrame> mine(myTank_->getSpriteFrame());
        const engine::RefPtr<engine::SpriteFrame> theirs(friendTank_->getSpriteFrame());
        myTank_->setSpriteFrame(theirs.get());
        friendTank_->setSpriteFrame(mine.get());
        myTank_->setContentSize(size);
        friendTank_->setContentSize(size);
    }
    // The slots go in before the two requests below, so a quick answer already finds its listener.
    registerListener();
    if (SmartfoxLayer* lobby = SmartfoxLayer::getInstance()) {
        lobby->requestMatchingStateUpdate(me, MatchingState::Ready);
        lobby->sendExntesionRequest("cmd_matching_get", Sfs2X::SFSObject::NewInstance());
    }
}

bool StageStartPvPDialog::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this || name == nullptr) {
        return false;
    }
// Binds by the member's exact name, so the names in the layout file and in this class have to
// change together.
#define FORTARA_BIND(field) bindLayoutMember(name, #field, node, field, __FILE__, __func__, __LINE__)
    return FORTARA_BIND(myName_) || FORTARA_BIND(myAvatar_) || FORTARA_BIND(myStatus_) || FORTARA_BIND(myTankName_) ||
           FORTARA_BIND(myTank_) || FORTARA_BIND(friendName_) || FORTARA_BIND(friendStatus_) ||
           FORTARA_BIND(friendAvatar_) || FORTARA_BIND(friendTankName_) || FORTARA_BIND(friendTank_) ||
           FORTARA_BIND(loadingNode_);
#undef FORTARA_BIND
}

engine::SEL_MenuHandler StageStartPvPDialog::onResolveCCBCCMenuItemSelector(engine::Ref* target,
                                                                            const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

engine::SEL_CCControlHandler StageStartPvPDialog::onResolveCCBCCControlSelector(engine::Ref*, const char*) {
    return nullptr;
}

}  // namespace fortara
