// The game's application delegate: the one object the engine calls when it has its drawing
// surface (launch), when the app leaves the foreground and when it returns. Made once, by the
// initialisation hook the engine's load hook calls (see engine/platform/LoadHook.h), and kept
// for the life of the process. It adds no data of its own.
#pragma once

#include "engine/platform/Application.h"

namespace engine {
class Scene;
}

namespace fortara {

class AppDelegate : public engine::Application {
public:
    AppDelegate() = default;
    // Destroys the game-server connector before the engine's application is torn down.
    ~AppDelegate() override;

    // lifecycle (engine thread)

    // RGBA 8888, depth 24, stencil 8, no multisampling.
    void initGLContextAttrs() override;
    // Brings up every service in its order and runs the logo scene; always true.
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // launch steps

    // The ten search folders, appended in their order.
    void setupSearchPaths();
    // Content scale and resolution folders of the build's resources package.
    void setupSearchResolutionOrders();
    // "ui-sheet": frames and its enciphered packed texture (after the key is handed over).
    void loadSpriteSheets();

private:
    // The first scene the director runs.
    static engine::Scene* createLogoScene();
};

}  // namespace fortara
