// The audio service over the engine's audio on SDL's dummy driver, frames driven on a manual
// clock, the saved items in a folder of the test's own.
#include "services/CommonAudio.h"

#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "fixtures/engine/SoundFiles.h"
#include "fortara/managers/PreferencesFixture.h"
#include "services/AudioFactory.h"
#include "services/ServiceLocator.h"

namespace fortara_test {
namespace {

using engine::AudioCall;
using engine::AudioState;
using fortara::BackgroundMusic;
using fortara::CommonAudio;
using fortara::SoundEffect;
using Kind = engine::AudioCall::Kind;
using Calls = std::vector<AudioCall>;

// The random gain of one draw, as the game's sound design fixes it.
float randomGain(std::uint32_t draw) { return 0.9f + (static_cast<float>(draw) * (1.f / 4294967296.f)) * 0.3f; }

// Builds the record the engine keeps of a volume change. The volume travels in the gain field, and
// the other fields keep their defaults so that whole records can be compared.
AudioCall musicVolume(float volume) {
    AudioCall call{Kind::SetMusicVolume, ""};
    call.gain = volume;
    return call;
}
AudioCall playMusic(const char* file, bool loop) { return {Kind::PlayMusic, file, loop}; }
// The engine also records the question whether music is playing, together with the answer it gave,
// so tests can see that the service asked before it started a track.
AudioCall isPlaying(bool answer) {
    AudioCall call{Kind::IsMusicPlaying, ""};
    call.answer = answer;
    return call;
}
AudioCall plain(Kind kind) { return {kind, ""}; }
// The expected record of a stop, which names the play by its id and leaves the file empty. Inside
// the tests, audio_->stopEffect is the service's own method.
AudioCall stopEffect(unsigned int id) {
    AudioCall call{Kind::StopEffect, ""};
    call.soundId = id;
    return call;
}

// Runs a CommonAudio over the real engine object and judges it by two things: the list of calls
// the engine recorded, and the state the engine reports for each sound. The engine is a singleton,
// so whatever a test changes in it is undone in TearDown.
class CommonAudioTest : public PreferencesTest {
protected:
    void SetUp() override {
        PreferencesTest::SetUp();
        launch();
        // Only error lines are kept, which lets a test count failed loads. The sink captures this
        // fixture, so TearDown has to remove it.
        engine::setLogSink([this](bool isError, const std::string& line) {
            if (isError) {
                engineErrors_.push_back(line);
            }
        });
        sounds_ = folder_ / "sounds";
        std::filesystem::create_directories(sounds_);
        // With this folder as the only search path, a file not written below, such as bonus.mp3,
        // cannot be loaded.
        engine::FileUtils::getInstance()->setSearchPaths({sounds_.string()});
        // Long enough to be still playing when a test looks; the menu music is short so that
        // looping shows.
        for (const auto& [file, seconds] : std::vector<std::pair<const char*, double>>{
                 {"explosion.mp3", 2.0}, {"steel.mp3", 2.0}, {"brick.mp3", 2.0}, {"menulayer.mp3", 0.3},
                 {"gameover.mp3", 2.0}, {"background.wav", 2.0}, {"gamestart.mp3", 2.0}}) {
            // The temporary stream closes at the end of the statement, so the file is complete
            // before the engine opens it.
            std::ofstream(sounds_ / file, std::ios::binary) << engine::testing::soundBytes(file, seconds);
        }
        // The output is chosen before the service exists, because its constructor already talks to
        // the engine.
        engineAudio().setOutput(engine::AudioEngine::Output::Dummy);
        audio_ = std::make_unique<CommonAudio>();
        // Drops the volume call made by the constructor, so each test starts with an empty record.
        engineAudio().clearCalls();
    }
    void TearDown() override {
        // The service goes first, while the engine it uses is still running.
        audio_.reset();
        engineAudio().end();
        engineAudio().clearCalls();
        engine::setLogSink({});
        engine::FileUtils::getInstance()->setSearchPaths({});
        PreferencesTest::TearDown();
    }

    static engine::AudioEngine& engineAudio() { return *engine::AudioEngine::getInstance(); }
    // Returns a copy, so a result kept by a test does not change when more calls are recorded.
    static Calls calls() { return Calls(engineAudio().calls().begin(), engineAudio().calls().end()); }
    // Filters the record by kind and keeps the order, so the last element is the latest call of
    // that kind.
    static Calls callsOf(Kind kind) {
        Calls found;
        for (const AudioCall& call : engineAudio().calls()) {
            if (call.kind == kind) {
                found.push_back(call);
            }
        }
        return found;
    }
    // Writes the saved items directly instead of going through the service's setters, which would
    // also stop, pause or start sounds. The service follows such a change while it is running.
    static void setSaved(bool effectsOn, bool musicOn) {
        qv::set<fortara::saved::SoundOn>(effectsOn);
        qv::set<fortara::saved::MusicOn>(musicOn);
    }

    std::filesystem::path sounds_;
    std::unique_ptr<CommonAudio> audio_;
    std::vector<std::string> engineErrors_;
};

// ---- the effect queue

TEST_F(CommonAudioTest, ABurstIsHeardOneEffectAFrameEachAtItsOwnGain) {
    // A copy of the engine's generator. Drawing from it predicts the gains without advancing the
    // real one.
    std::mt19937 expected = engine::randomEngine();
    for (int i = 0; i < 3; ++i) {
        // 0 means the request was accepted. While effects are off the same call answers -1.
        EXPECT_EQ(audio_->playSoundEffect(SoundEffect::Explosion), 0);
    }
    EXPECT_TRUE(calls().empty()) << "nothing plays when asked";

    std::vector<unsigned int> ids;
    for (int frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE(frame);
        // The loop variable hides the method of the same name, hence the explicit this.
        this->frame();
        const Calls plays = callsOf(Kind::PlayEffect);
        // Also guards the call to back() below, which needs at least one play.
        ASSERT_EQ(plays.size(), static_cast<std::size_t>(frame)) << "one more each frame";
        const AudioCall& play = plays.back();
        EXPECT_EQ(play.file, "explosion.mp3");
        EXPECT_FALSE(play.loop);
        EXPECT_EQ(play.pitch, 1.f);
        EXPECT_EQ(play.pan, 0.f);
        // Exact equality holds because the copy is drawn once a frame, in step with the real
        // generator. A draw of 2147483648 is half the range and gives 0.9 + 0.5 * 0.3 = 1.05.
        EXPECT_EQ(play.gain, randomGain(expected()));
        EXPECT_GE(play.gain, 0.9f);
        // The bound is inclusive: the highest draw, 4294967295, rounds to 4294967296 as a float,
        // so the random part can be the full 0.3.
        EXPECT_LE(play.gain, 1.2f);
        EXPECT_EQ(engineAudio().effectState(play.soundId), AudioState::Playing);
        ids.push_back(play.soundId);
    }
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
    frame();
    EXPECT_EQ(callsOf(Kind::PlayEffect).size(), 3u) << "the queue is empty";
    // Comparing the whole state of the generators shows a surplus draw even when no sound came of
    // it.
    EXPECT_EQ(engine::randomEngine(), expected) << "one draw per played effect, none for an empty queue";
    EXPECT_TRUE(engineErrors_.empty());
}

TEST_F(CommonAudioTest, FixedGainsStillDrawAndNumbersOutsideTheTablePlayNothing) {
    const struct {
        // A raw number, so that values outside the table such as 23, -1 and INT_MAX can be cast
        // and passed in.
        std::int32_t effect;
        const char* file;  // nullptr: nothing plays
        float gain;        // < 0: the random gain
    } cases[] = {
        {2, "brick.mp3", 0.1f},     {6, "move.mp3", 0.1f},         {8, "steel.mp3", 0.35f},
        {9, "warning.mp3", 1.0f},   {0, "bonus.mp3", -1.f},        {12, "fire-boss-1.wav", -1.f},
        {21, "damage_tank.mp3", -1.f}, {22, "bullet-hit-boss-body.mp3", -1.f},
        {23, nullptr, 0.f},         {-1, nullptr, 0.f},            {INT_MAX, nullptr, 0.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.effect);
        engineAudio().clearCalls();
        // This copy serves twice: its first draw predicts the gain, and its state afterwards is
        // what the real generator must reach.
        std::mt19937 advanced = engine::randomEngine();
        const std::uint32_t draw = advanced();
        audio_->playSoundEffect(static_cast<SoundEffect>(c.effect));
        frame();
        // One draw is used even when the gain is fixed or the number has no file, so the random
        // sequence does not depend on which effects were asked for.
        EXPECT_EQ(engine::randomEngine(), advanced) << "exactly one draw";
        // An unknown number is taken off the queue like any other, so it cannot block the effects
        // behind it.
        EXPECT_EQ(audio_->queuedEffectCount(), 0u);
        const Calls plays = callsOf(Kind::PlayEffect);
        if (c.file == nullptr) {
            EXPECT_TRUE(plays.empty());
            continue;
        }
        // SetUp does not write files such as move.mp3, yet the request is still recorded with its
        // name and gain.
        ASSERT_EQ(plays.size(), 1u);
        EXPECT_EQ(plays[0].file, c.file);
        EXPECT_EQ(plays[0].gain, c.gain < 0.f ? randomGain(draw) : c.gain);
    }
}

TEST_F(CommonAudioTest, TheStepRunsBeforeEveryNodesUpdate) {
    // An update at the priority just above the service's, scheduled before the service
    // existed, still finds this frame's effect started.
    audio_.reset();
    // Only the address matters here: it is the key under which the scheduler files this update.
    int target = 0;
    // 99 is no possible count in this test, so a callback that did not run cannot pass for a
    // correct one.
    std::size_t playsSeen = 99;
    director_->getScheduler()->scheduleUpdate(&target, engine::kPrioritySystem + 2, false, [&](float) {
        playsSeen = callsOf(Kind::PlayEffect).size();
    });
    audio_ = std::make_unique<CommonAudio>();
    audio_->playSoundEffect(SoundEffect::Brick);
    frame();
    // The callback refers to local variables, so it must not stay scheduled once the test returns.
    director_->getScheduler()->unscheduleUpdate(&target);
    EXPECT_EQ(playsSeen, 1u);
}

TEST_F(CommonAudioTest, DestructionUnschedulesTheStep) {
    audio_->playSoundEffect(SoundEffect::Brick);
    // Kept only as a key for asking the scheduler; the object is destroyed on the next line and
    // must not be used through it.
    CommonAudio* gone = audio_.get();
    audio_.reset();
    EXPECT_FALSE(director_->getScheduler()->isUpdateScheduled(gone));
    // A step left behind would run on the destroyed service in this frame, or play the effect that
    // was still queued.
    frame();
    EXPECT_TRUE(callsOf(Kind::PlayEffect).empty());
}

// ---- effects switched off

TEST_F(CommonAudioTest, EffectsOffQueueNothingStopWhatPlaysAndDropWhatWaits) {
    audio_->playSoundEffect(SoundEffect::Explosion);
    frame();
    const unsigned int playing = callsOf(Kind::PlayEffect).at(0).soundId;
    ASSERT_EQ(engineAudio().effectState(playing), AudioState::Playing);
    // No frame runs after these two requests, so both are still waiting when effects are switched
    // off.
    audio_->playSoundEffect(SoundEffect::Steel);
    audio_->playSoundEffect(SoundEffect::Brick);

    engineAudio().clearCalls();
    audio_->setSoundEffectEnabled(false);
    EXPECT_FALSE(audio_->isSoundEffectEnabled());
    EXPECT_FALSE(qv::get<fortara::saved::SoundOn>()) << "kept in saved item 0";
    // Sounding effects are stopped, not paused, so switching effects on again has nothing to bring
    // back.
    EXPECT_EQ(calls(), Calls{plain(Kind::StopAllEffects)});
    EXPECT_EQ(engineAudio().effectState(playing), AudioState::Stopped) << "at once";

    EXPECT_EQ(audio_->playSoundEffect(SoundEffect::Explosion), -1);
    EXPECT_EQ(audio_->queuedEffectCount(), 2u) << "nothing more queued; the two waiting stay";
    // Taken after the first effect was played, so the state must stay the same through both
    // dropped effects.
    const std::mt19937 before = engine::randomEngine();
    // Dropping goes at the same pace as playing, one entry a frame: 2 waiting, then 1, then 0.
    frame();
    EXPECT_EQ(audio_->queuedEffectCount(), 1u);
    frame();
    EXPECT_EQ(audio_->queuedEffectCount(), 0u);
    EXPECT_EQ(calls(), Calls{plain(Kind::StopAllEffects)}) << "dropped unplayed";
    EXPECT_EQ(engine::randomEngine(), before) << "a dropped effect draws nothing";

    // The list is still the single stop from before, which shows that the resume did not reach the
    // engine.
    audio_->resumeAllSoundEffects();
    EXPECT_EQ(calls(), Calls{plain(Kind::StopAllEffects)}) << "no resume while off";

    audio_->setSoundEffectEnabled(true);
    audio_->playSoundEffect(SoundEffect::Brick);
    frame();
    EXPECT_EQ(callsOf(Kind::PlayEffect).size(), 1u);
}

TEST_F(CommonAudioTest, StoppingAnEffectStopsOnlyItsLastPlay) {
    audio_->playSoundEffect(SoundEffect::Steel);
    frame();
    // The second request comes after a frame, so the two plays start in different frames and get
    // ids of their own.
    audio_->playSoundEffect(SoundEffect::Steel);
    frame();
    const Calls clicks = callsOf(Kind::PlayEffect);
    ASSERT_EQ(clicks.size(), 2u);
    engineAudio().clearCalls();

    // Stopping by effect uses the id of its latest play, so the first Steel keeps sounding.
    audio_->stopEffect(SoundEffect::Steel);
    audio_->stopEffect(SoundEffect::Warning);
    EXPECT_EQ(calls(), (Calls{stopEffect(clicks[1].soundId), stopEffect(0)})) << "never played: id 0";
    EXPECT_EQ(engineAudio().effectState(clicks[0].soundId), AudioState::Playing);
    EXPECT_EQ(engineAudio().effectState(clicks[1].soundId), AudioState::Stopped);

    // The overload with a number takes the id of one play, which reaches the older sound that the
    // other overload has left behind.
    audio_->stopEffect(static_cast<int>(clicks[0].soundId));
    EXPECT_EQ(engineAudio().effectState(clicks[0].soundId), AudioState::Stopped);
}

// ---- music

TEST_F(CommonAudioTest, MusicRequestsByWhatIsOnAndWhatPlays) {
    android::ScopedLogCapture capture(false);
    // Each case gives the two starting conditions, the request, and what must follow: the engine
    // calls in order, the track remembered, whether the service counts it as started, and the
    // error lines logged.
    const struct {
        const char* name;
        bool musicOn;
        bool menuPlaying;  // the engine already plays "menulayer.mp3"
        BackgroundMusic music;
        bool loop;
        Calls engineCalls;
        BackgroundMusic current;
        bool started;
        std::size_t assertionLines;
    } cases[] = {
        {"none changes nothing", true, false, BackgroundMusic::None, true, {}, BackgroundMusic::None, false, 0},
        {"none while off", false, false, BackgroundMusic::None, false, {}, BackgroundMusic::None, false, 0},
        {"menu", true, false, BackgroundMusic::MenuLayer, true,
         {isPlaying(false), musicVolume(0.5f), playMusic("menulayer.mp3", true)}, BackgroundMusic::MenuLayer, true, 0},
        {"background", true, false, BackgroundMusic::Background, false,
         {isPlaying(false), musicVolume(0.1f), playMusic("background.wav", false)}, BackgroundMusic::Background,
         true, 0},
        {"game start", true, false, BackgroundMusic::GameStart, true,
         {isPlaying(false), musicVolume(0.1f), playMusic("gamestart.mp3", true)}, BackgroundMusic::GameStart, true,
         0},
        {"a playing track stays", true, true, BackgroundMusic::GameOver, false, {isPlaying(true)},
         BackgroundMusic::GameOver, true, 0},
        {"off remembers only", false, false, BackgroundMusic::MenuLayer, true, {}, BackgroundMusic::MenuLayer, false,
         0},
        {"off with music playing", false, true, BackgroundMusic::GameOver, false, {}, BackgroundMusic::GameOver,
         false, 0},
        {"above the table", true, false, static_cast<BackgroundMusic>(4), true,
         {isPlaying(false), musicVolume(1.f), playMusic("", true)}, static_cast<BackgroundMusic>(4), true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new service forgets the track of the previous case, but the engine is shared and would
        // keep playing, so its music is stopped separately.
        audio_.reset();
        engineAudio().stopBackgroundMusic();
        setSaved(true, c.musicOn);
        audio_ = std::make_unique<CommonAudio>();
        if (c.menuPlaying) {
            // Started directly on the engine, so the service learns of it only by asking.
            engineAudio().playBackgroundMusic("menulayer.mp3", true);
        }
        // Removes the calls of the preparation, among them the volume set by the new service.
        engineAudio().clearCalls();
        capture.clear();

        audio_->playBackgroundMusic(c.music, c.loop);
        EXPECT_EQ(calls(), c.engineCalls);
        // The requested track is remembered even when it is not played: with the menu music
        // running, GameOver becomes the current track although the engine keeps its file.
        EXPECT_EQ(audio_->currentMusic(), c.current);
        // Finding some track already playing counts as started, whereas a request made while music
        // is off does not.
        EXPECT_EQ(audio_->isMusicStarted(), c.started);
        // A number above the table logs one error line and still goes on, with full volume and an
        // empty file name.
        EXPECT_EQ(capture.entries(ANDROID_LOG_ERROR, "qvkit").size(), c.assertionLines);
        if (c.menuPlaying) {
            EXPECT_EQ(engineAudio().musicFile(), "menulayer.mp3") << "nothing audible changed";
            EXPECT_EQ(engineAudio().musicState(), AudioState::Playing);
        }
    }
}

TEST_F(CommonAudioTest, AfterAStopTheNextTrackPlays) {
    audio_->playBackgroundMusic(BackgroundMusic::MenuLayer, true);
    // The engine answers that music is playing, so this request changes only the remembered track,
    // and the menu file stays.
    audio_->playBackgroundMusic(BackgroundMusic::GameOver, false);
    ASSERT_EQ(engineAudio().musicFile(), "menulayer.mp3");
    engineAudio().clearCalls();

    audio_->stopBackgroundMusic();
    // The same request as before the stop now gets the answer false, so it goes on to set the
    // volume and play the file.
    audio_->playBackgroundMusic(BackgroundMusic::GameOver, false);
    EXPECT_EQ(calls(), (Calls{{Kind::StopMusic, ""}, isPlaying(false), musicVolume(1.f),
                              playMusic("gameover.mp3", false)}));
    EXPECT_EQ(engineAudio().musicState(), AudioState::Playing);
    EXPECT_FLOAT_EQ(engineAudio().getBackgroundMusicVolume(), 1.f);
}

TEST_F(CommonAudioTest, MusicSwitchedOnPlaysTheRememberedTrackAsItWasAskedFor) {
    setSaved(true, false);
    // With music off the engine is not even asked; the service keeps the track and its loop flag
    // for later.
    audio_->playBackgroundMusic(BackgroundMusic::MenuLayer, true);
    EXPECT_TRUE(calls().empty());

    // The remembered request is carried out now, with loop still true.
    audio_->setBackgroundMusicEnabled(true);
    EXPECT_TRUE(qv::get<fortara::saved::MusicOn>()) << "kept in saved item 1";
    EXPECT_EQ(calls(), (Calls{isPlaying(false), musicVolume(0.5f), playMusic("menulayer.mp3", true)}));
    EXPECT_TRUE(audio_->isMusicStarted());
    // The track lasts 0.3 s: looping, it is still playing well after its end.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_EQ(engineAudio().musicState(), AudioState::Playing) << "the menu fell silent after one play";

    engineAudio().clearCalls();
    // Switching off pauses the track instead of stopping it, which is what makes the resume below
    // possible.
    audio_->setBackgroundMusicEnabled(false);
    EXPECT_EQ(calls(), Calls{plain(Kind::PauseMusic)});
    EXPECT_EQ(engineAudio().musicState(), AudioState::Paused);
    audio_->setBackgroundMusicEnabled(true);
    // The record was not cleared in between, so the earlier pause comes first. There is no new
    // volume or play call, because the service still counts the track as started.
    EXPECT_EQ(calls(), (Calls{plain(Kind::PauseMusic), plain(Kind::ResumeMusic)})) << "a started track resumes";
    EXPECT_EQ(engineAudio().musicState(), AudioState::Playing);
}

TEST_F(CommonAudioTest, MusicSwitchedOnWithNothingRememberedPlaysNothing) {
    setSaved(true, false);
    // No track was requested before, so there is no file to play, and switching music on only
    // changes the saved item.
    audio_->setBackgroundMusicEnabled(true);
    EXPECT_TRUE(calls().empty());
    EXPECT_FALSE(audio_->isMusicStarted());
}

TEST_F(CommonAudioTest, ResumeOfMusicOnlyWhileMusicIsOn) {
    setSaved(true, false);
    // Leaves no trace in the record, because music is off.
    audio_->resumeBackgroundMusic();
    // Pausing is not tied to the setting and reaches the engine even while music is off.
    audio_->pauseBackgroundMusic();
    EXPECT_EQ(calls(), Calls{plain(Kind::PauseMusic)});
}

// ---- background and foreground

TEST_F(CommonAudioTest, PauseAndResumeEachUnderItsOnTest) {
    const struct {
        bool effectsOn;
        bool musicOn;
        Calls resumed;
    } cases[] = {
        {true, true, {plain(Kind::ResumeMusic), plain(Kind::ResumeAllEffects)}},
        {true, false, {plain(Kind::ResumeAllEffects)}},
        {false, true, {plain(Kind::ResumeMusic)}},
        {false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("effects ") + (c.effectsOn ? "on" : "off") + ", music " + (c.musicOn ? "on" : "off"));
        setSaved(c.effectsOn, c.musicOn);
        engineAudio().clearCalls();
        // Pausing is the same in all four cases, music first and then effects; only resuming looks
        // at the two settings, each on its own.
        audio_->pause();
        EXPECT_EQ(calls(), (Calls{plain(Kind::PauseMusic), plain(Kind::PauseAllEffects)}));
        engineAudio().clearCalls();
        audio_->resume();
        EXPECT_EQ(calls(), c.resumed);
    }
}

TEST_F(CommonAudioTest, ThePausedSoundsAreHeardAgainAfterResume) {
    audio_->playBackgroundMusic(BackgroundMusic::GameOver, true);
    audio_->playSoundEffect(SoundEffect::Explosion);
    frame();
    // at(0) throws if the effect did not play, so the test does not go on with a wrong id.
    const unsigned int effect = callsOf(Kind::PlayEffect).at(0).soundId;
    audio_->pause();
    // Checks the state of the sounds themselves, where the test before it checks only which calls
    // were made.
    EXPECT_EQ(engineAudio().musicState(), AudioState::Paused);
    EXPECT_EQ(engineAudio().effectState(effect), AudioState::Paused);
    audio_->resume();
    EXPECT_EQ(engineAudio().musicState(), AudioState::Playing);
    EXPECT_EQ(engineAudio().effectState(effect), AudioState::Playing);
}

// ---- loading and registration

TEST_F(CommonAudioTest, PreloadsGoToTheEngineInOrderAndTheFactoryMakesTheService) {
    audio_->preloadEffects({"bonus.mp3", "brick.mp3", "explosion.mp3"});
    audio_->preloadBackgroundMusics({"background.wav", "gameover.mp3"});
    EXPECT_EQ(calls(), (Calls{{Kind::PreloadEffect, "bonus.mp3"},
                              {Kind::PreloadEffect, "brick.mp3"},
                              {Kind::PreloadEffect, "explosion.mp3"},
                              {Kind::PreloadMusic, "background.wav"},
                              {Kind::PreloadMusic, "gameover.mp3"}}));
    // The other four files were written by SetUp. A missing file is reported but does not end the
    // list, since brick.mp3 comes after it.
    EXPECT_EQ(engineErrors_.size(), 1u) << "only the missing bonus.mp3";

    // The fixture's own service goes first, so that only the factory's service is scheduled and
    // its constructor calls stand alone in the record.
    audio_.reset();
    engineAudio().clearCalls();
    fortara::ServiceLocator::registerAudio(fortara::AudioFactory::create(fortara::AudioFactory::Type::Common));
    // An ASSERT, because the service is used through the locator below and a null pointer would
    // crash there.
    ASSERT_NE(dynamic_cast<CommonAudio*>(fortara::ServiceLocator::getAudio()), nullptr);
    EXPECT_EQ(calls(), Calls{musicVolume(1.f)}) << "made at full music volume";
    fortara::ServiceLocator::getAudio()->playSoundEffect(SoundEffect::Brick);
    frame();
    EXPECT_EQ(callsOf(Kind::PlayEffect).size(), 1u) << "its step is scheduled";
    // The locator holds this service, not audio_, so the reset in TearDown does not reach it and
    // it has to be removed here.
    fortara::ServiceLocator::deregisterAudio();
}

}  // namespace
}  // namespace fortara_test
