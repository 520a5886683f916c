/*
 * Assembles the loader library that screens extend with their own classes before reading a layout
 * file.
 */
#include "scenes/LayoutLoaders.h"

#include "engine/layout/NodeLoaderLibrary.h"
#include "qv/stagekit/UiButtonLoader.h"
#include "qv/stagekit/UiLayoutLoader.h"
#include "qv/stagekit/UiTextLoader.h"
#include "qv/stagekit/UiWidgetLoader.h"
#include "sprites/MultilingualButton.h"
#include "sprites/MultilingualText.h"

namespace fortara {

engine::NodeLoaderLibrary* newScreenLoaderLibrary(ToolkitLoaders extras) {
    engine::NodeLoaderLibrary* library = engine::NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
    // Each name registered here must equal the class name written in the layout file, since the
    // reader picks a node's loader by it.
    library->registerNodeLoader("UIButton", qv::UiButtonLoader::loader());
    library->registerNodeLoader("UIText", qv::UiTextLoader::loader());
    library->registerNodeLoader(MultilingualText::kClassName, MultilingualText::createLoader());
    library->registerNodeLoader(MultilingualButton::kClassName, MultilingualButton::createLoader());
    // WithLayoutAndWidget passes both this test and the next, so it gets both loaders; Basic
    // passes neither.
    if (extras == ToolkitLoaders::WithLayout || extras == ToolkitLoaders::WithLayoutAndWidget) {
        library->registerNodeLoader("UILayout", qv::UiLayoutLoader::loader());
    }
    if (extras == ToolkitLoaders::WithWidget || extras == ToolkitLoaders::WithLayoutAndWidget) {
        library->registerNodeLoader("UIWidget", qv::UiWidgetLoader::loader());
    }
    return library;
}

}  // namespace fortara
