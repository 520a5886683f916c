// The instant-app edition's first battle: the battle scene read from the same layout file for
// GameMode 2. Everything the edition changes in a battle (banner, download button, revive offer,
// no end-of-stage ad, the result scene's routes) is decided by the battle scene and the result
// scene asking the platform, so later battles of the edition, ordinary campaign battle scenes
// started from its stage map, keep the same rules. This class only builds. Engine thread only.
#pragma once

#include "constants/GameMode.h"
#include "engine/scene/Scene.h"
#include "scenes/GameLayer.h"

namespace fortara {

class HUDLayer;

class InstantGameLayer : public GameLayer {
public:
    // The edition opens straight into a battle in this mode.
    static constexpr GameMode kMode = GameMode::InstantApp;

    // A new scene holding the battle read for the stage, the layer tagged 255; none when the
    // layout file gives no instant-app battle scene.
    static engine::Scene* scene(int stage);
    // The battle scene read from "interfaces/GameLayer.ccbi" with this class as its root and the
    // battle screen in GameMode 2; none when the file's root is not one.
    static InstantGameLayer* openNode(int stage);
    // A new layer after initWithParams; none when that fails. Used by the layout loader.
    static InstantGameLayer* create(HUDLayer* hud, GameMode mode);

protected:
    InstantGameLayer() = default;
};

}  // namespace fortara
