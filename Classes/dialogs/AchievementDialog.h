// The achievements: five rows, each with its progress toward the current goal, the coins the
// next claim pays and one button. A row whose progress has not reached its goal sends the player
// to where it is earned (through the main menu that opened the dialog); a row that has reached
// it pays its reward and moves to its next goal; the claim of the last goal makes it done.
//
// Read from "interfaces/AchievementDialog.ccbi" (root class "AchievementDialog"); the factory
// builds it and the menu tells it the menu before showing it. The table is read once when the
// file has been read and again after each claim, so progress written elsewhere while the
// dialog is open shows at its next opening. Pops out over a fading dark backdrop; cancellable.
// Engine thread only.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "dialogs/DialogBase.h"
#include "engine/layout/LayoutInterfaces.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/UiWidgetLoader.h"
#include "scenes/MenuLayer.h"

namespace engine {
class Label;
class Scale9Sprite;
}  // namespace engine

namespace fortara {

class MultilingualButton;
class MultilingualText;

class AchievementDialog : public DialogBase,
                          public engine::MemberVariableAssigner,
                          public engine::SelectorResolver,
                          public engine::NodeLoaderListener {
public:
    using Loader = qv::GenericLoader<AchievementDialog, qv::UiWidgetLoader>;

    static constexpr const char* kClassName = "AchievementDialog";
    static constexpr const char* kLayoutFile = "interfaces/AchievementDialog.ccbi";
    static constexpr const char* kTrackScreen = "dialog_achievement";
    static constexpr const char* kClaimKey = "button_claim_key";
    static constexpr const char* kGoKey = "button_go_key";
    static constexpr const char* kDoneKey = "button_done_key";
    static constexpr const char* kRewardFrame = "coin-2.png";
    // A full progress bar, in points; the bar never grows past it.
    static constexpr float kBarWidth = 76.f;
    static constexpr float kBarHeight = 6.f;

    // The five rows, in the saved table's order.
    enum Row : int { DestroyTank = 0, PassLevel = 1, UpgradeTank = 2, CollectStar = 3, WinPvP = 4 };
    static constexpr int kRowCount = 5;

    // building

    // The dialog read from the layout file; none when the file gives no such root.
    static AchievementDialog* openNode();
    // A set-up dialog handed to the engine's reference counting; none when the set-up failed.
    static AchievementDialog* create();
    virtual bool initWithParams();

    // presentation
    bool useTransition() const override { return false; }
    bool blurBackground() const override { return false; }
    bool usePopOutTransition() const override { return true; }
    bool fadeBlurBackground() const override { return false; }
    bool fadeBackground() const override { return true; }

    // Whether some row that is not done has reached its goal; reads the saved table afresh.
    static bool isAchievementAvailable();

    // The goal list and the reward step of a row; an empty list and 0 outside 0 to 4.
    static std::vector<int> goalsOf(int row);
    static int rewardStepOf(int row);

    // rows

    // Every row from the kept table.
    void loadListAchievements();
    // One row: its description with the goal, the reward, the progress text and bar, and the
    // button (done, claim or go).
    void loadAchievement(MultilingualButton* button, MultilingualText* description, engine::Label* reward,
                         engine::Label* progress, engine::Scale9Sprite* bar, const std::string& contentKey, int row);

    // handlers

    void onButtonClaimDestroyTankClicked();
    void onButtonClaimPassLevelClicked();
    void onButtonClaimUpgradeTankClicked();
    void onButtonClaimCollectStarClicked();
    void onButtonClaimWinPvPClicked();
    // Go (progress below the goal) or claim, for one row with its goal list and reward step.
    void onButtonClicked(const std::vector<int>& goals, int rewardStep, int row);
    // The "+N" message with the coin, at top level.
    void createDialogClaimCoin(int amount);

    // The menu the go path sends the player through; not owned. The dialog holds the menu's
    // handle, so a menu gone meanwhile reads as none.
    MenuLayer* getMenuLayer() const { return menuLayer_ ? *menuLayer_ : nullptr; }
    void setMenuLayer(MenuLayer* layer);

    // engine and layout hooks

    void onEnter() override;
    void onExit() override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;
    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;

    // for tests; each may be null

    const nlohmann::json& getAchievements() const { return achievements_; }
    MultilingualButton* getButton(int row) const;
    MultilingualText* getDescription(int row) const;
    engine::Label* getRewardLabel(int row) const;
    engine::Label* getProgressLabel(int row) const;
    engine::Scale9Sprite* getProgressBar(int row) const;

    std::string getDescription() const override { return kClassName; }

protected:
    AchievementDialog() = default;

private:
    // The claim of one row on the kept table: pays, reports, shows, stores, redraws.
    void claim(const std::vector<int>& goals, int rewardStep, int row);
    // The go path: hides, then the menu's entry for the row.
    void goTo(int row);

    nlohmann::json achievements_ = nlohmann::json::array();
    MenuLayer::Handle menuLayer_;
    // Set by the first go press: the dialog is on its way out and takes no further press.
    bool leaving_ = false;

    // bound from the layout file; owned through the node tree
    MultilingualButton* btnDestroyTank_ = nullptr;
    MultilingualText* textDestroyTank_ = nullptr;
    engine::Label* textRewardDestroyTank_ = nullptr;
    engine::Scale9Sprite* sprProcessDestroyTank_ = nullptr;
    engine::Label* textProcessDestroyTank_ = nullptr;

    MultilingualButton* btnPassLevel_ = nullptr;
    MultilingualText* textPassLevel_ = nullptr;
    engine::Label* textRewardPassLevel_ = nullptr;
    engine::Scale9Sprite* sprProcessPassLevel_ = nullptr;
    engine::Label* textProcessPassLevel_ = nullptr;

    MultilingualButton* btnUpgradeTank_ = nullptr;
    MultilingualText* textUpgradeTank_ = nullptr;
    engine::Label* textRewardUpgradeTank_ = nullptr;
    engine::Scale9Sprite* sprProcessUpgradeTank_ = nullptr;
    engine::Label* textProcessUpgradeTank_ = nullptr;

    MultilingualButton* btnCollectStar_ = nullptr;
    MultilingualText* textCollectStar_ = nullptr;
    engine::Label* textRewardCollectStar_ = nullptr;
    engine::Scale9Sprite* sprProcessCollectStar_ = nullptr;
    engine::Label* textProcessCollectStar_ = nullptr;

    MultilingualButton* btnWinPvP_ = nullptr;
    MultilingualText* textWinPvP_ = nullptr;
    engine::Label* textRewardWinPvP_ = nullptr;
    engine::Scale9Sprite* sprProcessWinPvP_ = nullptr;
    engine::Label* textProcessWinPvP_ = nullptr;
};

}  // namespace fortara
