/*
 * Wraps a looked-up static method and, on destruction, deletes the class's local reference through
 * the environment it was created with.
 */
#include "qv/core/JniMethodInfo.h"

namespace qv {
namespace core {

std::unique_ptr<JniMethodInfo> JniMethodInfo::create(JNIEnv* env, jclass cls, jmethodID methodId) {
    return std::unique_ptr<JniMethodInfo>(new JniMethodInfo(env, cls, methodId));
}

JniMethodInfo::~JniMethodInfo() {
    if (env_ != nullptr && class_ != nullptr) {
        env_->DeleteLocalRef(class_);
    }
}

}  // namespace core
}  // namespace qv
