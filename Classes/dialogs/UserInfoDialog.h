// The player profile: the avatar, the military rank with its picture and name, the rank's
// daily dollar reward and its claim button, the progress toward the next rank, the totals of
// destroyed tanks, passed stages and stars, and a button to the tank collection (view only).
// Everything is read once, when the layout has been read; a claim disables its button and
// leaves the other texts alone.
//
// Read from "interfaces/UserInfoDialog.ccbi" (root class "UserInfoDialog"); the factory makes
// it cancellable. Pops out over a fading dark backdrop. Engine thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dialogs/DialogBase.h"
#include "engine/layout/LayoutInterfaces.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/UiWidgetLoader.h"

namespace engine {
class NodeLoaderLibrary;
class Sprite;
class Texture2D;
namespace ui {
class Text;
}  // namespace ui
}  // namespace engine

namespace fortara {

class MenuLayer;
class MultilingualButton;
class MultilingualText;

class UserInfoDialog : public DialogBase,
                       public engine::MemberVariableAssigner,
                       public engine::SelectorResolver,
                       public engine::NodeLoaderListener {
public:
    using Loader = qv::GenericLoader<UserInfoDialog, qv::UiWidgetLoader>;

    static constexpr const char* kClassName = "UserInfoDialog";
    static constexpr const char* kLayoutFile = "interfaces/UserInfoDialog.ccbi";
    static constexpr const char* kTrackScreen = "dialog_user_info";
    static constexpr const char* kDefaultAvatarFrame = "avatar-default.png";
    static constexpr const char* kDollarFrame = "$.png";
    // The progress bar at a full step is this wide and always this high, in points.
    static constexpr float kBarFullWidth = 90.f;
    static constexpr float kBarHeight = 3.8f;

    // building

    // The dialog read from the layout file; none when the file gives no such root.
    static UserInfoDialog* openNode();
    // A set-up dialog handed to the engine's reference counting; none when the set-up failed.
    static UserInfoDialog* create();
    virtual bool initWithParams();

    // Whether today's day of the month (local calendar) differs from the day of the last claim
    // (saved item 39); a fresh install (0) has it every day. The menu's profile badge.
    static bool isDailyRankRewardAvailable();
    // Saved item 38 read into 0 to 15, so that an edited file reads no table past its end.
    static int savedRank();
    // "ProcessPresent" of the achievement row, 0 when the saved table lacks it.
    static std::int64_t achievementProgress(std::size_t row);

    // presentation
    bool useTransition() const override { return false; }
    bool blurBackground() const override { return false; }
    bool usePopOutTransition() const override { return true; }
    bool fadeBlurBackground() const override { return false; }
    bool fadeBackground() const override { return true; }

    // The menu that opened the profile; stored, not owned, never read by the dialog.
    MenuLayer* getMenuLayer() const { return menuLayer_; }
    void setMenuLayer(MenuLayer* layer) { menuLayer_ = layer; }

    // what the layout read fills

    // The totals of destroyed tanks, stars and passed stages.
    void loadAchievementUser();
    // The rank's picture, name and daily reward.
    void loadRankUser();
    // The progress toward the next rank as text and bar.
    void loadProcessRank();
    // The social picture when logged in (arriving later), else the default picture.
    void updateAvatar();

    // handlers

    // Hides the profile and shows the tank collection, view only; once per opening.
    void onBtnCollectionTankClicked();
    // Pays the rank's daily dollars once per day of the month.
    void onBtnClaimClicked();

    // engine and layout hooks

    void onEnter() override;
    void onExit() override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;
    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;

    // for tests

    int getRank() const { return rank_; }
    const std::string& getPictureUrl() const { return pictureUrl_; }
    engine::ui::Text* getTextEnemy() const { return textEnemy_; }
    engine::ui::Text* getTextStar() const { return textStar_; }
    engine::ui::Text* getTextStage() const { return textStage_; }
    engine::Sprite* getSprRank() const { return sprRank_; }
    MultilingualText* getTextRank() const { return textRank_; }
    engine::ui::Text* getTextRewardDollar() const { return textRewardDollar_; }
    MultilingualButton* getBtnClaim() const { return btnClaim_; }
    engine::ui::Text* getTextProcess() const { return textProcess_; }
    engine::Sprite* getSprProcess() const { return sprProcess_; }
    engine::Sprite* getSprAvatar() const { return sprAvatar_; }

    std::string getDescription() const override { return kClassName; }

protected:
    UserInfoDialog() = default;

private:
    MenuLayer* menuLayer_ = nullptr;

    // bound from the layout file; owned through the node tree
    engine::ui::Text* textEnemy_ = nullptr;
    engine::ui::Text* textStar_ = nullptr;
    engine::ui::Text* textStage_ = nullptr;
    engine::Sprite* sprRank_ = nullptr;
    MultilingualText* textRank_ = nullptr;
    engine::ui::Text* textRewardDollar_ = nullptr;
    MultilingualButton* btnClaim_ = nullptr;
    engine::ui::Text* textProcess_ = nullptr;
    engine::Sprite* sprProcess_ = nullptr;
    engine::Sprite* sprAvatar_ = nullptr;

    int rank_ = 0;
    std::int64_t stars_ = 0;
    // The day of the month when the layout was read; kept for what the profile showed, while a
    // claim takes the day of its own moment (a profile left open over midnight).
    int openedDay_ = 0;
    std::string pictureUrl_;
    // The download's answer holds only a weak view of this, so an answer after the profile has
    // gone finds it expired.
    std::shared_ptr<UserInfoDialog*> self_;
    bool collectionOpened_ = false;
};

}  // namespace fortara
