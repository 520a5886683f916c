// The tank collection: the 21 player tanks as buttons in a vertically scrolling list, the
// tanks the player does not own greyed, and in the picking modes a frame on the chosen tank and
// a select button that hands its index to the opener's callback. It opens on the saved
// selected tank (saved item 36) and never writes that item: what a pick means is the opener's.
//
// Read from "interfaces/TankCollectionDialog.ccbi" (root class "TankCollectionDialog"); the
// factory builds it with openNode(mode) and then updateStateGroundSelect(mode). A new dialog
// is made for every opening. Pops out over a fading dark backdrop; cancellable, so a tap
// outside or the back key hides it without a pick. Engine thread only.
#pragma once

#include <functional>
#include <string>

#include "constants/ModeCollection.h"
#include "dialogs/DialogBase.h"
#include "engine/layout/LayoutInterfaces.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/UiWidgetLoader.h"

namespace engine {
class NodeLoaderLibrary;
namespace ui {
class Button;
class ScrollView;
}  // namespace ui
}  // namespace engine

namespace fortara {

class MapLayer;
class ResultLayer;

class TankCollectionDialog : public DialogBase,
                             public engine::MemberVariableAssigner,
                             public engine::SelectorResolver,
                             public engine::NodeLoaderListener {
public:
    using TankSelectCallback = std::function<void(int)>;
    using Loader = qv::GenericLoader<TankCollectionDialog, qv::UiWidgetLoader>;

    static constexpr const char* kClassName = "TankCollectionDialog";
    static constexpr const char* kLayoutFile = "interfaces/TankCollectionDialog.ccbi";

    // The tank buttons carry 80 + the tank index; in each, child 40 is the selection frame and
    // child 50 greys for a tank the player does not own.
    static constexpr int kFirstTankTag = 80;
    static constexpr int kFrameTag = 40;
    static constexpr int kLockTag = 50;

    // The scrolling list, in the dialog's points: its view, where its top centre sits, and what
    // the inner container adds to the content (room under the last row for the select button in
    // the picking modes, a trimmed bottom margin in view mode).
    static constexpr float kListWidth = 350.f;
    static constexpr float kListHeight = 220.f;
    static constexpr float kListX = 200.f;
    static constexpr float kListY = 240.f;
    static constexpr float kListExtraWidth = 10.f;
    static constexpr float kListExtraHeightPicking = 30.f;
    static constexpr float kListExtraHeightView = -10.f;
    static constexpr float kScrollBarFromCorner = 5.f;

    // building

    // The dialog read from the layout file, in that mode; none when the file gives no such root.
    static TankCollectionDialog* openNode(ModeCollection mode);
    // A set-up dialog handed to the engine's reference counting; none when the set-up failed.
    static TankCollectionDialog* create(ModeCollection mode);
    // A new library with the dialog's loader (making dialogs in that mode) and the shared ones.
    static engine::NodeLoaderLibrary* createLoaderLibrary(ModeCollection mode);

    // presentation
    bool useTransition() const override { return false; }
    bool blurBackground() const override { return false; }
    bool usePopOutTransition() const override { return true; }
    bool fadeBlurBackground() const override { return false; }
    bool fadeBackground() const override { return true; }

    // back references, kept for the openers; the dialog never reads them
    MapLayer* getMapLayer() const { return mapLayer_; }
    void setMapLayer(MapLayer* layer) { mapLayer_ = layer; }
    ResultLayer* getResultLayer() const { return resultLayer_; }
    void setResultLayer(ResultLayer* layer) { resultLayer_ = layer; }

    ModeCollection getMode() const { return mode_; }
    const TankSelectCallback& getTankSelectCallback() const { return tankSelectCallback_; }
    void setTankSelectCallback(const TankSelectCallback& callback) { tankSelectCallback_ = callback; }
    // Replaces the stored callback; returns the dialog so calls chain.
    TankCollectionDialog* addTankSelectCallback(const TankSelectCallback& callback);

    // The dialog base's set-up, then the mode.
    virtual bool initWithParams(ModeCollection mode);

    // Disables (or in the upgrade mode darkens) the tanks the player does not own.
    void loadStateTanks();
    // Moves the layout's list content into a vertical scroll view on the dialog.
    void createScrollContentTanks();
    // Sets the mode, builds the list and, in the picking modes, brings up the select part and
    // frames the current tank. Called once, right after openNode.
    void updateStateGroundSelect(ModeCollection mode);
    // Hides the previous tank's frame and shows the current one's.
    void highlightTankSelected();

    // handlers

    // A tank button: in the picking modes it becomes the current tank.
    void onBtnChangeTank(engine::Ref* sender);
    // Hands the current tank to the callback and hides; once per opening.
    void onBtnSelectTank();

    // engine and layout hooks

    void onEnter() override;
    void onExit() override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;
    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;

    // for tests

    int getPreviousTank() const { return previousTank_; }
    int getCurrentTank() const { return currentTank_; }
    engine::Node* getContentTanks() const { return contentTanks_; }
    engine::Node* getGroundSprTanks() const { return groundSprTanks_; }
    engine::Node* getGroundSelectTank() const { return groundSelectTank_; }
    engine::ui::ScrollView* getScrollView() const { return scrollView_; }
    // The button of tank 0 to 20, or none.
    engine::ui::Button* getTankButton(int index) const;

    std::string getDescription() const override { return kClassName; }

protected:
    TankCollectionDialog() = default;

private:
    MapLayer* mapLayer_ = nullptr;
    ResultLayer* resultLayer_ = nullptr;
    ModeCollection mode_ = ModeCollection::View;
    TankSelectCallback tankSelectCallback_;

    // bound from the layout file; owned through the node tree
    engine::Node* contentTanks_ = nullptr;
    engine::Node* groundSprTanks_ = nullptr;
    engine::Node* groundSelectTank_ = nullptr;

    int previousTank_ = 0;
    int currentTank_ = 0;

    // made by createScrollContentTanks; owned through the node tree
    engine::ui::ScrollView* scrollView_ = nullptr;
    // The select button acts once: a second press during the hide would hand the tank twice.
    bool selected_ = false;
};

}  // namespace fortara
