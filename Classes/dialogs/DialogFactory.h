// One static function per dialog of the game. Each builds its dialog, sets its cancellable flag
// where the game wants other than the class's own, wires the game's actions to its buttons and
// callbacks, and returns it unshown; the caller shows it at qv::stagekit::Dialog::TopLevel (or
// CustomDialog::TopLevel for an in-game dialog). A builder that gives nothing (a layout file
// missing or unreadable) makes the function give null with nothing applied; callers show nothing
// then. Engine thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "constants/CrateType.h"
#include "constants/GameMode.h"
#include "dialogs/InfoDialog.h"

namespace engine {
class Sprite;
}

namespace qv::stagekit {
class Dialog;
}

namespace fortara {

class AchievementDialog;
class ConfirmExitMatchDialog;
class FeedbackDialog;
class Game;
class GameInfo;
class IncomingInviteDialog;
class InviteFriendDialog;
class LoginConfirmDialog;
class RankUpDialog;
class RateDialog;
class ResultOpenCrateDialog;
class ReviveCompanionDialog;
class ReviveDialog;
class SelectOnlineModeDialog;
class SelectTankDialog;
class ShopDialog;
class StageStartCompanionDialog;
class StageStartDialog;
class StageStartPvPDialog;
class TankCollectionDialog;
class TankUpgradeDialog;
class TryLevelDialog;
class UserInfo;
class UserInfoDialog;
// What the tank collection is opened for; 1 picks the tank to play.
enum class ModeCollection : std::int32_t;

class DialogFactory {
public:
    DialogFactory() = delete;

    using MessageAction = InfoDialog::ButtonCallback;
    // An action taking the in-house dialog, adapted where a message dialog runs it.
    using DialogAction = std::function<void(qv::stagekit::Dialog*)>;
    using InviteAction = std::function<void(std::shared_ptr<UserInfo>)>;

    // message dialogs

    static InfoDialog* createInstantAsking4DownloadDialog();
    static InfoDialog* createInstantAsking4ReviveDialog(Game* game);
    static InfoDialog* createExitDialog();
    // A button for each title key that is not empty, running the caller's action.
    static InfoDialog* createQuestionDialog(const std::string& contentKey, bool cancellable,
                                            const std::string& firstTitleKey, MessageAction firstAction,
                                            const std::string& secondTitleKey, MessageAction secondAction);
    static InfoDialog* createQuestionDialog(const std::string& contentKey, bool cancellable,
                                            const std::string& titleKey, MessageAction action);
    static InfoDialog* createLoginFailedDialog();
    // The name and the picture are not shown.
    static InfoDialog* createInviteWaitingDialog(const std::string& name, engine::Sprite* picture,
                                                 DialogAction action);
    // The text as it stands, untranslated.
    static InfoDialog* createInfoDialog(const std::string& text);
    static InfoDialog* createDailyGiftDialog(std::int64_t elapsedSeconds, MessageAction action);
    static InfoDialog* createBuyItemDialog(int index, const std::string& itemId, const std::string& priceText,
                                           const std::string& frameName, MessageAction coinAction,
                                           MessageAction freeAction);
    static InfoDialog* createWarningMapLockedDialog();
    static InfoDialog* createDialogWithFrameContent(const std::string& frameName, const std::string& text);
    static InfoDialog* createDialogFailWithKey(const std::string& contentKey);
    static InfoDialog* createDialogNotEnoughCoin(MessageAction action);
    static InfoDialog* createDialogNotEnoughDollar(MessageAction action);

    // the dialogs of other screens

    static ReviveDialog* createAskingReviveDialog(Game* game);
    static ReviveCompanionDialog* createAskingReviveCompanionDialog(Game* game);
    static StageStartDialog* createStageStartDialog(GameMode mode, int stage);
    static StageStartCompanionDialog* createStageStartCompanionDialog(std::shared_ptr<GameInfo> gameInfo);
    static StageStartPvPDialog* createStageStartPvPDialog(std::shared_ptr<GameInfo> gameInfo);
    static LoginConfirmDialog* createLoginConfirmDialog(DialogAction action);
    static TryLevelDialog* createTryLevelDialog(const std::string& key);
    static InviteFriendDialog* createInviteFriendDialog(InviteAction action);
    static SelectTankDialog* createSelectTankDialog();
    static IncomingInviteDialog* createIncomingInviteDialog(std::shared_ptr<GameInfo> gameInfo,
                                                            std::shared_ptr<UserInfo> inviter,
                                                            std::shared_ptr<UserInfo> invited);
    static ShopDialog* createShopDialog();
    static TankUpgradeDialog* createTankUpgradeDialog();
    static AchievementDialog* createAchievementDialog();
    static UserInfoDialog* createUserInfoDialog();
    static TankCollectionDialog* createTankCollectionDialog(ModeCollection mode);
    static RankUpDialog* createRankUpDialog();
    static SelectOnlineModeDialog* createSelectOnlineModeDilalog();
    static ConfirmExitMatchDialog* createConfirmExitMatchDilalog();
    static FeedbackDialog* createFeedbackDialog();
    static RateDialog* createRateDialog();
    static ResultOpenCrateDialog* createResultOpenCrateDialog(CrateType crateType);
};

}  // namespace fortara
