// Time as the game server sees it: wall seconds for anything stamped with a date, monotonic
// seconds for every duration (idle sessions, room lifetimes). Tests inject a ManualClock.
#pragma once

#include <memory>

namespace gameserver {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since the Unix epoch.
    virtual double wallSeconds() const = 0;
    // Seconds from an arbitrary start; never goes back.
    virtual double monotonicSeconds() const = 0;
};

// The machine's clocks.
class SystemClock : public Clock {
public:
    double wallSeconds() const override;
    double monotonicSeconds() const override;
};

}  // namespace gameserver
