// The full edition's launch and lifecycle, against the real JVM and the Java part.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "AppDelegate.h"
#include "engine/audio/AudioEngine.h"
#include "engine/render/PackedTexture.h"
#include "engine/scene/SpriteFrameCache.h"
#include "fortara/launch/LaunchFixture.h"
#include "iap/GStoreAssets.h"
#include "iap/IAPManager.h"
#include "managers/CrashlyticsAgent.h"
#include "managers/LanguageSwitcher.h"
#include "managers/Preferences.h"
#include "online/DataManager.h"
#include "online/ServerConnector.h"
#include "qv/core/JniUtils.h"
#include "qv/core/Metrics.h"
#include "services/AudioFactory.h"
#include "services/ConfigDefaults.h"
#include "services/FirebaseRemoteConfig.h"
#include "services/ServiceLocator.h"
#include <fortara/BuildSettings.h>

namespace fortara_test {
namespace {

using android::JavaTestControl;
using engine::AudioCall;

// Checks what one real launch leaves behind, then moves the same app through its lifecycle. The
// environment launches once before the first test, and the tests then read the shared launch
// record, the engine's singletons and the tags the Java part received. The launch checks come
// first because they need that state untouched. The lifecycle tests then change it by going to the
// background, registering audio and resetting the Java control. The last test deletes the
// application, so nothing that uses it can follow.
class LaunchEnvironment : public ::testing::Environment {
public:
    void SetUp() override { launchOnce(""); }
};
// Registered during static initialization, so it is in place before the tests run. GoogleTest owns
// the object and deletes it; a fatal failure in its SetUp keeps the tests from running.
const ::testing::Environment* const kLaunch = ::testing::AddGlobalTestEnvironment(new LaunchEnvironment);

engine::Director* director() { return engine::Director::getInstance(); }

// A file that can't be opened reads as an empty string, so callers must check the content
// themselves.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Counts over the engine's whole call list, which earlier tests may have added to; callers compare
// a count taken before with one taken after.
std::size_t countCalls(AudioCall::Kind kind) {
    const auto& calls = engine::AudioEngine::getInstance()->calls();
    return static_cast<std::size_t>(
        std::count_if(calls.begin(), calls.end(), [kind](const AudioCall& c) { return c.kind == kind; }));
}

// The writable folder is newly made for this process and holds no saves, which is what makes this
// a first launch.
TEST(LaunchTest, FirstLaunchChoosesTheDeviceLanguageAndCountsOne) {
    EXPECT_TRUE(launchRecord().launchAnswer);
    // The counter was 0 when the languages were set up, so the device's language was taken.
    EXPECT_EQ(fortara::LanguageSwitcher::getInstance().getCurrentLanguage().getCode(), "ru");
    EXPECT_EQ(qv::get<fortara::saved::LaunchCount>(), 1u);
}

TEST(LaunchTest, SearchPathsAndResolutionFoldersAreAppendedInOrder) {
    const std::vector<std::string> expectedPaths = {
        kEarlierSearchPath, "map", "sounds", "enemy", "interfaces", "fonts",
        "levels", "resources-auto", "ccbResources", "json", "configs",
    };
    std::vector<std::string> paths = engine::FileUtils::getInstance()->getSearchPaths();
    // The engine reports them joined to the root, with the root itself last.
    ASSERT_FALSE(paths.empty());
    // Drops the root, so the eleven expected names line up by index with what is left.
    paths.pop_back();
    // Must stop the test on a mismatch, since the loop indexes both lists with the same i.
    ASSERT_EQ(paths.size(), expectedPaths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        std::string trimmed = path;
        while (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
        // Keeps the last folder name: "/root/map" gives "map". With no slash, npos + 1 wraps to 0
        // and the whole text is kept.
        const std::string tail = trimmed.substr(trimmed.find_last_of('/') + 1);
        EXPECT_EQ(tail, expectedPaths[i]) << "search path " << i << ": " << path;
    }
    const std::vector<std::string> folders = engine::FileUtils::getInstance()->getSearchResolutionsOrder();
    // The checks below count back from the end; with fewer than three entries the unsigned
    // subtraction would wrap.
    ASSERT_GE(folders.size(), 3u);
    auto endsWith = [](const std::string& text, const std::string& end) {
        std::string trimmed = text;
        while (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
        // The length test comes first, as the subtraction would wrap for a text shorter than the
        // ending.
        return trimmed.size() >= end.size() && trimmed.compare(trimmed.size() - end.size(), end.size(), end) == 0;
    };
    EXPECT_TRUE(endsWith(folders[folders.size() - 3], kEarlierResolutionFolder));
    EXPECT_TRUE(endsWith(folders[folders.size() - 2], "ipadhd"));
    EXPECT_TRUE(endsWith(folders[folders.size() - 1], "resources-ipadhd"));
    EXPECT_EQ(director()->getContentScaleFactor(), 4.f);
}

TEST(LaunchTest, ScreenGeometryOnTheDesktop) {
    engine::GLView* view = director()->getOpenGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewName(), "Fortara");
    EXPECT_TRUE(view->isOpenGLReady());
    EXPECT_EQ(view->getFrameSize().width, 320.f);
    EXPECT_EQ(view->getFrameSize().height, 240.f);
    EXPECT_EQ(view->getResolutionPolicy(), engine::ResolutionPolicy::FIXED_HEIGHT);
    // Fixed height: 320 points high, as wide as the frame's shape allows.
    EXPECT_EQ(director()->getWinSize().height, 320.f);
    // The engine rounds the widened design width up to whole points.
    EXPECT_EQ(director()->getWinSize().width, 427.f);
    // Pixels per point: frame width over window width.
    const float ratio = 320.f / director()->getWinSize().width;
    // With 320 / 427, about 0.749 pixels per point, 100 points come to about 74.9 pixels.
    EXPECT_NEAR(qv::core::Metrics::fromPoint(100.f).toPixel(), 100.f * ratio, 1e-3);
    // The division is done in float and then widened; 1.0 / 60.0 in double is a different value
    // and would fail this exact comparison.
    EXPECT_EQ(director()->getAnimationInterval(), static_cast<double>(1.0f / 60.0f));
}

TEST(LaunchTest, ContextAttributesAreTheGamesSet) {
    // Uses the copy taken as the launch returned. The fixture had set 1, 1, 1, 1, 0, 0, 4
    // beforehand, so a match shows that the launch replaced them.
    const engine::GLContextAttrs& a = launchRecord().attrsAfterLaunch;
    EXPECT_EQ((std::vector<int>{a.redBits, a.greenBits, a.blueBits, a.alphaBits, a.depthBits, a.stencilBits,
                                a.multisamplingCount}),
              (std::vector<int>{8, 8, 8, 8, 24, 8, 0}));
}

TEST(LaunchTest, TheSheetIsReadWithTheKeyHandedFirst) {
    const std::optional<engine::PackedTexture::Key> key = engine::PackedTexture::getKey();
    ASSERT_TRUE(key.has_value());
    EXPECT_NE(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("company-logo.png"), nullptr);
    EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("ui-sheet.plist"));
}

TEST(LaunchTest, OpenTimeConnectorAndFirstScene) {
    // Whole minutes since the epoch: 1,700,000,123 seconds give 28,333,335 minutes, and the
    // division drops the remaining 23 seconds.
    EXPECT_EQ(fortara::DataManager::getInstance().getTimeOpenGame(), kLaunchWallMicros / 60'000'000);
    EXPECT_NE(ServerConnector::GetInstance(), nullptr);
    EXPECT_NE(director()->getRunningScene(), nullptr);
}

TEST(LaunchTest, FullEditionServicesAtLaunch) {
    EXPECT_TRUE(fortara::CrashlyticsAgent::getInstance().isInitialized());
    // Every breadcrumb came after the crash log was set up: no "before initialize" line.
    for (const android::LogEntry& entry : launchRecord().launchLog) {
        EXPECT_EQ(entry.text.find("Crashlytics"), std::string::npos) << entry.tag << ": " << entry.text;
    }
    // The fixture watches the three tags before launching, so messages sent during the launch are
    // counted.
    EXPECT_EQ(JavaTestControl::received(kNotificationClearAll).size(), 1u);
    EXPECT_FALSE(JavaTestControl::received(kNotificationUnschedule).empty());
    // Holds only while no test has sent the app to the background, which is when schedules go out.
    EXPECT_TRUE(JavaTestControl::received(kNotificationSchedule).empty());

    fortara::ConfigInterface* config = fortara::ServiceLocator::getConfig();
    // The cast also gives null for a null config, so this guards the calls through config below.
    ASSERT_NE(dynamic_cast<fortara::FirebaseRemoteConfig*>(config), nullptr);
    for (const char* key : fortara::config::remote::kLaunchKeys) {
        const fortara::config::remote::KeyDefault* row = fortara::config::remote::findKeyDefault(key);
        ASSERT_NE(row, nullptr) << key;
        // The row's type picks both the getter and the one field compared; reals must match
        // exactly.
        switch (row->type) {
            case fortara::config::remote::ValueType::Text:
                EXPECT_EQ(config->getString(key), row->text) << key;
                break;
            case fortara::config::remote::ValueType::Integer:
                EXPECT_EQ(config->getLong(key), row->integer) << key;
                break;
            case fortara::config::remote::ValueType::Real:
                EXPECT_EQ(config->getDouble(key), row->real) << key;
                break;
        }
    }
}

// Each test runs after a launch of its own process, or after the tests before it: each puts
// the app where it needs it first.
class LifecycleTest : public ::testing::Test {
protected:
    engine::Application* app() { return engine::Application::getInstance(); }
    // Leaves the calling thread as the marked one, whichever thread handled an earlier foreground.
    void toForeground() {
        app()->notifyWillEnterForeground();
        qv::core::JniUtils::markStagekitThread();
    }
};

TEST_F(LifecycleTest, BackgroundBeforeAudioIsRegisteredStopsTheLoopAndSchedules) {
    // Needs a process where audio is not yet registered, so this test must stay ahead of the one
    // that registers it.
    ASSERT_EQ(fortara::ServiceLocator::getAudio(), nullptr);
    // Starts the loop first, so that finding it stopped below is the work of the background call.
    director()->startAnimation();
    const std::size_t callsBefore = engine::AudioEngine::getInstance()->calls().size();
    app()->notifyDidEnterBackground();
    EXPECT_FALSE(director()->isAnimating());
    EXPECT_FALSE(JavaTestControl::received(kNotificationSchedule).empty());
    // With no audio service registered, going to the background must make no audio engine call at
    // all.
    EXPECT_EQ(engine::AudioEngine::getInstance()->calls().size(), callsBefore);
}

TEST_F(LifecycleTest, ForegroundFromAnotherThreadMarksItAndRestarts) {
    app()->notifyDidEnterBackground();
    ASSERT_FALSE(director()->isAnimating());
    // Clears what the launch and earlier tests recorded, so the single clear-all expected below
    // belongs to this foreground; the tags are then watched again.
    JavaTestControl::reset();
    JavaTestControl::watch(kNotificationClearAll);
    JavaTestControl::watch(kNotificationUnschedule);
    bool markedThere = false;
    // The mark is asked for inside the thread because the answer depends on the caller; the join
    // puts the write to markedThere before its read.
    std::thread other([&] {
        app()->notifyWillEnterForeground();
        markedThere = qv::core::JniUtils::isStagekitThread();
    });
    other.join();
    EXPECT_TRUE(markedThere);
    EXPECT_FALSE(qv::core::JniUtils::isStagekitThread());
    // Takes the mark back for the test thread, which the tests after this one run on.
    qv::core::JniUtils::markStagekitThread();
    EXPECT_TRUE(director()->isAnimating());
    EXPECT_EQ(JavaTestControl::received(kNotificationClearAll).size(), 1u);
    EXPECT_FALSE(JavaTestControl::received(kNotificationUnschedule).empty());
}

TEST_F(LifecycleTest, BackgroundWithAudioPausesItAndForegroundResumesIt) {
    // As the loading scene does.
    fortara::ServiceLocator::registerAudio(fortara::AudioFactory::create(fortara::AudioFactory::Type::Common));
    toForeground();
    const std::size_t pausedBefore = countCalls(AudioCall::Kind::PauseAllEffects);
    app()->notifyDidEnterBackground();
    EXPECT_EQ(countCalls(AudioCall::Kind::PauseAllEffects), pausedBefore + 1);
    // Taken after the background step, so the resume from the first toForeground isn't counted.
    const std::size_t resumedBefore = countCalls(AudioCall::Kind::ResumeAllEffects);
    toForeground();
    EXPECT_EQ(countCalls(AudioCall::Kind::ResumeAllEffects), resumedBefore + 1);
}

TEST_F(LifecycleTest, SavesMadeAfterTheFrameStepReachTheFilesWhenGoingToTheBackground) {
    toForeground();
    director()->stepFrame(1.0f / 60.0f);
    // As a callback later in the last frame would: after the frame's writes.
    qv::set<fortara::saved::Stage>(7u);
    const std::string coin(fortara::GStoreAssets::CoinCurrencyItemId);
    const std::int32_t coins = fortara::IAPManager::getInstance().getItemBalance(coin);
    fortara::IAPManager::getInstance().giveItemBalance(coin, 5);
    const std::string folder = launchRecord().writableFolder + "/";
    // Read after the coins are given but before the background call, so a later difference shows
    // that the background call wrote the file.
    const std::string walletBefore = readFile(folder + "tank_game_wallet.json");

    app()->notifyDidEnterBackground();

    // With exceptions off, a missing or broken file gives a discarded value, which fails the
    // object check instead of throwing.
    const nlohmann::json saved = nlohmann::json::parse(readFile(folder + "tank_game_data.json"), nullptr, false);
    ASSERT_TRUE(saved.is_object());
    // Must be fatal: reading an absent key from a const json object is undefined.
    ASSERT_TRUE(saved.contains("9"));
    EXPECT_EQ(saved["9"].get<std::string>().substr(0, 2), "7_");
    const std::string walletAfter = readFile(folder + "tank_game_wallet.json");
    EXPECT_NE(walletAfter, walletBefore);
    // The file must hold the new balance: 10 coins before the gift would have to show as 15.
    EXPECT_NE(walletAfter.find(std::to_string(coins + 5)), std::string::npos) << walletAfter;
    toForeground();
}

// Last: the delegate goes, and the connector with it.
TEST(LaunchEndTest, DestroyingTheDelegateDestroysTheConnector) {
    ASSERT_NE(ServerConnector::GetInstance(), nullptr);
    // The load hook made the delegate and the fixture never frees it. From here getInstance
    // returns null, so a lifecycle test placed after this one would call through a null pointer.
    delete engine::Application::getInstance();
    EXPECT_EQ(ServerConnector::GetInstance(), nullptr);
    EXPECT_EQ(engine::Application::getInstance(), nullptr);
}

}  // namespace
}  // namespace fortara_test
