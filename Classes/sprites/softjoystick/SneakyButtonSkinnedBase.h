// The pictures of a button: idle, activated, disabled and pressed, refreshed every frame from the
// button it carries. The layer's origin is the centre of the button. Engine thread only.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "sprites/softjoystick/SneakyButton.h"

namespace softjoystick {

class SneakyButtonSkinnedBase : public engine::Layer {
public:
    // The touch circle's radius as a share of the idle picture's width: a little wider than the
    // picture's own circle, so a thumb near the edge still presses it.
    static constexpr float kRadiusShareOfWidth = 0.75f;

    static SneakyButtonSkinnedBase* create();
    // The layer's own, no pictures and no button, the refresh scheduled.
    bool init() override;

    virtual engine::Sprite* getDefaultSprite() const { return defaultSprite_.get(); }
    virtual engine::Sprite* getActivatedSprite() const { return activatedSprite_.get(); }
    virtual engine::Sprite* getDisabledSprite() const { return disabledSprite_.get(); }
    virtual engine::Sprite* getPressSprite() const { return pressSprite_.get(); }
    virtual SneakyButton* getButton() const { return button_.get(); }

    // The idle picture, at z 0; the layer takes its size.
    void setDefaultSprite(engine::Sprite* sprite);
    // At z 1, 2 and 3; the layer and the idle picture take the new picture's size.
    void setActivatedSprite(engine::Sprite* sprite);
    void setDisabledSprite(engine::Sprite* sprite);
    void setPressSprite(engine::Sprite* sprite);
    // At z 4; with an idle picture the button's radius is 0.75 of its width.
    void setButton(SneakyButton* button);
    // The layer's and the idle picture's size.
    void setContentSize(const engine::Size& size) override;

    // The per-frame refresh; nothing without a button.
    void update(float dt) override;

protected:
    SneakyButtonSkinnedBase() = default;

private:
    void setStatePicture(engine::RefPtr<engine::Sprite>& held, engine::Sprite* sprite, int z);

    engine::RefPtr<engine::Sprite> defaultSprite_;
    engine::RefPtr<engine::Sprite> activatedSprite_;
    engine::RefPtr<engine::Sprite> disabledSprite_;
    engine::RefPtr<engine::Sprite> pressSprite_;
    engine::RefPtr<SneakyButton> button_;
};

}  // namespace softjoystick
