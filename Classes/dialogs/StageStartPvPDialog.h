// The room the two players of a duel meet in before the match: both names, pictures, tanks and
// ready states. Each side reports itself ready as it opens and asks the server to start as soon
// as it sees the partner ready; the server's start answer closes the room after 2 s, and the
// battle of the online match opens with the ticket paid and the match counted. No stage,
// difficulty or booster choice: the answer's game settings decide.
//
// Server messages reach the room through the lobby's slots, filled when the room has loaded and
// emptied when it leaves the running scene. A start answer whose game is no companion or duel
// stage starts nothing and takes the player back to the root scene out of the room; once
// starting, further start answers are ignored, so one match pays one ticket.
//
// Read from "StageStartPvPDialog.ccbi" (root class "StageStartPvPDialog"). Engine thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

#include "dialogs/DialogBase.h"
#include "engine/layout/LayoutInterfaces.h"
#include "online/MatchingState.h"
#include "online/UserInfo.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/UiWidgetLoader.h"
#include "sfs2x/data/ISFSObject.h"
#include "sfs2x/entities/User.h"

namespace engine {
class Sprite;
namespace ui {
class Text;
}  // namespace ui
}  // namespace engine

namespace fortara {

class MultilingualText;

class StageStartPvPDialog : public DialogBase,
                            public engine::MemberVariableAssigner,
                            public engine::SelectorResolver,
                            public engine::NodeLoaderListener {
public:
    using Loader = qv::GenericLoader<StageStartPvPDialog, qv::UiWidgetLoader>;
    using StartGameCallback = std::function<void()>;
    using Params = boost::shared_ptr<Sfs2X::ISFSObject>;

    static constexpr const char* kClassName = "StageStartPvPDialog";
    static constexpr const char* kLayoutFile = "StageStartPvPDialog.ccbi";
    static constexpr const char* kTrackScreen = "dialog_stage_start_pvp";
    static constexpr const char* kTicketItem = "play_pvp_id_key";
    static constexpr const char* kNamesFont = "Arial Bold.ttf";
    static constexpr const char* kLoadingAnimation = "loading_animation";
    static constexpr const char* kReadyKey = "button_ready_key";
    static constexpr const char* kPrepareKey = "stage_start_companion_dialog_prepare_key";
    // The start answer closes the room after this long, so both players see the partner ready.
    static constexpr float kHideDelaySeconds = 2.0f;

    // building

    static StageStartPvPDialog* openNode();
    static StageStartPvPDialog* create();
    ~StageStartPvPDialog() override;

    virtual const StartGameCallback& getStartGameCallback() const { return startGame_; }
    virtual void setStartGameCallback(const StartGameCallback& callback) { startGame_ = callback; }
    virtual bool initWithParams();

    // presentation
    bool useTransition() const override { return false; }
    bool blurBackground() const override { return false; }
    bool usePopOutTransition() const override { return true; }
    bool isFullscreen() const override { return false; }
    bool fadeBackground() const override { return true; }

    // A ready-state key on the local (`mine`) or the partner's status.
    void updatePlayerState(bool mine, const std::string& key);
    void registerListener();
    // The picture downloads first (a picture arriving later changes nothing), then the slots.
    void unregisterListener();

    // server callbacks (the lobby's slots)

    void onMatchingStateGet(std::shared_ptr<UserInfo> user, MatchingState state);
    void onStartGame(Params params);
    void onPlayerLeaveRoom(boost::shared_ptr<Sfs2X::Entities::User> user);
    // The partner is gone: toast, the partner's panel hidden, out of the server room to the
    // root scene; the room itself stays until the leave question closes it.
    void updatePlayerLeaveRoom();

    // Counts a duel in saved item 42, with its conversion at the milestones.
    static void trackPlayTimes();

    // handlers

    // Only the click: the match starts by itself.
    void onPlayClicked();
    // The leave question; nothing once starting.
    void onClickedOutside() override;

    // engine and layout hooks

    void onEnter() override;
    void onExit() override;
    void resume() override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;
    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;

    // for tests

    bool isStarting() const { return starting_; }
    engine::ui::Text* getMyName() const { return myName_; }
    engine::Sprite* getMyAvatar() const { return myAvatar_; }
    MultilingualText* getMyStatus() const { return myStatus_; }
    engine::ui::Text* getMyTankName() const { return myTankName_; }
    engine::Sprite* getMyTank() const { return myTank_; }
    engine::ui::Text* getFriendName() const { return friendName_; }
    MultilingualText* getFriendStatus() const { return friendStatus_; }
    engine::Sprite* getFriendAvatar() const { return friendAvatar_; }
    engine::ui::Text* getFriendTankName() const { return friendTankName_; }
    engine::Sprite* getFriendTank() const { return friendTank_; }
    engine::Sprite* getLoadingNode() const { return loadingNode_; }

    std::string getDescription() const override { return kClassName; }

protected:
    StageStartPvPDialog() = default;

private:
    void showPicture(const std::string& url, engine::Sprite* StageStartPvPDialog::*avatar);
    // The start answer names no playable match: out of the room to the root.
    void refuseStart();

    StartGameCallback startGame_;
    std::string myPictureUrl_;
    std::string friendPictureUrl_;
    bool starting_ = false;
    // What a callback left with the lobby or the downloader holds of the room: cleared when the
    // room goes.
    std::shared_ptr<StageStartPvPDialog*> self_;

    // bound from the layout file; owned through the node tree
    engine::ui::Text* myName_ = nullptr;
    engine::Sprite* myAvatar_ = nullptr;
    MultilingualText* myStatus_ = nullptr;
    engine::ui::Text* myTankName_ = nullptr;
    engine::Sprite* myTank_ = nullptr;
    engine::ui::Text* friendName_ = nullptr;
    MultilingualText* friendStatus_ = nullptr;
    engine::Sprite* friendAvatar_ = nullptr;
    engine::ui::Text* friendTankName_ = nullptr;
    engine::Sprite* friendTank_ = nullptr;
    engine::Sprite* loadingNode_ = nullptr;
};

}  // namespace fortara
