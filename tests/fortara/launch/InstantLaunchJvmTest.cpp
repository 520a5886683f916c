// The instant-app edition's launch and lifecycle: no crash log, no notifications, and the
// in-memory configuration, against the real JVM with the device profile's instant-app flag;
// after the loading scene, the edition's first battle with its banner and download button.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/director/Director.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/ui/Button.h"
#include "fortara/launch/LaunchFixture.h"
#include "managers/CrashlyticsAgent.h"
#include "managers/PlatformAgent.h"
#include "online/ServerConnector.h"
#include "scenes/GateLayer.h"
#include "scenes/InstantGameLayer.h"
#include "services/NullConfig.h"
#include "services/ServiceLocator.h"
#include "sprites/Game.h"

namespace fortara_test {
namespace {

using android::JavaTestControl;

class InstantLaunchEnvironment : public ::testing::Environment {
public:
    void SetUp() override { launchOnce(R"({"instant_app": true})"); }
};
const ::testing::Environment* const kLaunch = ::testing::AddGlobalTestEnvironment(new InstantLaunchEnvironment);

void expectNoNotificationTag() {
    for (const char* tag : {kNotificationClearAll, kNotificationUnschedule, kNotificationSchedule}) {
        EXPECT_TRUE(JavaTestControl::received(tag).empty()) << tag;
    }
}

TEST(InstantLaunchTest, NoCrashLogNoNotificationsAndTheInMemoryConfiguration) {
    ASSERT_TRUE(fortara::PlatformAgent::isInstantApp());
    EXPECT_TRUE(launchRecord().launchAnswer);
    EXPECT_FALSE(fortara::CrashlyticsAgent::getInstance().isInitialized());
    EXPECT_TRUE(JavaTestControl::crashLogLines().empty());
    expectNoNotificationTag();
    EXPECT_NE(dynamic_cast<fortara::NullConfig*>(fortara::ServiceLocator::getConfig()), nullptr);
    // The rest of the launch ran as in the full edition.
    EXPECT_NE(ServerConnector::GetInstance(), nullptr);
    EXPECT_NE(engine::Director::getInstance()->getRunningScene(), nullptr);
}

TEST(InstantLaunchTest, BackgroundAndForegroundSendNoNotificationTag) {
    engine::Application* app = engine::Application::getInstance();
    app->notifyDidEnterBackground();
    EXPECT_FALSE(engine::Director::getInstance()->isAnimating());
    app->notifyWillEnterForeground();
    EXPECT_TRUE(engine::Director::getInstance()->isAnimating());
    expectNoNotificationTag();
}

// Frames on the launch's clock until the edition's battle runs, with short real pauses for the
// loading scene's texture thread; at most two minutes of game time.
fortara::InstantGameLayer* runToBattle() {
    engine::Director* director = engine::Director::getInstance();
    constexpr int kFrameCap = 120 * 60;
    for (int frame = 0; frame < kFrameCap; ++frame) {
        if (engine::Scene* running = director->getRunningScene()) {
            if (auto* battle = dynamic_cast<fortara::InstantGameLayer*>(running->getChildByTag(255))) {
                return battle;
            }
        }
        director->stepFrame(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return nullptr;
}

void runFor(float seconds) {
    for (int frame = 0; frame < static_cast<int>(seconds * 60.f); ++frame) {
        engine::Director::getInstance()->stepFrame(1.0f / 60.0f);
    }
}

std::size_t installPrompts() {
    const std::vector<std::string> actions = JavaTestControl::actions();
    return static_cast<std::size_t>(std::count_if(actions.begin(), actions.end(), [](const std::string& action) {
        return action.rfind("showInstallPrompt ", 0) == 0;
    }));
}

// The loading scene's way on, then the download; one test, as both read the one launch.
TEST(InstantLaunchTest, TheLoadingSceneLeadsToStageOneWhoseDownloadAsksOnce) {
    fortara::InstantGameLayer* battle = runToBattle();
    ASSERT_NE(battle, nullptr);
    runFor(1.5f);  // the side panels slide in, then the gate opens
    fortara::Game* game = battle->getGameWidget();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getGameMode(), fortara::GameMode::InstantApp);
    EXPECT_EQ(game->getLevelNo(), 1);
    ASSERT_EQ(game->getGateLayer()->getGateState(), fortara::GateLayer::Open);
    const float gateHeight = game->getGateLayer()->getGateSize().height;
    const float bannerHeight = battle->getTopBanner()->getContentSize().height;
    EXPECT_GT(bannerHeight, 0.f) << "the banner keeps its layout height";
    ASSERT_GT(gateHeight, 0.f);
    EXPECT_FLOAT_EQ(game->getWidgetBattleField()->getScale(), (gateHeight - bannerHeight) / gateHeight);

    // Two taps in one frame: one install request reaches the Java part.
    const std::size_t before = installPrompts();
    ASSERT_TRUE(battle->getDownloadButton()->isVisible());
    battle->onDownloadClicked();
    battle->onDownloadClicked();
    runFor(0.1f);
    JavaTestControl::awaitUiThread();
    EXPECT_EQ(installPrompts(), before + 1);

    // Hidden while paused, back on resume.
    battle->pauseGame();
    EXPECT_FALSE(battle->getDownloadButton()->isVisible());
    runFor(1.f);
    battle->resumeGame();
    EXPECT_TRUE(battle->getDownloadButton()->isVisible());
    runFor(1.f);
    EXPECT_FALSE(game->isGamePaused());

    EXPECT_TRUE(JavaTestControl::crashLogLines().empty()) << "no breadcrumb in the edition";
}

}  // namespace
}  // namespace fortara_test
