// The full-screen ad guard: its answers and flags, each completion run once and only for its own
// kind, a completion that calls the guard, and many threads at once.
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/ads/CleanGuard.h"
#include "qv/ads/MediationManager.h"

namespace {

using qv::ads::MediationManager;

// Drives the process-wide ad guard through scripted steps, through every short sequence of calls
// and from competing threads, and checks each answer and completion. In the scripted and
// exhaustive tests an operation goes through the fixture's apply, which makes the matching guard
// call and lets completions write into a shared list of runs. That list is emptied before each
// step, so it shows what ran during that step alone. The guard outlives every test, so the
// expectations hold only if each case begins with neither kind held and both destroyed flags
// clear.
enum class Op { StartI, FinishI, DoneI, DestroyI, StartR, FinishR, DestroyR };

const char* nameOf(Op op) {
    // Indexed by the enumerator's value, so the order here must follow Op; a new operation needs
    // its name at the same position.
    static const char* const kNames[] = {"startI", "finishI", "doneI",   "destroyI",
                                         "startR", "finishR", "destroyR"};
    return kNames[static_cast<int>(op)];
}

class MediationManagerTest : public ::testing::Test {
protected:
    // Applies one operation. A start registers a completion that writes "<name>" (interstitial) or
    // "<name>(true|false)" (rewarded) into runs_; finishR passes `earned`.
    bool apply(Op op, const std::string& name = "x", bool earned = true) {
        switch (op) {
            case Op::StartI:
                // The name is captured by copy because the completion may run in a later apply
                // call, when the string passed to this one is already gone.
                return guard_.startInterstitialAd([this, name] { runs_.push_back(name); });
            case Op::FinishI:
                return guard_.finishInterstitialAd();
            case Op::DoneI:
                return guard_.setInterstitialAdDone();
            case Op::DestroyI:
                return guard_.destroyInterstitialAd();
            case Op::StartR:
                return guard_.startRewardedVideo(
                    [this, name](bool result) { runs_.push_back(name + (result ? "(true)" : "(false)")); });
            case Op::FinishR:
                return guard_.finishRewardedVideo(earned);
            case Op::DestroyR:
                return guard_.destroyRewardedVideo();
        }
        // Every case above returns, so only a value outside the enumerators gets here.
        return false;
    }

    qv_test::CleanGuard clean_;
    // One guard serves the whole process, so an ad left held or a flag left set by one test would
    // change the answers in the next.
    MediationManager& guard_ = MediationManager::getInstance();
    std::vector<std::string> runs_;
};

TEST_F(MediationManagerTest, AnswersRunsAndFlagsStepByStep) {
    struct Step {
        Op op;
        const char* name;  // of a start's completion
        bool earned;       // of finishR
        bool answer;
        std::vector<std::string> runs;  // what ran during this step
    };
    // In the destroyed video case, DestroyR runs c with false and sets the flag, so FinishR with
    // nothing held answers true and runs nothing. Starting d clears the flag; once d has ended,
    // the last FinishR finds neither a completion nor a flag and answers false.
    const struct {
        const char* title;
        std::vector<Step> steps;
    } cases[] = {
        {"a second start is refused and the first completion stays",
         {{Op::StartI, "a", false, true, {}},
          {Op::StartI, "b", false, false, {}},
          {Op::FinishI, "", false, true, {"a"}},
          {Op::FinishI, "", false, false, {}}}},
        {"a destroyed video answers its flag until the next start clears it",
         {{Op::StartR, "c", false, true, {}},
          {Op::DestroyR, "", false, true, {"c(false)"}},
          {Op::FinishR, "", true, true, {}},
          {Op::StartR, "d", false, true, {}},
          {Op::FinishR, "", true, true, {"d(true)"}},
          {Op::FinishR, "", true, false, {}}}},
        {"an end with nothing held keeps the flag a destruction set; a start clears it",
         {{Op::StartI, "a", false, true, {}},
          {Op::DestroyI, "", false, true, {"a"}},
          {Op::DoneI, "", false, true, {}},
          {Op::FinishI, "", false, true, {}},
          {Op::StartI, "b", false, true, {}},
          {Op::DoneI, "", false, true, {"b"}},
          {Op::DoneI, "", false, false, {}}}},
        {"done with one held runs it and leaves the flag clear",
         {{Op::StartI, "a", false, true, {}},
          {Op::DoneI, "", false, true, {"a"}},
          {Op::DestroyI, "", false, false, {}}}},
        {"the two kinds are held side by side",
         {{Op::StartI, "a", false, true, {}},
          {Op::StartR, "c", false, true, {}},
          {Op::FinishI, "", false, true, {"a"}},
          {Op::StartR, "d", false, false, {}},
          {Op::FinishR, "", false, true, {"c(false)"}},
          {Op::StartI, "b", false, true, {}},
          {Op::DestroyR, "", false, false, {}},
          {Op::DestroyI, "", false, true, {"b"}}}},
    };
    for (const auto& c : cases) {
        // Without this, a flag set by one case would leak into the next: the last case ends with a
        // destruction.
        qv_test::CleanGuard::settle();
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            runs_.clear();
            EXPECT_EQ(apply(step.op, step.name, step.earned), step.answer) << c.title << ", step " << i;
            EXPECT_EQ(runs_, step.runs) << c.title << ", step " << i;
        }
    }
}

// Every sequence of up to five operations, against what the guard must promise: a start is
// refused exactly while one of its kind is held; an end runs the held completion of its own kind
// once, right then, and answers true; with none held it answers whether the last end of the kind
// was a destruction since the last start.
TEST_F(MediationManagerTest, EverySequenceOfUpToFiveOperations) {
    // Must equal the number of Op enumerators, since the digits below are cast straight to Op.
    constexpr int kOps = 7;
    constexpr int kLongest = 5;
    // A model of one kind, kept beside the real guard and advanced by the same operations to
    // predict answers and runs.
    struct Kind {
        std::optional<std::string> held;  // the name of the held completion
        bool destroyed = false;
    };
    int sequences = 0;
    for (int length = 1; length <= kLongest; ++length) {
        int count = 1;
        for (int i = 0; i < length; ++i) {
            count *= kOps;
        }
        // Each code is a base 7 number whose digits are the operations, lowest digit first. With
        // length 3, code 23 gives 23 % 7 = 2, then 3 % 7 = 3, then 0: DoneI, DestroyI, StartI.
        for (int code = 0; code < count; ++code) {
            qv_test::CleanGuard::settle();
            ++sequences;
            Kind interstitial;
            Kind rewarded;
            std::string trace;
            int rest = code;
            for (int i = 0; i < length; ++i, rest /= kOps) {
                const Op op = static_cast<Op>(rest % kOps);
                // The position makes the name unique within a sequence, so running an earlier or
                // refused completion shows up as a wrong name.
                const std::string name = "s" + std::to_string(i);
                trace += std::string(nameOf(op)) + " ";
                // Relies on the interstitial operations standing first in Op, with DestroyI the
                // last of them.
                const bool isInterstitial = op <= Op::DestroyI;
                Kind& kind = isInterstitial ? interstitial : rewarded;
                bool expected = false;
                std::vector<std::string> expectedRuns;
                if (op == Op::StartI || op == Op::StartR) {
                    // A refused start leaves the model untouched: the held name stays, and so does
                    // the flag.
                    expected = !kind.held;
                    if (expected) {
                        kind.held = name;
                        kind.destroyed = false;
                    }
                } else if (kind.held) {
                    expected = true;
                    const bool destroy = op == Op::DestroyI || op == Op::DestroyR;
                    // The rewarded suffix follows from the operation because every finishR here
                    // passes true. StartR then FinishR expects "s0(true)", StartR then DestroyR
                    // expects "s0(false)".
                    expectedRuns.push_back(*kind.held +
                                           (isInterstitial ? "" : (destroy ? "(false)" : "(true)")));
                    kind.held.reset();
                    // DoneI can leave the flag alone: the start that put the completion there has
                    // already cleared it.
                    if (op != Op::DoneI) {
                        kind.destroyed = destroy;
                    }
                } else {
                    expected = kind.destroyed;
                }
                runs_.clear();
                // Stops at the first mismatch, because model and guard have parted and later
                // comparisons would mean nothing.
                ASSERT_EQ(apply(op, name, true), expected) << trace;
                ASSERT_EQ(runs_, expectedRuns) << trace;
            }
            // Checking the flags only at the end is enough, as every shorter prefix is also a
            // sequence of its own.
            EXPECT_EQ(guard_.isShowingInterstitialAd(), interstitial.held.has_value()) << trace;
            EXPECT_EQ(guard_.isShowingRewardedVideo(), rewarded.held.has_value()) << trace;
        }
    }
    // The sum is 19607; it fails if the loops skip any length or code.
    EXPECT_EQ(sequences, 7 + 49 + 343 + 2401 + 16807);
}

TEST_F(MediationManagerTest, ACompletionMayStartTheNextAdOfItsKind) {
    bool nextStarted = false;
    // Starts as true so that a completion that never runs fails the check below.
    bool heldWhileRunning = true;
    // The guard must let go of the held completion before calling it, otherwise the start inside
    // would be refused as a second one.
    ASSERT_TRUE(guard_.startInterstitialAd([&] {
        heldWhileRunning = guard_.isShowingInterstitialAd();
        nextStarted = guard_.startInterstitialAd([this] { runs_.push_back("next"); });
    }));
    EXPECT_TRUE(guard_.finishInterstitialAd());
    EXPECT_FALSE(heldWhileRunning);
    EXPECT_TRUE(nextStarted);
    EXPECT_TRUE(guard_.isShowingInterstitialAd());
    // Only the first completion was used up by the finish; the one started inside it is still held
    // and runs here.
    EXPECT_TRUE(guard_.destroyInterstitialAd());
    EXPECT_EQ(runs_, std::vector<std::string>{"next"});

    ASSERT_TRUE(guard_.startRewardedVideo([&](bool) {
        nextStarted =
            guard_.startRewardedVideo([this](bool earned) { runs_.push_back(earned ? "earned" : "not"); });
    }));
    EXPECT_TRUE(guard_.destroyRewardedVideo());
    EXPECT_TRUE(nextStarted);
    // The video started during the destruction is a fresh one, so it receives this result and not
    // the false of the destroyed one.
    EXPECT_TRUE(guard_.finishRewardedVideo(true));
    EXPECT_EQ(runs_, (std::vector<std::string>{"next", "earned"}));
}

// An empty completion still marks the kind as on screen until its end comes.
TEST_F(MediationManagerTest, AStartWithAnEmptyCompletionStillHoldsTheKind) {
    EXPECT_TRUE(guard_.startInterstitialAd(nullptr));
    EXPECT_TRUE(guard_.startRewardedVideo(nullptr));
    EXPECT_FALSE(apply(Op::StartI));
    EXPECT_FALSE(apply(Op::StartR));
    // There is nothing to call, yet the end still answers true and frees the kind.
    EXPECT_TRUE(guard_.finishInterstitialAd());
    EXPECT_TRUE(guard_.finishRewardedVideo(true));
    EXPECT_FALSE(guard_.isShowingInterstitialAd());
    EXPECT_FALSE(guard_.isShowingRewardedVideo());
    EXPECT_EQ(runs_, std::vector<std::string>{});
}

// The destroy operations run inside destructors: a throwing completion must not leave them.
TEST_F(MediationManagerTest, ACompletionThatThrowsIsLoggedAndTheGuardGoesOn) {
    android::ScopedLogCapture capture(false);
    ASSERT_TRUE(guard_.startInterstitialAd([] { throw std::runtime_error("bridge gone"); }));
    // An int carries no message, so this takes the path that logs "unknown exception", while the
    // runtime_error above has its text logged.
    ASSERT_TRUE(guard_.startRewardedVideo([](bool) { throw 7; }));
    EXPECT_TRUE(guard_.destroyInterstitialAd());
    EXPECT_TRUE(guard_.destroyRewardedVideo());
    const auto errors = capture.entries(ANDROID_LOG_ERROR);
    // Asserted rather than expected because the next lines index both entries.
    ASSERT_EQ(errors.size(), 2U);
    EXPECT_NE(errors[0].text.find("bridge gone"), std::string::npos) << errors[0].text;
    EXPECT_NE(errors[1].text.find("unknown exception"), std::string::npos) << errors[1].text;
    // The kind must have been released even though its completion threw, or this start would be
    // refused.
    EXPECT_TRUE(apply(Op::StartI, "after"));
    EXPECT_TRUE(apply(Op::FinishI));
    EXPECT_EQ(runs_, std::vector<std::string>{"after"});
}

// Many threads start and end ads of both kinds at once: every completion that was held runs,
// and none runs twice.
TEST_F(MediationManagerTest, EightThreadsRunExactlyTheCompletionsTheyStarted) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 4000;
    std::atomic<int> starts{0};
    std::atomic<int> runs{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is copied because the loop variable changes while the thread runs;
        // everything else is shared by reference.
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                // A completion may run on another thread before this one has counted its start, so
                // the two counters agree only after all threads are joined.
                if (guard_.startInterstitialAd([&runs] { ++runs; })) {
                    ++starts;
                }
                if (guard_.startRewardedVideo([&runs](bool) { ++runs; })) {
                    ++starts;
                }
                // The thread number shifts the pattern, so in the same round neighbouring threads
                // use different ends: in round 0, thread 0 finishes both kinds and thread 1 calls
                // done and destroy.
                switch ((round + t) % 3) {
                    case 0:
                        guard_.finishInterstitialAd();
                        guard_.finishRewardedVideo(true);
                        break;
                    case 1:
                        guard_.setInterstitialAdDone();
                        guard_.destroyRewardedVideo();
                        break;
                    default:
                        guard_.destroyInterstitialAd();
                        guard_.finishRewardedVideo(false);
                        break;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Ends whatever might still be held, so that no completion goes uncounted or keeps a reference
    // to the local counter.
    guard_.finishInterstitialAd();
    guard_.finishRewardedVideo(false);
    // Keeps the equality below from passing as zero against zero.
    EXPECT_GT(starts.load(), 0);
    EXPECT_EQ(runs.load(), starts.load());
}

}  // namespace
