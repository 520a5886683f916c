// The Java side of the activity hand-over, driven from a test: desktop activities made and
// handed to the library through com.qv.firebase.core.Firebase.setActivity, as the Java part does.
#pragma once

#include <jni.h>

#include <mutex>

#include "android/jvm/JvmHost.h"
#include "qv/firebase/App.h"

namespace qv_test {

// A new com.qv.desktop.Activity (a local reference).
inline jobject newActivity(JNIEnv* env) {
    jclass activityClass = android::JvmHost::get()->findClass("com/qv/desktop/Activity");
    jmethodID create = env->GetMethodID(activityClass, "<init>", "()V");
    jobject activity = env->NewObject(activityClass, create);
    env->DeleteLocalRef(activityClass);
    return activity;
}

// Firebase.setActivity(activity) called from Java's side of the native; false when it threw.
inline bool handOver(JNIEnv* env, jobject activity) {
    jclass firebaseClass = android::JvmHost::get()->findClass("com/qv/firebase/core/Firebase");
    jmethodID setActivity =
        env->GetStaticMethodID(firebaseClass, "setActivity", "(Lcom/qv/desktop/Activity;)V");
    env->CallStaticVoidMethod(firebaseClass, setActivity, activity);
    env->DeleteLocalRef(firebaseClass);
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
        return false;
    }
    return true;
}

inline bool isStoredActivity(JNIEnv* env, jobject activity) {
    std::lock_guard<std::mutex> lock(qv::firebase::global_activity_mutex);
    return qv::firebase::global_activity != nullptr &&
           env->IsSameObject(qv::firebase::global_activity, activity);
}

}  // namespace qv_test
