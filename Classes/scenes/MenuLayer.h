// The main menu's place holder until the real menu is built: a screen on the screen base with
// the tiled background and its translated title. The loading scene replaces itself with it.
#pragma once

#include "engine/scene/Scene.h"
#include "scenes/SceneBase.h"

namespace fortara {

class MenuLayer : public SceneBase {
public:
    static constexpr const char* kTitleKey = "interim_menu_title_key";
    static constexpr int kRootTag = 255;

    static MenuLayer* create();
    // A new scene holding a new menu, tagged 255 as every screen's root.
    static engine::Scene* scene();

    bool init() override;

protected:
    MenuLayer() = default;
};

}  // namespace fortara
