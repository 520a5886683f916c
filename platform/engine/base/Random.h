// The engine's shared random engine: one 32-bit Mersenne Twister for the whole game,
// seeded from the clock's random-device seed unless a test seeds it.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

std::mt19937& randomEngine();
void seedRandom(std::uint32_t seed);

// A uniformly chosen integer in [min, max], both ends included.
int random_int(int min, int max);
// A uniformly chosen real in [min, max).
float random_real(float min, float max);
double random_real(double min, double max);

}  // namespace engine
