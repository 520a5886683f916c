/*
 * Checks, inside a running Java machine, that the library holds on to the current activity only
 * and creates the app from it. Activities arrive through the Java setter and are compared by
 * object identity with the stored one. A weak reference tells whether a replaced activity can be
 * collected. Calls into Firebase are recorded, so the app's creation is checked by its count and
 * arguments.
 */
#include <gtest/gtest.h>

#include "firebase/App.h"
#include "firebase/testing/TestControl.h"
#include "qv/core/JniUtils.h"
#include "qv/firebase/ActivityHandOver.h"
#include "qv/firebase/App.h"

namespace {

// Bounded: a collection that clears nothing after this many tries will not clear it.
constexpr int kCollectionAttempts = 20;

void collectGarbage(JNIEnv* env) {
    jclass system = env->FindClass("java/lang/System");
    env->CallStaticVoidMethod(system, env->GetStaticMethodID(system, "gc", "()V"));
    env->DeleteLocalRef(system);
}

TEST(AppHandOverTest, JavaPartHandsItsActivityOverAtLoad) {
    JNIEnv* env = qv::core::JniUtils::getEnv();
    jclass activityClass = android::JvmHost::get()->findClass("com/qv/desktop/Activity");
    jobject current = env->CallStaticObjectMethod(
        activityClass, env->GetStaticMethodID(activityClass, "current", "()Lcom/qv/desktop/Activity;"));
    ASSERT_NE(current, nullptr);
    EXPECT_TRUE(qv_test::isStoredActivity(env, current));
    env->DeleteLocalRef(current);
    env->DeleteLocalRef(activityClass);
}

TEST(AppHandOverTest, NextActivityReleasesThePreviousOne) {
    JNIEnv* env = qv::core::JniUtils::getEnv();
    jobject first = qv_test::newActivity(env);
    ASSERT_TRUE(qv_test::handOver(env, first));
    // A weak global reference does not keep the object alive, and it compares equal to null once
    // the object is collected.
    jweak firstWatch = env->NewWeakGlobalRef(first);
    // The test's own strong reference has to go, or the collector could never clear the watch.
    env->DeleteLocalRef(first);

    jobject second = qv_test::newActivity(env);
    ASSERT_TRUE(qv_test::handOver(env, second));
    for (int i = 0; i < kCollectionAttempts && !env->IsSameObject(firstWatch, nullptr); ++i) {
        collectGarbage(env);
    }
    EXPECT_TRUE(env->IsSameObject(firstWatch, nullptr)) << "the first activity is still held";
    collectGarbage(env);
    EXPECT_TRUE(qv_test::isStoredActivity(env, second));
    env->DeleteWeakGlobalRef(firstWatch);
    env->DeleteLocalRef(second);
}

TEST(AppHandOverTest, InitializeTwiceCreatesTheAppOnceFromTheActivity) {
    // Forgets calls recorded earlier, so the count below covers just these two initialize calls.
    firebase::testing::reset();
    qv::firebase::App::initialize();
    qv::firebase::App::initialize();
    const auto created = firebase::testing::callsNamed("App::Create");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].args, (std::vector<std::string>{"env", "activity"}));
    EXPECT_NE(firebase::App::GetInstance(), nullptr);
}

}  // namespace
