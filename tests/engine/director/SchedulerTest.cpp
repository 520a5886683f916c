// Per-frame updates, keyed timers, pausing and the perform-on-engine-thread queue.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/director/Scheduler.h"
#include "engine/scene/Node.h"
#include "fixtures/engine/EngineFixture.h"

namespace engine::testing {
namespace {

// Checks when the scheduler runs updates, timers and queued functions, by stepping frames of 1/60
// s and comparing counters or lists that the callbacks fill. Targets are either nodes, which can
// be paused and resumed, or the addresses of the int members, whose values play no part. Callbacks
// refer to locals of their test, so whatever is still scheduled at the end has to be taken out
// before the test returns.
class SchedulerTest : public EngineTest {
protected:
    Scheduler& scheduler() { return *director_->getScheduler(); }
    // Any address serves as a non-node target.
    int targetA_ = 0, targetB_ = 0, targetC_ = 0, targetD_ = 0, targetE_ = 0;
};

TEST_F(SchedulerTest, UpdatesRunByPriorityThenOrderOfScheduling) {
    std::vector<std::string> order;
    // The name is captured by value because the parameter is gone by the time the update runs; the
    // list is captured by reference so all five write to the same one.
    auto note = [&](const char* name) { return [&order, name](float) { order.push_back(name); }; };
    scheduler().scheduleUpdate(&targetA_, 0, false, note("zero-first"));
    scheduler().scheduleUpdate(&targetB_, 5, false, note("plus-5"));
    scheduler().scheduleUpdate(&targetC_, -3, false, note("minus-3"));
    scheduler().scheduleUpdate(&targetD_, 0, false, note("zero-second"));
    scheduler().scheduleUpdate(&targetE_, -10, false, note("minus-10"));
    frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"minus-10", "minus-3", "zero-first", "zero-second", "plus-5"}));
    for (int* t : {&targetA_, &targetB_, &targetC_, &targetD_, &targetE_}) {
        scheduler().unscheduleUpdate(t);
    }
}

TEST_F(SchedulerTest, KeyedTimerFiringFrames) {
    struct Case {
        const char* name;
        float interval;
        // Counts the runs after the first: 2 gives three firings and 0 gives one.
        unsigned int repeat;
        float delay;
        std::vector<int> firingFrames;  // within the first 70 frames, counted from 1
    };
    // At 1/60 s a frame, 0.5 s is 30 frames. A delay takes the place of the first interval: 0.25 s
    // makes the first firing frame 15, and the next follows 30 frames later, at 45.
    const Case cases[] = {
        {"every frame, three times", 0.f, 2, 0.f, {1, 2, 3}},
        {"1/60 s, four times", 1.f / 60.f, 3, 0.f, {1, 2, 3, 4}},
        {"0.5 s forever", 0.5f, kRepeatForever, 0.f, {30, 60}},
        {"0.5 s after a 0.25 s delay, twice", 0.5f, 1, 0.25f, {15, 45}},
        {"once after 1 s", 0.f, 0, 1.f, {60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> fired;
        int frame = 0;
        scheduler().schedule([&](float) { fired.push_back(frame); }, &targetA_, c.interval, c.repeat, c.delay, false,
                             "timer");
        // Frames are stepped one by one because the callback reads this loop's variable to note
        // when it fired.
        for (frame = 1; frame <= 70; ++frame) {
            director_->stepFrame(kFrame);
        }
        EXPECT_EQ(fired, c.firingFrames);
        // Frees the key for the next case. Scheduling under a key that is still live would keep
        // the old timer, and the endless one never leaves by itself.
        scheduler().unschedule("timer", &targetA_);
    }
}

TEST_F(SchedulerTest, SchedulingUnderALiveKeyKeepsTheRunningTimer) {
    int first = 0, second = 0;
    scheduler().schedule([&](float) { ++first; }, &targetA_, 0.5f, false, "poll");
    frames(20);
    scheduler().schedule([&](float) { ++second; }, &targetA_, 0.1f, false, "poll");
    // 20 + 10 frames make the 0.5 s of the first timer, so it fires once. Had the second call
    // changed the interval to 0.1 s, it would have come due every 6 frames.
    frames(10);
    EXPECT_EQ(first, 1) << "the first timer keeps its interval and its elapsed time";
    EXPECT_EQ(second, 0);
    EXPECT_EQ(scheduler().timerCount(), 1u);

    // Restarting a pending once-timer takes an unschedule first.
    RefPtr<Node> node = Node::create();
    // The node is in no scene, so the test enters it by hand; until then its timers would not
    // advance.
    node->onEnter();
    int slips = 0;
    node->scheduleOnce([&](float) { ++slips; }, 0.5f, "stop");
    frames(20);
    node->unschedule("stop");
    node->scheduleOnce([&](float) { ++slips; }, 0.5f, "stop");
    // By now 40 frames have passed since the first scheduling, so a timer that had survived the
    // unschedule would have fired at 30.
    frames(20);
    EXPECT_EQ(slips, 0) << "restarted: 20 frames after the restart is not yet 0.5 s";
    frames(10);
    EXPECT_EQ(slips, 1);
    EXPECT_FALSE(node->isScheduled("stop")) << "a once-timer is gone after it ran";
    node->onExit();
    scheduler().unscheduleAllForTarget(&targetA_);
}

TEST_F(SchedulerTest, UnscheduleFromInsideTheCallback) {
    int own = 0, other = 0, later = 0;
    scheduler().schedule(
        [&](float) {
            // The running timer removes itself and the one due after it, then adds a third. Over
            // three frames "own" runs once, "other" not at all, and "later" in the second and
            // third.
            ++own;
            scheduler().unschedule("own", &targetA_);
            scheduler().unschedule("other", &targetA_);
            scheduler().schedule([&](float) { ++later; }, &targetA_, 0.f, false, "later");
        },
        &targetA_, 0.f, false, "own");
    scheduler().schedule([&](float) { ++other; }, &targetA_, 0.f, false, "other");
    frames(1);
    EXPECT_EQ(own, 1);
    EXPECT_EQ(other, 0) << "removed during the pass: skipped at once";
    EXPECT_EQ(later, 0) << "added during the pass: runs from the next";
    frames(2);
    EXPECT_EQ(own, 1);
    EXPECT_EQ(later, 2);
    scheduler().unscheduleAllForTarget(&targetA_);
    EXPECT_EQ(scheduler().timerCount(), 0u);
}

TEST_F(SchedulerTest, ADroppedTimerLetsGoOfItsCallbackAtOnceAlsoWhenThatSchedulesAgain) {
    // What the callback holds schedules a timer of its own as it goes.
    struct Held : Ref {
        Scheduler* scheduler = nullptr;
        void* target = nullptr;
        int* fired = nullptr;
        bool* gone = nullptr;
        ~Held() override {
            *gone = true;
            // The object is being destroyed, so the new timer captures a copy of the pointer and
            // not the member. Repeat 0 makes it fire once and then leave the scheduler.
            int* count = fired;
            scheduler->schedule([count](float) { ++*count; }, target, 0.f, 0, 0.f, false, "after");
        }
    };
    for (const bool inPass : {false, true}) {
        SCOPED_TRACE(inPass ? "dropped during a pass" : "dropped between frames");
        int fired = 0;
        bool gone = false;
        RefPtr<Held> held(new Held());
        held->release();  // the RefPtr's reference alone
        held->scheduler = &scheduler();
        held->target = &targetB_;
        held->fired = &fired;
        held->gone = &gone;
        scheduler().schedule([held](float) {}, &targetA_, 0.f, false, "holder");
        // From here the scheduled callback has the last reference, so gone turns true exactly when
        // the scheduler lets the callback go.
        held = nullptr;
        if (inPass) {
            // Updates come before timers in a frame, so the holder is dropped while the pass is
            // under way and before its own turn.
            scheduler().scheduleUpdate(&targetC_, 0, false, [&](float) { scheduler().unschedule("holder", &targetA_); });
            frames(1);
            scheduler().unscheduleUpdate(&targetC_);
        } else {
            scheduler().unschedule("holder", &targetA_);
        }
        EXPECT_TRUE(gone) << "no spare timer keeps the callback's captures";
        frames(2);
        EXPECT_EQ(fired, 1) << "the timer scheduled while the callback went runs";
        EXPECT_EQ(scheduler().timerCount(), 0u);
    }
}

TEST_F(SchedulerTest, PausedTargetsSkipUpdatesAndTimers) {
    RefPtr<Node> node = Node::create();
    node->onEnter();
    int ticks = 0, updates = 0;
    node->schedule([&](float) { ++ticks; }, 0.f, "tick");
    scheduler().scheduleUpdate(node.get(), 0, false, [&](float) { ++updates; });
    node->pause();
    frames(5);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(updates, 0);
    // A timer made while paused waits too.
    int late = 0;
    node->schedule([&](float) { ++late; }, 0.f, "late");
    frames(1);
    EXPECT_EQ(late, 0);
    node->resume();
    frames(2);
    // Two frames after resuming give two runs each: the frames spent paused are not made up for.
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(late, 2);
    node->onExit();
    node->cleanup();
}

TEST_F(SchedulerTest, ANodeScheduledBeforeItRunsWaitsForOnEnter) {
    RefPtr<Node> node = Node::create();
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, 0.f, "tick");
    frames(3);
    EXPECT_EQ(ticks, 0);
    node->onEnter();
    frames(3);
    EXPECT_EQ(ticks, 3);
    // Leaving stops the timer without removing it; cleanup at the end takes it out.
    node->onExit();
    frames(3);
    EXPECT_EQ(ticks, 3);
    node->cleanup();
}

TEST_F(SchedulerTest, QueueFromOtherThreadsIsDrainedOnceAFrameInOrder) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 250;
    // One list per thread, because order is promised only among the functions of the same thread.
    // The lists are filled by the queued functions during the frame, not by the threads, so they
    // need no lock.
    std::vector<int> seen[kThreads];
    std::vector<std::thread> threads;
    std::atomic<int> queued{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                scheduler().performFunctionInEngineThread([&, t, i] { seen[t].push_back(i); });
                ++queued;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_TRUE(seen[0].empty()) << "nothing runs before a frame";
    int nested = 0;
    // The outer function runs in the first drain and queues the inner one from there, which must
    // wait for the second frame. Otherwise a function that queues itself again could keep one
    // frame from ending.
    scheduler().performFunctionInEngineThread(
        [&] { scheduler().performFunctionInEngineThread([&] { ++nested; }); });
    frames(1);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kPerThread));
        for (int i = 0; i < kPerThread; ++i) {
            EXPECT_EQ(seen[t][i], i);
        }
    }
    EXPECT_EQ(nested, 0) << "queued during the drain: waits for the next frame";
    frames(1);
    EXPECT_EQ(nested, 1);
}

}  // namespace
}  // namespace engine::testing
