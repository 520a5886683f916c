// The warning lines of refused partner messages, capped so a flood of bad messages cannot
// flood the log: at most 10 lines in any one second of the wall clock, and for a second that
// had more, one line with the number left out. Engine thread only.
#pragma once

#include <cstdint>
#include <string>

namespace fortara {

class RefusalLog {
public:
    // Lines a second at most.
    static constexpr std::uint32_t kLinesPerSecond = 10;
    static constexpr std::uint64_t kWindowMs = 1000;

    // One refusal: the command, the key it failed on and why.
    void refuse(const std::string& command, const std::string& key, const std::string& reason);
    // Writes the count of the lines left out once their second is over; the level step calls it.
    void flush();

    // Refusals since the log was made, written or not.
    std::uint64_t getRefusedCount() const { return refused_; }

private:
    // Starts a new second when the current one is over, writing what it left out.
    void roll(std::uint64_t nowMs);

    std::uint64_t windowStartMs_ = 0;
    bool windowOpen_ = false;
    std::uint32_t written_ = 0;
    std::uint64_t suppressed_ = 0;
    std::uint64_t refused_ = 0;
};

}  // namespace fortara
