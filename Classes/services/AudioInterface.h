// The game's audio service: sound effects and background music by number. Every screen and
// sprite reaches it through ServiceLocator::getAudio(), which is null until the loading scene
// registers it. Whether effects and music are on is kept in saved items 0 and 1. Engine thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fortara {

// By number; the numbers are what callers across the game name.
enum class SoundEffect : std::int32_t {
    Bonus = 0,
    DroppingBonus = 1,
    Brick = 2,
    Explosion = 3,
    ExplosionSmall = 4,
    Fire = 5,
    Move = 6,
    Score = 7,
    Steel = 8,  // also the button click
    Warning = 9,
    GateClose = 10,
    GateOpen = 11,
    FireBoss1 = 12,
    FireBoss2 = 13,
    FireBoss3 = 14,
    TankBossMove = 15,
    HelicopterBossMove = 16,
    RocketBossBegin = 17,
    RocketBossEnd = 18,
    HitPointDie = 19,
    BossDie = 20,
    DamageTank = 21,
    BulletHitBossBody = 22,
};

// A negative value means no track.
enum class BackgroundMusic : std::int32_t {
    None = -1,
    Background = 0,
    GameOver = 1,
    GameStart = 2,
    MenuLayer = 3,
};

class AudioInterface {
public:
    virtual ~AudioInterface() {}

    // effects

    virtual bool isSoundEffectEnabled() const = 0;
    // Off also stops every playing effect.
    virtual void setSoundEffectEnabled(bool on) = 0;
    // Queues the effect and answers 0; with effects off queues nothing and answers -1.
    virtual std::int32_t playSoundEffect(SoundEffect effect) = 0;
    // Stops the effect's last play.
    virtual void stopEffect(SoundEffect effect) = 0;
    // Stops the engine's sound of that id.
    virtual void stopEffect(int soundId) = 0;
    virtual void stopAllSoundEffects() = 0;
    virtual void pauseAllSoundEffects() = 0;
    virtual void resumeAllSoundEffects() = 0;

    // music

    virtual bool isBackgroundMusicEnabled() const = 0;
    virtual void setBackgroundMusicEnabled(bool on) = 0;
    virtual void playBackgroundMusic(BackgroundMusic music, bool loop) = 0;
    virtual void stopBackgroundMusic() = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;

    // the app leaving and returning to the foreground: music and effects together

    virtual void pause() = 0;
    virtual void resume() = 0;

    // loading

    virtual void preloadEffects(const std::vector<std::string>& files) = 0;
    virtual void preloadBackgroundMusics(const std::vector<std::string>& files) = 0;

    // The per-frame step.
    virtual void update(float deltaSeconds) = 0;
};

}  // namespace fortara
