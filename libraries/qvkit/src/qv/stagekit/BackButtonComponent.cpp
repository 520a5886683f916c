/*
 * Ties a back-key listener to the time the component spends on a node: onAdd() registers it and
 * onRemove() takes it out. A released back key runs the callback and then stops the event.
 */
#include "qv/stagekit/BackButtonComponent.h"

#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "qv/core/Assert.h"

namespace qv {

BackButtonComponent* BackButtonComponent::create(std::function<void()> callback) {
    auto* component = new BackButtonComponent();
    if (!component->initWithCallback(std::move(callback))) {
        // Not yet autoreleased at this point, so it has to be deleted by hand.
        delete component;
        return nullptr;
    }
    component->autorelease();
    return component;
}

bool BackButtonComponent::initWithCallback(std::function<void()> callback) {
    callback_ = std::move(callback);
    return true;
}

BackButtonComponent::~BackButtonComponent() = default;

void BackButtonComponent::onAdd() {
    Component::onAdd();
    QV_ASSERT(!listener_);
    if (listener_) {
        return;
    }
    listener_ = engine::EventListenerKeyboard::create();
    // The listener captures a bare this, so it must be removed before the component dies.
    listener_->onKeyReleased = [this](engine::KeyCode code, engine::Event* event) { onKeyReleased(code, event); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_.get(),
                                                                                                getOwner());
}

void BackButtonComponent::onRemove() {
    Component::onRemove();
    QV_ASSERT(listener_);
    if (listener_) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener_.get());
        listener_ = nullptr;
    }
}

void BackButtonComponent::onKeyReleased(engine::KeyCode keyCode, engine::Event* event) {
    // Other keys return here without stopping the event, so other listeners can still get them.
    if (keyCode != engine::KeyCode::KEY_BACK || !getOwner() || !getOwner()->isRunning()) {
        return;
    }
    if (callback_) {
        // The callback may remove this component and so destroy callback_ while it runs. The local
        // copy keeps the function alive, and no member is touched after the call.
        auto callback = callback_;
        callback();
    }
    if (event) {
        // Reached even with an empty callback, so the key is used up either way.
        event->stopPropagation();
    }
}

}  // namespace qv
