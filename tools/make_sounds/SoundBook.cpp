/*
 * Holds the recipes as code: each table entry pairs a file name with a function that mixes tones
 * and noise in a Synth and returns the samples. Short helpers cover the shapes that recur, and
 * one-off sounds are mixed in place. Both routes end in done(), which sets the loudness. Nothing
 * is synthesised until a recipe's `make` is called, and each call starts from a new Synth with a
 * fixed seed, so the result repeats.
 */
#include "SoundBook.h"

#include <cmath>

namespace sounds {

namespace {

using Wave = Synth::Wave;

// Equal-tempered pitch of a note counted in semitones from A4 (440 Hz).
double note(int semitonesFromA4) {
    // Twelve semitones double the pitch: 12 gives 880 Hz, -24 gives 110 Hz and 3 gives about 523
    // Hz.
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// The layers of a mix may add up to more than 1, so the level is set here, last. The samples are
// copied out because the Synth is a local of the caller.
std::vector<float> done(Synth& synth, double peak = 0.9) {
    synth.normalise(peak);
    return synth.samples();
}

// Notes one after another, each sounding for 90% of its step so that repeats stay apart. Four
// notes at 0.06 s make 0.29 s: the last one ends at 0.234 s and the rest is silence.
std::vector<float> blips(const std::vector<int>& notes, double step) {
    Synth s(step * static_cast<double>(notes.size()) + 0.05);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        s.tone(step * static_cast<double>(i), step * 0.9, note(notes[i]), note(notes[i]), 0.5, Wave::Square, 0.12);
    }
    return done(s);
}

// Noise with an optional boom beneath it: a sine that falls from 1.6 times `boomHz` and fades more
// slowly than the noise, so the low end lingers. For 55 Hz it starts at 88 Hz. A `boomHz` of 0
// leaves the noise alone.
std::vector<float> burst(double seconds, double smooth, double decay, std::uint32_t seed, double boomHz) {
    Synth s(seconds, seed);
    s.noise(0.0, seconds, 1.0, smooth, decay);
    if (boomHz > 0.0) {
        s.tone(0.0, seconds, boomHz * 1.6, boomHz, 0.8, Wave::Sine, decay * 1.4);
    }
    return done(s);
}

// A crack of noise over the first half, on top of a falling square tone. The fades scale with the
// length: at 0.09 s the noise fades over 0.0135 s and the tone over 0.0225 s.
std::vector<float> shot(double seconds, double fromHz, double toHz, std::uint32_t seed) {
    Synth s(seconds, seed);
    s.noise(0.0, seconds * 0.5, 0.9, 0.3, seconds * 0.15);
    s.tone(0.0, seconds, fromHz, toHz, 0.7, Wave::Square, seconds * 0.25);
    return done(s, 0.8);
}

// The second partial is not a whole multiple of the first (1760 Hz goes with about 4858 Hz), so
// the two ring like metal instead of blending into one note. The 12 ms of noise is the tap at the
// start.
std::vector<float> ping(double seconds, double hz, double level) {
    Synth s(seconds);
    s.tone(0.0, seconds, hz, hz, 1.0, Wave::Sine, seconds * 0.3);
    s.tone(0.0, seconds, hz * 2.76, hz * 2.76, 0.45, Wave::Sine, seconds * 0.15);
    s.noise(0.0, 0.012, 0.4, 0.0, 0.004);
    return done(s, level);
}

// A low, steady rumble with one clank laid over it. The clank lasts 0.12 s, so `clankAt` should
// leave that much room: 0.46 in a 0.6 s sound ends at 0.58, and anything past the buffer would be
// cut off.
std::vector<float> rumble(double seconds, double clankAt, std::uint32_t seed) {
    Synth s(seconds, seed);
    s.noise(0.0, seconds, 0.7, 0.96, 0.0);
    s.tone(0.0, seconds, 45.0, 38.0, 0.6, Wave::Triangle);
    s.noise(clankAt, 0.12, 0.9, 0.2, 0.04);
    s.tone(clankAt, 0.12, 160.0, 90.0, 0.6, Wave::Square, 0.04);
    return done(s);
}

// A square-wave tune: lead and bass notes (semitones from A4; 99 rests) on a grid of `beat`
// seconds, the same length as the melody, so a loop lands on the first beat again.
constexpr int kRest = 99;
std::vector<float> tune(const std::vector<int>& lead, const std::vector<int>& bass, double beat) {
    const double seconds = beat * static_cast<double>(lead.size());
    Synth s(seconds);
    for (std::size_t i = 0; i < lead.size(); ++i) {
        if (lead[i] != kRest) {
            s.tone(beat * static_cast<double>(i), beat * 0.92, note(lead[i]), note(lead[i]), 0.32, Wave::Square, 0.35);
        }
    }
    // The bass spreads evenly over the melody's length whatever its own count: 8 bass notes under
    // 16 lead steps of 0.25 s last 0.5 s each.
    const double bassBeat = seconds / static_cast<double>(bass.size());
    for (std::size_t i = 0; i < bass.size(); ++i) {
        if (bass[i] != kRest) {
            s.tone(bassBeat * static_cast<double>(i), bassBeat * 0.95, note(bass[i]), note(bass[i]), 0.3,
                   Wave::Triangle);
        }
    }
    return done(s, 0.8);
}

}  // namespace

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<SoundRecipe>& SoundBook::recipes() {
    static const std::vector<SoundRecipe> book = {
        {"bonus.mp3", false, [] { return blips({3, 7, 10, 15}, 0.06); }},
        {"dropping-bonus.mp3", false, [] { return blips({15, 10, 7, 3}, 0.06); }},
        {"brick.mp3", false, [] { return burst(0.16, 0.55, 0.04, 11, 0.0); }},
        {"explosion.mp3", false, [] { return burst(0.9, 0.85, 0.25, 12, 55.0); }},
        {"explosion-small.mp3", false, [] { return burst(0.4, 0.75, 0.1, 13, 80.0); }},
        {"fire.mp3", false, [] { return shot(0.09, 420.0, 120.0, 14); }},
        {"move.mp3", false,
         [] {
             Synth s(0.4, 15);
             s.tone(0.0, 0.4, 55.0, 55.0, 0.6, Wave::Square);
             // The noise swells 24 times a second over the steady tone, which gives the chug of an
             // engine.
             s.noise(0.0, 0.4, 0.3, 0.9, 0.0, 24.0);
             return done(s, 0.7);
         }},
        {"score.mp3", false, [] { return blips({12, 19}, 0.09); }},
        {"steel.mp3", false, [] { return ping(0.16, 1760.0, 0.8); }},
        {"warning.mp3", false,
         [] {
             Synth s(0.84);
             for (int i = 0; i < 4; ++i) {
                 // Even steps sound the higher note (about 988 Hz), odd ones the lower (about 659
                 // Hz), with 10 ms of silence between them.
                 s.tone(0.21 * i, 0.2, note(i % 2 ? 7 : 14), note(i % 2 ? 7 : 14), 0.5, Wave::Square);
             }
             return done(s, 0.8);
         }},
        {"gate-close.mp3", false, [] { return rumble(0.6, 0.46, 16); }},
        {"gate-open.mp3", false, [] { return rumble(0.6, 0.0, 17); }},
        {"fire-boss-1.wav", false, [] { return shot(0.18, 260.0, 70.0, 18); }},
        {"fire-boss-2.wav", false, [] { return shot(0.2, 200.0, 55.0, 19); }},
        {"fire-boss-3.wav", false, [] { return shot(0.24, 320.0, 60.0, 20); }},
        {"tank-boss-move.mp3", false,
         [] {
             Synth s(0.5, 21);
             s.tone(0.0, 0.5, 38.0, 38.0, 0.7, Wave::Square);
             s.noise(0.0, 0.5, 0.4, 0.93, 0.0, 16.0);
             return done(s, 0.8);
         }},
        {"helicopter-boss-move.mp3", false,
         [] {
             Synth s(0.6, 22);
             s.noise(0.0, 0.6, 1.0, 0.8, 0.0, 14.0);
             s.tone(0.0, 0.6, 90.0, 90.0, 0.2, Wave::Triangle);
             return done(s, 0.8);
         }},
        {"rocket-boss-begin.wav", false,
         [] {
             Synth s(0.5, 23);
             s.noise(0.0, 0.5, 1.0, 0.5, 0.0);
             s.tone(0.0, 0.5, 300.0, 900.0, 0.3, Wave::Sine);
             return done(s, 0.8);
         }},
        {"rocket-boss-end.wav", false, [] { return burst(0.55, 0.82, 0.15, 24, 65.0); }},
        {"hit-point-die.wav", false,
         [] {
             Synth s(0.45, 25);
             // The noise stops 0.1 s before the falling tone does, so the tail is tone alone.
             s.noise(0.0, 0.35, 0.8, 0.75, 0.08);
             s.tone(0.0, 0.45, 600.0, 120.0, 0.5, Wave::Square, 0.15);
             return done(s);
         }},
        {"boss-die.wav", false, [] { return burst(1.3, 0.88, 0.4, 26, 45.0); }},
        {"damage_tank.mp3", false,
         [] {
             Synth s(0.2, 27);
             s.noise(0.0, 0.1, 0.8, 0.4, 0.03);
             s.tone(0.0, 0.2, 900.0, 900.0, 0.5, Wave::Sine, 0.05);
             return done(s);
         }},
        {"bullet-hit-boss-body.mp3", false,
         [] {
             Synth s(0.15, 28);
             s.noise(0.0, 0.08, 0.9, 0.6, 0.02);
             s.tone(0.0, 0.15, 140.0, 80.0, 0.6, Wave::Square, 0.04);
             return done(s);
         }},
        // A minor march: the battlefield's loop.
        {"background.wav", true,
         [] {
             // Sixteen steps of 0.25 s make a loop of 4 s; each bass note spans two steps.
             return tune({0, kRest, 0, 3, 7, kRest, 5, 3, 2, kRest, 2, 5, 3, 2, 0, kRest},
                         {-24, -17, -24, -17, -22, -15, -19, -17}, 0.25);
         }},
        // Falling, slow: the game is lost.
        {"gameover.mp3", true,
         [] { return tune({7, 5, 3, 2, 0, kRest, -2, -5, -5, kRest, kRest, kRest}, {-17, -22, -24, -29}, 0.25); }},
        // A bugle call: the stage starts.
        {"gamestart.mp3", true,
         [] { return tune({-5, 0, 4, 7, kRest, 4, 7, kRest, 12, kRest, kRest, kRest}, {-24, -17, -12, -24}, 0.2); }},
        // Brisk and major: the menus.
        {"menulayer.mp3", true,
         [] {
             return tune({3, 7, 10, 7, 12, 10, 7, 3, 5, 8, 12, 8, 10, kRest, 3, kRest},
                         {-21, -14, -21, -14, -16, -9, -18, -11}, 0.25);
         }},
    };
    return book;
}

}  // namespace sounds
