// The toolkit's button: its images, title and children sit in one inner container that zooms
// as a whole when pressed; the zoom runs on a hidden node that dialogs do not pause, and the
// images are HSV nine-slice sprites that can be desaturated and brightened. Layout files name
// it "QVButton" (and "ButtonEx").
#pragma once

#include <functional>
#include <string>

#include "engine/ui/Button.h"

namespace engine {
class Event;
class NodeLoaderLibrary;
class Touch;
}  // namespace engine

namespace qv {

class Scale9SpriteWithHsv;

namespace detail {

class ButtonEx : public engine::ui::Button {
public:
    using TouchCallback = std::function<void(engine::Touch*, engine::Event*)>;
    using HitTester = std::function<bool(engine::Touch*, engine::Node*)>;

    static ButtonEx* create();
    // Also switches nine-slice drawing on.
    static ButtonEx* create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                            TextureResType kind = TextureResType::LOCAL);

    engine::ui::Widget* getContainer() { return container_; }
    const engine::ui::Widget* getContainer() const { return container_; }
    void setZoomingDuration(float seconds) { zoomingDuration_ = seconds; }
    float getZoomingDuration() const { return zoomingDuration_; }

    // colour controls
    void setSaturation(float saturation);
    void setBrightness(float brightness);
    // The pressed image only, not stored: a later setBrightness wins.
    void pressedStateBrightness(float brightness);

    Scale9SpriteWithHsv* getRendererNormal() const;
    Scale9SpriteWithHsv* getRendererClicked() const;
    Scale9SpriteWithHsv* getRendererDisabled() const;

    // Each installs the widget's one touch listener, replacing the one before.
    void setTouchBeganCallback(TouchCallback callback);
    void setTouchMovedCallback(TouchCallback callback);
    void setTouchEndedCallback(TouchCallback callback);

    // Whether a touch, in the node's space, lies in its content rectangle, edges included.
    static const HitTester& getDefaultHitTester();

    std::string getDescription() const override { return "qv::ButtonEx"; }

    // children live in the container
    using engine::Node::addChild;
    void addChild(engine::Node* child, int localZOrder) override;
    void addChild(engine::Node* child, int localZOrder, int tag) override;
    void addChild(engine::Node* child, int localZOrder, const std::string& name) override;
    engine::Node* getChildByTag(int tag) const override;
    engine::Node* getChildByName(const std::string& name) const override;
    const std::vector<engine::Node*>& getChildren() const override;
    std::size_t getChildrenCount() const override;
    void removeChild(engine::Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(engine::Node* child, int localZOrder) override;
    void setCascadeOpacityEnabled(bool enabled) override;
    void setCascadeColorEnabled(bool enabled) override;

    bool hitTest(const engine::Vec2& worldPoint) const override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

protected:
    ButtonEx() = default;

    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void adaptRenderers() override;
    // Re-runs the press-state change of a shown image that needs adapting.
    virtual void updateTexture();
    engine::ui::Widget* createCloneInstance() override;
    void copySpecialProperties(engine::ui::Widget* model) override;

private:
    void hideImages();
    void zoomContainer(float scale, bool animated);
    template <class Handler>
    void handleTouch(engine::Touch* touch, engine::Event* event, Handler&& handler);
    void installTouchCallback(engine::ui::Widget::TouchEventType kind, TouchCallback callback);

    float saturation_ = 1.f;
    float brightness_ = 0.f;
    float zoomingDuration_ = 0.05f;
    engine::Node* actionNode_ = nullptr;
    engine::Touch* currentTouch_ = nullptr;
    engine::Event* currentEvent_ = nullptr;
    engine::ui::Widget* container_ = nullptr;
};

}  // namespace detail

// Registers the extended button's loader under both class names layout files use for it,
// "QVButton" and "ButtonEx".
void registerButtonExLoader(engine::NodeLoaderLibrary& library);

}  // namespace qv
