/*
 * Turns layout JSON into a tree of typed nodes that can be used without the JSON. The constructor
 * checks the outer shape, then readNode() walks the tree and passes each property to
 * readProperty() and decodeValue(). Trouble inside the tree does not stop the reading: the node or
 * property concerned carries an error text and its neighbours are still read. Only a document that
 * is no object or has no root sets error_ and leaves the tree unset.
 */
#include "engine/layout/LayoutDocument.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>

namespace engine {

using Json = nlohmann::json;

namespace {
// Deeper trees than this are refused: no screen comes near it, and it bounds the recursion.
constexpr int kMaxDepth = 128;

using Type = LayoutDocument::PropertyType;

// Takes integer literals only: 3.0 is refused, and so is 3000000000, which is above the int range.
// On failure out keeps its value.
bool asInt(const Json& value, int& out) {
    if (value.is_number_integer()) {
        const auto v = value.get<long long>();
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
            out = static_cast<int>(v);
            return true;
        }
    }
    return false;
}

// Both numbers are checked before either is written, so a failure leaves a and b alone.
bool asPair(const Json& value, float& a, float& b) {
    if (value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number()) {
        a = value[0].get<float>();
        b = value[1].get<float>();
        return true;
    }
    return false;
}

// Null when the member is missing or is no string. The pointer leads into the JSON, so it must not
// outlive it; callers copy the text.
const std::string* stringMember(const Json& object, const char* name) {
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

LayoutDocument::Target targetNamed(const std::string* which) {
    if (which && *which == "root") return LayoutDocument::Target::Root;
    if (which && *which == "owner") return LayoutDocument::Target::Owner;
    // A missing name and an unknown one both end here.
    return LayoutDocument::Target::None;
}

Value toValue(const Json& json) {
    if (json.is_boolean()) return Value(json.get<bool>());
    // Must come before the is_number() test, which is true for integers as well and would turn
    // them into doubles.
    if (json.is_number_integer()) return Value(json.get<int>());
    if (json.is_number()) return Value(json.get<double>());
    if (json.is_string()) return Value(json.get<std::string>());
    // Null, arrays and objects become a default Value.
    return Value();
}

// The value of a property of type `t`; false when it holds none of that type.
bool decodeValue(const std::string& t, const Json& v, LayoutDocument::Property& out) {
    // Each branch sets out.type before it checks the value. That lets readProperty() tell a known
    // type with a bad value, which returns false, from an unknown type.
    if (t == "check") {
        out.type = Type::Check;
        if (!v.is_boolean()) return false;
        out.check = v.get<bool>();
        return true;
    }
    if (t == "byte") {
        out.type = Type::Byte;
        // A value like 300 is already stored in out.integer when the range test fails;
        // readProperty() then marks the property Invalid.
        return asInt(v, out.integer) && out.integer >= 0 && out.integer <= 255;
    }
    if (t == "color3") {
        out.type = Type::Color3;
        int rgb[3] = {0, 0, 0};
        bool ok = v.is_array() && v.size() == 3;
        // Stops at the first component that is missing its type or range; the colour built below
        // is then dropped by the caller.
        for (std::size_t c = 0; ok && c < 3; ++c) {
            ok = asInt(v[c], rgb[c]) && rgb[c] >= 0 && rgb[c] <= 255;
        }
        out.color = Color3B(static_cast<std::uint8_t>(rgb[0]), static_cast<std::uint8_t>(rgb[1]),
                            static_cast<std::uint8_t>(rgb[2]));
        return ok;
    }
    if (t == "integer" || t == "integerLabeled") {
        out.type = t == "integer" ? Type::Integer : Type::IntegerLabeled;
        return asInt(v, out.integer);
    }
    if (t == "point" || t == "position" || t == "size") {
        out.type = t == "point" ? Type::Point : t == "position" ? Type::Position : Type::Size;
        return asPair(v, out.first, out.second);
    }
    if (t == "float" || t == "degrees" || t == "floatScale") {
        // "degrees" is stored as a plain Float; only "floatScale" keeps a type of its own.
        out.type = t == "floatScale" ? Type::FloatScale : Type::Float;
        if (!v.is_number()) return false;
        out.first = v.get<float>();
        return true;
    }
    if (t == "text" || t == "string" || t == "fontTTF") {
        out.type = t == "text" ? Type::Text : t == "string" ? Type::String : Type::FontTTF;
        if (!v.is_string()) return false;
        out.text = v.get<std::string>();
        return true;
    }
    if (t == "spriteFrame") {
        out.type = Type::SpriteFrame;
        const std::string* frame = v.is_object() ? stringMember(v, "frame") : nullptr;
        const std::string* sheet = v.is_object() ? stringMember(v, "sheet") : nullptr;
        // The frame name is required, while a missing sheet just becomes an empty string.
        if (!frame) return false;
        out.text = *frame;
        out.sheet = sheet ? *sheet : std::string();
        return true;
    }
    if (t == "block" || t == "blockControl") {
        out.type = t == "block" ? Type::Block : Type::BlockControl;
        if (!v.is_object()) return false;
        const std::string* selector = stringMember(v, "selector");
        out.hasSelector = selector != nullptr;
        out.text = selector ? *selector : std::string();
        out.target = targetNamed(stringMember(v, "target"));
        // Events are read for blockControl only. They are optional: if they are no integer,
        // out.integer stays as it was and the property is still accepted.
        if (auto e = v.find("events"); out.type == Type::BlockControl && e != v.end()) asInt(*e, out.integer);
        return true;
    }
    // Returns true although nothing was decoded; the Invalid type is what reports the unknown
    // name.
    out.type = Type::Invalid;
    return true;
}

LayoutDocument::Property readProperty(const Json& property) {
    LayoutDocument::Property out;
    if (!property.is_object()) {
        out.error = "a property that is not an object";
        return out;
    }
    const std::string* name = stringMember(property, "name");
    const std::string* type = stringMember(property, "type");
    auto valueIt = property.find("value");
    if (!name || !type || valueIt == property.end()) {
        out.error = "a property without name, type or value";
        return out;
    }
    out.name = *name;
    const bool ok = decodeValue(*type, *valueIt, out);
    // Tested before ok, because an unknown type comes back with ok set to true.
    if (out.type == Type::Invalid) {
        out.error = "property \"" + *name + "\" has the unknown type \"" + *type + "\"";
    } else if (!ok) {
        // Parts of the value may already be filled in, so the type is what tells users of the
        // property to leave it alone.
        out.type = Type::Invalid;
        out.error = "property \"" + *name + "\" does not hold a " + *type + " value; skipped";
    }
    return out;
}

// Custom properties have no type name; the kind of JSON value decides what toValue() makes of
// them.
LayoutDocument::CustomProperty readCustomProperty(const Json& property) {
    LayoutDocument::CustomProperty out;
    const std::string* name = property.is_object() ? stringMember(property, "name") : nullptr;
    auto valueIt = property.is_object() ? property.find("value") : property.end();
    if (!name || valueIt == property.end()) {
        out.error = "a custom property without name or value";
        return out;
    }
    out.name = *name;
    out.value = toValue(*valueIt);
    return out;
}

// Fills out in place and calls itself for the children. A root of class Node has the path root and
// the class path root(Node), and its first child has the path root(Node)/0.
void readNode(const Json& json, const std::string& path, int depth, LayoutDocument::Node& out) {
    out.path = path;
    // The root has depth 0, so nodes down to depth 128 are read. One level deeper gets only its
    // path and this error, and its children are not visited.
    if (depth > kMaxDepth) {
        out.error = "the tree is too deep";
        return;
    }
    if (!json.is_object()) {
        out.error = "a node that is not an object";
        return;
    }
    const std::string* className = stringMember(json, "class");
    if (!className) {
        out.error = "a node without class";
        return;
    }
    out.className = *className;
    out.classPath = path + "(" + *className + ")";
    if (auto it = json.find("properties"); it != json.end() && it->is_array()) {
        out.properties.reserve(it->size());
        for (const Json& property : *it) {
            // Properties with an error are kept in the list as well, in file order.
            out.properties.push_back(readProperty(property));
        }
    }
    if (auto it = json.find("member"); it != json.end()) {
        // Set even when the member has no usable name; the name is then empty and the target None.
        out.hasMember = true;
        const std::string* name = it->is_object() ? stringMember(*it, "name") : nullptr;
        out.memberTarget = it->is_object() ? targetNamed(stringMember(*it, "target")) : LayoutDocument::Target::None;
        out.memberName = name ? *name : std::string();
        if (!name) {
            out.memberTarget = LayoutDocument::Target::None;
        }
    }
    if (auto it = json.find("customProperties"); it != json.end() && it->is_array()) {
        for (const Json& property : *it) {
            out.customProperties.push_back(readCustomProperty(property));
        }
    }
    if (auto it = json.find("children"); it != json.end() && it->is_array()) {
        // Sized up front so that each child is filled in its final place. A child that fails keeps
        // its slot, so the indexes in the paths match the file.
        out.children.resize(it->size());
        std::size_t index = 0;
        for (const Json& child : *it) {
            readNode(child, out.classPath + "/" + std::to_string(index), depth + 1, out.children[index]);
            ++index;
        }
    }
}
}  // namespace

LayoutDocument::LayoutDocument(const Json& document) {
    // A parse that failed in fromText() arrives here as a discarded value.
    if (document.is_discarded() || !document.is_object()) {
        error_ = "not a layout file (malformed JSON)";
        return;
    }
    auto root = document.find("root");
    if (root == document.end()) {
        error_ = "no root node";
        return;
    }
    auto node = std::make_shared<Node>();
    // A root that is no object still gives a tree, with the error stored in its only node.
    readNode(*root, "root", 0, *node);
    root_ = std::move(node);
}

LayoutDocument LayoutDocument::fromText(const std::string& text) {
    // The arguments mean no parser callback and no exceptions: malformed text gives a discarded
    // value, which the constructor turns into error_.
    return LayoutDocument(Json::parse(text, nullptr, false));
}

}  // namespace engine
