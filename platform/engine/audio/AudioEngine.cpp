/*
 * Plays one music track and many overlapping effects through SDL2_mixer, which opens on the first
 * call that needs sound. Most public calls first add themselves to the call record and then act,
 * so the record also shows calls that had no effect. A file name is resolved to a full path,
 * looked up in a cache of decoded data, loaded if absent, and then played. Two arrays indexed by
 * mixer channel link each sound id to its channel and start volume, and must stay as long as the
 * mixer's channel count. end() frees everything and lets the next sound open the mixer afresh.
 */
#include "engine/audio/AudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <utility>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

// CD rate, stereo: what every sound of the game decodes to without resampling surprises.
constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
// Samples per mixing pass: about 23 ms at 44.1 kHz, short enough for effects to feel immediate.
constexpr int kChunkSamples = 1024;
// Mixing channels at start; a burst of effects grows them up to the cap, then the oldest play
// gives way (the game starts at most one effect a frame, so 64 is generous).
constexpr int kStartChannels = 16;
constexpr int kMaxChannels = 64;

// 0..1 onto the mixer's 0..MIX_MAX_VOLUME; NaN and negatives are silence.
int toMixerVolume(float volume) {
    // Written as a negation because every ordered comparison with NaN is false, so NaN lands here
    // as well and never reaches lround.
    if (!(volume > 0.f)) {
        return 0;
    }
    if (volume >= 1.f) {
        return MIX_MAX_VOLUME;
    }
    // MIX_MAX_VOLUME is 128, so 0.5 gives 64.
    return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

// A call with no arguments.
AudioCall plainCall(AudioCall::Kind kind) {
    // The fields not named here keep their defaults, so two records of the same plain call compare
    // equal.
    AudioCall call{kind, ""};
    return call;
}

float clampUnit(float value) {
    if (!(value > 0.f)) {
        return 0.f;
    }
    return value < 1.f ? value : 1.f;
}

}  // namespace

// Floats are compared exactly, and a record with NaN as its pitch, pan or gain does not even equal
// itself.
bool AudioCall::operator==(const AudioCall& other) const {
    return kind == other.kind && file == other.file && loop == other.loop && pitch == other.pitch &&
           pan == other.pan && gain == other.gain && soundId == other.soundId && answer == other.answer;
}

AudioEngine* AudioEngine::getInstance() {
    // Lives for the whole process, like the director that ends it.
    static AudioEngine* instance = new AudioEngine();
    return instance;
}

std::string AudioEngine::driverName() const {
    // SDL may answer null, from which a std::string must not be built.
    const char* name = open_ ? SDL_GetCurrentAudioDriver() : nullptr;
    return name != nullptr ? name : "";
}

// opening and closing

bool AudioEngine::ensureOpen() {
    if (open_) {
        return true;
    }
    if (triedOpen_) {
        // Neither the device nor the dummy driver opened; do not retry on every sound.
        return false;
    }
    // Set before the attempt, so that a failure counts as tried too. Only end() clears it.
    triedOpen_ = true;
    if (output_ == Output::Device) {
        if (openWith(false)) {
            return true;
        }
        log("no audio device (%s); sound goes to the dummy driver", SDL_GetError());
    }
    if (!openWith(true)) {
        logError("audio: the mixer does not open: %s", SDL_GetError());
        return false;
    }
    return true;
}

// Opens SDL's audio part, the decoders and the mixer in that order, and sets open_ only when the
// device is open. A failure on the way undoes the earlier steps, so that ensureOpen can call again
// with the dummy driver.
bool AudioEngine::openWith(bool dummy) {
    if (dummy) {
        // Override priority is needed to win over a driver named in the environment.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    } else {
        // The environment's choice, else SDL's default device.
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    // Not a reason to fail: without the mp3 decoder, wav files still play.
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) {
        logError("audio: no mp3 decoder: %s", Mix_GetError());
    }
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kOutputChannels, kChunkSamples) != 0) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // The mixer answers how many channels it really has, and both arrays follow that number. Id 0
    // marks a channel not used yet, volume -1 one without a play.
    const int channels = Mix_AllocateChannels(kStartChannels);
    channelIds_.assign(static_cast<std::size_t>(channels), 0);
    channelVolumes_.assign(static_cast<std::size_t>(channels), -1);
    // Applies a volume that was set while the mixer was closed; setBackgroundMusicVolume does not
    // open it.
    Mix_VolumeMusic(toMixerVolume(musicVolume_));
    open_ = true;
    return true;
}

void AudioEngine::end() {
    // These resets come before the check of open_, so that end() after a failed opening allows a
    // new attempt. lastSoundId_ is left alone, so ids given out earlier do not name the plays that
    // follow.
    triedOpen_ = false;
    musicFile_.clear();
    musicVolume_ = 1.f;
    if (!open_) {
        return;
    }
    // The order matters: playback stops first, then the data is freed, and only then does the
    // mixer close.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [path, chunk] : effects_) {
        Mix_FreeChunk(chunk);
    }
    effects_.clear();
    for (auto& [path, music] : musics_) {
        Mix_FreeMusic(music);
    }
    musics_.clear();
    music_ = nullptr;
    channelIds_.clear();
    channelVolumes_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
}

// files

std::string AudioEngine::resolve(const std::string& file, const char* what) const {
    // Checked first so that an empty name gets its own message instead of \"not found\".
    if (file.empty()) {
        logError("audio: %s with no file name", what);
        return "";
    }
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty() || !FileUtils::getInstance()->isFileExist(path)) {
        logError("audio: %s: \"%s\" not found", what, file.c_str());
        return "";
    }
    return path;
}

Mix_Chunk* AudioEngine::loadEffect(const std::string& file) {
    const std::string path = resolve(file, "effect");
    if (path.empty()) {
        return nullptr;
    }
    // The key is the resolved path, so different names that lead to one file share one decoded
    // chunk.
    if (auto found = effects_.find(path); found != effects_.end()) {
        return found->second;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (chunk == nullptr) {
        // Not kept: the file may be mended while the game runs.
        logError("audio: effect \"%s\" does not decode: %s", file.c_str(), Mix_GetError());
        return nullptr;
    }
    // The cache owns the chunk until end(), so a channel can go on playing it without holding a
    // reference of its own.
    effects_.emplace(path, chunk);
    return chunk;
}

Mix_Music* AudioEngine::loadMusic(const std::string& file) {
    const std::string path = resolve(file, "music");
    if (path.empty()) {
        return nullptr;
    }
    if (auto found = musics_.find(path); found != musics_.end()) {
        return found->second;
    }
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    if (music == nullptr) {
        logError("audio: music \"%s\" does not decode: %s", file.c_str(), Mix_GetError());
        return nullptr;
    }
    musics_.emplace(path, music);
    return music;
}

// music

void AudioEngine::setBackgroundMusicVolume(float volume) {
    // The record keeps the volume asked for and the member the clamped one: 1.5 is recorded as 1.5
    // and stored as 1.
    record({AudioCall::Kind::SetMusicVolume, "", false, 1.f, 0.f, volume});
    musicVolume_ = clampUnit(volume);
    if (open_) {
        Mix_VolumeMusic(toMixerVolume(musicVolume_));
    }
}

void AudioEngine::preloadBackgroundMusic(const std::string& file) {
    record({AudioCall::Kind::PreloadMusic, file});
    // Preloading opens the mixer too, since decoding needs it.
    if (ensureOpen()) {
        loadMusic(file);
    }
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    record({AudioCall::Kind::PlayMusic, file, loop});
    // Set before anything can fail, so musicFile() names the track asked for even when it never
    // plays.
    musicFile_ = file;
    if (!ensureOpen()) {
        return;
    }
    Mix_Music* music = loadMusic(file);
    // The old track ends even when the new one cannot play: it was asked to be replaced.
    Mix_HaltMusic();
    // May become null. A later stop with release then frees nothing, and the old track stays in
    // the cache.
    music_ = music;
    if (music == nullptr) {
        return;
    }
    Mix_VolumeMusic(toMixerVolume(musicVolume_));
    // 0 plays once; -1 until stopped.
    if (Mix_PlayMusic(music, loop ? -1 : 0) != 0) {
        logError("audio: music \"%s\" does not play: %s", file.c_str(), Mix_GetError());
    }
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    AudioCall call = plainCall(AudioCall::Kind::StopMusic);
    // The release flag travels in the record's loop field.
    call.loop = releaseData;
    record(call);
    if (!open_) {
        return;
    }
    Mix_HaltMusic();
    // music_ is kept after a plain stop, so a second call with releaseData can still free the
    // track.
    if (releaseData && music_ != nullptr) {
        for (auto it = musics_.begin(); it != musics_.end(); ++it) {
            // The map is keyed by path while music_ is only a pointer, hence the search by value.
            // The entry has to go along with the data, or loadMusic would hand out a freed
            // pointer; the loop ends there because erase makes the iterator invalid.
            if (it->second == music_) {
                Mix_FreeMusic(it->second);
                musics_.erase(it);
                break;
            }
        }
        music_ = nullptr;
    }
}

void AudioEngine::pauseBackgroundMusic() {
    record(plainCall(AudioCall::Kind::PauseMusic));
    if (open_) {
        Mix_PauseMusic();
    }
}

void AudioEngine::resumeBackgroundMusic() {
    record(plainCall(AudioCall::Kind::ResumeMusic));
    if (open_) {
        Mix_ResumeMusic();
    }
}

bool AudioEngine::isBackgroundMusicPlaying() {
    const bool playing = musicState() == AudioState::Playing;
    AudioCall call = plainCall(AudioCall::Kind::IsMusicPlaying);
    // The state is read before recording, so that the record holds the same answer the caller
    // gets.
    call.answer = playing;
    record(call);
    return playing;
}

AudioState AudioEngine::musicState() const {
    if (!open_ || Mix_PlayingMusic() == 0) {
        return AudioState::Stopped;
    }
    // The mixer counts paused music as playing, so pause needs its own test after the one above.
    return Mix_PausedMusic() != 0 ? AudioState::Paused : AudioState::Playing;
}

// effects

void AudioEngine::preloadEffect(const std::string& file) {
    record({AudioCall::Kind::PreloadEffect, file});
    if (ensureOpen()) {
        loadEffect(file);
    }
}

unsigned int AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    // The id is taken before anything can fail, and each exit below returns it. A play that fails
    // never enters channelIds_, so later calls with its id find no channel.
    const unsigned int id = nextSoundId();
    record({AudioCall::Kind::PlayEffect, file, loop, pitch, pan, gain, id});
    if (pitch != 1.f) {
        log("warning: audio: pitch %g is not supported; \"%s\" plays at pitch 1", static_cast<double>(pitch),
            file.c_str());
    }
    if (!ensureOpen()) {
        return id;
    }
    Mix_Chunk* chunk = loadEffect(file);
    if (chunk == nullptr) {
        return id;
    }
    const int channel = freeChannel();
    if (channel < 0) {
        logError("audio: no channel for \"%s\"", file.c_str());
        return id;
    }
    const int volume = toMixerVolume(gain);
    // Volume and panning are set before the start, so that the first samples already have them.
    // Both are set on every play, because a reused channel could still carry the last play's
    // values.
    Mix_Volume(channel, volume);
    // Full on both sides removes the panning; otherwise the far side fades towards silence.
    const float side = pan != pan ? 0.f : (pan < -1.f ? -1.f : (pan > 1.f ? 1.f : pan));
    // Pan 0.5 gives left 128 (127.5 rounded) and right 255; pan -1 gives left 255 and right 0.
    const auto left = static_cast<Uint8>(side <= 0.f ? 255 : std::lround(255.f * (1.f - side)));
    const auto right = static_cast<Uint8>(side >= 0.f ? 255 : std::lround(255.f * (1.f + side)));
    Mix_SetPanning(channel, left, right);
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        logError("audio: effect \"%s\" does not play: %s", file.c_str(), Mix_GetError());
        return id;
    }
    // Written only once the play has started. Overwriting the old id is what makes an earlier play
    // on this channel unknown from now on.
    channelIds_[static_cast<std::size_t>(channel)] = id;
    channelVolumes_[static_cast<std::size_t>(channel)] = volume;
    return id;
}

int AudioEngine::freeChannel() {
    // Answers a channel that is not playing, or -1 when all are busy. Paused channels count as
    // busy.
    const int available = Mix_GroupAvailable(-1);
    if (available >= 0) {
        return available;
    }
    const int channels = static_cast<int>(channelIds_.size());
    if (channels < kMaxChannels) {
        // Doubles up to the cap: 16, 32, 64.
        const int grown = Mix_AllocateChannels(channels * 2 < kMaxChannels ? channels * 2 : kMaxChannels);
        channelIds_.resize(static_cast<std::size_t>(grown), 0);
        channelVolumes_.resize(static_cast<std::size_t>(grown), -1);
        if (grown > channels) {
            // The old count is the index of the first new channel: growing from 16 to 32 gives
            // channel 16.
            return channels;
        }
    }
    // Ids grow with every play, so the smallest one is the oldest play (the mixer's own
    // oldest-channel test ties on plays started within one millisecond).
    int oldest = -1;
    for (std::size_t channel = 0; channel < channelIds_.size(); ++channel) {
        if (oldest < 0 || channelIds_[channel] < channelIds_[static_cast<std::size_t>(oldest)]) {
            oldest = static_cast<int>(channel);
        }
    }
    if (oldest >= 0) {
        // Cuts that play off, even a looping one, so the caller gets a channel that is free.
        Mix_HaltChannel(oldest);
    }
    return oldest;
}

int AudioEngine::channelOf(unsigned int soundId) const {
    // 0 has to be turned away here, or it would match any channel that has not been used yet.
    if (soundId == 0 || !open_) {
        return -1;
    }
    for (std::size_t channel = 0; channel < channelIds_.size(); ++channel) {
        // A finished play still matches until its channel is reused, so a match does not prove
        // that the sound is playing.
        if (channelIds_[channel] == soundId) {
            return static_cast<int>(channel);
        }
    }
    return -1;
}

void AudioEngine::stopEffect(unsigned int soundId) {
    AudioCall call = plainCall(AudioCall::Kind::StopEffect);
    call.soundId = soundId;
    record(call);
    const int channel = channelOf(soundId);
    if (channel >= 0) {
        Mix_HaltChannel(channel);
    }
}

void AudioEngine::stopAllEffects() {
    record(plainCall(AudioCall::Kind::StopAllEffects));
    if (open_) {
        // -1 stands for all effect channels; the music is separate and plays on.
        Mix_HaltChannel(-1);
    }
}

void AudioEngine::pauseAllEffects() {
    record(plainCall(AudioCall::Kind::PauseAllEffects));
    if (open_) {
        // Acts on the plays under way now; an effect started afterwards is not held back.
        Mix_Pause(-1);
    }
}

void AudioEngine::resumeAllEffects() {
    record(plainCall(AudioCall::Kind::ResumeAllEffects));
    if (open_) {
        Mix_Resume(-1);
    }
}

AudioState AudioEngine::effectState(unsigned int soundId) const {
    const int channel = channelOf(soundId);
    // Needed because channelOf also finds plays that have ended. A paused play still counts as
    // playing here, so pause is tested after it.
    if (channel < 0 || Mix_Playing(channel) == 0) {
        return AudioState::Stopped;
    }
    return Mix_Paused(channel) != 0 ? AudioState::Paused : AudioState::Playing;
}

int AudioEngine::effectMixerVolume(unsigned int soundId) const {
    const int channel = channelOf(soundId);
    return channel < 0 ? -1 : channelVolumes_[static_cast<std::size_t>(channel)];
}

unsigned int AudioEngine::nextSoundId() {
    // The first id is 1. The count is unsigned, so going past its largest value wraps to 0 rather
    // than being undefined.
    ++lastSoundId_;
    if (lastSoundId_ == 0) {
        // 0 means "no sound" to callers; skip it when the count wraps.
        ++lastSoundId_;
    }
    return lastSoundId_;
}

void AudioEngine::record(AudioCall call) {
    calls_.push_back(std::move(call));
    // One call is added at a time, so dropping one is enough: the 4097th pushes out the oldest and
    // leaves 4096.
    if (calls_.size() > kRecordLimit) {
        calls_.pop_front();
    }
}

}  // namespace engine
