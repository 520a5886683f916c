// Reads a layout file (".ccbi" by name, the engine's JSON tree inside; see README.md) into a
// node graph through the loaders of a library, binding members and selectors to the owner.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/layout/LayoutDocument.h"
#include "engine/layout/LayoutInterfaces.h"
#include "engine/layout/NodeLoaderLibrary.h"

namespace engine {

// Gives loaders the size of the container a node sits in.
class AnimationManager : public Ref {
public:
    static AnimationManager* create();
    // The parent's content size, or the root container size for the file's root.
    Size getContainerSize(Node* parent) const;
    void setRootContainerSize(const Size& size) { rootContainerSize_ = size; }
    const Size& getRootContainerSize() const { return rootContainerSize_; }

private:
    AnimationManager() = default;
    Size rootContainerSize_;
};

class LayoutReader : public Ref {
public:
    static LayoutReader* create(NodeLoaderLibrary* library, MemberVariableAssigner* assigner = nullptr,
                                SelectorResolver* resolver = nullptr, NodeLoaderListener* listener = nullptr);

    // The root node of the file, or none (with an error line) when it cannot be read. The root
    // container is the director's design size unless given.
    Node* readNodeGraphFromFile(const std::string& fileName, Ref* owner = nullptr);
    Node* readNodeGraphFromFile(const std::string& fileName, Ref* owner, const Size& parentSize);
    // The same from a text already in memory; `fileName` names it in error lines.
    Node* readNodeGraphFromData(const std::string& data, Ref* owner, const Size& parentSize,
                                const std::string& fileName);
    // The same from a document already taken from its text (a layout read many times is
    // parsed once); a document that is no layout is refused as its text would be.
    Node* readNodeGraphFromDocument(const LayoutDocument& document, Ref* owner, const Size& parentSize,
                                    const std::string& fileName);

    // The folder the file's images and sheets are named relative to.
    const std::string& getCCBRootPath() const { return rootPath_; }
    void setCCBRootPath(const std::string& path) { rootPath_ = path; }
    std::set<std::string>& getLoadedSpriteSheet() { return loadedSpriteSheets_; }
    AnimationManager* getAnimationManager() const { return animationManager_.get(); }
    NodeLoaderLibrary* getNodeLoaderLibrary() const { return library_.get(); }
    MemberVariableAssigner* getMemberVariableAssigner() const { return assigner_; }
    SelectorResolver* getSelectorResolver() const { return resolver_; }
    NodeLoaderListener* getNodeLoaderListener() const { return listener_; }
    Ref* getOwner() const { return owner_; }
    // Lengths in the file are multiplied by this (1: the file's resolution is the game's).
    float getResolutionScale() const { return 1.f; }
    // Called after every read of a file ends, well or not (for state that must not outlive a
    // file, such as a handler waiting for its widget). Returns an id for removal.
    using ReadFinishedListener = std::function<void(const std::string& fileName)>;
    static int addReadFinishedListener(ReadFinishedListener listener);
    static void removeReadFinishedListener(int id);

    // The file being read and the node being read, for error lines.
    const std::string& getCurrentFileName() const { return fileName_; }
    const std::string& getCurrentNodePath() const { return nodePath_; }

private:
    friend class LayoutGraphBuilder;
    LayoutReader() = default;
    Node* readDocument(const LayoutDocument& document, const Size& parentSize, const std::string& fileName);
    static void notifyReadFinished(const std::string& fileName);

    RefPtr<NodeLoaderLibrary> library_;
    MemberVariableAssigner* assigner_ = nullptr;
    SelectorResolver* resolver_ = nullptr;
    NodeLoaderListener* listener_ = nullptr;
    RefPtr<AnimationManager> animationManager_;
    std::string rootPath_;
    std::set<std::string> loadedSpriteSheets_;
    Ref* owner_ = nullptr;
    Node* root_ = nullptr;
    std::string fileName_;
    std::string nodePath_;
};

}  // namespace engine
