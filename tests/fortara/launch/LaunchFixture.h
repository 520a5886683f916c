// One launch per test process, as on a phone: the JVM starts with the Java part, whose load
// hook (the engine's JNI_OnLoad) makes the game's delegate; the delegate then launches on the
// headless view with a manual clock and a fresh writable folder. Singletons live for the
// process, so every test of a binary reads the state of that one launch.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "android/jvm/JavaTestControl.h"
#include "android/jvm/JvmHost.h"
#include "android/log/LogCapture.h"
#include "engine/base/Clock.h"
#include "engine/director/Director.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/GLContext.h"
#include "engine/render/PlatformView.h"

namespace fortara_test {

struct LaunchRecord {
    std::string writableFolder;
    std::vector<android::LogEntry> launchLog;
    // What the engine held for new views when the launch returned.
    engine::GLContextAttrs attrsAfterLaunch;
    bool launchAnswer = false;
};

// The wall clock the launch reads: 28,333,335 whole minutes and some seconds after the epoch.
constexpr std::int64_t kLaunchWallMicros = 1'700'000'123'456'789;
constexpr const char* kNotificationClearAll = "__notification_clear_all";
constexpr const char* kNotificationUnschedule = "__notification_unschedule";
constexpr const char* kNotificationSchedule = "__notification_schedule";
// A search path the engine held before the launch: the launch appends after it.
constexpr const char* kEarlierSearchPath = "earlier";
constexpr const char* kEarlierResolutionFolder = "earlier-resolution";

inline engine::ManualClock& launchClock() {
    static engine::ManualClock clock;
    return clock;
}

inline LaunchRecord& launchRecord() {
    static LaunchRecord record;
    return record;
}

// Starts the JVM (which makes the delegate), prepares the engine and launches.
// `deviceProfile`: JSON members over the Java part's desktop device.
inline void launchOnce(const std::string& deviceProfile) {
    LaunchRecord& record = launchRecord();
    char folder[] = "/tmp/fortara-launch-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    record.writableFolder = folder;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setWritablePath(record.writableFolder + "/");
    files->setDefaultResourceRootPath(FORTARA_TEST_RESOURCES);
    files->addSearchPath(kEarlierSearchPath);
    files->addSearchResolutionsOrder(kEarlierResolutionFolder);

    launchClock().setWallClockMicros(kLaunchWallMicros);
    engine::Clock::install(&launchClock());
    engine::PlatformView::setKind(engine::PlatformView::Kind::Headless);
    // Nothing like the game's set: the launch must hand its own.
    engine::GLContext::setDefaultAttrs(engine::GLContextAttrs{1, 1, 1, 1, 0, 0, 4});

    android::JvmOptions options;
    options.vmOptions = {"-Xcheck:jni"};
    android::JvmHost::start(options);
    android::JavaTestControl::reset();
    if (!deviceProfile.empty()) {
        android::JavaTestControl::deviceProfile(deviceProfile);
    }
    for (const char* tag : {kNotificationClearAll, kNotificationUnschedule, kNotificationSchedule}) {
        android::JavaTestControl::watch(tag);
    }

    engine::Application* app = engine::Application::getInstance();
    ASSERT_NE(app, nullptr) << "the load hook made no delegate";
    // The device language the first launch must choose.
    app->setCurrentLanguageCode("ru");
    {
        android::ScopedLogCapture capture(true);
        record.launchAnswer = app->launch();
        record.launchLog = capture.entries();
    }
    record.attrsAfterLaunch = engine::GLContext::getDefaultAttrs();
    engine::Director::getInstance()->stepFrame(1.0f / 60.0f);
}

}  // namespace fortara_test
