// The windowed view on SDL's offscreen video driver (no display needed): the left mouse
// button plays a touch in design points, Escape the back key, other keys go to the host's
// handler only, closing ends the director, and frames draw into its context.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/director/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/render/SDLView.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "fixtures/engine/EngineFixture.h"

namespace engine::testing {
namespace {

// Feeds hand-made SDL events to a real window view and checks what reaches the engine's listeners
// and the host's key handler. SetUp names the video driver before the window is made, hands the
// view to the director, then runs a scene for one frame. A test registers its listeners, queues
// events, and calls pollEvents, which delivers the whole queue in order; the results are collected
// in local vectors. The frame is 64 x 48 and the design space 32 x 24, so one design point is two
// pixels.
class SDLViewTest : public EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // The last argument of setenv, 0, keeps a driver already named in the environment, so a
        // run can choose another one.
        view_ = SDLView::createWithFrameSize("window", Size(64, 48));
        if (!view_) {
            // Skipping leaves SetUp here, so the test body does not run, but TearDown still does,
            // with scene_ still null.
            GTEST_SKIP() << "SDL has no offscreen video driver here";
        }
        director_->setOpenGLView(view_);
        view_->setDesignResolutionSize(32, 24, ResolutionPolicy::SHOW_ALL);
        scene_ = Scene::create();
        director_->runWithScene(scene_.get());
        frames(1);
    }
    void TearDown() override {
        // The fixture's reference is dropped while the engine is still up, before the base class
        // takes it down.
        scene_ = nullptr;
        EngineTest::TearDown();
    }

    void push(Uint32 type, int x, int y) {
        // SDL_Event is a union, so only the member that matches the type may be filled in; the
        // braces zero what is not set here.
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.x = x;
            event.motion.y = y;
        } else {
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = x;
            event.button.y = y;
        }
        // SDL copies the event into its queue, so the local one may go out of scope.
        SDL_PushEvent(&event);
    }

    SDLView* view_ = nullptr;
    RefPtr<Scene> scene_;
};

TEST_F(SDLViewTest, MouseDragPlaysOneTouchInDesignPoints) {
    std::vector<std::pair<char, Vec2>> seen;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch* t, Event*) {
        seen.emplace_back('b', t->getLocation());
        // Returning true claims the touch; without that the listener would get no move or end for
        // it.
        return true;
    };
    listener->onTouchMoved = [&](Touch* t, Event*) { seen.emplace_back('m', t->getLocation()); };
    listener->onTouchEnded = [&](Touch* t, Event*) { seen.emplace_back('e', t->getLocation()); };
    director_->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    push(SDL_MOUSEMOTION, 1, 1);  // not pressed: no touch
    push(SDL_MOUSEBUTTONDOWN, 8, 8);
    push(SDL_MOUSEMOTION, 16, 24);
    push(SDL_MOUSEBUTTONUP, 16, 24);
    EXPECT_TRUE(view_->pollEvents());
    // Four events went in but only three come out, as the motion before the button went down makes
    // no touch.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, 'b');
    // Frame 64 x 48 shows design 32 x 24; frame y runs down, design y up.
    EXPECT_EQ(seen[0].second, Vec2(4, 20));
    EXPECT_EQ(seen[1].first, 'm');
    // Halved, pixel (16, 24) is (8, 12), and turned upward 24 - 12 = 12. The press at (8, 8)
    // likewise gives x 4 and y 24 - 4 = 20.
    EXPECT_EQ(seen[1].second, Vec2(8, 12));
    EXPECT_EQ(seen[2].first, 'e');
}

TEST_F(SDLViewTest, EscapeIsTheBackKeyAndClosingEndsTheDirector) {
    std::vector<KeyCode> pressed;
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [&](KeyCode code, Event*) { pressed.push_back(code); };
    director_->getEventDispatcher()->addEventListenerWithFixedPriority(keys, 1);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&key);
    EXPECT_TRUE(view_->pollEvents());
    ASSERT_EQ(pressed.size(), 1u);
    // Compared as a number, so renumbering the enum fails here even if the key's name stays.
    EXPECT_EQ(static_cast<int>(pressed[0]), 6);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // A false return tells the caller that the window was closed; the director is checked as ended
    // after one more frame.
    EXPECT_FALSE(view_->pollEvents());
    frames(1);
    EXPECT_TRUE(director_->isEnded());
}

TEST_F(SDLViewTest, KeysBeyondThePhonesOwnGoToTheHostAloneAndNotAsEngineKeys) {
    std::vector<KeyCode> engineKeys;
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [&](KeyCode code, Event*) { engineKeys.push_back(code); };
    // Releases go into the same list as presses, so an engine event for letting go of the up key
    // would also be caught by the size check.
    keys->onKeyReleased = [&](KeyCode code, Event*) { engineKeys.push_back(code); };
    director_->getEventDispatcher()->addEventListenerWithFixedPriority(keys, 1);
    std::vector<std::pair<std::string, bool>> hostKeys;
    view_->setKeyHandler([&](const std::string& name, bool pressed) { hostKeys.emplace_back(name, pressed); });
    const struct {
        Uint32 type;
        SDL_Keycode key;
        Uint8 repeat;
    } presses[] = {
        {SDL_KEYDOWN, SDLK_UP, 0},    {SDL_KEYDOWN, SDLK_UP, 1},  // a held key's repeat is not a press
        {SDL_KEYDOWN, SDLK_w, 0},     {SDL_KEYDOWN, SDLK_SPACE, 0},
        {SDL_KEYUP, SDLK_UP, 0},      {SDL_KEYDOWN, SDLK_ESCAPE, 0},  // the back key stays the engine's
    };
    // All six are queued before a single poll, so the handler's list also proves that their order
    // is kept.
    for (const auto& press : presses) {
        SDL_Event event{};
        event.type = press.type;
        event.key.keysym.sym = press.key;
        event.key.repeat = press.repeat;
        SDL_PushEvent(&event);
    }
    EXPECT_TRUE(view_->pollEvents());
    // Four of the six reach the host: the repeat is dropped and Escape is absent. The release of
    // the up key arrives with false.
    const std::vector<std::pair<std::string, bool>> expected = {
        {"up", true}, {"w", true}, {"space", true}, {"up", false}};
    EXPECT_EQ(hostKeys, expected);
    ASSERT_EQ(engineKeys.size(), 1u);
    EXPECT_EQ(engineKeys[0], KeyCode::KEY_BACK);
}

TEST_F(SDLViewTest, FramesDrawIntoTheWindowContext) {
    scene_->addChild(LayerColor::create(Color4B(0, 255, 0, 255)));
    director_->stepFrame(kFrame);
    director_->getRenderer()->render();
    // Drawn and swapped; the back buffer is undefined after a swap, so draw again and read.
    director_->drawScene();
    // Only asks that something was drawn; the colour is not read back.
    EXPECT_EQ(director_->getRenderer()->getDrawCallCount() > 0, true);
}

}  // namespace
}  // namespace engine::testing
