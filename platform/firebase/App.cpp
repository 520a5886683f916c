/*
 * Keeps one process-wide default app behind a mutex: Create makes it on the first call that passes
 * the checks, and GetInstance hands it out. Two test switches, changed under the same mutex, can
 * make either call return null without touching the app itself.
 */
#include "firebase/App.h"

#include <android/log.h>

#include <mutex>

#include "firebase/CallLog.h"
#include "firebase/testing/TestControl.h"

namespace firebase {

namespace {

constexpr const char* kTag = "firebase";

struct AppState {
    std::mutex mutex;
    App* defaultApp = nullptr;  // never deleted: the app lives to the end of the process
    bool refuseCreation = false;
    bool hideDefaultApp = false;
};

// Never destroyed, so no static destructor pulls the app away from a late caller.
AppState& appState() {
    static AppState* state = new AppState;
    return *state;
}

}  // namespace

App* App::Create(const AppOptions& options, JNIEnv* env, jobject activity) {
    // Recorded before the checks, so failed calls show up in the log too.
    detail::recordCall("App::Create",
                       {env != nullptr ? "env" : "no env", activity != nullptr ? "activity" : "no activity"});
    AppState& state = appState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (env == nullptr || activity == nullptr) {
        __android_log_print(ANDROID_LOG_ERROR, kTag, "App::Create needs a JNI environment and an activity");
        return nullptr;
    }
    // Refusal also applies when the app already exists.
    if (state.refuseCreation) {
        __android_log_print(ANDROID_LOG_ERROR, kTag, "App::Create refused by the test control");
        return nullptr;
    }
    // The first successful call fixes the options; those of later calls are ignored.
    if (state.defaultApp == nullptr) {
        state.defaultApp = new App(options);
    }
    return state.defaultApp;
}

App* App::GetInstance() {
    detail::recordCall("App::GetInstance");
    AppState& state = appState();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Hiding affects just this lookup; Create still returns the app.
    return state.hideDefaultApp ? nullptr : state.defaultApp;
}

namespace testing {

void refuseAppCreation(bool refuse) {
    AppState& state = appState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.refuseCreation = refuse;
}

void hideDefaultApp(bool hide) {
    AppState& state = appState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.hideDefaultApp = hide;
}

namespace detail {

// Clears the switches but keeps the app, so a later test gets the same one with its first options.
void resetApp() {
    AppState& state = appState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.refuseCreation = false;
    state.hideDefaultApp = false;
}

}  // namespace detail
}  // namespace testing

}  // namespace firebase
