// The crate screen, pushed over the main menu and popped back to it: five crates for sale on the
// left, the player's five slots on the right, an arrow on the selected crate, an information
// panel on its kind and the buttons of what can be done with it now (buy, start unlocking,
// finish at once, open). One crate of the sold kinds unlocks at a time; the free crate unlocks
// beside it.
//
// Read from "interfaces/CrateLayer.ccbi" (root class "CrateLayer"). A member the file lacks or
// gives with another node kind stays null (one assertion line) and each use of it is skipped.
// Engine thread only. The crate state lives in the saved items the crates read afresh; the
// screen keeps only its widgets and the selection.
//
// Every action checks the slot again at the tap (the shown buttons are those of the last
// refresh, and the device clock may have moved since); a crate is emptied only once its reward
// dialog was built (the dialog pays while it is built), and a purchase is paid only once its
// crate has a slot.
//
// Lifecycle: built with the gate closed and the side widget out of view; after the enter
// transition the side widget slides in (0.3 s), then the gate opens (0.5 s). Home or the back
// key closes the gate (only while it is open), slides the side widget out and pops the scene.
#pragma once

#include <string>
#include <vector>

#include "constants/CrateType.h"
#include "engine/layout/LayoutInterfaces.h"
#include "engine/layout/StandardLoaders.h"
#include "qv/stagekit/GenericLoader.h"
#include "scenes/SceneBase.h"
#include "sprites/CrateItem.h"

namespace engine {
class Label;
class NodeLoaderLibrary;
class Sprite;
namespace ui {
class Button;
class Text;
class Widget;
}  // namespace ui
}  // namespace engine

namespace fortara {

class GateLayer;
class MultilingualText;

class CrateLayer : public SceneBase,
                   public engine::MemberVariableAssigner,
                   public engine::SelectorResolver,
                   public engine::NodeLoaderListener {
public:
    using Loader = qv::GenericLoader<CrateLayer, engine::LayerLoader>;

    static constexpr const char* kClassName = "CrateLayer";
    static constexpr const char* kLayoutFile = "interfaces/CrateLayer.ccbi";
    static constexpr int kRootTag = 255;
    static constexpr float kGateSeconds = 0.5f;
    static constexpr float kSlideSeconds = 0.3f;
    // The crates' tags in the two content nodes.
    static constexpr int kFirstSaleTag = 100;
    static constexpr int kFirstSlotTag = 200;
    // The arrow stands this many crate widths beside the crate's centre.
    static constexpr float kArrowOffset = 0.65f;
    static constexpr const char* kTrackScreen = "dialog_crate";

    static engine::Scene* scene();
    // The screen read from its layout file; none when the file's root is not one.
    static CrateLayer* openNode();
    static CrateLayer* create();
    static engine::NodeLoaderLibrary* createLoaderLibrary();

    ~CrateLayer() override;

    // The screen base's set-up and the back key.
    bool init() override;

    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;
    // Lays the side widget out, fills the two crate lists and selects the bronze sale crate.
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;

    virtual void onHomeClicked();
    virtual void onBuyClicked();
    virtual void onBeginUnlockClicked();
    virtual void onGetNowClicked();
    virtual void onOpenClicked();

    void onCrateSelected(CrateItem* crate);
    void onCrateStateChanged(CrateItem* crate, UnlockState state);

    void setSelectedCrate(CrateItem* crate);
    void updateCrateInfo(CrateItem* crate);
    void updateButtonState(CrateItem* crate);
    void selectLockedBox(CrateItem* crate);
    void notifyAllSlotFull();
    void notifyUnlockOnce();

    // Whether the slot table holds that kind in any slot.
    static bool isBoxCollected(CrateType type);

    void onEnterTransitionDidFinish() override;
    void resume() override;

    // for tests; the nodes may be null
    GateLayer* getGateLayer() const { return layerGate_; }
    engine::ui::Widget* getLeftWidget() const { return widgetLeft_; }
    const std::vector<CrateItem*>& getSaleCrates() const { return saleCrates_; }
    const std::vector<CrateItem*>& getSlotCrates() const { return slotCrates_; }
    CrateItem* getSelectedCrate() const { return selectedCrate_; }
    engine::Sprite* getArrow() const { return spriteArrow_; }
    engine::Sprite* getSelectedCrateSprite() const { return spriteSelectedCrate_; }
    MultilingualText* getSelectedCrateText() const { return textSelectedCrate_; }
    MultilingualText* getBoosterText() const { return textBooster_; }
    engine::ui::Text* getDollarCoinText() const { return textDollarCoin_; }
    engine::Sprite* getDollarCoinSprite() const { return spriteDollarCoin_; }
    engine::Sprite* getKeySprite() const { return spriteKey_; }
    MultilingualText* getKeyText() const { return textKey_; }
    MultilingualText* getTankText() const { return textChanceGetTank_; }
    engine::ui::Button* getBuyButton() const { return buttonBuy_; }
    engine::Label* getBuyCostText() const { return textButtonBuy_; }
    engine::Sprite* getBuyCostSprite() const { return spriteBuyCost_; }
    engine::ui::Button* getBeginUnlockButton() const { return buttonBeginUnlock_; }
    engine::ui::Button* getGetNowButton() const { return buttonGetNow_; }
    engine::Label* getGetNowCostText() const { return textGetNowCost_; }
    engine::Sprite* getGetNowCostSprite() const { return spriteGetNowCost_; }
    engine::ui::Button* getOpenButton() const { return buttonOpen_; }
    MultilingualText* getNoticeText() const { return textUnlockOneAtTime_; }

protected:
    CrateLayer() = default;

private:
    // The slot crate standing for `slot`, or null.
    CrateItem* slotCrate(int slot) const;
    bool isSlotCrate(const CrateItem* crate) const;
    // The not-enough message for that currency; its OK opens the shop on the matching tab.
    static void showShortage(bool dollars);

    // bound from the layout file; owned through the node tree
    GateLayer* layerGate_ = nullptr;
    engine::ui::Widget* widgetLeft_ = nullptr;
    engine::ui::Widget* widgetContent_ = nullptr;
    engine::Sprite* spriteArrow_ = nullptr;
    engine::Node* leftContent_ = nullptr;
    engine::Node* rightContent_ = nullptr;
    engine::Sprite* spriteSelectedCrate_ = nullptr;
    MultilingualText* textSelectedCrate_ = nullptr;
    MultilingualText* textBooster_ = nullptr;
    engine::ui::Text* textDollarCoin_ = nullptr;
    engine::Sprite* spriteDollarCoin_ = nullptr;
    engine::Sprite* spriteKey_ = nullptr;
    MultilingualText* textKey_ = nullptr;
    MultilingualText* textChanceGetTank_ = nullptr;
    engine::ui::Button* buttonBuy_ = nullptr;
    engine::Label* textButtonBuy_ = nullptr;
    engine::Sprite* spriteBuyCost_ = nullptr;
    engine::ui::Button* buttonBeginUnlock_ = nullptr;
    engine::ui::Button* buttonGetNow_ = nullptr;
    engine::Label* textGetNowCost_ = nullptr;
    engine::Sprite* spriteGetNowCost_ = nullptr;
    engine::ui::Button* buttonOpen_ = nullptr;
    MultilingualText* textUnlockOneAtTime_ = nullptr;

    // Children of the two content nodes, in tag order; not owned.
    std::vector<CrateItem*> saleCrates_;
    std::vector<CrateItem*> slotCrates_;
    CrateItem* selectedCrate_ = nullptr;
    float sideWidth_ = 0.f;
    // Set by the leave of a screen whose layout gave no gate.
    bool leaving_ = false;
};

}  // namespace fortara
