// The base of every node loader: it creates a node and takes its properties one by one, each
// through the handler of the property's type. The handlers here know the engine's standard
// node properties; a derived loader handles its own names and passes every other one down.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/layout/LayoutInterfaces.h"

namespace engine {

class LayoutReader;
class SpriteFrame;

class NodeLoader : public Ref {
public:
    static NodeLoader* loader();

    // Makes the node of this loader's class for a node of a layout file.
    Node* loadNode(Node* parent, LayoutReader* reader) { return createNode(parent, reader); }

    // property handlers, one per property type

    virtual void onHandlePropTypeCheck(Node* node, Node* parent, const char* name, bool value, LayoutReader* reader);
    virtual void onHandlePropTypeByte(Node* node, Node* parent, const char* name, std::uint8_t value,
                                      LayoutReader* reader);
    virtual void onHandlePropTypeColor3(Node* node, Node* parent, const char* name, Color3B value,
                                        LayoutReader* reader);
    virtual void onHandlePropTypeInteger(Node* node, Node* parent, const char* name, int value, LayoutReader* reader);
    virtual void onHandlePropTypeIntegerLabeled(Node* node, Node* parent, const char* name, int value,
                                                LayoutReader* reader);
    virtual void onHandlePropTypePoint(Node* node, Node* parent, const char* name, Vec2 value, LayoutReader* reader);
    // Positions (in points) take their own type so that loaders can tell them from other points.
    virtual void onHandlePropTypePosition(Node* node, Node* parent, const char* name, Vec2 value,
                                          LayoutReader* reader);
    virtual void onHandlePropTypeSize(Node* node, Node* parent, const char* name, Size value, LayoutReader* reader);
    virtual void onHandlePropTypeFloat(Node* node, Node* parent, const char* name, float value,
                                       LayoutReader* reader);
    // A length given at the layout's resolution, already multiplied by the reader's scale.
    virtual void onHandlePropTypeFloatScale(Node* node, Node* parent, const char* name, float value,
                                            LayoutReader* reader);
    virtual void onHandlePropTypeText(Node* node, Node* parent, const char* name, const char* value,
                                      LayoutReader* reader);
    virtual void onHandlePropTypeString(Node* node, Node* parent, const char* name, const char* value,
                                        LayoutReader* reader);
    virtual void onHandlePropTypeFontTTF(Node* node, Node* parent, const char* name, const char* value,
                                         LayoutReader* reader);
    virtual void onHandlePropTypeSpriteFrame(Node* node, Node* parent, const char* name, SpriteFrame* value,
                                             LayoutReader* reader);
    // `block` is null when the property's selector could not be resolved.
    virtual void onHandlePropTypeBlock(Node* node, Node* parent, const char* name, BlockData* block,
                                       LayoutReader* reader);
    virtual void onHandlePropTypeBlockControl(Node* node, Node* parent, const char* name, BlockControlData* block,
                                              LayoutReader* reader);

    // The parse step of a sprite-frame property: turns the sheet (empty for a plain image
    // file) and the frame name into a frame. Replaceable, so a loader can record the names.
    virtual SpriteFrame* parsePropTypeSpriteFrame(Node* node, Node* parent, LayoutReader* reader,
                                                  const std::string& spriteSheet, const std::string& frameName);

protected:
    NodeLoader() = default;
    virtual Node* createNode(Node* parent, LayoutReader* reader);
    // One error line for a property nobody handles.
    void unknownProperty(const char* type, const char* name, LayoutReader* reader) const;
};

// Declares `static T* loader()` making an autoreleased loader of class T.
#define ENGINE_NODE_LOADER_CREATE(T) \
    static T* loader() {             \
        auto* made = new T();        \
        made->autorelease();         \
        return made;                 \
    }

}  // namespace engine
