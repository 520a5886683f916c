// A progress bar: a picture shown from one side up to a percent (0 to 100) of its width.
// Whole pictures are cut at the percent; nine-slice ones are drawn narrower.
#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

class LoadingBar : public Widget {
public:
    // Which side the bar grows from.
    enum class Direction { LEFT = 0, RIGHT = 1 };

    static LoadingBar* create();
    static LoadingBar* create(const std::string& textureName, float percentage = 0.f);
    static LoadingBar* create(const std::string& textureName, TextureResType texType, float percentage = 0.f);

    void loadTexture(const std::string& texture, TextureResType texType = TextureResType::LOCAL);
    void loadTexture(SpriteFrame* frame);
    // Kept within 0 to 100.
    void setPercent(float percent);
    float getPercent() const { return percent_; }
    void setDirection(Direction direction);
    Direction getDirection() const { return direction_; }

    virtual void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9Enabled_; }
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return capInsets_; }

    Scale9Sprite* getVirtualRenderer() const { return renderer_; }
    void ignoreContentAdaptWithSize(bool ignore) override;
    void setContentSize(const Size& size) override;
    std::string getDescription() const override { return "LoadingBar"; }

protected:
    LoadingBar();
    void initRenderer() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void updateBar();

    Scale9Sprite* renderer_ = nullptr;
    RefPtr<SpriteFrame> frame_;
    Size textureSize_;
    float percent_ = 100.f;
    Direction direction_ = Direction::LEFT;
    bool scale9Enabled_ = false;
    Rect capInsets_;
};

}  // namespace engine::ui
