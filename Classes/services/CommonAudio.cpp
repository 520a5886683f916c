#include "services/CommonAudio.h"

#include "engine/audio/AudioEngine.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "managers/Preferences.h"
#include "qv/core/Assert.h"
#include "services/SoundTables.h"

namespace fortara {

namespace {

// The lowest priority above the engine's own, so the step runs before every node's update.
constexpr int kStepPriority = engine::kPrioritySystem + 1;
// What a play with effects off answers: all 32 bits set.
constexpr std::int32_t kNotQueued = -1;
// The random gain spans [kGainLow, kGainLow + kGainSpan) for one 32-bit draw scaled by 2^-32.
constexpr float kGainLow = 0.9f;
constexpr float kGainSpan = 0.3f;
constexpr float kTwoToMinus32 = 1.f / 4294967296.f;
// Every effect plays once, unshifted and centred.
constexpr float kEffectPitch = 1.f;
constexpr float kEffectPan = 0.f;
// The music volume at creation and for a track number outside the table.
constexpr float kFullVolume = 1.f;

engine::AudioEngine& engineAudio() { return *engine::AudioEngine::getInstance(); }

}  // namespace

CommonAudio::CommonAudio() {
    engineAudio().setBackgroundMusicVolume(kFullVolume);
    engine::Director::getInstance()->getScheduler()->scheduleUpdate(this, kStepPriority, false,
                                                                    [this](float dt) { update(dt); });
}

CommonAudio::~CommonAudio() { engine::Director::getInstance()->getScheduler()->unscheduleUpdate(this); }

// effects

bool CommonAudio::isSoundEffectEnabled() const { return qv::get<saved::SoundOn>(); }

void CommonAudio::setSoundEffectEnabled(bool on) {
    qv::set<saved::SoundOn>(on);
    if (!on) {
        // Queued effects stay queued: the step drops them one a frame.
        stopAllSoundEffects();
    }
}

std::int32_t CommonAudio::playSoundEffect(SoundEffect effect) {
    if (!isSoundEffectEnabled()) {
        return kNotQueued;
    }
    effectQueue_.push_back(static_cast<std::int32_t>(effect));
    return 0;
}

void CommonAudio::stopEffect(SoundEffect effect) {
    const auto found = lastSoundIds_.find(static_cast<std::int32_t>(effect));
    // An effect never played stops id 0, which the engine ignores.
    engineAudio().stopEffect(found != lastSoundIds_.end() ? found->second : 0u);
}

void CommonAudio::stopEffect(int soundId) { engineAudio().stopEffect(static_cast<unsigned int>(soundId)); }

void CommonAudio::stopAllSoundEffects() { engineAudio().stopAllEffects(); }

void CommonAudio::pauseAllSoundEffects() { engineAudio().pauseAllEffects(); }

void CommonAudio::resumeAllSoundEffects() {
    if (isSoundEffectEnabled()) {
        engineAudio().resumeAllEffects();
    }
}

void CommonAudio::update(float /*deltaSeconds*/) {
    if (effectQueue_.empty()) {
        return;
    }
    const std::int32_t effect = effectQueue_.front();
    effectQueue_.pop_front();
    if (!isSoundEffectEnabled()) {
        return;
    }
    // One draw for every effect that gets here, fixed gain or not, so the shared generator
    // advances the same whichever effects play.
    const std::uint32_t draw = engine::randomEngine()();
    const float randomGain = kGainLow + (static_cast<float>(draw) * kTwoToMinus32) * kGainSpan;
    if (effect < 0 || effect >= static_cast<std::int32_t>(kSoundEffectCount)) {
        return;
    }
    const EffectSound& sound = kSoundEffects[static_cast<std::size_t>(effect)];
    const float gain = sound.gain == kRandomGain ? randomGain : sound.gain;
    lastSoundIds_[effect] = engineAudio().playEffect(sound.file, false, kEffectPitch, kEffectPan, gain);
}

// music

bool CommonAudio::isBackgroundMusicEnabled() const { return qv::get<saved::MusicOn>(); }

void CommonAudio::setBackgroundMusicEnabled(bool on) {
    qv::set<saved::MusicOn>(on);
    if (!on) {
        pauseBackgroundMusic();
    } else if (musicStarted_) {
        resumeBackgroundMusic();
    } else {
        // With the loop flag it was asked for: the menu's looping music must not stop after
        // one play when music is switched on over it.
        playBackgroundMusic(currentMusic(), currentMusicLoops_);
    }
}

void CommonAudio::playBackgroundMusic(BackgroundMusic music, bool loop) {
    const auto number = static_cast<std::int32_t>(music);
    if (number < 0) {
        return;
    }
    currentMusic_ = number;
    currentMusicLoops_ = loop;
    if (!isBackgroundMusicEnabled()) {
        return;
    }
    musicStarted_ = true;
    // A playing track is not replaced; callers stop it first when they want another.
    if (engineAudio().isBackgroundMusicPlaying()) {
        return;
    }
    startMusic(number, loop);
}

void CommonAudio::startMusic(std::int32_t music, bool loop) {
    if (music >= static_cast<std::int32_t>(kBackgroundMusicCount)) {
        QV_ASSERT_FAILED();
        engineAudio().setBackgroundMusicVolume(kFullVolume);
        engineAudio().playBackgroundMusic("", loop);
        return;
    }
    const MusicTrack& track = kBackgroundMusics[static_cast<std::size_t>(music)];
    engineAudio().setBackgroundMusicVolume(track.volume);
    engineAudio().playBackgroundMusic(track.file, loop);
}

void CommonAudio::stopBackgroundMusic() { engineAudio().stopBackgroundMusic(false); }

void CommonAudio::pauseBackgroundMusic() { engineAudio().pauseBackgroundMusic(); }

void CommonAudio::resumeBackgroundMusic() {
    if (isBackgroundMusicEnabled()) {
        engineAudio().resumeBackgroundMusic();
    }
}

// the app leaving and returning

void CommonAudio::pause() {
    pauseBackgroundMusic();
    pauseAllSoundEffects();
}

void CommonAudio::resume() {
    resumeBackgroundMusic();
    resumeAllSoundEffects();
}

// loading

void CommonAudio::preloadEffects(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        engineAudio().preloadEffect(file);
    }
}

void CommonAudio::preloadBackgroundMusics(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        engineAudio().preloadBackgroundMusic(file);
    }
}

}  // namespace fortara
