// The dialogs' selector rule: a handler is listed under its qualified name ("RateDialog::onCancel"),
// cut after its last "::" and compared with the layout file's selector name; on a match, when the
// target is the dialog itself, the handler becomes the click handler the next button read from
// the file takes.
#pragma once

#include <cstddef>
#include <string_view>

#include "engine/layout/LayoutInterfaces.h"
#include "qv/stagekit/UiWidgetCallback.h"

namespace fortara {

template <class T>
struct LayoutSelector {
    const char* qualifiedName;
    void (T::*handler)();
};

// The name after its last "::" (the whole name when it has none).
constexpr std::string_view selectorShortName(std::string_view qualified) {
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
        if (selectorShortName(entry.qualifiedName) == selectorName) {
            const auto handler = entry.handler;
            qv::detail::UiWidgetCallback::getInstance().setActiveClickCallback(
                [self, handler](engine::Ref*) { (self->*handler)(); });
            return static_cast<engine::SEL_MenuHandler>(&qv::detail::DummyRef::dummyFunction);
        }
    }
    return nullptr;
}

}  // namespace fortara
