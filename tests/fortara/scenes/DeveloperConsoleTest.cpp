// The developer console's gesture and its place: tap lists in a developer build, the console
// following the flag from screen to screen, one console per screen, and a release build in
// which the taps do nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fortara/scenes/ScreenFixture.h"
#include "qv/stagekit/Console.h"

namespace fortara_test {
namespace {

using fortara::SceneBase;

class DeveloperConsoleTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        screen_ = SceneBase::create();
        scene_ = show(screen_.get());
    }
    void TearDown() override {
        screen_ = nullptr;
        scene_ = nullptr;
        ScreenTest::TearDown();
    }
    static std::size_t consolesIn(engine::Node* scene) {
        const auto& children = scene->getChildren();
        return static_cast<std::size_t>(std::count_if(children.begin(), children.end(), [](engine::Node* child) {
            return dynamic_cast<qv::Console*>(child) != nullptr;
        }));
    }
    std::size_t breadcrumbs(const std::string& line) const {
        const auto lines = crashLines();
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }

    engine::RefPtr<SceneBase> screen_;
    engine::RefPtr<engine::Scene> scene_;
};

// One touch: where it begins and where it ends.
struct Touch {
    engine::Vec2 begin;
    engine::Vec2 end;
};
using Touches = std::vector<Touch>;

Touches sequence(std::size_t from = 0, std::size_t to = SceneBase::kAccessSequence.size()) {
    Touches touches;
    for (std::size_t i = from; i < to; ++i) {
        const engine::Vec2 point = SceneBase::kAccessSequence[i] == 0 ? engine::Vec2(25, 160) : engine::Vec2(455, 160);
        touches.push_back({point, point});
    }
    return touches;
}
Touches operator+(Touches a, const Touches& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Touches at(const engine::Vec2& point) { return {{point, point}}; }

TEST_F(DeveloperConsoleTest, TapListsInADeveloperBuild) {
    const engine::Vec2 left(25, 160), right(455, 160);
    // The sequence with every tap on a corner of its square (edges count).
    Touches onCorners;
    for (const Touch& t : sequence()) {
        const engine::Vec2 corner = t.end + (t.end == left ? engine::Vec2(-25, 25) : engine::Vec2(25, -25));
        onCorners.push_back({corner, corner});
    }
    struct Case {
        const char* what;
        Touches touches;
        bool shown;
    };
    const Case cases[] = {
        {"the sequence", sequence(), true},
        {"the sequence twice", sequence() + sequence(), false},
        {"on the squares' corners", onCorners, true},
        {"just outside a square", sequence(0, 3) + at(left + engine::Vec2(0, 25.5f)) + sequence(4), false},
        {"nine taps", sequence(0, 9), false},
        {"begins inside and ends outside", sequence(0, 5) + Touches{{right, right + engine::Vec2(0, 40)}} + sequence(6),
         false},
        {"a miss between, then the whole sequence", sequence(0, 5) + at({240, 160}) + sequence(), true},
        // Tap 5 wants the left hotspot; the right one is where the sequence begins, yet it is
        // a miss and not the first tap of a new attempt.
        {"the first hotspot in the middle", sequence(0, 4) + at(right) + sequence(1), false},
        {"the first hotspot in the middle, then the sequence", sequence(0, 4) + at(right) + sequence(), true},
        {"a miss before the last tap", sequence(0, 9) + at(right) + sequence(9), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneBase::setConsoleFlagForTesting(false);
        screen_->removeConsole();
        // A fresh screen: its tap progress starts at 0.
        screen_ = SceneBase::create();
        scene_ = show(screen_.get());
        for (const Touch& t : c.touches) {
            touch(t.begin, t.end);
        }
        EXPECT_EQ(SceneBase::isConsoleFlagSet(), c.shown);
        EXPECT_EQ(screen_->getConsole() != nullptr, c.shown);
        EXPECT_EQ(consolesIn(scene_.get()), c.shown ? 1u : 0u);
    }
}

TEST_F(DeveloperConsoleTest, TheConsoleSitsAtTheTopOfTheScreensSceneAboveEverything) {
    const std::size_t added = breadcrumbs("void fortara::SceneBase::addConsole()");
    const std::size_t removed = breadcrumbs("void fortara::SceneBase::removeConsole()");
    tapSequence();
    qv::Console* console = screen_->getConsole();
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(console->getParent(), scene_.get()) << "added to the screen, not its scene";
    EXPECT_EQ(console->getLocalZOrder(), 2147483647);
    EXPECT_EQ(console->getAnchorPoint(), engine::Vec2(0, 1));
    EXPECT_EQ(console->getPosition(), engine::Vec2(0, 320));
    EXPECT_EQ(breadcrumbs("void fortara::SceneBase::addConsole()"), added + 1);

    tapSequence();
    EXPECT_EQ(console->getParent(), nullptr);
    EXPECT_EQ(screen_->getConsole(), nullptr);
    EXPECT_EQ(breadcrumbs("void fortara::SceneBase::removeConsole()"), removed + 1);
}

TEST_F(DeveloperConsoleTest, AddingTwiceBuildsOneConsole) {
    screen_->addConsole();
    qv::Console* first = screen_->getConsole();
    screen_->addConsole();
    EXPECT_EQ(screen_->getConsole(), first);
    EXPECT_EQ(consolesIn(scene_.get()), 1u);
    screen_->removeConsole();
    screen_->removeConsole();
    EXPECT_EQ(consolesIn(scene_.get()), 0u);
}

TEST_F(DeveloperConsoleTest, TheConsoleFollowsTheFlagFromScreenToScreen) {
    tapSequence();
    ASSERT_NE(screen_->getConsole(), nullptr);

    // The next screen shows its own as soon as it has entered.
    engine::RefPtr<SceneBase> next(SceneBase::create());
    engine::RefPtr<engine::Scene> nextScene(show(next.get(), true));
    ASSERT_NE(next->getConsole(), nullptr);
    EXPECT_EQ(consolesIn(nextScene.get()), 1u);
    EXPECT_EQ(consolesIn(scene_.get()), 1u) << "the screen below keeps its console while covered";

    // Hidden on the top screen; the one below follows the flag when it comes back.
    tapSequence();
    EXPECT_EQ(next->getConsole(), nullptr);
    director_->popScene();
    frame();
    EXPECT_EQ(screen_->getConsole(), nullptr);
    EXPECT_EQ(consolesIn(scene_.get()), 0u);

    // A screen whose scene ended gets a new console in its new scene.
    SceneBase::setConsoleFlagForTesting(true);
    engine::RefPtr<SceneBase> kept(SceneBase::create());
    show(kept.get());
    qv::Console* old = kept->getConsole();
    ASSERT_NE(old, nullptr);
    old->removeFromParent();
    kept->removeFromParent();
    engine::Scene* another = show(kept.get());
    EXPECT_NE(kept->getConsole(), nullptr);
    EXPECT_EQ(kept->getConsole()->getParent(), another);
}

TEST_F(DeveloperConsoleTest, InAReleaseBuildTheTapsDoNothing) {
    useReleaseBuild(true);
    screen_ = SceneBase::create();
    scene_ = show(screen_.get());
    tapSequence();
    EXPECT_FALSE(SceneBase::isConsoleFlagSet());
    EXPECT_EQ(screen_->getConsole(), nullptr);
    screen_->addConsole();
    EXPECT_EQ(screen_->getConsole(), nullptr);
    EXPECT_EQ(consolesIn(scene_.get()), 0u);
    // Nor does a flag set some other way show anything.
    SceneBase::setConsoleFlagForTesting(true);
    engine::RefPtr<SceneBase> next(SceneBase::create());
    EXPECT_EQ(consolesIn(show(next.get())), 0u);
}

}  // namespace
}  // namespace fortara_test
