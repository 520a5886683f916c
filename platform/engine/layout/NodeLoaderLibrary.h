// The registry of node loaders by the class names layout files give their nodes.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/layout/NodeLoader.h"

namespace engine {

class NodeLoaderLibrary : public Ref {
public:
    // An empty registry.
    static NodeLoaderLibrary* create();
    // A registry holding the engine's standard loaders.
    static NodeLoaderLibrary* newDefaultNodeLoaderLibrary();

    void registerDefaultNodeLoaders();
    // Replaces any loader registered under the name; the library holds the loader.
    void registerNodeLoader(const std::string& className, NodeLoader* loader);
    void unregisterNodeLoader(const std::string& className);
    NodeLoader* getNodeLoader(const std::string& className) const;
    void purge() { loaders_.clear(); }

private:
    NodeLoaderLibrary() = default;
    std::unordered_map<std::string, RefPtr<NodeLoader>> loaders_;
};

}  // namespace engine
