// The Firebase app: the one default app that every service starts from. On a phone it needs
// the activity and a JNI environment; this stand-in keeps neither, it only checks that they
// were given, and records every call (firebase/testing/TestControl.h).
#pragma once

#include <jni.h>

#include <string>
#include <utility>

namespace firebase {

// Where the services take the project's settings from; empty fields leave the stand-in's own.
struct AppOptions {
    std::string appId;
    std::string projectId;
};

class App {
public:
    // The default app, made on the first successful call and kept for the life of the
    // process (later calls give the same one). None for a null environment or activity (as on
    // a phone) or while a test refuses creation.
    static App* Create(const AppOptions& options, JNIEnv* env, jobject activity);
    // The default app, or none when it was never made or a test hides it.
    static App* GetInstance();

    const AppOptions& options() const { return options_; }

    App(const App&) = delete;
    App& operator=(const App&) = delete;

private:
    explicit App(AppOptions options) : options_(std::move(options)) {}

    AppOptions options_;
};

}  // namespace firebase
