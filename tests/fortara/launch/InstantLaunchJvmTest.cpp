// The instant-app edition's launch and lifecycle: no crash log, no notifications, and the
// in-memory configuration, against the real JVM with the device profile's instant-app flag.
#include <gtest/gtest.h>

#include "engine/director/Director.h"
#include "fortara/launch/LaunchFixture.h"
#include "managers/CrashlyticsAgent.h"
#include "managers/PlatformAgent.h"
#include "online/ServerConnector.h"
#include "services/NullConfig.h"
#include "services/ServiceLocator.h"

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

}  // namespace
}  // namespace fortara_test
