#include "qv/core/JniString.h"

#include "qv/core/Logger.h"

namespace qv {
namespace core {

std::unique_ptr<JniString> JniString::create(JNIEnv* env, const std::u16string& text) {
    jstring string = nullptr;
    if (env != nullptr) {
        string = env->NewString(reinterpret_cast<const jchar*>(text.data()), static_cast<jsize>(text.size()));
        if (string == nullptr && env->ExceptionCheck()) {
            // Out of Java heap: no JNI call may follow with the error pending.
            env->ExceptionClear();
            Logger::getSystemLogger().error("%s: the JVM could not make a Java string of %zu units",
                                            __PRETTY_FUNCTION__, text.size());
        }
    }
    return std::unique_ptr<JniString>(new JniString(env, string));
}

JniString::~JniString() {
    if (string_ != nullptr) {
        env_->DeleteLocalRef(string_);
    }
}

}  // namespace core
}  // namespace qv
