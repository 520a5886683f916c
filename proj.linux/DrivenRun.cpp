/*
 * Runs the game frame by frame on a clock advanced by hand. Each turn checks for an end, waits
 * until the frame is due, lets the driver act, steps the director, advances the clock and asks the
 * driver for its verdict. Normal ends return 0 at once; a failed verdict, an exception or a game
 * that ended under the driver leaves the loop with a reason, which is printed and reported in one
 * place.
 */
#include "DrivenRun.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>

#include "ControlMode.h"
#include "SteppedClock.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"

namespace host {

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
// How long a run waits while the app is in the background.
constexpr auto kBackgroundNap = std::chrono::milliseconds(16);

}  // namespace

int DrivenRun::run(const TapDriver::Options& options, double speed, std::optional<long> frames) {
    engine::Director* director = engine::Director::getInstance();
    SteppedClock clock(engine::Clock::get(), engine::Clock::get().randomDeviceSeed());
    SteppedClock::Scope installed(clock);
    TapDriver driver(options);
    const auto begin = std::chrono::steady_clock::now();
    long frame = 0;
    std::string reason;
    try {
        for (;; ++frame) {
            if (frames && frame >= *frames) return 0;
            engine::GLView* view = director->getOpenGLView();
            if (director->isEnded() || view == nullptr || !view->pollEvents()) {
                // Without a driver a closed window is a normal end; with one, the verdict was
                // still to come.
                if (!options.drive) return 0;
                reason = "the game ended before its run did";
                break;
            }
            if (!director->isAnimating()) {
                std::this_thread::sleep_for(kBackgroundNap);
                // Cancels the loop's ++frame, so time in the background counts neither as game
                // time nor towards the frame bound.
                --frame;
                continue;
            }
            if (speed > 0.0) {
                // At speed 2, frame 120 is due 120 / 60 / 2 = 1 s after begin. Due times count
                // from begin, so the frames after a slow one catch up.
                std::this_thread::sleep_until(begin + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                          std::chrono::duration<double>(frame * kFrameSeconds / speed)));
            }
            waitForTextureLoads();
            driver.beforeFrame();
            director->stepFrame(static_cast<float>(kFrameSeconds));
            clock.advance(kFrameSeconds);
            const TapDriver::Verdict verdict = driver.afterFrame(frame);
            if (verdict == TapDriver::Verdict::Done) {
                std::fprintf(stderr, "driver: done after %.1f s of game in %.1f real seconds\n", frame * kFrameSeconds,
                             std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
                return 0;
            }
            if (verdict == TapDriver::Verdict::Failed) {
                reason = driver.failure();
                break;
            }
        }
    } catch (const std::exception& e) {
        // The game throws nothing of its own; whatever does ends the run as a failure.
        reason = std::string("stopped: ") + e.what();
    }
    std::fprintf(stderr, "fortara: %s (after %.1f s of game)\n", reason.c_str(), frame * kFrameSeconds);
    driver.reportFailure(reason, frame);
    return kFailed;
}

}  // namespace host
