// Game time for runs that step frames of exactly 1/60 s at a pace of their own: the real clock
// at the start, then 1/60 s a stepped frame, so fire intervals and the in-match "delta_time"
// follow the frames however fast they run. Engine thread only.
#pragma once

#include <cstdint>

#include "engine/base/Clock.h"

namespace host {

class SteppedClock final : public engine::Clock {
public:
    SteppedClock(const engine::Clock& from, std::uint32_t seed);
    double monotonicSeconds() const override { return monotonic_; }
    std::int64_t wallClockMicros() const override { return wallMicros_; }
    engine::LocalDate localDate() const override;
    std::uint32_t randomDeviceSeed() override { return seed_; }
    void advance(double seconds);

    // The clock installed while the scope lives, the system clock put back however it ends.
    class Scope {
    public:
        explicit Scope(SteppedClock& clock) { engine::Clock::install(&clock); }
        ~Scope() { engine::Clock::install(nullptr); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

private:
    double monotonic_;
    std::int64_t wallMicros_;
    std::uint32_t seed_;
};

}  // namespace host
