// The one seam for time and chance: monotonic time, wall clock, local date and the
// random-device seed all come through the installed clock, so tests can fix them.
#pragma once

#include <cstdint>

namespace engine {

struct LocalDate {
    int year = 1970;
    int month = 1;    // 1 to 12
    int day = 1;      // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 4;  // 0 Sunday to 6 Saturday
    int yearDay = 0;  // 0 to 365
};

class Clock {
public:
    virtual ~Clock() = default;

    // Seconds from an arbitrary start; never goes back.
    virtual double monotonicSeconds() const = 0;
    // Microseconds since the Unix epoch.
    virtual std::int64_t wallClockMicros() const = 0;
    // The wall clock in the device's time zone.
    virtual LocalDate localDate() const = 0;
    virtual std::uint32_t randomDeviceSeed() = 0;

    // The installed clock (the system clock unless a test installed another).
    static Clock& get();
    // Installs `clock` (not owned); nullptr restores the system clock.
    static void install(Clock* clock);
};

class SystemClock final : public Clock {
public:
    double monotonicSeconds() const override;
    std::int64_t wallClockMicros() const override;
    LocalDate localDate() const override;
    std::uint32_t randomDeviceSeed() override;
};

// A clock that moves only when told to, for tests.
class ManualClock final : public Clock {
public:
    double monotonicSeconds() const override { return monotonic_; }
    std::int64_t wallClockMicros() const override { return wallMicros_; }
    // The local date is the wall clock shifted by the zone offset.
    LocalDate localDate() const override;
    std::uint32_t randomDeviceSeed() override { return seed_; }

    // Moves both the monotonic and the wall clock.
    void advance(double seconds);
    void setWallClockMicros(std::int64_t micros) { wallMicros_ = micros; }
    void setZoneOffsetSeconds(int seconds) { zoneOffsetSeconds_ = seconds; }
    void setSeed(std::uint32_t seed) { seed_ = seed; }

private:
    double monotonic_ = 0.0;
    std::int64_t wallMicros_ = 1'700'000'000'000'000;  // a fixed day in November 2023
    int zoneOffsetSeconds_ = 0;
    std::uint32_t seed_ = 5489u;  // the Mersenne Twister's own default seed
};

// Breaks seconds since the epoch into a calendar date (UTC).
LocalDate dateFromEpochSeconds(std::int64_t seconds);

}  // namespace engine
