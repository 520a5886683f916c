// The screens' layout-member rule: a field named with an underscore at one end ("widgetGate_",
// "_logoSprite") binds the layout name without it ("widgetGate", "logoSprite"). A matched name
// whose node is missing or of another kind leaves the field empty, writes one failed-assertion
// line naming the screen's source file, and still counts as bound.
#pragma once

#include <string_view>

#include "qv/core/Assert.h"

namespace engine {
class Node;
}

namespace fortara {

// The field name with its leading and trailing underscores removed.
constexpr std::string_view layoutMemberName(std::string_view field) {
    while (!field.empty() && field.front() == '_') {
        field.remove_prefix(1);
    }
    while (!field.empty() && field.back() == '_') {
        field.remove_suffix(1);
    }
    return field;
}

// Whether `name` is the field's; binds `field` when the node is a T.
template <class T>
bool bindLayoutMember(const char* name, std::string_view fieldName, engine::Node* node, T*& field,
                      const char* sourceFile, const char* function, int line) {
    if (name == nullptr || layoutMemberName(fieldName) != name) {
        return false;
    }
    field = dynamic_cast<T*>(node);
    if (field == nullptr) {
        qv::core::reportFailedAssertion(nullptr, sourceFile, function, line);
    }
    return true;
}

}  // namespace fortara
