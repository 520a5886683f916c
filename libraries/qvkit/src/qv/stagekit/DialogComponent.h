// Takes over what the dialog manager does to its node when a dialog is pushed or popped above
// it: the manager hands such a node to the component instead of pausing or resuming it. With
// no callbacks the node simply keeps running under dialogs. Engine thread only.
#pragma once

#include <functional>

#include "engine/scene/Component.h"

namespace qv::stagekit {

class Dialog;

class DialogComponent : public engine::Component {
public:
    // The name the manager finds the component by.
    static constexpr const char* DefaultName = "_qvkit_dialog_component_";

    using Callback = std::function<void(Dialog* dialog)>;

    // A new component named DefaultName, handed to the autorelease pool.
    static DialogComponent* create();

    void setPauseCallback(Callback callback) { pauseCallback_ = std::move(callback); }
    void setResumeCallback(Callback callback) { resumeCallback_ = std::move(callback); }

    // The dialog being pushed above the node; calls the pause callback when there is one.
    void pause(Dialog* dialog);
    // The dialog being popped; calls the resume callback when there is one.
    void resume(Dialog* dialog);

private:
    DialogComponent() = default;

    Callback resumeCallback_;
    Callback pauseCallback_;
};

}  // namespace qv::stagekit
