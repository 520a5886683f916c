#include "engine/platform/LoadHook.h"

#include <exception>

#include "engine/base/Log.h"

namespace {
// The interface version this library speaks (Java 6 and later all offer it).
constexpr jint kJniVersion = JNI_VERSION_1_6;
}  // namespace

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion) != JNI_OK || env == nullptr) {
        engine::logError("JNI_OnLoad: no native-interface environment on the loading thread");
        return JNI_ERR;
    }
    // Nothing may cross back into the runtime as an exception.
    try {
        engineApplicationInit(env);
    } catch (const std::exception& e) {
        engine::logError("JNI_OnLoad: the game's initialisation failed: %s", e.what());
        return JNI_ERR;
    } catch (...) {
        engine::logError("JNI_OnLoad: the game's initialisation failed");
        return JNI_ERR;
    }
    return kJniVersion;
}
