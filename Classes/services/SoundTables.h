// The files and loudness of every sound effect and music track, by number.
#pragma once

#include <array>
#include <cstddef>

#include "services/AudioInterface.h"

namespace fortara {

// A gain that marks the effects played at the random gain of each play.
constexpr float kRandomGain = -1.f;

struct EffectSound {
    const char* file;
    // 0 to 1, or kRandomGain.
    float gain;
};

struct MusicTrack {
    const char* file;
    // The engine's music volume while the track plays, 0 to 1.
    float volume;
};

// Effects 0 to 22, index = SoundEffect number.
constexpr std::size_t kSoundEffectCount = 23;
extern const std::array<EffectSound, kSoundEffectCount> kSoundEffects;

// Tracks 0 to 3, index = BackgroundMusic number.
constexpr std::size_t kBackgroundMusicCount = 4;
extern const std::array<MusicTrack, kBackgroundMusicCount> kBackgroundMusics;

}  // namespace fortara
