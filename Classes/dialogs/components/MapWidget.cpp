/*
 * Builds a stage thumbnail from a layout file and saved progress, and passes taps on to a
 * callback. The loader library captures the stage, create stores it, the reader binds the nodes,
 * and onNodeLoaded then fills title, preview, lock, stars and boss warning. The setters record
 * their state in members and apply it to the bound nodes, skipping null ones, so they can be
 * called again later. Changing the stage through setLevelNo renews only the title and the preview;
 * lock, stars and warning keep their state.
 */
#include "dialogs/components/MapWidget.h"

#include <new>

#include "constants/Difficulty.h"
#include "constants/GameMode.h"
#include "engine/base/RefPtr.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "managers/Breadcrumb.h"
#include "managers/LanguageSwitcher.h"
#include "managers/Preferences.h"
#include "qv/core/Assert.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "sprites/MultilingualText.h"
#include "sprites/level/Level.h"

namespace fortara {

namespace {

constexpr LayoutSelector<MapWidget> kSelectors[] = {
    {"MapWidget::onMapClicked", &MapWidget::onMapClicked},
};

// The campaign's stages: only these have a tile map to preview.
constexpr int kFirstStage = 1;
constexpr int kLastStage = 250;

// Each entry passed adds one star, so the length must not exceed kMaxStars.
constexpr Difficulty kDifficulties[] = {Difficulty::Easy, Difficulty::Medium, Difficulty::Hard};

void setShown(engine::Node* node, bool shown) {
    if (node) {
        node->setVisible(shown);
    }
}

}  // namespace

// ---- building

MapWidget* MapWidget::create(int stage) {
    auto* widget = new (std::nothrow) MapWidget();
    if (!widget) {
        return nullptr;
    }
    if (!widget->initWithParams(stage)) {
        delete widget;
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

engine::NodeLoaderLibrary* MapWidget::createLoaderLibrary(int stage) {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithWidget);
    // The stage is captured by value because the loader calls this later, when the file is read; a
    // library therefore serves a single stage.
    library->registerNodeLoader(kClassName, Loader::create([stage] { return MapWidget::create(stage); }));
    return library;
}

MapWidget* MapWidget::openNode(int stage) {
    return readLayoutRoot<MapWidget>(createLoaderLibrary(stage), kLayoutFile);
}

// Sets state only; the nodes are still null here and get their content in onNodeLoaded.
bool MapWidget::initWithParams(int stage) {
    if (!engine::ui::Widget::init()) {
        return false;
    }
    stage_ = stage;
    locked_ = false;
    starsVisible_ = true;
    stars_ = 0;
    return true;
}

// ---- layout binding

bool MapWidget::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this || !name) {
        return false;
    }
// The macro turns the field's name into the layout name, so the two must be spelled alike;
// renaming a field also changes the name it answers to.
#define FORTARA_BIND(field) bindLayoutMember(name, #field, node, field, __FILE__, __func__, __LINE__)
    return FORTARA_BIND(textTitle_) || FORTARA_BIND(widgetMap_) || FORTARA_BIND(layerLock_) ||
           FORTARA_BIND(spriteStar1_) || FORTARA_BIND(spriteStar2_) || FORTARA_BIND(spriteStar3_) ||
           FORTARA_BIND(nodeStars_) || FORTARA_BIND(warningBoss_);
#undef FORTARA_BIND
}

engine::SEL_MenuHandler MapWidget::onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

engine::SEL_CCControlHandler MapWidget::onResolveCCBCCControlSelector(engine::Ref*, const char*) { return nullptr; }

// Runs once the members are bound. The stars count passed difficulties in any combination: easy
// and hard without medium give 2, which lights the first two stars.
void MapWidget::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    setLevelNo(stage_);
    const auto stage = static_cast<std::uint64_t>(stage_);
    setLevelLocked(!qv::get<saved::StageOpen>(stage));
    int passed = 0;
    for (const Difficulty difficulty : kDifficulties) {
        passed += qv::get<saved::StagePassed>(stage, difficulty) ? 1 : 0;
    }
    // Set directly, as a count over three difficulties stays within 0 to 3 and needs no range
    // check.
    stars_ = passed;
    updateStars();
    // Other stages keep the warning as the file has it: hidden.
    if (stage_ > 0 && stage_ <= kLastBossStage && stage_ % kBossStageStep == 0) {
        // Stages 5 and 150 show it; 12 fails the step and 155 lies past the last boss stage.
        setShown(warningBoss_, true);
    }
}

// ---- display

void MapWidget::setLevelNo(int stage) {
    stage_ = stage;
    if (textTitle_) {
        // The title follows language changes with the stage behind the translated word.
        MultilingualText* title = textTitle_;
        // Receives the translated word and appends the number, giving "Stage 12". It reads stage_
        // when called, so a later language change shows the current stage, and it sets the font
        // first because the new language may need another one.
        title->setTextCallback([this, title](const std::string& text) {
            title->setFontName(LanguageSwitcher::getInstance().getSuitableFontName());
            title->setString(text + " " + std::to_string(stage_));
        });
        title->setKey(kStageKey);
        // Runs the callback for the first time, which is why the callback and the key are set
        // before it.
        title->updateText();
    }
    updateLevel();
}

void MapWidget::updateLevel() {
    if (!widgetMap_) {
        return;
    }
    // Cleared before the checks below, so a stage without a preview leaves an empty area and not
    // the previous stage's picture.
    widgetMap_->removeAllChildren();
    // Stages past the campaign have no tile map to read.
    if (stage_ < kFirstStage || stage_ > kLastStage) {
        return;
    }
    Level* preview = Level::create(stage_, GameMode::None, nullptr);
    if (!preview) {
        return;  // the title, lock, stars and warning stay over an empty area
    }
    const engine::Size area = widgetMap_->getContentSize();
    const engine::Size field = preview->getContentSize();
    // Each axis is scaled on its own to fill the area, so proportions may change: a 900 by 300
    // field in a 90 by 60 area gets 0.1 and 0.2. An empty field is left unscaled to avoid dividing
    // by zero.
    if (field.width > 0.f && field.height > 0.f) {
        preview->setScaleX(area.width / field.width);
        preview->setScaleY(area.height / field.height);
    }
    preview->setPosition(engine::Vec2(area.width * 0.5f, area.height * 0.5f));
    widgetMap_->addChild(preview);
}

void MapWidget::setLevelLocked(bool locked) {
    locked_ = locked;
    setShown(layerLock_, locked);
}

void MapWidget::setStars(int count) {
    if (count < 0 || count > kMaxStars) {
        QV_ASSERT_FAILED();
    }
    stars_ = count;
    updateStars();
}

// Showing the group again also brings the single stars up to date with a count set while it was
// hidden.
void MapWidget::setStarsVisible(bool visible) {
    starsVisible_ = visible;
    updateStars();
}

void MapWidget::updateStars() {
    setShown(nodeStars_, starsVisible_);
    if (!starsVisible_) {
        return;  // the single stars keep what they showed
    }
    // Each star compares the count with its own place, so 2 shows the first two, 5 shows all three
    // and -1 shows none.
    setShown(spriteStar1_, stars_ >= 1);
    setShown(spriteStar2_, stars_ >= 2);
    setShown(spriteStar3_, stars_ >= 3);
}

// The index starts at 0 for spriteStar1_; an index outside 0 to 2 gives null, as does a star the
// layout lacks.
engine::Sprite* MapWidget::getStar(int index) const {
    engine::Sprite* const stars[] = {spriteStar1_, spriteStar2_, spriteStar3_};
    return index >= 0 && index < kMaxStars ? stars[index] : nullptr;
}

// Searches the children by type instead of keeping a pointer, so nothing goes stale when
// updateLevel removes the old preview.
Level* MapWidget::getPreview() const {
    if (!widgetMap_) {
        return nullptr;
    }
    for (engine::Node* child : widgetMap_->getChildren()) {
        if (auto* level = dynamic_cast<Level*>(child)) {
            return level;
        }
    }
    return nullptr;
}

// ---- taps

void MapWidget::onMapClicked() {
    FORTARA_BREADCRUMB();
    if (clickCallback_) {
        // The callback may rebuild the page and let this thumbnail go; both stay alive meanwhile.
        const engine::RefPtr<MapWidget> keep(this);
        // Called through a copy, because setting a new callback from inside would otherwise
        // destroy the function while it runs.
        const ClickCallback callback = clickCallback_;
        const int stage = stage_;
        callback(stage);
    }
}

}  // namespace fortara
