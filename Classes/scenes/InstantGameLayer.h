// The instant-app edition's battle scene's place holder until the real one is built: a screen
// on the screen base with the tiled background and its translated title. The loading scene of
// the instant-app edition replaces itself with it for stage 1.
#pragma once

#include "engine/scene/Scene.h"
#include "scenes/SceneBase.h"

namespace fortara {

class InstantGameLayer : public SceneBase {
public:
    static constexpr const char* kTitleKey = "interim_battle_title_key";
    static constexpr int kRootTag = 255;

    static InstantGameLayer* create(int stage);
    // A new scene holding a new battle screen for the stage, tagged 255 as every screen's root.
    static engine::Scene* scene(int stage);

    bool init() override;
    int getStage() const { return stage_; }

protected:
    InstantGameLayer() = default;

private:
    int stage_ = 1;
};

}  // namespace fortara
