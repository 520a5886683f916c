// The settings screen, pushed over the main menu and popped back to it: sound and music on or
// off, the interface language, the campaign difficulty, the on-screen controller, the player
// tank colour and the Facebook log-in. The screen keeps no setting of its own: a tap writes a
// saved item and the screen's data observer redraws the matching row, whoever wrote the item.
//
// Read from "SettingsLayer.ccbi" (root class "SettingsLayer"). A member the file lacks or gives
// with another node kind stays null (one assertion line) and every use of it is skipped.
// Engine thread only.
//
// Lifecycle: built with the gate closed and the left panel out of view; when the enter
// transition has finished the panel slides in (0.3 s) and the gate opens (0.5 s). Home and the
// back key close the gate, slide the panel out and pop, and only while the gate is open. The
// observer lives as long as the layer. A log-in answer arriving after the screen has gone shows
// its popup only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/layout/LayoutInterfaces.h"
#include "engine/layout/StandardLoaders.h"
#include "qv/stagekit/GenericLoader.h"
#include "scenes/SceneBase.h"

namespace engine {
class FiniteTimeAction;
class Menu;
class MenuItemToggle;
class NodeLoaderLibrary;
class Sprite;
namespace ui {
class Widget;
}  // namespace ui
}  // namespace engine

namespace qv {
class DataHandler;
}

namespace fortara {

class GateLayer;
class MultilingualText;

class SettingsLayer : public SceneBase,
                      public engine::MemberVariableAssigner,
                      public engine::SelectorResolver,
                      public engine::NodeLoaderListener {
public:
    using Loader = qv::GenericLoader<SettingsLayer, engine::LayerLoader>;

    static constexpr const char* kClassName = "SettingsLayer";
    static constexpr const char* kLayoutFile = "SettingsLayer.ccbi";
    static constexpr const char* kTrackScreen = "scene_setting";
    // Every screen's root layer carries this tag inside its scene.
    static constexpr int kRootTag = 255;
    // The left panel's slide and the gate's doors.
    static constexpr float kSlideSeconds = 0.3f;
    static constexpr float kGateSeconds = 0.5f;
    // The popup tag of the log-in answer.
    static constexpr const char* kLoginPopupTag = "_login_facebook_";

    // building

    // A new scene holding the settings layer, tagged 255; none when the layout file gives none.
    static engine::Scene* scene();
    // The settings layer read from its layout file; none when the file's root is not one.
    static SettingsLayer* openNode();
    // A new settings layer after init; none when that fails. Used by the layout loader.
    static SettingsLayer* create();
    // A new library with the layer's, the gate's, the translated text's and button's and the
    // toolkit's button, text and widget loaders.
    static engine::NodeLoaderLibrary* createLoaderLibrary();

    // The screen base's set-up, the back key (home) and the saved-data observer.
    bool init() override;

    // layout binding (only when the file addresses this layer)

    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;
    // The left panel sized and moved out of view, the background, setupScreen.
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;

    // rows

    // The two toggles made anew, the theme chooser hidden and every row redrawn.
    void setupScreen();
    void toggleTankColor();
    void toggleLanguage();
    void toggleDifficulty();
    void toggleController();
    void updateButtonFacebook();
    // Flip saved item 0 (1); the audio service reads it at its next effect (music start).
    void toggleSound();
    void toggleMusic();

    // The colour index of a stored value: one outside the colour tables (an edited file) is 0.
    static std::size_t colorIndex(std::int64_t stored);

    // handlers (the back key is home too)

    void onHomeClicked();
    void onTankButtonClicked();
    void onLanguageClicked();
    void onDifficultyClicked();
    void onControllerClicked();
    void onFacebookClicked();
    // menu-item handlers: the toggles made at setup and the theme chooser's buttons
    void onSoundClicked(engine::Ref* sender);
    void onMusicClicked(engine::Ref* sender);
    void onNextThemeClicked(engine::Ref* sender);
    void onBackThemeClicked(engine::Ref* sender);

    // engine hooks

    void onEnterTransitionDidFinish() override;
    void resume() override;

    // for tests; the nodes may be null
    GateLayer* getGateLayer() const { return layerGate_; }
    engine::ui::Widget* getLeftWidget() const { return widgetLeft_; }
    engine::Menu* getSoundMenu() const { return _menuSound; }
    engine::Menu* getMusicMenu() const { return _menuMusic; }
    MultilingualText* getSoundStatus() const { return _soundStatus; }
    MultilingualText* getMusicStatus() const { return _musicStatus; }
    engine::Node* getThemeNode() const { return _themeNode; }
    MultilingualText* getTankColorText() const { return _tankColor; }
    engine::Sprite* getTankSprite() const { return _sprTank; }
    engine::Sprite* getLanguageSprite() const { return _sprLang; }
    MultilingualText* getLanguageText() const { return _textLanguage; }
    engine::Sprite* getDifficultySprite() const { return _sprDifficulty; }
    MultilingualText* getDifficultyText() const { return _textDifficulty; }
    engine::Sprite* getControllerSprite() const { return _sprController; }
    MultilingualText* getControllerText() const { return _textController; }
    MultilingualText* getLoginText() const { return _textLogin; }
    float getSideWidth() const { return sideWidth_; }

    ~SettingsLayer() override;

protected:
    SettingsLayer();

private:
    // The window-sized layer with the left panel beside the gate's inner area.
    void layOutSides();
    // A check/uncheck toggle calling `handler`, showing `on`, put alone into `menu`.
    engine::MenuItemToggle* makeToggle(engine::Menu* menu, void (SettingsLayer::*handler)(engine::Ref*), bool on);
    void onDataChanged(int id, const std::string& value);

    GateLayer* layerGate_ = nullptr;
    engine::ui::Widget* widgetLeft_ = nullptr;
    engine::Menu* _menuSound = nullptr;
    engine::Menu* _menuMusic = nullptr;
    MultilingualText* _soundStatus = nullptr;
    MultilingualText* _musicStatus = nullptr;
    engine::Node* _themeNode = nullptr;
    MultilingualText* _tankColor = nullptr;
    engine::Sprite* _sprTank = nullptr;
    engine::Sprite* _sprLang = nullptr;
    MultilingualText* _textLanguage = nullptr;
    engine::Sprite* _sprDifficulty = nullptr;
    MultilingualText* _textDifficulty = nullptr;
    engine::Sprite* _sprController = nullptr;
    MultilingualText* _textController = nullptr;
    MultilingualText* _textLogin = nullptr;

    float sideWidth_ = 0.f;
    std::unique_ptr<qv::DataHandler> dataObserver_;
    // Cleared when the layer goes: a log-in answer after that touches nothing of it.
    std::shared_ptr<bool> alive_;
};

}  // namespace fortara
