// A button: a picture per press state (normal, pressed, disabled), each from an image file or
// a sprite frame, drawn whole or as nine-slice, and an optional title label on top.
//
// Press states: normal shows the normal picture; pressed shows the pressed picture when one
// is loaded, else the normal one zoomed by the zoom scale; disabled shows the disabled
// picture when loaded, else the normal one. With the pressed action on, the zoom is animated.
//
// A derived button may make its own renderers (any nine-slice sprite type) by overriding
// initRenderer and createTitleRenderer and filling the renderer pointers; the press-state
// hooks and adaptRenderers read the loaded and adapt-dirty flags below.
#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

class Button : public Widget {
public:
    static Button* create();
    // Empty names leave that picture out.
    static Button* create(const std::string& normalImage, const std::string& selectedImage = "",
                          const std::string& disableImage = "",
                          TextureResType texType = TextureResType::LOCAL);
    bool init() override;
    virtual bool init(const std::string& normalImage, const std::string& selectedImage,
                      const std::string& disableImage, TextureResType texType = TextureResType::LOCAL);
    ~Button() override;

    // pictures

    void loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                      TextureResType texType = TextureResType::LOCAL);
    // An empty name changes nothing; a name that cannot be loaded leaves the picture unloaded.
    virtual void loadTextureNormal(const std::string& normal, TextureResType texType = TextureResType::LOCAL);
    virtual void loadTexturePressed(const std::string& selected,
                                    TextureResType texType = TextureResType::LOCAL);
    virtual void loadTextureDisabled(const std::string& disabled,
                                     TextureResType texType = TextureResType::LOCAL);
    // The same from a frame already at hand; none unloads the picture.
    virtual void loadTextureNormal(SpriteFrame* frame);
    virtual void loadTexturePressed(SpriteFrame* frame);
    virtual void loadTextureDisabled(SpriteFrame* frame);
    bool isNormalTextureLoaded() const { return normalTextureLoaded_; }
    bool isPressedTextureLoaded() const { return pressedTextureLoaded_; }
    bool isDisabledTextureLoaded() const { return disabledTextureLoaded_; }

    // Nine-slice drawing of the pictures (whole pictures stretched when off).
    virtual void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9Enabled_; }
    void setCapInsets(const Rect& capInsets);
    void setCapInsetsNormalRenderer(const Rect& capInsets);
    void setCapInsetsPressedRenderer(const Rect& capInsets);
    void setCapInsetsDisabledRenderer(const Rect& capInsets);
    const Rect& getCapInsetsNormalRenderer() const { return capInsetsNormal_; }
    const Rect& getCapInsetsPressedRenderer() const { return capInsetsPressed_; }
    const Rect& getCapInsetsDisabledRenderer() const { return capInsetsDisabled_; }

    Scale9Sprite* getRendererNormal() const { return buttonNormalRenderer_; }
    Scale9Sprite* getRendererClicked() const { return buttonClickedRenderer_; }
    Scale9Sprite* getRendererDisabled() const { return buttonDisabledRenderer_; }

    // press feedback

    void setPressedActionEnabled(bool enabled) { pressedActionEnabled_ = enabled; }
    bool isPressedActionEnabled() const { return pressedActionEnabled_; }
    // The extra scale while pressed (0.1 makes it 10% larger).
    void setZoomScale(float scale) { zoomScale_ = scale; }
    float getZoomScale() const { return zoomScale_; }

    // title

    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleColor(const Color3B& color);
    Color3B getTitleColor() const;
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return titleFontSize_; }
    // A name ending in ".ttf" is a font file; any other names a system font.
    void setTitleFontName(const std::string& name);
    const std::string& getTitleFontName() const { return titleFontName_; }
    void setTitleAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment = TextVAlignment::CENTER);
    // Replaces the title label (the button holds it).
    virtual void setTitleLabel(Label* label);
    Label* getTitleLabel() const { return titleRenderer_; }
    Label* getTitleRenderer() const { return titleRenderer_; }

    Size getVirtualRendererSize() const;
    void ignoreContentAdaptWithSize(bool ignore) override;
    void setContentSize(const Size& size) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    std::string getDescription() const override { return "Button"; }

protected:
    Button();

    enum class Picture { NORMAL, PRESSED, DISABLED };

    // renderers

    // Makes the three picture renderers (hidden, unsliced) and the title.
    void initRenderer() override;
    virtual void createTitleRenderer();
    virtual void loadTexture(Picture picture, SpriteFrame* frame);
    Scale9Sprite*& rendererFor(Picture picture);

    // press states

    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    // Scales a picture (and the title) to `scale`, animated when the pressed action is on.
    void zoomTo(Node* picture, float scale);

    // size

    void onSizeChanged() override;
    // Sizes each picture whose adapt-dirty flag is set to the content, then clears the flag.
    void adaptRenderers() override;
    virtual void normalTextureScaleChangedWithSize();
    virtual void pressedTextureScaleChangedWithSize();
    virtual void disabledTextureScaleChangedWithSize();
    void fitRenderer(Scale9Sprite* renderer, const Size& textureSize);
    void updateContentSize() { setContentSize(customSize_); }

    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    Scale9Sprite* buttonNormalRenderer_ = nullptr;
    Scale9Sprite* buttonClickedRenderer_ = nullptr;
    Scale9Sprite* buttonDisabledRenderer_ = nullptr;
    Label* titleRenderer_ = nullptr;

    float zoomScale_ = 0.1f;
    bool pressedActionEnabled_ = false;
    bool scale9Enabled_ = false;
    Rect capInsetsNormal_;
    Rect capInsetsPressed_;
    Rect capInsetsDisabled_;

    bool normalTextureLoaded_ = false;
    bool pressedTextureLoaded_ = false;
    bool disabledTextureLoaded_ = false;
    bool normalTextureAdaptDirty_ = true;
    bool pressedTextureAdaptDirty_ = true;
    bool disabledTextureAdaptDirty_ = true;
    Size normalTextureSize_;
    Size pressedTextureSize_;
    Size disabledTextureSize_;
    // The frames shown, kept for clones.
    RefPtr<SpriteFrame> normalFrame_;
    RefPtr<SpriteFrame> pressedFrame_;
    RefPtr<SpriteFrame> disabledFrame_;

    std::string titleFontName_;
    float titleFontSize_ = 12.f;
};

}  // namespace engine::ui
