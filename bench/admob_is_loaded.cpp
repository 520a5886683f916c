// One question whether an AdMob interstitial is loaded, asked from the engine thread as the
// ads back-end asks it: the hop to the UI thread, the bridge call into the Java part's
// stand-in and its answer, the result handed back. The floor beside it, in the same run: the
// same hop with a function that answers true. Read the two medians (repetitions) and their
// ratio; the question's median should stay within 1 ms, as the engine thread waits for it
// inside a 16.7 ms frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "android/jvm/JavaAdControl.h"
#include "android/jvm/JavaTestControl.h"
#include "android/jvm/JvmHost.h"
#include "qv/admob/Bridge.h"
#include "qv/ads/IInterstitialAd.h"
#include "qv/core/JniUtils.h"
#include "qv/core/Logger.h"
#include "qv/core/UiThread.h"

namespace {

// Enough runs for a steady median on a shared machine.
constexpr int kRepetitions = 10;

struct Setup {
    qv::core::Logger logger = qv::core::Logger::nullLogger();
    std::unique_ptr<qv::admob::Bridge> plugin;
    std::shared_ptr<qv::ads::IInterstitialAd> ad;
};

// A loaded interstitial of the stand-in, made once on the UI thread and kept for the process.
Setup& setup() {
    static Setup& made = []() -> Setup& {
        android::JvmOptions options;
        options.onLoad = [](JavaVM* vm) { qv::core::JniUtils::setVm(vm); };
        android::JvmHost::start(options);
        android::JavaAdControl::script("AdMob", android::JavaAdControl::kAnyAd, R"({"load_seconds":0})");
        auto* s = new Setup;
        s->plugin = std::make_unique<qv::admob::Bridge>(s->logger);
        qv::core::runOnUiThreadAndWait([s] {
            s->ad = s->plugin->createInterstitialAd("bench-unit");
            s->ad->load();
        });
        android::JavaTestControl::awaitUiThread();
        if (!qv::core::runOnUiThreadAndWaitResult<bool>([s] { return s->ad->isLoaded(); })) {
            std::abort();
        }
        return *s;
    }();
    return made;
}

void BM_IsLoadedQuestion(benchmark::State& state) {
    Setup& s = setup();
    const std::function<bool()> question = [&s] { return s.ad->isLoaded(); };
    for (auto _ : state) {
        const bool loaded = qv::core::runOnUiThreadAndWaitResult<bool>(question);
        benchmark::DoNotOptimize(loaded);
        if (!loaded) {
            state.SkipWithError("the ad is not loaded");
            break;
        }
    }
}
BENCHMARK(BM_IsLoadedQuestion)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->UseRealTime();

void BM_BareUiThreadHop(benchmark::State& state) {
    setup();
    const std::function<bool()> answer = [] { return true; };
    for (auto _ : state) {
        const bool value = qv::core::runOnUiThreadAndWaitResult<bool>(answer);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_BareUiThreadHop)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace
