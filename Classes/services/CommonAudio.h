// The audio service over the engine's simple audio engine. Effects are queued and at most one
// starts per frame, most at a slightly random gain, so a burst of requests is heard over the
// following frames in request order instead of stacking in one. Each track has its fixed
// volume. Engine thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "services/AudioInterface.h"

namespace fortara {

class CommonAudio final : public AudioInterface {
public:
    // Sets the engine's music volume to full and schedules the per-frame step ahead of every
    // node's update.
    CommonAudio();
    // Unschedules the per-frame step.
    ~CommonAudio() override;

    CommonAudio(const CommonAudio&) = delete;
    CommonAudio& operator=(const CommonAudio&) = delete;

    // effects

    bool isSoundEffectEnabled() const override;
    void setSoundEffectEnabled(bool on) override;
    std::int32_t playSoundEffect(SoundEffect effect) override;
    void stopEffect(SoundEffect effect) override;
    void stopEffect(int soundId) override;
    void stopAllSoundEffects() override;
    void pauseAllSoundEffects() override;
    void resumeAllSoundEffects() override;

    // music

    bool isBackgroundMusicEnabled() const override;
    // On starts the remembered track (with its remembered loop flag) or resumes a started one;
    // off pauses the music.
    void setBackgroundMusicEnabled(bool on) override;
    // Remembers the track; with music on starts it unless the engine already plays music.
    void playBackgroundMusic(BackgroundMusic music, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;

    void pause() override;
    void resume() override;

    void preloadEffects(const std::vector<std::string>& files) override;
    void preloadBackgroundMusics(const std::vector<std::string>& files) override;

    // Plays the oldest queued effect, if any and if effects are on.
    void update(float deltaSeconds) override;

    // state, for tests and the developer tools

    BackgroundMusic currentMusic() const { return static_cast<BackgroundMusic>(currentMusic_); }
    bool isMusicStarted() const { return musicStarted_; }
    std::size_t queuedEffectCount() const { return effectQueue_.size(); }

private:
    void startMusic(std::int32_t music, bool loop);

    std::int32_t currentMusic_ = -1;
    bool musicStarted_ = false;
    std::map<std::int32_t, unsigned int> lastSoundIds_;
    std::deque<std::int32_t> effectQueue_;
    // Kept with the current music so switching music on later plays it as it was asked for.
    bool currentMusicLoops_ = false;
};

}  // namespace fortara
