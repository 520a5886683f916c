// The toolkit's loader for UI buttons. Its own sprite-frame parse step records the name and
// kind (file or sheet frame) of each image, and the image properties load the button's images
// by that record when the one shared "...SpriteFrameEnabled" flag is on. Like every loader it
// keeps this state from one node to the next.
#pragma once

#include <string>

#include "qv/stagekit/UiWidgetLoader.h"

namespace qv {

class UiButtonLoader : public UiWidgetLoader {
public:
    ENGINE_NODE_LOADER_CREATE(UiButtonLoader)

    engine::SpriteFrame* parsePropTypeSpriteFrame(engine::Node* node, engine::Node* parent,
                                                  engine::LayoutReader* reader, const std::string& spriteSheet,
                                                  const std::string& frameName) override;
    void onHandlePropTypePoint(engine::Node* node, engine::Node* parent, const char* name, engine::Vec2 value,
                               engine::LayoutReader* reader) override;
    void onHandlePropTypeFloat(engine::Node* node, engine::Node* parent, const char* name, float value,
                               engine::LayoutReader* reader) override;
    void onHandlePropTypeFloatScale(engine::Node* node, engine::Node* parent, const char* name, float value,
                                    engine::LayoutReader* reader) override;
    void onHandlePropTypeCheck(engine::Node* node, engine::Node* parent, const char* name, bool value,
                               engine::LayoutReader* reader) override;
    void onHandlePropTypeSpriteFrame(engine::Node* node, engine::Node* parent, const char* name,
                                     engine::SpriteFrame* value, engine::LayoutReader* reader) override;
    void onHandlePropTypeColor3(engine::Node* node, engine::Node* parent, const char* name, engine::Color3B value,
                                engine::LayoutReader* reader) override;
    void onHandlePropTypeString(engine::Node* node, engine::Node* parent, const char* name, const char* value,
                                engine::LayoutReader* reader) override;
    void onHandlePropTypeFontTTF(engine::Node* node, engine::Node* parent, const char* name, const char* value,
                                 engine::LayoutReader* reader) override;

    const std::string& getRecordedTextureName() const { return textureName_; }
    int getRecordedTextureKind() const { return textureKind_; }

protected:
    engine::Node* createNode(engine::Node* parent, engine::LayoutReader* reader) override;

private:
    bool spriteFrameEnabled_ = false;
    std::string textureName_;
    int textureKind_ = 0;  // 0: a file path; 1: a frame of a loaded sheet
};

}  // namespace qv
