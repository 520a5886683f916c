#include "qv/stagekit/language/MultilingualDelegate.h"

#include <cstring>

#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "qv/core/Assert.h"

namespace qv {

void MultilingualDelegate::onNodeLoaded(engine::Node* /*node*/, engine::NodeLoader* /*loader*/) {
    const bool layoutGaveKey = getKey().has_value();
    QV_ASSERT(layoutGaveKey);
}

bool MultilingualDelegate::onAssignCCBMemberVariable(engine::Ref* /*target*/, const char* /*memberName*/,
                                                     engine::Node* /*node*/) {
    return false;
}

bool MultilingualDelegate::onAssignCCBCustomProperty(engine::Ref* target, const char* name,
                                                     const engine::Value& value) {
    // The reader offers every custom property of the file to every listener; only this
    // object's own key is ours.
    if (dynamic_cast<MultilingualDelegate*>(target) != this || name == nullptr ||
        std::strcmp(name, kKeyProperty) != 0) {
        return false;
    }
    QV_ASSERT(value.getType() == engine::Value::Type::STRING);
    setKey(value.asString());
    return false;
}

}  // namespace qv
