// A widget showing one picture (an image file or a sprite frame), whole or as nine-slice.
// By default its content size is the picture's.
#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// Keeps the picture as a sprite frame next to the renderer that draws it, so the loaded state, the
// nine-slice flag and the cap insets are answered from members without asking the renderer.
class ImageView : public Widget {
public:
    static ImageView* create();
    static ImageView* create(const std::string& imageFileName,
                             TextureResType texType = TextureResType::LOCAL);
    // Declaring this overload would hide the init functions of the base, so the using-declaration
    // after it brings them back into scope.
    virtual bool init(const std::string& imageFileName, TextureResType texType = TextureResType::LOCAL);
    using Widget::init;

    void loadTexture(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    void loadTexture(SpriteFrame* frame);
    bool isTextureLoaded() const { return frame_ != nullptr; }

    virtual void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9Enabled_; }
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return capInsets_; }

    Scale9Sprite* getVirtualRenderer() const { return renderer_; }
    // Returns textureSize_, not a size read from the renderer.
    Size getVirtualRendererSize() const { return textureSize_; }
    void ignoreContentAdaptWithSize(bool ignore) override;
    void setContentSize(const Size& size) override;
    std::string getDescription() const override { return "ImageView"; }

protected:
    ImageView();
    void initRenderer() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    Scale9Sprite* renderer_ = nullptr;
    // Counted reference that holds on to the frame; null means that no picture is loaded, which is
    // what isTextureLoaded() tests.
    RefPtr<SpriteFrame> frame_;
    Size textureSize_;
    bool scale9Enabled_ = false;
    Rect capInsets_;
};

}  // namespace engine::ui
