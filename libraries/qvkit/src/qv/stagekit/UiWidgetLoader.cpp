/*
 * Applies the properties common to widgets: flags are set directly, position and size types may
 * also compute a percentage, and "block" attaches an event handler. The percentages are derived
 * from the widget's current position or size, so those have to be set before the type arrives. The
 * handler comes from the UiWidgetCallback singleton, where it must have been stored before the
 * block property is handled.
 */
#include "qv/stagekit/UiWidgetLoader.h"

#include <cstring>

#include "engine/layout/LayoutReader.h"
#include "qv/stagekit/UiWidgetCallback.h"

namespace qv {

using engine::ui::Widget;

engine::Node* UiWidgetLoader::createNode(engine::Node*, engine::LayoutReader*) { return Widget::create(); }

void UiWidgetLoader::onHandlePropTypeCheck(engine::Node* node, engine::Node* parent, const char* name, bool value,
                                           engine::LayoutReader* reader) {
    auto* widget = static_cast<Widget*>(node);
    if (std::strcmp(name, "bright") == 0) {
        widget->setBright(value);
    } else if (std::strcmp(name, "enabled") == 0) {
        widget->setEnabled(value);
    } else if (std::strcmp(name, "highlighted") == 0) {
        widget->setHighlighted(value);
    } else if (std::strcmp(name, "touchEnabled") == 0) {
        widget->setTouchEnabled(value);
    } else if (std::strcmp(name, "swallowTouches") == 0) {
        widget->setSwallowTouches(value);
    } else if (std::strcmp(name, "propagateTouchEvents") == 0) {
        widget->setPropagateTouchEvents(value);
    } else if (std::strcmp(name, "ignoreContentAdaptWithSize") == 0) {
        widget->ignoreContentAdaptWithSize(value);
    } else {
        NodeV3Loader::onHandlePropTypeCheck(node, parent, name, value, reader);
    }
}

void UiWidgetLoader::onHandlePropTypeIntegerLabeled(engine::Node* node, engine::Node* parent, const char* name,
                                                    int value, engine::LayoutReader* reader) {
    auto* widget = static_cast<Widget*>(node);
    if (std::strcmp(name, "positionType") == 0) {
        widget->setPositionType(static_cast<Widget::PositionType>(value));
        // Type 1 also needs a percentage, worked out from the position the widget has now: x = 100
        // in a container 400 wide gives 0.25.
        if (value == 1) {
            const engine::Size container = reader->getAnimationManager()->getContainerSize(parent);
            const engine::Vec2 position = widget->getPosition();
            // An axis on which the container measures 0 gets 0, which avoids a division by zero.
            widget->setPositionPercent(engine::Vec2(container.width != 0.f ? position.x / container.width : 0.f,
                                                    container.height != 0.f ? position.y / container.height : 0.f));
        }
    } else if (std::strcmp(name, "sizeType") == 0) {
        widget->setSizeType(static_cast<Widget::SizeType>(value));
        // Same rule for the size, taken from the current content size: 150 x 50 in a container of
        // 300 x 200 gives (0.5, 0.25).
        if (value == 1) {
            const engine::Size container = reader->getAnimationManager()->getContainerSize(parent);
            const engine::Size size = widget->getContentSize();
            widget->setSizePercent(engine::Vec2(container.width != 0.f ? size.width / container.width : 0.f,
                                                container.height != 0.f ? size.height / container.height : 0.f));
        }
    } else {
        engine::NodeLoader::onHandlePropTypeIntegerLabeled(node, parent, name, value, reader);
    }
}

void UiWidgetLoader::onHandlePropTypeBlock(engine::Node* node, engine::Node* parent, const char* name,
                                           engine::BlockData* block, engine::LayoutReader* reader) {
    if (std::strcmp(name, "block") != 0) {
        engine::NodeLoader::onHandlePropTypeBlock(node, parent, name, block, reader);
        return;
    }
    if (!block) {
        return;  // nothing resolved: a pending handler stays pending
    }
    auto* widget = static_cast<Widget*>(node);
    auto& pending = detail::UiWidgetCallback::getInstance();
    // The getters return references to the stored handlers, so the widget must be given its
    // handler before the store is cleared; the other order would pass an empty function.
    if (pending.getActiveTouchCallback()) {
        widget->addTouchEventListener(pending.getActiveTouchCallback());
        // Clearing makes the handler serve one widget only, so the next block doesn't attach it
        // again. The setter empties both slots.
        pending.setActiveTouchCallback(nullptr);
    } else if (pending.getActiveClickCallback()) {
        widget->addClickEventListener(pending.getActiveClickCallback());
        pending.setActiveClickCallback(nullptr);
    }
}

}  // namespace qv
