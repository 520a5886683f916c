// The screens' selector rule, for the dialogs and the pause panel alike: a handler is listed
// under its qualified name ("RateDialog::onCancel"), cut after its last "::" and compared with
// the layout file's selector name; on a match, when the target is the screen itself, the handler
// becomes the click handler the next button read from the file takes.
#pragma once

#include <cstddef>
#include <string_view>

#include "engine/layout/LayoutInterfaces.h"
#include "qv/stagekit/UiWidgetCallback.h"

namespace fortara {

// One handler of a screen's table: one that takes no argument, or one that is handed the
// tapped widget.
template <class T>
struct LayoutSelector {
    constexpr LayoutSelector(const char* name, void (T::*tap)()) : qualifiedName(name), handler(tap) {}
    constexpr LayoutSelector(const char* name, void (T::*tap)(engine::Ref* sender))
        : qualifiedName(name), senderHandler(tap) {}

    const char* qualifiedName;
    void (T::*handler)() = nullptr;
    void (T::*senderHandler)(engine::Ref* sender) = nullptr;
};

// The name after its last "::" (the whole name when it has none).
constexpr std::string_view layoutSelectorName(std::string_view qualified) {
    const auto at = qualified.rfind("::");
    return at == std::string_view::npos ? qualified : qualified.substr(at + 2);
}

// The resolver's answer for `selectorName`: the placeholder selector after arming the matching
// handler of `self`, or none when the target is not `self` or no entry matches.
template <class T, std::size_t N>
engine::SEL_MenuHandler resolveLayoutSelector(T* self, const engine::Ref* target, const char* selectorName,
                                              const LayoutSelector<T> (&table)[N]) {
    if (target != self || selectorName == nullptr) {
        return nullptr;
    }
    for (const LayoutSelector<T>& entry : table) {
        if (layoutSelectorName(entry.qualifiedName) != selectorName) {
            continue;
        }
        engine::ui::Widget::ccWidgetClickCallback callback;
        if (const auto handler = entry.senderHandler) {
            callback = [self, handler](engine::Ref* sender) { (self->*handler)(sender); };
        } else {
            const auto plain = entry.handler;
            callback = [self, plain](engine::Ref*) { (self->*plain)(); };
        }
        qv::detail::UiWidgetCallback::getInstance().setActiveClickCallback(callback);
        return static_cast<engine::SEL_MenuHandler>(&qv::detail::DummyRef::dummyFunction);
    }
    return nullptr;
}

// A menu item's handler: a menu item calls its selector on the target itself, so the handler is
// the selector.
template <class T>
struct MenuItemSelector {
    const char* name;
    void (T::*handler)(engine::Ref* sender);
};

// The resolver's answer for a menu item's `selectorName`: the matching handler of `self`, or none
// when the target is not `self` or no entry matches.
template <class T, std::size_t N>
engine::SEL_MenuHandler resolveMenuItemSelector(const T* self, const engine::Ref* target, const char* selectorName,
                                                const MenuItemSelector<T> (&table)[N]) {
    if (target != self || selectorName == nullptr) {
        return nullptr;
    }
    for (const MenuItemSelector<T>& entry : table) {
        if (std::string_view(entry.name) == selectorName) {
            return static_cast<engine::SEL_MenuHandler>(entry.handler);
        }
    }
    return nullptr;
}

}  // namespace fortara
