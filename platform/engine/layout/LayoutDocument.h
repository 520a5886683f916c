// A layout file taken out of its JSON once: every node's class, its properties with their
// values decoded and checked, its member, custom properties and children, in file order. A
// reader builds node graphs from it as often as needed, so a layout made many times (a bar
// over every tank) is read and parsed once. What the file gets wrong is kept as the error line
// a read gives at that point, so building from a document logs and skips exactly what reading
// its text does.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Value.h"

namespace engine {

class LayoutDocument {
public:
    enum class PropertyType {
        Check,
        Byte,
        Color3,
        Integer,
        IntegerLabeled,
        Point,
        Position,
        Size,
        Float,
        FloatScale,
        Text,
        String,
        FontTTF,
        SpriteFrame,
        Block,
        BlockControl,
        // Not handed to a loader: the property's error line is given instead.
        Invalid,
    };
    // Whom a member or a selector names.
    enum class Target { None, Root, Owner };

    struct Property {
        PropertyType type = PropertyType::Invalid;
        std::string name;
        std::string error;  // for an invalid one
        bool check = false;
        int integer = 0;  // byte, integer, a control block's events
        float first = 0.f;
        float second = 0.f;
        Color3B color;
        std::string text;   // text, string and font; a frame's name; a block's selector
        std::string sheet;  // a frame's sheet (empty: an image file)
        bool hasSelector = false;
        Target target = Target::None;
    };
    struct CustomProperty {
        std::string name;
        Value value;
        std::string error;  // not empty: not offered
    };
    struct Node {
        std::string path;       // where it sits, as error lines name it before its class is known
        std::string error;      // not empty: no node, this line at `path`
        std::string className;
        std::string classPath;  // `path` with the class
        std::vector<Property> properties;
        bool hasMember = false;
        std::string memberName;  // empty with Target::None: the member is malformed
        Target memberTarget = Target::None;
        std::vector<CustomProperty> customProperties;
        std::vector<Node> children;
    };

    // Any JSON value: one that is no layout (discarded, no object, no root) gives a document
    // that builds nothing and says why.
    explicit LayoutDocument(const nlohmann::json& document);
    static LayoutDocument fromText(const std::string& text);

    // Null when the document is no layout; then `getError` says why.
    const Node* getRoot() const { return root_.get(); }
    const std::string& getError() const { return error_; }

private:
    std::shared_ptr<const Node> root_;
    std::string error_;
};

}  // namespace engine
