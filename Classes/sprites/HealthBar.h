// The health bar over a damaged tank or boss turret: hidden while its owner is full or empty,
// a health part that jumps to the new health and a trailing part that shrinks after it.
// Built from the layout "interfaces/HealthBar.ccbi" (root of class "HealthBar", four colour
// nodes bound to the members below).
#pragma once

#include <cstdint>
#include <string>

#include "engine/actions/IntervalActions.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/layout/LayoutInterfaces.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Widget.h"
#include "sprites/Persistable.h"

namespace fortara {

class HealthBar : public engine::ui::Widget,
                  public Persistable,
                  public engine::NodeLoaderListener,
                  public engine::MemberVariableAssigner,
                  public engine::SelectorResolver {
public:
    static constexpr const char* kClassName = "HealthBar";
    static constexpr const char* kLayoutFile = "interfaces/HealthBar.ccbi";
    // Height of the bar, points.
    static constexpr float kBarHeight = 6.f;
    // The frame around the inside, points each way.
    static constexpr float kFrameWidth = 2.f;
    // Where the bar hangs, in owner sizes from the owner's lower left.
    static constexpr float kHomeWidthShare = 0.5f;
    static constexpr float kHomeHeightShare = 1.2f;
    // How far the lowered bar sits below home, points.
    static constexpr float kLoweredDrop = 10.f;
    // The trailing part's shrink and the move between positions, seconds.
    static constexpr float kNoticeSeconds = 0.3f;
    static constexpr float kMoveSeconds = 0.15f;
    // Tags of the two moves, so each stops the other.
    static constexpr int kLowerActionTag = 1;
    static constexpr int kRaiseActionTag = 2;

    // The bar from its layout, sized to `owner` (not owned; it carries the bar). Null means
    // "no bar": the layout is missing or unreadable, or its root is not a bar. Callers add and
    // update a bar only when they got one.
    // The layout is read once and kept: again only when the search paths find it elsewhere or
    // the file there changed.
    static HealthBar* createNode(int maximumHealth, engine::Sprite* owner);
    // Reads the layout now, if it is not kept yet or changed, so that no bar reads it later
    // (called when a stage is set up).
    static void prepareLayout();
    // A bar without layout, as the layout's loader makes its root.
    static HealthBar* create(int maximumHealth, engine::Sprite* owner);
    virtual bool initWithParams(int maximumHealth, engine::Sprite* owner);

    // Above the maximum: ignored. Below 1 or the maximum: hidden, the stored health kept.
    // Otherwise shown, the health part at once and the trailing part eased from the old health.
    void setHealth(int health);
    // Moves the bar below home (lowered) or back; nothing when it is already there.
    void updatePosition(bool lowered);

    int getMaximumHealth() const { return maximumHealth_; }
    int getCurrentHealth() const { return currentHealth_; }
    bool isLowered() const { return lowered_; }
    const engine::Vec2& getHomePosition() const { return homePosition_; }
    const engine::Size& getInnerSize() const { return innerSize_; }
    engine::Node* getOuterContent() const { return outerContent_.get(); }
    engine::Node* getInnerContent() const { return innerContent_.get(); }
    engine::Node* getNoticeProgress() const { return notiProgress_.get(); }
    engine::Node* getCurrentProgress() const { return currentProgress_.get(); }

    // {"a0": maximum, "a1": current}; a record without both as 32-bit integers is refused.
    nlohmann::json save() const override;
    bool load(const nlohmann::json& record) override;

    // layout reading
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName,
                                   engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target,
                                                           const char* selectorName) override;

    std::string getDescription() const override { return kClassName; }

protected:
    HealthBar() = default;

private:
    // Shows the stored health without easing (after a record was read).
    void showStoredHealth();

    engine::RefPtr<engine::Node> outerContent_;
    engine::RefPtr<engine::Node> innerContent_;
    engine::RefPtr<engine::Node> notiProgress_;
    engine::RefPtr<engine::Node> currentProgress_;
    // The notice bar's last easing, run again with the next share once it has stopped: a tank
    // under fire is hit many times a stage.
    engine::RefPtr<engine::ScaleTo> noticeScale_;
    engine::RefPtr<engine::Action> notice_;
    engine::Sprite* owner_ = nullptr;
    engine::Size innerSize_;
    engine::Vec2 homePosition_;
    std::int32_t maximumHealth_ = 0;
    std::int32_t currentHealth_ = 0;
    bool lowered_ = false;
};

}  // namespace fortara
