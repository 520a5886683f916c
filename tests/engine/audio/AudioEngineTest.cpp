// The simple audio engine on SDL's dummy driver: real decoding and timing without a device.
#include "engine/audio/AudioEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/TempFolder.h"
#include "fixtures/engine/EngineFixture.h"
#include "fixtures/engine/SoundFiles.h"

namespace {

using engine::AudioCall;
using engine::AudioEngine;
using engine::AudioState;
using Kind = engine::AudioCall::Kind;

// Plays small sound files from a temporary folder through the real mixer and checks states, ids,
// volumes, log lines and the record of calls. The engine is a single shared instance, so each test
// selects the dummy output and empties the record first, and closes the engine at the end. A log
// sink sorts lines into errors and others, which tests read as copies made under a lock. Tests
// that depend on a sound ending or looping wait in real time with within(); the others ask right
// after the call, while the sound still has time left.
class AudioEngineTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        audio_ = AudioEngine::getInstance();
        // The output has to be chosen before the first sound, because the mixer opens on first
        // use.
        audio_->setOutput(AudioEngine::Output::Dummy);
        audio_->clearCalls();
        engine::FileUtils::getInstance()->setSearchPaths({folder_.path()});
        // The sink captures the fixture and takes the mutex, so a line may arrive from another
        // thread while the test reads the lists.
        engine::setLogSink([this](bool isError, const std::string& line) {
            std::lock_guard<std::mutex> lock(linesMutex_);
            (isError ? errors_ : lines_).push_back(line);
        });
    }
    void TearDown() override {
        audio_->end();
        audio_->clearCalls();
        // The sink refers to this fixture, so it has to be replaced before the fixture is
        // destroyed. It goes after end(), so lines logged while closing still find a live target.
        engine::setLogSink({});
        engine::FileUtils::getInstance()->setSearchPaths({});
        EngineTest::TearDown();
    }

    void put(const std::string& name, double seconds) { folder_.put(name, engine::testing::soundBytes(name, seconds)); }

    // Returns a copy, so the caller can go through it without the lock while new lines arrive.
    std::vector<std::string> errors() {
        std::lock_guard<std::mutex> lock(linesMutex_);
        return errors_;
    }
    std::vector<std::string> lines() {
        std::lock_guard<std::mutex> lock(linesMutex_);
        return lines_;
    }

    // Polls in real time: the dummy driver mixes at the sound's own pace.
    static bool within(double seconds, const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (condition()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Asked once more after the deadline, so a condition that came true during a late wake-up
        // still counts.
        return condition();
    }

    AudioEngine* audio_ = nullptr;
    enginetest::TempFolder folder_;
    std::mutex linesMutex_;
    std::vector<std::string> errors_;
    std::vector<std::string> lines_;
};

TEST_F(AudioEngineTest, TheDummyDriverPlaysWithoutADevice) {
    put("tone.wav", 1.0);
    const unsigned int id = audio_->playEffect("tone.wav");
    EXPECT_TRUE(audio_->isOpen()) << "opened on first use";
    EXPECT_EQ(audio_->driverName(), "dummy");
    EXPECT_EQ(audio_->effectState(id), AudioState::Playing);
    EXPECT_TRUE(errors().empty());
}

TEST_F(AudioEngineTest, NoDeviceFallsBackToTheDummyDriverWithOneLine) {
    // A driver that does not exist stands for a machine without a sound card.
    enginetest::ScopedEnv noDevice("SDL_AUDIODRIVER", "no-such-driver");
    // Replaces the dummy output chosen in SetUp(), so that the engine tries for a real device and
    // SDL meets the driver name set above.
    audio_->setOutput(AudioEngine::Output::Device);
    put("tone.wav", 1.0);
    const unsigned int id = audio_->playEffect("tone.wav");
    EXPECT_EQ(audio_->driverName(), "dummy");
    EXPECT_EQ(audio_->effectState(id), AudioState::Playing);
    // ASSERT stops the test here if there is no line, since the next check reads the first one.
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_NE(lines()[0].find("no audio device"), std::string::npos) << lines()[0];
    EXPECT_TRUE(errors().empty());
}

TEST_F(AudioEngineTest, MusicThatDoesNotLoopStopsAtItsEndAndLoopingMusicGoesOn) {
    for (const char* file : {"short.wav", "short.mp3"}) {
        SCOPED_TRACE(file);
        put(file, 0.3);
        audio_->playBackgroundMusic(file, false);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
        // The limit is ten times the 0.3 s sound, so a slow machine passes, while a sound that
        // never ends fails after 3 s.
        ASSERT_TRUE(within(3.0, [this] { return audio_->musicState() == AudioState::Stopped; }))
            << "still playing long after its end";
        // The bound lies 100 ms below the sound's length because the start is noted only after the
        // call returned, when some of it may already be mixed.
        EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200))
            << "stopped well before its end";
        EXPECT_FALSE(audio_->isBackgroundMusicPlaying());

        audio_->playBackgroundMusic(file, true);
        // 0.9 s is three lengths of the file, so a track that failed to loop would have stopped
        // well within it.
        EXPECT_FALSE(within(0.9, [this] { return audio_->musicState() != AudioState::Playing; }))
            << "a looping track stopped";
    }
    // errors()[0] is evaluated only when the check fails, that is, when there is at least one
    // line.
    EXPECT_TRUE(errors().empty()) << errors()[0];
}

TEST_F(AudioEngineTest, MusicPausesResumesAndStops) {
    put("song.mp3", 2.0);
    audio_->playBackgroundMusic("song.mp3", true);
    audio_->pauseBackgroundMusic();
    EXPECT_EQ(audio_->musicState(), AudioState::Paused);
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying()) << "paused music is not playing";
    audio_->resumeBackgroundMusic();
    EXPECT_EQ(audio_->musicState(), AudioState::Playing);
    audio_->stopBackgroundMusic();
    EXPECT_EQ(audio_->musicState(), AudioState::Stopped);
    audio_->playBackgroundMusic("song.mp3", true);
    EXPECT_EQ(audio_->musicState(), AudioState::Playing) << "stopped music plays again from its kept data";
}

TEST_F(AudioEngineTest, BadFilesGiveAnErrorLineAndAnIdButNoCrash) {
    folder_.put("garbage.wav", "not a sound at all");
    folder_.put("garbage.mp3", std::string(64, '\0'));
    // One case for each way to fail: no such file, no name at all, and files that exist but hold
    // no sound, once for each format.
    const struct {
        const char* file;
        const char* inError;
    } cases[] = {
        {"absent.mp3", "not found"},
        {"", "no file name"},
        {"garbage.wav", "does not decode"},
        {"garbage.mp3", "does not decode"},
    };
    std::vector<unsigned int> ids;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Emptied before each of the two calls, so that each has to log exactly one line of its
        // own.
        errors_.clear();
        const unsigned int id = audio_->playEffect(c.file);
        // A failed play still gets a real id. It must not be 0, the id that stops nothing, and its
        // state reads as stopped.
        EXPECT_NE(id, 0u);
        EXPECT_EQ(audio_->effectState(id), AudioState::Stopped);
        ids.push_back(id);
        ASSERT_EQ(errors().size(), 1u);
        EXPECT_NE(errors()[0].find(c.inError), std::string::npos) << errors()[0];

        errors_.clear();
        audio_->playBackgroundMusic(c.file, true);
        EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
        EXPECT_EQ(errors().size(), 1u);
        audio_->stopEffect(id);
    }
    // Failed plays use up ids as well: four cases give four consecutive numbers.
    EXPECT_EQ(ids, (std::vector<unsigned int>{ids[0], ids[0] + 1, ids[0] + 2, ids[0] + 3})) << "one id each";
}

TEST_F(AudioEngineTest, EachPlayHasItsOwnIdAndStopsAlone) {
    put("a.wav", 2.0);
    put("b.mp3", 2.0);
    const unsigned int first = audio_->playEffect("a.wav");
    // The same file again, to show that stopping goes by play and not by file: stopping the second
    // must leave the first running.
    const unsigned int second = audio_->playEffect("a.wav");
    const unsigned int third = audio_->playEffect("b.mp3");
    EXPECT_NE(first, second);
    audio_->stopEffect(0);
    // An id well past the last one handed out, so it belongs to no play.
    audio_->stopEffect(third + 100);
    EXPECT_EQ(audio_->effectState(first), AudioState::Playing) << "0 and unknown ids stop nothing";
    audio_->stopEffect(second);
    EXPECT_EQ(audio_->effectState(first), AudioState::Playing);
    EXPECT_EQ(audio_->effectState(second), AudioState::Stopped);
    EXPECT_EQ(audio_->effectState(third), AudioState::Playing) << "an mp3 effect decodes";

    audio_->pauseAllEffects();
    EXPECT_EQ(audio_->effectState(first), AudioState::Paused);
    EXPECT_EQ(audio_->effectState(third), AudioState::Paused);
    audio_->resumeAllEffects();
    EXPECT_EQ(audio_->effectState(first), AudioState::Playing);
    audio_->stopAllEffects();
    EXPECT_EQ(audio_->effectState(first), AudioState::Stopped);
    EXPECT_EQ(audio_->effectState(third), AudioState::Stopped);
}

TEST_F(AudioEngineTest, ABurstBeyondTheChannelsStopsTheOldestPlays) {
    put("hum.wav", 0.5);
    std::vector<unsigned int> ids;
    for (int i = 0; i < 70; ++i) {
        // The plays loop, so none can end by itself after 0.5 s; a stopped one must have been
        // pushed out by a later play.
        ids.push_back(audio_->playEffect("hum.wav", true));
    }
    int playing = 0;
    for (unsigned int id : ids) {
        playing += audio_->effectState(id) == AudioState::Playing ? 1 : 0;
    }
    // 70 plays on at most 64 channels push out the six oldest, ids[0] to ids[5]. The newest play
    // wins over the oldest.
    EXPECT_EQ(playing, 64);
    EXPECT_EQ(audio_->effectState(ids.front()), AudioState::Stopped);
    EXPECT_EQ(audio_->effectState(ids.back()), AudioState::Playing);
    EXPECT_EQ(audio_->effectState(ids[16]), AudioState::Playing) << "the channels grew past the first 16";
}

TEST_F(AudioEngineTest, GainBecomesTheMixerVolumeClampedToItsRange) {
    put("tone.wav", 1.0);
    const struct {
        float gain;
        int volume;
    } cases[] = {{1.f, 128}, {0.35f, 45}, {0.1f, 13}, {1.2f, 128}, {0.f, 0}, {-0.5f, 0}, {std::nanf(""), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gain);
        const unsigned int id = audio_->playEffect("tone.wav", false, 1.f, 0.f, c.gain);
        EXPECT_EQ(audio_->effectMixerVolume(id), c.volume);
    }
}

TEST_F(AudioEngineTest, AnotherPitchPlaysAtOneWithOneWarning) {
    put("tone.wav", 1.0);
    // A pitch other than 1 is no failure: the sound plays and an ordinary line, not an error, says
    // so.
    const unsigned int id = audio_->playEffect("tone.wav", false, 1.5f, 0.f, 1.f);
    EXPECT_EQ(audio_->effectState(id), AudioState::Playing);
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_NE(lines()[0].find("warning"), std::string::npos) << lines()[0];
    audio_->playEffect("tone.wav", false, 1.f, 0.f, 1.f);
    EXPECT_EQ(lines().size(), 1u) << "pitch 1 warns of nothing";
}

TEST_F(AudioEngineTest, TheRecordKeepsEveryCallWithItsArgumentsAndAnswers) {
    put("tone.wav", 1.0);
    audio_->setBackgroundMusicVolume(0.5f);
    audio_->preloadBackgroundMusic("tone.wav");
    audio_->preloadEffect("tone.wav");
    const unsigned int id = audio_->playEffect("tone.wav", true, 1.f, -0.5f, 0.25f);
    audio_->stopEffect(id);
    audio_->playBackgroundMusic("tone.wav", true);
    // The answer is kept in a variable because asking is itself recorded; a second question would
    // add an entry.
    const bool playing = audio_->isBackgroundMusicPlaying();
    audio_->stopBackgroundMusic();
    audio_->pauseAllEffects();

    // The music volume is recorded in the gain field; fields not set here have to match their
    // defaults in the record.
    AudioCall volume{Kind::SetMusicVolume, ""};
    volume.gain = 0.5f;
    AudioCall play{Kind::PlayEffect, "tone.wav", true, 1.f, -0.5f, 0.25f, id};
    AudioCall stop{Kind::StopEffect, ""};
    stop.soundId = id;
    AudioCall asked{Kind::IsMusicPlaying, ""};
    asked.answer = true;
    // The entries stand in the order of the calls above. SetUp() emptied the record, so nothing
    // comes before them.
    const std::deque<AudioCall> expected = {
        volume,
        {Kind::PreloadMusic, "tone.wav"},
        {Kind::PreloadEffect, "tone.wav"},
        play,
        stop,
        {Kind::PlayMusic, "tone.wav", true},
        asked,
        {Kind::StopMusic, ""},
        {Kind::PauseAllEffects, ""},
    };
    EXPECT_TRUE(playing);
    EXPECT_EQ(audio_->calls(), expected);
    EXPECT_FLOAT_EQ(audio_->getBackgroundMusicVolume(), 0.5f);
}

TEST_F(AudioEngineTest, TheDirectorsEndClosesTheMixerAndTheNextSoundReopensIt) {
    put("tone.wav", 2.0);
    const unsigned int id = audio_->playEffect("tone.wav");
    ASSERT_TRUE(audio_->isOpen());
    director_->end();
    // The frame after end() is stepped by hand with no time passing, and the mixer is checked only
    // after it. With 2 s of sound, the stopped state below comes from the closing and not from the
    // sound running out.
    director_->stepFrame(0.f);
    EXPECT_FALSE(audio_->isOpen());
    EXPECT_EQ(audio_->effectState(id), AudioState::Stopped);
    // The id comes from before the closing; stopping it must neither fail nor open the mixer
    // again, which only a new sound does.
    audio_->stopEffect(id);
    audio_->stopAllEffects();
    EXPECT_FALSE(audio_->isOpen()) << "stopping opens nothing";
    EXPECT_EQ(audio_->effectState(audio_->playEffect("tone.wav")), AudioState::Playing);
}

}  // namespace
