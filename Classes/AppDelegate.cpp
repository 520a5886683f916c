#include "AppDelegate.h"

#include <fortara/BuildSettings.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/base/Clock.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/LoadHook.h"
#include "engine/render/GLContext.h"
#include "engine/render/PackedTexture.h"
#include "engine/render/PlatformView.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "iap/IAPManager.h"
#include "managers/AppRateManager.h"
#include "managers/Configuration.h"
#include "managers/CrashlyticsAgent.h"
#include "managers/FacebookManager.h"
#include "managers/LanguageSwitcher.h"
#include "managers/NotificationAgent.h"
#include "managers/PlatformAgent.h"
#include "managers/Preferences.h"
#include "online/DataManager.h"
#include "online/ServerConnector.h"
#include "qv/core/JniUtils.h"
#include "qv/core/Logger.h"
#include "qv/core/Metrics.h"
#include "qv/core/StringUtils.h"
#include "scenes/GameSplashLayer.h"
#include "services/AudioInterface.h"
#include "services/ConfigDefaults.h"
#include "services/ConfigFactory.h"
#include "services/ServiceLocator.h"

namespace fortara {

namespace {

constexpr const char* kViewName = "Fortara";
// The desktop window: a quarter-VGA phone-sized frame, small enough for any developer screen.
constexpr float kDesktopFrameWidth = 320.f;
constexpr float kDesktopFrameHeight = 240.f;

// Where the art, maps, sounds, layouts and tables live under the resource root, in search order.
constexpr const char* kSearchPaths[] = {
    "map", "sounds", "enemy", "interfaces", "fonts", "levels", "resources-auto", "ccbResources", "json", "configs",
};

// Per resources package: content scale and its two resolution folders (smallest art first).
struct ResourcePackage {
    float contentScale;
    const char* folders[2];
};
constexpr ResourcePackage kPackages[] = {
    {1.f, {"iphone", "resources-iphone"}},
    {2.f, {"iphonehd", "resources-iphonehd"}},
    {4.f, {"ipadhd", "resources-ipadhd"}},
};

constexpr const char* kSpriteSheet = "ui-sheet";

// The game's animation rate: 60 frames a second (the float nearest 1/60).
constexpr float kFrameInterval = 1.0f / 60.0f;
// The wall clock is in microseconds; the online store keeps whole minutes.
constexpr std::int64_t kMicrosPerMinute = 60'000'000;

bool isDesktop(engine::Platform platform) {
    return platform == engine::Platform::WINDOWS || platform == engine::Platform::LINUX ||
           platform == engine::Platform::MAC;
}

}  // namespace

AppDelegate::~AppDelegate() { ServerConnector::DestroyInstance(); }

void AppDelegate::initGLContextAttrs() {
    engine::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    attrs.multisamplingCount = 0;
    engine::GLContext::setDefaultAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
    // Each step relies on what the ones before it set up.
    qv::core::JniUtils::markStagekitThread();
    if (!PlatformAgent::isInstantApp()) {
        CrashlyticsAgent::getInstance().initialize();
    }
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    engine::Director* director = engine::Director::getInstance();
    if (director->getOpenGLView() == nullptr) {
        if (engine::GLView* view = engine::PlatformView::create(kViewName)) {
            director->setOpenGLView(view);
        } else {
            // The engine's failure: the game goes on without drawing rather than stopping.
            qv::core::Logger::getSystemLogger().error("AppDelegate: no view could be made");
            director->setOpenGLView(engine::GLView::createWithFrameSize(kViewName, engine::Size()));
        }
    }
    engine::GLView* view = director->getOpenGLView();
    if (isDesktop(getTargetPlatform())) {
        view->setFrameSize(kDesktopFrameWidth, kDesktopFrameHeight);
    }

    setupSearchPaths();
    setupSearchResolutionOrders();

    Preferences::getInstance().initialize();
    // Reads the launch counter before it is raised below: 0 on the very first launch.
    initializeLanguage();
    AppRateManager::getInstance().initialize();
    FacebookManager::getInstance().initialize();
    IAPManager::getInstance().initialize();
    if (!PlatformAgent::isInstantApp()) {
        NotificationAgent& notifications = NotificationAgent::getInstance();
        notifications.initialize();
        notifications.clearAll();
        notifications.unscheduleAll();
    }
    if (!PlatformAgent::isInstantApp()) {
        ServiceLocator::registerConfig(ConfigFactory::create(ConfigFactory::Type::Remote));
        initRemoteConfigDefaultValue();
    }

    // The sheet's texture is enciphered: the key goes first.
    engine::PackedTexture::setKeyPart(0, static_cast<std::uint32_t>(settings::FORTARA_TEXTURE_KEY_0));
    engine::PackedTexture::setKeyPart(1, static_cast<std::uint32_t>(settings::FORTARA_TEXTURE_KEY_1));
    engine::PackedTexture::setKeyPart(2, static_cast<std::uint32_t>(settings::FORTARA_TEXTURE_KEY_2));
    engine::PackedTexture::setKeyPart(3, static_cast<std::uint32_t>(settings::FORTARA_TEXTURE_KEY_3));
    loadSpriteSheets();

    const engine::Size frameSize = view->getFrameSize();
    const engine::Size design = config::Configuration::getInstance().getDesignResolution();
    view->setDesignResolutionSize(design.width, design.height, engine::ResolutionPolicy::FIXED_HEIGHT);
    const float windowWidth = director->getWinSize().width;
    qv::core::Metrics::initialize(windowWidth > 0.f ? frameSize.width / windowWidth : 1.f);

    director->setAnimationInterval(kFrameInterval);

    engine::Scene* logo = createLogoScene();
    ServerConnector::CreateInstance();
    director->runWithScene(logo);

    qv::set<saved::LaunchCount>(qv::get<saved::LaunchCount>() + 1);
    DataManager::getInstance().setTimeOpenGame(engine::Clock::get().wallClockMicros() / kMicrosPerMinute);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    // The store and the wallet write at a frame step; a value saved later in the last frame
    // would be lost if the system ends the app while the loop is stopped.
    Preferences::getInstance().flush();
    IAPManager::getInstance().flush();

    engine::Director::getInstance()->stopAnimation();
    if (!PlatformAgent::isInstantApp()) {
        NotificationAgent::getInstance().scheduleAll();
    }
    if (AudioInterface* audio = ServiceLocator::getAudio()) {
        audio->pause();
    }
}

void AppDelegate::applicationWillEnterForeground() {
    qv::core::JniUtils::markStagekitThread();
    engine::Director::getInstance()->startAnimation();
    if (!PlatformAgent::isInstantApp()) {
        NotificationAgent& notifications = NotificationAgent::getInstance();
        notifications.clearAll();
        notifications.unscheduleAll();
    }
    if (AudioInterface* audio = ServiceLocator::getAudio()) {
        audio->resume();
    }
}

void AppDelegate::setupSearchPaths() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    for (const char* path : kSearchPaths) {
        files->addSearchPath(path);
    }
}

void AppDelegate::setupSearchResolutionOrders() {
    const int package = config::Configuration::getInstance().getResourcesPackage();
    // Another package keeps the engine's scale and adds no folder.
    if (package < 0 || package >= static_cast<int>(sizeof(kPackages) / sizeof(kPackages[0]))) {
        return;
    }
    const ResourcePackage& chosen = kPackages[package];
    engine::Director::getInstance()->setContentScaleFactor(chosen.contentScale);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    for (const char* folder : chosen.folders) {
        files->addSearchResolutionsOrder(folder);
    }
}

void AppDelegate::loadSpriteSheets() {
    const std::string frames = qv::toString(kSpriteSheet, ".plist");
    const std::string texture = qv::toString(kSpriteSheet, ".pvr.ccz");
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(frames, texture);
}

engine::Scene* AppDelegate::createLogoScene() { return CompanySplashLayer::scene(); }

}  // namespace fortara

// The game's initialisation hook (see engine/platform/LoadHook.h).
extern "C" void engineApplicationInit(JNIEnv* env) {
    // Lives for the life of the process; the engine reaches it through Application::getInstance.
    new fortara::AppDelegate();
    JavaVM* vm = nullptr;
    if (env->GetJavaVM(&vm) != JNI_OK || vm == nullptr) {
        qv::core::Logger::getSystemLogger().error("engineApplicationInit: the environment gave no virtual machine");
        return;
    }
    qv::core::JniUtils::setVm(vm);
}
