/*
 * Takes a run from the logo to the main menu or, in the instant-app edition, a battle. The logo
 * layer waits, then swaps in the loading scene, which works through two queues filled in init:
 * textures, where each completion requests the next, and start-up steps, which update runs one by
 * one once the texture queue is empty. The steps fill the animation cache and the service locator.
 * When the steps are used up and the minimum stay is over, update leaves through openNextScene.
 * Missing frames, an unusable layout and throwing steps are logged, and start-up goes on.
 */
#include "scenes/GameSplashLayer.h"

#include <exception>
#include <new>
#include <utility>

#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/director/Transition.h"
#include "engine/layout/LayoutReader.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Animation.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Text.h"
#include "managers/Breadcrumb.h"
#include "managers/GameServices.h"
#include "managers/PlatformAgent.h"
#include "qv/core/Logger.h"
// The screen base holds its console by reference count: its constructor needs the whole class.
#include "qv/stagekit/Console.h"
#include "qv/stagekit/UiButtonLoader.h"
#include "qv/stagekit/UiTextLoader.h"
#include "scenes/InstantGameLayer.h"
#include "scenes/LayoutMember.h"
#include "scenes/MenuLayer.h"
#include "services/AudioFactory.h"
#include "services/MessageFactory.h"
#include "services/MultiAdsSDK.h"
#include "services/MultiAnalytics.h"
#include "services/ServiceLocator.h"
#include "services/TrackHelper.h"
#include "sprites/MultilingualButton.h"
#include "sprites/MultilingualText.h"

namespace fortara {

namespace {

constexpr const char* kSourceFile = "Classes/scenes/GameSplashLayer";
// The class names the game's layout files give plain texts and buttons.
constexpr const char* kTextClassName = "UIText";
constexpr const char* kButtonClassName = "UIButton";
// Compared with an entry's extension to decide whether a .plist of sprite frames is read after the
// texture.
constexpr const char* kPackedExtension = "pvr.ccz";
constexpr const char* kNextSceneKey = "next_scene";
// The instant-app edition opens the campaign's first stage.
constexpr int kInstantStage = 1;

const qv::core::Logger& logger() { return qv::core::Logger::getSystemLogger(); }

// Handing out a reference to the function-local static lets the test setter replace what
// makeAnalytics later reads.
std::function<std::unique_ptr<AnalyticsInterface>(AnalyticsFactory::Type)>& analyticsFactory() {
    static std::function<std::unique_ptr<AnalyticsInterface>(AnalyticsFactory::Type)> factory;
    return factory;
}

// An empty std::function tests false, so the real factory is used until a test sets another one.
std::unique_ptr<AnalyticsInterface> makeAnalytics(AnalyticsFactory::Type type) {
    return analyticsFactory() ? analyticsFactory()(type) : AnalyticsFactory::create(type);
}

// ---- the start-up steps ----

void createLoadingAnimation() {
    // A missing frame is skipped and the rest close up: 12 frames of 0.1 s play for 1.2 s, 11
    // frames for 1.1 s.
    std::vector<engine::SpriteFrame*> frames;
    for (int n = 0; n < GameSplashLayer::kLoadingFrameCount; ++n) {
        const std::string name = "loading-" + std::to_string(n) + ".png";
        if (engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->findSpriteFrame(name)) {
            frames.push_back(frame);
        } else {
            logger().error("%s: no sprite frame %s; the loading animation goes without it", __PRETTY_FUNCTION__,
                           name.c_str());
        }
    }
    engine::Animation* animation =
        engine::Animation::createWithSpriteFrames(frames, GameSplashLayer::kLoadingFrameSeconds, 1);
    engine::AnimationCache::getInstance()->addAnimation(animation, GameSplashLayer::kLoadingAnimation);
}

void registerAnalytics() {
    if (PlatformAgent::isInstantApp()) {
        return;
    }
    ServiceLocator::registerAnalytics(makeAnalytics(AnalyticsFactory::Type::Null));
    ServiceLocator::registerAnalytics(makeAnalytics(AnalyticsFactory::Type::Firebase));
}

void registerAudio() {
    ServiceLocator::registerAudio(AudioFactory::create(AudioFactory::Type::Common));
    // Preloading goes through the locator, so it has to follow the registration above; without an
    // audio service it is skipped.
    if (AudioInterface* audio = ServiceLocator::getAudio()) {
        audio->preloadEffects({"bonus.mp3", "brick.mp3", "explosion.mp3", "fire.mp3", "move.mp3", "score.mp3",
                               "steel.mp3", "warning.mp3"});
        audio->preloadBackgroundMusics({"background.wav", "gameover.mp3", "gamestart.mp3"});
    }
}

void initializeGameServices() { GameServices::getInstance().initialize(); }

// The full edition's ads back-end; the instant-app edition keeps the locator's null one.
void registerAds() {
    if (PlatformAgent::isInstantApp()) {
        return;
    }
    ServiceLocator::registerAds(std::make_unique<MultiAdsSDK>());
}

void registerMessage() {
    if (PlatformAgent::isInstantApp()) {
        return;
    }
    ServiceLocator::registerMessage(MessageFactory::create(MessageFactory::Type::Default));
}

// Null stays null, so callers can test the result before replacing the scene. If the transition
// can't be made, the bare scene is returned and the change happens without the effect.
engine::Scene* wrapInTransition(engine::Scene* next) {
    if (!next) {
        return nullptr;
    }
    engine::Scene* transition = engine::TransitionProgressOutIn::create(GameSplashLayer::kTransitionSeconds, next);
    return transition ? transition : next;
}

}  // namespace

// Requested from top to bottom. {"bonus-sheet", "pvr.ccz"} asks for bonus-sheet.pvr.ccz and then
// reads bonus-sheet.plist; the three png entries get no plist. Since a request waits for the one
// before it, the last entry alone may still be loading when the start-up steps begin, so a sheet
// that a step needs must not stand last. Keep kTextureCount equal to the number of rows: a missing
// row would leave two empty strings and request ".".
const std::array<GameSplashLayer::TextureEntry, GameSplashLayer::kTextureCount> GameSplashLayer::kTextures = {{
    {"ipadhd/terrain-classic",   "png"},
    {"iphonehd/terrain-classic", "png"},
    {"iphone/terrain-classic",   "png"},
    {"bonus-sheet",              "pvr.ccz"},
    {"button-sheet",             "pvr.ccz"},
    {"common-sheet",             "pvr.ccz"},
    {"explosion-sheet",          "pvr.ccz"},
    {"flash-sheet",              "pvr.ccz"},
    {"iap-sheet",                "pvr.ccz"},
    {"joystick-sheet",           "pvr.ccz"},
    {"loading-sheet",            "pvr.ccz"},
    {"tank-0-sheet",             "pvr.ccz"},
    {"tank-1-sheet",             "pvr.ccz"},
    {"tank-2-sheet",             "pvr.ccz"},
    {"dialog-sheet",             "pvr.ccz"},
    {"terrain-sheet",            "pvr.ccz"},
    {"boss-sheet",               "pvr.ccz"},
    {"boss-marine-anim-sheet",   "pvr.ccz"},
    {"bullet-sheet",             "pvr.ccz"},
    {"shop-sheet",               "pvr.ccz"},
    {"rank-sheet",               "pvr.ccz"},
}};

// ---- CompanySplashLayer ----

CompanySplashLayer* CompanySplashLayer::create() {
    // The layer is autoreleased only after init succeeds; a failed one is deleted here, and the
    // caller gets null.
    auto* layer = new (std::nothrow) CompanySplashLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

engine::Scene* CompanySplashLayer::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (CompanySplashLayer* layer = create()) {
        scene->addChild(layer);
    }
    return scene;
}

void CompanySplashLayer::onEnter() {
    engine::Layer::onEnter();
    // Scheduled before the logo is looked up, so the early return for a missing frame can't keep
    // the run on this scene.
    scheduleOnce([this](float delay) { nextScene(delay); }, kLogoSeconds, kNextSceneKey);
    if (!engine::SpriteFrameCache::getInstance()->findSpriteFrame(kLogoFrame)) {
        logger().error("%s: no sprite frame %s; the logo is left out", __PRETTY_FUNCTION__, kLogoFrame);
        return;
    }
    if (engine::Sprite* logo = engine::Sprite::createWithSpriteFrameName(kLogoFrame)) {
        logo->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        // A position given as a fraction of the parent's size: with the centre anchor, 0.5 by 0.5
        // keeps the logo in the middle at any window size.
        logo->setNormalizedPosition(engine::Vec2(0.5f, 0.5f));
        addChild(logo);
    }
}

void CompanySplashLayer::nextScene(float) {
    if (engine::Scene* next = wrapInTransition(GameSplashLayer::scene())) {
        engine::Director::getInstance()->replaceScene(next);
    }
}

// ---- GameSplashLayer ----

std::vector<GameSplashLayer::Step>& GameSplashLayer::startupSteps() {
    // Built on first use and shared by later calls. init copies the list, so a replaced entry
    // affects layers created afterwards, not one already loading.
    static std::vector<Step> steps = {
        createLoadingAnimation,
        registerAnalytics,
        registerAudio,
        initializeGameServices,
        registerAds,
        registerMessage,
    };
    return steps;
}

void GameSplashLayer::setAnalyticsFactoryForTesting(
    std::function<std::unique_ptr<AnalyticsInterface>(AnalyticsFactory::Type)> factory) {
    // Read when the analytics step runs, so a test has to set it before that step.
    analyticsFactory() = std::move(factory);
}

GameSplashLayer* GameSplashLayer::create() {
    auto* layer = new (std::nothrow) GameSplashLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

engine::Scene* GameSplashLayer::scene() {
    engine::RefPtr<engine::NodeLoaderLibrary> library = engine::NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
    // The reader builds the root through this loader, so create and init have already run when it
    // binds members and calls onNodeLoaded.
    library->registerNodeLoader(kClassName, Loader::create([] { return GameSplashLayer::create(); }));
    library->registerNodeLoader(MultilingualText::kClassName, MultilingualText::createLoader());
    library->registerNodeLoader(kTextClassName, qv::UiTextLoader::loader());
    library->registerNodeLoader(kButtonClassName, qv::UiButtonLoader::loader());
    library->registerNodeLoader(MultilingualButton::kClassName, MultilingualButton::createLoader());
    engine::RefPtr<engine::LayoutReader> reader = engine::LayoutReader::create(library.get());
    engine::Node* root = reader->readNodeGraphFromFile(kLayoutFile);
    // The cast gives null both for a file that yields no node and for a root of another class, so
    // one branch handles the two cases.
    if (!dynamic_cast<GameSplashLayer*>(root)) {
        // Without its layout the loading scene still loads and runs the steps: start-up must go on.
        logger().error("%s: %s gave no loading layer; it goes without logo and build text", __PRETTY_FUNCTION__,
                       kLayoutFile);
        root = create();
    }
    engine::Scene* scene = engine::Scene::create();
    if (root) {
        root->setTag(kRootTag);
        scene->addChild(root);
    }
    return scene;
}

GameSplashLayer::~GameSplashLayer() = default;

bool GameSplashLayer::init() {
    FORTARA_BREADCRUMB();
    if (!SceneBase::init()) {
        return false;
    }
    renderBackground(this);
    // Both queues are filled here rather than on layout loading, so a layer built without its file
    // has the same work to do.
    textureQueue_.assign(kTextures.begin(), kTextures.end());
    steps_ = startupSteps();
    return true;
}

// Run after the file's children are in place. A second call changes nothing, because the content
// size then equals the window and widen is 0.
void GameSplashLayer::spanWindowKeepingAnchors() {
    // The file is laid out at the design width; the frame may be wider or narrower. Each piece
    // keeps its distance from the point its anchor names (the logo the centre, the build text
    // the right edge), and the background, placed by fraction, re-centres with the size.
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    // With a layout 960 wide and a window 1136 wide, widen is 176: a piece anchored at 0.5 moves
    // 88, one at 1 moves 176 and one at 0 stays. A narrower window makes widen negative and moves
    // pieces left.
    const float widen = window.width - getContentSize().width;
    for (engine::Node* child : getChildren()) {
        if (child->getLocalZOrder() != kBackgroundZOrder) {
            child->setPositionX(child->getPositionX() + widen * child->getAnchorPoint().x);
        }
    }
    // Has to come last, since widen is worked out from the old size.
    setContentSize(window);
}

bool GameSplashLayer::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this) {
        return false;
    }
    // The chain stops at the first bind that returns true. A new member in the layout file needs
    // its own line here, or its pointer stays null.
    return bindLayoutMember(name, "_logoSprite", node, _logoSprite, kSourceFile, __func__, __LINE__) ||
           bindLayoutMember(name, "textBuild_", node, textBuild_, kSourceFile, __func__, __LINE__);
}

void GameSplashLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    spanWindowKeepingAnchors();
    // Null when the layout names no such text. Version name "1.4" with code "37" would show as
    // "1.4.37".
    if (textBuild_) {
        textBuild_->setString(PlatformAgent::getVersionName() + "." + PlatformAgent::getVersionCode());
    }
}

void GameSplashLayer::onEnterTransitionDidFinish() {
    FORTARA_BREADCRUMB();
    SceneBase::onEnterTransitionDidFinish();
    // Starts the chain with a single request; the completions carry it on. The minimum stay is
    // counted by update, so the time of the incoming transition is not part of it.
    if (!textureQueue_.empty()) {
        loadNextTexture();
    }
    scheduleUpdate();
}

void GameSplashLayer::onExit() {
    FORTARA_BREADCRUMB();
    unscheduleUpdate();
    SceneBase::onExit();
}

void GameSplashLayer::loadNextTexture() {
    FORTARA_BREADCRUMB();
    if (textureQueue_.empty()) {
        return;
    }
    // Taken off the queue before the request is made, so a completion that calls back into this
    // method finds the following entry and not this one again.
    const TextureEntry entry = std::move(textureQueue_.front());
    textureQueue_.pop_front();
    const std::string& name = entry[0];
    const std::string& extension = entry[1];
    // The queue empties with this request, so the scene may leave before the texture comes:
    // the completion holds the layer until then.
    engine::RefPtr<GameSplashLayer> self(this);
    engine::Director::getInstance()->getTextureCache()->addImageAsync(
        name + "." + extension, [self, name, extension](engine::Texture2D*) {
            // Whatever the outcome of one load, the queue goes on.
            if (extension == kPackedExtension) {
                // The frames are registered before the next request goes out, so they can be
                // looked up by name once the chain has moved on.
                engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(name + ".plist");
            }
            self->onTextureLoaded();
        });
}

void GameSplashLayer::onTextureLoaded() {
    if (!textureQueue_.empty()) {
        loadNextTexture();
    }
}

void GameSplashLayer::update(float dt) {
    remainingTime_ -= dt;
    // An empty queue means the last texture was requested, not that it has arrived.
    if (textureQueue_.empty()) {
        stepTimer_ += dt;
        if (stepTimer_ > kStepSeconds) {
            // Set to zero instead of reduced by the interval, so a long frame runs one step and
            // not several: with frames of 0.03 s a step comes on the seventh, at 0.21 s, and a
            // single 1 s frame still runs just one.
            stepTimer_ = 0.f;
            if (!steps_.empty()) {
                // Moved out and erased before it runs, so a step that throws is not tried again.
                Step step = std::move(steps_.front());
                steps_.erase(steps_.begin());
                try {
                    // Calling an empty std::function would throw; an empty entry just uses up its
                    // interval.
                    if (step) {
                        step();
                    }
                } catch (const std::exception& error) {
                    logger().error("%s: a start-up step failed: %s", __PRETTY_FUNCTION__, error.what());
                } catch (...) {
                    logger().error("%s: a start-up step failed", __PRETTY_FUNCTION__);
                }
            } else {
                // Reached one interval after the last step, so six steps take seven intervals.
                done_ = true;
            }
        }
    }
    if (done_ && remainingTime_ < 0.f) {
        openNextScene();
    }
}

void GameSplashLayer::openNextScene() {
    FORTARA_BREADCRUMB();
    // update keeps calling while it is scheduled, also during the outgoing transition; the flag
    // lets the first call through and is set before the next scene is built.
    if (opened_) {
        return;
    }
    opened_ = true;
    const bool instant = PlatformAgent::isInstantApp();
    // The conditional builds just the chosen scene, so the menu is not created in the instant-app
    // edition.
    engine::Scene* next =
        wrapInTransition(instant ? InstantGameLayer::scene(kInstantStage) : MenuLayer::scene());
    if (next) {
        engine::Director::getInstance()->replaceScene(next);
    } else {
        logger().error("%s: no %s scene to open; the loading scene stays", __PRETTY_FUNCTION__,
                       instant ? "battle" : "menu");
    }
    if (!instant) {
        TrackHelper::getInstance().trackEventOpen("scene_splash", "scene_menu");
    }
}

}  // namespace fortara
