// The battlefield's two minimal-standard generators: one shuffles a stage's enemy queue, the
// other picks the spawner's entry points and headings. Each is seeded once, on first use, from
// the engine clock's random-device seed, so a test that installs a clock (or reseeds) replays a
// stage exactly. The draws are written out here rather than left to a standard-library
// distribution, so every build shuffles alike. Engine thread only.
#pragma once

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace fortara {

class LevelRandom {
public:
    // The minimal standard of Park, Miller and Stockmeyer; the online level's queue uses the same.
    static constexpr std::uint32_t kMultiplier = 48271;
    static constexpr std::uint32_t kModulus = 2147483647;

    // The enemy queue's generator.
    static LevelRandom& queue();
    // The spawner's generator (entry points and headings).
    static LevelRandom& spawner();
    // Both seeded again from the installed clock's random-device seed.
    static void reseedFromClock();
    // A generator of the caller's own, seeded now from the installed clock's random-device seed
    // (other screens' shuffles draw by the same rule).
    static LevelRandom seededFromClock() { return LevelRandom(); }

    // Reduced modulo 2147483647; 0 becomes 1 (the generator's one fixed point).
    void seed(std::uint64_t value);
    // The next state, 1 to 2147483646.
    std::uint32_t next();
    // A whole number in [low, high], every one equally likely (rejection, not a biased modulo).
    std::uint32_t uniform(std::uint32_t low, std::uint32_t high);

    // Fisher-Yates: each position from the first to the last but one is swapped with one chosen
    // uniformly at or after it.
    template <class T>
    void shuffle(std::vector<T>& items) {
        const std::size_t n = items.size();
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const std::size_t j = uniform(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(n - 1));
            using std::swap;
            swap(items[i], items[j]);
        }
    }

private:
    LevelRandom();

    std::minstd_rand engine_;
};

}  // namespace fortara
