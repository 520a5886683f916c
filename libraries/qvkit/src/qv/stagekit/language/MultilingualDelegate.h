// A text delegate that takes part in reading layout files: the layout reader offers it the
// custom properties of the node being loaded, and "multilingual_key" becomes its text key.
// A layout-file widget derives from an engine widget and from this class, and the reader
// calls, for that widget:
//   - onAssignCCBCustomProperty(widget, name, value) for each of its custom properties;
//   - onAssignCCBMemberVariable(widget, memberName, node) when a member is bound;
//   - onNodeLoaded(widget, loader) once the widget and its subtree are loaded.
#pragma once

#include "engine/layout/LayoutInterfaces.h"
#include "qv/stagekit/language/Delegate.h"

namespace qv {

class MultilingualDelegate : public language::Delegate,
                             public engine::NodeLoaderListener,
                             public engine::MemberVariableAssigner {
public:
    // The custom property of a layout file that names the text key.
    static constexpr const char* kKeyProperty = "multilingual_key";

    // Checks that the layout file gave a key (an assertion line otherwise).
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    // Binds nothing: false.
    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberName, engine::Node* node) override;
    // For "multilingual_key" on this very object: sets the key from the value's text form (an
    // assertion line when the value is not text). Always false, so the reader's own handling
    // of the property goes on.
    bool onAssignCCBCustomProperty(engine::Ref* target, const char* name, const engine::Value& value) override;
};

}  // namespace qv
