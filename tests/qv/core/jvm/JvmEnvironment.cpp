// Starts the process's one JVM before the first test and hands it to the library, as the
// Android load hook would. -Xcheck:jni makes the JVM refuse misuse of JNI outright.
#include <gtest/gtest.h>

#include "android/jvm/JvmHost.h"
#include "qv/core/JniUtils.h"

namespace {

class JvmEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        android::JvmOptions options;
        options.vmOptions = {"-Xcheck:jni"};
        options.onLoad = [](JavaVM* vm) { qv::core::JniUtils::setVm(vm); };
        android::JvmHost::start(options);
    }
};

const ::testing::Environment* const kJvm = ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

}  // namespace
