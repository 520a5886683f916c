// The AdMob plug-in over the Java part's ad-network stand-in: every ad operation runs on the
// simulated UI thread, as the ads back-end runs it; events come promptly (no load or showing
// time) unless a test scripts otherwise (see AdRecordTrace).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "android/jvm/JavaAdControl.h"
#include "android/jvm/JavaTestControl.h"
#include "fixtures/ads/AdRecordTrace.h"
#include "fixtures/ads/CleanGuard.h"
#include "qv/admob/Bridge.h"
#include "qv/core/Logger.h"
#include "qv/core/UiThread.h"

namespace qv_test {

class AdMobJvmFixture : public AdRecordTrace {
protected:
    AdMobJvmFixture() : AdRecordTrace("admob-test") {}

    static constexpr const char* kNetwork = "AdMob";

    void SetUp() override {
        android::JavaTestControl::reset();
        android::JavaAdControl::script(kNetwork, android::JavaAdControl::kAnyAd,
                                       R"({"load_seconds":0,"show_seconds":0})");
        plugin_ = std::make_unique<qv::admob::Bridge>(logger_);
        onUi([this] { uiThread_ = std::this_thread::get_id(); });
    }

    void TearDown() override {
        onUi([this] { release_.clear(); });
        settle();
        plugin_.reset();
        android::JavaTestControl::reset();
    }

    static void onUi(const std::function<void()>& work) { qv::core::runOnUiThreadAndWait(work); }
    // Returns once the UI thread has run every event that is due.
    static void settle() { android::JavaTestControl::awaitUiThread(); }

    // Keeps the ad until the end of the test, when it is released on the UI thread.
    template <typename Ad>
    std::shared_ptr<Ad> keep(std::shared_ptr<Ad> ad) {
        release_.push_back(ad);
        return ad;
    }

    // A callback ran: noted in the trace, and checked to be on the UI thread.
    void seen(const std::string& what) {
        if (std::this_thread::get_id() != uiThread_) {
            ADD_FAILURE() << what << " off the UI thread";
        }
        note(what);
    }

    // An ad's own tags as "ad:operation" (the ad "U" without "U:"), "call" entries as
    // "operation -> answer", events as "[event message]".
    std::string shortForm(const android::AdRecordEntry& entry) const override {
        std::string name = entry.tag;
        for (const char* prefix : {"AdMobInterstitialAd_", "AdMobRewardVideoAd_", "AdMobBannerAd_", "AdMobNativeAd_"}) {
            const std::string p(prefix);
            const size_t idEnd = name.rfind('_');
            if (name.compare(0, p.size(), p) == 0 && idEnd != std::string::npos && idEnd > p.size()) {
                const std::string id = name.substr(idEnd + 1);
                name = (id == "U" ? "" : id + ":") + name.substr(p.size(), idEnd - p.size());
                break;
            }
        }
        if (!entry.message.empty()) {
            name += " " + entry.message;
        }
        if (entry.what == "event") {
            return "[" + name + "]";
        }
        return entry.answer.empty() ? name : name + " -> " + entry.answer;
    }

    // First of the fixture's own members: the guard is settled before and after the ads of a test.
    CleanGuard guard_;
    std::unique_ptr<qv::admob::Bridge> plugin_;
    std::thread::id uiThread_;

private:
    std::vector<std::shared_ptr<void>> release_;
};

}  // namespace qv_test
