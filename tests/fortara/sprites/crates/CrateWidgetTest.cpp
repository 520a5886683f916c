// The crate slot widget read from its layout file, shown headless in a running scene: its
// picture and status, the countdown on frames, and taps injected through the window.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CrateFixture.h"
#include "engine/base/RefPtr.h"
#include "engine/director/GLView.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "services/AudioInterface.h"
#include "services/ServiceLocator.h"
#include "sprites/CrateItem.h"
#include "sprites/MultilingualText.h"

namespace fortara_test {
namespace {

using fortara::CrateCategory;
using fortara::CrateItem;
using fortara::CrateType;
using fortara::SoundEffect;
using fortara::UnlockState;

// Keeps the effects it is asked to play.
class SpyAudio : public fortara::AudioInterface {
public:
    // Writes into a list owned by the caller, which must outlive this object; the test can then
    // read the list after the spy itself has been handed over.
    explicit SpyAudio(std::vector<SoundEffect>& played) : played_(played) {}
    // Reports effects as switched on, so code that asks first still goes on to play them.
    bool isSoundEffectEnabled() const override { return true; }
    void setSoundEffectEnabled(bool) override {}
    std::int32_t playSoundEffect(SoundEffect effect) override {
        played_.push_back(effect);
        return 0;
    }
    void stopEffect(SoundEffect) override {}
    void stopEffect(int) override {}
    void stopAllSoundEffects() override {}
    void pauseAllSoundEffects() override {}
    void resumeAllSoundEffects() override {}
    bool isBackgroundMusicEnabled() const override { return false; }
    void setBackgroundMusicEnabled(bool) override {}
    void playBackgroundMusic(fortara::BackgroundMusic, bool) override {}
    void stopBackgroundMusic() override {}
    void pauseBackgroundMusic() override {}
    void resumeBackgroundMusic() override {}
    void pause() override {}
    void resume() override {}
    void preloadEffects(const std::vector<std::string>&) override {}
    void preloadBackgroundMusics(const std::vector<std::string>&) override {}
    void update(float) override {}

private:
    std::vector<SoundEffect>& played_;
};

// Shows crate widgets in a scene that runs on the fixture's manual clock. A test usually collects
// a crate first, shows its slot with showSlot(), then moves time with second() or touches the
// window with tapMiddle(), and reads the picture, the status text and played_.
class CrateWidgetTest : public CrateTest {
protected:
    void SetUp() override {
        CrateTest::SetUp();
        fortara::ServiceLocator::registerAudio(std::make_unique<SpyAudio>(played_));
        scene_ = engine::Scene::create();
        director_->runWithScene(scene_.get());
        frame();
    }
    void TearDown() override {
        // The spy goes first, as it refers to played_. The scene is let go before the base class
        // clears the sprite frames and textures its widgets use.
        fortara::ServiceLocator::deregisterAudio();
        scene_ = nullptr;
        CrateTest::TearDown();
    }

    // The slot's widget in the middle of the window, as the crate screen shows it.
    CrateItem* showSlot(std::size_t slot) {
        CrateItem* crate = CrateItem::createNode();
        EXPECT_NE(crate, nullptr);
        // A gtest ASSERT cannot be used in a function that returns a value, so null is handed back
        // and the tests assert on it themselves.
        if (!crate) {
            return nullptr;
        }
        crate->setCrateCategory(CrateCategory::Slot);
        crate->setSlotIndex(slot);
        crate->setPosition(engine::Vec2(240, 160));
        scene_->addChild(crate);
        // Comes after the category and slot are set, since these decide which record the widget
        // shows.
        crate->updateUI();
        return crate;
    }
    static fortara::MultilingualText* status(CrateItem* crate) {
        // Relies on the status text being the last child; if another kind of node stands there,
        // the cast gives null.
        return dynamic_cast<fortara::MultilingualText*>(crate->getChildren().back());
    }
    static engine::Sprite* picture(CrateItem* crate) {
        for (engine::Node* child : crate->getChildren()) {
            if (auto* sprite = dynamic_cast<engine::Sprite*>(child)) {
                return sprite;
            }
        }
        return nullptr;
    }
    static bool shows(CrateItem* crate, const char* frame) {
        engine::SpriteFrame* expected = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
        // A frame name missing from the cache counts as not shown, so a wrong name fails the
        // check.
        return expected && picture(crate)->isFrameDisplayed(expected);
    }
    void tapMiddle() {
        // The point is the one showSlot() places the widget at, and both calls use touch id 1 so
        // that they form one tap.
        director_->getOpenGLView()->injectTouchBegan(1, engine::Vec2(240, 160));
        director_->getOpenGLView()->injectTouchEnded(1, engine::Vec2(240, 160));
    }
    // One second of frames; the wall clock moves with them.
    void second() {
        // The clock moves before the frame, so a timer that fires in this frame already reads the
        // new time.
        clock_.setWallClockMicros(clock_.wallClockMicros() + 1'000'000);
        frames(1, 1.0f);
    }

    std::vector<SoundEffect> played_;
    engine::RefPtr<engine::Scene> scene_;
};

TEST_F(CrateWidgetTest, TheLayoutBindsPictureStatusAndButton) {
    CrateItem* crate = showSlot(4);
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(status(crate), nullptr);
    ASSERT_NE(picture(crate), nullptr);
    EXPECT_TRUE(shows(crate, "crate-free.png"));
    EXPECT_EQ(status(crate)->getString(), "Open") << "the first-run free crate is ready";
    EXPECT_EQ(picture(crate)->getColor(), engine::Color3B::WHITE);
}

TEST_F(CrateWidgetTest, AnEmptySlotIsDimmedAndIgnoresTaps) {
    int selected = 0;
    CrateItem* crate = showSlot(0);
    ASSERT_NE(crate, nullptr);
    // Set even though the slot is empty, so that a tap let through would be counted.
    crate->setSelectedCrateCallback([&](CrateItem*) { ++selected; });
    EXPECT_EQ(picture(crate)->getColor(), engine::Color3B(0, 50, 0));
    EXPECT_FALSE(status(crate)->isVisible());
    EXPECT_FALSE(crate->isEnabled());
    tapMiddle();
    EXPECT_EQ(selected, 0);
    EXPECT_TRUE(played_.empty());
}

TEST_F(CrateWidgetTest, ACollectedCratesTapClicksAndReachesTheCallback) {
    ASSERT_TRUE(CrateItem::collectBox(CrateType::Gold));
    CrateItem* crate = showSlot(0);
    ASSERT_NE(crate, nullptr);
    std::vector<CrateItem*> selected;
    crate->setSelectedCrateCallback([&](CrateItem* c) { selected.push_back(c); });
    EXPECT_TRUE(shows(crate, "crate-gold.png"));
    EXPECT_EQ(status(crate)->getString(), "Tap to unlock");
    tapMiddle();
    // One tap gives exactly one sound and one call, and the callback receives the tapped widget
    // itself.
    EXPECT_EQ(played_, std::vector<SoundEffect>{SoundEffect::Steel});
    EXPECT_EQ(selected, std::vector<CrateItem*>{crate});
}

TEST_F(CrateWidgetTest, TheCountdownTicksOnceASecondAndEndsReady) {
    ASSERT_TRUE(CrateItem::collectBox(CrateType::Bronze));
    CrateItem* crate = showSlot(0);
    ASSERT_NE(crate, nullptr);
    std::vector<UnlockState> heard;
    crate->setStateChangedCallback([&](CrateItem*, UnlockState s) { heard.push_back(s); });
    crate->startUnlocking();
    // Drops the Unlocking notice of the start, so that what is heard from here on comes from the
    // countdown.
    heard.clear();
    EXPECT_EQ(status(crate)->getString(), "Tap to unlock") << "the first text comes a second later";
    second();
    // A tick writes the text and then takes one off: 3600 is shown and 3599 kept, so the text runs
    // one ahead of getCountdown().
    EXPECT_EQ(status(crate)->getString(), "01:00:00");
    second();
    EXPECT_EQ(status(crate)->getString(), "59:59") << "under an hour the hours are left out";
    // A second look while it runs leaves one timer, counting from the clock.
    crate->updateUnlockTime();
    second();
    EXPECT_EQ(status(crate)->getString(), "59:58");
    EXPECT_EQ(crate->getCountdown(), 3597);

    // The game went on a while: the running timer is re-aimed at the second left.
    clock_.setWallClockMicros(clock_.wallClockMicros() + 3596'000'000LL);
    crate->updateUnlockTime();
    // 3 + 3596 = 3599 seconds have passed since the start, so one is left and Ready has not been
    // reported yet.
    EXPECT_EQ(crate->getCountdown(), 1);
    EXPECT_TRUE(heard.empty());
    second();
    EXPECT_EQ(status(crate)->getString(), "Open");
    EXPECT_EQ(heard, std::vector<UnlockState>{UnlockState::Ready});
    EXPECT_FALSE(crate->isScheduled(CrateItem::kUnlockTimerKey));
    second();
    // A further second brings no second Ready notice, as the timer is gone.
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(CrateWidgetTest, MadeReadyTheTimerStopsAtOnce) {
    ASSERT_TRUE(CrateItem::collectBox(CrateType::Diamond));
    CrateItem* crate = showSlot(0);
    ASSERT_NE(crate, nullptr);
    crate->startUnlocking();
    second();
    // Shows that the timer was running, without which the check after the change would prove
    // nothing.
    ASSERT_TRUE(crate->isScheduled(CrateItem::kUnlockTimerKey));
    crate->setUnlockState(UnlockState::Ready);
    // No frame runs between the change and this check: the timer and the text must change within
    // the call itself.
    EXPECT_FALSE(crate->isScheduled(CrateItem::kUnlockTimerKey));
    EXPECT_EQ(status(crate)->getString(), "Open");
    EXPECT_EQ(crate->getUnlockState(), UnlockState::Ready);
}

TEST_F(CrateWidgetTest, ACallbackThatRemovesTheWidgetEndsTheCountdownSafely) {
    ASSERT_TRUE(CrateItem::collectBox(CrateType::Bronze));
    CrateItem* crate = showSlot(0);
    ASSERT_NE(crate, nullptr);
    crate->startUnlocking();
    // Set after the start, because the Unlocking notice would otherwise remove the widget at once.
    crate->setStateChangedCallback([](CrateItem* c, UnlockState) { c->removeFromParent(); });
    clock_.setWallClockMicros(clock_.wallClockMicros() + 3599'000'000LL);
    // Sets the countdown to the one second left, so the next tick reports Ready and the callback
    // removes the widget from inside its own timer.
    crate->updateUnlockTime();
    second();
    // One more second checks that nothing still ticks for the removed widget; the crate pointer is
    // not used after this point.
    second();
    EXPECT_TRUE(scene_->getChildren().empty());
    // Counted from the saved records, not the widget: the bronze crate and the free crate of the
    // first run.
    EXPECT_EQ(CrateItem::countBoxState(UnlockState::Ready), 2u);
}

}  // namespace
}  // namespace fortara_test
