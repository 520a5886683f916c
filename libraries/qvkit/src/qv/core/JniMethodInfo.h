// A looked-up static Java method; owns the local reference to its class.
#pragma once

#include <jni.h>

#include <memory>

namespace qv {
namespace core {

class JniMethodInfo {
public:
    static std::unique_ptr<JniMethodInfo> create(JNIEnv* env, jclass cls, jmethodID methodId);
    ~JniMethodInfo();
    JniMethodInfo(const JniMethodInfo&) = delete;
    JniMethodInfo& operator=(const JniMethodInfo&) = delete;

    JNIEnv* getEnv() const { return env_; }
    jclass getClass() const { return class_; }
    jmethodID getMethodId() const { return methodId_; }

private:
    JniMethodInfo(JNIEnv* env, jclass cls, jmethodID methodId)
        : env_(env), class_(cls), methodId_(methodId) {}

    JNIEnv* env_;
    jclass class_;
    jmethodID methodId_;
};

}  // namespace core
}  // namespace qv
