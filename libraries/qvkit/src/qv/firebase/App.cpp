#include "qv/firebase/App.h"

#include <exception>

#include "firebase/App.h"
#include "qv/core/JniUtils.h"
#include "qv/core/Logger.h"

namespace qv {
namespace firebase {

jobject global_activity = nullptr;
std::mutex global_activity_mutex;

namespace {
// Set by the first initialize, whatever its outcome: a failed creation is not retried.
bool appCreated = false;
}  // namespace

void App::initialize() {
    if (appCreated) {
        return;
    }
    appCreated = true;
    const ::firebase::AppOptions options;
    JNIEnv* env = nullptr;
    try {
        env = core::JniUtils::getEnv();
    } catch (const std::exception& e) {
        core::Logger::getSystemLogger().error("%s: no JNI environment: %s", __PRETTY_FUNCTION__, e.what());
    }
    jobject activity = nullptr;
    if (env != nullptr) {
        // A local reference keeps the activity alive for the creation even when the Java
        // part hands over the next one meanwhile and the global reference is deleted.
        std::lock_guard<std::mutex> lock(global_activity_mutex);
        if (global_activity != nullptr) {
            activity = env->NewLocalRef(global_activity);
        }
    }
    // The SDK keeps the app as its default app.
    ::firebase::App::Create(options, env, activity);
    if (activity != nullptr) {
        env->DeleteLocalRef(activity);
    }
}

}  // namespace firebase
}  // namespace qv

extern "C" JNIEXPORT void JNICALL Java_com_qv_firebase_core_Firebase_setActivity(JNIEnv* env, jclass caller,
                                                                                 jobject activity) {
    // No exception may cross into Java.
    try {
        std::lock_guard<std::mutex> lock(qv::firebase::global_activity_mutex);
        if (qv::firebase::global_activity != nullptr) {
            env->DeleteGlobalRef(qv::firebase::global_activity);
        }
        qv::firebase::global_activity = activity != nullptr ? env->NewGlobalRef(activity) : nullptr;
    } catch (const std::exception& e) {
        qv::core::Logger::getSystemLogger().error("%s: %s", __PRETTY_FUNCTION__, e.what());
    }
}
