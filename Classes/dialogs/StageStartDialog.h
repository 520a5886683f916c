// The panel between choosing a stage and playing it: the stage number with a still preview of
// its map, the stage's four enemy kinds with their counts, the difficulty with marks for the
// difficulties the stage was passed at, and the player's tank. Arrows page through the 250
// stages and the 21 tanks, a button switches the difficulty, and fight runs the opener's
// callback: the dialog itself never starts a battle.
//
// Read from "StageStartDialog.ccbi" (root class "StageStartDialog"); the layout-read step
// draws everything, so an opener gets a fully drawn dialog from openNode (through the
// factory), sets its links and callbacks and shows it at the top level. Pops out over a
// fading dark backdrop. The bought boosters stay listed for the battle only when fight ran;
// every other way out returns them to the wallet when the dialog leaves the scene.
// Engine thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "constants/GameMode.h"
#include "dialogs/DialogBase.h"
#include "engine/layout/LayoutInterfaces.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/QVDataHandler.h"
#include "qv/stagekit/UiWidgetLoader.h"

namespace engine {
class Layer;
class Menu;
class NodeLoaderLibrary;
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
class MapLayer;
class MultilingualButton;
class MultilingualText;
class ResultLayer;

class StageStartDialog : public DialogBase,
                         public engine::MemberVariableAssigner,
                         public engine::SelectorResolver,
                         public engine::NodeLoaderListener {
public:
    using Callback = std::function<void()>;
    using Loader = qv::GenericLoader<StageStartDialog, qv::UiWidgetLoader>;

    static constexpr const char* kClassName = "StageStartDialog";
    // Found through the "interfaces" search path, as the game's other layout files are.
    static constexpr const char* kLayoutFile = "StageStartDialog.ccbi";

    // The campaign's stages; the stage arrows wrap at both ends.
    static constexpr std::int32_t kFirstStage = 1;
    static constexpr std::int32_t kLastStage = 250;
    // Boss stages: every fifth up to 150; past it the campaign has no bosses.
    static constexpr std::int32_t kBossStageStep = 5;
    static constexpr std::int32_t kLastBossStage = 150;
    // The player tanks the tank arrows page through, wrapping at both ends.
    static constexpr std::int64_t kLastTank = 20;
    // The catalogue pictures are drawn for the list cells; here they stand alone and larger.
    static constexpr float kTankScale = 1.8f;
    // The enemy slots a stage has.
    static constexpr int kEnemySlots = 4;

    // building

    // The dialog read from the layout file for the mode and stage, drawn and not yet shown;
    // none when the file gives no such root.
    static StageStartDialog* openNode(GameMode mode, std::int32_t stage);
    // A set-up dialog handed to the engine's reference counting; none when the set-up failed.
    static StageStartDialog* create(GameMode mode, std::int32_t stage);
    // A new library with the dialog's loader (making dialogs for the mode and stage), the
    // toolkit's text and button loaders, the translated text and button and the extended button.
    static engine::NodeLoaderLibrary* createLoaderLibrary(GameMode mode, std::int32_t stage);

    ~StageStartDialog() override;

    // presentation
    bool useTransition() const override { return false; }
    bool blurBackground() const override { return false; }
    bool usePopOutTransition() const override { return true; }
    bool isFullscreen() const override { return false; }
    bool fadeBackground() const override { return true; }

    // links to the opener, not owned; null unless the opener sets them
    virtual MapLayer* getMapLayer() const { return mapLayer_; }
    virtual void setMapLayer(MapLayer* layer) { mapLayer_ = layer; }
    virtual ResultLayer* getResultLayer() const { return resultLayer_; }
    virtual void setResultLayer(ResultLayer* layer) { resultLayer_ = layer; }

    // The dialog base's set-up, the stage, cancellable, the mode, and the saved-data observer
    // (last in the chain) that redraws on a difficulty write.
    virtual bool initWithParams(GameMode mode, std::int32_t stage);

    // Each replaces the stored callback and returns the dialog.
    StageStartDialog* setButtonFightCallback(Callback callback);
    StageStartDialog* setTouchOutsideCallback(Callback callback);
    // The stage shown; the one fight is for.
    std::int32_t getLevel() const { return stage_; }
    // The result scenes ask for an unlocked menu; this dialog has nothing to lock.
    void setLockedMenu(bool) {}

    // drawing

    // The shown tank's name and picture.
    void updateTank();
    // The preview, the enemy slots, the passed marks, the caption and the buttons.
    void drawLevel();
    // The enemy slots from the preview; counts 0 and no icons without one.
    void updateLevelInfo(Level* preview);
    // Fight for an owned tank, buy for one still to buy.
    void updateButtons();
    // The difficulty button's title from the saved difficulty.
    void updateDifficulty();
    // The booster row: leftover records back to the wallet, then six of the seven boosters in
    // a random order (StageStartBoosters.cpp).
    void loadListBigBonusItem();
    // The row's generator, made from the engine clock's seed at the first row and kept for the
    // process; a test drops it so the next row starts again from the clock's seed.
    static void resetBoosterRowGenerator();

    // handlers

    void onNextStageClicked(engine::Ref* sender);
    void onBackStageClicked(engine::Ref* sender);
    void onNextTankClicked(engine::Ref* sender);
    void onBackTankClicked(engine::Ref* sender);
    // Empties the online store's enemy lists, then saves the next difficulty; the observer
    // redraws.
    void onDifficultyClicked();
    // With a callback: the user state "in a match", the tank saved, the callback; once per
    // dialog. Then, with or without, one analytics event per listed booster kept for the battle.
    void onFightClicked();
    // Both hide the dialog, then ask the map that opened it (if any) for the tank shop or the
    // tank picker.
    void onBuyClicked();
    void onCollectionTankClicked();

    // The base's hide when cancellable, then the outside-tap callback in any case.
    void onClickedOutside() override;

    // engine and layout hooks

    // Returns the bought boosters to the wallet unless fight ran.
    void onExit() override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;
    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName,
                                   engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target,
                                                           const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target,
                                                               const char* selectorName) override;

    // for tests and openers

    GameMode getGameMode() const { return mode_; }
    std::int64_t getTank() const { return tank_; }
    bool hasFought() const { return fought_; }
    engine::ui::Text* getTextBotNumber(int slot) const;
    engine::Scale9Sprite* getIconBot(int slot) const;
    MultilingualText* getTextStage() const { return textStage_; }
    engine::Node* getNodeMap() const { return nodeMap_; }
    engine::Sprite* getCheck(int difficulty) const;
    MultilingualButton* getButtonDifficulty() const { return buttonDifficulty_; }
    engine::ui::Button* getButtonFight() const { return buttonFight_; }
    engine::ui::Button* getButtonBuy() const { return buttonBuy_; }
    engine::Layer* getLockLayer() const { return lockLayer_; }
    engine::Menu* getMenuSelect() const { return menuSelect_; }
    engine::Sprite* getSpriteTank() const { return spriteTank_; }
    engine::Sprite* getFlagNormal() const { return flagNormal_; }
    engine::Sprite* getFlagBoss() const { return flagBoss_; }
    engine::ui::Widget* getWidgetContent() const { return widgetContent_; }
    engine::ui::Text* getNameTank() const { return nameTank_; }
    // The preview in the holder, or none.
    Level* getPreview() const;

    std::string getDescription() const override { return kClassName; }

protected:
    StageStartDialog() = default;

private:
    // Both tank arrows: the new tank drawn, the buttons updated; the choice is not saved here.
    void showTank(std::int64_t tank);

    MapLayer* mapLayer_ = nullptr;
    ResultLayer* resultLayer_ = nullptr;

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
    engine::ui::Button* buttonFight_ = nullptr;
    engine::ui::Button* buttonBuy_ = nullptr;
    engine::Layer* lockLayer_ = nullptr;
    engine::Menu* menuSelect_ = nullptr;
    engine::Sprite* spriteTank_ = nullptr;
    engine::Sprite* flagNormal_ = nullptr;
    engine::Sprite* flagBoss_ = nullptr;
    engine::ui::Widget* widgetContent_ = nullptr;
    engine::ui::Text* nameTank_ = nullptr;

    GameMode mode_ = GameMode::None;
    std::int32_t stage_ = 0;
    std::int64_t tank_ = 0;
    std::unique_ptr<qv::DataHandler> dataHandler_;
    Callback fightCallback_;
    Callback touchOutsideCallback_;
    bool fought_ = false;
    nlohmann::json tankOwners_;
};

}  // namespace fortara
