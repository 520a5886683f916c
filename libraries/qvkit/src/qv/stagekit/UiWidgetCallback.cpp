#include "qv/stagekit/UiWidgetCallback.h"

#include "engine/layout/LayoutReader.h"
#include "qv/core/Assert.h"

namespace qv::detail {

UiWidgetCallback& UiWidgetCallback::getInstance() {
    static UiWidgetCallback instance;
    return instance;
}

UiWidgetCallback::UiWidgetCallback() {
    // A handler no "block" took must not reach a widget of a later file, whose owner may be
    // gone: it is dropped when the file's reading ends.
    engine::LayoutReader::addReadFinishedListener([this](const std::string&) {
        if (touch_ || click_) {
            QV_ASSERT_FAILED();
            touch_ = nullptr;
            click_ = nullptr;
        }
    });
}

void UiWidgetCallback::setActiveClickCallback(const engine::ui::Widget::ccWidgetClickCallback& callback) {
    click_ = callback;
    touch_ = nullptr;
}

void UiWidgetCallback::setActiveTouchCallback(const engine::ui::Widget::ccWidgetTouchCallback& callback) {
    touch_ = callback;
    click_ = nullptr;
}

}  // namespace qv::detail
