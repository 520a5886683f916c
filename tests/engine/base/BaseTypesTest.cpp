// Base types with rules of their own: the shared random engine, counted holders, the clock.
#include <set>

#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "fixtures/engine/EngineFixture.h"

namespace engine::testing {
namespace {

// Checks three base types on their own, without the engine fixture. Seeded random numbers repeat,
// with integer ranges including both ends and real ranges leaving out the upper one; RefPtr counts
// one reference per holder; a manual clock drives every reading of time. The seed, the pool and
// the installed clock are shared by the process, so tests set or restore what they use.
TEST(RandomTest, SeededSequencesRepeatAndStayInclusive) {
    seedRandom(42);
    std::vector<int> first;
    for (int i = 0; i < 50; ++i) {
        first.push_back(random_int(0, 3));
    }
    seedRandom(42);
    std::set<int> values;
    for (int i = 0; i < 50; ++i) {
        const int v = random_int(0, 3);
        EXPECT_EQ(v, first[i]);
        values.insert(v);
    }
    EXPECT_EQ(values, (std::set<int>{0, 1, 2, 3})) << "both ends can come up";
    EXPECT_EQ(random_int(5, 5), 5);
    for (int i = 0; i < 100; ++i) {
        const float r = random_real(1.f, 2.f);
        EXPECT_GE(r, 1.f);
        EXPECT_LT(r, 2.f);
    }
}

TEST(RefPtrTest, HoldsOneReferenceAcrossCopiesAndMoves) {
    Node* raw = Node::create();
    {
        RefPtr<Node> a = raw;
        RefPtr<Node> b = a;
        // One reference belongs to the autorelease pool and one to each of the two holders.
        EXPECT_EQ(raw->getReferenceCount(), 3u);
        // A move hands over b's reference, so the count stays at 3.
        RefPtr<Node> c = std::move(b);
        EXPECT_EQ(raw->getReferenceCount(), 3u);
        a = nullptr;
        EXPECT_EQ(raw->getReferenceCount(), 2u);
        c = c;  // self-assignment keeps the object
        EXPECT_EQ(raw->getReferenceCount(), 2u);
    }
    EXPECT_EQ(raw->getReferenceCount(), 1u);
    AutoreleasePool::current().clear();
}

TEST(ClockTest, ManualClockDrivesWallTimeAndLocalDate) {
    ManualClock clock;
    clock.setWallClockMicros(0);
    clock.setZoneOffsetSeconds(3600);
    Clock::install(&clock);
    clock.advance(86400.5);
    // One day and half a second after the start of 1970, plus the zone's hour, is 2 January,
    // 01:00. That day was a Friday, which is 5 when Sunday is 0.
    const LocalDate date = Clock::get().localDate();
    EXPECT_EQ(date.year, 1970);
    EXPECT_EQ(date.month, 1);
    EXPECT_EQ(date.day, 2);
    EXPECT_EQ(date.hour, 1);
    EXPECT_EQ(date.weekday, 5);
    // The zone shifts only the local date; the wall clock stays at 86400.5 s in microseconds.
    EXPECT_EQ(Clock::get().wallClockMicros(), 86'400'500'000);
    EXPECT_DOUBLE_EQ(Clock::get().monotonicSeconds(), 86400.5);
    // The clock is a local variable, so it must be uninstalled before it goes out of scope.
    Clock::install(nullptr);
}

}  // namespace
}  // namespace engine::testing
