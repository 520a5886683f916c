// The loader set the dialogs' and the pause panel's layout files share: the engine's standard
// loaders, the toolkit's "UIButton" and "UIText", and the translated text and button. A file
// that also holds the toolkit's "UILayout" or "UIWidget" asks for them; each screen then adds
// its own class's loader (and any other it alone needs).
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/layout/LayoutReader.h"

namespace engine {
class NodeLoaderLibrary;
}

namespace fortara {

// Which of the toolkit's container loaders come with the shared set.
enum class ToolkitLoaders {
    Basic,
    WithLayout,           // + "UILayout"
    WithWidget,           // + "UIWidget"
    WithLayoutAndWidget,  // + both
};

// A new (autoreleased) library holding the shared set and the extras asked for.
engine::NodeLoaderLibrary* newScreenLoaderLibrary(ToolkitLoaders extras);

// The root of `file` read through `library` when it is a T; none otherwise.
template <class T>
T* readLayoutRoot(engine::NodeLoaderLibrary* library, const char* file) {
    engine::LayoutReader* reader = engine::LayoutReader::create(library);
    engine::RefPtr<engine::LayoutReader> keep(reader);
    return dynamic_cast<T*>(reader->readNodeGraphFromFile(file));
}

}  // namespace fortara
