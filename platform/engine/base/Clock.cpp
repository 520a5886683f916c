/*
 * Supplies time, dates and random seeds from the operating system, or from whichever clock is
 * installed in its place. The system clock and the manual clock both start from epoch seconds, let
 * the C library split them, and share one conversion into LocalDate. They differ in how the zone
 * comes in: from the device or from a fixed offset.
 */
#include "engine/base/Clock.h"

#include <chrono>
#include <ctime>
#include <random>

namespace engine {

namespace {
Clock* installed = nullptr;

// std::tm counts years from 1900 and months from 0, so 123 and 10 become 2023 and 11.
LocalDate fromTm(const std::tm& t) {
    LocalDate d;
    d.year = t.tm_year + 1900;
    d.month = t.tm_mon + 1;
    d.day = t.tm_mday;
    d.hour = t.tm_hour;
    d.minute = t.tm_min;
    d.second = t.tm_sec;
    d.weekday = t.tm_wday;
    d.yearDay = t.tm_yday;
    return d;
}
}  // namespace

Clock& Clock::get() {
    static SystemClock system;
    return installed ? *installed : system;
}

void Clock::install(Clock* clock) { installed = clock; }

double SystemClock::monotonicSeconds() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t SystemClock::wallClockMicros() const {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

LocalDate SystemClock::localDate() const {
    const std::time_t now = static_cast<std::time_t>(wallClockMicros() / 1'000'000);
    std::tm local{};
    localtime_r(&now, &local);
    return fromTm(local);
}

std::uint32_t SystemClock::randomDeviceSeed() {
    std::random_device device;
    return device();
}

LocalDate ManualClock::localDate() const {
    // Shifting before the split carries the date too: 23:30 with an offset of 3600 becomes 00:30
    // the next day.
    return dateFromEpochSeconds(wallMicros_ / 1'000'000 + zoneOffsetSeconds_);
}

void ManualClock::advance(double seconds) {
    monotonic_ += seconds;
    wallMicros_ += static_cast<std::int64_t>(seconds * 1'000'000.0);
}

LocalDate dateFromEpochSeconds(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    return fromTm(utc);
}

}  // namespace engine
