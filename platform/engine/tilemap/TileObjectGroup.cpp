/*
 * Holds one object group's name, properties and objects, creates and copies groups, and finds a
 * property or an object by name, handing back copies rather than references.
 */
#include "engine/tilemap/TileObjectGroup.h"

namespace engine {

TileObjectGroup* TileObjectGroup::create() {
    auto* group = new TileObjectGroup();
    group->autorelease();
    return group;
}

TileObjectGroup* TileObjectGroup::clone() const {
    TileObjectGroup* copy = create();
    copy->groupName_ = groupName_;
    copy->properties_ = properties_;
    copy->objects_ = objects_;
    return copy;
}

Value TileObjectGroup::getProperty(const std::string& name) const {
    auto it = properties_.find(name);
    return it == properties_.end() ? Value() : it->second;
}

ValueMap TileObjectGroup::getObject(const std::string& name) const {
    for (const Value& object : objects_) {
        // Callers can change the list through getObjects, so an entry's type is checked before it
        // is read as a map.
        if (object.getType() != Value::Type::MAP) {
            continue;
        }
        const ValueMap& map = object.asValueMap();
        auto it = map.find("name");
        if (it != map.end() && it->second.asString() == name) {
            return map;
        }
    }
    return ValueMap();
}

}  // namespace engine
