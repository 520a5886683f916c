/*
 * Turns a layout document into a live node graph. Reads by file name, text or document meet in
 * readNodeGraphFromDocument, which sets the owner, runs a builder over the tree and then clears
 * owner and root. The builder goes depth first: the class name picks a loader, the loader makes
 * the node, then properties, member, custom properties and children follow in that order. The
 * state of the running read lives in the reader, so a reader serves one read at a time. The end of
 * a read, failed ones included, is announced to listeners shared by all readers.
 */
#include "engine/layout/LayoutReader.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

// Builds one node graph from a document; lives for one read.
class LayoutGraphBuilder {
public:
    using Spec = LayoutDocument::Node;
    using Property = LayoutDocument::Property;
    using Type = LayoutDocument::PropertyType;

    explicit LayoutGraphBuilder(LayoutReader& reader) : reader_(reader) {}

    Node* readNode(const Spec& spec, Node* parent);

private:
    // Takes the node's place from nodePath_, so readNode has to keep that path current or the line
    // blames the wrong node.
    void error(const std::string& what) const {
        logError("layout %s, node %s: %s", reader_.fileName_.c_str(), reader_.nodePath_.c_str(), what.c_str());
    }
    // The root is known as soon as the first node is made, so even the root's own properties can
    // name it. Null also comes back for Owner when the read was given none; callers treat that as
    // no target.
    Ref* targetOf(LayoutDocument::Target which) const {
        switch (which) {
            case LayoutDocument::Target::Root:
                return reader_.root_;
            case LayoutDocument::Target::Owner:
                return reader_.owner_;
            case LayoutDocument::Target::None:
                break;
        }
        return nullptr;
    }
    void applyProperty(NodeLoader* loader, Node* node, Node* parent, const Property& property);
    void bindMember(Node* node, const Spec& spec);
    void assignCustomProperty(Node* node, const LayoutDocument::CustomProperty& property);

    LayoutReader& reader_;
};

void LayoutGraphBuilder::applyProperty(NodeLoader* loader, Node* node, Node* parent, const Property& p) {
    const char* n = p.name.c_str();
    LayoutReader* r = &reader_;
    switch (p.type) {
        case Type::Check:
            loader->onHandlePropTypeCheck(node, parent, n, p.check, r);
            break;
        case Type::Byte:
            // The narrowing keeps the low eight bits: 255 passes unchanged, 256 would arrive as 0.
            loader->onHandlePropTypeByte(node, parent, n, static_cast<std::uint8_t>(p.integer), r);
            break;
        case Type::Color3:
            loader->onHandlePropTypeColor3(node, parent, n, p.color, r);
            break;
        case Type::Integer:
            loader->onHandlePropTypeInteger(node, parent, n, p.integer, r);
            break;
        case Type::IntegerLabeled:
            loader->onHandlePropTypeIntegerLabeled(node, parent, n, p.integer, r);
            break;
        case Type::Point:
            loader->onHandlePropTypePoint(node, parent, n, Vec2(p.first, p.second), r);
            break;
        case Type::Position:
            loader->onHandlePropTypePosition(node, parent, n, Vec2(p.first, p.second), r);
            break;
        case Type::Size:
            loader->onHandlePropTypeSize(node, parent, n, Size(p.first, p.second), r);
            break;
        case Type::Float:
            loader->onHandlePropTypeFloat(node, parent, n, p.first, r);
            break;
        case Type::FloatScale:
            // The one type scaled here; positions, sizes and plain floats go through as written.
            // With a scale of 1 a value of 12 stays 12.
            loader->onHandlePropTypeFloatScale(node, parent, n, p.first * r->getResolutionScale(), r);
            break;
        case Type::Text:
            loader->onHandlePropTypeText(node, parent, n, p.text.c_str(), r);
            break;
        case Type::String:
            loader->onHandlePropTypeString(node, parent, n, p.text.c_str(), r);
            break;
        case Type::FontTTF:
            loader->onHandlePropTypeFontTTF(node, parent, n, p.text.c_str(), r);
            break;
        case Type::SpriteFrame: {
            // The frame can be null, for instance for an empty name, and the handler is called all
            // the same, so a handler has to cope with null.
            SpriteFrame* spriteFrame = loader->parsePropTypeSpriteFrame(node, parent, r, p.sheet, p.text);
            loader->onHandlePropTypeSpriteFrame(node, parent, n, spriteFrame, r);
            break;
        }
        case Type::Block: {
            // The target's own resolver first, then the reader's.
            Ref* target = p.hasSelector ? targetOf(p.target) : nullptr;
            SEL_MenuHandler handler = nullptr;
            if (target) {
                auto* resolver = dynamic_cast<SelectorResolver*>(target);
                // A target that is no SelectorResolver counts as not knowing the name. The
                // fallback still gets the same target, since the handler will be a member function
                // of that object.
                handler = resolver ? resolver->onResolveCCBCCMenuItemSelector(target, p.text.c_str()) : nullptr;
                if (!handler && reader_.resolver_) {
                    handler = reader_.resolver_->onResolveCCBCCMenuItemSelector(target, p.text.c_str());
                }
            }
            // The block sits on the stack, so a loader must copy what it needs during the call. It
            // gets null instead when no handler was found.
            BlockData block{handler, target};
            loader->onHandlePropTypeBlock(node, parent, n, handler ? &block : nullptr, r);
            break;
        }
        case Type::BlockControl: {
            BlockControlData block;
            Ref* target = p.hasSelector ? targetOf(p.target) : nullptr;
            if (target) {
                auto* resolver = dynamic_cast<SelectorResolver*>(target);
                SEL_CCControlHandler handler =
                    resolver ? resolver->onResolveCCBCCControlSelector(target, p.text.c_str()) : nullptr;
                if (!handler && reader_.resolver_) {
                    handler = reader_.resolver_->onResolveCCBCCControlSelector(target, p.text.c_str());
                }
                // May store a null handler; the check below looks at the handler alone, so a
                // missing target and an unknown selector both reach the loader as null.
                block = BlockControlData{handler, target, p.integer};
            }
            loader->onHandlePropTypeBlockControl(node, parent, n, block.selCCControlHandler ? &block : nullptr, r);
            break;
        }
        case Type::Invalid:
            // Only this property is dropped; the ones after it are still applied.
            error(p.error);
            break;
    }
}

void LayoutGraphBuilder::bindMember(Node* node, const Spec& spec) {
    // A malformed member and one meant for an owner the read was not given both end here, and the
    // node then keeps no member name.
    Ref* target = targetOf(spec.memberTarget);
    if (!target) {
        error("a member without name or known target");
        return;
    }
    // Stored before anyone is asked to bind it, so the name stays on the node even if no assigner
    // takes it.
    node->setLayoutMember(spec.memberName);
    const char* name = spec.memberName.c_str();
    auto* assigner = dynamic_cast<MemberVariableAssigner*>(target);
    bool taken = assigner && assigner->onAssignCCBMemberVariable(target, name, node);
    // The fallback's answer is ignored: a member nobody takes is no error.
    if (!taken && reader_.assigner_) {
        reader_.assigner_->onAssignCCBMemberVariable(target, name, node);
    }
}

void LayoutGraphBuilder::assignCustomProperty(Node* node, const LayoutDocument::CustomProperty& property) {
    if (!property.error.empty()) {
        error(property.error);
        return;
    }
    // The node itself is asked first here, not the root or owner as for members.
    auto* assigner = dynamic_cast<MemberVariableAssigner*>(node);
    bool taken = assigner && assigner->onAssignCCBCustomProperty(node, property.name.c_str(), property.value);
    if (!taken && reader_.assigner_) {
        reader_.assigner_->onAssignCCBCustomProperty(node, property.name.c_str(), property.value);
    }
}

// Null means this node and its whole subtree are skipped, while the caller goes on with the
// siblings. A child is returned unattached, and the calling level adds it.
Node* LayoutGraphBuilder::readNode(const Spec& spec, Node* parent) {
    reader_.nodePath_ = spec.path;
    if (!spec.error.empty()) {
        error(spec.error);
        return nullptr;
    }
    reader_.nodePath_ = spec.classPath;
    NodeLoader* loader = reader_.library_->getNodeLoader(spec.className);
    if (!loader) {
        error("no loader for class \"" + spec.className + "\"");
        return nullptr;
    }
    Node* node = loader->loadNode(parent, &reader_);
    if (!node) {
        error("the loader made no node");
        return nullptr;
    }
    // Loaders, assigners and listeners run while the node has no parent yet, so a reference is
    // held until it is finished. For the root this also keeps the raw root_ pointer valid
    // throughout the walk.
    RefPtr<Node> keep(node);
    // Parents are made before their children, so the first node made is the file's root and later
    // ones leave this alone.
    if (!reader_.root_) {
        reader_.root_ = node;
    }
    // File order matters: a property sees only what earlier ones have set. All of them come before
    // the children, so a child asking for its container size gets this node's final content size.
    for (const Property& property : spec.properties) {
        applyProperty(loader, node, parent, property);
    }
    if (spec.hasMember) {
        bindMember(node, spec);
    }
    for (const auto& property : spec.customProperties) {
        assignCustomProperty(node, property);
    }
    for (const Spec& child : spec.children) {
        // The child is attached only after its own subtree is read, which is why loaders are
        // handed the parent as an argument.
        if (Node* made = readNode(child, node)) {
            node->addChild(made);
        }
        // The child left its own path behind; without this, error lines from the listener below
        // would name the child.
        reader_.nodePath_ = spec.classPath;
    }
    // A node that listens for itself replaces the reader's listener, with no fallback as for
    // members. Children are read first, so the root is notified last.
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
    // A null parent marks the root of the file, as readDocument passes it.
    return parent ? parent->getContentSize() : rootContainerSize_;
}

LayoutReader* LayoutReader::create(NodeLoaderLibrary* library, MemberVariableAssigner* assigner,
                                   SelectorResolver* resolver, NodeLoaderListener* listener) {
    auto* reader = new LayoutReader();
    reader->library_ = library ? library : NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
    // These three are plain pointers the reader does not own, so they must outlive its reads.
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
    // Only the last component counts: "ui.v2/Game" has no extension, "Game.ccbi" has one, and
    // ".hidden" has none because its dot is at index 0.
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
        // This path returns before readNodeGraphFromDocument, which otherwise gives the notice, so
        // it is given here.
        notifyReadFinished(fileName);
        return nullptr;
    }
    return readNodeGraphFromData(files->getStringFromFile(path), owner, parentSize, fileName);
}

namespace {
// A local static is built on first use, so listeners can be added even during static
// initialisation.
std::vector<std::pair<int, LayoutReader::ReadFinishedListener>>& readFinishedListeners() {
    static std::vector<std::pair<int, LayoutReader::ReadFinishedListener>> listeners;
    return listeners;
}
}  // namespace

int LayoutReader::addReadFinishedListener(ReadFinishedListener listener) {
    static int nextId = 0;
    // Ids start at 1 and removal does not free them for reuse, so 0 can stand for no listener.
    readFinishedListeners().emplace_back(++nextId, std::move(listener));
    return nextId;
}

void LayoutReader::removeReadFinishedListener(int id) {
    auto& listeners = readFinishedListeners();
    // An id that is not in the list removes nothing.
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(), [id](const auto& l) { return l.first == id; }),
                    listeners.end());
}

Node* LayoutReader::readNodeGraphFromData(const std::string& data, Ref* owner, const Size& parentSize,
                                          const std::string& fileName) {
    // Text that is no layout still goes this way: the document then has no root, and readDocument
    // logs its error.
    return readNodeGraphFromDocument(LayoutDocument::fromText(data), owner, parentSize, fileName);
}

Node* LayoutReader::readNodeGraphFromDocument(const LayoutDocument& document, Ref* owner, const Size& parentSize,
                                              const std::string& fileName) {
    owner_ = owner;
    root_ = nullptr;
    Node* node = readDocument(document, parentSize, fileName);
    // Cleared before the notice, so a listener finds no owner left, and no pointer to either
    // object outlives the read.
    root_ = nullptr;
    owner_ = nullptr;
    notifyReadFinished(fileName);
    return node;
}

void LayoutReader::notifyReadFinished(const std::string& fileName) {
    // Works on a copy, so a listener may add or remove listeners during the round. One removed
    // meanwhile is still called this time; one added waits for the next read.
    const auto listeners = readFinishedListeners();
    for (const auto& [id, listener] : listeners) {
        listener(fileName);
    }
}

Node* LayoutReader::readDocument(const LayoutDocument& document, const Size& parentSize, const std::string& fileName) {
    fileName_ = fileName;
    nodePath_ = "-";
    // Set before the walk, because loaders may ask for the container size while the root's
    // properties are applied.
    animationManager_->setRootContainerSize(parentSize);
    if (!document.getRoot()) {
        logError("layout %s: %s", fileName.c_str(), document.getError().c_str());
        return nullptr;
    }
    LayoutGraphBuilder builder(*this);
    return builder.readNode(*document.getRoot(), nullptr);
}

}  // namespace engine
