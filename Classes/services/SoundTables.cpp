/*
 * Holds the two constant tables that turn an effect number or a track number into a file name and
 * a loudness. A row's position is its number, so a row added or moved in the middle gives every
 * later number another sound; the enum and the count change together with the rows.
 */
#include "services/SoundTables.h"

namespace fortara {

// A row with kRandomGain holds -1, a marker and not a loudness, so a reader has to test for it
// before using the gain.
const std::array<EffectSound, kSoundEffectCount> kSoundEffects = {{
    // clang-format off
    {"bonus.mp3",                    kRandomGain},  // 0
    {"dropping-bonus.mp3",           kRandomGain},  // 1
    {"brick.mp3",                    0.1f},         // 2
    {"explosion.mp3",                kRandomGain},  // 3
    {"explosion-small.mp3",          kRandomGain},  // 4
    {"fire.mp3",                     kRandomGain},  // 5
    {"move.mp3",                     0.1f},         // 6
    {"score.mp3",                    kRandomGain},  // 7
    {"steel.mp3",                    0.35f},        // 8
    {"warning.mp3",                  1.0f},         // 9
    {"gate-close.mp3",               1.0f},         // 10
    {"gate-open.mp3",                1.0f},         // 11
    {"fire-boss-1.wav",              kRandomGain},  // 12
    {"fire-boss-2.wav",              kRandomGain},  // 13
    {"fire-boss-3.wav",              kRandomGain},  // 14
    {"tank-boss-move.mp3",           kRandomGain},  // 15
    {"helicopter-boss-move.mp3",     kRandomGain},  // 16
    {"rocket-boss-begin.wav",        kRandomGain},  // 17
    {"rocket-boss-end.wav",          kRandomGain},  // 18
    {"hit-point-die.wav",            kRandomGain},  // 19
    {"boss-die.wav",                 kRandomGain},  // 20
    {"damage_tank.mp3",              kRandomGain},  // 21
    {"bullet-hit-boss-body.mp3",     kRandomGain},  // 22
    // clang-format on
}};

// No track uses the random marker, so each volume here can be used as it stands.
const std::array<MusicTrack, kBackgroundMusicCount> kBackgroundMusics = {{
    // clang-format off
    {"background.wav",  0.1f},  // 0
    {"gameover.mp3",    1.0f},  // 1
    {"gamestart.mp3",   0.1f},  // 2
    {"menulayer.mp3",   0.5f},  // 3
    // clang-format on
}};

// Ties the last enumerator to the count: 22 + 1 = 23. It doesn't see the rows themselves: two
// swapped rows still compile, and a missing one leaves a null file at the end.
static_assert(static_cast<std::size_t>(SoundEffect::BulletHitBossBody) + 1 == kSoundEffectCount,
              "one table entry per effect number");
static_assert(static_cast<std::size_t>(BackgroundMusic::MenuLayer) + 1 == kBackgroundMusicCount,
              "one table entry per track number");

}  // namespace fortara
