// What an opened crate gave: coins or dollars, a number of one booster, a crate key and a small
// chance of a tank, each drawn within the limits of the crate's kind and paid while the layout
// file is read, so everything is paid before the crate screen shows the dialog, and once per
// dialog built. Four rows show what was won.
//
// Amounts, counts, rolls and the tank come from the engine's shared random engine. The booster
// and the key of another kind come from shuffles with two process-wide minimal-standard
// generators of their own, made on first use and seeded once from the clock's random-device
// seed; they draw as the battlefield's generators do, so every build shuffles alike.
//
// Read from "interfaces/ResultOpenCrateDialog.ccbi" (root class "ResultOpenCrateDialog"). Pops out
// over a fading dark backdrop; cancellable, so a tap outside or the back key closes it. Kinds 0
// to 5 only. Engine thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "constants/CrateType.h"
#include "dialogs/DialogBase.h"
#include "engine/layout/LayoutInterfaces.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/UiWidgetLoader.h"

namespace engine {
class Sprite;
}

namespace fortara {

class MultilingualText;

class ResultOpenCrateDialog : public DialogBase,
                              public engine::NodeLoaderListener,
                              public engine::MemberVariableAssigner,
                              public engine::SelectorResolver {
public:
    using Loader = qv::GenericLoader<ResultOpenCrateDialog, qv::UiWidgetLoader>;

    static constexpr const char* kClassName = "ResultOpenCrateDialog";
    static constexpr const char* kLayoutFile = "interfaces/ResultOpenCrateDialog.ccbi";
    static constexpr const char* kTrackScreen = "dialog_result_open_crate";
    static constexpr const char* kCoinFrame = "shop-icon-coin-0.png";
    static constexpr const char* kDollarFrame = "shop-icon-dollar-0.png";
    static constexpr const char* kCoinTitleKey = "shop_coin_key";
    static constexpr const char* kDollarTitleKey = "shop_dollar_key";
    static constexpr const char* kKeyTitleKey = "result_open_crate_dialog_key_key";
    static constexpr const char* kTankTitleFormat = "TANK %s";
    // What a row shows for a reward that was not won.
    static constexpr const char* kNothing = "---";

    // The rows under "rightContent", tagged kRowTagBase + row.
    enum Row : int { CoinDollar = 0, Booster = 1, Key = 2, Tank = 3 };
    static constexpr int kRowCount = 4;
    static constexpr int kRowTagBase = 100;
    // A row's children.
    static constexpr int kIconTag = 0;
    static constexpr int kTitleTag = 1;
    static constexpr int kValueTag = 2;

    // building

    // The dialog read from the layout file, its rewards paid; none, with nothing paid, when the
    // file gives no such root or the kind is not one of 0 to 5 (an error line then).
    static ResultOpenCrateDialog* openNode(CrateType type);
    static ResultOpenCrateDialog* create(CrateType type);
    virtual bool initWithParams(CrateType type);

    // presentation
    bool useTransition() const override { return false; }
    bool blurBackground() const override { return false; }
    bool usePopOutTransition() const override { return true; }
    bool isFullscreen() const override { return false; }
    bool fadeBackground() const override { return true; }

    // The four rewards, each drawn, paid and shown in its row; the layout read calls them once
    // each, in this order.
    void generateCoinDollar();
    void generateBooster();
    void generateKey();
    void generateTank();

    // Nothing calls it; the back key goes through the base's outside-tap path.
    virtual void onBackButtonPressed() {}

    // layout hooks

    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;
    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;

    // for tests; each may be null

    // The two shuffle generators are made again, from the clock's seed, at their next use.
    static void resetShuffleGenerators();
    CrateType getCrateType() const { return crateType_; }
    engine::Sprite* getRowIcon(int row) const;
    MultilingualText* getRowTitle(int row) const;
    MultilingualText* getRowValue(int row) const;
    engine::Sprite* getSpriteSelectedCrate() const { return spriteSelectedCrate_; }
    MultilingualText* getTextSelectedCrate() const { return textSelectedCrate_; }
    engine::Node* getRightContent() const { return rightContent_; }
    MultilingualText* getTextTankAlreadyOwned() const { return textTankAlreadyOwned_; }

    std::string getDescription() const override { return kClassName; }

protected:
    ResultOpenCrateDialog() = default;

private:
    CrateType crateType_ = CrateType::Bronze;

    // The rows' children; a row the layout lacks stays empty and its reward is still paid.
    std::array<MultilingualText*, kRowCount> titles_{};
    std::array<MultilingualText*, kRowCount> values_{};
    std::array<engine::Sprite*, kRowCount> icons_{};

    // bound from the layout file; owned through the node tree
    engine::Sprite* spriteSelectedCrate_ = nullptr;
    MultilingualText* textSelectedCrate_ = nullptr;
    engine::Node* rightContent_ = nullptr;
    MultilingualText* textTankAlreadyOwned_ = nullptr;
};

}  // namespace fortara
