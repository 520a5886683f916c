// A clock that moves only when a test moves it. Safe to read on the server's network thread
// while the test thread advances it. Moving it does not wake the server: call
// GameServer::sweep() to apply the idle and room-lifetime rules at once (the server also
// applies them by itself a few times a second).
#pragma once

#include <mutex>

#include "gameserver/Clock.h"

namespace gameserver {

class ManualClock : public Clock {
public:
    // Both clocks start at the given seconds.
    explicit ManualClock(double wallSeconds = 1'700'000'000.0, double monotonicSeconds = 1000.0);

    double wallSeconds() const override;
    double monotonicSeconds() const override;

    // Moves both clocks forward; a negative step is ignored (monotonic time never goes back).
    void advance(double seconds);
    // Sets the wall clock alone, as a user changing the date would.
    void setWallSeconds(double seconds);

private:
    mutable std::mutex mutex_;
    double wall_;
    double monotonic_;
};

}  // namespace gameserver
