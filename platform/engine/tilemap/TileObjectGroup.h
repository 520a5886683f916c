// An object group of a tile map: named objects (entry points, areas) with their properties.
// Each object is a value map of "name", "type", "id", "gid", "width", "height", "x", "y" and its
// own properties; "x" and "y" are its lower-left corner in map points with y up, and "width"
// and "height" are in points too.
#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Value.h"

namespace engine {

class TileObjectGroup : public Ref {
public:
    // Autoreleased.
    static TileObjectGroup* create();
    // A copy with the same name, properties and objects; autoreleased.
    TileObjectGroup* clone() const;

    const std::string& getGroupName() const { return groupName_; }
    void setGroupName(const std::string& name) { groupName_ = name; }
    ValueMap& getProperties() { return properties_; }
    const ValueMap& getProperties() const { return properties_; }
    // The property's value, or the null value.
    Value getProperty(const std::string& name) const;

    // In file order; each entry a value map.
    ValueVector& getObjects() { return objects_; }
    const ValueVector& getObjects() const { return objects_; }
    // The first object whose "name" is `name`; an empty map when there is none.
    ValueMap getObject(const std::string& name) const;

private:
    TileObjectGroup() = default;

    std::string groupName_;
    ValueMap properties_;
    ValueVector objects_;
};

}  // namespace engine
