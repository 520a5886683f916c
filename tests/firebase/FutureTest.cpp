/*
 * Checks when a future runs its completion callback, how often and on which thread. FutureControl
 * makes a pending future and ends it, while record, registered through OnCompletion with a Spy as
 * its user data, counts the calls and keeps the thread and status it saw. The last test drives the
 * two halves of finishing apart, settle first and then run.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "firebase/Future.h"

namespace {

using firebase::Future;
using firebase::detail::FutureControl;

struct Spy {
    int calls = 0;
    std::thread::id thread;
    firebase::FutureStatus status = firebase::kFutureStatusPending;
};

void record(const Future<void>& future, void* userData) {
    auto* spy = static_cast<Spy*>(userData);
    ++spy->calls;
    spy->thread = std::this_thread::get_id();
    spy->status = future.status();
}

TEST(FutureTest, DefaultFutureIsInvalidAndNeverCallsBack) {
    Future<void> future;
    Spy spy;
    future.OnCompletion(&record, &spy);
    EXPECT_EQ(future.status(), firebase::kFutureStatusInvalid);
    EXPECT_EQ(spy.calls, 0);
}

TEST(FutureTest, CallbackRunsOnceOnTheCompletingThread) {
    const Future<void> future = FutureControl::makePending();
    Spy spy;
    future.OnCompletion(&record, &spy);
    EXPECT_EQ(spy.calls, 0);
    std::thread::id completer;
    std::thread sdk([&] {
        completer = std::this_thread::get_id();
        // The second finish passes no error, so reading back 7 and "refused" below shows that it
        // left the first result alone.
        FutureControl::finish(future, firebase::kFutureStatusComplete, 7, "refused");
        FutureControl::finish(future, firebase::kFutureStatusComplete);  // no second completion
    });
    // The join orders the thread's writes to spy and completer before the reads below, so neither
    // needs a lock.
    sdk.join();
    EXPECT_EQ(spy.calls, 1);
    EXPECT_EQ(spy.thread, completer);
    EXPECT_EQ(spy.status, firebase::kFutureStatusComplete);
    EXPECT_EQ(future.error(), 7);
    EXPECT_EQ(future.errorMessage(), "refused");
}

TEST(FutureTest, CallbackOnAFinishedFutureRunsAtOnceHere) {
    // Invalid counts as an end too: the default future above has the same status but never calls
    // back, while this one was pending first.
    for (firebase::FutureStatus end : {firebase::kFutureStatusComplete, firebase::kFutureStatusInvalid}) {
        const Future<void> future = FutureControl::makePending();
        FutureControl::finish(future, end);
        Spy spy;
        future.OnCompletion(&record, &spy);
        EXPECT_EQ(spy.calls, 1) << end;
        EXPECT_EQ(spy.thread, std::this_thread::get_id()) << end;
        EXPECT_EQ(spy.status, end);
    }
}

TEST(FutureTest, LaterCallbackReplacesOneThatHasNotRun) {
    const Future<void> future = FutureControl::makePending();
    Spy first;
    Spy second;
    future.OnCompletion(&record, &first);
    future.OnCompletion(&record, &second);
    FutureControl::finish(future, firebase::kFutureStatusComplete);
    EXPECT_EQ(first.calls, 0);
    EXPECT_EQ(second.calls, 1);
}

// The callback may ask the future again: no lock of the future is held while it runs.
TEST(FutureTest, CallbackMayReadItsFuture) {
    const Future<void> future = FutureControl::makePending();
    Spy spy;
    future.OnCompletion(&record, &spy);
    // Holding the Completion leaves a gap between the change of state and the callback in which
    // the count can be checked.
    const FutureControl::Completion taken = FutureControl::settle(future, firebase::kFutureStatusComplete);
    EXPECT_EQ(spy.calls, 0) << "settling does not run the callback";
    taken.run();
    EXPECT_EQ(spy.calls, 1);
    EXPECT_EQ(spy.status, firebase::kFutureStatusComplete);
}

}  // namespace
