// The toolkit's loader for UI texts. A text's shadow and outline are applied when their last
// property (the blur radius, the outline size) arrives, from what the loader recorded before;
// the recorded values stay in the loader from one node to the next.
#pragma once

#include "qv/stagekit/UiWidgetLoader.h"

namespace qv {

// The overrides fall into two groups: some act on the node at once, others only write the private
// fields, which onHandlePropTypeInteger reads to apply a shadow or an outline.
class UiTextLoader : public UiWidgetLoader {
public:
    ENGINE_NODE_LOADER_CREATE(UiTextLoader)

    void onHandlePropTypePoint(engine::Node* node, engine::Node* parent, const char* name, engine::Vec2 value,
                               engine::LayoutReader* reader) override;
    void onHandlePropTypeSize(engine::Node* node, engine::Node* parent, const char* name, engine::Size value,
                              engine::LayoutReader* reader) override;
    void onHandlePropTypeFloatScale(engine::Node* node, engine::Node* parent, const char* name, float value,
                                    engine::LayoutReader* reader) override;
    // Has to run after the handlers that fill the fields, since a value stored later misses the
    // current text.
    void onHandlePropTypeInteger(engine::Node* node, engine::Node* parent, const char* name, int value,
                                 engine::LayoutReader* reader) override;
    void onHandlePropTypeIntegerLabeled(engine::Node* node, engine::Node* parent, const char* name, int value,
                                        engine::LayoutReader* reader) override;
    // Names that aren't a text's own go on to UiWidgetLoader, so the widget flags work for texts
    // too.
    void onHandlePropTypeCheck(engine::Node* node, engine::Node* parent, const char* name, bool value,
                               engine::LayoutReader* reader) override;
    void onHandlePropTypeByte(engine::Node* node, engine::Node* parent, const char* name, std::uint8_t value,
                              engine::LayoutReader* reader) override;
    void onHandlePropTypeColor3(engine::Node* node, engine::Node* parent, const char* name, engine::Color3B value,
                                engine::LayoutReader* reader) override;
    void onHandlePropTypeText(engine::Node* node, engine::Node* parent, const char* name, const char* value,
                              engine::LayoutReader* reader) override;
    void onHandlePropTypeFontTTF(engine::Node* node, engine::Node* parent, const char* name, const char* value,
                                 engine::LayoutReader* reader) override;

protected:
    engine::Node* createNode(engine::Node* parent, engine::LayoutReader* reader) override;

private:
    // Read only when the blur radius arrives.
    bool shadowEnabled_ = false;
    // Alpha of the shadow, 0 to 255; at the default 0 an applied shadow is fully transparent.
    std::uint8_t shadowOpacity_ = 0;
    engine::Color3B shadowColor_{0, 0, 0};
    // Width holds the x shift and height the y shift.
    engine::Size shadowOffset_;
    int shadowBlurRadius_ = 0;
    // Read only when the outline size arrives.
    bool outlineEnabled_ = false;
    // Alpha of the outline; like the shadow's, it starts at fully transparent.
    std::uint8_t outlineOpacity_ = 0;
    engine::Color3B outlineColor_{0, 0, 0};
    int outlineSize_ = 0;
};

}  // namespace qv
