/*
 * Creates the component under its lookup name and turns a pause or resume into one callback call,
 * or into nothing while that callback is unset.
 */
#include "qv/stagekit/DialogComponent.h"

namespace qv::stagekit {

DialogComponent* DialogComponent::create() {
    auto* component = new DialogComponent();
    component->setName(DefaultName);
    component->autorelease();
    return component;
}

void DialogComponent::pause(Dialog* dialog) {
    if (pauseCallback_) {
        pauseCallback_(dialog);
    }
}

void DialogComponent::resume(Dialog* dialog) {
    if (resumeCallback_) {
        resumeCallback_(dialog);
    }
}

}  // namespace qv::stagekit
