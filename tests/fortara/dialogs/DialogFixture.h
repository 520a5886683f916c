// Dialogs shown over a running scene as a device draws them (see DrawnScreenTest): the build's
// dialog, button and loading sheets with the loading animation cached, English strings,
// recording audio and ads, an analytics recorder that keeps every event whole, and helpers that
// step seconds on the manual clock and touch the window at design points.
#pragma once

#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Animation.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "fixtures/screens/ScreenFixture.h"
#include "services/AnalyticsInterface.h"
#include "services/Bundle.h"
#include "services/ServiceLocator.h"

namespace fortara_test {

// Every event as "action category result [sink] [source] name value", and every conversion.
class FullAnalytics : public fortara::AnalyticsInterface {
public:
    explicit FullAnalytics(Calls& events) : events_(events) {}
    void trackScreen(const std::string&) const override {}
    void trackEvent(const std::string&, const std::string&, const std::string&, float) const override {}
    void trackEvent(const fortara::Bundle& b) override {
        using Key = fortara::config::analytics::defaultvalue::KEYS;
        const std::string name = b.getDataByKey(Key::IapName) + b.getDataByKey(Key::RewardName);
        events_.push_back(b.getDataByKey(Key::Action) + " " + b.getDataByKey(Key::Category) + " " +
                          b.getDataByKey(Key::Result) + " [" + b.getDataByKey(Key::SinkType) + "] [" +
                          b.getDataByKey(Key::SourceType) + "] " + name + " " +
                          std::to_string(static_cast<int>(b.getValue())));
    }
    void trackGameStart(const std::string&, const std::string&) const override {}
    void trackGameEnd(const std::string&, const std::string&, std::int32_t) const override {}
    void trackConversion(const std::string& name) const override { events_.push_back("conversion " + name); }
    void setUserProperty(const std::string&, const std::string&) const override {}

private:
    Calls& events_;
};

inline std::size_t linesWith(const std::vector<android::LogEntry>& entries, const std::string& text) {
    std::size_t count = 0;
    for (const auto& entry : entries) {
        count += entry.text.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

class DialogTest : public DrawnScreenTest {
protected:
    static constexpr float kWidth = 480.f;
    static constexpr float kHeight = 320.f;

    std::vector<std::string> sheets() const override { return {"button-sheet", "dialog-sheet", "loading-sheet"}; }

    void SetUp() override {
        DrawnScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        std::vector<engine::SpriteFrame*> frames;
        for (int i = 0; i < 12; ++i) {
            frames.push_back(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(
                "loading-" + std::to_string(i) + ".png"));
        }
        engine::AnimationCache::getInstance()->addAnimation(
            engine::Animation::createWithSpriteFrames(frames, 0.05f, 1), "loading_animation");
        fortara::ServiceLocator::registerAnalytics(std::make_unique<FullAnalytics>(events_));
        scene_ = engine::Scene::create();
        director_->runWithScene(scene_.get());
        frame();
    }

    void TearDown() override {
        engine::AnimationCache::getInstance()->removeAnimation("loading_animation");
        scene_ = nullptr;
        DrawnScreenTest::TearDown();
    }

    // Whole frames for the seconds (rounded), on the manual clock.
    void step(float seconds) { frames(static_cast<int>(std::lround(seconds * 60.f))); }

    // A finger down at one design point and up at another, through the view.
    void touch(const engine::Vec2& begin, const engine::Vec2& end) {
        view_->handleTouchBegan(1, toFramePixel(begin));
        view_->handleTouchEnded(1, toFramePixel(end));
    }
    void tapAt(const engine::Vec2& point) { touch(point, point); }

    std::size_t effects8() const {
        std::size_t count = 0;
        for (const auto& call : audio_) {
            count += call == "effect 8" ? 1 : 0;
        }
        return count;
    }

    engine::RefPtr<engine::Scene> scene_;
    Calls events_;
};

}  // namespace fortara_test
