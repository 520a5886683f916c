/*
 * Keeps one loader object per class name, so nodes of the same class are all read through the same
 * loader.
 */
#include "engine/layout/NodeLoaderLibrary.h"

#include "engine/layout/StandardLoaders.h"

namespace engine {

NodeLoaderLibrary* NodeLoaderLibrary::create() {
    auto* library = new NodeLoaderLibrary();
    library->autorelease();
    return library;
}

NodeLoaderLibrary* NodeLoaderLibrary::newDefaultNodeLoaderLibrary() {
    NodeLoaderLibrary* library = create();
    library->registerDefaultNodeLoaders();
    return library;
}

void NodeLoaderLibrary::registerDefaultNodeLoaders() { registerStandardLoaders(*this); }

void NodeLoaderLibrary::registerNodeLoader(const std::string& className, NodeLoader* loader) {
    // A null loader is ignored, and an earlier entry under the name stays.
    if (loader) {
        loaders_[className] = loader;
    }
}

void NodeLoaderLibrary::unregisterNodeLoader(const std::string& className) { loaders_.erase(className); }

NodeLoader* NodeLoaderLibrary::getNodeLoader(const std::string& className) const {
    // An unknown name gives null and adds no entry; the pointer returned is borrowed from the
    // library.
    auto it = loaders_.find(className);
    return it == loaders_.end() ? nullptr : it->second.get();
}

}  // namespace engine
