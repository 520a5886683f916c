/*
 * Builds the about screen from its layout file and answers its buttons. Opening goes through a
 * loader library whose entry for this class calls create(), and the layout's names are then
 * matched to members and handlers of the layer. Once loaded, the side width is measured and feeds
 * the slide transition, which entering plays forward and home plays out before the scene is
 * popped. The link buttons leave the screen in place and hand over to platform helpers.
 */
#include "scenes/AboutLayer.h"

#include <fortara/BuildSettings.h>

#include <new>
#include <utility>

#include "Utils.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/director/Director.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "managers/Breadcrumb.h"
#include "managers/PlatformAgent.h"
#include "qv/stagekit/BackButtonComponent.h"
#include "qv/stagekit/Console.h"
#include "scenes/GateLayer.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "services/ClickSound.h"

namespace fortara {

namespace {

// Names must match the layout file's selector strings exactly; a new button needs a row here to
// reach its handler.
constexpr LayoutSelector<AboutLayer> kSelectors[] = {
    {"AboutLayer::onHomeClicked", &AboutLayer::onHomeClicked},
    {"AboutLayer::onEmailClicked", &AboutLayer::onEmailClicked},
    {"AboutLayer::onYoutubeClicked", &AboutLayer::onYoutubeClicked},
    {"AboutLayer::onWebsiteClicked", &AboutLayer::onWebsiteClicked},
    {"AboutLayer::onFacebookClicked", &AboutLayer::onFacebookClicked},
};

}  // namespace

engine::Scene* AboutLayer::scene() {
    return sceneHolding(openNode(), kRootTag);
}

AboutLayer* AboutLayer::openNode() { return readLayoutRoot<AboutLayer>(createLoaderLibrary(), kLayoutFile); }

engine::NodeLoaderLibrary* AboutLayer::createLoaderLibrary() {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithWidget);
    library->registerNodeLoader(kClassName, Loader::create([] { return AboutLayer::create(); }));
    library->registerNodeLoader(GateLayer::kClassName, GateLayer::createEmbeddedLoader());
    return library;
}

AboutLayer* AboutLayer::create() {
    auto* layer = new (std::nothrow) AboutLayer();
    if (!layer) {
        return nullptr;
    }
    // Until autorelease() the layer belongs to this function alone, so a failed init deletes it
    // directly. Afterwards the pool holds that reference, and a caller must retain the layer or
    // add it to a parent.
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool AboutLayer::init() {
    if (!SceneBase::init()) {
        return false;
    }
    // The back key calls the virtual home handler, so an override serves both. Without a component
    // the screen still opens, only lacking that key.
    if (auto* back = qv::BackButtonComponent::create([this] { onHomeClicked(); })) {
        addComponent(back);
    }
    return true;
}

std::string AboutLayer::versionText() {
    // For example, name "2.1" and code "37" give "2.1.37".
    return PlatformAgent::getVersionName() + "." + PlatformAgent::getVersionCode();
}

// ---- layout binding

bool AboutLayer::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this || !name) {
        return false;
    }
// The field's own name, trailing underscore included, is the name looked for in the layout, so
// renaming a field also changes what the layout must supply.
#define FORTARA_BIND(field) bindLayoutMember(name, #field, node, field, __FILE__, __func__, __LINE__)
    return FORTARA_BIND(textBuild_) || FORTARA_BIND(layerGate_) || FORTARA_BIND(widgetLeft_) ||
           FORTARA_BIND(widgetContent_);
#undef FORTARA_BIND
}

engine::SEL_MenuHandler AboutLayer::onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

engine::SEL_CCControlHandler AboutLayer::onResolveCCBCCControlSelector(engine::Ref*, const char*) { return nullptr; }

void AboutLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    FORTARA_BREADCRUMB();
    // Must precede the transition set-up, which takes sideWidth_; before this call it is still 0.
    layOutSides();
    getTransitionBuilder().addLeft(widgetLeft_, sideWidth_).setDuration(kSlideSeconds).prepare();
    if (textBuild_) {
        textBuild_->setString(versionText());
    }
    // Under the whole layer, not the content panel alone: a panel-sized picture leaves bands of
    // black around the panel on every frame.
    renderBackground(this);
}

void AboutLayer::layOutSides() {
    const engine::Size gate = spanWindow(layerGate_);
    // Half of what the gate leaves free: a layer 1136 wide with a gate of 960 gives (1136 - 960) *
    // 0.5 = 88.
    sideWidth_ = (getContentSize().width - gate.width) * 0.5f;
    placeSidePanel(widgetLeft_, 0.f, sideWidth_, gate);
}

// ---- buttons

void AboutLayer::onHomeClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    // The final callback captures nothing, so popping the scene doesn't depend on this layer's
    // members.
    closeGateThenSlideOut(layerGate_, kGateSeconds, leaving_, [] { engine::Director::getInstance()->popScene(); });
}

void AboutLayer::onEmailClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    PlatformAgent::sendFeedback(kFeedbackSubject, "");
}

void AboutLayer::onYoutubeClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    Utils::openURL(settings::FORTARA_ABOUT_VIDEO_CHANNEL_LINK);
}

void AboutLayer::onWebsiteClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    Utils::openURL(settings::FORTARA_ABOUT_WEB_SITE_LINK);
}

void AboutLayer::onFacebookClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    // Takes a page id, where the video and web site handlers pass a whole link.
    Utils::openFacebookPage(settings::FORTARA_ABOUT_SOCIAL_PAGE_ID);
}

// ---- engine hooks

void AboutLayer::onEnterTransitionDidFinish() {
    FORTARA_BREADCRUMB();
    SceneBase::onEnterTransitionDidFinish();
    slideInThenOpenGate(layerGate_, kGateSeconds);
}

void AboutLayer::resume() {
    FORTARA_BREADCRUMB();
    SceneBase::resume();
}

}  // namespace fortara
