/*
 * Mixes sound into one float buffer. tone() and noise() add to what is already there, shape each
 * layer with envelope() and drop whatever runs past the end, so layers can overlap freely. Sums
 * may leave [-1, 1] until normalise() is called last. Noise calls share one generator, so their
 * order changes the samples.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace sounds {

namespace {
constexpr double kPi = 3.14159265358979323846;
// Long enough to hide the step of a starting note, short enough to keep clicks crisp.
constexpr double kAttack = 0.003;
constexpr double kRelease = 0.006;
}  // namespace

Synth::Synth(double seconds, std::uint32_t seed)
    : samples_(static_cast<std::size_t>(std::lround(seconds * kRate)), 0.f), state_(seed ? seed : 1) {}

double Synth::random() {
    // xorshift32: tiny, fixed, and the same on every machine.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The state is never 0, so the result runs from just above -1 up to 1.
    return static_cast<double>(state_) / 4294967295.0 * 2.0 - 1.0;
}

double Synth::envelope(double t, double length, double decay) {
    double level = 1.0;
    if (t < kAttack) {
        level = t / kAttack;
    }
    // In a note under 9 ms the two ramps overlap and multiply, so it stays below full level.
    if (t > length - kRelease) {
        level *= std::max(0.0, (length - t) / kRelease);
    }
    if (decay > 0.0) {
        level *= std::exp(-t / decay);
    }
    return level;
}

Synth& Synth::tone(double start, double length, double fromHz, double toHz, double level, Wave wave, double decay) {
    const std::size_t first = static_cast<std::size_t>(std::lround(start * kRate));
    const std::size_t count = static_cast<std::size_t>(std::lround(length * kRate));
    double phase = 0.0;
    for (std::size_t i = 0; i < count && first + i < samples_.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double hz = fromHz + (toHz - fromHz) * (t / length);
        // The phase is summed step by step, in cycles, so a changing pitch glides without jumps.
        phase += hz / kRate;
        phase -= std::floor(phase);
        double v = 0.0;
        switch (wave) {
            case Wave::Sine:
                v = std::sin(2.0 * kPi * phase);
                break;
            case Wave::Square:
                v = phase < 0.5 ? 1.0 : -1.0;
                break;
            case Wave::Triangle:
                v = 4.0 * std::fabs(phase - 0.5) - 1.0;
                break;
        }
        samples_[first + i] += static_cast<float>(v * level * envelope(t, length, decay));
    }
    return *this;
}

Synth& Synth::noise(double start, double length, double level, double smooth, double decay, double chopHz) {
    const std::size_t first = static_cast<std::size_t>(std::lround(start * kRate));
    const std::size_t count = static_cast<std::size_t>(std::lround(length * kRate));
    double filtered = 0.0;
    for (std::size_t i = 0; i < count && first + i < samples_.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // A higher `smooth` keeps more of the last value and so loses loudness. The divisor below
        // makes up for it: 0.8 gives 1/3, so the noise is tripled. `smooth` must stay below 1,
        // where both would be 0.
        filtered = filtered * smooth + random() * (1.0 - smooth);
        double gain = envelope(t, length, decay);
        if (chopHz > 0.0) {
            // The level swings between 0.1 and 1, so the noise never stops entirely between beats.
            gain *= 0.55 + 0.45 * std::cos(2.0 * kPi * chopHz * t);
        }
        // Dull noise is quiet; the factor brings it back near full level.
        samples_[first + i] += static_cast<float>(filtered * level * gain / std::sqrt((1.0 - smooth) / (1.0 + smooth)));
    }
    return *this;
}

void Synth::normalise(double peak) {
    float loudest = 0.f;
    for (float v : samples_) {
        loudest = std::max(loudest, std::fabs(v));
    }
    // A silent buffer stays as it is; dividing by its peak would fill it with NaN.
    if (loudest > 0.f) {
        const float factor = static_cast<float>(peak) / loudest;
        for (float& v : samples_) {
            v *= factor;
        }
    }
}

}  // namespace sounds
