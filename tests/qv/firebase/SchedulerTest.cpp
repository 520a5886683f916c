/*
 * Checks when the scheduler runs a completion function and when it drops one. Futures are ended by
 * hand: settle ends a future but hands back its report for the test to run later, while finish
 * does both in one call. A report makes the scheduler walk its entries, so a function can run
 * before its own future has reported. The log notes both the run and the destruction of a spied
 * function, so an entry that is kept too long or run twice shows up. A future may outlive the
 * scheduler it was added to.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "firebase/Future.h"
#include "qv/core/ScopeGuard.h"
#include "qv/firebase/FinishesWithin.h"
#include "qv/firebase/Scheduler.h"

namespace {

using firebase::Future;
using firebase::detail::FutureControl;
using qv::firebase::Scheduler;

constexpr std::chrono::seconds kDeadlockLimit{10};

// A completion function that logs its run, and its drop through a guard it carries.
Scheduler<void>::Completion spy(std::vector<std::string>& log, const std::string& name) {
    // Copies of the completion function share this one guard, so the drop is logged once, when the
    // last copy goes.
    auto dropped = std::make_shared<qv::core::ScopeGuard>([&log, name] { log.push_back(name + " dropped"); });
    return [&log, name, dropped](const Future<void>&) { log.push_back(name + " ran"); };
}

TEST(SchedulerTest, OneWalkRunsEveryCompleteEntryInIdOrder) {
    std::vector<std::string> log;
    Scheduler<void> scheduler;
    const Future<void> first = FutureControl::makePending();
    const Future<void> second = FutureControl::makePending();
    const Future<void> waiting = FutureControl::makePending();
    const Future<void> invalid = FutureControl::makePending();
    EXPECT_EQ(scheduler.add(first, spy(log, "first")), 0u);
    EXPECT_EQ(scheduler.add(second, spy(log, "second")), 1u);
    EXPECT_EQ(scheduler.add(waiting, spy(log, "waiting")), 2u);
    EXPECT_EQ(scheduler.add(invalid, spy(log, "invalid")), 3u);

    // Both end before either reports; the newer one reports first.
    const auto firstReport = FutureControl::settle(first, firebase::kFutureStatusComplete);
    const auto secondReport = FutureControl::settle(second, firebase::kFutureStatusComplete);
    const auto invalidReport = FutureControl::settle(invalid, firebase::kFutureStatusInvalid);
    // This single report finds ids 0, 1 and 3 settled and handles them in that order; id 2 is
    // still pending and stays. The invalid future's function is dropped without a run.
    secondReport.run();
    EXPECT_EQ(log, (std::vector<std::string>{"first ran", "first dropped", "second ran", "second dropped",
                                             "invalid dropped"}));

    log.clear();
    firstReport.run();
    invalidReport.run();
    EXPECT_TRUE(log.empty()) << "an entry run by an earlier walk is gone";

    FutureControl::finish(waiting, firebase::kFutureStatusComplete);
    EXPECT_EQ(log, (std::vector<std::string>{"waiting ran", "waiting dropped"}));
}

TEST(SchedulerTest, FutureWithoutBackingStateIsDroppedAtOnce) {
    std::vector<std::string> log;
    Scheduler<void> scheduler;
    scheduler.add(Future<void>(), spy(log, "stateless"));
    EXPECT_EQ(log, std::vector<std::string>{"stateless dropped"});
}

// A completed future reports inside add; the walk must not meet add's lock, and the function
// may add again (its walk runs with no lock held).
TEST(SchedulerTest, AlreadyCompletedFutureRunsInsideAddWithoutDeadlock) {
    std::vector<std::string> log;
    Scheduler<void> scheduler;
    const Future<void> done = FutureControl::makePending();
    FutureControl::finish(done, firebase::kFutureStatusComplete);
    const Future<void> later = FutureControl::makePending();
    qv_test::finishesWithin(
        kDeadlockLimit,
        [&] {
            scheduler.add(done, [&](const Future<void>&) {
                log.push_back("done ran");
                scheduler.add(later, spy(log, "later"));
            });
        },
        "a walk inside add");
    // The outer function carries no guard, so its run is logged but not its drop; the function it
    // added still waits for its own future.
    EXPECT_EQ(log, std::vector<std::string>{"done ran"});
    FutureControl::finish(later, firebase::kFutureStatusComplete);
    EXPECT_EQ(log, (std::vector<std::string>{"done ran", "later ran", "later dropped"}));
}

TEST(SchedulerTest, DestructionDropsPendingEntriesAndLateCompletionsDoNothing) {
    std::vector<std::string> log;
    // Declared outside the inner block so that the future outlives the scheduler.
    const Future<void> pending = FutureControl::makePending();
    {
        Scheduler<void> scheduler;
        scheduler.add(pending, spy(log, "pending"));
    }
    EXPECT_EQ(log, std::vector<std::string>{"pending dropped"});
    // Reports to the destroyed scheduler; the sanitizer sees any use of it.
    FutureControl::finish(pending, firebase::kFutureStatusComplete);
    EXPECT_EQ(log, std::vector<std::string>{"pending dropped"});
}

}  // namespace
