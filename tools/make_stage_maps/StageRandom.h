// The stage maps' own generator: SplitMix64 keyed by the stage number, integers only, so a stage
// has the same map on every build, compiler and platform (no standard-library distributions).
#pragma once

#include <cstdint>

namespace stagemaps {

class StageRandom {
public:
    explicit StageRandom(std::uint64_t key) : state_(key * kKeyMultiplier + kKeySalt) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += kGolden);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [0, bound); bound above 0. Rejection keeps it free of modulo bias.
    std::uint32_t below(std::uint32_t bound) {
        const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
        std::uint64_t value = next();
        while (value >= limit) {
            value = next();
        }
        return static_cast<std::uint32_t>(value % bound);
    }

    // Uniform in [low, high].
    int between(int low, int high) {
        return low + static_cast<int>(below(static_cast<std::uint32_t>(high - low + 1)));
    }

    // True `percent` times in a hundred.
    bool chance(int percent) { return static_cast<int>(below(100)) < percent; }

private:
    // SplitMix64's increment (the golden ratio in 64 bits).
    static constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ull;
    // Spread neighbouring stage numbers far apart in the generator's sequence.
    static constexpr std::uint64_t kKeyMultiplier = 0xD1B54A32D192ED03ull;
    static constexpr std::uint64_t kKeySalt = 0x466F7274617261ull;  // "Fortara"

    std::uint64_t state_;
};

}  // namespace stagemaps
