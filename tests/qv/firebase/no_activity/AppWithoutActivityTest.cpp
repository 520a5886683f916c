// A process whose Java part hands no activity over at load (the JVM property skips it).
#include <gtest/gtest.h>

#include "android/jvm/JvmHost.h"
#include "firebase/App.h"
#include "firebase/testing/TestControl.h"
#include "qv/core/JniUtils.h"
#include "qv/firebase/ActivityHandOver.h"
#include "qv/firebase/App.h"
#include "qv/firebase/remote_config/Bridge.h"

namespace {

// A global environment's SetUp runs before the first test. By then the VM has to be running and
// stored through onLoad, because the test calls getEnv.
class JvmWithoutActivity : public ::testing::Environment {
public:
    void SetUp() override {
        android::JvmOptions options;
        options.vmOptions = {"-Xcheck:jni", "-Dqv.firebase.skipActivity=true"};
        options.onLoad = [](JavaVM* vm) { qv::core::JniUtils::setVm(vm); };
        android::JvmHost::start(options);
    }
};

// googletest takes ownership of the registered environment and deletes it, so the pointer kept
// here must not be deleted as well.
const ::testing::Environment* const kJvm = ::testing::AddGlobalTestEnvironment(new JvmWithoutActivity);

TEST(AppWithoutActivityTest, NoActivityMeansNoAppAndNoRetry) {
    {
        // The inner scope gives the mutex back before App::initialize runs, so nothing below is
        // called while this thread still holds it.
        std::lock_guard<std::mutex> lock(qv::firebase::global_activity_mutex);
        ASSERT_EQ(qv::firebase::global_activity, nullptr);
    }
    firebase::testing::reset();
    qv::firebase::App::initialize();
    auto created = firebase::testing::callsNamed("App::Create");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].args, (std::vector<std::string>{"env", "no activity"}));
    EXPECT_EQ(firebase::App::GetInstance(), nullptr);

    // An activity arriving later changes nothing: the flag is set, creation is not retried.
    JNIEnv* env = qv::core::JniUtils::getEnv();
    jobject late = qv_test::newActivity(env);
    ASSERT_TRUE(qv_test::handOver(env, late));
    env->DeleteLocalRef(late);
    qv::firebase::App::initialize();
    qv::firebase::remote_config::Bridge bridge;
    // The bridge gives up before it reaches the SDK, which is why no remote_config::Initialize
    // call is recorded further down.
    EXPECT_FALSE(bridge.initialize());
    EXPECT_EQ(firebase::testing::callsNamed("App::Create").size(), 1u);
    EXPECT_TRUE(firebase::testing::callsNamed("remote_config::Initialize").empty());

    // Defaults do not depend on the app: after the failed initialisation, getLong still answers
    // the 2 stored here.
    bridge.setDefaultLong("player_lives", 2);
    EXPECT_EQ(bridge.getLong("player_lives"), 2);
}

}  // namespace
