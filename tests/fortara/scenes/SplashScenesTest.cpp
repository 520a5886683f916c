// The logo and loading scenes on a manual clock at 60 frames per second over the generated
// sheets and sounds: the texture queue one request at a time, the step and minimum-time rules
// as a frame table, the six start-up steps' effects in both editions, the build text, and the
// start-up cases that must not stop the game (no layout, no logo, a last texture that comes
// after the scene has gone).
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/director/Transition.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Text.h"
#include "fortara/scenes/FrameScenesFixture.h"
#include "scenes/GameSplashLayer.h"
#include "scenes/InstantGameLayer.h"
#include "sprites/Game.h"
#include "scenes/MenuLayer.h"
#include "services/MultiAdsSDK.h"
#include "services/MultiAnalytics.h"

namespace fortara_test {
namespace {

using fortara::CompanySplashLayer;
using fortara::GameSplashLayer;

// Keeps the name of every event bundle it hears, tagged with its own number.
class RecordingAnalytics : public fortara::AnalyticsInterface {
public:
    // The list is borrowed from the fixture, so it must outlive every recorder built on it. Two
    // recorders can share one list, which is how the order between back-ends becomes visible.
    RecordingAnalytics(int id, std::vector<std::string>& heard) : id_(id), heard_(heard) {}
    void trackScreen(const std::string&) const override {}
    void trackEvent(const std::string&, const std::string&, const std::string&, float) const override {}
    // What is stored is the recorder's number, not anything from the bundle. A list of "0", "1"
    // therefore says that back-end 0 heard an event and then back-end 1 did.
    void trackEvent(const fortara::Bundle&) override { heard_.push_back(std::to_string(id_)); }
    void trackGameStart(const std::string&, const std::string&) const override {}
    void trackGameEnd(const std::string&, const std::string&, std::int32_t) const override {}
    void trackConversion(const std::string&) const override {}
    void setUserProperty(const std::string&, const std::string&) const override {}

private:
    int id_;
    std::vector<std::string>& heard_;
};

class SplashScenesTest : public FrameScenesTest {
protected:
    // The real steps are copied before any test can replace them, because the step list is shared
    // by all layers. The analytics factory is swapped for one that notes the type asked for and
    // returns a recorder with that same number, so made_ shows what was built and heard_ what was
    // told.
    void SetUp() override {
        FrameScenesTest::SetUp();
        ASSERT_TRUE(loadSheet("ui-sheet"));
        realSteps_ = GameSplashLayer::startupSteps();
        GameSplashLayer::setAnalyticsFactoryForTesting([this](fortara::AnalyticsFactory::Type type) {
            made_.push_back(static_cast<int>(type));
            return std::make_unique<RecordingAnalytics>(static_cast<int>(type), heard_);
        });
    }
    // The spy steps and the factory both capture this fixture. They have to be taken out of the
    // shared places here, or a later test would call into a fixture that no longer exists.
    void TearDown() override {
        GameSplashLayer::startupSteps() = realSteps_;
        GameSplashLayer::setAnalyticsFactoryForTesting(nullptr);
        FrameScenesTest::TearDown();
    }

    // Six steps that note the frame they run in.
    void spySteps() {
        // Taken by reference, so the assignments change the shared list itself. It has to happen
        // before the scene reaches its steps; frameTable calls it before showLoading for that
        // reason.
        auto& steps = GameSplashLayer::startupSteps();
        for (std::size_t i = 0; i < steps.size(); ++i) {
            // The index is captured by value, while frame_ is read through the fixture when the
            // step runs. A step run by the scene in frame 35 as the third one is thus noted as {2,
            // 35}.
            steps[i] = [this, i] { stepFrames_.push_back({static_cast<int>(i), frame_}); };
        }
    }
    // Runs the loading scene and enters it (its per-frame steps begin with frame 1).
    GameSplashLayer* showLoading() {
        engine::Scene* scene = GameSplashLayer::scene();
        director_->runWithScene(scene);
        // The cast gives null when the scene has no such child, so callers assert the result
        // before they use it.
        auto* layer = dynamic_cast<GameSplashLayer*>(scene->getChildByTag(GameSplashLayer::kRootTag));
        // Held, so the first request cannot come back inside the frame that made it.
        cache()->holdLoaderForTesting(true);
        // A step of zero seconds enters the scene without using up any of its time, so the minimum
        // time is counted from frame 1 of run.
        director_->stepFrame(0.f);  // enters; the first request
        return layer;
    }
    // True just while the transition is the running scene. Once it has ended the next scene runs
    // and this is false again, so it has to be asked during the transition.
    bool left() const { return dynamic_cast<engine::TransitionProgressOutIn*>(director_->getRunningScene()); }

    // A frame number of -1 means that the event was not seen within the limit. The comparisons in
    // the tests rely on this: a leaveFrame above 0 proves that the scene did leave.
    struct Run {
        int lastRequestFrame = -1;
        int doneFrame = -1;
        int leaveFrame = -1;
        std::size_t mostPending = 0;
        bool tableOrder = true;
    };
    // Steps frames until the scene leaves (at most `limit`); the loader is held until `holdUntil`.
    Run run(GameSplashLayer* layer, int holdUntil, int limit = 600) {
        Run result;
        // The counter is the fixture's own, because the spy steps read it while the frame runs.
        // The loop ends after the frame in which the scene opens the next one.
        for (frame_ = 1; frame_ <= limit && result.leaveFrame < 0; ++frame_) {
            // A request made in a frame comes back in the next one, once the loader may take it.
            cache()->holdLoaderForTesting(frame_ < holdUntil);
            cache()->waitForLoaderForTesting();
            // The size is taken before the frame so that the change to empty can be told from a
            // queue that was empty already.
            const std::size_t before = layer->getTextureQueue().size();
            frame();
            const auto& queue = layer->getTextureQueue();
            // Sampled after the frame, when the request made in it is counted too. A value of 2
            // would mean that a request went out before the one ahead of it had come back.
            result.mostPending = std::max(result.mostPending, cache()->getPendingAsyncCount());
            // The queue is used up from the front, so with n names left its front must be the
            // table's entry at count minus n. With one left, that is the last entry, at
            // kTextureCount - 1.
            if (!queue.empty() && queue.front() != GameSplashLayer::kTextures[GameSplashLayer::kTextureCount - queue.size()]) {
                result.tableOrder = false;
            }
            // Holds in a single frame, the one that takes the last name off the queue. The texture
            // itself is still on its way then; the step intervals are measured from this frame.
            if (before > 0 && queue.empty()) {
                result.lastRequestFrame = frame_;
            }
            if (layer->isDone() && result.doneFrame < 0) {
                result.doneFrame = frame_;
            }
            // Read in the same pass as the done flag, so both can be noted with the same frame
            // number. The case that leaves with the done flag depends on that.
            if (layer->isOpened()) {
                result.leaveFrame = frame_;
            }
        }
        return result;
    }
    // Looks at error entries alone and counts entries, not occurrences: a line that holds the text
    // twice still adds one.
    static int count(const android::ScopedLogCapture& capture, const std::string& part) {
        int n = 0;
        for (const auto& entry : capture.entries(ANDROID_LOG_ERROR)) {
            n += entry.text.find(part) != std::string::npos;
        }
        return n;
    }

    struct FrameCase {
        int holdUntil;  // the loader takes no request before this frame
        // True when the minimum time is already over at the moment the layer is done, so that the
        // done flag alone decides when it leaves.
        bool leavesWithDone;
    };
    void logo(bool withLogo);
    void frameTable(const FrameCase& c);
    void withoutLayout(const char* file);

    // The step list as it was before the test, used both to restore it and to call the real steps
    // directly.
    std::vector<GameSplashLayer::Step> realSteps_;
    std::vector<std::pair<int, int>> stepFrames_;  // step, frame
    std::vector<int> made_;
    std::vector<std::string> heard_;
    int frame_ = 0;
};

TEST_F(SplashScenesTest, TheLogoGivesWayToTheLoadingSceneAfterOneSecond) { logo(true); }
TEST_F(SplashScenesTest, WithoutTheLogoFrameTheLogoSceneStillMovesOn) { logo(false); }

void SplashScenesTest::logo(bool withLogo) {
    {
        android::ScopedLogCapture capture(false);
        if (!withLogo) {
            // The frame has to go before the scene is created, since the layer looks for it while
            // it is being built. The missing frame must cost one error and the sprite, not the
            // scene.
            engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName(CompanySplashLayer::kLogoFrame);
        }
        engine::Scene* logo = CompanySplashLayer::scene();
        director_->runWithScene(logo);
        director_->stepFrame(0.f);
        auto* layer = logo->getChildren().at(0);
        EXPECT_EQ(layer->getChildrenCount(), withLogo ? 1u : 0u);
        EXPECT_EQ(count(capture, "company-logo.png"), withLogo ? 0 : 1);
        int leftAt = -1;
        // 70 frames are about 1.17 s, enough to see a leave that is due at 1 s and to stop if none
        // comes.
        for (int i = 1; i <= 70 && leftAt < 0; ++i) {
            frame();
            if (left()) {
                leftAt = i;
            }
        }
        // One second is 60 frames. One frame either way is allowed, because the sum of sixty float
        // steps can land just under or just over 1.
        EXPECT_GE(leftAt, 59);
        EXPECT_LE(leftAt, 61) << "after 1.0 s";
        auto* transition = dynamic_cast<engine::TransitionProgressOutIn*>(director_->getRunningScene());
        ASSERT_NE(transition, nullptr);
        EXPECT_FLOAT_EQ(transition->getDuration(), 0.5f);
        EXPECT_NE(dynamic_cast<GameSplashLayer*>(transition->getInScene()->getChildByTag(255)), nullptr);
    }
}

// The frame table: requests one at a time in table order, one step per interval, and the
// minimum time against the done flag.
TEST_F(SplashScenesTest, TexturesWithinHalfASecondStillStayTheMinimumTime) {
    // A hold until frame 0 means that the loader is free from frame 1 on, so the textures are
    // through long before the minimum time is.
    frameTable({0, false});
}
TEST_F(SplashScenesTest, TexturesAfterTheMinimumTimeLeaveWithTheDoneFlag) {
    // The loader is held until frame 170, about 2.83 s, which is past the 150 frames of the
    // minimum time. Whatever happens afterwards, the minimum can no longer delay the leave.
    frameTable({170, true});
}

void SplashScenesTest::frameTable(const FrameCase& c) {
    {
        stepFrames_.clear();
        spySteps();
        GameSplashLayer* layer = showLoading();
        ASSERT_NE(layer, nullptr);
        // One name is already off the queue, since the first request was made while the scene
        // entered. The check needs the loader held in showLoading, or a quick texture could have
        // let a second request out.
        EXPECT_EQ(layer->getTextureQueue().size(), 20u) << "the first request when the enter transition finished";
        const Run r = run(layer, c.holdUntil);
        EXPECT_LE(r.mostPending, 1u);
        EXPECT_TRUE(r.tableOrder);
        ASSERT_EQ(stepFrames_.size(), 6u);
        // The interval is measured in frames from this run rather than fixed, and the later steps
        // are then held to it. At 60 frames per second 13 frames pass: 13/60 is 0.217 s, above
        // 0.2, and 12/60 is within the small slack for float sums.
        const int interval = stepFrames_[0].second - r.lastRequestFrame;
        EXPECT_GT(interval * engine::testing::kFrame, 0.2f);
        EXPECT_LT((interval - 1) * engine::testing::kFrame, 0.2f + 1e-4f) << "the first frame past 0.2 s";
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(stepFrames_[i].first, i);
            // With an interval of 13 and the last request in frame 20, the steps fall in frames
            // 33, 46, 59, 72, 85 and 98.
            EXPECT_EQ(stepFrames_[i].second, r.lastRequestFrame + (i + 1) * interval) << "step " << i;
        }
        // Done comes one interval after the sixth step, hence seven. In the example above that is
        // 20 + 7 * 13 = 111, still short of frame 150, so the scene has to stay.
        EXPECT_EQ(r.doneFrame, r.lastRequestFrame + 7 * interval);
        if (c.leavesWithDone) {
            EXPECT_EQ(r.leaveFrame, r.doneFrame) << "seven intervals after the last request";
        } else {
            EXPECT_LT(r.lastRequestFrame, 30);
            EXPECT_GT(r.leaveFrame, r.doneFrame);
            // 2.5 s at 60 frames per second are 150 frames; the one frame more leaves room for
            // float rounding.
            EXPECT_GE(r.leaveFrame, 150) << "not before 2.5 s";
            EXPECT_LE(r.leaveFrame, 151);
        }
        // A second request to leave, in a later frame during the transition, changes nothing.
        frame();
        // Read after one more frame, when the director has made the transition its running scene.
        // The same pointer after the second call shows that no other transition took its place.
        engine::Scene* running = director_->getRunningScene();
        ASSERT_TRUE(left());
        layer->openNextScene();
        frame();
        EXPECT_EQ(director_->getRunningScene(), running);
    }
}

TEST_F(SplashScenesTest, APngEntryAddsNoSpriteFrames) {
    android::ScopedLogCapture capture(false);
    spySteps();
    GameSplashLayer* layer = showLoading();
    ASSERT_NE(layer, nullptr);
    run(layer, 0);
    // The entry is a picture without a frame list. Looking for a list beside it would leave an
    // error with this name, while the two sheets below must still have theirs loaded.
    EXPECT_EQ(count(capture, "terrain-classic.plist"), 0);
    EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("rank-sheet.plist"));
    EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("bonus-sheet.plist"));
}

TEST_F(SplashScenesTest, TheStepsInTheFullEdition) {
    // The saved real steps, called one by one without a loading scene, so each effect can be
    // checked right after its step.
    auto& steps = realSteps_;
    ASSERT_EQ(steps.size(), GameSplashLayer::kStepCount);
    // The first step builds its animation from frames in the cache, so the sheet has to be loaded
    // before it. Twelve frames at 0.1 s make 1.2 s, played once.
    ASSERT_TRUE(loadSheet("loading-sheet"));
    steps[0]();
    engine::Animation* animation = engine::AnimationCache::getInstance()->getAnimation("loading_animation");
    ASSERT_NE(animation, nullptr);
    ASSERT_EQ(animation->getFrames().size(), 12u);
    EXPECT_FLOAT_EQ(animation->getDelayPerUnit(), 0.1f);
    EXPECT_EQ(animation->getLoops(), 1u);
    EXPECT_EQ(animation->getFrames()[11]->getSpriteFrame(),
              engine::SpriteFrameCache::getInstance()->findSpriteFrame("loading-11.png"));

    steps[1]();
    EXPECT_EQ(made_, (std::vector<int>{0, 1})) << "the back-end that sends nothing, then Firebase";

    // Taking the audio service away first means that a service found after the step was put there
    // by the step. Clearing the calls does the same for the list of preloads.
    fortara::ServiceLocator::deregisterAudio();
    engine::AudioEngine::getInstance()->clearCalls();
    steps[2]();
    EXPECT_NE(fortara::ServiceLocator::getAudio(), nullptr);
    std::vector<std::string> preloads;
    for (const auto& call : engine::AudioEngine::getInstance()->calls()) {
        if (call.kind == engine::AudioCall::Kind::PreloadEffect || call.kind == engine::AudioCall::Kind::PreloadMusic) {
            // Keeps what follows the last slash. A name without a slash survives whole, because
            // find_last_of then gives npos and npos + 1 is 0.
            preloads.push_back(call.file.substr(call.file.find_last_of('/') + 1));
        }
    }
    EXPECT_EQ(preloads, (std::vector<std::string>{"bonus.mp3", "brick.mp3", "explosion.mp3", "fire.mp3", "move.mp3",
                                                  "score.mp3", "steel.mp3", "warning.mp3", "background.wav",
                                                  "gameover.mp3", "gamestart.mp3"}));
    steps[3]();
    steps[4]();
    EXPECT_NE(dynamic_cast<fortara::MultiAdsSDK*>(fortara::ServiceLocator::getAds()), nullptr)
        << "the full edition's ads back-end";
    steps[5]();
    EXPECT_EQ(fortara::ServiceLocator::getMessage(), nullptr);

    GameSplashLayer* layer = GameSplashLayer::create();
    layer->openNextScene();
    // The analytics step ran above, so its two recorders are the ones that hear this event.
    EXPECT_EQ(heard_, (std::vector<std::string>{"0", "1"})) << "the open event through both, in order";
    frame();
    auto* transition = dynamic_cast<engine::TransitionProgressOutIn*>(director_->getRunningScene());
    ASSERT_NE(transition, nullptr);
    EXPECT_NE(dynamic_cast<fortara::MenuLayer*>(transition->getInScene()->getChildByTag(255)), nullptr);
}

TEST_F(SplashScenesTest, TheInstantAppEditionSkipsAnalyticsAdsAndMessageAndOpensTheBattle) {
    // The edition is asked from the Java side, so the scripted answer has to be in place before
    // the steps run.
    javaSide().answer("Utils_isInstantApp", "true");
    for (std::size_t i : {1u, 4u, 5u}) {
        realSteps_[i]();
    }
    EXPECT_TRUE(made_.empty());
    EXPECT_EQ(fortara::ServiceLocator::getMessage(), nullptr);
    // A listener is registered by hand, because the skipped step left none of its own. Without it
    // an empty list would prove nothing about the open event.
    fortara::ServiceLocator::registerAnalytics(std::make_unique<RecordingAnalytics>(7, heard_));
    GameSplashLayer* layer = GameSplashLayer::create();
    layer->openNextScene();
    EXPECT_TRUE(heard_.empty()) << "no open event";
    frame();
    auto* transition = dynamic_cast<engine::TransitionProgressOutIn*>(director_->getRunningScene());
    ASSERT_NE(transition, nullptr);
    auto* battle = dynamic_cast<fortara::InstantGameLayer*>(transition->getInScene()->getChildByTag(255));
    ASSERT_NE(battle, nullptr);
    ASSERT_NE(battle->getGameWidget(), nullptr);
    EXPECT_EQ(battle->getGameWidget()->getLevelNo(), 1);
    EXPECT_EQ(battle->getGameWidget()->getGameMode(), fortara::GameMode::InstantApp);
}

TEST_F(SplashScenesTest, TheLayoutGivesLogoAndBuildText) {
    GameSplashLayer* layer = showLoading();
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->getLogoSprite(), nullptr);
    ASSERT_NE(layer->getBuildText(), nullptr);
    EXPECT_EQ(layer->getBuildText()->getString(), "2.7.1.58");
}

TEST_F(SplashScenesTest, WithoutItsLayoutFileTheLoadingSceneStillWorks) { withoutLayout(nullptr); }
TEST_F(SplashScenesTest, WithABrokenLayoutFileTheLoadingSceneStillWorks) { withoutLayout("{ broken"); }
TEST_F(SplashScenesTest, WithALayoutOfAnotherRootTheLoadingSceneStillWorks) {
    withoutLayout(R"({"root": {"class": "Layer", "properties": []}})");
}

void SplashScenesTest::withoutLayout(const char* file) {
    {
        android::ScopedLogCapture capture(false);
        if (file) {
            // The file has to be written before showLoading, as the layout is read while the scene
            // is built.
            writeOwnFile("interfaces/GameSplashLayer.ccbi", file);
        } else {
            writeOwnFile("interfaces/GameSplashLayer.ccbi", "");
            std::filesystem::remove(own_ / "interfaces/GameSplashLayer.ccbi");
            // Nothing of the build's resources: the textures fail too, which must not stop the queue.
            engine::FileUtils::getInstance()->setSearchPaths({own_.string() + "/"});
            // Paths found earlier may be remembered, so the cache is emptied after the search
            // paths change; otherwise files could still be found through their old paths.
            engine::FileUtils::getInstance()->purgeCachedEntries();
        }
        stepFrames_.clear();
        spySteps();
        GameSplashLayer* layer = showLoading();
        ASSERT_NE(layer, nullptr);
        // All three kinds of bad layout must end the same way: one error, a layer without logo and
        // build text, and a queue and steps that still run to the end.
        EXPECT_EQ(count(capture, "gave no loading layer"), 1);
        EXPECT_EQ(layer->getLogoSprite(), nullptr);
        EXPECT_EQ(layer->getBuildText(), nullptr);
        const Run r = run(layer, 0);
        EXPECT_EQ(stepFrames_.size(), 6u);
        EXPECT_GT(r.leaveFrame, 0);
    }
}

// The queue empties with the last request, so the scene can leave and be destroyed before the
// last texture comes; its completion must still find what it calls.
TEST_F(SplashScenesTest, ALastTextureArrivingAfterTheSceneLeftIsHandled) {
    spySteps();
    GameSplashLayer* layer = showLoading();
    ASSERT_NE(layer, nullptr);
    // Let the loader go until the last request is made, then hold it.
    while (!layer->getTextureQueue().empty()) {
        // With one name left, the coming frame makes the last request. The hold is set before that
        // frame, so the loader cannot take the request as soon as it is made.
        cache()->holdLoaderForTesting(layer->getTextureQueue().size() <= 1);
        cache()->waitForLoaderForTesting();
        frame();
    }
    cache()->holdLoaderForTesting(true);
    frame();
    ASSERT_EQ(cache()->getPendingAsyncCount(), 1u) << "the last texture waits";
    // The extra reference keeps the loading scene alive until the test lets go of it, so the
    // moment it can be destroyed is set by the test and not by the transition.
    engine::RefPtr<engine::Scene> loading(director_->getRunningScene());
    int frames = 0;
    // The limit keeps a scene that never leaves from hanging the test; the assertion after the
    // loop then reports it.
    while (!left() && frames++ < 400) {
        director_->stepFrame(engine::testing::kFrame);
    }
    ASSERT_TRUE(left());
    // The transition ends and the loading scene is let go of.
    for (int i = 0; i < 40; ++i) {
        director_->stepFrame(engine::testing::kFrame);
    }
    // Must come before the loader is freed. Otherwise the late texture would find the scene still
    // alive, and the case under test would not arise.
    loading = nullptr;
    EXPECT_NE(dynamic_cast<fortara::MenuLayer*>(director_->getRunningScene()->getChildByTag(255)), nullptr);

    cache()->holdLoaderForTesting(false);
    cache()->waitForLoaderForTesting();
    // One frame is needed after the loader has finished, because the completion is handed over in
    // the director's step.
    director_->stepFrame(engine::testing::kFrame);
    EXPECT_EQ(cache()->getPendingAsyncCount(), 0u);
    EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("rank-sheet.plist"))
        << "the last sheet's frames still arrive";
}

}  // namespace
}  // namespace fortara_test
