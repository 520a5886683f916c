/*
 * Gives the time since a standard clock's epoch in fractional seconds, so 1500 ms reads 1.5; wall
 * time uses system_clock, durations steady_clock.
 */
#include "gameserver/Clock.h"

#include <chrono>

namespace gameserver {

namespace {

template <typename ClockType>
double secondsOf() {
    return std::chrono::duration<double>(ClockType::now().time_since_epoch()).count();
}

}  // namespace

double SystemClock::wallSeconds() const {
    return secondsOf<std::chrono::system_clock>();
}

double SystemClock::monotonicSeconds() const {
    return secondsOf<std::chrono::steady_clock>();
}

}  // namespace gameserver
