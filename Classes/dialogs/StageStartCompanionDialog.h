// The room both players of a companion match see between the accepted invitation and the
// start. The host picks the stage (through the stage map) and the difficulty and sends them
// with the stage's enemy make-up to the guest ("c_m_update"), so both build the same battle;
// the guest says it is ready; the host starts once the guest is shown ready. Both may buy
// boosters from six slots. The server's start answer counts the match, puts the battle scene
// over the root scene and closes the room on both sides; a room reopened by a result screen
// (which hands it a start-game callback) runs that callback instead, and the match goes on in
// the battle screen under the result screen.
//
// Server messages reach the room through the lobby's slots, which the room fills while it is in
// the running scene (the map update from its loading on) and empties when it leaves it. What a
// partner sends is checked before use: a map answer outside the stage, difficulty and enemy
// tables changes nothing, and a start answer whose game is not a companion or duel stage starts
// nothing and takes the player back to the root scene out of the room.
//
// Read from "StageStartCompanionDialog.ccbi" (root class "StageStartCompanionDialog"). Engine
// thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

#include "dialogs/DialogBase.h"
#include "engine/layout/LayoutInterfaces.h"
#include "online/GameInfo.h"
#include "online/MatchingState.h"
#include "online/UserInfo.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/QVDataHandler.h"
#include "qv/stagekit/UiWidgetLoader.h"
#include "sfs2x/data/ISFSObject.h"
#include "sfs2x/entities/User.h"

namespace engine {
class Layer;
class Menu;
class Scale9Sprite;
class Sprite;
namespace ui {
class Button;
class Text;
class Widget;
}  // namespace ui
}  // namespace engine

namespace fortara {

class Level;
class MultilingualButton;
class MultilingualText;

class StageStartCompanionDialog : public DialogBase,
                                  public engine::MemberVariableAssigner,
                                  public engine::SelectorResolver,
                                  public engine::NodeLoaderListener {
public:
    using Loader = qv::GenericLoader<StageStartCompanionDialog, qv::UiWidgetLoader>;
    using StartGameCallback = std::function<void()>;
    using Params = boost::shared_ptr<Sfs2X::ISFSObject>;

    static constexpr const char* kClassName = "StageStartCompanionDialog";
    static constexpr const char* kLayoutFile = "StageStartCompanionDialog.ccbi";
    static constexpr const char* kTrackScreen = "dialog_stage_start_companion";

    // The companion stages; the arrows wrap at both ends.
    static constexpr std::int32_t kFirstStage = 1;
    static constexpr std::int32_t kLastStage = 250;
    static constexpr int kEnemySlots = 4;

    static constexpr const char* kPrepareKey = "stage_start_companion_dialog_prepare_key";
    static constexpr const char* kReadyKey = "button_ready_key";
    static constexpr const char* kNamesFont = "Arial Bold.ttf";
    static constexpr const char* kYou = "You";
    // The host's tank is green, the guest's yellow, on both screens.
    static constexpr const char* kHostTank = "tank-gp01_1.png";
    static constexpr const char* kGuestTank = "tank-yp01_1.png";

    // building

    static StageStartCompanionDialog* openNode(std::shared_ptr<GameInfo> game);
    static StageStartCompanionDialog* create(std::shared_ptr<GameInfo> game);
    ~StageStartCompanionDialog() override;

    virtual const StartGameCallback& getStartGameCallback() const { return startGame_; }
    virtual void setStartGameCallback(const StartGameCallback& callback) { startGame_ = callback; }
    virtual bool initWithParams(std::shared_ptr<GameInfo> game);

    // presentation
    bool useTransition() const override { return false; }
    bool blurBackground() const override { return false; }
    bool usePopOutTransition() const override { return true; }
    bool isFullscreen() const override { return false; }
    bool fadeBackground() const override { return true; }

    // drawing

    void drawLevel();
    void updateDifficulty();
    // Both panels back to "no partner yet".
    void updateView();
    void setStatus(bool own, const std::string& key);
    // A panel's name (when given) and status (when not empty), then the role's tanks and buttons.
    void updatePlayer(bool own, const std::shared_ptr<UserInfo>& user, const std::string& statusKey);
    void loadListBigBonusItem();
    // The booster slots' generator, seeded from the engine clock at the first filling; a test
    // drops it so the next filling seeds again.
    static void resetBoosterGenerator();

    // handlers

    void onNextStageClicked(engine::Ref* sender);
    void onBackStageClicked(engine::Ref* sender);
    void onDifficultyClicked();
    void onInviteClicked();
    void onReadyClicked();
    void onStartClicked();
    void onStageClicked();
    // The stage map's pick.
    void onStagePicked(int stage);
    // The leave question.
    void onClickedOutside() override;

    // server callbacks (the lobby's slots)

    void onMapEvent(Params params);
    void onMatchingStateGet(std::shared_ptr<UserInfo> user, MatchingState state);
    void onStartGame(Params params);
    void onPlayerLeaveRoom(boost::shared_ptr<Sfs2X::Entities::User> user);
    void updatePlayerLeaveRoom();

    // the map exchange, on the shared state only

    static void requestAskMapInfo();
    static void requestAnswerMapInfo();
    // Applies a host's answer to the game settings, saved items 9 and 18 and the store's lists;
    // false (one warning, nothing changed) for an answer outside the tables.
    static bool handleHostAnswerMapInfo(const Sfs2X::ISFSObject& params);

    // Counts a companion match in saved item 43, with its conversion at the milestones.
    static void countMatch();

    // engine and layout hooks

    void onEnter() override;
    void onExit() override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;
    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;

    // for tests

    std::int32_t getShownStage() const { return stage_; }
    bool isFriendReady() const { return friendReady_; }
    bool isStageButtonArmed() const { return stageArmed_; }
    Level* getPreview() const;
    engine::ui::Text* getTextBotNumber(int slot) const;
    engine::Scale9Sprite* getIconBot(int slot) const;
    MultilingualText* getTextStage() const { return textStage_; }
    MultilingualButton* getButtonDifficulty() const { return buttonDifficulty_; }
    engine::ui::Button* getButtonInvite() const { return buttonInvite_; }
    engine::ui::Button* getButtonReady() const { return buttonReady_; }
    engine::ui::Button* getButtonStart() const { return buttonStart_; }
    engine::ui::Button* getFriendButtonInvite() const { return friendButtonInvite_; }
    engine::ui::Widget* getWidgetContent() const { return widgetContent_; }
    engine::ui::Text* getMyName() const { return myName_; }
    engine::ui::Text* getFriendName() const { return friendName_; }
    MultilingualText* getMyStatus() const { return myStatus_; }
    MultilingualText* getFriendStatus() const { return friendStatus_; }
    engine::Sprite* getMyTank() const { return myTank_; }
    engine::Sprite* getFriendTank() const { return friendTank_; }
    engine::Menu* getMenuSelect() const { return menuSelect_; }

    std::string getDescription() const override { return kClassName; }

protected:
    StageStartCompanionDialog() = default;

private:
    // The room's four lobby slots, each filled only with this room's function and emptied
    // only when it still holds it.
    void installServerCallbacks();
    // A change of the game settings, made to the room's and to the store's when they differ.
    void forEachSettings(const std::function<void(GameInfo&)>& change);
    void releaseServerCallbacks();
    // The start answer's game is no match this build can play: out of the room to the root.
    void refuseStart();
    // Hides the room for a checked start answer; the start runs once it is hidden.
    void closeForStart(const std::shared_ptr<GameInfo>& settings);

    std::shared_ptr<GameInfo> game_;
    std::int32_t stage_ = kFirstStage;
    std::unique_ptr<qv::DataHandler> observer_;
    StartGameCallback startGame_;
    bool friendReady_ = false;
    bool answerPending_ = false;
    bool stageArmed_ = true;
    bool starting_ = false;
    bool closedForStart_ = false;
    // What a callback left in a lobby slot holds of the room: cleared when the room goes.
    std::shared_ptr<StageStartCompanionDialog*> self_;

    // bound from the layout file; owned through the node tree
    engine::ui::Text* textBotNumber0_ = nullptr;
    engine::ui::Text* textBotNumber1_ = nullptr;
    engine::ui::Text* textBotNumber2_ = nullptr;
    engine::ui::Text* textBotNumber3_ = nullptr;
    engine::Scale9Sprite* iconBot0_ = nullptr;
    engine::Scale9Sprite* iconBot1_ = nullptr;
    engine::Scale9Sprite* iconBot2_ = nullptr;
    engine::Scale9Sprite* iconBot3_ = nullptr;
    MultilingualText* textStage_ = nullptr;
    engine::Node* nodeMap_ = nullptr;
    engine::Sprite* checkEasy_ = nullptr;
    engine::Sprite* checkMedium_ = nullptr;
    engine::Sprite* checkHard_ = nullptr;
    MultilingualButton* buttonDifficulty_ = nullptr;
    engine::ui::Button* buttonInvite_ = nullptr;
    engine::ui::Button* buttonReady_ = nullptr;
    engine::ui::Button* buttonStart_ = nullptr;
    engine::Layer* lockLayer_ = nullptr;
    engine::Menu* menuSelect_ = nullptr;
    engine::Sprite* spriteTank_ = nullptr;
    engine::ui::Button* myButtonInvite_ = nullptr;
    engine::ui::Widget* widgetContent_ = nullptr;
    engine::ui::Text* myName_ = nullptr;
    engine::ui::Text* friendName_ = nullptr;
    MultilingualText* myStatus_ = nullptr;
    MultilingualText* friendStatus_ = nullptr;
    engine::Sprite* myTank_ = nullptr;
    engine::Sprite* friendTank_ = nullptr;
    engine::ui::Button* friendButtonInvite_ = nullptr;
};

}  // namespace fortara
