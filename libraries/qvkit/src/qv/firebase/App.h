// The Firebase app glue: the Java part hands the activity over through
// Java_com_qv_firebase_core_Firebase_setActivity, and App::initialize creates the SDK's
// default app once from it. Every Firebase plug-in calls App::initialize, then asks the SDK
// for its default app (firebase::App::GetInstance), which is none when creation failed.
#pragma once

#include <jni.h>

#include <mutex>

namespace qv {
namespace firebase {

// The activity last handed over (a JNI global reference), or null before the first.
extern jobject global_activity;
// Held only while global_activity is read or replaced.
extern std::mutex global_activity_mutex;

class App {
public:
    // Creates the SDK's default app on the first call, with empty options, the calling
    // thread's JNI environment and the stored activity; later calls do nothing, also after a
    // failed creation. Called on the engine thread.
    static void initialize();
};

}  // namespace firebase
}  // namespace qv

// The Java part's static native com.qv.firebase.core.Firebase.setActivity(activity): stores a
// global reference to the activity, deleting the one stored before.
extern "C" JNIEXPORT void JNICALL Java_com_qv_firebase_core_Firebase_setActivity(JNIEnv* env, jclass caller,
                                                                                 jobject activity);
