#include "engine/layout/LayoutReader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

using Json = nlohmann::json;

namespace {
// Deeper trees than this are refused: no screen comes near it, and it bounds the recursion.
constexpr int kMaxDepth = 128;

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

bool asPair(const Json& value, float& a, float& b) {
    if (value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number()) {
        a = value[0].get<float>();
        b = value[1].get<float>();
        return true;
    }
    return false;
}

const std::string* stringMember(const Json& object, const char* name) {
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

Value toValue(const Json& json) {
    if (json.is_boolean()) return Value(json.get<bool>());
    if (json.is_number_integer()) return Value(json.get<int>());
    if (json.is_number()) return Value(json.get<double>());
    if (json.is_string()) return Value(json.get<std::string>());
    return Value();
}
}  // namespace

// Walks one parsed file; lives for one read.
class LayoutGraphBuilder {
public:
    explicit LayoutGraphBuilder(LayoutReader& reader) : reader_(reader) {}

    Node* readNode(const Json& json, Node* parent, const std::string& path, int depth);

private:
    void error(const std::string& what) const {
        logError("layout %s, node %s: %s", reader_.fileName_.c_str(), reader_.nodePath_.c_str(), what.c_str());
    }
    Ref* targetNamed(const std::string* which) const {
        if (!which) return nullptr;
        if (*which == "root") return reader_.root_;
        if (*which == "owner") return reader_.owner_;
        return nullptr;
    }
    void applyProperty(NodeLoader* loader, Node* node, Node* parent, const Json& property);
    void bindMember(Node* node, const Json& member);
    void assignCustomProperty(Node* node, const Json& property);
    BlockData resolveBlock(const Json& value, bool& resolved) const;

    LayoutReader& reader_;
};

void LayoutGraphBuilder::applyProperty(NodeLoader* loader, Node* node, Node* parent, const Json& property) {
    if (!property.is_object()) {
        error("a property that is not an object");
        return;
    }
    const std::string* name = stringMember(property, "name");
    const std::string* type = stringMember(property, "type");
    auto valueIt = property.find("value");
    if (!name || !type || valueIt == property.end()) {
        error("a property without name, type or value");
        return;
    }
    const Json& v = *valueIt;
    const char* n = name->c_str();
    LayoutReader* r = &reader_;
    const std::string& t = *type;
    int i = 0;
    float a = 0.f, b = 0.f;
    bool ok = true;
    if (t == "check") {
        ok = v.is_boolean();
        if (ok) loader->onHandlePropTypeCheck(node, parent, n, v.get<bool>(), r);
    } else if (t == "byte") {
        ok = asInt(v, i) && i >= 0 && i <= 255;
        if (ok) loader->onHandlePropTypeByte(node, parent, n, static_cast<std::uint8_t>(i), r);
    } else if (t == "color3") {
        int rgb[3] = {0, 0, 0};
        ok = v.is_array() && v.size() == 3;
        for (std::size_t c = 0; ok && c < 3; ++c) {
            ok = asInt(v[c], rgb[c]) && rgb[c] >= 0 && rgb[c] <= 255;
        }
        if (ok) {
            loader->onHandlePropTypeColor3(node, parent, n,
                                           Color3B(static_cast<std::uint8_t>(rgb[0]), static_cast<std::uint8_t>(rgb[1]),
                                                   static_cast<std::uint8_t>(rgb[2])),
                                           r);
        }
    } else if (t == "integer") {
        ok = asInt(v, i);
        if (ok) loader->onHandlePropTypeInteger(node, parent, n, i, r);
    } else if (t == "integerLabeled") {
        ok = asInt(v, i);
        if (ok) loader->onHandlePropTypeIntegerLabeled(node, parent, n, i, r);
    } else if (t == "point") {
        ok = asPair(v, a, b);
        if (ok) loader->onHandlePropTypePoint(node, parent, n, Vec2(a, b), r);
    } else if (t == "position") {
        ok = asPair(v, a, b);
        if (ok) loader->onHandlePropTypePosition(node, parent, n, Vec2(a, b), r);
    } else if (t == "size") {
        ok = asPair(v, a, b);
        if (ok) loader->onHandlePropTypeSize(node, parent, n, Size(a, b), r);
    } else if (t == "float" || t == "degrees") {
        ok = v.is_number();
        if (ok) loader->onHandlePropTypeFloat(node, parent, n, v.get<float>(), r);
    } else if (t == "floatScale") {
        ok = v.is_number();
        if (ok) loader->onHandlePropTypeFloatScale(node, parent, n, v.get<float>() * r->getResolutionScale(), r);
    } else if (t == "text" || t == "string" || t == "fontTTF") {
        ok = v.is_string();
        if (ok) {
            const std::string& text = v.get_ref<const std::string&>();
            if (t == "text") loader->onHandlePropTypeText(node, parent, n, text.c_str(), r);
            else if (t == "string") loader->onHandlePropTypeString(node, parent, n, text.c_str(), r);
            else loader->onHandlePropTypeFontTTF(node, parent, n, text.c_str(), r);
        }
    } else if (t == "spriteFrame") {
        const std::string* frame = v.is_object() ? stringMember(v, "frame") : nullptr;
        const std::string* sheet = v.is_object() ? stringMember(v, "sheet") : nullptr;
        ok = frame != nullptr;
        if (ok) {
            SpriteFrame* spriteFrame =
                loader->parsePropTypeSpriteFrame(node, parent, r, sheet ? *sheet : std::string(), *frame);
            loader->onHandlePropTypeSpriteFrame(node, parent, n, spriteFrame, r);
        }
    } else if (t == "block") {
        ok = v.is_object();
        if (ok) {
            bool resolved = false;
            BlockData block = resolveBlock(v, resolved);
            loader->onHandlePropTypeBlock(node, parent, n, resolved ? &block : nullptr, r);
        }
    } else if (t == "blockControl") {
        ok = v.is_object();
        if (ok) {
            BlockControlData block;
            const std::string* selector = stringMember(v, "selector");
            Ref* target = targetNamed(stringMember(v, "target"));
            int events = 0;
            if (auto e = v.find("events"); e != v.end()) asInt(*e, events);
            if (selector && target) {
                auto* resolver = dynamic_cast<SelectorResolver*>(target);
                SEL_CCControlHandler handler =
                    resolver ? resolver->onResolveCCBCCControlSelector(target, selector->c_str()) : nullptr;
                if (!handler && reader_.resolver_) {
                    handler = reader_.resolver_->onResolveCCBCCControlSelector(target, selector->c_str());
                }
                block = BlockControlData{handler, target, events};
            }
            loader->onHandlePropTypeBlockControl(node, parent, n, block.selCCControlHandler ? &block : nullptr, r);
        }
    } else {
        error("property \"" + *name + "\" has the unknown type \"" + t + "\"");
        return;
    }
    if (!ok) {
        error("property \"" + *name + "\" does not hold a " + t + " value; skipped");
    }
}

BlockData LayoutGraphBuilder::resolveBlock(const Json& value, bool& resolved) const {
    resolved = false;
    const std::string* selector = stringMember(value, "selector");
    Ref* target = targetNamed(stringMember(value, "target"));
    if (!selector || !target) {
        return {};
    }
    // The target's own resolver first, then the reader's.
    auto* resolver = dynamic_cast<SelectorResolver*>(target);
    SEL_MenuHandler handler = resolver ? resolver->onResolveCCBCCMenuItemSelector(target, selector->c_str()) : nullptr;
    if (!handler && reader_.resolver_) {
        handler = reader_.resolver_->onResolveCCBCCMenuItemSelector(target, selector->c_str());
    }
    resolved = handler != nullptr;
    return BlockData{handler, target};
}

void LayoutGraphBuilder::bindMember(Node* node, const Json& member) {
    const std::string* name = member.is_object() ? stringMember(member, "name") : nullptr;
    Ref* target = member.is_object() ? targetNamed(stringMember(member, "target")) : nullptr;
    if (!name || !target) {
        error("a member without name or known target");
        return;
    }
    node->setLayoutMember(*name);
    auto* assigner = dynamic_cast<MemberVariableAssigner*>(target);
    bool taken = assigner && assigner->onAssignCCBMemberVariable(target, name->c_str(), node);
    if (!taken && reader_.assigner_) {
        reader_.assigner_->onAssignCCBMemberVariable(target, name->c_str(), node);
    }
}

void LayoutGraphBuilder::assignCustomProperty(Node* node, const Json& property) {
    const std::string* name = property.is_object() ? stringMember(property, "name") : nullptr;
    auto valueIt = property.is_object() ? property.find("value") : property.end();
    if (!name || valueIt == property.end()) {
        error("a custom property without name or value");
        return;
    }
    const Value value = toValue(*valueIt);
    auto* assigner = dynamic_cast<MemberVariableAssigner*>(node);
    bool taken = assigner && assigner->onAssignCCBCustomProperty(node, name->c_str(), value);
    if (!taken && reader_.assigner_) {
        reader_.assigner_->onAssignCCBCustomProperty(node, name->c_str(), value);
    }
}

Node* LayoutGraphBuilder::readNode(const Json& json, Node* parent, const std::string& path, int depth) {
    reader_.nodePath_ = path;
    if (depth > kMaxDepth) {
        error("the tree is too deep");
        return nullptr;
    }
    if (!json.is_object()) {
        error("a node that is not an object");
        return nullptr;
    }
    const std::string* className = stringMember(json, "class");
    if (!className) {
        error("a node without class");
        return nullptr;
    }
    reader_.nodePath_ = path + "(" + *className + ")";
    NodeLoader* loader = reader_.library_->getNodeLoader(*className);
    if (!loader) {
        error("no loader for class \"" + *className + "\"");
        return nullptr;
    }
    Node* node = loader->loadNode(parent, &reader_);
    if (!node) {
        error("the loader made no node");
        return nullptr;
    }
    RefPtr<Node> keep(node);
    if (!reader_.root_) {
        reader_.root_ = node;
    }
    const std::string here = reader_.nodePath_;
    if (auto it = json.find("properties"); it != json.end() && it->is_array()) {
        for (const Json& property : *it) {
            applyProperty(loader, node, parent, property);
        }
    }
    if (auto it = json.find("member"); it != json.end()) {
        bindMember(node, *it);
    }
    if (auto it = json.find("customProperties"); it != json.end() && it->is_array()) {
        for (const Json& property : *it) {
            assignCustomProperty(node, property);
        }
    }
    if (auto it = json.find("children"); it != json.end() && it->is_array()) {
        int index = 0;
        for (const Json& childJson : *it) {
            if (Node* child = readNode(childJson, node, here + "/" + std::to_string(index++), depth + 1)) {
                node->addChild(child);
            }
            reader_.nodePath_ = here;
        }
    }
    if (auto* listener = dynamic_cast<NodeLoaderListener*>(node)) {
        listener->onNodeLoaded(node, loader);
    } else if (reader_.listener_) {
        reader_.listener_->onNodeLoaded(node, loader);
    }
    return node;
}

AnimationManager* AnimationManager::create() {
    auto* manager = new AnimationManager();
    manager->autorelease();
    return manager;
}

Size AnimationManager::getContainerSize(Node* parent) const {
    return parent ? parent->getContentSize() : rootContainerSize_;
}

LayoutReader* LayoutReader::create(NodeLoaderLibrary* library, MemberVariableAssigner* assigner,
                                   SelectorResolver* resolver, NodeLoaderListener* listener) {
    auto* reader = new LayoutReader();
    reader->library_ = library ? library : NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
    reader->assigner_ = assigner;
    reader->resolver_ = resolver;
    reader->listener_ = listener;
    reader->animationManager_ = AnimationManager::create();
    reader->autorelease();
    return reader;
}

Node* LayoutReader::readNodeGraphFromFile(const std::string& fileName, Ref* owner) {
    return readNodeGraphFromFile(fileName, owner, Director::getInstance()->getWinSize());
}

namespace {
// The layout files' own extension.
constexpr const char* kLayoutExtension = ".ccbi";

// Whether the last path component has a dot after its first character.
bool hasExtension(const std::string& fileName) {
    const auto slash = fileName.find_last_of('/');
    const std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    const auto dot = base.find_last_of('.');
    return dot != std::string::npos && dot > 0;
}
}  // namespace

Node* LayoutReader::readNodeGraphFromFile(const std::string& fileName, Ref* owner, const Size& parentSize) {
    auto* files = FileUtils::getInstance();
    // Screens name their layouts without the extension ("interfaces/Game").
    const std::string name = hasExtension(fileName) ? fileName : fileName + kLayoutExtension;
    const std::string path = files->fullPathForFilename(rootPath_ + name);
    if (path.empty()) {
        logError("layout %s: file not found", fileName.c_str());
        notifyReadFinished(fileName);
        return nullptr;
    }
    return readNodeGraphFromData(files->getStringFromFile(path), owner, parentSize, fileName);
}

namespace {
std::vector<std::pair<int, LayoutReader::ReadFinishedListener>>& readFinishedListeners() {
    static std::vector<std::pair<int, LayoutReader::ReadFinishedListener>> listeners;
    return listeners;
}
}  // namespace

int LayoutReader::addReadFinishedListener(ReadFinishedListener listener) {
    static int nextId = 0;
    readFinishedListeners().emplace_back(++nextId, std::move(listener));
    return nextId;
}

void LayoutReader::removeReadFinishedListener(int id) {
    auto& listeners = readFinishedListeners();
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(), [id](const auto& l) { return l.first == id; }),
                    listeners.end());
}

Node* LayoutReader::readNodeGraphFromData(const std::string& data, Ref* owner, const Size& parentSize,
                                          const std::string& fileName) {
    return readNodeGraphFromDocument(Json::parse(data, nullptr, false), owner, parentSize, fileName);
}

Node* LayoutReader::readNodeGraphFromDocument(const Json& document, Ref* owner, const Size& parentSize,
                                              const std::string& fileName) {
    owner_ = owner;
    root_ = nullptr;
    Node* node = readDocument(document, parentSize, fileName);
    root_ = nullptr;
    owner_ = nullptr;
    notifyReadFinished(fileName);
    return node;
}

void LayoutReader::notifyReadFinished(const std::string& fileName) {
    const auto listeners = readFinishedListeners();
    for (const auto& [id, listener] : listeners) {
        listener(fileName);
    }
}

Node* LayoutReader::readDocument(const Json& document, const Size& parentSize, const std::string& fileName) {
    fileName_ = fileName;
    nodePath_ = "-";
    animationManager_->setRootContainerSize(parentSize);
    if (document.is_discarded() || !document.is_object()) {
        logError("layout %s: not a layout file (malformed JSON)", fileName.c_str());
        return nullptr;
    }
    auto root = document.find("root");
    if (root == document.end()) {
        logError("layout %s: no root node", fileName.c_str());
        return nullptr;
    }
    LayoutGraphBuilder builder(*this);
    return builder.readNode(*root, nullptr, "root", 0);
}

}  // namespace engine
