// The sounds the build synthesises: every file of the effect and music tables is there and
// plays in the engine's audio engine, decodes through SDL's mixer to samples that are not
// silence, the music tracks wrap round without a jump, and the tool writes the same bytes on
// every run.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/TempFolder.h"

namespace fortara::testing {
namespace {

const std::string kSounds = std::string(FORTARA_GENERATED_RESOURCES) + "sounds/";

const char* const kEffects[] = {
    "bonus.mp3",          "dropping-bonus.mp3",       "brick.mp3",         "explosion.mp3",
    "explosion-small.mp3", "fire.mp3",                "move.mp3",          "score.mp3",
    "steel.mp3",          "warning.mp3",              "gate-close.mp3",    "gate-open.mp3",
    "fire-boss-1.wav",    "fire-boss-2.wav",          "fire-boss-3.wav",   "tank-boss-move.mp3",
    "helicopter-boss-move.mp3", "rocket-boss-begin.wav", "rocket-boss-end.wav", "hit-point-die.wav",
    "boss-die.wav",       "damage_tank.mp3",          "bullet-hit-boss-body.mp3"};
const char* const kMusic[] = {"background.wav", "gameover.mp3", "gamestart.mp3", "menulayer.mp3"};

TEST(AudioEngineSounds, EveryEffectAndTrackPlays) {
    engine::FileUtils::getInstance()->setSearchPaths({kSounds});
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    for (const char* file : kEffects) {
        // A file the engine cannot decode gets an id all the same, but it never plays.
        const unsigned int id = audio->playEffect(file);
        EXPECT_EQ(audio->effectState(id), engine::AudioState::Playing) << file;
        audio->stopEffect(id);
    }
    for (const char* file : kMusic) {
        audio->playBackgroundMusic(file, false);
        EXPECT_EQ(audio->musicState(), engine::AudioState::Playing) << file;
        EXPECT_TRUE(audio->isBackgroundMusicPlaying()) << file;
        audio->stopBackgroundMusic(true);
    }
    audio->end();
    engine::FileUtils::getInstance()->resetForTesting();
}

// The mixer on SDL's dummy driver, opened here to read the decoded samples themselves.
class MixerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3, MIX_INIT_MP3) << Mix_GetError();
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // The decoded samples of a file, mono 16-bit as the mixer was opened; empty when it fails.
    static std::vector<std::int16_t> decode(const std::string& file) {
        Mix_Chunk* chunk = Mix_LoadWAV((kSounds + file).c_str());
        if (!chunk) {
            ADD_FAILURE() << file << ": " << Mix_GetError();
            return {};
        }
        std::vector<std::int16_t> samples(chunk->alen / sizeof(std::int16_t));
        std::memcpy(samples.data(), chunk->abuf, samples.size() * sizeof(std::int16_t));
        Mix_FreeChunk(chunk);
        return samples;
    }
};

int loudest(const std::vector<std::int16_t>& samples) {
    int peak = 0;
    for (std::int16_t v : samples) {
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    }
    return peak;
}

TEST_F(MixerTest, EveryEffectAndTrackDecodesToSound) {
    std::vector<std::string> files(std::begin(kEffects), std::end(kEffects));
    files.insert(files.end(), std::begin(kMusic), std::end(kMusic));
    ASSERT_EQ(files.size(), 27u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(std::filesystem::is_regular_file(kSounds + file));
        const std::vector<std::int16_t> samples = decode(file);
        // Longer than a frame of the game, and not silence.
        EXPECT_GT(samples.size(), 44100u / 60u);
        EXPECT_GT(loudest(samples), 3000);
    }
    for (const char* file : kMusic) {
        Mix_Music* music = Mix_LoadMUS((kSounds + file).c_str());
        EXPECT_NE(music, nullptr) << file << ": " << Mix_GetError();
        if (music) {
            EXPECT_GT(Mix_MusicDuration(music), 1.0) << file;
            Mix_FreeMusic(music);
        }
    }
}

TEST_F(MixerTest, MusicTracksWrapRoundWithoutAClick) {
    for (const char* file : kMusic) {
        SCOPED_TRACE(file);
        const std::vector<std::int16_t> samples = decode(file);
        ASSERT_GT(samples.size(), 44100u);
        // Played in a loop, the last sample runs into the first: that step is no bigger than
        // the tune's ordinary steps between neighbours, and both ends lie near rest.
        int largestStep = 0;
        for (std::size_t i = 1; i < samples.size(); ++i) {
            largestStep = std::max(largestStep, std::abs(samples[i] - samples[i - 1]));
        }
        const int wrap = std::abs(samples.front() - samples.back());
        EXPECT_LE(wrap, largestStep / 4);
        EXPECT_LT(std::abs(static_cast<int>(samples.front())), 1000);
        EXPECT_LT(std::abs(static_cast<int>(samples.back())), 1000);
    }
}

std::vector<std::string> filesUnder(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files.push_back(std::filesystem::relative(entry.path(), folder).string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(SoundTool, TwoRunsWriteTheSameBytesAsTheBuild) {
    enginetest::TempFolder first, second;
    for (const enginetest::TempFolder* folder : {&first, &second}) {
        const std::string command = std::string("'") + FORTARA_MAKE_SOUNDS_TOOL + "' '" + folder->path() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    const std::vector<std::string> files = filesUnder(first.path());
    EXPECT_EQ(files.size(), 27u);
    EXPECT_EQ(files, filesUnder(second.path()));
    for (const std::string& file : files) {
        const std::string bytes = enginetest::TempFolder::read(first.path() + file);
        EXPECT_FALSE(bytes.empty()) << file;
        EXPECT_TRUE(bytes == enginetest::TempFolder::read(second.path() + file)) << file;
        EXPECT_TRUE(bytes == enginetest::TempFolder::read(std::string(FORTARA_GENERATED_RESOURCES) + file)) << file;
    }
}

TEST(SoundTool, RefusesAFolderItCannotWrite) {
    enginetest::TempFolder folder;
    folder.put("blocked", "a file where the folder should be");
    const std::string command =
        std::string("'") + FORTARA_MAKE_SOUNDS_TOOL + "' '" + folder.path() + "blocked' 2>/dev/null";
    EXPECT_NE(std::system(command.c_str()), 0);
}

}  // namespace
}  // namespace fortara::testing
