// The ads back-end's question whether a rewarded place has a video, asked from the engine
// thread as the components ask it, in the worst case: none of the four networks has one, so
// the place's multi form asks each of them, one bridge call into its Java stand-in apiece,
// inside one hop to the UI thread. The floor beside it, in the same run: the bare hop with a
// function that answers false. Read the two medians (repetitions) and their ratio; the
// question's median should stay within 2 ms of a 16.7 ms frame.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#include "android/jvm/JavaAdControl.h"
#include "android/jvm/JavaTestControl.h"
#include "android/jvm/JvmHost.h"
#include "qv/core/JniUtils.h"
#include "qv/core/UiThread.h"
#include "services/MultiAdsSDK.h"

namespace {

// Enough runs for a steady median on a shared machine.
constexpr int kRepetitions = 10;

// The back-end over stand-ins that never load, made once and kept for the process.
fortara::MultiAdsSDK& ads() {
    static fortara::MultiAdsSDK& made = []() -> fortara::MultiAdsSDK& {
        android::JvmOptions options;
        options.onLoad = [](JavaVM* vm) { qv::core::JniUtils::setVm(vm); };
        android::JvmHost::start(options);
        for (const char* network : {"AdMob", "FacebookAds", "UnityAds", "IronSource"}) {
            android::JavaAdControl::script(network, android::JavaAdControl::kAnyAd,
                                           R"({"load":"silent","load_seconds":3600})");
        }
        auto* backEnd = new fortara::MultiAdsSDK;
        android::JavaTestControl::awaitUiThread();
        return *backEnd;
    }();
    return made;
}

void BM_HasRewardedVideoNoneLoaded(benchmark::State& state) {
    fortara::MultiAdsSDK& backEnd = ads();
    for (auto _ : state) {
        const bool loaded = backEnd.hasRewardedVideoAd(fortara::AdsInterface::AdSpaceId::InGameVideo);
        benchmark::DoNotOptimize(loaded);
        if (loaded) {
            state.SkipWithError("a network has a video");
            break;
        }
    }
}
BENCHMARK(BM_HasRewardedVideoNoneLoaded)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->UseRealTime();

void BM_BareUiThreadHop(benchmark::State& state) {
    ads();
    const std::function<bool()> answer = [] { return false; };
    for (auto _ : state) {
        const bool value = qv::core::runOnUiThreadAndWaitResult<bool>(answer);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_BareUiThreadHop)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace
