// The screen base's lifecycle: the notices its children get, when its touch listener is
// registered and removed, a screen pushed over and popped back, a screen inside another, and
// saved item 24 at creation in both builds.
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/director/EventDispatcher.h"
#include "fortara/scenes/ScreenFixture.h"
#include "managers/Preferences.h"

namespace fortara_test {
namespace {

// Counts the transition notices it receives, as an avatar item that waits for a picture would.
class SpyNode : public engine::Node {
public:
    static SpyNode* create() {
        auto* node = new SpyNode();
        node->autorelease();
        return node;
    }
    void onEnterTransitionDidFinish() override {
        ++enterNotices;
        Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        ++exitNotices;
        Node::onExitTransitionDidStart();
    }
    int enterNotices = 0;
    int exitNotices = 0;
};

using SceneBaseLifecycleTest = ScreenTest;

bool registered(const fortara::SceneBase* screen) {
    return screen->getTouchListener() && screen->getTouchListener()->isRegistered();
}

TEST_F(SceneBaseLifecycleTest, EnteringGivesChildrenTheEnterNoticeAndRegistersTheListener) {
    engine::RefPtr<fortara::SceneBase> screen(fortara::SceneBase::create());
    SpyNode* spy = SpyNode::create();
    screen->addChild(spy);
    ASSERT_NE(screen->getTouchListener(), nullptr);
    EXPECT_FALSE(registered(screen.get())) << "registered before the screen entered";

    show(screen.get());
    EXPECT_EQ(spy->enterNotices, 1);
    EXPECT_EQ(spy->exitNotices, 0) << "a false exit notice on entering";
    EXPECT_TRUE(registered(screen.get()));

    // A child added later gets the enter notice too.
    SpyNode* late = SpyNode::create();
    screen->addChild(late);
    EXPECT_EQ(late->enterNotices, 1);
    EXPECT_EQ(late->exitNotices, 0);

    // Another screen pushed over it: this one's exit transition starts and its listener goes.
    engine::RefPtr<fortara::SceneBase> over(fortara::SceneBase::create());
    show(over.get(), true);
    EXPECT_EQ(spy->exitNotices, 1);
    EXPECT_FALSE(registered(screen.get()));
    EXPECT_TRUE(registered(over.get()));

    // Back on top: registered again.
    director_->popScene();
    frame();
    EXPECT_TRUE(registered(screen.get()));
    EXPECT_FALSE(registered(over.get()));
    EXPECT_EQ(spy->enterNotices, 2);
}

TEST_F(SceneBaseLifecycleTest, TheListenerIsRegisteredOnceHoweverOftenTheEnterTransitionFinishes) {
    engine::RefPtr<fortara::SceneBase> screen(fortara::SceneBase::create());
    show(screen.get());
    auto* dispatcher = director_->getEventDispatcher();
    const std::size_t listeners = dispatcher->getListenerCount();
    // The dispatcher refuses a second registration with an error line; none may be tried.
    int engineErrors = 0;
    engine::setLogSink([&](bool isError, const std::string&) { engineErrors += isError ? 1 : 0; });
    screen->onEnterTransitionDidFinish();
    screen->onEnterTransitionDidFinish();
    engine::setLogSink(nullptr);
    EXPECT_EQ(dispatcher->getListenerCount(), listeners);
    EXPECT_EQ(engineErrors, 0) << "a second registration was tried";
}

TEST_F(SceneBaseLifecycleTest, AScreenInsideAnotherRegistersNoListenerAndShowsNoConsole) {
    fortara::SceneBase::setConsoleFlagForTesting(true);
    engine::RefPtr<fortara::SceneBase> outer(fortara::SceneBase::create());
    engine::RefPtr<fortara::SceneBase> inner(fortara::SceneBase::create());
    SpyNode* spy = SpyNode::create();
    inner->addChild(spy);
    outer->addChild(inner.get());
    engine::Scene* scene = show(outer.get());

    EXPECT_TRUE(registered(outer.get()));
    EXPECT_FALSE(registered(inner.get()));
    EXPECT_NE(outer->getConsole(), nullptr);
    EXPECT_EQ(inner->getConsole(), nullptr);
    EXPECT_EQ(scene->getChildrenCount(), 2u) << "the outer screen and its one console";
    EXPECT_EQ(spy->enterNotices, 1);
    EXPECT_EQ(spy->exitNotices, 0);

    // Added to a screen that has already entered, still none of its own.
    engine::RefPtr<fortara::SceneBase> panel(fortara::SceneBase::create());
    outer->addChild(panel.get());
    EXPECT_FALSE(registered(panel.get()));
    EXPECT_EQ(panel->getConsole(), nullptr);
}

TEST_F(SceneBaseLifecycleTest, CreationWritesTheBuildsDeveloperFlagToItem24) {
    for (bool release : {true, false}) {
        SCOPED_TRACE(release ? "release build" : "developer build");
        useReleaseBuild(release);
        qv::set<fortara::saved::DeveloperMode>(release);
        engine::RefPtr<fortara::SceneBase> screen(fortara::SceneBase::create());
        EXPECT_EQ(qv::get<fortara::saved::DeveloperMode>(), !release);
    }
}

}  // namespace
}  // namespace fortara_test
