// One campaign stage as a thumbnail: the stage's title, a still preview of its battlefield built
// from the stage's own tile map, a lock cover while the stage is closed, up to three stars for
// the difficulties it was passed at, and a boss warning on the boss stages. A tap hands the
// stage number to the screen that placed it (the stage map, the developer stage picker).
//
// Read from "MapWidget.ccbi" (root class "MapWidget"); everything is set when the file has
// been read, so openNode returns a complete thumbnail. A member the file lacks or gives with
// another node kind stays null (one assertion line) and each use of it is skipped; a stage
// whose preview cannot be built keeps its title, lock, stars and warning over an empty area.
// Engine thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/layout/LayoutInterfaces.h"
#include "engine/ui/Widget.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/UiWidgetLoader.h"

namespace engine {
class LayerColor;
class NodeLoaderLibrary;
class Sprite;
}  // namespace engine

namespace fortara {

class Level;
class MultilingualText;

class MapWidget : public engine::ui::Widget,
                  public engine::MemberVariableAssigner,
                  public engine::SelectorResolver,
                  public engine::NodeLoaderListener {
public:
    using ClickCallback = std::function<void(int stage)>;
    using Loader = qv::GenericLoader<MapWidget, qv::UiWidgetLoader>;

    static constexpr const char* kClassName = "MapWidget";
    // Found through the "interfaces" search path, as the game's other layout files are.
    static constexpr const char* kLayoutFile = "MapWidget.ccbi";
    static constexpr const char* kStageKey = "menu_scene_stage_key";
    // Boss stages: every fifth up to 150; past it the campaign has no bosses.
    static constexpr int kBossStageStep = 5;
    static constexpr int kLastBossStage = 150;
    // One star a difficulty: easy, medium, hard.
    static constexpr int kMaxStars = 3;

    // building

    // The thumbnail of the stage read from its layout file, complete; none when the file gives
    // no such root.
    static MapWidget* openNode(int stage);
    // A set-up thumbnail handed to the engine's reference counting; none when the set-up failed.
    static MapWidget* create(int stage);
    // A new library with the thumbnail's loader (for the stage), the translated text and the
    // toolkit's text and widget loaders.
    static engine::NodeLoaderLibrary* createLoaderLibrary(int stage);

    // The widget's set-up; keeps the stage, open, stars shown, no star.
    virtual bool initWithParams(int stage);

    // layout binding (only when the file addresses this thumbnail)

    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName,
                                   engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target,
                                                               const char* selectorName) override;
    // Title and preview, lock, stars, boss warning, from the saved progress.
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;

    // display

    // The title ("Stage 12" in the current language) and a new preview.
    void setLevelNo(int stage);
    // A new preview of the stored stage filling the preview area.
    void updateLevel();
    // Shows the lock cover exactly when locked.
    void setLevelLocked(bool locked);
    // A count outside 0 to 3 writes one assertion line and is kept all the same.
    void setStars(int count);
    void setStarsVisible(bool visible);
    // The star group follows the visible flag; while it is set the stars follow the count.
    void updateStars();

    // taps

    void setOnClickCallback(const ClickCallback& callback) { clickCallback_ = callback; }
    // Breadcrumb, then the callback with the stage when there is one. No sound: the screen's
    // callback plays it.
    void onMapClicked();

    // for screens and tests; the nodes may be null

    int getLevelNo() const { return stage_; }
    bool isLevelLocked() const { return locked_; }
    int getStars() const { return stars_; }
    bool isStarsVisible() const { return starsVisible_; }
    MultilingualText* getTextTitle() const { return textTitle_; }
    engine::ui::Widget* getWidgetMap() const { return widgetMap_; }
    engine::LayerColor* getLayerLock() const { return layerLock_; }
    engine::Sprite* getStar(int index) const;
    engine::Node* getNodeStars() const { return nodeStars_; }
    engine::Sprite* getWarningBoss() const { return warningBoss_; }
    // The preview in the preview area, or none.
    Level* getPreview() const;

    std::string getDescription() const override { return kClassName; }

protected:
    MapWidget() = default;

private:
    // bound from the layout file; owned through the node tree
    MultilingualText* textTitle_ = nullptr;
    engine::ui::Widget* widgetMap_ = nullptr;
    engine::LayerColor* layerLock_ = nullptr;
    engine::Sprite* spriteStar1_ = nullptr;
    engine::Sprite* spriteStar2_ = nullptr;
    engine::Sprite* spriteStar3_ = nullptr;
    engine::Node* nodeStars_ = nullptr;
    engine::Sprite* warningBoss_ = nullptr;

    int stage_ = 0;
    bool locked_ = false;
    bool starsVisible_ = true;
    int stars_ = 0;
    ClickCallback clickCallback_;
};

}  // namespace fortara
