// A classic button control: a nine-slice background and a title per state (normal,
// highlighted, disabled, selected; a state without its own uses the normal one's). Its size
// is the preferred size when set, else the title with margins, at least the background's own
// size. With zoom on touch down it grows a little while highlighted.
#pragma once

#include <map>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/ui/Control.h"

namespace engine::ui {

class ControlButton : public Control {
public:
    static ControlButton* create();
    static ControlButton* create(const std::string& title, const std::string& fontName, float fontSize);
    static ControlButton* create(Scale9Sprite* background);
    bool init() override;

    // per state

    void setTitleForState(const std::string& title, State state);
    std::string getTitleForState(State state) const;
    void setTitleColorForState(const Color3B& color, State state);
    Color3B getTitleColorForState(State state) const;
    // The button holds the sprite.
    void setBackgroundSpriteForState(Scale9Sprite* sprite, State state);
    void setBackgroundSpriteFrameForState(SpriteFrame* frame, State state);
    Scale9Sprite* getBackgroundSpriteForState(State state) const;
    // The background shown now.
    Scale9Sprite* getBackgroundSprite() const { return background_; }

    // title

    // A name ending in ".ttf" is a font file; any other names a system font.
    void setTitleFontName(const std::string& name);
    const std::string& getTitleFontName() const { return fontName_; }
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return fontSize_; }
    Label* getTitleLabel() const { return titleLabel_; }
    void setLabelAnchorPoint(const Vec2& anchor);
    const Vec2& getLabelAnchorPoint() const { return labelAnchor_; }

    // size and feedback

    // Zero lets the title decide.
    void setPreferredSize(const Size& size);
    const Size& getPreferredSize() const { return preferredSize_; }
    void setMargins(float horizontal, float vertical);
    void setZoomOnTouchDown(bool zoom) { zoomOnTouchDown_ = zoom; }
    bool getZoomOnTouchDown() const { return zoomOnTouchDown_; }

    void setHighlighted(bool highlighted) override;

protected:
    ControlButton() = default;
    void needsLayout() override;

    Label* titleLabel_ = nullptr;
    Scale9Sprite* background_ = nullptr;
    std::map<State, std::string> titles_;
    std::map<State, Color3B> titleColors_;
    std::map<State, RefPtr<Scale9Sprite>> backgrounds_;
    std::string fontName_ = "Arial";
    float fontSize_ = 12.f;
    Vec2 labelAnchor_{0.5f, 0.5f};
    Size preferredSize_;
    float marginH_ = 12.f;
    float marginV_ = 2.f;
    bool zoomOnTouchDown_ = true;
    bool ready_ = false;
};

}  // namespace engine::ui
