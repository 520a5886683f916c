// The desktop host of the game: sets the resource root and the writable folder, starts the
// JVM with the app's Java part (whose load hook makes the application delegate), launches,
// then runs frames in a window from the real clock, or headless, or as the command mode says
// (README.md beside this file).
//
//   fortara [--headless] [--frames N] [--screenshot FILE] [--unpaced] [--control] [--mute]
//           [--test-controls] [--data DIR] [--device-profile FILE] [--frame WxH]
//           [--autoplay] [--speed X] [--online-coop host --partner NAME | --online-coop guest]
//           [--match-report FILE]
//
// Exit status: 0, 1 for bad options, 2 when the JVM, the view or the launch fails, 3 when a
// driven run fails or runs out of time.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ControlMode.h"
#include "DrivenRun.h"
#include "FrameCapture.h"
#include "KeyboardPlay.h"

#include "android/jvm/JvmHost.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/PlatformView.h"
#include "engine/render/SDLView.h"
#include "managers/PlatformAgent.h"

namespace {

constexpr int kBadOptions = 1;
constexpr int kFailed = 2;
// A frame of exactly 1/60 s in --frames and unpaced runs, so a run of N frames is reproducible.
constexpr float kFixedFrameSeconds = 1.0f / 60.0f;
// The window's frame when none is given: a phone-sized surface big enough to read the
// battle's side panels (the launch's own desktop frame is a quarter of it).
constexpr float kWindowFrameWidth = 960.f;
constexpr float kWindowFrameHeight = 640.f;
// How long an unpaced window waits while the app is in the background.
constexpr auto kBackgroundNap = std::chrono::milliseconds(16);
constexpr const char* kViewName = "Fortara";
// The Java part reads the device profile file from this system property.
constexpr const char* kDeviceProfileProperty = "-Dfortara.deviceProfile=";

struct Options {
    bool headless = false;
    bool unpaced = false;
    bool control = false;
    bool testControls = false;
    std::optional<long> frames;
    std::string screenshot;
    bool mute = false;
    std::string dataFolder;
    std::string deviceProfile;
    std::optional<engine::Size> deviceFrame;
    bool autoPlay = false;
    std::optional<double> speed;
    std::string onlineCoop;  // "host", "guest" or "" (offline)
    std::string partner;
    std::string matchReport;

    // Frames on the driven run's own clock: the auto-play, a pace, or the driver's taps.
    bool driven() const { return autoPlay || speed || drives(); }
    bool drives() const { return !onlineCoop.empty() || !matchReport.empty(); }
};

void printUsage() {
    std::fprintf(stderr,
                 "usage: fortara [--headless] [--frames N] [--screenshot FILE] [--unpaced] [--control]\n"
                 "               [--test-controls] [--mute] [--data DIR] [--device-profile FILE] [--frame WxH]\n"
                 "  --headless             draw offscreen (no display needed)\n"
                 "  --frames N             run N frames of 1/60 s, then exit\n"
                 "  --screenshot FILE      save the last frame as PNG\n"
                 "  --unpaced              each frame 1/60 s of game time, without waiting for the clock\n"
                 "  --control              commands on standard input, JSON answers on standard output\n"
                 "  --test-controls        with --control: the two-player tests' commands too\n"
                 "  --mute                 no sound device\n"
                 "  --data DIR             the writable folder (saved data)\n"
                 "  --device-profile FILE  the Java part's device (tablet, offline, instant app)\n"
                 "  --frame WxH            run as an Android device of that frame in pixels\n"
                 "  --autoplay             the local tank on auto-play in every battle\n"
                 "  --speed X              frames of 1/60 s paced at X times real time (1; 0: unpaced)\n"
                 "  --online-coop host     invite --partner NAME to a co-op stage and fight it\n"
                 "  --online-coop guest    accept the invitation that comes and play it\n"
                 "  --partner NAME         the host's partner, as the list of idle players names it\n"
                 "  --match-report FILE    once the first stage's result is up: its report, then exit\n"
                 "                         (without --online-coop: a campaign stage, then back)\n");
}

bool parsePositive(const std::string& text, long& out) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value <= 0) {
        return false;
    }
    out = value;
    return true;
}

bool parseFrame(const std::string& text, engine::Size& out) {
    const std::size_t x = text.find('x');
    long width = 0;
    long height = 0;
    if (x == std::string::npos || !parsePositive(text.substr(0, x), width) ||
        !parsePositive(text.substr(x + 1), height)) {
        return false;
    }
    out = engine::Size(static_cast<float>(width), static_cast<float>(height));
    return true;
}

// Nullopt (with the reason printed) when the options cannot be used.
std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "fortara: %s needs a value\n", arg.c_str());
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--unpaced") {
            options.unpaced = true;
        } else if (arg == "--control") {
            options.control = true;
            options.unpaced = true;
        } else if (arg == "--test-controls") {
            options.testControls = true;
        } else if (arg == "--mute") {
            options.mute = true;
        } else if (arg == "--frames") {
            long frames = 0;
            if (!value(text) || !parsePositive(text, frames)) {
                std::fprintf(stderr, "fortara: --frames takes a positive count\n");
                return std::nullopt;
            }
            options.frames = frames;
        } else if (arg == "--screenshot") {
            if (!value(options.screenshot)) return std::nullopt;
        } else if (arg == "--data") {
            if (!value(options.dataFolder)) return std::nullopt;
        } else if (arg == "--device-profile") {
            if (!value(options.deviceProfile)) return std::nullopt;
        } else if (arg == "--frame") {
            engine::Size frame;
            if (!value(text) || !parseFrame(text, frame)) {
                std::fprintf(stderr, "fortara: --frame takes WIDTHxHEIGHT in pixels\n");
                return std::nullopt;
            }
            options.deviceFrame = frame;
        } else if (arg == "--autoplay") {
            options.autoPlay = true;
        } else if (arg == "--speed") {
            char* end = nullptr;
            if (!value(text)) return std::nullopt;
            const double speed = std::strtod(text.c_str(), &end);
            if (text.empty() || *end != '\0' || !(speed >= 0.0 && speed <= host::DrivenRun::kMaxSpeed)) {
                std::fprintf(stderr, "fortara: --speed takes a multiple of real time from 0 (unpaced) to 1000\n");
                return std::nullopt;
            }
            options.speed = speed;
        } else if (arg == "--online-coop") {
            if (!value(options.onlineCoop)) return std::nullopt;
            if (options.onlineCoop != "host" && options.onlineCoop != "guest") {
                std::fprintf(stderr, "fortara: --online-coop takes host or guest\n");
                return std::nullopt;
            }
        } else if (arg == "--partner") {
            if (!value(options.partner) || options.partner.empty()) return std::nullopt;
        } else if (arg == "--match-report") {
            if (!value(options.matchReport) || options.matchReport.empty()) return std::nullopt;
        } else if (arg == "--help" || arg == "-h") {
            printUsage();
            std::exit(0);
        } else {
            std::fprintf(stderr, "fortara: unknown option %s\n", arg.c_str());
            return std::nullopt;
        }
    }
    if (!options.screenshot.empty() && !options.frames) {
        std::fprintf(stderr, "fortara: --screenshot needs --frames\n");
        return std::nullopt;
    }
    if (options.testControls && !options.control) {
        std::fprintf(stderr, "fortara: --test-controls needs --control\n");
        return std::nullopt;
    }
    if ((options.onlineCoop == "host") != !options.partner.empty()) {
        std::fprintf(stderr, "fortara: --online-coop host needs --partner NAME, and only it takes one\n");
        return std::nullopt;
    }
    if (options.driven() && (options.control || options.unpaced || !options.screenshot.empty())) {
        std::fprintf(stderr, "fortara: --autoplay, --speed, --online-coop and --match-report run on their own clock, "
                             "without --control, --unpaced or --screenshot\n");
        return std::nullopt;
    }
    if (options.drives() && options.frames) {
        std::fprintf(stderr, "fortara: --online-coop and --match-report end the run themselves, not --frames\n");
        return std::nullopt;
    }
    if (options.control && options.frames) {
        std::fprintf(stderr, "fortara: --control steps frames by its commands, not --frames\n");
        return std::nullopt;
    }
    return options;
}

int fail(const std::string& reason) {
    std::fprintf(stderr, "fortara: %s\n", reason.c_str());
    return kFailed;
}

// Runs frames until the director ends, the window closes or the --frames count is reached:
// paced by the real clock, or unpaced (1/60 s of game time a frame, as fast as it goes).
void runFrames(const Options& options) {
    engine::Director* director = engine::Director::getInstance();
    host::FrameCapture capture;
    // Paced like the real clock, work on other threads (texture loads, the Java part) keeps up
    // with the frames as it would on a device.
    auto next = std::chrono::steady_clock::now();
    for (long frame = 0; !director->isEnded(); ++frame) {
        if (options.frames && frame >= *options.frames) break;
        engine::GLView* view = director->getOpenGLView();
        if (view == nullptr || !view->pollEvents()) break;
        if (options.frames && frame + 1 == *options.frames && !options.screenshot.empty()) {
            capture.armForNextFrame(options.screenshot);
        }
        if (options.unpaced && !director->isAnimating()) {
            // In the background: nothing runs until the window comes back.
            std::this_thread::sleep_for(kBackgroundNap);
            --frame;
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        if (options.unpaced) {
            host::waitForTextureLoads();
            director->stepFrame(kFixedFrameSeconds);
        } else if (options.frames) {
            // A fixed step on the clock's beat: N frames take N/60 s however long each one took.
            director->stepFrame(kFixedFrameSeconds);
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(kFixedFrameSeconds));
            std::this_thread::sleep_until(next);
        } else {
            director->mainLoop();
            std::this_thread::sleep_until(start + std::chrono::duration<double>(director->getAnimationInterval()));
        }
    }
    if (!options.screenshot.empty() && !capture.saved()) {
        throw std::runtime_error("cannot save the screenshot " + options.screenshot);
    }
}

int run(const Options& options, int protocolFd) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setDefaultResourceRootPath(FORTARA_RESOURCE_ROOT);
    if (!options.dataFolder.empty()) {
        if (!files->isDirectoryExist(options.dataFolder) && !files->createDirectory(options.dataFolder)) {
            return fail("cannot make the data folder " + options.dataFolder);
        }
        files->setWritablePath(options.dataFolder);
    }
    if (!options.mute && !options.headless) {
        engine::AudioEngine::getInstance()->setOutput(engine::AudioEngine::Output::Device);
    }
    engine::PlatformView::setKind(options.headless ? engine::PlatformView::Kind::Headless
                                                   : engine::PlatformView::Kind::Window);

#ifdef FORTARA_DEVELOPER_HOST
    // The developer build's answer to the game's one release check, before anything asks it.
    fortara::PlatformAgent::overrideReleaseForTesting(false);
#endif

    android::JvmOptions jvm;
    if (!options.deviceProfile.empty()) {
        jvm.vmOptions.push_back(kDeviceProfileProperty + options.deviceProfile);
    }
    try {
        android::JvmHost::start(jvm);  // runs the library's load hook: the delegate is made
    } catch (const std::exception& e) {
        return fail(std::string("the Java part could not start: ") + e.what());
    }
    engine::Application* app = engine::Application::getInstance();
    if (app == nullptr) {
        return fail("the load hook made no application");
    }

    engine::Director* director = engine::Director::getInstance();
    app->initGLContextAttrs();
    std::optional<engine::Size> deviceFrame = options.deviceFrame;
    if (!deviceFrame && !options.headless) {
        deviceFrame = engine::Size(kWindowFrameWidth, kWindowFrameHeight);
    }
    if (deviceFrame) {
        // A device's surface: the view exists before the launch, which keeps its frame.
        app->setTargetPlatformForTesting(engine::Platform::ANDROID);
        engine::GLView* view = engine::PlatformView::createWithFrameSize(kViewName, *deviceFrame);
        if (view == nullptr) {
            return fail("the view could not be made");
        }
        director->setOpenGLView(view);
    }
    if (!app->launch()) {
        return fail("the launch failed");
    }
    engine::GLView* view = director->getOpenGLView();
    if (view == nullptr || !view->isOpenGLReady()) {
        return fail(options.headless ? "no headless view (EGL)" : "no window (is there a display?)");
    }
    director->startAnimation();

    // The keyboard plays the battle's touches, from the window and from the commands alike.
    host::KeyboardPlay keys;
    if (auto* window = dynamic_cast<engine::SDLView*>(view)) {
        window->setKeyHandler([&keys](const std::string& name, bool pressed) { keys.key(name, pressed); });
    }
    int status = 0;
    if (options.control) {
        host::ControlMode control(STDIN_FILENO, protocolFd, keys, !options.headless, options.testControls);
        status = control.run();
    } else if (options.driven()) {
        host::TapDriver::Options drive;
        drive.drive = options.drives();
        drive.autoPlay = options.autoPlay;
        drive.online = options.onlineCoop == "host"    ? host::TapDriver::Online::Host
                       : options.onlineCoop == "guest" ? host::TapDriver::Online::Guest
                                                       : host::TapDriver::Online::None;
        drive.partner = options.partner;
        drive.report = options.matchReport;
        status = host::DrivenRun::run(drive, options.speed.value_or(1.0), options.frames);
    } else {
        try {
            runFrames(options);
        } catch (const std::runtime_error& e) {
            status = fail(e.what());
        }
    }
    if (auto* window = dynamic_cast<engine::SDLView*>(director->getOpenGLView())) {
        window->setKeyHandler({});
    }
    if (status != 0) {
        return status;
    }
    delete app;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = parseOptions(argc, argv);
    if (!options) {
        printUsage();
        return kBadOptions;
    }
    // In command mode the answers have standard output to themselves: whatever else writes
    // there (the engine, the Java part) goes to standard error with the log.
    int protocolFd = STDOUT_FILENO;
    if (options->control) {
        protocolFd = dup(STDOUT_FILENO);
        if (protocolFd < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
            return fail("cannot set standard output aside");
        }
    }
    try {
        return run(*options, protocolFd);
    } catch (const std::exception& e) {
        return fail(std::string("stopped: ") + e.what());
    }
}
