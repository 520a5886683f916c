/*
 * Draws random numbers from one shared Mersenne Twister, seeded through the installed clock on
 * first use.
 */
#include "engine/base/Random.h"

#include <utility>

#include "engine/base/Clock.h"

namespace engine {

std::mt19937& randomEngine() {
    // Runs once: a clock installed afterwards doesn't change the sequence, but seedRandom does.
    static std::mt19937 engine(Clock::get().randomDeviceSeed());
    return engine;
}

void seedRandom(std::uint32_t seed) { randomEngine().seed(seed); }

int random_int(int min, int max) {
    if (min > max) {
        std::swap(min, max);
    }
    return std::uniform_int_distribution<int>(min, max)(randomEngine());
}

float random_real(float min, float max) {
    // Written as a negation so that equal bounds and NaN also return min; reversed bounds aren't
    // swapped here, unlike in random_int.
    if (!(min < max)) {
        return min;
    }
    return std::uniform_real_distribution<float>(min, max)(randomEngine());
}

double random_real(double min, double max) {
    if (!(min < max)) {
        return min;
    }
    return std::uniform_real_distribution<double>(min, max)(randomEngine());
}

}  // namespace engine
