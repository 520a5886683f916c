// The promotion: the old and the new military rank with their pictures, names and daily
// rewards, and the coins of the promotion with a claim button. The claim raises saved item 38
// by one, pays the coins and hides the dialog; it acts once. At the top rank (an edited saved
// value) there is no next rank: both sides show the top rank and the claim only hides.
//
// Read from "interfaces/RankUpDialog.ccbi" (root class "RankUpDialog"); the factory makes it
// not cancellable, so only the claim closes it. Pops out over a fading dark backdrop. Engine
// thread only.
#pragma once

#include <cstdint>

#include "dialogs/DialogBase.h"
#include "engine/layout/LayoutInterfaces.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/UiWidgetLoader.h"

namespace engine {
class Sprite;
namespace ui {
class Text;
}  // namespace ui
}  // namespace engine

namespace fortara {

class MultilingualText;

class RankUpDialog : public DialogBase,
                     public engine::MemberVariableAssigner,
                     public engine::SelectorResolver,
                     public engine::NodeLoaderListener {
public:
    using Loader = qv::GenericLoader<RankUpDialog, qv::UiWidgetLoader>;

    static constexpr const char* kClassName = "RankUpDialog";
    static constexpr const char* kLayoutFile = "interfaces/RankUpDialog.ccbi";
    static constexpr const char* kTrackScreen = "dialog_rankup";
    static constexpr const char* kCoinFrame = "coin-2.png";

    // building

    static RankUpDialog* openNode();
    static RankUpDialog* create();
    virtual bool initWithParams();

    // presentation
    bool useTransition() const override { return false; }
    bool blurBackground() const override { return false; }
    bool usePopOutTransition() const override { return true; }
    bool fadeBlurBackground() const override { return false; }
    bool fadeBackground() const override { return true; }

    // Fills both ranks and the coins from the old rank.
    void loadContentRank();
    // Stores the next rank, pays its coins, shows the message and hides; once.
    void onBtnClaimClicked(engine::Ref* sender);
    // The conversion event when the new rank is one of the milestones.
    void trackLevelUp(int newRank);

    // engine and layout hooks

    void onEnter() override;
    void onExit() override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;
    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;

    // for tests

    int getRank() const { return rank_; }
    std::int32_t getCoins() const { return coins_; }
    engine::Sprite* getSprRankOld() const { return sprRankOld_; }
    MultilingualText* getTextRankOld() const { return textRankOld_; }
    engine::ui::Text* getTextRewardRankOld() const { return textRewardRankOld_; }
    engine::Sprite* getSprRankNew() const { return sprRankNew_; }
    MultilingualText* getTextRankNew() const { return textRankNew_; }
    engine::ui::Text* getTextRewardRankNew() const { return textRewardRankNew_; }
    engine::ui::Text* getTextRewardCoin() const { return textRewardCoin_; }

    std::string getDescription() const override { return kClassName; }

protected:
    RankUpDialog() = default;

private:
    // Whether a rank follows the old one.
    bool hasNextRank() const;

    // bound from the layout file; owned through the node tree
    engine::Sprite* sprRankOld_ = nullptr;
    MultilingualText* textRankOld_ = nullptr;
    engine::ui::Text* textRewardRankOld_ = nullptr;
    engine::Sprite* sprRankNew_ = nullptr;
    MultilingualText* textRankNew_ = nullptr;
    engine::ui::Text* textRewardRankNew_ = nullptr;
    engine::ui::Text* textRewardCoin_ = nullptr;

    int rank_ = 0;
    std::int32_t coins_ = 0;
    // The claim pays once: the hide takes a while and the button would still take taps.
    bool claimed_ = false;
};

}  // namespace fortara
