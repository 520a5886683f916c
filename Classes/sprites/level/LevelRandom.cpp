/*
 * Draws whole numbers for the battlefield from a seeded minimal-standard engine. The two shared
 * instances are function-local statics, so draws from one never shift the sequence of the other.
 * Every draw passes through next(), and uniform() turns it into a range.
 */
#include "sprites/level/LevelRandom.h"

#include "engine/base/Clock.h"

namespace fortara {

static_assert(std::minstd_rand::multiplier == LevelRandom::kMultiplier &&
                  std::minstd_rand::modulus == LevelRandom::kModulus && std::minstd_rand::increment == 0,
              "the battlefield's generators are the minimal standard");

LevelRandom::LevelRandom() {
    seed(engine::Clock::get().randomDeviceSeed());
}

LevelRandom& LevelRandom::queue() {
    static LevelRandom generator;
    return generator;
}

LevelRandom& LevelRandom::spawner() {
    static LevelRandom generator;
    return generator;
}

void LevelRandom::reseedFromClock() {
    queue().seed(engine::Clock::get().randomDeviceSeed());
    spawner().seed(engine::Clock::get().randomDeviceSeed());
}

void LevelRandom::seed(std::uint64_t value) {
    const auto reduced = static_cast<std::uint32_t>(value % kModulus);
    engine_.seed(reduced == 0 ? 1u : reduced);
}

std::uint32_t LevelRandom::next() {
    return static_cast<std::uint32_t>(engine_());
}

std::uint32_t LevelRandom::uniform(std::uint32_t low, std::uint32_t high) {
    // No draw is taken for a one-value range, so the sequence stays where it was.
    if (high <= low) {
        return low;
    }
    // The generator gives kModulus - 1 equally likely values; the top of them that would favour
    // the low results is drawn again.
    constexpr std::uint32_t kValues = kModulus - 1;
    const std::uint32_t range = high - low + 1;
    // With range 10, limit is 2147483640: the six values from 2147483640 to 2147483645 are
    // redrawn, leaving each remainder equally often.
    const std::uint32_t limit = kValues - kValues % range;
    std::uint32_t value = next() - 1;
    while (value >= limit) {
        value = next() - 1;
    }
    return low + value % range;
}

}  // namespace fortara
