// Small building blocks of synthesised sound: a mono buffer of samples in [-1, 1] at one
// sample rate, mixed from tones, sweeps and noise under envelopes. Noise comes from a seeded
// generator, so the same recipe always gives the same samples.
#pragma once

#include <cstdint>
#include <vector>

namespace sounds {

class Synth {
public:
    // The rate of every file the game ships; SDL's mixer plays it without resampling.
    static constexpr int kRate = 44100;

    enum class Wave { Sine, Square, Triangle };

    explicit Synth(double seconds, std::uint32_t seed = 1);

    // A tone from `start` seconds for `length` seconds, gliding from `fromHz` to `toHz`, with
    // an attack and an exponential fall (`decay` seconds to a third; 0 holds the level). Every
    // note ends with a short release, so it starts and stops at zero.
    Synth& tone(double start, double length, double fromHz, double toHz, double level, Wave wave = Wave::Square,
                double decay = 0.0);
    // White noise through a one-pole low-pass (`smooth` 0 bright to near 1 dull), with the same
    // envelope as a tone; `chopHz` above 0 beats the level on and off (rotor blades).
    Synth& noise(double start, double length, double level, double smooth, double decay, double chopHz = 0.0);

    // Scales the whole buffer so its loudest sample is `peak`.
    void normalise(double peak);
    const std::vector<float>& samples() const { return samples_; }

private:
    double random();
    static double envelope(double t, double length, double decay);

    std::vector<float> samples_;
    std::uint32_t state_;
};

}  // namespace sounds
