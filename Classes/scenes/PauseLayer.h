// The overlay that covers a stage while it is paused: play, back to the menu, and the switches
// for sound effects and music. The battle scene's layout file embeds one panel and hands it a
// play action and a back-to-menu action; the panel knows nothing else of the battle and runs
// them after its own steps. In the instant-app edition the back-to-menu button gives way to an
// invitation text and a download button that asks for the platform's install prompt.
//
// Read from "interfaces/PauseLayer.ccbi"; a member the file lacks stays null (one assertion
// line) and every use of it is skipped. Engine thread only.
#pragma once

#include <functional>

#include "engine/layout/LayoutInterfaces.h"
#include "engine/layout/StandardLoaders.h"
#include "qv/stagekit/GenericLoader.h"
#include "scenes/SceneBase.h"

namespace engine {
class LayerColor;
class Menu;
class Scene;
namespace ui {
class Button;
class Widget;
}  // namespace ui
}  // namespace engine

namespace fortara {

class MultilingualText;

class PauseLayer : public SceneBase,
                   public engine::MemberVariableAssigner,
                   public engine::SelectorResolver,
                   public engine::NodeLoaderListener {
public:
    using Action = std::function<void()>;
    using Loader = qv::GenericLoader<PauseLayer, engine::LayerLoader>;

    static constexpr const char* kClassName = "PauseLayer";
    static constexpr const char* kLayoutFile = "interfaces/PauseLayer.ccbi";
    // Every screen's root layer carries this tag inside its scene.
    static constexpr int kRootTag = 255;
    // The invitation and the download button wait this long after entering, so the player
    // first sees the panel itself.
    static constexpr float kDownloadDelaySeconds = 0.7f;
    // Marks the waiting install request: a second tap in the same frame finds it and does nothing.
    static constexpr int kInstallRequestTag = 1;
    // The download button as the instant-app edition's panels show it.
    static constexpr const char* kDownloadTitleKey = "button_download_key";
    static constexpr const char* kDownloadNormalFrame = "btn_menu_0.png";
    static constexpr const char* kDownloadPressedFrame = "btn_menu_1.png";
    static constexpr float kDownloadFontSize = 12.f;
    static constexpr float kDownloadWidth = 150.f;
    static constexpr float kDownloadHeight = 32.f;
    // Of 255: the title sits a little into the button's colour.
    static constexpr int kDownloadTitleOpacity = 180;
    // The download button's name inside the "menu" node.
    static constexpr const char* kDownloadButtonName = "buttonDownload";
    static constexpr const char* kCategory = "scene_pause";

    // building

    // A new panel after initWithParams; none when that fails.
    static PauseLayer* create();
    // The layout loader whose nodes are create(); the battle scene registers it too.
    static Loader* createLoader();
    // The panel read from its layout file; none when the file's root is not a panel.
    static PauseLayer* node();
    // A new scene holding a fresh panel tagged 255; none when the file gives no panel.
    static engine::Scene* scene();
    // The screen base's setup; true.
    virtual bool initWithParams();

    // what the battle scene uses

    engine::ui::Widget* getLeftPanelWidget() const { return widgetLeft_; }
    // Each keeps a copy; an empty action leaves only the panel's own steps to a tap.
    void setBackMenuClickedCallback(Action action) { backMenuAction_ = std::move(action); }
    void setPlayClickedCallback(Action action) { playAction_ = std::move(action); }

    // Both switch buttons from saved items 0 and 1.
    void setupScreen();
    // One switch button's images from its saved setting; the setting is not changed.
    void toggleSound();
    void toggleMusic();

    // tap handlers

    void onPlayClicked();
    void onBackMenuClicked();
    void onSoundClicked();
    void onMusicClicked();

    // engine hooks

    void onEnter() override;
    void onExit() override;
    void onExitTransitionDidStart() override;
    void resume() override;

    // layout binding

    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;

    // the bound nodes, for the battle scene and tests; each may be null

    engine::ui::Button* getBackMenuButton() const { return _btnBackMenu; }
    engine::ui::Button* getSoundButton() const { return _btnSound; }
    engine::ui::Button* getMusicButton() const { return _btnMusic; }
    engine::ui::Button* getAutoButton() const { return _btnAuto; }
    engine::Node* getMenuNode() const { return _menu; }
    MultilingualText* getInvitationText() const { return _textInvitation; }
    // The instant-app edition's download button, once entered; null otherwise.
    engine::ui::Button* getDownloadButton() const;

protected:
    PauseLayer() = default;

private:
    // The install request of a download tap, on the next frame, once however often it is tapped.
    void onDownloadClicked();
    void showInstantAppOffer();
    static void refreshSwitch(engine::ui::Button* button, bool on, const char* onNormal, const char* onPressed,
                              const char* offNormal, const char* offPressed);

    Action backMenuAction_;
    Action playAction_;

    // bound from the layout file; owned through the node tree
    engine::ui::Widget* widgetLeft_ = nullptr;
    engine::ui::Button* _btnBackMenu = nullptr;
    engine::ui::Button* _btnSound = nullptr;
    engine::ui::Button* _btnMusic = nullptr;
    engine::ui::Button* _btnAuto = nullptr;
    engine::Node* _nodeButtons = nullptr;
    engine::ui::Widget* _widgetContent = nullptr;
    engine::LayerColor* _opaqueLayer = nullptr;
    engine::Node* _menu = nullptr;
    MultilingualText* _textInvitation = nullptr;
    engine::Menu* _menuMusic = nullptr;
    MultilingualText* _musicStatus = nullptr;
};

}  // namespace fortara
