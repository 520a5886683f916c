// The engine's simple audio engine: background music (one track at a time) and sound effects
// (many at once, each play known by a sound id), played through SDL2_mixer.
//
// The mixer opens on first use and closes when the director ends (or on `end()`). The output
// is SDL's dummy driver unless the host asks for the audio device: the dummy driver decodes and
// times everything for real but needs no sound card, which is what tests, CI and the headless
// host run on. File names go through FileUtils' search paths; ".wav" and ".mp3" decode.
//
// A missing, undecodable or empty file name gives one error line and, for an effect, a sound id
// all the same, which then never plays. Every call is kept in a call record for tests.
// Engine thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

// One call on the audio engine, with its arguments and what it answered.
struct AudioCall {
    enum class Kind {
        SetMusicVolume,    // gain: the volume asked for
        PreloadMusic,      // file
        PlayMusic,         // file, loop
        StopMusic,         // loop: whether the data was released
        PauseMusic,
        ResumeMusic,
        IsMusicPlaying,    // answer
        PreloadEffect,     // file
        PlayEffect,        // file, loop, pitch, pan, gain; soundId: the id answered
        StopEffect,        // soundId
        StopAllEffects,
        PauseAllEffects,
        ResumeAllEffects,
    };
    Kind kind;
    std::string file;
    bool loop = false;
    float pitch = 1.f;
    float pan = 0.f;
    float gain = 1.f;
    unsigned int soundId = 0;
    bool answer = false;

    bool operator==(const AudioCall& other) const;
};

// What a sound (the music or one effect's play) is doing now.
enum class AudioState { Stopped, Playing, Paused };

class AudioEngine {
public:
    // Where the sound goes once the mixer opens.
    enum class Output {
        Dummy,   // SDL's dummy driver: real decoding and timing, no device (tests, headless)
        Device,  // the default audio device; the dummy driver, with one line, when there is none
    };

    static AudioEngine* getInstance();

    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // output (the host chooses before the first sound; a later choice takes effect the next
    // time the mixer opens)

    void setOutput(Output output) { output_ = output; }
    Output getOutput() const { return output_; }
    // Whether the mixer is open, and on which SDL driver ("dummy", "pulseaudio", ...).
    bool isOpen() const { return open_; }
    std::string driverName() const;

    // music

    // 0 silent to 1 full; clamped to the mixer's range.
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return musicVolume_; }
    void preloadBackgroundMusic(const std::string& file);
    // Replaces whatever music plays; `loop` plays it until stopped, otherwise once.
    void playBackgroundMusic(const std::string& file, bool loop);
    // Stops the music; its data stays loaded unless `releaseData`.
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // False once a track that does not loop has reached its end, and while paused.
    bool isBackgroundMusicPlaying();

    // effects

    void preloadEffect(const std::string& file);
    // Starts one play of the file and answers its sound id, never 0. Pitch 1 only (another
    // pitch plays at 1 with one warning line); pan -1 left, 0 centred, 1 right; gain 0 to 1,
    // clamped to the mixer's range.
    unsigned int playEffect(const std::string& file, bool loop = false, float pitch = 1.f, float pan = 0.f,
                            float gain = 1.f);
    // Stops that play; 0 and ids that are not playing do nothing.
    void stopEffect(unsigned int soundId);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();

    // Closes the mixer and frees every loaded sound; the next call opens it again. The
    // director calls it when it ends.
    void end();

    // test controls

    // The calls since the last clear, oldest first (the oldest are dropped past kRecordLimit).
    const std::deque<AudioCall>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    AudioState musicState() const;
    // The file of the music last played or asked to play ("" before any).
    const std::string& musicFile() const { return musicFile_; }
    AudioState effectState(unsigned int soundId) const;
    // The mixer volume, 0 to 128, a play started at (-1 when it never started or its channel
    // has played another sound since).
    int effectMixerVolume(unsigned int soundId) const;

    // So a game left running for hours does not grow the record without end.
    static constexpr std::size_t kRecordLimit = 4096;

private:
    AudioEngine() = default;

    bool ensureOpen();
    bool openWith(bool dummy);
    void record(AudioCall call);
    // The full path, or "" with one error line.
    std::string resolve(const std::string& file, const char* what) const;
    Mix_Chunk* loadEffect(const std::string& file);
    Mix_Music* loadMusic(const std::string& file);
    // A free channel, growing the mixer's channels or freeing the oldest play when all are busy.
    int freeChannel();
    // The channel that plays the id now, or -1.
    int channelOf(unsigned int soundId) const;
    unsigned int nextSoundId();

    Output output_ = Output::Dummy;
    bool open_ = false;
    bool triedOpen_ = false;
    float musicVolume_ = 1.f;
    std::string musicFile_;
    Mix_Music* music_ = nullptr;

    std::map<std::string, Mix_Chunk*> effects_;
    std::map<std::string, Mix_Music*> musics_;
    // The sound id each channel plays or played last (0: none yet).
    std::vector<unsigned int> channelIds_;
    // The mixer volume each channel's last play started at.
    std::vector<int> channelVolumes_;
    unsigned int lastSoundId_ = 0;

    std::deque<AudioCall> calls_;
};

}  // namespace engine
