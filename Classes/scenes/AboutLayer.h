// The about screen, pushed over the main menu and popped back to it: the version text and four
// outward links (the feedback mail, the video channel, the web site and the social page). It
// keeps no state and writes no saved data.
//
// Read from "interfaces/AboutLayer.ccbi" (root class "AboutLayer"). A member the file lacks or
// gives with another node kind stays null (one assertion line) and each use of it is skipped.
// Engine thread only.
//
// Lifecycle: built with the gate closed and the side panel out of view; when the enter
// transition has finished the panel slides in (0.3 s) and the gate opens (0.5 s). Home or the
// back key closes the gate (only while it is open), slides the panel out and pops the scene.
#pragma once

#include <string>

#include "engine/layout/LayoutInterfaces.h"
#include "engine/layout/StandardLoaders.h"
#include "qv/stagekit/GenericLoader.h"
#include "scenes/SceneBase.h"

namespace engine {
class NodeLoaderLibrary;
namespace ui {
class Text;
class Widget;
}  // namespace ui
}  // namespace engine

namespace fortara {

class GateLayer;

class AboutLayer : public SceneBase,
                   public engine::MemberVariableAssigner,
                   public engine::SelectorResolver,
                   public engine::NodeLoaderListener {
public:
    using Loader = qv::GenericLoader<AboutLayer, engine::LayerLoader>;

    static constexpr const char* kClassName = "AboutLayer";
    static constexpr const char* kLayoutFile = "interfaces/AboutLayer.ccbi";
    // Every screen's root layer carries this tag inside its scene.
    static constexpr int kRootTag = 255;
    // The gate's doors and the side panel's slide, as on every gated screen.
    static constexpr float kGateSeconds = 0.5f;
    static constexpr float kSlideSeconds = 0.3f;
    // The feedback mail's subject: the product title as the maker's inbox sorts it.
    static constexpr const char* kFeedbackSubject = "Zorvane";

    // A new scene holding the screen, the layer tagged 255; none when the layout gives none.
    static engine::Scene* scene();
    // The screen read from its layout file; none when the file's root is not one.
    static AboutLayer* openNode();
    // A new screen after init; none when that fails. Used by the layout loader.
    static AboutLayer* create();
    static engine::NodeLoaderLibrary* createLoaderLibrary();

    // The screen base's set-up and the back key (home).
    bool init() override;

    // The version name, a point and the version code.
    static std::string versionText();

    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;
    // The side panel sized and moved out of view, the version text, the background.
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;

    virtual void onHomeClicked();
    virtual void onEmailClicked();
    virtual void onYoutubeClicked();
    virtual void onWebsiteClicked();
    virtual void onFacebookClicked();

    void onEnterTransitionDidFinish() override;
    void resume() override;

    // for tests; the nodes may be null
    GateLayer* getGateLayer() const { return layerGate_; }
    engine::ui::Text* getBuildText() const { return textBuild_; }
    engine::ui::Widget* getLeftWidget() const { return widgetLeft_; }
    engine::ui::Widget* getContentWidget() const { return widgetContent_; }
    float getSideWidth() const { return sideWidth_; }

protected:
    AboutLayer() = default;

private:
    void layOutSides();

    // bound from the layout file; owned through the node tree
    engine::ui::Text* textBuild_ = nullptr;
    GateLayer* layerGate_ = nullptr;
    engine::ui::Widget* widgetLeft_ = nullptr;
    engine::ui::Widget* widgetContent_ = nullptr;

    float sideWidth_ = 0.f;
    // Set by the leave of a screen whose layout gave no gate.
    bool leaving_ = false;
};

}  // namespace fortara
